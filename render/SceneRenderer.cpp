/*
 * Turns a scene's components into calls on world_, one pass per camera. render clears total_,
 * sorts the cameras and hands each to renderCamera, which issues its draws between world_.begin
 * and world_.end and then adds the pass's counts to total_. viewOf and lightsOf first copy the
 * camera, settings and lights into plain values, and meshToDraw picks a level of detail or drops a
 * mesh lost in the fog. Calling renderCamera directly goes on adding to total_ without clearing
 * it.
 */
#include "render/SceneRenderer.h"

#include <algorithm>

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include <epoxy/gl.h>

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/graphics/Camera.h"
#include "platform/graphics/LensFlare.h"
#include "platform/graphics/Light.h"
#include "platform/graphics/LineRenderer.h"
#include "platform/graphics/MeshRenderer.h"
#include "platform/graphics/ParticleEmitter.h"
#include "platform/graphics/RenderSettings.h"

namespace render {

using namespace platform;

ViewSetup SceneRenderer::viewOf(Scene& scene, const Camera& camera) {
    ViewSetup v;
    v.view = camera.viewMatrix();
    v.projection = camera.projectionMatrix();
    v.eye = camera.transform().position();
    v.background = camera.background;
    v.clearColour = camera.backgroundColour;
    // Without a RenderSettings component only the ambient colour comes from that type's defaults;
    // sky, fog and wetness keep the values ViewSetup starts with.
    if (const RenderSettings* rs = scene.findComponent<RenderSettings>()) {
        v.ambient = rs->ambient;
        v.sky = rs->sky;
        v.fog = rs->fog;
        v.wetness = rs->wetness;
    } else {
        v.ambient = RenderSettings().ambient;
    }
    return v;
}

std::vector<LightData> SceneRenderer::lightsOf(Scene& scene) {
    std::vector<LightData> out;
    for (const Light* l : scene.findComponents<Light>()) {
        if (!l->shining()) continue;
        LightData d;
        d.kind = l->type;
        d.colour = l->colour;
        d.intensity = l->intensity;
        d.position = l->transform().position();
        d.direction = l->transform().forward();
        d.range = l->range;
        d.spotAngle = l->spotAngle;
        out.push_back(d);
    }
    return out;
}

void SceneRenderer::render(Scene& scene, int width, int height) {
    total_ = RenderStats{};
    std::vector<Camera*> cameras = scene.findComponents<Camera>();
    // Stable, so cameras of equal depth keep the order findComponents gave them.
    std::stable_sort(cameras.begin(), cameras.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    if (cameras.empty()) {
        // Logged once per stretch without cameras: the flag is cleared when a camera is found, so
        // losing it again logs again.
        if (!warnedNoCamera_) Log::warning("render: the scene has no active camera; drawing black");
        warnedNoCamera_ = true;
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return;
    }
    warnedNoCamera_ = false;
    for (Camera* c : cameras) renderCamera(scene, *c, width, height);
}

namespace {

// From the eye to the nearest point of the mesh's bounds placed in the world.
float distanceToBounds(const Mesh& mesh, const glm::mat4& model, const glm::vec3& eye) {
    const Bounds b = mesh.bounds();
    const glm::vec3 centre(model * glm::vec4(b.center(), 1.0f));
    const glm::vec3 half = b.size() * 0.5f;
    // Half extents of the world-aligned box around the transformed bounds. A cube of half size 1
    // turned 45 degrees about y reaches 1.41 along x and z. This box encloses the real one, so the
    // distance can come out too short but not too long, and it is 0 when the eye is inside.
    const glm::vec3 reach = glm::abs(glm::vec3(model[0])) * half.x + glm::abs(glm::vec3(model[1])) * half.y +
                            glm::abs(glm::vec3(model[2])) * half.z;
    return glm::length(glm::max(glm::abs(eye - centre) - reach, glm::vec3(0)));
}

// Null when the fog hides it wholly.
const Mesh* meshToDraw(const MeshRenderer& m, const glm::mat4& model, const ViewSetup& view) {
    const bool fogCuts = m.hiddenPastFog && view.fog.mode == FogMode::Linear;
    if (m.lods.empty() && !fogCuts) return m.mesh.get();
    const float d = distanceToBounds(*m.mesh, model, view.eye);
    // At or past the end of linear fog the shader's factor is 0, so even the nearest point would
    // show nothing but fog colour.
    if (fogCuts && d >= view.fog.end) return nullptr;
    const Mesh* chosen = m.mesh.get();
    // The last match wins, so lods must be in ascending distance: with entries at 50 and 120, a
    // distance of 80 picks the first and 130 the second. An entry without a mesh leaves the
    // previous choice in place.
    for (const MeshRenderer::Lod& lod : m.lods)
        if (lod.mesh && d >= lod.distance) chosen = lod.mesh.get();
    return chosen;
}

}  // namespace

void SceneRenderer::renderCamera(Scene& scene, Camera& camera, int width, int height) {
    // Comes before viewOf, which reads the projection matrix from this camera.
    camera.setScreenSize(width, height);
    const ViewSetup view = viewOf(scene, camera);
    world_.begin(view, lightsOf(scene));
    for (const MeshRenderer* m : scene.findComponents<MeshRenderer>()) {
        if (!m->drawable()) continue;
        MeshStyle style;
        style.tint = m->tint;
        style.lit = m->lit;
        style.vertexColours = m->vertexColours;
        style.rutDarkening = m->rutDarkening;
        style.wettable = m->wettable;
        style.cullBackFaces = m->backFacesHidden;
        const glm::mat4 model = m->transform().localToWorld();
        if (const Mesh* mesh = meshToDraw(*m, model, view)) world_.drawMesh(*mesh, model, style);
    }
    for (const LineRenderer* l : scene.findComponents<LineRenderer>())
        world_.drawLine(l->worldPoints(), l->startWidth, l->endWidth, l->startColour, l->endColour);
    std::vector<Sprite> sprites;
    for (const ParticleEmitter* e : scene.findComponents<ParticleEmitter>()) {
        // A streak carries the distance its particle covers in streakSeconds: velocity 6 over 0.05
        // s gives a length of 0.3. Other shapes pass a zero vector.
        const bool streak = e->shape == ParticleEmitter::Shape::Streak;
        for (const auto& p : e->particles())
            sprites.push_back(
                {p.position, p.size, p.colour, streak ? p.velocity * e->streakSeconds : glm::vec3(0)});
    }
    world_.drawSprites(sprites);
    for (const LensFlare* f : scene.findComponents<LensFlare>()) {
        glm::vec3 colour = f->colour;
        // A Light found through the flare's getComponent overrides the flare's own colour.
        if (const Light* l = f->getComponent<Light>()) colour = l->colour;
        world_.drawFlare(f->transform().position(), colour, f->brightness);
    }
    world_.end();
    const RenderStats& s = world_.stats();
    // Added rather than assigned, because render clears total_ once and then comes here for each
    // camera.
    total_.drawCalls += s.drawCalls;
    total_.meshes += s.meshes;
    total_.culled += s.culled;
    total_.triangles += s.triangles;
    total_.sprites += s.sprites;
    total_.streaks += s.streaks;
    total_.lineSegments += s.lineSegments;
    total_.meshUploads += s.meshUploads;
    total_.skippedMeshes += s.skippedMeshes;
}

}  // namespace render
