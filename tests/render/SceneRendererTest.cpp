/*
 * Whole 3D frames are rendered off one small scene and checked through both their pixels and the
 * renderer's counters. The fixture puts a red box on green hills with a camera aimed at it, so the
 * box covers the middle of the 640 x 360 picture and pixel (320, 200) serves nearly everywhere as
 * the probe for it. A test changes the scene, calls frame and reads the bitmap and the stats of
 * that frame. Drawing does not advance the engine, so a test that needs time to pass runs engine
 * frames itself.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/graphics/Camera.h"
#include "platform/graphics/LensFlare.h"
#include "platform/graphics/Light.h"
#include "platform/graphics/LineRenderer.h"
#include "platform/graphics/MeshRenderer.h"
#include "platform/graphics/ParticleEmitter.h"
#include "platform/graphics/Primitives.h"
#include "platform/graphics/RenderSettings.h"
#include "platform/math/Angles.h"
#include "render/Renderer.h"
#include "render/Window.h"

using namespace platform;
using render::Bitmap;
using render::Rgba;

namespace {

// Used both to build the ground mesh and to set things down on it, so the two agree. It is 0 all
// along x = 0, where the truck and the camera stand.
float hills(float x, float z) {
    return 1.5f * std::sin(x * 0.08f) * std::cos(z * 0.06f) + 0.02f * x;
}

std::string pngPath(const std::string& name) {
    return ::testing::TempDir() + name;
}

// A negative x1 or y1 stands for the bitmap's far edge. The upper bounds are exclusive, and the
// lower ones must not be negative.
int count(const Bitmap& b, const std::function<bool(Rgba)>& pred, int x0 = 0, int y0 = 0, int x1 = -1,
          int y1 = -1) {
    if (x1 < 0) x1 = b.width;
    if (y1 < 0) y1 = b.height;
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += pred(b.at(x, y));
    return n;
}

// Comparing channels with each other lets the shade vary with the light. The truck's full tint is
// about (217, 31, 26) and passes; (80, 10, 10) is too dark.
bool reddish(Rgba c) {
    return c.r > 90 && c.r > 2 * c.g && c.r > 2 * c.b;
}

// A truck-sized box on a hilly ground under a sun, seen by the main camera.
struct SceneFixture : ::testing::Test {
    void SetUp() override {
        render::WindowOptions o;
        o.width = 640;
        o.height = 360;
        window = render::Window::open(o);
        if (!window) GTEST_SKIP() << "no OpenGL 3.3 context could be created (no display, no EGL)";
        renderer = std::make_unique<render::Renderer>(*window);
        ASSERT_TRUE(renderer->valid());

        Scene& s = engine.scene();
        GameObject& ground = s.create("Ground");
        ground.addComponent<MeshRenderer>(
            Primitives::heightGrid(300, 300, 60, 60, hills, glm::vec4(0.35f, 0.55f, 0.25f, 1)));
        GameObject& truck = s.create("Truck");
        // Half the box's height of 1.5 is added to the ground's height, so its underside rests at
        // ground level.
        truck.transform().setPosition(glm::vec3(0, hills(0, 0) + 0.75f, 0));
        // White vertices leave the colour to the tint, which lets the same mesh appear in several
        // colours.
        boxMesh = Primitives::box(glm::vec3(2.5f, 1.5f, 7.0f), glm::vec4(1));
        box = &truck.addComponent<MeshRenderer>(boxMesh, glm::vec4(0.85f, 0.12f, 0.1f, 1));

        GameObject& cam = s.create("GameCamera");
        cam.tag = Camera::kMainCameraTag;
        // The camera stands 14 units back and 5 up and looks at the box's centre, which therefore
        // lands at (320, 180), the middle of the picture.
        cam.transform().setPosition(glm::vec3(0, hills(0, -14) + 5, -14));
        cam.transform().lookAt(truck.transform().position());
        camera = &cam.addComponent<Camera>();

        GameObject& sun = s.create("Sun");
        sun.transform().setEulerAngles(glm::vec3(50, 30, 0));
        sunLight = &sun.addComponent<Light>(LightType::Directional);
        settings = &s.create("RenderSettings").addComponent<RenderSettings>();
    }

    // An empty name draws and returns the picture without writing a file.
    Bitmap frame(const std::string& name) {
        renderer->drawFrame(engine.scene());
        Bitmap b = renderer->capture();
        renderer->present();
        if (!name.empty()) {
            b.savePng(pngPath(name));
            std::printf("screenshot: %s\n", pngPath(name).c_str());
        }
        return b;
    }

    Engine engine;
    std::unique_ptr<render::Window> window;
    std::unique_ptr<render::Renderer> renderer;
    std::shared_ptr<Mesh> boxMesh;
    // These plain pointers refer to components held by the scene. Once a test destroys the object
    // behind one, that pointer must not be used again.
    MeshRenderer* box = nullptr;
    Camera* camera = nullptr;
    Light* sunLight = nullptr;
    RenderSettings* settings = nullptr;
};

}  // namespace

TEST_F(SceneFixture, BoxOnHillsUnderSkyWithTextRopeAndSmoke) {
    Scene& s = engine.scene();
    GameObject& rope = s.create("Rope");
    auto& line = rope.addComponent<LineRenderer>();
    line.setPositionCount(2);
    line.setPosition(0, glm::vec3(-1.0f, hills(0, 0) + 1.5f, -3.6f));
    line.setPosition(1, glm::vec3(-5.0f, hills(-5, -6), -6.0f));
    line.setWidth(0.1f);
    line.setColour(glm::vec4(1, 0.9f, 0, 1));
    GameObject& exhaust = s.create("Exhaust");
    exhaust.transform().setPosition(glm::vec3(1.0f, hills(0, 0) + 1.6f, 3.0f));
    exhaust.transform().setEulerAngles(glm::vec3(-80, 0, 0));
    auto& smoke = exhaust.addComponent<ParticleEmitter>();
    smoke.emissionRate = 25;
    smoke.startSpeed = 2;
    smoke.startSize = 0.5f;
    smoke.startColour = glm::vec4(0.3f, 0.3f, 0.3f, 0.8f);
    settings->fog.mode = FogMode::Linear;
    settings->fog.start = 60;
    settings->fog.end = 250;
    render::Font* font = renderer->canvasRenderer().font(true);
    ASSERT_TRUE(font);
    // The font pointer is captured by value because the overlay runs later, when the frame is
    // drawn.
    renderer->canvasRenderer().addOverlay([font](render::Canvas2D& c, int, int) {
        c.fillRect({10, 10, 200, 44}, glm::vec4(0, 0, 0, 0.6f), 8);
        render::TextStyle st;
        st.size = 26;
        st.align = render::HAlign::Centre;
        st.valign = render::VAlign::Middle;
        c.text(*font, "Gold: 1250", {10, 10, 200, 44}, st);
    });
    // Half a second at 25 particles a second gives about 12, comfortably above the 5 asked for.
    engine.runFrames(30, 1.0 / 60.0);
    EXPECT_GT(smoke.particleCount(), 5);

    Bitmap b = frame("scene_box_on_hills.png");
    const auto& st = renderer->sceneRenderer().stats();
    EXPECT_EQ(st.meshes, 2);
    EXPECT_EQ(st.lineSegments, 1);
    // The engine has not moved on since the particles were counted, so the two numbers must match
    // exactly.
    EXPECT_EQ(st.sprites, smoke.particleCount());

    int distinct = count(b, [&](Rgba c) { return !(c == b.at(0, 0)); });
    EXPECT_GT(distinct, b.width * b.height / 2) << "not a blank frame";
    EXPECT_TRUE(reddish(b.at(320, 200))) << "box in the centre";
    // The window is 60 x 60, or 3600 pixels, so more than five in six of them must be red.
    EXPECT_GT(count(b, reddish, 290, 160, 350, 220), 3000);
    Rgba sky = b.at(320, 70);
    EXPECT_GT(sky.b, sky.r) << "sky behind the box";
    Rgba grass = b.at(320, 350);
    EXPECT_GT(grass.g, grass.r);
    EXPECT_GT(grass.g, grass.b);
    EXPECT_GT(count(b, [](Rgba c) { return c.r > 200 && c.g > 180 && c.b < 80; }), 20) << "rope";
    EXPECT_GT(count(
                  b, [](Rgba c) { return c.r > 220 && c.g > 220 && c.b > 220; }, 10, 10, 210, 54),
              150)
        << "text";
}

TEST_F(SceneFixture, SolidBackgroundUsesTheCameraColour) {
    camera->background = CameraBackground::SolidColour;
    camera->backgroundColour = glm::vec4(1.0f, 0.0f, 1.0f, 1);
    Bitmap b = frame("scene_solid_background.png");
    EXPECT_EQ(b.at(320, 5), (Rgba{255, 0, 255, 255}));
}

TEST_F(SceneFixture, ChangedMeshIsUploadedAgain) {
    frame("");
    EXPECT_GE(renderer->sceneRenderer().stats().meshUploads, 2);
    // With no mesh changed since the last frame, the copies already on the GPU are used again.
    frame("");
    EXPECT_EQ(renderer->sceneRenderer().stats().meshUploads, 0) << "nothing changed";
    // Mud-style change: new vertex colours on the shared mesh, tint white.
    box->tint = glm::vec4(1);
    // One colour is given for each vertex. Only the box's mesh changes, so the next frame uploads
    // one mesh and leaves the ground alone.
    boxMesh->setColours(std::vector<glm::vec4>(boxMesh->vertexCount(), glm::vec4(0.1f, 0.2f, 0.95f, 1)));
    Bitmap b = frame("scene_recoloured.png");
    EXPECT_EQ(renderer->sceneRenderer().stats().meshUploads, 1);
    Rgba c = b.at(320, 200);
    EXPECT_GT(c.b, 2 * c.r);
    // Moving the vertices in place shows too: squeeze the box narrow.
    ASSERT_GT(b.at(295, 200).b, 2 * b.at(295, 200).r);
    // The box shrinks from 2.5 wide to 0.125, far too narrow to reach pixel (295, 200) any more.
    for (auto& v : boxMesh->editVertices()) v.x *= 0.05f;
    // The vertices are written through references, so the mesh is marked after the last write for
    // the renderer to notice.
    boxMesh->markChanged();
    b = frame("");
    EXPECT_FALSE(b.at(295, 200).b > 2 * b.at(295, 200).r) << "the box's left side moved in";
    EXPECT_GT(b.at(320, 200).b, 2 * b.at(320, 200).r);
}

TEST_F(SceneFixture, HiddenInactiveAndDisabledRenderersAreNotDrawn) {
    struct Case {
        const char* what;
        std::function<void()> apply;
    };
    const Case cases[] = {
        {"visible false", [&] { box->visible = false; }},
        {"component disabled", [&] { box->setEnabled(false); }},
        {"object inactive", [&] { box->gameObject().setActive(false); }},
        {"no mesh", [&] { box->mesh.reset(); }},
    };
    for (const auto& c : cases) {
        // All four switches are put back first, because the previous case left one of them off.
        // The last case drops only the component's hold on the mesh; the fixture still has it.
        box->visible = true;
        box->setEnabled(true);
        box->gameObject().setActive(true);
        box->mesh = boxMesh;
        // Seeing the box before the change proves that the change is what removes it.
        ASSERT_TRUE(reddish(frame("").at(320, 200)));
        c.apply();
        EXPECT_FALSE(reddish(frame("").at(320, 200))) << c.what;
        // The one mesh left is the ground.
        EXPECT_EQ(renderer->sceneRenderer().stats().meshes, 1) << c.what;
    }
}

// The renderer's lists of meshes, lights and cameras are kept between frames.
TEST_F(SceneFixture, RenderersThatJoinOrLeaveBetweenFramesAreDrawnOrNot) {
    Scene& s = engine.scene();
    ASSERT_TRUE(reddish(frame("").at(320, 200)));
    EXPECT_EQ(renderer->sceneRenderer().stats().meshes, 2);

    s.destroy(box->gameObject());
    // No engine frame runs in this test, so the destruction is carried out by hand before drawing.
    s.flushDestroyed();
    EXPECT_FALSE(reddish(frame("").at(320, 200))) << "a destroyed truck is not drawn";
    EXPECT_EQ(renderer->sceneRenderer().stats().meshes, 1);

    GameObject& again = s.create("Truck again");
    again.transform().setPosition(glm::vec3(0, hills(0, 0) + 0.75f, 0));
    again.addComponent<MeshRenderer>(boxMesh, glm::vec4(0.85f, 0.12f, 0.1f, 1));
    EXPECT_TRUE(reddish(frame("").at(320, 200))) << "a truck made between frames is drawn";
    EXPECT_EQ(renderer->sceneRenderer().stats().meshes, 2);

    const Rgba lit = frame("").at(320, 200);
    s.destroy(sunLight->gameObject());
    s.flushDestroyed();
    const Rgba dark = frame("").at(320, 200);
    EXPECT_LT(dark.r + 40, lit.r) << "the destroyed sun no longer lights the truck";
    s.create("Sun again")
        .addComponent<Light>(LightType::Directional)
        .transform()
        .setEulerAngles(glm::vec3(50, 30, 0));
    // The new sun has the old one's angles and default settings, so the pixel must come back
    // exactly.
    EXPECT_EQ(frame("").at(320, 200), lit) << "a new sun lights it again";

    s.destroy(camera->gameObject());
    s.flushDestroyed();
    frame("");
    // The ground and the new truck are still in the scene; without a camera they are not even
    // counted.
    EXPECT_EQ(renderer->sceneRenderer().stats().meshes, 0) << "no camera, nothing drawn";
}

TEST_F(SceneFixture, LightsOnOffAndIntensity) {
    // Each call draws a new frame and adds up the three channels of the probe pixel, giving 0 to
    // 765.
    auto brightness = [&] {
        Bitmap b = frame("");
        Rgba c = b.at(320, 200);
        return c.r + c.g + c.b;
    };
    // Weak ambient light and no sun leave the box nearly dark, so the lamp's share stands out.
    settings->ambient = glm::vec3(0.05f);
    sunLight->setEnabled(false);
    int dark = brightness();
    // A headlight in front of the box, pointing at it.
    GameObject& lamp = engine.scene().create("Headlight");
    // The box's near face is at z = -3.5, which puts the lamp 4.5 units in front of it, between
    // the box and the camera.
    lamp.transform().setPosition(glm::vec3(0, hills(0, 0) + 1.0f, -8));
    lamp.transform().lookAt(glm::vec3(0, hills(0, 0) + 0.75f, 0));
    auto& head = lamp.addComponent<Light>(LightType::Spot);
    head.range = 30;
    head.intensity = 3;
    head.spotAngle = 60;
    auto& flare = lamp.addComponent<LensFlare>();
    flare.brightness = 0.4f;
    int near = brightness();
    head.range = 50;
    head.intensity = 8;
    int far = brightness();
    // Lamp and flare both go off, and the result must equal the first dark reading, so nothing
    // lingers from the lit frames.
    head.setEnabled(false);
    flare.setEnabled(false);
    int off = brightness();
    head.setEnabled(true);
    head.type = LightType::Point;
    int point = brightness();
    EXPECT_GT(near, dark + 30);
    EXPECT_GT(far, near);
    EXPECT_EQ(off, dark);
    EXPECT_GT(point, dark + 30);
    sunLight->setEnabled(true);
    sunLight->intensity = 0.2f;
    head.setEnabled(false);
    int dim = brightness();
    sunLight->intensity = 1.4f;
    EXPECT_GT(brightness(), dim);
}

TEST_F(SceneFixture, InvalidMeshIsSkippedAndLogged) {
    auto bad = std::make_shared<Mesh>("Broken");
    bad->setVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    // Three vertices allow indices 0 to 2, so the 7 makes the whole mesh invalid.
    bad->setTriangles({0, 1, 7});
    engine.scene().create("Broken").addComponent<MeshRenderer>(bad);
    Log::clear();
    frame("");
    EXPECT_TRUE(Log::contains("Broken", LogLevel::Error));
    EXPECT_EQ(renderer->sceneRenderer().stats().skippedMeshes, 1);
    // This second frame shows that the other meshes are still drawn, and gives the error a chance
    // to be logged twice.
    EXPECT_TRUE(reddish(frame("").at(320, 200)));
    EXPECT_EQ(Log::count("Broken"), 1) << "logged once per version";
}

TEST_F(SceneFixture, NoCameraDrawsBlack) {
    camera->gameObject().setActive(false);
    Bitmap b = frame("");
    EXPECT_EQ(b.at(320, 200), (Rgba{0, 0, 0, 255}));
}

// A particle drawn as a streak is long along its motion and thin across it; as a sprite, round.
TEST_F(SceneFixture, StreakParticlesAreStretchedAlongTheirMotion) {
    struct Case {
        ParticleEmitter::Shape shape;
        bool stretched;
    };
    for (const Case c :
         {Case{ParticleEmitter::Shape::Sprite, false}, Case{ParticleEmitter::Shape::Streak, true}}) {
        SCOPED_TRACE(c.stretched ? "streak" : "sprite");
        Scene& s = engine.scene();
        // With the meshes hidden and the background black, the particle is the only thing that can
        // light a pixel.
        for (MeshRenderer* m : s.findComponents<MeshRenderer>()) m->visible = false;
        camera->background = CameraBackground::SolidColour;
        camera->backgroundColour = glm::vec4(0, 0, 0, 1);
        GameObject& o = s.create("Drop");
        o.transform().setPosition(glm::vec3(0, hills(0, 0) + 1.5f, 0));
        o.transform().setEulerAngles(glm::vec3(90, 0, 0));  // falling
        auto& drop = o.addComponent<ParticleEmitter>();
        // Nothing is emitted by itself, so the later emit(1) leaves exactly one particle to
        // measure.
        drop.playOnAwake = false;
        drop.coneAngle = 0;
        drop.startSpeed = 20;
        drop.startSize = 0.3f;
        drop.startColour = drop.endColour = glm::vec4(1);
        drop.shape = c.shape;
        // At speed 20, a tenth of a second of travel is 2 units against a size of 0.3, nearly
        // seven times as long, hence the demand for more than four times the width.
        drop.streakSeconds = 0.1f;
        drop.emit(1);
        Bitmap b = frame("");
        const auto& st = renderer->sceneRenderer().stats();
        // A streak counts among the sprites too, so this is 1 in both cases.
        EXPECT_EQ(st.sprites, 1);
        EXPECT_EQ(st.streaks, c.stretched ? 1 : 0);
        // The bounds start inside out: if no pixel is bright enough, x1 stays -1 and x0 stays at
        // the width, which the assertion below catches.
        int x0 = b.width, x1 = -1, y0 = b.height, y1 = -1;
        for (int y = 0; y < b.height; ++y)
            for (int x = 0; x < b.width; ++x)
                if (b.at(x, y).r > 60) {
                    x0 = std::min(x0, x), x1 = std::max(x1, x);
                    y0 = std::min(y0, y), y1 = std::max(y1, y);
                }
        ASSERT_GE(x1, x0) << "nothing drawn";
        // Both end pixels belong to the shape, so a span from 300 to 309 is 10 wide.
        const float w = static_cast<float>(x1 - x0 + 1), h = static_cast<float>(y1 - y0 + 1);
        if (c.stretched)
            EXPECT_GT(h, 4 * w) << w << " x " << h;
        else
            EXPECT_LT(h, 1.5f * w) << w << " x " << h;
        // Both cases share one scene, so the emitter is destroyed and an engine frame run before
        // the next one is made.
        s.destroy(o);
        engine.runFrames(1, 1.0 / 60.0);
    }
}

TEST_F(SceneFixture, CopiesOfOneMeshInOneStyleShareOneDrawAndKeepTheirTints) {
    // A row of boxes like the truck's, each its own object and colour, to the truck's left.
    std::vector<MeshRenderer*> row;
    for (int i = 0; i < 6; ++i) {
        GameObject& o = engine.scene().create("RowBox" + std::to_string(i));
        // Centres run from x = -6 to -21 in steps of 3, which leaves half a unit between boxes 2.5
        // wide.
        o.transform().setPosition(glm::vec3(-6.0f - 3.0f * i, hills(-6.0f - 3.0f * i, 0) + 0.75f, 0));
        row.push_back(&o.addComponent<MeshRenderer>(boxMesh, glm::vec4(0.1f, 0.2f, 0.9f, 1)));
    }
    const Bitmap b = frame("scene_instanced.png");
    const auto& s = renderer->sceneRenderer().stats();
    // The ground, the truck and the six boxes of the row.
    EXPECT_EQ(s.meshes, 8);
    // The ground, all seven boxes, the sky.
    EXPECT_EQ(s.drawCalls, 3);
    EXPECT_TRUE(reddish(b.at(320, 200))) << "the truck keeps its own tint in the shared draw";
    // Stops at column 280, so only the part of the picture left of the truck is searched.
    const int blue = count(
        b, [](Rgba c) { return c.b > 120 && c.b > 2 * c.r; }, 0, 0, 280);
    EXPECT_GT(blue, 800) << "the row is drawn in its tint";
}

TEST_F(SceneFixture, FarViewsDrawTheCoarserStandIns) {
    // A two-triangle stand-in from 40 m on: the far camera draws it instead of the box.
    auto quad = Primitives::plane(2.5f, 7.0f, 1, 1, glm::vec4(1));
    ASSERT_EQ(quad->triangles().size(), 6u);
    box->lods.push_back({quad, 40.0f});
    const long long full = static_cast<long long>(boxMesh->triangles().size() / 3);
    frame("");
    const long long near = renderer->sceneRenderer().stats().triangles;
    camera->transform().setPosition(glm::vec3(0, hills(0, -80) + 12, -80));
    camera->transform().lookAt(box->transform().position());
    frame("");
    const long long far = renderer->sceneRenderer().stats().triangles;
    // The rest of the scene counts the same in both views and cancels out. A box of 12 triangles,
    // for instance, would leave a difference of 10.
    EXPECT_EQ(near - far, full - 2) << "near " << near << ", far " << far;
}

TEST_F(SceneFixture, MarkedMeshesWhollyPastTheLinearFogAreNotDrawn) {
    settings->fog.mode = FogMode::Linear;
    settings->fog.start = 10;
    settings->fog.end = 40;
    // From z = -80 the box's nearest face is more than 76 units away, so all of it lies past the
    // fog's end at 40.
    camera->transform().setPosition(glm::vec3(0, hills(0, -80) + 12, -80));
    camera->transform().lookAt(box->transform().position());
    auto meshes = [&] {
        frame("");
        return renderer->sceneRenderer().stats().meshes;
    };
    // Without the mark the box is still drawn, although the fog covers it completely.
    const int unmarked = meshes();
    box->hiddenPastFog = true;
    EXPECT_EQ(meshes(), unmarked - 1);
    // Inside the fog's end it is drawn, and so it is in another fog.
    settings->fog.end = 200;
    EXPECT_EQ(meshes(), unmarked);
    settings->fog.end = 40;
    // Exponential fog thickens without reaching full cover at a set distance, so there is no end
    // to be past.
    settings->fog.mode = FogMode::Exponential;
    EXPECT_EQ(meshes(), unmarked);
}

TEST_F(SceneFixture, ALightOutOfViewWhoseReachIsInViewStillLights) {
    settings->ambient = glm::vec3(0.05f);
    sunLight->setEnabled(false);
    auto brightness = [&] {
        Rgba c = frame("").at(320, 200);
        return c.r + c.g + c.b;
    };
    const int dark = brightness();
    // Behind the camera, out of its view, near enough to light the box ahead.
    GameObject& lamp = engine.scene().create("Lamp");
    // Three units behind the camera is about 18 from the box's centre, well within a range of 40;
    // the later range of 2.5 does not even reach the camera.
    lamp.transform().setPosition(camera->transform().position() - camera->transform().forward() * 3.0f);
    auto& light = lamp.addComponent<Light>(LightType::Point);
    light.range = 40;
    light.intensity = 4;
    EXPECT_GT(brightness(), dark + 30);
    // With a reach that ends before the view begins it adds nothing.
    light.range = 2.5f;
    EXPECT_EQ(brightness(), dark);
}

TEST_F(SceneFixture, AMeshThatCanBeMadeAgainDropsItsDataOnceUploadedAndDrawsTheSame) {
    const Bitmap kept = frame("");
    // The same box, drawn from a fresh mesh that keeps only its bounds until it is uploaded.
    int made = 0;
    // The counter is captured by reference, so this must not be called after the test body ends,
    // even though the mesh that holds it stays in the scene.
    auto make = [&made] {
        ++made;
        return Primitives::box(glm::vec3(2.5f, 1.5f, 7.0f), glm::vec4(1));
    };
    auto remade = make();
    // The way to rebuild is set before the data is dropped, since the upload depends on it to get
    // the vertices back.
    remade->setRemake(make);
    remade->dropData();
    box->mesh = remade;
    const Bitmap first = frame("");
    EXPECT_TRUE(remade->dataDropped()) << "the CPU copy should go once the GPU has it";
    const Bitmap second = frame("");
    // The second frame draws from the GPU copy and so adds no third call.
    EXPECT_EQ(made, 2) << "made for its bounds, then once for the upload";
    for (const Bitmap* b : {&first, &second}) {
        int differ = 0;
        for (int y = 0; y < b->height; ++y)
            for (int x = 0; x < b->width; ++x) differ += !(b->at(x, y) == kept.at(x, y));
        EXPECT_EQ(differ, 0);
    }
}

TEST_F(SceneFixture, AMeshWithHiddenBackFacesShowsOnlyTheFacesTurnedToTheEye) {
    // A blue square between the eye and the box, facing the eye or turned away.
    GameObject& sheet = engine.scene().create("Sheet");
    const glm::vec3 eye = camera->transform().position(), at = box->transform().position();
    // Halfway along the line of sight, the square stands in front of the box at the middle of the
    // picture.
    sheet.transform().setPosition(glm::mix(eye, at, 0.5f));
    auto& square = sheet.addComponent<MeshRenderer>(Primitives::plane(3, 3), glm::vec4(0.1f, 0.2f, 0.9f, 1));
    // Unlit, it keeps the same blue whichever way it is turned to the sun.
    square.lit = false;
    auto blue = [&] {
        return count(frame(""), [](Rgba c) { return c.b > 150 && c.b > 2 * c.r && c.b > 2 * c.g; });
    };
    struct Case {
        float tilt;  // the plane faces up; -90 about x turns it to the eye (which looks along +z)
        bool hidden;
        bool seen;
    };
    // With back faces shown the square is seen at either tilt; with them hidden, only the one
    // turned away disappears.
    for (const Case& c :
         {Case{-90, false, true}, Case{90, false, true}, Case{-90, true, true}, Case{90, true, false}}) {
        sheet.transform().setEulerAngles(glm::vec3(c.tilt, 0, 0));
        square.backFacesHidden = c.hidden;
        if (c.seen)
            EXPECT_GT(blue(), 2000) << "tilt " << c.tilt << " hidden " << c.hidden;
        else
            EXPECT_EQ(blue(), 0) << "tilt " << c.tilt << " hidden " << c.hidden;
    }
    // A closed mesh looks the same without its back faces.
    square.visible = false;
    const Bitmap whole = frame("");
    // The back faces of a closed box lie behind its front ones, so leaving them out must not
    // change the count of red pixels.
    box->backFacesHidden = true;
    const Bitmap culled = frame("");
    EXPECT_EQ(count(whole, reddish), count(culled, reddish));
    // Keeps the equality above from being met by two pictures without a box.
    EXPECT_GT(count(culled, reddish), 2000);
}
