#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "render/FrameData.h"
#include "render/MeshCache.h"
#include "render/Shader.h"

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
    };
    // What the lit shader takes per copy of a mesh.
    struct Instance {
        glm::mat4 model;
        glm::mat3 normalMatrix;
        glm::vec4 tint;
    };
    // Opaque items that can share one draw: the same mesh in the same style but for the tint.
    struct Batch {
        const MeshItem* first;
        int start = 0, count = 0;  // in the instance buffer
        glm::vec3 centre{0};       // a sphere round all its copies
        float radius = 0;
    };
    struct UnlitVertex {
        glm::vec3 pos;
        glm::vec4 colour;
        glm::vec2 uv;
    };
    void clearBackground();
    void drawSky();
    void setLightUniforms();
    // Of the frame's point and spot lights, those that reach this sphere: a light out of reach
    // adds nothing, and a shorter loop in the shader is much cheaper on a software renderer.
    void useLightsReaching(const glm::vec3& centre, float radius);
    void setFogUniforms(const Shader& s);
    void batchOpaque();
    void uploadInstances();
    void drawInstances(const MeshItem& item, int start, int count);
    void drawUnlit(const std::vector<UnlitVertex>& vertices, bool round, bool additive);
    void addQuad(std::vector<UnlitVertex>& out, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c,
                 const glm::vec3& d, const glm::vec4& ca, const glm::vec4& cb, bool uvs);

    // The lit and unlit shaders of the view's fog mode, built on first use (the game's linear
    // ones at once).
    Shader& litFor(FogMode mode);
    Shader& unlitFor(FogMode mode);
    std::unique_ptr<Shader> litByFog_[4], unlitByFog_[4];
    Shader* lit_ = nullptr;  // this frame's
    Shader* unlit_ = nullptr;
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
        glm::vec4 pos, dir, colour;  // as the shader takes them; colour.a is the range
        float inner;
    };
    std::vector<ShaderLight> frameLights_;
    uint32_t lightsInUse_ = ~0u;  // bit i: frameLights_[i] is set in the shader
    std::vector<MeshItem> opaque_, blended_;
    std::vector<Batch> batches_;
    std::vector<Instance> instances_;
    std::vector<UnlitVertex> lineVerts_, spriteVerts_, flareVerts_;
    RenderStats stats_;
    bool inFrame_ = false;
};

}  // namespace render
