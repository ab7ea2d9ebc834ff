/*
 * Presses a mesh out of shape where the player car's deformers come near it, working on a private
 * copy so that the source mesh stays as it was. Init gathers the deformers into a list shared by
 * all instances and has TakeMesh build the copy and the rest shape; until that succeeds, onFrame
 * does nothing. Each frame in range, PressMesh loads the mesh into pass_ if needed, runPass feeds
 * it the deformers and settings, and the result is stored back. The collider is updated only after
 * a change. deform takes the same route for arrays given by a caller.
 */
#include "services/Deformable.h"

#include <algorithm>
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

float Deformable::Remap(float val, float inLowerEnd, float inUpperEnd, float outLowerEnd, float outUpperEnd) {
    // Linear and unclamped: 5 from 0..10 to 0..1 gives 0.5, and 15 gives 1.5. The input ends must
    // differ, since their difference is the divisor.
    return (val - inLowerEnd) * (outUpperEnd - outLowerEnd) / (inUpperEnd - inLowerEnd) + outLowerEnd;
}

void Deformable::onStart() {
    Init();
}

void Deformable::Init() {
    GameMaster* gm = GameMaster::instance;
    // An empty first reference marks the whole shared list as stale, so it is gathered afresh.
    // Without a player car it stays empty, and a later Init tries again.
    if (_deformers.empty() || !_deformers.front()) {
        _deformers.clear();
        if (gm && gm->playerCarGO)
            for (Deformer* d : gm->playerCarGO->getComponentsInChildren<Deformer>())
                _deformers.emplace_back(d);
        else
            Log::warning("Deformable: no player car to take the deformers from");
    }

    // Taken once only: a second take would make the already pressed mesh the new rest shape.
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

    // Without normals there is no direction per vertex to press along, so PressMesh passes null
    // normals and one shared direction is used.
    if (!source.hasNormals()) {
        _useDynamicNormal = true;
        Log::warning(kMissingNormalsWarning);
    }
    if (_updateCollider && _meshCollider) {
        _meshCollider->setMesh(nullptr);
        _meshCollider->setMesh(_mesh0);
    }
    // The rest shape has just been replaced, so the next PressMesh must load everything again.
    mirrored_ = {};
    meshTaken_ = true;
}

void Deformable::onFrame() {
    if (!initialised_) return;
    GameMaster* gm = GameMaster::instance;
    if (!gm || !gm->playerCarGO) return;
    // Beyond this range the pass doesn't run at all, so the mesh keeps its present shape until the
    // car is back.
    if (glm::distance(transform().position(), gm->playerCarGO->transform().position()) > kViewRange) return;
    if (!_meshFilter || !_meshFilter->mesh) return;
    // Read again each frame, so a mesh put into the filter by other code is the one pressed.
    _mesh0 = _meshFilter->mesh;
    platform::Mesh& mesh = *_mesh0;
    if (!PressMesh(mesh)) return;
    // The same mesh again: the collider refits its tree to the moved vertices.
    if (_updateCollider && _meshCollider && mesh.triangles().size() > 3) _meshCollider->setMesh(_mesh0);
}

void Deformable::LocalizeHeatSources() {
    if (_localDeformerPosition.size() != _deformers.size()) {
        _localDeformerPosition.clear();
        _localDeformerPosition.resize(_deformers.size(), glm::vec3(0));
    }
    // Vertices are in this object's space, so the deformers are brought there too. Slots match
    // _deformers by index; an empty reference leaves its slot alone, and runPass skips it.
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

// Loads on every call, as the caller's arrays have no version to compare. The caller must pass the
// result on to any mesh itself.
bool Deformable::deform(std::vector<glm::vec3>& verts, const std::vector<glm::vec3>* normals,
                        std::vector<glm::vec4>& clrs) {
    const std::size_t n = workingCount(verts, normals, clrs);
    pass_.load({verts.data(), n}, _bVertices.data(), normals ? normals->data() : nullptr, clrs.data());
    mirrored_ = {};  // the lanes now hold these arrays, not the mesh's
    const bool changed = runPass();
    pass_.store(verts.data(), clrs.data());
    return changed;
}

bool Deformable::PressMesh(platform::Mesh& mesh) {
    const bool dynamic = _useDynamicNormal;
    const Mirror now{mesh.id(), mesh.version(), dynamic, _bVertices.data()};
    // Loading is skipped while mesh, version, mode and rest shape are those of the last pass,
    // since pass_ still holds the values.
    if (!(now == mirrored_)) {
        const std::vector<glm::vec3>* normals = dynamic ? nullptr : &mesh.normals();
        const std::size_t n = workingCount(mesh.vertices(), normals, mesh.colours());
        pass_.load({mesh.vertices().data(), n}, _bVertices.data(), normals ? normals->data() : nullptr,
                   mesh.colours().data());
    }
    const bool changed = runPass();
    // Only the chunks that moved are written; the rest already hold the same values.
    pass_.store(mesh.editVertices().data(), mesh.editColours().data());
    if (changed) mesh.markChanged();
    // Recorded after the store and markChanged, so the version this write leaves behind counts as
    // loaded. Recorded earlier, our own change would look like someone else's.
    mirrored_ = {mesh.id(), mesh.version(), dynamic, _bVertices.data()};
    return changed;
}

std::size_t Deformable::workingCount(const std::vector<glm::vec3>& verts,
                                     const std::vector<glm::vec3>* normals,
                                     const std::vector<glm::vec4>& clrs) {
    // The pass gets bare pointers and one count, so the shortest array sets it: 100 vertices and
    // colours with 80 rest vertices give 80, and the last 20 are left out.
    std::size_t n = std::min({verts.size(), clrs.size(), _bVertices.size()});
    if (normals) n = std::min(n, normals->size());
    if (n != verts.size())
        Log::error("Deformable on '" + gameObject().name + "': mesh arrays differ in size");
    return n;
}

bool Deformable::runPass() {
    const bool dynamic = pass_.dynamic();
    modified = false;
    orient = std::clamp(_fixedNormalDir, -1.0f, 1.0f);
    minDist = vtxDist = remapDist = 0;
    if (dynamic) {
        closestDeformer = -1;
        dynNormal = transform().inverseTransformDirection(_dynamicNormal);
    }
    // Must come before the loop below, which reads the positions it writes.
    LocalizeHeatSources();

    wheels_.clear();
    for (size_t k = 0; k < _deformers.size(); ++k) {
        const Deformer* d = _deformers[k].get();
        if (!d || !d->Transformed() || !d->enabled()) continue;
        const glm::vec3& p = _localDeformerPosition[k];
        // Keeps the index in _deformers, as skipped entries shift the places here: with deformer 1
        // disabled, deformer 2 lands in slot 1.
        wheels_.push_back({static_cast<int>(k), p.x, p.y, p.z, d->Spacing()});
    }
    mud::Settings s;
    s.restore = _restore;
    s.effectRange = _effectRange;
    s.viewDistance = viewDistance;
    s.fadeSpeed = fadeSpeed;
    s.orient = orient;
    s.depth = _deformMagnifier;
    s.maxDistance = _deformerMinDistance;
    s.dt = engine().time().deltaTime;
    // An exactly zero _dynamicNormal means that no fixed direction was set.
    s.awayFromWheel = _dynamicNormal == glm::vec3(0);
    s.dynamicNormal = dynNormal;
    // Runs even when wheels_ is empty.
    const mud::Outcome out = pass_.run(wheels_, s);

    modified = out.modified;
    minDist = out.minDist;
    vtxDist = out.vtxDist;
    remapDist = out.remapDist;
    // With mesh normals these two fields keep their earlier values.
    if (dynamic) {
        closestDeformer = out.closestDeformer;
        dynNormal = out.dynNormal;
    }
    i = static_cast<int>(pass_.size());
    j = static_cast<int>(_deformers.size());
    return modified;
}

}  // namespace loghaul
