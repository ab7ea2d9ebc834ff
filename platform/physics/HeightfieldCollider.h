#pragma once

#include <vector>

#include "platform/physics/Collider.h"

namespace platform {

// A static terrain of heights on a regular grid. heights[row * columns + column]; columns run
// along local X and rows along local Z, `spacing` apart; the sample (0, 0) sits at the centre
// offset and heights are local Y. The collider keeps its own copy of the heights.
class HeightfieldCollider : public Collider {
  public:
    // Returns false (and logs why) when the sizes do not fit or a height is not finite.
    bool setHeights(std::vector<float> heights, int columns, int rows, float spacingX, float spacingZ);
    const std::vector<float>& heights() const { return heights_; }
    int columns() const { return columns_; }
    int rows() const { return rows_; }
    float spacingX() const { return spacingX_; }
    float spacingZ() const { return spacingZ_; }
    float minHeight() const { return min_; }
    float maxHeight() const { return max_; }
    // Height of the surface at a local (x, z), interpolated as the collision triangles are.
    float heightAt(float x, float z) const;

  protected:
    std::unique_ptr<btCollisionShape> buildShape(const glm::vec3& scale, bool forBody) override;
    glm::vec3 shapeOrigin() const override;

  private:
    std::vector<float> heights_;
    int columns_ = 0;
    int rows_ = 0;
    float spacingX_ = 1;
    float spacingZ_ = 1;
    float min_ = 0;
    float max_ = 0;
};

}  // namespace platform
