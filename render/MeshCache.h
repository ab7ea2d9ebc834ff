#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>

namespace platform {
class Mesh;
}

namespace render {

// GPU copies of meshes, keyed by mesh identity and re-uploaded when the mesh's version moves on.
// Entries not drawn for a while are dropped. A mesh that can be made again (Mesh::setRemake)
// drops its own arrays once uploaded.
class MeshCache {
  public:
    struct Gpu {
        unsigned vao = 0;
        unsigned buffers[4] = {0, 0, 0, 0};  // positions, normals, colours, indices
        int indexCount = 0;
        uint64_t version = 0;
        uint64_t lastUsedFrame = 0;
        bool valid = false;  // false: data was invalid at this version (already logged)
        bool dynamic = false;
    };

    MeshCache() = default;
    ~MeshCache();
    MeshCache(const MeshCache&) = delete;
    MeshCache& operator=(const MeshCache&) = delete;

    // The uploaded mesh, or null when its data cannot be drawn. `uploaded` is set when this call
    // sent new data to the GPU.
    const Gpu* get(const platform::Mesh& mesh, bool* uploaded = nullptr);
    // Ends a frame: drops meshes unused for `keepFrames` frames.
    void endFrame(uint64_t keepFrames = 300);
    size_t size() const { return entries_.size(); }

  private:
    void upload(const platform::Mesh& mesh, Gpu& gpu);
    static void release(Gpu& gpu);
    std::unordered_map<uint64_t, Gpu> entries_;
    uint64_t frame_ = 1;
};

}  // namespace render
