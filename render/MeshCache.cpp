/*
 * Uploads meshes to the GPU when first asked for and again when their version differs from the one
 * stored. get() stamps the entry with the current frame, and endFrame() uses that stamp to free
 * what has gone unused, then advances the counter. The GL context must be current throughout,
 * including at destruction.
 */
#include "render/MeshCache.h"

#include <epoxy/gl.h>

#include "platform/core/Log.h"
#include "platform/graphics/Mesh.h"

namespace render {

MeshCache::~MeshCache() {
    for (auto& [id, gpu] : entries_) release(gpu);
}

const MeshCache::Gpu* MeshCache::get(const platform::Mesh& mesh, bool* uploaded) {
    if (uploaded) *uploaded = false;
    // Creates an empty entry with version 0 for a mesh not seen before. The pointer returned below
    // survives later insertions, but not the entry's removal in endFrame().
    Gpu& gpu = entries_[mesh.id()];
    gpu.lastUsedFrame = frame_;
    if (gpu.version != mesh.version()) {
        // A mesh that changes after its first upload (mud) is likely to change again.
        if (gpu.version != 0) gpu.dynamic = true;
        // Stored before validation, so bad data is checked and logged once per version instead of
        // at every call.
        gpu.version = mesh.version();
        std::string problem = mesh.validate();
        if (!problem.empty()) {
            platform::Log::error("render: mesh \"" + mesh.name() + "\" not drawn: " + problem);
            gpu.valid = false;
        } else {
            upload(mesh, gpu);
            // The GPU has the data now; a mesh that can be made again need not keep it twice.
            if (mesh.remakable()) mesh.dropData();
            gpu.valid = true;
            if (uploaded) *uploaded = true;
        }
    }
    // A mesh without triangles is uploaded but still gives null, as there is nothing to draw.
    return gpu.valid && gpu.indexCount > 0 ? &gpu : nullptr;
}

void MeshCache::upload(const platform::Mesh& mesh, Gpu& gpu) {
    if (!gpu.vao) {
        glGenVertexArrays(1, &gpu.vao);
        glGenBuffers(4, gpu.buffers);
    }
    GLenum usage = gpu.dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
    size_t n = mesh.vertices().size();
    glBindVertexArray(gpu.vao);

    glBindBuffer(GL_ARRAY_BUFFER, gpu.buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, n * sizeof(glm::vec3), mesh.vertices().data(), usage);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(glm::vec3), nullptr);

    glBindBuffer(GL_ARRAY_BUFFER, gpu.buffers[1]);
    if (mesh.hasNormals()) {
        glBufferData(GL_ARRAY_BUFFER, n * sizeof(glm::vec3), mesh.normals().data(), usage);
    } else {
        // The mesh is const, so missing normals are worked out on a temporary copy.
        platform::Mesh copy(mesh);
        copy.recalculateNormals();
        glBufferData(GL_ARRAY_BUFFER, n * sizeof(glm::vec3), copy.normals().data(), usage);
    }
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(glm::vec3), nullptr);

    glBindBuffer(GL_ARRAY_BUFFER, gpu.buffers[2]);
    if (mesh.hasColours()) {
        glBufferData(GL_ARRAY_BUFFER, n * sizeof(glm::vec4), mesh.colours().data(), usage);
    } else {
        std::vector<glm::vec4> white(n, glm::vec4(1));
        glBufferData(GL_ARRAY_BUFFER, n * sizeof(glm::vec4), white.data(), usage);
    }
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(glm::vec4), nullptr);

    // The index buffer binding is recorded in the vertex array, so it must be made before the
    // array is unbound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.buffers[3]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, mesh.triangles().size() * sizeof(uint32_t), mesh.triangles().data(),
                 usage);
    gpu.indexCount = static_cast<int>(mesh.triangles().size());
    glBindVertexArray(0);
}

void MeshCache::release(Gpu& gpu) {
    if (gpu.vao) {
        glDeleteVertexArrays(1, &gpu.vao);
        glDeleteBuffers(4, gpu.buffers);
    }
    gpu = Gpu{};
}

void MeshCache::endFrame(uint64_t keepFrames) {
    for (auto it = entries_.begin(); it != entries_.end();) {
        // With keepFrames 300, a mesh last used in frame 1 survives the end of frame 301 and is
        // dropped at the end of 302.
        if (frame_ - it->second.lastUsedFrame > keepFrames) {
            release(it->second);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
    ++frame_;
}

}  // namespace render
