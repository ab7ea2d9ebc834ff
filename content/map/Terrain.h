#pragma once

#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "content/map/MapFeatures.h"
#include "content/map/TerrainMesh.h"

namespace loghaul::content {

class Relief;
class RoadNetwork;

// The map's ground as a square heightfield: the relief with the roads, the pads and the mud
// hollows carved in.
//
// Sample (i, j) lies at x = origin.x + i * spacing, z = origin.y + j * spacing; heights() is
// row-major with rows along z: heights()[j * samplesX() + i]. That is the layout
// btHeightfieldTerrainShape reads with up axis 1; it centres itself on its height range, so its
// body goes at (origin + size / 2, centreHeight()) with local scaling (spacing, 1, spacing).
class Terrain {
  public:
    static constexpr int kSamples = 257;
    static constexpr float kSpacing = 4.0f;
    // Height of the low banks that make the roads look sunk into the ground.
    static constexpr float kBerm = 0.35f;

    Terrain(const Relief& relief, const RoadNetwork& roads, const std::vector<MudPatch>& mud);

    int samplesX() const { return kSamples; }
    int samplesZ() const { return kSamples; }
    float spacing() const { return kSpacing; }
    glm::vec2 origin() const { return origin_; }  // x, z of sample (0, 0)
    glm::vec2 size() const { return glm::vec2((kSamples - 1) * kSpacing); }

    const std::vector<float>& heights() const { return heights_; }
    float minHeight() const { return min_; }
    float maxHeight() const { return max_; }
    float centreHeight() const { return 0.5f * (min_ + max_); }
    // Where a btHeightfieldTerrainShape body of these heights goes: the grid's centre, at the
    // middle of the height range.
    glm::vec3 heightfieldBodyPosition() const {
        return {origin_.x + 0.5f * size().x, centreHeight(), origin_.y + 0.5f * size().y};
    }
    float sample(int i, int j) const { return heights_[static_cast<size_t>(j) * kSamples + i]; }

    // Bilinear between the four nearest samples; outside the grid, the nearest edge.
    float height(float x, float z) const;
    glm::vec3 normal(float x, float z) const;
    bool contains(float x, float z) const;

    // 0..1 per sample: how much of the ground there is road, pad or mud (for colours and tests).
    float roadCover(int i, int j) const { return road_[index(i, j)]; }
    float padCover(int i, int j) const { return pad_[index(i, j)]; }
    float mudCover(int i, int j) const { return mud_[index(i, j)]; }
    glm::vec3 colour(int i, int j) const { return colour_[index(i, j)]; }

    // Every `step`-th sample (step divides kSamples - 1). Triangles split each quad along the
    // diagonal from (i, j + 1) to (i + 1, j), as Bullet's heightfield does by default. Each
    // triangle (a, b, c) has (b - a) x (c - a), taken component-wise, pointing up: clockwise seen
    // from above in the left-handed frame.
    TerrainMesh buildMesh(int step = 1) const;
    // The part of buildMesh(1) over `cells` x `cells` quads from sample (i0, j0), indexed from 0:
    // the same vertices and triangles, without building the whole grid.
    TerrainMesh buildRegion(int i0, int j0, int cells) const;
    // The same square with every `step`-th sample only (step divides cells), for far views; a
    // skirt hangs `skirt` metres down from its rim to hide the cracks beside finer neighbours.
    TerrainMesh buildCoarseRegion(int i0, int j0, int cells, int step, float skirt) const;
    // The lowest and highest corner of the box around buildCoarseRegion's positions (step 1 and
    // no skirt: buildRegion's), exactly, without building the mesh.
    std::pair<glm::vec3, glm::vec3> regionBox(int i0, int j0, int cells, int step, float skirt) const;

  private:
    // n x n samples, every `step`-th from (i0, j0).
    TerrainMesh buildGrid(int i0, int j0, int step, int n) const;
    size_t index(int i, int j) const { return static_cast<size_t>(j) * kSamples + i; }
    glm::vec3 sampleNormal(int i, int j) const;

    glm::vec2 origin_;
    std::vector<float> heights_;
    std::vector<float> road_, pad_, mud_;
    std::vector<glm::vec3> colour_;
    std::vector<glm::vec3> normals_;  // per sample, made once for the colours and the meshes
    float min_ = 0.0f, max_ = 0.0f;
};

}  // namespace loghaul::content
