#include "services/Deformable.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cfloat>
#include <cmath>

#include "gameplay/GameMaster.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/graphics/Mesh.h"
#include "platform/graphics/MeshRenderer.h"
#include "platform/physics/MeshCollider.h"
#include "services/Deformer.h"

namespace loghaul {

using platform::Log;

std::vector<platform::Ref<Deformer>> Deformable::_deformers;

namespace mud {

// Vertices are tested against the wheels in chunks of this many, laid out one array per axis so
// the distance loop runs on SIMD lanes. The arithmetic per vertex and wheel is the same as the
// plain rule's, so the results are bit for bit the same.
constexpr int kChunk = 256;

struct Chunk {
    float x[kChunk], y[kChunk], z[kChunk];     // current positions
    float bx[kChunk], by[kChunk], bz[kChunk];  // base positions
    float nx[kChunk], ny[kChunk], nz[kChunk];  // push directions (mesh normals)
    float a[kChunk];
    float best[kChunk];
    int arg[kChunk];
};

struct Source {
    int index;  // into the deformer list
    float x, y, z, spacing;
};

// The lane loops get a second, eight-lane build for processors that have it; the operations and
// their order are the same, so every result is too.
#define LOGHAUL_MUD_LANES __attribute__((target_clones("avx2", "default")))

// The nearest qualifying wheel of every vertex of the chunk, in list order (a tie keeps the
// earlier wheel).
LOGHAUL_MUD_LANES void nearest(Chunk& c, const Source& s, float maxDistance) {
    const float sx = s.x, sy = s.y, sz = s.z, spacing = s.spacing;
    const int index = s.index;
    for (int k = 0; k < kChunk; ++k) {
        const float dx = c.x[k] - sx, dy = c.y[k] - sy, dz = c.z[k] - sz;
        const float d = std::sqrt(dx * dx + dy * dy + dz * dz) - spacing;
        const float b = c.best[k];
        const bool take = (d <= maxDistance) & (d < b);
        c.best[k] = take ? d : b;
        c.arg[k] = take ? index : c.arg[k];
    }
}

// True when no vertex inside the box can come within maxDistance of the wheel: the box distance,
// with a margin far wider than the rounding of the per-vertex test.
bool outOfReach(const glm::vec3& lo, const glm::vec3& hi, const Source& s, float maxDistance) {
    const float reach = maxDistance + s.spacing;
    if (reach < 0) return true;  // then every vertex distance exceeds maxDistance
    const float gx = std::max({0.0f, lo.x - s.x, s.x - hi.x});
    const float gy = std::max({0.0f, lo.y - s.y, s.y - hi.y});
    const float gz = std::max({0.0f, lo.z - s.z, s.z - hi.z});
    const float gap = std::sqrt(gx * gx + gy * gy + gz * gz);
    const float margin = 1e-3f * (1.0f + std::fabs(maxDistance) + std::fabs(s.spacing));
    return gap > reach + margin;
}

glm::vec3 normalised(const glm::vec3& v) {
    const float m = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (m > 1e-5f) return {v.x / m, v.y / m, v.z / m};
    return glm::vec3(0);
}

// `yes` where q holds, else `no`, bit for bit (a blend the vector lanes can do).
inline float pick(bool q, float yes, float no) {
    const std::uint32_t mask = 0u - static_cast<std::uint32_t>(q);
    return std::bit_cast<float>((std::bit_cast<std::uint32_t>(yes) & mask) |
                                (std::bit_cast<std::uint32_t>(no) & ~mask));
}

inline float remap01(float val, float inUpperEnd) {
    return (val - 0.0f) * (1.0f - 0.0f) / (inUpperEnd - 0.0f) + 0.0f;
}

// The pressing rule for the chunk's vertices along their normals, lane by lane; a vertex that no
// wheel reached (best distance still the largest float) keeps its values.
template <bool restore>
inline void pressLanes(Chunk& c, float er, float view, float fade, float dir, float depth, float dt) {
    for (int k = 0; k < kChunk; ++k) {
        const bool q = c.best[k] < FLT_MAX;
        const float remap = remap01(c.best[k], er);
        const float a = c.a[k];
        const float x = a - (view - remap) * dt * fade;
        const float upper = 1.0f < x ? 1.0f : x;
        const float pressed = x < 0.0f ? 0.0f : upper;  // clamped to [0, 1]
        const float alpha = restore ? pressed : (pressed < a ? pressed : a);
        const float f = 1 - alpha;
        c.a[k] = pick(q, alpha, a);
        c.x[k] = pick(q, c.bx[k] + c.nx[k] * dir * f * depth, c.x[k]);
        c.y[k] = pick(q, c.by[k] + c.ny[k] * dir * f * depth, c.y[k]);
        c.z[k] = pick(q, c.bz[k] + c.nz[k] * dir * f * depth, c.z[k]);
    }
}

LOGHAUL_MUD_LANES void pressChunk(Chunk& c, bool restore, float er, float view, float fade, float dir,
                                  float depth, float dt) {
    if (restore)
        pressLanes<true>(c, er, view, fade, dir, depth, dt);
    else
        pressLanes<false>(c, er, view, fade, dir, depth, dt);
}

// Copies `count` vertices into the chunk's lanes (the distance loops run over whole chunks).
static_assert(sizeof(glm::vec3) == 3 * sizeof(float) && sizeof(glm::vec4) == 4 * sizeof(float));

// Splits `count` packed triples into three lanes arrays.
template <int count>
void deinterleave(const glm::vec3* src, float* __restrict x, float* __restrict y, float* __restrict z) {
    const float* __restrict f = reinterpret_cast<const float*>(src);
    for (int k = 0; k < count; ++k) {
        x[k] = f[3 * k];
        y[k] = f[3 * k + 1];
        z[k] = f[3 * k + 2];
    }
}

// Copies a whole chunk of vertices into its lanes.
template <int count>
void loadChunk(Chunk& c, const glm::vec3* v, const glm::vec3* b, const glm::vec3* nrm, const glm::vec4* col) {
    deinterleave<count>(v, c.x, c.y, c.z);
    deinterleave<count>(b, c.bx, c.by, c.bz);
    if (nrm) deinterleave<count>(nrm, c.nx, c.ny, c.nz);
    const float* f = reinterpret_cast<const float*>(col);
    for (int k = 0; k < count; ++k) c.a[k] = f[4 * k + 3];
    for (int k = 0; k < kChunk; ++k) c.best[k] = FLT_MAX, c.arg[k] = -1;
}

// The last, shorter chunk: the lanes past its end hold a vertex at the origin, whose results are
// never written back.
void loadPartial(Chunk& c, int m, const glm::vec3* v, const glm::vec3* b, const glm::vec3* nrm,
                 const glm::vec4* col) {
    for (int k = 0; k < kChunk; ++k) {
        const bool in = k < m;
        const glm::vec3 p = in ? v[k] : glm::vec3(0), q = in ? b[k] : glm::vec3(0);
        const glm::vec3 n = in && nrm ? nrm[k] : glm::vec3(0);
        c.x[k] = p.x, c.y[k] = p.y, c.z[k] = p.z;
        c.bx[k] = q.x, c.by[k] = q.y, c.bz[k] = q.z;
        c.nx[k] = n.x, c.ny[k] = n.y, c.nz[k] = n.z;
        c.a[k] = in ? col[k].a : 1.0f;
        c.best[k] = FLT_MAX, c.arg[k] = -1;
    }
}

// The box around the chunk's first m vertices (a NaN coordinate is passed over).
void chunkBounds(const Chunk& c, int m, glm::vec3& lo, glm::vec3& hi) {
    constexpr int L = 8;
    float lx[L], ly[L], lz[L], hx[L], hy[L], hz[L];
    for (int j = 0; j < L; ++j) lx[j] = ly[j] = lz[j] = FLT_MAX, hx[j] = hy[j] = hz[j] = -FLT_MAX;
    int k = 0;
    for (; k + L <= m; k += L)
        for (int j = 0; j < L; ++j) {
            const float x = c.x[k + j], y = c.y[k + j], z = c.z[k + j];
            lx[j] = x < lx[j] ? x : lx[j], ly[j] = y < ly[j] ? y : ly[j], lz[j] = z < lz[j] ? z : lz[j];
            hx[j] = x > hx[j] ? x : hx[j], hy[j] = y > hy[j] ? y : hy[j], hz[j] = z > hz[j] ? z : hz[j];
        }
    for (; k < m; ++k) {
        const float x = c.x[k], y = c.y[k], z = c.z[k];
        lx[0] = x < lx[0] ? x : lx[0], ly[0] = y < ly[0] ? y : ly[0], lz[0] = z < lz[0] ? z : lz[0];
        hx[0] = x > hx[0] ? x : hx[0], hy[0] = y > hy[0] ? y : hy[0], hz[0] = z > hz[0] ? z : hz[0];
    }
    lo = glm::vec3(FLT_MAX), hi = glm::vec3(-FLT_MAX);
    for (int j = 0; j < L; ++j) {
        lo = glm::min(lo, glm::vec3(lx[j], ly[j], lz[j]));
        hi = glm::max(hi, glm::vec3(hx[j], hy[j], hz[j]));
    }
}

}  // namespace mud

using mud::Chunk;
using mud::chunkBounds;
using mud::kChunk;
using mud::loadChunk;
using mud::loadPartial;
using mud::normalised;
using mud::pressChunk;
using mud::Source;

float Deformable::Remap(float val, float inLowerEnd, float inUpperEnd, float outLowerEnd, float outUpperEnd) {
    return (val - inLowerEnd) * (outUpperEnd - outLowerEnd) / (inUpperEnd - inLowerEnd) + outLowerEnd;
}

void Deformable::onStart() {
    Init();
}

void Deformable::Init() {
    GameMaster* gm = GameMaster::instance;
    if (_deformers.empty() || !_deformers.front()) {
        _deformers.clear();
        if (gm && gm->playerCarGO)
            for (Deformer* d : gm->playerCarGO->getComponentsInChildren<Deformer>())
                _deformers.emplace_back(d);
        else
            Log::warning("Deformable: no player car to take the deformers from");
    }

    if (!meshTaken_) TakeMesh();
    initialised_ = meshTaken_;
}

void Deformable::TakeMesh() {
    _meshFilter = getComponent<platform::MeshRenderer>();
    _meshCollider = getComponent<platform::MeshCollider>();
    if (!_meshFilter || !_meshFilter->mesh) {
        Log::error("Deformable on '" + gameObject().name + "': no mesh to deform");
        return;
    }
    // Held here: the filter's mesh is replaced below, and it may have been the only owner.
    const std::shared_ptr<platform::Mesh> sourceMesh = _meshFilter->mesh;
    const platform::Mesh& source = *sourceMesh;
    // A source that already has colours gets the same working copy: its colours are reset to
    // black with alpha 1, the untouched state.
    _bVertices = source.vertices();
    _bNormals = source.normals();
    _bUVs = source.uvs();
    _bColors.assign(_bVertices.size(), glm::vec4(0, 0, 0, 1));
    _bTriangles = source.triangles();
    _mesh0 = std::make_shared<platform::Mesh>(source.name());
    _mesh0->setVertices(_bVertices);
    if (!_bNormals.empty()) _mesh0->setNormals(_bNormals);
    if (!_bUVs.empty()) _mesh0->setUvs(_bUVs);
    _mesh0->setColours(_bColors);
    _mesh0->setTriangles(_bTriangles);
    _meshFilter->mesh = _mesh0;

    if (!source.hasNormals()) {
        _useDynamicNormal = true;
        Log::warning(kMissingNormalsWarning);
    }
    if (_updateCollider && _meshCollider) {
        _meshCollider->setMesh(nullptr);
        _meshCollider->setMesh(_mesh0);
    }
    meshTaken_ = true;
}

void Deformable::onFrame() {
    if (!initialised_) return;
    GameMaster* gm = GameMaster::instance;
    if (!gm || !gm->playerCarGO) return;
    if (glm::distance(transform().position(), gm->playerCarGO->transform().position()) > kViewRange) return;
    if (!_meshFilter || !_meshFilter->mesh) return;
    _mesh0 = _meshFilter->mesh;
    platform::Mesh& mesh = *_mesh0;
    // The arrays are edited in place: the rule writes a vertex only when it reports a change.
    const bool changed = _useDynamicNormal
                             ? DeformByDynamicNormal(mesh.editVertices(), mesh.editColours())
                             : DisplaceByMeshNormal(mesh.editVertices(), mesh.normals(), mesh.editColours());
    if (!changed) return;
    mesh.markChanged();
    // The same mesh again: the collider refits its tree to the moved vertices.
    if (_updateCollider && _meshCollider && mesh.triangles().size() > 3) _meshCollider->setMesh(_mesh0);
}

void Deformable::LocalizeHeatSources() {
    if (_localDeformerPosition.size() != _deformers.size()) {
        _localDeformerPosition.clear();
        _localDeformerPosition.resize(_deformers.size(), glm::vec3(0));
    }
    const platform::Transform& self = transform();
    for (size_t k = 0; k < _deformers.size(); ++k)
        if (Deformer* d = _deformers[k].get())
            _localDeformerPosition[k] = self.inverseTransformPoint(d->transform().position());
}

bool Deformable::DeformByDynamicNormal(std::vector<glm::vec3>& verts, std::vector<glm::vec4>& clrs) {
    return deform(verts, nullptr, clrs);
}

bool Deformable::DisplaceByMeshNormal(std::vector<glm::vec3>& verts, const std::vector<glm::vec3>& normals,
                                      std::vector<glm::vec4>& clrs) {
    return deform(verts, &normals, clrs);
}

// The pressing rule along the mesh normals for one chunk, then its vertices written back.
void Deformable::pushAlongNormals(Chunk& c, int m, size_t start, std::vector<glm::vec3>& verts,
                                  std::vector<glm::vec4>& clrs, float dt) {
    const float er = _effectRange, view = viewDistance, fade = fadeSpeed, dir = orient,
                depth = _deformMagnifier;
    pressChunk(c, _restore, er, view, fade, dir, depth, dt);
    int lastHit = -1;
    for (int k = 0; k < m; ++k) {
        verts[start + k] = {c.x[k], c.y[k], c.z[k]};
        clrs[start + k].a = c.a[k];
        if (c.best[k] < FLT_MAX) lastHit = k;
    }
    if (lastHit >= 0) {
        modified = true;
        remapDist = Remap(c.best[lastHit], 0, er, 0, 1);
    }
}

// The dynamic push, vertex by vertex: its direction depends on the nearest wheel.
void Deformable::pushScalar(Chunk& c, int m, size_t start, std::vector<glm::vec3>& verts,
                            std::vector<glm::vec4>& clrs, bool awayFromWheel, float dt) {
    for (int k = 0; k < m; ++k) {
        if (c.arg[k] < 0) continue;
        const size_t v = start + k;
        modified = true;
        minDist = c.best[k];
        closestDeformer = c.arg[k];
        if (awayFromWheel) dynNormal = normalised(_bVertices[v] - _localDeformerPosition[closestDeformer]);
        remapDist = Remap(minDist, 0, _effectRange, 0, 1);
        const float a = clrs[v].a;
        const float x = a - (viewDistance - remapDist) * dt * fadeSpeed;
        const float pressed = std::clamp(x, 0.0f, 1.0f);
        const float alpha = _restore ? pressed : std::min(a, pressed);
        clrs[v].a = alpha;
        verts[v] = _bVertices[v] + dynNormal * (1 - alpha) * _deformMagnifier;
    }
}

bool Deformable::deform(std::vector<glm::vec3>& verts, const std::vector<glm::vec3>* normals,
                        std::vector<glm::vec4>& clrs) {
    const bool dynamic = normals == nullptr;
    modified = false;
    orient = std::clamp(_fixedNormalDir, -1.0f, 1.0f);
    minDist = vtxDist = remapDist = 0;
    if (dynamic) {
        closestDeformer = -1;
        dynNormal = transform().inverseTransformDirection(_dynamicNormal);
    }
    LocalizeHeatSources();

    std::vector<Source> sources;
    for (size_t k = 0; k < _deformers.size(); ++k) {
        const Deformer* d = _deformers[k].get();
        if (!d || !d->Transformed() || !d->enabled()) continue;
        const glm::vec3& p = _localDeformerPosition[k];
        sources.push_back({static_cast<int>(k), p.x, p.y, p.z, d->Spacing()});
    }

    size_t n = verts.size();
    n = std::min({n, clrs.size(), _bVertices.size()});
    if (!dynamic) n = std::min(n, normals->size());
    if (n != verts.size())
        Log::error("Deformable on '" + gameObject().name + "': mesh arrays differ in size");

    const float maxDistance = _deformerMinDistance;
    const float dt = engine().time().deltaTime;
    const bool awayFromWheel = _dynamicNormal == glm::vec3(0);
    static Chunk c;  // scratch of the pass; the rules run on one thread
    std::vector<const Source*> near;
    near.reserve(sources.size());

    for (size_t start = 0; start < n; start += kChunk) {
        const int m = static_cast<int>(std::min<size_t>(kChunk, n - start));
        if (m == kChunk)
            loadChunk<kChunk>(c, &verts[start], &_bVertices[start], dynamic ? nullptr : &(*normals)[start],
                              &clrs[start]);
        else
            loadPartial(c, m, &verts[start], &_bVertices[start], dynamic ? nullptr : &(*normals)[start],
                        &clrs[start]);
        glm::vec3 lo, hi;
        chunkBounds(c, m, lo, hi);
        near.clear();
        for (const Source& s : sources)
            if (!outOfReach(lo, hi, s, maxDistance)) near.push_back(&s);
        for (const Source* s : near) nearest(c, *s, maxDistance);

        const bool last = start + kChunk >= n;
        if (last && !sources.empty()) {
            // The working distance the plain rule leaves: the last vertex to the last wheel.
            const Source& s = sources.back();
            const int k = m - 1;
            const float dx = c.x[k] - s.x, dy = c.y[k] - s.y, dz = c.z[k] - s.z;
            vtxDist = std::sqrt(dx * dx + dy * dy + dz * dz) - s.spacing;
        }
        if (near.empty()) {
            if (last) minDist = FLT_MAX;
            continue;
        }
        if (dynamic)
            pushScalar(c, m, start, verts, clrs, awayFromWheel, dt);
        else
            pushAlongNormals(c, m, start, verts, clrs, dt);
        if (last) minDist = c.best[m - 1];
    }
    i = static_cast<int>(n);
    j = static_cast<int>(_deformers.size());
    return modified;
}

}  // namespace loghaul
