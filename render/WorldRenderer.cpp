/*
 * Collects a frame's meshes, lines, sprites and flares, then draws them all in one ordered pass.
 * begin stores the view and lights and empties the queues; the draw calls cull or build geometry
 * on the CPU, and are ignored outside a frame; end sorts, batches and uploads, then draws opaque
 * meshes, sky, lines, blended meshes, sprites and flares. Shader variants are compiled on first
 * use and cached, with a frame number telling which already hold this frame's uniforms. litInUse_
 * and culling_ mirror GL state, so they must be reset wherever other code may have changed it.
 */
#include "render/WorldRenderer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <map>
#include <tuple>

#include <epoxy/gl.h>
#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>
#include <glm/gtc/matrix_access.hpp>

#include "platform/core/Log.h"
#include "platform/graphics/Mesh.h"
#include "render/ShaderSources.h"

namespace render {

WorldRenderer::WorldRenderer() {
    // One lit and one unlit program are built up front so that valid() can answer before the first
    // frame.
    plainLit_ = litFor(FogMode::Linear, VertexColourUse::Multiply, true, false, 0);
    sky_ = std::make_unique<Shader>("sky", shaders::skyVertex, shaders::skyFragment);
    plainUnlit_ = &unlitFor(FogMode::Linear, false);
    // A core profile refuses to draw without a vertex array bound, even when the draw reads no
    // attributes; the sky uses this one.
    glGenVertexArrays(1, &emptyVao_);
    glGenVertexArrays(1, &unlitVao_);
    glGenBuffers(1, &unlitVbo_);
    glGenBuffers(1, &instanceVbo_);
    glBindVertexArray(unlitVao_);
    glBindBuffer(GL_ARRAY_BUFFER, unlitVbo_);
    glEnableVertexAttribArray(0);
    // The pointer remembers the buffer bound now. drawUnlit refills that same buffer, so the
    // layout is described just once.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(UnlitVertex),
                          reinterpret_cast<void*>(offsetof(UnlitVertex, pos)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(UnlitVertex),
                          reinterpret_cast<void*>(offsetof(UnlitVertex, colour)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(UnlitVertex),
                          reinterpret_cast<void*>(offsetof(UnlitVertex, uv)));
    glBindVertexArray(0);
}

WorldRenderer::~WorldRenderer() {
    glDeleteVertexArrays(1, &emptyVao_);
    glDeleteVertexArrays(1, &unlitVao_);
    glDeleteBuffers(1, &unlitVbo_);
    glDeleteBuffers(1, &instanceVbo_);
}

// Finds the cached program for this combination, compiling it on first use, and returns null if it
// did not build. Combinations that mean the same are folded together first, to keep the number of
// compiles down.
WorldRenderer::LitVariant* WorldRenderer::litFor(FogMode fog, VertexColourUse colours, bool lit, bool wet,
                                                 int localLights) {
    const int f = std::clamp(static_cast<int>(fog), 0, 3);
    int c = std::clamp(static_cast<int>(colours), 0, 2);
    // Unlit meshes have neither glint nor lights.
    wet = wet && lit;
    localLights = lit ? std::clamp(localLights, 0, shaders::kMaxLights) : 0;
    if (shaders::litPerVertex(lit, wet, localLights)) {
        // One program for all of these; drawInstances gives it the style.
        c = 0;
        lit = true;
    }
    // The choices form one mixed-radix index: fog 1, colours 2, lit, not wet gives ((1 * 3 + 2) *
    // 2 + 1) * 2 + 0 = 22, times the number of light counts, plus localLights. The clamps above
    // keep it in range.
    LitVariant& v =
        litVariants_[(((f * 3 + c) * 2 + lit) * 2 + wet) * (shaders::kMaxLights + 1) + localLights];
    if (!v.shader)
        v.shader = std::make_unique<Shader>("lit", shaders::litVertexVariant(f, c, lit, wet, localLights),
                                            shaders::litVariant(f, c, lit, wet, localLights));
    // A failed program stays in the cache, so it is not compiled again at every draw.
    return v.shader->valid() ? &v : nullptr;
}

// Binds a variant and sends the uniforms shared by the whole frame, once per variant per frame, as
// uniforms stay with their program. frame_ must have moved on before the first call of a frame, or
// old values would remain.
void WorldRenderer::useLit(LitVariant& v) {
    if (litInUse_ == &v) return;
    litInUse_ = &v;
    const Shader& s = *v.shader;
    s.use();
    if (v.frame == frame_) return;
    v.frame = frame_;
    // The mask's bits refer to the previous frame's list of lights, so it is forgotten and the
    // next lit draw uploads its own.
    v.lightsInUse = ~0u;
    s.set("uViewProj", viewProj_);
    setFogUniforms(s);
    s.set("uAmbient", view_.ambient);
    s.set("uSunDir", sunDir_);
    s.set("uSunColour", sunColour_);
}

Shader& WorldRenderer::unlitFor(FogMode mode, bool round) {
    const int m = std::clamp(static_cast<int>(mode), 0, 3);
    // Two slots per fog mode, plain then round: mode 2 with round is slot 5.
    std::unique_ptr<Shader>& u = unlitByFog_[m * 2 + round];
    if (!u)
        u = std::make_unique<Shader>(
            "unlit", shaders::unlitVertex,
            shaders::withDefines(shaders::unlitFragment, "#define FOG_MODE " + std::to_string(m) +
                                                             (round ? "\n#define ROUND\n" : "\n")));
    return *u;
}

bool WorldRenderer::valid() const {
    // Covers the programs built in the constructor; other variants are checked when they are drawn
    // with.
    return plainLit_ && sky_->valid() && plainUnlit_->valid();
}

// Picks the strongest directional light as the sun, the first one winning a tie, and up to
// kMaxLights others. The result points into `lights`, which must outlive it.
WorldRenderer::LightSelection WorldRenderer::selectLights(const std::vector<LightData>& lights,
                                                          const glm::vec3& eye) {
    LightSelection out;
    std::vector<std::pair<float, const LightData*>> local;
    for (const auto& l : lights) {
        if (l.intensity <= 0) continue;
        if (l.kind == LightKind::Directional) {
            if (!out.sun || l.intensity > out.sun->intensity) out.sun = &l;
        } else if (l.range > 0) {
            // Lights whose reach is far from the eye matter least.
            float gap = std::max(0.0f, glm::length(l.position - eye) - l.range);
            // The gap is the distance from the eye to the edge of the light's reach: 30 away with
            // range 10 gives 20, with range 50 gives 0. The stable sort below keeps the caller's
            // order among equal gaps, so the choice holds steady while that order does.
            local.emplace_back(gap, &l);
        }
    }
    std::stable_sort(local.begin(), local.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < local.size() && i < static_cast<size_t>(shaders::kMaxLights); ++i)
        out.local.push_back(local[i].second);
    return out;
}

void WorldRenderer::begin(const ViewSetup& view, const std::vector<LightData>& lights) {
    view_ = view;
    viewProj_ = view.projection * view.view;
    // Planes of the view volume from the rows of the matrix, pointing inwards.
    glm::mat4 t = glm::transpose(viewProj_);
    // A point is inside when -w <= x <= w in clip space, so the fourth row plus the first is the
    // left plane, and their difference the right one. The next pairs do the same for y and z.
    frustum_[0] = t[3] + t[0];
    frustum_[1] = t[3] - t[0];
    frustum_[2] = t[3] + t[1];
    frustum_[3] = t[3] - t[1];
    frustum_[4] = t[3] + t[2];
    frustum_[5] = t[3] - t[2];
    // With normals of unit length, a dot product with a plane is a true distance and can be
    // compared with a radius.
    for (auto& p : frustum_) p /= std::max(1e-9f, glm::length(glm::vec3(p)));
    lights_ = lights;
    opaque_.clear();
    blended_.clear();
    lineVerts_.clear();
    spriteVerts_.clear();
    flareVerts_.clear();
    stats_ = RenderStats{};
    inFrame_ = true;
}

// Culls the mesh against the view and queues it; end() does the drawing. The queue keeps a
// pointer, so the mesh must stay alive until then.
void WorldRenderer::drawMesh(const platform::Mesh& mesh, const glm::mat4& model, const MeshStyle& style) {
    if (!inFrame_) return;
    platform::Bounds b = mesh.bounds();
    glm::vec3 centre = glm::vec3(model * glm::vec4(b.center(), 1.0f));
    // The largest axis scale is used, so a mesh stretched by (1, 1, 3) gets a sphere 3 times as
    // large: perhaps too big, but not so small that visible parts are culled.
    float scale = std::max({glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])),
                            glm::length(glm::vec3(model[2]))});
    float radius = glm::length(b.size()) * 0.5f * scale;
    for (const auto& p : frustum_) {
        if (glm::dot(glm::vec3(p), centre) + p.w < -radius) {
            ++stats_.culled;
            return;
        }
    }
    float distance = glm::length(centre - view_.eye);
    // The box in the world round the mesh's box: far tighter than the sphere for flat ground.
    const glm::mat3 m(model);
    const glm::vec3 half = b.size() * 0.5f;
    // Absolute values give the furthest reach along each world axis: half sizes (2, 0, 2) turned
    // 45 degrees about y reach 0.707 * 2 + 0.707 * 2 = 2.83 in x and z, and stay 0 in y.
    const glm::vec3 extent = glm::abs(m[0]) * half.x + glm::abs(m[1]) * half.y + glm::abs(m[2]) * half.z;
    MeshItem item{&mesh, model, style, distance, centre, radius, centre - extent, centre + extent};
    // Blended items are drawn one by one without writing depth, so an almost opaque tint is
    // treated as opaque.
    if (style.tint.a < 0.999f)
        blended_.push_back(item);
    else
        opaque_.push_back(item);
}

// Appends the triangles a-b-c and a-c-d. With `uvs` the corners run from -1 to 1, putting 0 at the
// middle of the quad; otherwise they are all 0.
void WorldRenderer::addQuad(std::vector<UnlitVertex>& out, const glm::vec3& a, const glm::vec3& b,
                            const glm::vec3& c, const glm::vec3& d, const glm::vec4& ca, const glm::vec4& cb,
                            bool uvs) {
    // a-b at the start, c-d at the end.
    glm::vec2 ua = uvs ? glm::vec2(-1, -1) : glm::vec2(0), ub = uvs ? glm::vec2(1, -1) : glm::vec2(0);
    glm::vec2 uc = uvs ? glm::vec2(1, 1) : glm::vec2(0), ud = uvs ? glm::vec2(-1, 1) : glm::vec2(0);
    out.push_back({a, ca, ua});
    out.push_back({b, ca, ub});
    out.push_back({c, cb, uc});
    out.push_back({a, ca, ua});
    out.push_back({c, cb, uc});
    out.push_back({d, cb, ud});
}

void WorldRenderer::drawLine(const std::vector<glm::vec3>& points, float startWidth, float endWidth,
                             const glm::vec4& startColour, const glm::vec4& endColour) {
    if (!inFrame_ || points.size() < 2) return;
    float total = 0;
    for (size_t i = 1; i < points.size(); ++i) total += glm::length(points[i] - points[i - 1]);
    // Points that all coincide have no length to divide by below.
    if (total <= 0) return;
    float along = 0;
    for (size_t i = 1; i < points.size(); ++i) {
        glm::vec3 p0 = points[i - 1], p1 = points[i];
        glm::vec3 dir = p1 - p0;
        float len = glm::length(dir);
        if (len <= 1e-6f) continue;
        // Width and colour follow the length covered, not the point count: for segments of 2 and
        // 6, the first ends at 0.25, so a width going from 4 to 2 is 3.5 there.
        float t0 = along / total, t1 = (along + len) / total;
        along += len;
        glm::vec3 toEye = view_.eye - (p0 + p1) * 0.5f;
        // Perpendicular to both the segment and the line of sight, so the ribbon shows its full
        // width. For a segment pointing at the eye the product vanishes; the up axis stands in,
        // and x for a vertical one.
        glm::vec3 side = glm::cross(dir, toEye);
        if (glm::length(side) < 1e-6f) side = glm::cross(dir, glm::vec3(0, 1, 0));
        if (glm::length(side) < 1e-6f) side = glm::vec3(1, 0, 0);
        side = glm::normalize(side);
        float w0 = (startWidth + (endWidth - startWidth) * t0) * 0.5f;
        float w1 = (startWidth + (endWidth - startWidth) * t1) * 0.5f;
        glm::vec4 c0 = glm::mix(startColour, endColour, t0), c1 = glm::mix(startColour, endColour, t1);
        addQuad(lineVerts_, p0 - side * w0, p0 + side * w0, p1 + side * w1, p1 - side * w1, c0, c1, false);
        ++stats_.lineSegments;
    }
}

void WorldRenderer::drawSprites(const std::vector<Sprite>& sprites) {
    if (!inFrame_ || sprites.empty()) return;
    // The rows of the view rotation are the camera's right and up axes in world space.
    glm::vec3 right(view_.view[0][0], view_.view[1][0], view_.view[2][0]);
    glm::vec3 up(view_.view[0][1], view_.view[1][1], view_.view[2][1]);
    std::vector<const Sprite*> order;
    order.reserve(sprites.size());
    for (const auto& s : sprites) order.push_back(&s);
    // Far to near, as blending needs. The order holds within one call; a later call's sprites are
    // drawn over these.
    std::sort(order.begin(), order.end(), [&](const Sprite* a, const Sprite* b) {
        return glm::length(a->position - view_.eye) > glm::length(b->position - view_.eye);
    });
    for (const Sprite* s : order) {
        float h = s->size * 0.5f;
        glm::vec3 r = right * h, u = up * h;
        const float length = glm::length(s->stretch);
        if (length > s->size) {
            // Long along its motion, as wide as its size across it, facing the eye as far as it can.
            glm::vec3 side = glm::cross(s->stretch, view_.eye - s->position);
            // Seen end on, a streak has no side direction and stays an ordinary square facing the
            // camera.
            if (glm::length(side) > 1e-6f) {
                r = glm::normalize(side) * h;
                u = s->stretch * 0.5f;
                ++stats_.streaks;
            }
        }
        addQuad(spriteVerts_, s->position - r - u, s->position + r - u, s->position + r + u,
                s->position - r + u, s->colour, s->colour, true);
    }
    stats_.sprites += static_cast<int>(sprites.size());
}

void WorldRenderer::drawFlare(const glm::vec3& position, const glm::vec3& colour, float brightness) {
    if (!inFrame_ || brightness <= 0) return;
    glm::vec3 right(view_.view[0][0], view_.view[1][0], view_.view[2][0]);
    glm::vec3 up(view_.view[0][1], view_.view[1][1], view_.view[2][1]);
    glm::vec3 toEye = view_.eye - position;
    float dist = glm::length(toEye);
    // Pulled towards the eye so the lamp's own housing does not hide it.
    glm::vec3 p = dist > 0.5f ? position + toEye / dist * 0.3f : position;
    // Half the flare's width: brightness 0.5 gives 1.6, with alpha 0.75. Alpha is full from two
    // thirds upwards, while the size keeps growing.
    float h = 0.6f + 2.0f * brightness;
    glm::vec4 c(colour, std::min(1.0f, brightness * 1.5f));
    addQuad(flareVerts_, p - right * h - up * h, p + right * h - up * h, p + right * h + up * h,
            p - right * h + up * h, c, c, true);
}

void WorldRenderer::clearBackground() {
    const glm::vec4& cc = view_.clearColour;
    glClearColor(cc.r, cc.g, cc.b, 1.0f);
    glClearDepth(1.0);
    // glClear obeys the depth mask, so with writes off the old depths would remain.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void WorldRenderer::drawSky() {
    if (view_.background != BackgroundMode::Sky) return;
    // On the far plane, behind everything drawn: only the pixels left empty pay for its shading.
    glEnable(GL_DEPTH_TEST);
    // The depth buffer was cleared to 1, the far plane's own value, so a strict "less" test would
    // reject the sky everywhere.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    sky_->use();
    sky_->set("uInvViewProj", glm::inverse(viewProj_));
    sky_->set("uZenith", view_.sky.zenith);
    sky_->set("uHorizon", view_.sky.horizon);
    sky_->set("uGround", view_.sky.ground);
    LightSelection sel = selectLights(lights_, view_.eye);
    glm::vec3 sunDir(0, 1, 0), sunColour(0);
    if (sel.sun && glm::length(sel.sun->direction) > 0) {
        sunDir = -glm::normalize(sel.sun->direction);
        // The cap applies to the sky alone; selectFrameLights lights the meshes with the full
        // intensity.
        sunColour = sel.sun->colour * std::min(sel.sun->intensity, 1.5f);
    }
    sky_->set("uSunDir", sunDir);
    sky_->set("uSunColour", sunColour);
    glBindVertexArray(emptyVao_);
    // No attributes are bound, so the vertex shader has to make its three positions itself.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats_.drawCalls;
    glDepthMask(GL_TRUE);
}

void WorldRenderer::setFogUniforms(const Shader& s) {
    s.set("uFogMode", static_cast<int>(view_.fog.mode));
    s.set("uFogColour", view_.fog.colour);
    s.set("uFogParams", glm::vec3(view_.fog.start, view_.fog.end, view_.fog.density));
    s.set("uEye", view_.eye);
}

// Fills the sun and frameLights_ in the form the shader takes. A light's index here is its bit in
// the masks of lightsReaching, so this must run before any mesh is drawn and the list must not
// change until the frame ends.
void WorldRenderer::selectFrameLights() {
    LightSelection sel = selectLights(lights_, view_.eye);
    sunDir_ = glm::vec3(0, 1, 0);
    sunColour_ = glm::vec3(0);
    if (sel.sun && glm::length(sel.sun->direction) > 0) {
        sunDir_ = -glm::normalize(sel.sun->direction);
        sunColour_ = sel.sun->colour * sel.sun->intensity;
    }
    frameLights_.clear();
    for (const LightData* light : sel.local) {
        const LightData& l = *light;
        // A light whose reach is wholly out of view lights no pixel of this frame.
        bool seen = true;
        for (const auto& p : frustum_) seen = seen && glm::dot(glm::vec3(p), l.position) + p.w >= -l.range;
        if (!seen) continue;
        bool spot = l.kind == LightKind::Spot;
        // The angle is the full width of the cone: 40 degrees gives a half angle of 20, an outer
        // cosine of 0.940 and, at 16 degrees, an inner one of 0.961.
        float half = glm::radians(std::clamp(l.spotAngle, 1.0f, 179.0f) * 0.5f);
        glm::vec3 d = glm::length(l.direction) > 0 ? glm::normalize(l.direction) : glm::vec3(0, 0, 1);
        // The edge softens over the outer fifth of the cone; a point light's cone takes in all.
        const float outer = spot ? std::cos(half) : -3.0f;
        // A cosine is at least -1, above both values chosen for a point light, so no direction
        // falls outside its cone.
        const float inner = spot ? std::cos(half * 0.8f) : -2.0f;
        // Reciprocals are worked out here once instead of at each shaded point; the floor avoids
        // dividing by zero for a very narrow edge.
        frameLights_.push_back({glm::vec4(l.position, 1.0f / (l.range * l.range)), glm::vec4(d, outer),
                                glm::vec4(l.colour * l.intensity, 1.0f / std::max(inner - outer, 1e-6f)),
                                l.range});
    }
}

uint32_t WorldRenderer::lightsReaching(const glm::vec3& lo, const glm::vec3& hi) const {
    uint32_t mask = 0;
    for (size_t i = 0; i < frameLights_.size(); ++i) {
        const ShaderLight& l = frameLights_[i];
        const glm::vec3 p(l.pos);
        // Clamping the light to the box gives the box's nearest point, and a light inside has no
        // gap. A light at x 10 beside a box from 2 to 6 is 4 away, so a range of 5 reaches it.
        const glm::vec3 gap = p - glm::clamp(p, lo, hi);
        if (glm::dot(gap, gap) < l.range * l.range) mask |= 1u << i;
    }
    return mask;
}

// Groups opaque items that can share one instanced draw and lays out the instance data for the
// frame. Batches point into opaque_, which must stay untouched until they are drawn.
void WorldRenderer::batchOpaque() {
    // Near to far, so that the depth test spares the shading of what is hidden; a batch goes
    // where its nearest copy would.
    std::stable_sort(opaque_.begin(), opaque_.end(),
                     [](const MeshItem& a, const MeshItem& b) { return a.distance < b.distance; });
    using Key = std::tuple<const platform::Mesh*, int, bool, float, bool, bool>;
    // The map only finds a group; members keeps the groups in order of first appearance, which is
    // nearest first. Tint is not part of the key because it travels with the instance.
    std::map<Key, size_t> index;
    std::vector<std::vector<const MeshItem*>> members;
    for (const MeshItem& item : opaque_) {
        const MeshStyle& st = item.style;
        Key key{item.mesh,       static_cast<int>(st.vertexColours), st.lit, st.rutDarkening, st.wettable,
                st.cullBackFaces};
        auto [it, added] = index.try_emplace(key, members.size());
        if (added) members.emplace_back();
        members[it->second].push_back(&item);
    }
    auto instanceOf = [](const MeshItem& item) {
        // Three rows hold the whole transform, as the fourth of an affine matrix is the constant
        // (0, 0, 0, 1).
        return Instance{{glm::row(item.model, 0), glm::row(item.model, 1), glm::row(item.model, 2)},
                        item.style.tint};
    };
    batches_.clear();
    instances_.clear();
    for (const auto& group : members) {
        glm::vec3 lo(group.front()->lo), hi(group.front()->hi);
        for (const MeshItem* item : group) {
            lo = glm::min(lo, item->lo);
            hi = glm::max(hi, item->hi);
        }
        // The box encloses the whole group, since one set of lights is chosen for all its copies.
        batches_.push_back(
            {group.front(), static_cast<int>(instances_.size()), static_cast<int>(group.size()), lo, hi});
        for (const MeshItem* item : group) instances_.push_back(instanceOf(*item));
    }
    std::sort(blended_.begin(), blended_.end(),
              [](const MeshItem& a, const MeshItem& b) { return a.distance > b.distance; });
    // Blended instances come last, in drawing order; end() finds them by counting back from the
    // end.
    for (const MeshItem& item : blended_) instances_.push_back(instanceOf(item));
}

void WorldRenderer::uploadInstances() {
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    // Replacing the whole storage lets the driver keep the old one for draws still running instead
    // of waiting for them.
    glBufferData(GL_ARRAY_BUFFER, instances_.size() * sizeof(Instance), instances_.data(), GL_STREAM_DRAW);
}

// Draws `count` copies whose data starts at `start` in the instance buffer, all in the style of
// `item`. lo and hi bound the copies and decide which lights are sent. uploadInstances must have
// run for this frame.
void WorldRenderer::drawInstances(const MeshItem& item, int start, int count, const glm::vec3& lo,
                                  const glm::vec3& hi) {
    bool uploaded = false;
    const MeshCache::Gpu* gpu = meshes_.get(*item.mesh, &uploaded);
    if (uploaded) ++stats_.meshUploads;
    if (!gpu) {
        stats_.skippedMeshes += count;
        return;
    }
    const MeshStyle& st = item.style;
    const float wetness = st.wettable ? std::clamp(view_.wetness, 0.0f, 1.0f) : 0.0f;
    const uint32_t mask = st.lit ? lightsReaching(lo, hi) : 0;
    // The variant is compiled for the number of lights, so a mesh out of reach of all of them pays
    // for none.
    LitVariant* v = litFor(view_.fog.mode, st.vertexColours, st.lit, wetness > 0, std::popcount(mask));
    if (!v) {
        stats_.skippedMeshes += count;
        return;
    }
    useLit(*v);
    const Shader& s = *v->shader;
    // The same test by which litFor folds styles into one shared program, so the style has to be
    // passed as uniforms here.
    if (shaders::litPerVertex(st.lit, wetness > 0, std::popcount(mask))) {
        s.set("uColourUse", static_cast<int>(st.vertexColours));
        s.set("uUnlit", st.lit ? 0 : 1);
    }
    if (st.vertexColours == VertexColourUse::Ruts) s.set("uRutDarkening", st.rutDarkening);
    if (wetness > 0) s.set("uWetness", wetness);
    // Skipped when this program already holds the same set. Chosen lights are packed to the front:
    // a mask of binary 1010 puts lights 1 and 3 in slots 0 and 1.
    if (mask != 0 && mask != v->lightsInUse) {
        v->lightsInUse = mask;
        glm::vec4 pos[shaders::kMaxLights], dir[shaders::kMaxLights], col[shaders::kMaxLights];
        int n = 0;
        for (size_t i = 0; i < frameLights_.size(); ++i) {
            if (!(mask & (1u << i))) continue;
            pos[n] = frameLights_[i].pos;
            dir[n] = frameLights_[i].dir;
            col[n] = frameLights_[i].colour;
            ++n;
        }
        glUniform4fv(s.location("uLightPos[0]"), n, &pos[0].x);
        glUniform4fv(s.location("uLightDir[0]"), n, &dir[0].x);
        glUniform4fv(s.location("uLightColour[0]"), n, &col[0].x);
    }
    if (st.cullBackFaces != culling_) {
        // Half the faces of a closed mesh look away: a software rasteriser drops them before
        // binning instead of depth testing every pixel of them.
        culling_ = st.cullBackFaces;
        if (culling_)
            glEnable(GL_CULL_FACE);
        else
            glDisable(GL_CULL_FACE);
    }
    glBindVertexArray(gpu->vao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    // OpenGL 3.3 has no base instance for draws, so the attribute pointers themselves are moved to
    // the batch's first copy. They are set again for each draw, as they live in the mesh's vertex
    // array.
    const size_t base = static_cast<size_t>(start) * sizeof(Instance);
    auto attribute = [&](unsigned location, int size, size_t offset) {
        glEnableVertexAttribArray(location);
        glVertexAttribPointer(location, size, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<void*>(base + offset));
        // Advances once per copy rather than once per vertex.
        glVertexAttribDivisor(location, 1);
    };
    for (unsigned r = 0; r < 3; ++r)
        attribute(3 + r, 4, offsetof(Instance, modelRows) + r * sizeof(glm::vec4));
    attribute(6, 4, offsetof(Instance, tint));
    glDrawElementsInstanced(GL_TRIANGLES, gpu->indexCount, GL_UNSIGNED_INT, nullptr, count);
    ++stats_.drawCalls;
    stats_.meshes += count;
    stats_.triangles += static_cast<long long>(gpu->indexCount / 3) * count;
}

void WorldRenderer::drawUnlit(const std::vector<UnlitVertex>& vertices, bool round, bool additive) {
    if (vertices.empty()) return;
    const Shader& unlit = unlitFor(view_.fog.mode, round);
    if (!unlit.valid()) return;
    unlit.use();
    unlit.set("uViewProj", viewProj_);
    setFogUniforms(unlit);
    glEnable(GL_BLEND);
    // Additive quads can be drawn in any order. The other mode blends alpha separately, so a
    // target that is already opaque keeps an alpha of 1.
    if (additive)
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    else
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(unlitVao_);
    glBindBuffer(GL_ARRAY_BUFFER, unlitVbo_);
    glBufferData(GL_ARRAY_BUFFER, vertices.size() * sizeof(UnlitVertex), vertices.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
    ++stats_.drawCalls;
}

// Draws the queued frame. After the first test, each way out calls meshes_.endFrame(), so the mesh
// cache sees the end of a frame even when nothing could be drawn.
void WorldRenderer::end() {
    if (!inFrame_) return;
    inFrame_ = false;
    if (!valid()) {
        meshes_.endFrame();
        return;
    }
    // Sets the state this pass relies on, whatever was drawn before: a scissor left on, for
    // example, would limit the clear to its rectangle. Clockwise faces are the front ones.
    glDisable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    culling_ = false;
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    clearBackground();
    if (!unlitFor(view_.fog.mode, false).valid()) {
        meshes_.endFrame();
        return;
    }

    batchOpaque();
    uploadInstances();
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    // A new number makes useLit send the frame's uniforms again, and clearing litInUse_ makes it
    // bind its program, since another may be current.
    ++frame_;
    litInUse_ = nullptr;
    selectFrameLights();
    // The opaque world goes to the driver in parts: a software rasteriser starts filling pixels
    // for one part while this thread shades and bins the vertices of the next (without, it bins
    // the whole frame first and then waits for the pixels). To a GPU driver a flush is cheap.
    long long flushedAt = 0;
    for (const Batch& b : batches_) {
        drawInstances(*b.first, b.start, b.count, b.lo, b.hi);
        if (stats_.triangles - flushedAt >= kTrianglesPerFlush) {
            flushedAt = stats_.triangles;
            glFlush();
        }
    }
    // The sky and the lines bind their own programs next, so the remembered one would be wrong for
    // the blended meshes.
    litInUse_ = nullptr;
    glDisable(GL_CULL_FACE);
    culling_ = false;

    drawSky();
    // Lines write depth so that a rope hides what is behind it.
    glDepthMask(GL_TRUE);
    drawUnlit(lineVerts_, false, false);

    if (!blended_.empty()) {
        glEnable(GL_DEPTH_TEST);
        // Enabled here as well because drawUnlit returns before touching the state when there are
        // no lines.
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // Blended meshes are hidden by nearer opaque ones but do not write depth, so they cannot
        // cut out what is drawn after them.
        glDepthMask(GL_FALSE);
        // With 10 instances of which 3 are blended, the first blended one is number 7.
        int at = static_cast<int>(instances_.size() - blended_.size());
        for (const auto& item : blended_) drawInstances(item, at++, 1, item.lo, item.hi);
        litInUse_ = nullptr;
    }

    glDepthMask(GL_FALSE);
    drawUnlit(spriteVerts_, true, false);
    drawUnlit(flareVerts_, true, true);

    // Depth writes go back on and the tests off, so code drawing after the world does not inherit
    // this pass's state.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    culling_ = false;
    glBindVertexArray(0);
    // The world's last part fills while the interface is drawn over it.
    glFlush();
    meshes_.endFrame();
}

}  // namespace render
