#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include "render/Screenshot.h"
#include "render/Window.h"

using namespace render;

namespace {

class WindowBackendTest : public ::testing::TestWithParam<WindowBackend> {};

}  // namespace

TEST_P(WindowBackendTest, ClearColourReadsBack) {
    WindowOptions o;
    o.width = 64;
    o.height = 48;
    o.backend = GetParam();
    auto w = Window::open(o);
    if (!w) GTEST_SKIP() << "no OpenGL 3.3 context with backend " << toString(GetParam());
    EXPECT_EQ(w->width(), 64);
    EXPECT_EQ(w->height(), 48);
    w->beginFrame();
    glClearColor(1.0f, 0.5f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    Bitmap b = Screenshot::capture(*w);
    ASSERT_EQ(b.width, 64);
    ASSERT_EQ(b.height, 48);
    Rgba c = b.at(10, 10);
    EXPECT_EQ(c.r, 255);
    EXPECT_NEAR(c.g, 128, 1);
    EXPECT_EQ(c.b, 0);
    w->present();
}

INSTANTIATE_TEST_SUITE_P(Backends, WindowBackendTest,
                         ::testing::Values(WindowBackend::Auto, WindowBackend::Desktop,
                                           WindowBackend::SdlOffscreen, WindowBackend::EglSurfaceless),
                         [](const auto& info) {
                             std::string s = toString(info.param);
                             for (char& ch : s)
                                 if (ch == '-') ch = '_';
                             return s;
                         });
