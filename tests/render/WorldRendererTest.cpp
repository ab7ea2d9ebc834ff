/*
 * Renders small scenes through the world renderer and compares chosen pixels with colours worked
 * out on the CPU. Each test opens a window, creates the renderer while that context is current,
 * and brackets its mesh draws between the renderer's begin and end before it captures the image.
 * The first test uses a perspective camera and loose colour checks. The other two place quads
 * straight in clip space, so that both the pixel to sample and the exact lighting follow from
 * simple arithmetic.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Log.h"
#include "platform/graphics/Mesh.h"
#include "platform/graphics/Primitives.h"
#include "render/Screenshot.h"
#include "render/Window.h"
#include "render/WorldRenderer.h"

using namespace render;

namespace {

// Returns null when no context can be made. The skip itself is left to the caller, because
// GTEST_SKIP only returns from the function it stands in.
std::unique_ptr<Window> openOrSkip(int w, int h) {
    WindowOptions o;
    o.width = w;
    o.height = h;
    return Window::open(o);
}

// The view is left-handed, with +z pointing away from the eye, and the projection keeps OpenGL's
// depth range of -1 to 1. Both halves must agree on handedness or the scene would end up behind
// the camera.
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
    // The direction is the way the light travels, so a negative y means that it shines down from
    // above.
    sun.direction = glm::normalize(glm::vec3(0.3f, -1.0f, 0.5f));
    w->beginFrame();
    r.begin(v, {sun});
    r.drawMesh(*ground, glm::mat4(1));
    MeshStyle red;
    red.tint = glm::vec4(0.9f, 0.1f, 0.1f, 1);
    // The box is moved to the very point the camera looks at, so it covers the middle of the image
    // where its red is sampled.
    r.drawMesh(*box, glm::translate(glm::mat4(1), glm::vec3(0, 0.75f, 0)), red);
    r.end();
    Bitmap b = Screenshot::capture(*w);
    ASSERT_TRUE(b.savePng(::testing::TempDir() + "world_box.png"));
    // Only the two drawMesh calls count; the sky is not included.
    EXPECT_EQ(r.stats().meshes, 2);
    Rgba centre = b.at(160, 130);
    EXPECT_GT(centre.r, 100);
    EXPECT_LT(centre.g, 60);
    Rgba top = b.at(160, 5);
    EXPECT_GT(top.b, top.r);  // sky
    Rgba bottom = b.at(160, 235);
    EXPECT_GT(bottom.g, bottom.r);  // grass
}

// The styles lit at their vertices (vertex colours, ruts, colours ignored) and the unlit ones are
// drawn by one shared program that takes the style per draw: side by side in one frame, each
// keeps its own colour.
TEST(WorldRenderer, StylesSharingTheVertexLitProgramKeepTheirColours) {
    auto w = openOrSkip(320, 240);
    if (!w) GTEST_SKIP() << "no OpenGL 3.3 context could be created";
    WorldRenderer r;
    ASSERT_TRUE(r.valid());
    ViewSetup v;  // clip space is the world: the quads face the eye
    v.ambient = glm::vec3(0.2f, 0.3f, 0.1f);
    LightData sun;
    sun.direction = glm::vec3(0, 0, 1);  // straight at the quads
    sun.colour = glm::vec3(0.5f, 0.4f, 0.6f);
    // The quads face the sun squarely, so the full sun colour adds to the ambient: 0.2 + 0.5, 0.3
    // + 0.4 and 0.1 + 0.6 give 0.7 in each channel.
    const glm::vec3 light = v.ambient + sun.colour;
    const glm::vec4 colour(0.8f, 0.6f, 0.4f, 0.5f);  // alpha: how far a rut is from fully pressed
    const glm::vec4 tint(0.9f, 0.7f, 1.0f, 1.0f);
    struct Case {
        const char* name;
        VertexColourUse colours;
        bool lit;
        glm::vec3 expected;
    };
    // With alpha 0.5 this is 1 - 0.55 * 0.5 = 0.725, the factor by which a half-pressed rut
    // darkens the tint.
    const float rut = 1.0f - 0.55f * (1.0f - colour.a);
    // The inputs give each style its own red: about 128, 161, 117, 184 and 166 in this order. A
    // style leaking from one draw into the next would therefore show.
    const Case cases[] = {
        {"vertex colours", VertexColourUse::Multiply, true, glm::vec3(tint * colour) * light},
        {"colours ignored", VertexColourUse::Ignore, true, glm::vec3(tint) * light},
        {"ruts", VertexColourUse::Ruts, true, glm::vec3(tint) * rut * light},
        {"unlit", VertexColourUse::Multiply, false, glm::vec3(tint * colour)},
        {"unlit ruts", VertexColourUse::Ruts, false, glm::vec3(tint) * rut},
    };
    // Declared outside the loop so that the meshes outlive r.end(), whether a draw is issued at
    // once or held until then.
    std::vector<std::unique_ptr<platform::Mesh>> quads;
    w->beginFrame();
    r.begin(v, {sun});
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Quads are 0.3 wide at steps of 0.4, from -1.0 to 0.9, which leaves a gap of 0.1 between
        // neighbours.
        const float x0 = -1.0f + 0.4f * static_cast<float>(i), x1 = x0 + 0.3f;
        auto& q = quads.emplace_back(std::make_unique<platform::Mesh>(cases[i].name));
        q->setVertices({{x0, -0.5f, 0}, {x1, -0.5f, 0}, {x1, 0.5f, 0}, {x0, 0.5f, 0}});
        q->setNormals(std::vector<glm::vec3>(4, glm::vec3(0, 0, -1)));
        q->setColours(std::vector<glm::vec4>(4, colour));
        q->setTriangles({0, 1, 2, 0, 2, 3});
        MeshStyle style;
        style.tint = tint;
        style.vertexColours = cases[i].colours;
        style.lit = cases[i].lit;
        r.drawMesh(*q, glm::mat4(1), style);
    }
    r.end();
    const Bitmap b = Screenshot::capture(*w);
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Clip x runs from -1 to 1, so a quad's centre maps to (x + 1) * 0.5 * 320, giving columns
        // 24, 88, 152, 216 and 280.
        const int x = static_cast<int>((0.4f * static_cast<float>(i) + 0.15f) * 0.5f * 320.0f);
        const Rgba got = b.at(x, 120);
        const glm::vec3 want = glm::clamp(cases[i].expected, 0.0f, 1.0f) * 255.0f;
        EXPECT_NEAR(got.r, want.r, 1.5) << cases[i].name;
        EXPECT_NEAR(got.g, want.g, 1.5) << cases[i].name;
        EXPECT_NEAR(got.b, want.b, 1.5) << cases[i].name;
    }
}

// The shader derives each copy's normal matrix from its model matrix: under a stretch, a mirror and
// a turn the sun lights a quad as the inverse transpose of the model says.
TEST(WorldRenderer, NormalsFollowTheInverseTransposeOfTheModel) {
    auto w = openOrSkip(320, 240);
    if (!w) GTEST_SKIP() << "no OpenGL 3.3 context could be created";
    WorldRenderer r;
    ASSERT_TRUE(r.valid());
    ViewSetup v;  // clip space is the world: the quads face the eye
    v.ambient = glm::vec3(0.1f);
    LightData sun;
    sun.direction = glm::vec3(0, 0, 1);  // straight at the quads
    sun.colour = glm::vec3(0.8f);
    // A normal straight along z would keep its direction under all four models and prove nothing;
    // the lean along x makes each transform matter.
    const glm::vec3 normal = glm::normalize(glm::vec3(1, 0, -1));  // leans off the quad's face
    const glm::mat4 stretch = glm::scale(glm::mat4(1), glm::vec3(3, 1, 1));
    const glm::mat4 mirror = glm::scale(glm::mat4(1), glm::vec3(-1, 1, 1));
    const glm::mat4 turn = glm::rotate(glm::mat4(1), glm::radians(90.0f), glm::vec3(0, 0, 1));
    // The stretch separates right from wrong clearly: the inverse transpose turns the normal to
    // (1/3, 0, -1) and gives a brightness near 219, while the plain model matrix would give (3, 0,
    // -1) and about 90. The two models with a mirror also reverse the triangles' winding, and
    // their quads must still appear.
    const glm::mat4 models[] = {stretch, mirror, turn * glm::scale(glm::mat4(1), glm::vec3(1, 3, 1)),
                                glm::scale(glm::mat4(1), glm::vec3(2, 0.5f, 4)) * mirror};
    auto quad = std::make_unique<platform::Mesh>("quad");
    quad->setVertices({{-0.05f, -0.05f, 0}, {0.05f, -0.05f, 0}, {0.05f, 0.05f, 0}, {-0.05f, 0.05f, 0}});
    quad->setNormals(std::vector<glm::vec3>(4, normal));
    quad->setTriangles({0, 1, 2, 0, 2, 3});
    w->beginFrame();
    r.begin(v, {sun});
    for (size_t i = 0; i < std::size(models); ++i) {
        const glm::mat4 at =
            glm::translate(glm::mat4(1), glm::vec3(-0.6f + 0.4f * static_cast<float>(i), 0, 0));
        // The translation is applied last, so the scales and turns act about the quad's own centre
        // and leave its position alone.
        r.drawMesh(*quad, at * models[i]);
    }
    r.end();
    const Bitmap b = Screenshot::capture(*w);
    for (size_t i = 0; i < std::size(models); ++i) {
        const glm::vec3 n = glm::normalize(glm::inverseTranspose(glm::mat3(models[i])) * normal);
        const float want =
            255.0f * (v.ambient.x + sun.colour.x * std::max(glm::dot(n, -sun.direction), 0.0f));
        // Centres at -0.6, -0.2, 0.2 and 0.6 in clip space land on columns 64, 128, 192 and 256.
        const int x = static_cast<int>((0.4f + 0.4f * static_cast<float>(i)) * 0.5f * 320.0f);
        const Rgba got = b.at(x, 120);
        EXPECT_NEAR(got.r, want, 1.5) << "model " << i;
        EXPECT_NEAR(got.b, want, 1.5) << "model " << i;
    }
}
