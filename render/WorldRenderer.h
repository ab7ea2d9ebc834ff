#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "render/FrameData.h"
#include "render/MeshCache.h"
#include "render/Shader.h"
#include "render/ShaderSources.h"

namespace platform {
class Mesh;
}

namespace render {

// Draws one view of a 3D world: background (colour or sky gradient), lit meshes with vertex
// colours, lines, sprites (particles) and lens flares. Calls between begin() and end() queue work;
// end() draws it: opaque meshes near to far, copies of one mesh in one instanced draw; then the
// sky where nothing was drawn; then blended meshes from far to near. Knows nothing of scenes: the
// SceneRenderer feeds it.
class WorldRenderer {
  public:
    WorldRenderer();
    ~WorldRenderer();
    WorldRenderer(const WorldRenderer&) = delete;
    WorldRenderer& operator=(const WorldRenderer&) = delete;

    // False when a shader failed to build (logged); drawing then does nothing.
    bool valid() const;

    // Draws into the bound framebuffer's current viewport.
    void begin(const ViewSetup& view, const std::vector<LightData>& lights);
    // The mesh must stay alive until end(). Meshes wholly outside the view are dropped here.
    void drawMesh(const platform::Mesh& mesh, const glm::mat4& model, const MeshStyle& style = {});
    // A polyline as camera-facing ribbons, width going linearly from start to end.
    void drawLine(const std::vector<glm::vec3>& points, float startWidth, float endWidth,
                  const glm::vec4& startColour, const glm::vec4& endColour);
    void drawSprites(const std::vector<Sprite>& sprites);
    // An additive glow at a light; brightness scales its size and strength.
    void drawFlare(const glm::vec3& position, const glm::vec3& colour, float brightness);
    void end();

    const RenderStats& stats() const { return stats_; }
    MeshCache& meshCache() { return meshes_; }

    // The lights that reach the shader this frame: the brightest directional light as the sun and
    // up to shaders::kMaxLights point and spot lights, nearest to the eye first.
    struct LightSelection {
        const LightData* sun = nullptr;
        std::vector<const LightData*> local;
    };
    static LightSelection selectLights(const std::vector<LightData>& lights, const glm::vec3& eye);

  private:
    struct MeshItem {
        const platform::Mesh* mesh;
        glm::mat4 model;
        MeshStyle style;
        float distance;
        glm::vec3 centre;  // of its bounding sphere in the world
        float radius;
        glm::vec3 lo, hi;  // its box in the world
    };
    // What the lit shader takes per copy of a mesh.
    struct Instance {
        glm::vec4 modelRows[3];  // the model matrix but its last row (0 0 0 1)
        glm::vec4 tint;
    };
    // Opaque items that can share one draw: the same mesh in the same style but for the tint.
    struct Batch {
        const MeshItem* first;
        int start = 0, count = 0;  // in the instance buffer
        glm::vec3 lo{0}, hi{0};    // a box round all its copies
    };
    struct UnlitVertex {
        glm::vec3 pos;
        glm::vec4 colour;
        glm::vec2 uv;
    };
    void clearBackground();
    void drawSky();
    void selectFrameLights();
    // Of the frame's point and spot lights, those that reach this box (bit i: frameLights_[i]):
    // a light out of reach adds nothing, and a shorter loop in the shader is much cheaper on a
    // software renderer.
    uint32_t lightsReaching(const glm::vec3& lo, const glm::vec3& hi) const;
    void setFogUniforms(const Shader& s);
    void batchOpaque();
    void uploadInstances();
    void drawInstances(const MeshItem& item, int start, int count, const glm::vec3& lo, const glm::vec3& hi);
    void drawUnlit(const std::vector<UnlitVertex>& vertices, bool round, bool additive);
    void addQuad(std::vector<UnlitVertex>& out, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c,
                 const glm::vec3& d, const glm::vec4& ca, const glm::vec4& cb, bool uvs);

    // One lit shader per fog mode and style, built on first use (the game's plainest at once), with
    // what of the frame's uniforms it has been given.
    struct LitVariant {
        std::unique_ptr<Shader> shader;
        uint64_t frame = 0;          // the frame its view and light uniforms are from
        uint32_t lightsInUse = ~0u;  // bit i: frameLights_[i] is set in it
    };
    static constexpr int kLitVariants = 4 * 3 * 2 * 2 * (shaders::kMaxLights + 1);
    // Null when it failed to build (logged).
    LitVariant* litFor(FogMode fog, VertexColourUse colours, bool lit, bool wet, int localLights);
    // Makes it current, with this frame's view, fog and light uniforms.
    void useLit(LitVariant& v);
    // The unlit shader for lines (round false) or soft round sprites.
    Shader& unlitFor(FogMode mode, bool round);
    LitVariant litVariants_[kLitVariants];
    std::unique_ptr<Shader> unlitByFog_[4 * 2];
    LitVariant* plainLit_ = nullptr;
    LitVariant* litInUse_ = nullptr;
    Shader* plainUnlit_ = nullptr;
    uint64_t frame_ = 1;
    std::unique_ptr<Shader> sky_;
    MeshCache meshes_;
    unsigned emptyVao_ = 0;
    unsigned unlitVao_ = 0, unlitVbo_ = 0;
    unsigned instanceVbo_ = 0;
    ViewSetup view_;
    glm::mat4 viewProj_{1};
    glm::vec4 frustum_[6];
    std::vector<LightData> lights_;
    struct ShaderLight {
        glm::vec4 pos, dir, colour;  // as the shader takes them
        float range;
    };
    std::vector<ShaderLight> frameLights_;
    glm::vec3 sunDir_{0, 1, 0}, sunColour_{0};
    std::vector<MeshItem> opaque_, blended_;
    std::vector<Batch> batches_;
    static constexpr long long kTrianglesPerFlush = 10000;
    std::vector<Instance> instances_;
    std::vector<UnlitVertex> lineVerts_, spriteVerts_, flareVerts_;
    RenderStats stats_;
    bool inFrame_ = false;
    bool culling_ = false;  // GL_CULL_FACE as last set
};

}  // namespace render
