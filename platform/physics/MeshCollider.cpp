#include "platform/physics/MeshCollider.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/BulletMath.h"

namespace platform {
namespace {

std::atomic<int> gOnDemand{0}, gAhead{0}, gRefitted{0}, gInPlace{0}, gRefittedInPart{0};

// A few threads for the trees built ahead, first asked first built. A map asks for dozens at
// once; a thread each would crowd out the thread building the scene (and the one compiling
// shaders beside it). The threads live as long as the process: a tree nobody waits for any
// more is still finished, and dropped.
class TreeWorkers {
  public:
    static void run(std::function<void()> task) {
        static TreeWorkers& workers = *new TreeWorkers;
        {
            std::lock_guard lock(workers.mutex_);
            workers.tasks_.push_back(std::move(task));
        }
        workers.ready_.notify_one();
    }

  private:
    TreeWorkers() {
        const unsigned n = std::clamp(std::thread::hardware_concurrency() / 4, 2u, 4u);
        for (unsigned k = 0; k < n; ++k) std::thread([this] { work(); }).detach();
    }
    [[noreturn]] void work() {
        for (;;) {
            std::function<void()> task;
            {
                std::unique_lock lock(mutex_);
                ready_.wait(lock, [this] { return !tasks_.empty(); });
                task = std::move(tasks_.front());
                tasks_.pop_front();
            }
            // A packaged task keeps its own exceptions for the one who waits.
            task();
        }
    }
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> tasks_;
};

// The triangles one after the other, three vertices each, scaled.
std::unique_ptr<btTriangleMesh> copyTriangles(const Mesh& mesh, const glm::vec3& scale) {
    const auto& v = mesh.vertices();
    const auto& tri = mesh.triangles();
    auto data = std::make_unique<btTriangleMesh>(true, false);
    data->preallocateVertices(static_cast<int>(tri.size() / 3 * 3));
    data->preallocateIndices(static_cast<int>(tri.size() / 3 * 3));
    for (size_t i = 0; i + 2 < tri.size(); i += 3)
        data->addTriangle(bt::vec(v[tri[i]] * scale), bt::vec(v[tri[i + 1]] * scale),
                          bt::vec(v[tri[i + 2]] * scale), false);
    return data;
}

// A frozen mesh's own arrays as Bullet's mesh: the same floats and the same triangle list a copy
// would give, read in place. Only at scale 1: a scaled copy is what the other shapes collide with.
class SharedTriangleMeshShape : public btBvhTriangleMeshShape {
  public:
    struct Arrays {
        explicit Arrays(std::shared_ptr<const Mesh> m) : mesh(std::move(m)) {
            btIndexedMesh part;
            part.m_numTriangles = static_cast<int>(mesh->triangles().size() / 3);
            part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(mesh->triangles().data());
            part.m_triangleIndexStride = 3 * sizeof(uint32_t);
            part.m_numVertices = static_cast<int>(mesh->vertices().size());
            part.m_vertexBase = reinterpret_cast<const unsigned char*>(mesh->vertices().data());
            part.m_vertexStride = sizeof(glm::vec3);
            part.m_indexType = PHY_INTEGER;
            part.m_vertexType = PHY_FLOAT;
            view.addIndexedMesh(part, PHY_INTEGER);
        }
        std::shared_ptr<const Mesh> mesh;
        btTriangleIndexVertexArray view;
    };
    static_assert(sizeof(glm::vec3) == 3 * sizeof(btScalar) && sizeof(btScalar) == sizeof(float));

    explicit SharedTriangleMeshShape(std::unique_ptr<Arrays> arrays)
        : btBvhTriangleMeshShape(&arrays->view, true), arrays_(std::move(arrays)) {}

  private:
    std::unique_ptr<Arrays> arrays_;
};

// Not a mesh that may drop its arrays (one made again when read): Bullet would keep the old ones.
bool readsInPlace(const Mesh& mesh, const glm::vec3& scale) {
    return mesh.frozen() && !mesh.remakable() && scale == glm::vec3(1);
}

// A triangle-mesh shape that owns the copy of the triangles it was built from.
class OwnedTriangleMeshShape : public btBvhTriangleMeshShape {
  public:
    explicit OwnedTriangleMeshShape(std::unique_ptr<btTriangleMesh> data)
        : btBvhTriangleMeshShape(data.get(), true), data_(std::move(data)) {}

    // The vertices moved, the triangles stayed: the tree keeps its layout and takes the new
    // boxes, worked out as a fresh build works them out (the same quantisation, the same
    // minimum thickness of a leaf), so every box in it is what a rebuild would give.
    //
    // The first refit goes through every triangle's corners and keeps what the next ones need:
    // the scaled vertices, which triangles use each, and each triangle's leaf box. A later refit
    // of the same vertex count and scale then compares the vertices with those kept, copies and
    // boxes again only the triangles of the vertices that moved, and, when the tree's bounds (so
    // its quantisation) stayed the same, quantises only their leaves.
    void refit(const Mesh& mesh, const glm::vec3& scale) {
        unsigned char* vertexBase = nullptr;
        unsigned char* indexBase = nullptr;
        int vertexCount = 0, vertexStride = 0, indexStride = 0, faces = 0;
        PHY_ScalarType vertexType, indexType;
        data_->getLockedVertexIndexBase(&vertexBase, vertexCount, vertexType, vertexStride, &indexBase,
                                        indexStride, faces, indexType, 0);
        corners_ = {vertexBase, vertexStride};
        const size_t cornerCount = std::min(mesh.triangles().size(), static_cast<size_t>(vertexCount));
        btVector3 lo, hi;
        const bool quick = refitted_ && mesh.vertices().size() == scaled_.size() && scale == scale_ &&
                           cornerCount == cornerCount_ && movedVertices(mesh, scale, lo, hi);
        if (!quick) everyCorner(mesh, scale, cornerCount, lo, hi);
        data_->unLockVertexBase(0);
        const btVector3 margin(m_collisionMargin, m_collisionMargin, m_collisionMargin);
        const bool sameBounds = quick && lo - margin == m_localAabbMin && hi + margin == m_localAabbMax;
        m_localAabbMin = lo - margin;
        m_localAabbMax = hi + margin;
        getOptimizedBvh()->setQuantizationValues(m_localAabbMin, m_localAabbMax);
        if (!sameBounds || !movedList_.empty()) refitNodes(sameBounds);
        if (sameBounds) ++gRefittedInPart;
        for (int t : movedList_) moved_[static_cast<size_t>(t)] = 0;
        movedList_.clear();
        refitted_ = true;
    }

  private:
    struct Corners {
        unsigned char* base = nullptr;
        int stride = 0;
        float* at(size_t i) const { return reinterpret_cast<float*>(base + i * stride); }
    };

    // Every corner copied, in order; the bounds over them; what the quick refit needs.
    void everyCorner(const Mesh& mesh, const glm::vec3& scale, size_t cornerCount, btVector3& lo,
                     btVector3& hi) {
        const auto& v = mesh.vertices();
        const auto& tri = mesh.triangles();
        lo = btVector3(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT);
        hi = -lo;
        for (size_t i = 0; i < cornerCount; ++i) {
            const glm::vec3 p = v[tri[i]] * scale;
            float* out = corners_.at(i);
            out[0] = p.x, out[1] = p.y, out[2] = p.z;
            lo.setMin(bt::vec(p));
            hi.setMax(bt::vec(p));
        }
        const size_t triangles = static_cast<size_t>(data_->getNumTriangles());
        boxes_.resize(2 * triangles);
        for (size_t t = 0; t < triangles; ++t) boxTriangle(t);
        moved_.assign(triangles, 0);
        movedList_.clear();
        // The quick refit finds the bounds from the vertices instead of the corners: the same
        // values when every vertex is a corner and every one is finite (then the order does not
        // matter, but for the sign of a zero: a bound at zero is left to this path).
        scale_ = scale;
        cornerCount_ = cornerCount;
        scaled_.resize(v.size());
        for (size_t k = 0; k < v.size(); ++k) scaled_[k] = v[k] * scale;
        userStart_.assign(v.size() + 1, 0);
        for (size_t i = 0; i < cornerCount; ++i) ++userStart_[tri[i] + 1];
        bool everyVertexUsed = true;
        for (size_t k = 0; k < v.size(); ++k) {
            everyVertexUsed = everyVertexUsed && userStart_[k + 1] > 0;
            userStart_[k + 1] += userStart_[k];
        }
        users_.resize(cornerCount);
        std::vector<uint32_t> fill(userStart_.begin(), userStart_.end() - 1);
        for (size_t i = 0; i < cornerCount; ++i) users_[fill[tri[i]]++] = static_cast<uint32_t>(i / 3);
        quickable_ = everyVertexUsed && cornerCount == 3 * triangles;
    }

    // The quick refit's pass over the vertices: false (nothing changed) where it cannot stand in.
    bool movedVertices(const Mesh& mesh, const glm::vec3& scale, btVector3& lo, btVector3& hi) {
        if (!quickable_) return false;
        const auto& v = mesh.vertices();
        lo = btVector3(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT);
        hi = -lo;
        bool finite = true;
        for (size_t k = 0; k < v.size(); ++k) {
            const glm::vec3 p = v[k] * scale;
            finite = finite && std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
            lo.setMin(bt::vec(p));
            hi.setMax(bt::vec(p));
            if (std::memcmp(&p, &scaled_[k], sizeof p) == 0) continue;
            scaled_[k] = p;
            for (uint32_t u = userStart_[k]; u < userStart_[k + 1]; ++u)
                if (!moved_[users_[u]]) {
                    moved_[users_[u]] = 1;
                    movedList_.push_back(static_cast<int>(users_[u]));
                }
        }
        bool zeroBound = false;
        for (int a = 0; a < 3; ++a) zeroBound = zeroBound || lo[a] == 0 || hi[a] == 0;
        if (!finite || zeroBound) {
            for (int t : movedList_) moved_[static_cast<size_t>(t)] = 0;
            movedList_.clear();
            return false;
        }
        const auto& tri = mesh.triangles();
        for (int t : movedList_) {
            for (size_t i = 3 * static_cast<size_t>(t); i < 3 * static_cast<size_t>(t) + 3; ++i) {
                const glm::vec3& p = scaled_[tri[i]];
                float* out = corners_.at(i);
                out[0] = p.x, out[1] = p.y, out[2] = p.z;
            }
            boxTriangle(static_cast<size_t>(t));
        }
        return true;
    }

    // A triangle's leaf box from its copied corners, as the build works it out: never thinner
    // than 2 mm.
    void boxTriangle(size_t t) {
        btVector3 lo(btScalar(1e30), btScalar(1e30), btScalar(1e30));
        btVector3 hi(btScalar(-1e30), btScalar(-1e30), btScalar(-1e30));
        for (size_t k = 0; k < 3; ++k) {
            const float* p = corners_.at(3 * t + k);
            const btVector3 q(p[0], p[1], p[2]);
            lo.setMin(q);
            hi.setMax(q);
        }
        const btScalar minSize = btScalar(0.002), half = btScalar(0.001);
        for (int a = 0; a < 3; ++a)
            if (hi[a] - lo[a] < minSize) {
                hi[a] += half;
                lo[a] -= half;
            }
        boxes_[2 * t] = lo;
        boxes_[2 * t + 1] = hi;
    }

    void refitNodes(bool movedOnly) {
        btOptimizedBvh& bvh = *getOptimizedBvh();
        auto& nodes = bvh.getQuantizedNodeArray();
        const int used = 2 * data_->getNumTriangles() - 1;
        for (int i = used - 1; i >= 0; --i) {
            btQuantizedBvhNode& node = nodes[i];
            if (node.isLeafNode()) {
                const auto t = static_cast<size_t>(node.getTriangleIndex());
                if (movedOnly && !moved_[t]) continue;
                bvh.quantizeWithClamp(node.m_quantizedAabbMin, boxes_[2 * t], 0);
                bvh.quantizeWithClamp(node.m_quantizedAabbMax, boxes_[2 * t + 1], 1);
            } else {
                const btQuantizedBvhNode& left = nodes[i + 1];
                const btQuantizedBvhNode& right =
                    left.isLeafNode() ? nodes[i + 2] : nodes[i + 1 + left.getEscapeIndex()];
                for (int a = 0; a < 3; ++a) {
                    node.m_quantizedAabbMin[a] =
                        std::min(left.m_quantizedAabbMin[a], right.m_quantizedAabbMin[a]);
                    node.m_quantizedAabbMax[a] =
                        std::max(left.m_quantizedAabbMax[a], right.m_quantizedAabbMax[a]);
                }
            }
        }
        auto& subtrees = bvh.getSubtreeInfoArray();
        for (int i = 0; i < subtrees.size(); ++i)
            subtrees[i].setAabbFromQuantizeNode(nodes[subtrees[i].m_rootNodeIndex]);
    }

    std::unique_ptr<btTriangleMesh> data_;
    bool refitted_ = false;
    Corners corners_;  // while locked
    // For the quick refit: what the last one worked from.
    bool quickable_ = false;
    glm::vec3 scale_{0};
    size_t cornerCount_ = 0;
    std::vector<glm::vec3> scaled_;            // by vertex
    std::vector<uint32_t> userStart_, users_;  // by vertex: the triangles that use it
    std::vector<btVector3> boxes_;             // by triangle: its leaf's low and high corner
    std::vector<unsigned char> moved_;         // by triangle: moved in this refit
    std::vector<int> movedList_;
};

}  // namespace

// A static mesh's shape under construction on a worker thread.
struct MeshCollider::Ahead {
    uint64_t mesh = 0, version = 0;
    glm::vec3 scale{0};
    std::future<std::unique_ptr<btCollisionShape>> shape;
};

MeshCollider::MeshCollider() = default;
MeshCollider::~MeshCollider() = default;

int MeshCollider::treesBuiltOnDemand() {
    return gOnDemand;
}

int MeshCollider::treesBuiltAhead() {
    return gAhead;
}

int MeshCollider::treesRefitted() {
    return gRefitted;
}

int MeshCollider::treesReadingMeshInPlace() {
    return gInPlace;
}

int MeshCollider::treesRefittedInPart() {
    return gRefittedInPart;
}

void MeshCollider::setMesh(std::shared_ptr<const Mesh> mesh) {
    mesh_ = std::move(mesh);
    startAhead();
    shapeChanged();
}

void MeshCollider::setConvex(bool on) {
    if (convex_ == on) return;
    convex_ = on;
    startAhead();
    shapeChanged();
}

bool MeshCollider::shapeOutdated() const {
    return mesh_ && mesh_->version() != builtVersion_;
}

void MeshCollider::startAhead() {
    ahead_.reset();
    if (convex_ || !mesh_ || mesh_->triangles().size() < 3 || !mesh_->validate().empty()) return;
    // The same mesh with the same triangles: the current tree is refitted instead.
    if (treeShape_ && mesh_->id() == treeMesh_ && mesh_->trianglesVersion() == treeTriangles_) return;
    auto ahead = std::make_shared<Ahead>();
    ahead->mesh = mesh_->id();
    ahead->version = mesh_->version();
    ahead->scale = glm::abs(transform().lossyScale());
    std::packaged_task<std::unique_ptr<btCollisionShape>()> build;
    if (readsInPlace(*mesh_, ahead->scale)) {
        build = std::packaged_task<std::unique_ptr<btCollisionShape>()>(
            [arrays = std::make_unique<SharedTriangleMeshShape::Arrays>(
                 mesh_)]() mutable -> std::unique_ptr<btCollisionShape> {
                return std::make_unique<SharedTriangleMeshShape>(std::move(arrays));
            });
    } else {
        // The copy is made here: the mesh may be edited while the worker builds.
        build = std::packaged_task<std::unique_ptr<btCollisionShape>()>(
            [data = copyTriangles(*mesh_, ahead->scale)]() mutable -> std::unique_ptr<btCollisionShape> {
                return std::make_unique<OwnedTriangleMeshShape>(std::move(data));
            });
    }
    ahead->shape = build.get_future();
    // A collider that no longer wants the tree need not wait for it.
    TreeWorkers::run([build = std::make_shared<decltype(build)>(std::move(build))] { (*build)(); });
    ahead_ = std::move(ahead);
}

std::unique_ptr<btCollisionShape> MeshCollider::buildShape(const glm::vec3& scale, bool forBody) {
    builtVersion_ = mesh_ ? mesh_->version() : 0;
    treeShape_ = nullptr;
    const std::string where = "MeshCollider on '" + gameObject().name + "': ";
    if (!mesh_ || mesh_->vertices().empty()) {
        Log::error(where + "no mesh to collide with");
        return nullptr;
    }
    const auto& v = mesh_->vertices();
    if (forBody || convex_) {
        if (forBody && !convex_ && !warnedConcave_) {
            warnedConcave_ = true;
            Log::warning(where + "a moving body collides with the convex hull of its mesh");
        }
        auto hull = std::make_unique<btConvexHullShape>();
        for (const glm::vec3& p : v) hull->addPoint(bt::vec(p * scale), false);
        hull->recalcLocalAabb();
        hull->optimizeConvexHull();
        return hull;
    }
    const std::string problem = mesh_->validate();
    if (!problem.empty()) {
        Log::error(where + problem);
        return nullptr;
    }
    if (mesh_->triangles().size() < 3) {
        Log::error(where + "the mesh has no triangles");
        return nullptr;
    }
    return triangleShape(scale, where);
}

std::unique_ptr<btCollisionShape> MeshCollider::triangleShape(const glm::vec3& scale,
                                                              const std::string& where) {
    std::unique_ptr<btCollisionShape> shape;
    if (ahead_ && ahead_->mesh == mesh_->id() && ahead_->version == mesh_->version() &&
        ahead_->scale == scale) {
        try {
            shape = ahead_->shape.get();
            ++gAhead;
        } catch (const std::exception& e) {
            Log::error(where + "the triangle tree built ahead failed: " + e.what());
        }
    }
    ahead_.reset();
    if (!shape) {
        if (readsInPlace(*mesh_, scale))
            shape = std::make_unique<SharedTriangleMeshShape>(
                std::make_unique<SharedTriangleMeshShape::Arrays>(mesh_));
        else
            shape = std::make_unique<OwnedTriangleMeshShape>(copyTriangles(*mesh_, scale));
        ++gOnDemand;
    }
    if (readsInPlace(*mesh_, scale)) {
        // Never refitted: a frozen mesh does not change.
        ++gInPlace;
        treeShape_ = nullptr;
        return shape;
    }
    treeShape_ = shape.get();
    treeMesh_ = mesh_->id();
    treeTriangles_ = mesh_->trianglesVersion();
    treeScale_ = scale;
    return shape;
}

bool MeshCollider::refitShape(btCollisionShape& shape, bool forBody) {
    if (forBody || convex_ || !mesh_ || &shape != treeShape_ || mesh_->id() != treeMesh_ ||
        mesh_->trianglesVersion() != treeTriangles_ || !mesh_->validate().empty())
        return false;
    static_cast<OwnedTriangleMeshShape&>(shape).refit(*mesh_, treeScale_);
    builtVersion_ = mesh_->version();
    ++gRefitted;
    return true;
}

}  // namespace platform
