#pragma once

// The mud pressing rule over a mesh's vertices, kept one array per axis in chunks from frame to
// frame so the distance and pressing loops run on SIMD lanes without converting the mesh each
// time. The arithmetic per vertex and wheel is the plain rule's, in the same order, so every
// result is bit for bit the same.

#include <cstddef>
#include <span>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace loghaul::mud {

inline constexpr int kChunk = 256;

// A wheel that counts this frame, in this mesh's local space.
struct Wheel {
    int index;  // into the deformer list
    float x, y, z, spacing;
};

struct Settings {
    bool restore = true;
    float effectRange = 1;
    float viewDistance = 1;
    float fadeSpeed = 2;
    float orient = -1;  // along the normals: the push's sign
    float depth = 1;
    float maxDistance = 4;
    float dt = 0;
    // The dynamic push (no normals): away from the nearest wheel, or along a fixed direction.
    bool awayFromWheel = true;
    glm::vec3 dynamicNormal{0};
};

// The working values the plain rule leaves after going over every vertex in order.
struct Outcome {
    bool modified = false;
    float minDist = 0;    // nearest distance of the last vertex
    float vtxDist = 0;    // the last vertex to the last wheel
    float remapDist = 0;  // of the last vertex a wheel reached
    int closestDeformer = -1;
    glm::vec3 dynNormal{0};
};

class Pass {
  public:
    // Takes the vertices into the lanes; without normals the pass pushes dynamically. Every
    // array holds at least verts.size() entries.
    void load(std::span<const glm::vec3> verts, const glm::vec3* base, const glm::vec3* normals,
              const glm::vec4* colours);
    std::size_t size() const { return count_; }
    bool dynamic() const { return dynamic_; }

    Outcome run(std::span<const Wheel> wheels, const Settings& s);
    // Writes back the vertices and alphas of the chunks the last run changed.
    void store(glm::vec3* verts, glm::vec4* colours);

    struct alignas(64) Chunk {
        float x[kChunk], y[kChunk], z[kChunk];     // current positions; NaN past the end
        float bx[kChunk], by[kChunk], bz[kChunk];  // base positions
        float nx[kChunk], ny[kChunk], nz[kChunk];  // push directions (mesh normals)
        float a[kChunk];
        // Of the current run: the nearest distance and wheel (into the run's wheels) per vertex.
        float best[kChunk];
        int arg[kChunk];
        glm::vec3 lo{0}, hi{0};  // box around the current positions
        int count = 0;
        bool changed = false;
    };

  private:
    void pushDynamic(Chunk& c, std::span<const Wheel> wheels, const Settings& s, Outcome& out);

    std::vector<Chunk> chunks_;
    std::vector<const Wheel*> reach_;
    std::size_t count_ = 0;
    bool dynamic_ = false;
};

}  // namespace loghaul::mud
