/*
 * Samples the natural relief, carves roads, pads and mud into it, then derives normals and colours
 * from the finished heights. The constructor runs these passes in that order, since each reads
 * what the one before wrote. Afterwards the lookups and mesh builders only read the stored arrays.
 * Full, regional and coarse meshes share buildGrid(), so they agree at the samples they have in
 * common.
 */
#include "content/map/Terrain.h"

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

#include "content/map/Relief.h"
#include "content/map/RoadNetwork.h"

namespace loghaul::content {

namespace {

// Rises from 0 at e0 to 1 at e1 with zero slope at both ends, so blends leave no crease. It needs
// e0 < e1, as equal edges would divide by zero.
float smoothstep(float e0, float e1, float x) {
    const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

const glm::vec3 kGrassLight{0.36f, 0.47f, 0.20f};
const glm::vec3 kGrassDark{0.26f, 0.40f, 0.16f};
const glm::vec3 kForestFloor{0.20f, 0.29f, 0.13f};
const glm::vec3 kRock{0.46f, 0.43f, 0.37f};
const glm::vec3 kDirt{0.52f, 0.41f, 0.28f};
const glm::vec3 kGravel{0.56f, 0.50f, 0.40f};
const glm::vec3 kMud{0.29f, 0.21f, 0.13f};

// `row(j)` for every row j of the grid, the rows split among a few threads. Each row's samples
// depend on nothing another row writes, so the result is the same as one row after another.
template <class Row>
void forEachRow(int rows, const Row& row) {
    // hardware_concurrency() may return 0 when the count is unknown; the clamp turns that into one
    // band.
    const int bands = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
    std::vector<std::thread> helpers;
    auto band = [&](int b) {
        // Multiplying before dividing shares out the remainder without gaps or overlap: 257 rows
        // in 4 bands start at 0, 64, 128 and 192, and the last ends at 257.
        for (int j = b * rows / bands; j < (b + 1) * rows / bands; ++j) row(j);
    };
    for (int b = 1; b < bands; ++b) helpers.emplace_back(band, b);
    band(0);
    // The helpers hold references to this function's locals and to row, so they must finish before
    // it returns.
    for (std::thread& t : helpers) t.join();
}

}  // namespace

// The grid is centred on the world origin: 256 cells of 4 m put sample (0, 0) at (-512, -512).
Terrain::Terrain(const Relief& relief, const RoadNetwork& roads, const std::vector<MudPatch>& mud)
    : origin_(-0.5f * (kSamples - 1) * kSpacing) {
    const size_t count = static_cast<size_t>(kSamples) * kSamples;
    heights_.resize(count);
    road_.assign(count, 0.0f);
    pad_.assign(count, 0.0f);
    mud_.assign(count, 0.0f);
    colour_.resize(count);
    normals_.resize(count);
    std::vector<RoadNetwork::Hit> hits;
    float widest = 0.0f;
    for (const Road& r : roads.roads()) widest = std::max(widest, r.halfWidth);
    // Beyond this distance even the widest road has zero weight. A shorter reach would cut its
    // shoulder off in a step.
    const float reach = widest + RoadNetwork::kShoulder;

    // The untouched ground first: most of the work, and each sample on its own.
    forEachRow(kSamples, [&](int j) {
        for (int i = 0; i < kSamples; ++i) {
            const glm::vec2 p(origin_.x + i * kSpacing, origin_.y + j * kSpacing);
            heights_[index(i, j)] = relief.height(p.x, p.y);
        }
    });
    // This pass stays on one thread because its samples share the hits buffer.
    for (int j = 0; j < kSamples; ++j) {
        for (int i = 0; i < kSamples; ++i) {
            const glm::vec2 p(origin_.x + i * kSpacing, origin_.y + j * kSpacing);
            // heights_ still holds the relief here. The entry is overwritten at the end of this
            // iteration, and no other sample reads it in this pass.
            const float natural = heights_[index(i, j)];
            float sumW = 0.0f, sumWH = 0.0f, maxW = 0.0f, roadCover = 0.0f, padCover = 0.0f;
            // Weights of the two strongest influences, to fade the bank where roads meet pads.
            float bestW = 0.0f, secondW = 0.0f, bestBerm = 0.0f;
            auto add = [&](float w, float h, float berm) {
                sumW += w;
                sumWH += w * h;
                maxW = std::max(maxW, w);
                if (w > bestW) {
                    secondW = bestW;
                    bestW = w;
                    bestBerm = berm;
                } else {
                    secondW = std::max(secondW, w);
                }
            };
            roads.nearestPerRoad(p, reach, hits);
            for (const RoadNetwork::Hit& h : hits) {
                const float hw = roads.roads()[h.road].halfWidth;
                const float w = 1.0f - smoothstep(hw, hw + RoadNetwork::kShoulder, h.distance);
                const float t = std::clamp((h.distance - hw) / RoadNetwork::kShoulder, 0.0f, 1.0f);
                // The bank is zero at the road's edge and at the shoulder's outer end, and highest
                // halfway. On the road itself t is 0, so the surface stays flat.
                add(w, h.height, kBerm * std::sin(3.14159265f * t));
                // The dirt cover has its own narrow fade, from 0.5 m inside the edge to 1.5 m
                // outside, so the shoulder is reshaped well beyond where it looks like road.
                roadCover = std::max(roadCover, 1.0f - smoothstep(hw - 0.5f, hw + 1.5f, h.distance));
            }
            for (const Place& place : roads.places()) {
                const glm::vec2 off = p - place.centre;
                const float padReach = place.padRadius + RoadNetwork::kPadShoulder;
                // Comparing squares skips the square root for distant pads; at padReach the weight
                // is already 0.
                if (glm::dot(off, off) >= padReach * padReach) continue;
                const float d = glm::length(off);
                const float w =
                    1.0f - smoothstep(place.padRadius, place.padRadius + RoadNetwork::kPadShoulder, d);
                add(w, place.height, 0.0f);
                padCover =
                    std::max(padCover, 1.0f - smoothstep(place.padRadius - 1.0f, place.padRadius + 2.0f, d));
            }
            float h = natural;
            // Influences are averaged by weight, then the strongest weight decides how much relief
            // remains. With relief 10 and one road at height 6, halfway over the shoulder the
            // weight is 0.5, giving 8 plus the 0.35 bank. Where a road at 6 and a pad at 8 both
            // have weight 1, the result is 7 and the bank vanishes, so no ridge crosses the
            // junction.
            if (sumW > 0.0f) h = glm::mix(natural, sumWH / sumW, maxW) + bestBerm * (1.0f - secondW);
            float mudCover = 0.0f;
            for (const MudPatch& m : mud) {
                const float d = glm::length(p - glm::vec2(m.centre.x, m.centre.z));
                if (d >= m.radius * 1.2f) continue;
                // Mud is cut after the blend, so it also sinks into roads and pads. The hollow has
                // full depth out to 0.3 of the radius and half at 0.65. Overlapping patches add
                // their depths, while their cover takes the larger value.
                h -= m.depth * (1.0f - smoothstep(0.3f * m.radius, m.radius, d));
                mudCover = std::max(mudCover, 1.0f - smoothstep(0.75f * m.radius, 1.15f * m.radius, d));
            }
            const size_t k = index(i, j);
            heights_[k] = h;
            road_[k] = roadCover;
            pad_[k] = padCover;
            mud_[k] = mudCover;
        }
    }
    // The range must come from the carved heights, because centreHeight() places the physics body
    // by it.
    const auto [lo, hi] = std::minmax_element(heights_.begin(), heights_.end());
    min_ = *lo;
    max_ = *hi;

    // Rows can be split again: sampleNormal() reads neighbouring rows, but only their heights,
    // which no longer change.
    forEachRow(kSamples, [&](int j) {
        for (int i = 0; i < kSamples; ++i) {
            const size_t k = index(i, j);
            const float x = origin_.x + i * kSpacing, z = origin_.y + j * kSpacing;
            glm::vec3 c = glm::mix(kGrassDark, kGrassLight, 0.5f + 0.5f * relief.tint(x, z));
            c = glm::mix(c, kForestFloor, 0.7f * smoothstep(0.35f, 0.8f, relief.forestDensity(x, z)));
            normals_[k] = sampleNormal(i, j);
            const float up = normals_[k].y;
            // This is sine over cosine, so rise over run: up = 0.8 gives 0.6 / 0.8 = 0.75, which
            // is full rock. The inner max guards the root against rounding below zero, and the 0.2
            // floor bounds the division on steep ground.
            const float slope = std::sqrt(std::max(0.0f, 1.0f - up * up)) / std::max(0.2f, up);
            c = glm::mix(c, kRock, smoothstep(0.35f, 0.7f, slope));
            // Later layers cover earlier ones, so mud shows over dirt, dirt over gravel, and
            // gravel over rock.
            c = glm::mix(c, kGravel, pad_[k]);
            c = glm::mix(c, kDirt, road_[k]);
            c = glm::mix(c, kMud, mud_[k]);
            colour_[k] = c;
        }
    });
}

bool Terrain::contains(float x, float z) const {
    return x >= origin_.x && z >= origin_.y && x <= origin_.x + size().x && z <= origin_.y + size().y;
}

float Terrain::height(float x, float z) const {
    const float fx = std::clamp((x - origin_.x) / kSpacing, 0.0f, float(kSamples - 1));
    const float fz = std::clamp((z - origin_.y) / kSpacing, 0.0f, float(kSamples - 1));
    // The cap keeps i + 1 and j + 1 inside the grid. On the far edge fx is 256, so i is 255 and u
    // is 1, which yields the last sample exactly.
    const int i = std::min(static_cast<int>(fx), kSamples - 2),
              j = std::min(static_cast<int>(fz), kSamples - 2);
    const float u = fx - i, v = fz - j;
    const float h0 = glm::mix(sample(i, j), sample(i + 1, j), u);
    const float h1 = glm::mix(sample(i, j + 1), sample(i + 1, j + 1), u);
    return glm::mix(h0, h1, v);
}

// Takes the slope from interpolated heights half a cell to either side, so it varies between
// samples, unlike the stored normals. Past the border height() is clamped, so the slope across it
// fades to zero.
glm::vec3 Terrain::normal(float x, float z) const {
    const float e = 0.5f * kSpacing;
    const float dx = (height(x + e, z) - height(x - e, z)) / (2.0f * e);
    const float dz = (height(x, z + e) - height(x, z - e)) / (2.0f * e);
    return glm::normalize(glm::vec3(-dx, 1.0f, -dz));
}

glm::vec3 Terrain::sampleNormal(int i, int j) const {
    // Border samples lack a neighbour on one side and use a one-sided difference. Dividing by the
    // actual index gap, 1 or 2, keeps the slope right in both cases.
    const int i0 = std::max(0, i - 1), i1 = std::min(kSamples - 1, i + 1);
    const int j0 = std::max(0, j - 1), j1 = std::min(kSamples - 1, j + 1);
    const float dx = (sample(i1, j) - sample(i0, j)) / ((i1 - i0) * kSpacing);
    const float dz = (sample(i, j1) - sample(i, j0)) / ((j1 - j0) * kSpacing);
    return glm::normalize(glm::vec3(-dx, 1.0f, -dz));
}

TerrainMesh Terrain::buildMesh(int step) const {
    // Testing step < 1 first avoids a modulo by zero. A step that does not divide 256 falls back
    // to full detail, since it would miss the far edge; step 4 gives 65 vertices a side.
    if (step < 1 || (kSamples - 1) % step != 0) step = 1;
    return buildGrid(0, 0, step, (kSamples - 1) / step + 1);
}

TerrainMesh Terrain::buildRegion(int i0, int j0, int cells) const {
    i0 = std::clamp(i0, 0, kSamples - 1);
    j0 = std::clamp(j0, 0, kSamples - 1);
    // The limit depends on the clamped start, so this comes last. Starting at i0 = 250, a request
    // for 16 cells shrinks to 6 in both directions, as the region stays square. Zero cells give
    // one vertex and no triangles.
    cells = std::clamp(cells, 0, std::min(kSamples - 1 - i0, kSamples - 1 - j0));
    return buildGrid(i0, j0, 1, cells + 1);
}

TerrainMesh Terrain::buildCoarseRegion(int i0, int j0, int cells, int step, float skirt) const {
    i0 = std::clamp(i0, 0, kSamples - 1);
    j0 = std::clamp(j0, 0, kSamples - 1);
    cells = std::clamp(cells, 0, std::min(kSamples - 1 - i0, kSamples - 1 - j0));
    step = std::max(1, step);
    const int n = cells / step + 1;
    TerrainMesh mesh = buildGrid(i0, j0, step, n);
    if (n < 2 || skirt <= 0) return mesh;
    // The rim once round, each vertex with a copy below it; a quad between each pair.
    std::vector<std::uint32_t> rim;
    // Each loop stops short of its last corner, which the next loop adds, so no corner repeats.
    // For n = 3 the rim is 0, 1, 2, 5, 8, 7, 6, 3. The indices rely on buildGrid()'s row-by-row
    // vertex order.
    for (int a = 0; a + 1 < n; ++a) rim.push_back(static_cast<std::uint32_t>(a));
    for (int b = 0; b + 1 < n; ++b) rim.push_back(static_cast<std::uint32_t>(b * n + n - 1));
    for (int a = n - 1; a > 0; --a) rim.push_back(static_cast<std::uint32_t>((n - 1) * n + a));
    for (int b = n - 1; b > 0; --b) rim.push_back(static_cast<std::uint32_t>(b * n));
    const auto first = static_cast<std::uint32_t>(mesh.positions.size());
    for (std::uint32_t v : rim) {
        mesh.positions.push_back(mesh.positions[v] - glm::vec3(0, skirt, 0));
        // Keeping the rim's normal and colour lets the skirt blend with the ground above it.
        mesh.normals.push_back(mesh.normals[v]);
        mesh.colors.push_back(mesh.colors[v]);
    }
    const auto count = static_cast<std::uint32_t>(rim.size());
    for (std::uint32_t k = 0; k < count; ++k) {
        // The modulo joins the last rim vertex to the first, closing the ring.
        const std::uint32_t next = (k + 1) % count;
        const std::uint32_t top0 = rim[k], top1 = rim[next], low0 = first + k, low1 = first + next;
        mesh.indices.insert(mesh.indices.end(), {top0, low0, top1, top1, low0, low1});
    }
    return mesh;
}

std::pair<glm::vec3, glm::vec3> Terrain::regionBox(int i0, int j0, int cells, int step, float skirt) const {
    // The same clamps and the same expressions as the builders, so the same floats.
    i0 = std::clamp(i0, 0, kSamples - 1);
    j0 = std::clamp(j0, 0, kSamples - 1);
    cells = std::clamp(cells, 0, std::min(kSamples - 1 - i0, kSamples - 1 - j0));
    step = std::max(1, step);
    const int n = cells / step + 1;
    float low = sample(i0, j0), high = low, rimLow = low;
    for (int b = 0; b < n; ++b) {
        for (int a = 0; a < n; ++a) {
            const float y = sample(i0 + a * step, j0 + b * step);
            low = std::min(low, y);
            high = std::max(high, y);
            // The rim is tracked apart because an inner hollow may be lower than it: with low 3,
            // rimLow 5 and a skirt of 4, the box bottom is 1, not -1.
            if (a == 0 || b == 0 || a == n - 1 || b == n - 1) rimLow = std::min(rimLow, y);
        }
    }
    // The skirt's vertices hang below the rim's; subtracting is monotonic, so its lowest is the
    // rim's lowest less the skirt.
    if (n >= 2 && skirt > 0) low = std::min(low, rimLow - skirt);
    // The box ends at the last vertex used, which falls short of i0 + cells when step does not
    // divide cells.
    const int last = (n - 1) * step;
    return {{origin_.x + i0 * kSpacing, low, origin_.y + j0 * kSpacing},
            {origin_.x + (i0 + last) * kSpacing, high, origin_.y + (j0 + last) * kSpacing}};
}

// Does no range checks: callers must keep the last sample, (n - 1) * step past the start, inside
// the grid.
TerrainMesh Terrain::buildGrid(int i0, int j0, int step, int n) const {
    TerrainMesh mesh;
    mesh.positions.reserve(static_cast<size_t>(n) * n);
    mesh.normals.reserve(mesh.positions.capacity());
    mesh.colors.reserve(mesh.positions.capacity());
    for (int b = 0; b < n; ++b) {
        for (int a = 0; a < n; ++a) {
            const int i = i0 + a * step, j = j0 + b * step;
            mesh.positions.push_back({origin_.x + i * kSpacing, sample(i, j), origin_.y + j * kSpacing});
            // Normals come from full-resolution neighbours whatever the step, so shared samples
            // are lit alike in near and far meshes.
            mesh.normals.push_back(normals_[index(i, j)]);
            mesh.colors.push_back(glm::vec4(colour(i, j), 1.0f));
        }
    }
    mesh.indices.reserve(static_cast<size_t>(std::max(0, n - 1)) * std::max(0, n - 1) * 6);
    for (int b = 0; b + 1 < n; ++b) {
        for (int a = 0; a + 1 < n; ++a) {
            const auto v00 = static_cast<std::uint32_t>(b * n + a), v10 = v00 + 1;
            const auto v01 = static_cast<std::uint32_t>((b + 1) * n + a), v11 = v01 + 1;
            mesh.indices.insert(mesh.indices.end(), {v00, v01, v10, v10, v01, v11});
        }
    }
    return mesh;
}

}  // namespace loghaul::content
