#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Log.h"
#include "platform/graphics/Primitives.h"
#include "render/Screenshot.h"
#include "render/Window.h"
#include "render/WorldRenderer.h"

using namespace render;

namespace {

std::unique_ptr<Window> openOrSkip(int w, int h) {
    WindowOptions o;
    o.width = w;
    o.height = h;
    return Window::open(o);
}

ViewSetup lookFrom(glm::vec3 eye, glm::vec3 target, float aspect) {
    ViewSetup v;
    v.eye = eye;
    v.view = glm::lookAtLH(eye, target, glm::vec3(0, 1, 0));
    v.projection = glm::perspectiveLH_NO(glm::radians(60.0f), aspect, 0.3f, 1000.0f);
    return v;
}

}  // namespace

TEST(WorldRenderer, BoxOverGroundUnderSky) {
    auto w = openOrSkip(320, 240);
    if (!w) GTEST_SKIP() << "no OpenGL 3.3 context could be created";
    WorldRenderer r;
    ASSERT_TRUE(r.valid());
    auto ground = platform::Primitives::plane(200, 200, 10, 10, glm::vec4(0.3f, 0.6f, 0.2f, 1));
    auto box = platform::Primitives::box(glm::vec3(2.5f, 1.5f, 7.0f), glm::vec4(1));
    ViewSetup v = lookFrom(glm::vec3(0, 4, -12), glm::vec3(0, 0.75f, 0), 320.0f / 240.0f);
    v.background = BackgroundMode::Sky;
    LightData sun;
    sun.direction = glm::normalize(glm::vec3(0.3f, -1.0f, 0.5f));
    w->beginFrame();
    r.begin(v, {sun});
    r.drawMesh(*ground, glm::mat4(1));
    MeshStyle red;
    red.tint = glm::vec4(0.9f, 0.1f, 0.1f, 1);
    r.drawMesh(*box, glm::translate(glm::mat4(1), glm::vec3(0, 0.75f, 0)), red);
    r.end();
    Bitmap b = Screenshot::capture(*w);
    ASSERT_TRUE(b.savePng(::testing::TempDir() + "world_box.png"));
    EXPECT_EQ(r.stats().meshes, 2);
    Rgba centre = b.at(160, 130);
    EXPECT_GT(centre.r, 100);
    EXPECT_LT(centre.g, 60);
    Rgba top = b.at(160, 5);
    EXPECT_GT(top.b, top.r);  // sky
    Rgba bottom = b.at(160, 235);
    EXPECT_GT(bottom.g, bottom.r);  // grass
}
