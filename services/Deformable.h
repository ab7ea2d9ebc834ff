#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "services/MudPass.h"

namespace platform {
class Mesh;
class MeshCollider;
class MeshRenderer;
}  // namespace platform

namespace loghaul {

class Deformer;

// Soft ground that the car's wheels press down. Each vertex near a wheel sinks along its normal
// (or along a push direction) and, by default, springs back when the wheel is at a middle
// distance; how far it is pressed lives in the alpha of its vertex colour (1 untouched, 0 fully
// pressed). Distances are in this object's local units. The pass runs only while the car is
// within kViewRange of this object.
class Deformable : public platform::Component {
  public:
    static constexpr float kViewRange = 10.0f;
    static constexpr const char* kMissingNormalsWarning =
        "Missing vertex normals, dynamic normal will be used. Either assign a value to the dynamic "
        "normal or runtime normals will apply.";

    // The deformers of the current car, shared by every deformable mesh.
    static std::vector<platform::Ref<Deformer>> _deformers;

    bool _restore = true;
    bool _updateCollider = true;
    bool _useDynamicNormal = false;
    glm::vec3 _dynamicNormal{0};  // world space; zero pushes away from the nearest wheel
    float _fixedNormalDir = -1;
    float _deformMagnifier = 1;
    float _effectRange = 1;
    float _deformerMinDistance = 4;
    float fadeSpeed = 2;
    float viewDistance = 1;

    platform::Ref<platform::MeshRenderer> _meshFilter;
    platform::Ref<platform::MeshCollider> _meshCollider;
    std::shared_ptr<platform::Mesh> _mesh0;
    std::vector<glm::vec3> _bVertices;
    std::vector<glm::vec3> _bNormals;
    std::vector<glm::vec2> _bUVs;
    std::vector<glm::vec4> _bColors;
    std::vector<uint32_t> _bTriangles;

    // Working values of one pass.
    bool modified = false;
    float orient = 0;
    float minDist = 0;
    float vtxDist = 0;
    float remapDist = 0;
    int i = 0, j = 0;
    int closestDeformer = -1;
    std::vector<glm::vec3> _localDeformerPosition;
    glm::vec3 dynNormal{0};

    // Fills the deformer list and, unless done, takes the mesh.
    void Init();
    // Makes the working copy of the mesh with its colours and gives it to the filter and the
    // collider. The scene's wiring calls it, so the collider has its final mesh when the level's
    // colliders join the physics.
    void TakeMesh();
    // The pressing rule over the given arrays; true when a vertex changed.
    bool DeformByDynamicNormal(std::vector<glm::vec3>& verts, std::vector<glm::vec4>& clrs);
    bool DisplaceByMeshNormal(std::vector<glm::vec3>& verts, const std::vector<glm::vec3>& normals,
                              std::vector<glm::vec4>& clrs);
    // Brings every deformer's world position into this object's local space.
    void LocalizeHeatSources();
    static float Remap(float val, float inLowerEnd, float inUpperEnd, float outLowerEnd, float outUpperEnd);

    // The frame's pass on the working mesh. The lanes are kept from frame to frame while the
    // mesh's version shows nobody else changed it; true when a vertex was reached (the mesh is
    // then marked changed).
    bool PressMesh(platform::Mesh& mesh);

    void onStart() override;
    void onFrame() override;

  private:
    bool deform(std::vector<glm::vec3>& verts, const std::vector<glm::vec3>* normals,
                std::vector<glm::vec4>& clrs);
    std::size_t workingCount(const std::vector<glm::vec3>& verts, const std::vector<glm::vec3>* normals,
                             const std::vector<glm::vec4>& clrs);
    bool runPass();

    // What the lanes mirror: a mesh at a version, pushed along normals or dynamically.
    struct Mirror {
        std::uint64_t mesh = 0, version = 0;
        bool dynamic = false;
        const glm::vec3* base = nullptr;
        bool operator==(const Mirror&) const = default;
    };
    mud::Pass pass_;
    Mirror mirrored_;
    std::vector<mud::Wheel> wheels_;
    bool initialised_ = false;
    bool meshTaken_ = false;
};

}  // namespace loghaul
