#include "services/MudPass.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

#include <glm/common.hpp>

namespace loghaul::mud {
namespace {

using Chunk = Pass::Chunk;

// The lane loops get a second, eight-lane build for processors that have it, picked when the game
// starts; the operations and their order are the same, so every result is too. No FMA: a fused
// multiply-add would round differently from the plain rule.
#define LOGHAUL_MUD_LANES __attribute__((target_clones("avx512f", "avx2", "default")))

// The nearest qualifying wheel of every vertex of the chunk, in list order (a tie keeps the
// earlier wheel); the first wheel starts the search.
template <bool first>
inline void nearestLanes(Chunk& c, const Wheel& w, int which, float maxDistance) {
    const float sx = w.x, sy = w.y, sz = w.z, spacing = w.spacing;
    for (int k = 0; k < kChunk; ++k) {
        const float dx = c.x[k] - sx, dy = c.y[k] - sy, dz = c.z[k] - sz;
        const float d = std::sqrt(dx * dx + dy * dy + dz * dz) - spacing;
        const float b = first ? FLT_MAX : c.best[k];
        const int arg = first ? -1 : c.arg[k];
        const bool take = (d <= maxDistance) & (d < b);
        c.best[k] = take ? d : b;
        c.arg[k] = take ? which : arg;
    }
}

LOGHAUL_MUD_LANES void nearest(Chunk& c, const Wheel& w, int which, float maxDistance, bool first) {
    if (first)
        nearestLanes<true>(c, w, which, maxDistance);
    else
        nearestLanes<false>(c, w, which, maxDistance);
}

// True when no vertex inside the box can come within maxDistance of the wheel: the box distance,
// with a margin far wider than the rounding of the per-vertex test.
bool outOfReach(const glm::vec3& lo, const glm::vec3& hi, const Wheel& w, float maxDistance) {
    const float reach = maxDistance + w.spacing;
    if (reach < 0) return true;  // then every vertex distance exceeds maxDistance
    const float gx = std::max({0.0f, lo.x - w.x, w.x - hi.x});
    const float gy = std::max({0.0f, lo.y - w.y, w.y - hi.y});
    const float gz = std::max({0.0f, lo.z - w.z, w.z - hi.z});
    const float gap = std::sqrt(gx * gx + gy * gy + gz * gz);
    const float margin = 1e-3f * (1.0f + std::fabs(maxDistance) + std::fabs(w.spacing));
    return gap > reach + margin;
}

// `yes` where q holds, else `no` (a blend in the vector lanes).
inline float pick(bool q, float yes, float no) {
    return q ? yes : no;
}

inline std::uint32_t bits(float f) {
    return std::bit_cast<std::uint32_t>(f);
}

inline float remap01(float val, float inUpperEnd) {
    return (val - 0.0f) * (1.0f - 0.0f) / (inUpperEnd - 0.0f) + 0.0f;
}

// The pressing rule along the normals, lane by lane; a vertex no wheel reached (best distance
// still the largest float) keeps its values. True when a value changed.
template <bool restore>
inline bool pressLanes(Chunk& c, float er, float view, float fade, float dir, float depth, float dt) {
    std::uint32_t diff = 0;
    for (int k = 0; k < kChunk; ++k) {
        const bool q = c.best[k] < FLT_MAX;
        const float remap = remap01(c.best[k], er);
        const float a = c.a[k];
        const float x = a - (view - remap) * dt * fade;
        const float upper = 1.0f < x ? 1.0f : x;
        const float pressed = x < 0.0f ? 0.0f : upper;  // clamped to [0, 1]
        const float alpha = restore ? pressed : (pressed < a ? pressed : a);
        const float f = 1 - alpha;
        const float na = pick(q, alpha, a);
        const float px = pick(q, c.bx[k] + c.nx[k] * dir * f * depth, c.x[k]);
        const float py = pick(q, c.by[k] + c.ny[k] * dir * f * depth, c.y[k]);
        const float pz = pick(q, c.bz[k] + c.nz[k] * dir * f * depth, c.z[k]);
        diff |= (bits(na) ^ bits(a)) | (bits(px) ^ bits(c.x[k])) | (bits(py) ^ bits(c.y[k])) |
                (bits(pz) ^ bits(c.z[k]));
        c.a[k] = na;
        c.x[k] = px;
        c.y[k] = py;
        c.z[k] = pz;
    }
    return diff != 0;
}

LOGHAUL_MUD_LANES bool pressChunk(Chunk& c, bool restore, float er, float view, float fade, float dir,
                                  float depth, float dt) {
    if (restore) return pressLanes<true>(c, er, view, fade, dir, depth, dt);
    return pressLanes<false>(c, er, view, fade, dir, depth, dt);
}

// The box around the chunk's positions; NaN (the lanes past the end) is passed over.
LOGHAUL_MUD_LANES void bound(Chunk& c) {
    constexpr int L = 8;
    float lx[L], ly[L], lz[L], hx[L], hy[L], hz[L];
    for (int j = 0; j < L; ++j) lx[j] = ly[j] = lz[j] = FLT_MAX, hx[j] = hy[j] = hz[j] = -FLT_MAX;
    for (int k = 0; k < kChunk; k += L)
        for (int j = 0; j < L; ++j) {
            const float x = c.x[k + j], y = c.y[k + j], z = c.z[k + j];
            lx[j] = x < lx[j] ? x : lx[j], ly[j] = y < ly[j] ? y : ly[j], lz[j] = z < lz[j] ? z : lz[j];
            hx[j] = x > hx[j] ? x : hx[j], hy[j] = y > hy[j] ? y : hy[j], hz[j] = z > hz[j] ? z : hz[j];
        }
    c.lo = glm::vec3(FLT_MAX), c.hi = glm::vec3(-FLT_MAX);
    for (int j = 0; j < L; ++j) {
        c.lo = glm::min(c.lo, glm::vec3(lx[j], ly[j], lz[j]));
        c.hi = glm::max(c.hi, glm::vec3(hx[j], hy[j], hz[j]));
    }
}

glm::vec3 normalised(const glm::vec3& v) {
    const float m = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (m > 1e-5f) return {v.x / m, v.y / m, v.z / m};
    return glm::vec3(0);
}

}  // namespace

void Pass::load(std::span<const glm::vec3> verts, const glm::vec3* base, const glm::vec3* normals,
                const glm::vec4* colours) {
    count_ = verts.size();
    dynamic_ = normals == nullptr;
    chunks_.resize((count_ + kChunk - 1) / kChunk);
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    for (std::size_t ci = 0; ci < chunks_.size(); ++ci) {
        Chunk& c = chunks_[ci];
        const std::size_t start = ci * kChunk;
        c.count = static_cast<int>(std::min<std::size_t>(kChunk, count_ - start));
        for (int k = 0; k < kChunk; ++k) {
            const bool in = k < c.count;
            const std::size_t v = start + static_cast<std::size_t>(k);
            const glm::vec3 p = in ? verts[v] : glm::vec3(nan), b = in ? base[v] : glm::vec3(0);
            const glm::vec3 nrm = in && normals ? normals[v] : glm::vec3(0);
            c.x[k] = p.x, c.y[k] = p.y, c.z[k] = p.z;
            c.bx[k] = b.x, c.by[k] = b.y, c.bz[k] = b.z;
            c.nx[k] = nrm.x, c.ny[k] = nrm.y, c.nz[k] = nrm.z;
            c.a[k] = in ? colours[v].a : 1.0f;
        }
        c.changed = false;
        bound(c);
    }
}

// The dynamic push, vertex by vertex: its direction depends on the nearest wheel.
void Pass::pushDynamic(Chunk& c, std::span<const Wheel> wheels, const Settings& s, Outcome& out) {
    for (int k = 0; k < c.count; ++k) {
        if (c.arg[k] < 0) continue;
        const Wheel& w = wheels[static_cast<std::size_t>(c.arg[k])];
        out.modified = true;
        out.closestDeformer = w.index;
        const glm::vec3 b(c.bx[k], c.by[k], c.bz[k]);
        if (s.awayFromWheel) out.dynNormal = normalised(b - glm::vec3(w.x, w.y, w.z));
        out.remapDist = remap01(c.best[k], s.effectRange);
        const float a = c.a[k];
        const float x = a - (s.viewDistance - out.remapDist) * s.dt * s.fadeSpeed;
        const float pressed = std::clamp(x, 0.0f, 1.0f);
        const float alpha = s.restore ? pressed : std::min(a, pressed);
        c.a[k] = alpha;
        const glm::vec3 p = b + out.dynNormal * (1 - alpha) * s.depth;
        c.x[k] = p.x, c.y[k] = p.y, c.z[k] = p.z;
        c.changed = true;
    }
}

Outcome Pass::run(std::span<const Wheel> wheels, const Settings& s) {
    Outcome out;
    out.dynNormal = s.dynamicNormal;
    for (std::size_t ci = 0; ci < chunks_.size(); ++ci) {
        Chunk& c = chunks_[ci];
        const bool last = ci + 1 == chunks_.size();
        const int lastLane = c.count - 1;
        if (last && !wheels.empty()) {
            const Wheel& w = wheels.back();
            const float dx = c.x[lastLane] - w.x, dy = c.y[lastLane] - w.y, dz = c.z[lastLane] - w.z;
            out.vtxDist = std::sqrt(dx * dx + dy * dy + dz * dz) - w.spacing;
        }
        reach_.clear();
        for (const Wheel& w : wheels)
            if (!outOfReach(c.lo, c.hi, w, s.maxDistance)) reach_.push_back(&w);
        if (reach_.empty()) {
            if (last) out.minDist = FLT_MAX;
            continue;
        }
        for (const Wheel* w : reach_)
            nearest(c, *w, static_cast<int>(w - wheels.data()), s.maxDistance, w == reach_.front());

        bool moved = false;
        if (dynamic_) {
            pushDynamic(c, wheels, s, out);
            moved = c.changed;
        } else {
            moved =
                pressChunk(c, s.restore, s.effectRange, s.viewDistance, s.fadeSpeed, s.orient, s.depth, s.dt);
            c.changed |= moved;
            for (int k = lastLane; k >= 0; --k)
                if (c.best[k] < FLT_MAX) {
                    out.modified = true;
                    out.remapDist = remap01(c.best[k], s.effectRange);
                    break;
                }
        }
        if (moved) bound(c);
        if (last) out.minDist = c.best[lastLane];
    }
    return out;
}

void Pass::store(glm::vec3* verts, glm::vec4* colours) {
    for (std::size_t ci = 0; ci < chunks_.size(); ++ci) {
        Chunk& c = chunks_[ci];
        if (!c.changed) continue;
        glm::vec3* v = verts + ci * kChunk;
        glm::vec4* col = colours + ci * kChunk;
        for (int k = 0; k < c.count; ++k) {
            v[k] = {c.x[k], c.y[k], c.z[k]};
            col[k].a = c.a[k];
        }
        c.changed = false;
    }
}

}  // namespace loghaul::mud
