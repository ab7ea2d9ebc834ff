#include "services/Deformable.h"

#include <algorithm>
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

namespace {

// Vertices are tested against the wheels in chunks of this many, laid out one array per axis so
// the distance loop runs on SIMD lanes. The arithmetic per vertex and wheel is the same as the
// plain rule's, so the results are bit for bit the same.
constexpr int kChunk = 256;

struct Chunk {
    float x[kChunk], y[kChunk], z[kChunk];
    float best[kChunk];
    int arg[kChunk];
};

struct Source {
    int index;  // into the deformer list
    float x, y, z, spacing;
};

// The nearest qualifying wheel of every vertex of the chunk, in list order (a tie keeps the
// earlier wheel).
void nearest(Chunk& c, const Source& s, float maxDistance) {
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

}  // namespace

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

    _meshFilter = getComponent<platform::MeshRenderer>();
    _meshCollider = getComponent<platform::MeshCollider>();
    if (!_meshFilter || !_meshFilter->mesh) {
        Log::error("Deformable on '" + gameObject().name + "': no mesh to deform");
        return;
    }
    const platform::Mesh& source = *_meshFilter->mesh;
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
    initialised_ = true;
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
    if (_updateCollider && _meshCollider && mesh.triangles().size() > 3) {
        _meshCollider->setMesh(nullptr);
        _meshCollider->setMesh(_mesh0);
    }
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
        glm::vec3 lo(FLT_MAX), hi(-FLT_MAX);
        for (int k = 0; k < kChunk; ++k) {
            const glm::vec3 v = k < m ? verts[start + k] : glm::vec3(0);
            c.x[k] = v.x;
            c.y[k] = v.y;
            c.z[k] = v.z;
            c.best[k] = FLT_MAX;
            c.arg[k] = -1;
            if (k < m) {
                lo = glm::min(lo, v);
                hi = glm::max(hi, v);
            }
        }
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
        for (int k = 0; k < m; ++k) {
            if (c.arg[k] < 0) continue;
            const size_t v = start + k;
            modified = true;
            minDist = c.best[k];
            if (dynamic) {
                closestDeformer = c.arg[k];
                if (awayFromWheel)
                    dynNormal = normalised(_bVertices[v] - _localDeformerPosition[closestDeformer]);
            }
            remapDist = Remap(minDist, 0, _effectRange, 0, 1);
            const float a = clrs[v].a;
            const float x = a - (viewDistance - remapDist) * dt * fadeSpeed;
            const float pressed = std::clamp(x, 0.0f, 1.0f);
            const float alpha = _restore ? pressed : std::min(a, pressed);
            clrs[v].a = alpha;
            const glm::vec3 push = dynamic ? dynNormal : (*normals)[v] * orient;
            verts[v] = _bVertices[v] + push * (1 - alpha) * _deformMagnifier;
        }
        if (last) minDist = c.best[m - 1];
    }
    i = static_cast<int>(n);
    j = static_cast<int>(_deformers.size());
    return modified;
}

}  // namespace loghaul
