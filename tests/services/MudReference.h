#pragma once

// The mud pressing rule written out plainly, vertex by vertex and wheel by wheel, as the rule
// reads: the tests and the benchmark compare the game's pass with it bit for bit.

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace loghaul::test {

struct MudWheel {
    glm::vec3 local{0};  // in the mesh's local space
    float spacing = 0;
    bool counts = true;  // Transformed and enabled
};

struct MudParams {
    bool restore = true;
    float fixedNormalDir = -1;
    float deformMagnifier = 1;
    float effectRange = 1;
    float deformerMinDistance = 4;
    float fadeSpeed = 2;
    float viewDistance = 1;
    glm::vec3 dynamicNormalLocal{0};  // the dynamic push, already in local space
    bool dynamicNormalZero = true;
};

// What the working fields hold after the pass.
struct MudOutcome {
    bool modified = false;
    float minDist = 0, vtxDist = 0, remapDist = 0;
    int closestDeformer = -1;
};

inline float mudRemap(float val, float inLowerEnd, float inUpperEnd, float outLowerEnd, float outUpperEnd) {
    return (val - inLowerEnd) * (outUpperEnd - outLowerEnd) / (inUpperEnd - inLowerEnd) + outLowerEnd;
}

// normals null: the dynamic variant.
inline MudOutcome mudReference(std::vector<glm::vec3>& verts, const std::vector<glm::vec3>* normals,
                               std::vector<glm::vec4>& clrs, const std::vector<glm::vec3>& base,
                               const std::vector<MudWheel>& wheels, const MudParams& p, float dt) {
    MudOutcome out;
    const float orient = std::clamp(p.fixedNormalDir, -1.0f, 1.0f);
    glm::vec3 dynNormal = p.dynamicNormalLocal;
    for (size_t i = 0; i < verts.size(); ++i) {
        out.minDist = FLT_MAX;
        for (size_t j = 0; j < wheels.size(); ++j) {
            if (!wheels[j].counts) continue;
            const float d = glm::distance(verts[i], wheels[j].local) - wheels[j].spacing;
            out.vtxDist = d;
            if (d <= p.deformerMinDistance && d < out.minDist) {
                out.minDist = d;
                if (!normals) out.closestDeformer = static_cast<int>(j);
            }
        }
        if (out.minDist == FLT_MAX || (!normals && out.closestDeformer == -1)) continue;
        out.modified = true;
        if (!normals && p.dynamicNormalZero) {
            const glm::vec3 v = base[i] - wheels[out.closestDeformer].local;
            const float m = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
            dynNormal = m > 1e-5f ? glm::vec3(v.x / m, v.y / m, v.z / m) : glm::vec3(0);
        }
        out.remapDist = mudRemap(out.minDist, 0, p.effectRange, 0, 1);
        const float a = clrs[i].a;
        const float x = a - (p.viewDistance - out.remapDist) * dt * p.fadeSpeed;
        const float pressed = std::clamp(x, 0.0f, 1.0f);
        const float alpha = p.restore ? pressed : std::min(a, pressed);
        clrs[i].a = alpha;
        const glm::vec3 push = normals ? (*normals)[i] * orient : dynNormal;
        verts[i] = base[i] + push * (1 - alpha) * p.deformMagnifier;
    }
    return out;
}

}  // namespace loghaul::test
