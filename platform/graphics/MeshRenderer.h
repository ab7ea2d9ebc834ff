#pragma once

#include <memory>
#include <vector>

#include <glm/vec4.hpp>

#include "platform/core/Component.h"
#include "platform/graphics/GraphicsTypes.h"
#include "platform/graphics/Mesh.h"

namespace platform {

// Draws a mesh at its object's transform. The mesh may be shared with other renderers and with a
// mesh collider; changing it (mud) shows on the next frame.
class MeshRenderer : public Component {
  public:
    MeshRenderer() = default;
    explicit MeshRenderer(std::shared_ptr<Mesh> m, const glm::vec4& tintColour = glm::vec4(1))
        : mesh(std::move(m)), tint(tintColour) {}

    std::shared_ptr<Mesh> mesh;
    glm::vec4 tint{1};  // alpha below 1 draws it blended
    bool visible = true;
    bool lit = true;
    VertexColourUse vertexColours = VertexColourUse::Multiply;
    float rutDarkening = 0.55f;  // Ruts: how dark a fully pressed vertex gets
    bool wettable = false;       // ground that the scene's wetness darkens and makes glossy
    // Coarser stand-ins for far views, nearest first: beyond `distance` metres from the eye to
    // the mesh's bounds, `mesh` is drawn instead. Drawing only: colliders keep the full mesh.
    struct Lod {
        std::shared_ptr<Mesh> mesh;
        float distance = 0;
    };
    std::vector<Lod> lods;
    // Not drawn while the linear fog's end is nearer than its bounds: for things that stand on
    // ground the fog turns fully into fog colour there too. Drawing only.
    bool hiddenPastFog = false;
    // Its meshes (and their stand-ins) are closed enough that no face turned from the eye is ever
    // seen (the game's faces are clockwise from outside): those are not drawn. Drawing only.
    bool backFacesHidden = false;

    // Drawn this frame: visible, active and enabled, with a mesh.
    bool drawable() const { return visible && mesh && isActiveAndEnabled(); }
};

}  // namespace platform
