#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "platform/core/Scene.h"
#include "platform/graphics/MeshRenderer.h"
#include "render/Bitmap.h"
#include "tests/support/DrawnGame.h"

using namespace platform;

namespace {

// The forest's batches skip the faces turned from the eye. They show where the whole meshes
// would: wound the other way round, the near side of every tree would be gone (several per cent
// of the picture changes); what may differ is the inside of a crown's open foot seen from below.
class ForestBackFacesTest : public loghaul::test::DrawnGame {
  protected:
    render::Bitmap shoot() {
        window->beginFrame();
        renderer->drawFrame(engine->scene());
        render::Bitmap b = renderer->capture();
        renderer->present();
        return b;
    }
    // Share of pixels whose largest channel differs by more than 24 of 255.
    static double changed(const render::Bitmap& a, const render::Bitmap& b) {
        int n = 0;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x) {
                const render::Rgba p = a.at(x, y), q = b.at(x, y);
                n += std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)}) > 24;
            }
        return static_cast<double>(n) / (a.width * a.height);
    }
};

TEST_F(ForestBackFacesTest, TreesWithoutTheirBackFacesLookAsWhole) {
    startCareerLevel(0);
    run(0.5);
    std::vector<MeshRenderer*> marked;
    for (MeshRenderer* r : engine->scene().findComponents<MeshRenderer>())
        if (r->backFacesHidden) marked.push_back(r);
    ASSERT_GT(marked.size(), 10u) << "the forest's batches skip their back faces";
    const render::Bitmap culled = shoot();
    const int culledTriangles = static_cast<int>(renderer->sceneRenderer().stats().triangles);
    for (MeshRenderer* r : marked) r->backFacesHidden = false;
    const render::Bitmap whole = shoot();
    EXPECT_EQ(renderer->sceneRenderer().stats().triangles, culledTriangles) << "the same meshes";
    EXPECT_LT(changed(whole, culled), 0.005);
}

}  // namespace
