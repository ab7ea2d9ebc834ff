// The game: parses the command line, sets up the engine and the game scene, and runs the frame
// loop in a window, headless at a fixed step, or for one screenshot.

#include <malloc.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/Version.h"
#include "app/loghaul/Options.h"
#include "content/GameScene.h"
#include "content/replay/ReplayFile.h"
#include "content/replay/ReplayPlayer.h"
#include "content/replay/ReplayViewer.h"
#include "content/replay/ReplayWatch.h"
#include "drivers/autopilot/Autopilot.h"
#include "drivers/autopilot/PlayerHands.h"
#include "drivers/scenario/ScenarioRunner.h"
#include "data/DataContainer.h"
#include "data/PlayerData.h"
#include "gameplay/GameMaster.h"
#include "legacy/LegacyScenes.h"
#include "platform/EngineServices.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/input/SdlInputSource.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/InstanceLock.h"
#include "platform/storage/Settings.h"
#include "platform/util/Random.h"
#include "render/Renderer.h"
#include "render/ShaderWarmUp.h"
#include "render/Window.h"
#include "render/WindowPlacement.h"
#include "ui/SettingsPanel.h"

namespace {

constexpr double kFixedFrame = 1.0 / 60.0;
// The exit status of a game refused because another one runs on its data folder.
constexpr int kAlreadyRunning = 3;
// Frames run before a screenshot, so the truck has settled on its wheels and the camera behind it.
constexpr int kScreenshotFrames = 120;

std::atomic<bool> gStop{false};

const auto gStarted = std::chrono::steady_clock::now();

double msSinceStart() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - gStarted).count();
}

void onSignal(int) {
    gStop = true;
}

// A fresh folder under the system's temporary folder, or empty (said why).
std::filesystem::path playbackFolder() {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string pattern = (base / "loghaul-replay-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::cerr << "loghaul: no folder for the playback could be made under " << base.string() << "\n";
        return {};
    }
    return pattern;
}

// `windowed`: the game in a desktop window, with the rules only such a game has. Returns the
// scene to load first.
std::string installEngine(platform::Engine& engine, const app::Options& o, platform::AudioOutput audio,
                          bool windowed = false) {
    engine.time().fixedDeltaTime = 0.02f;
    platform::EngineServices::install(engine, audio);
    if (o.seed) platform::Random::shared().setSeed(*o.seed);
    if (o.legacy) {
        // The older level flow: its own two scenes; only the stored settings are shared.
        loghaul::LegacyScenes::registerScenes(engine);
        return "menu";
    }
    loghaul::content::GameSceneOptions scene;
    scene.windowed = windowed;
    loghaul::content::GameScene::registerScenes(engine, std::move(scene));
    return loghaul::content::GameScene::kName;
}

void prepareEngine(platform::Engine& engine, const app::Options& o, platform::AudioOutput audio,
                   bool windowed = false) {
    engine.loadScene(installEngine(engine, o, audio, windowed));
}

// Builds the first scene on a worker while the caller sets up the renderer and warms up its
// shaders: neither needs the other, and each takes a good part of the start-up. Nothing may
// touch the engine before join().
class BackgroundLoad {
  public:
    BackgroundLoad(platform::Engine& engine, std::string scene)
        : thread_([this, &engine, scene = std::move(scene)] {
              try {
                  engine.loadScene(scene);
              } catch (...) {
                  error_ = std::current_exception();
              }
          }) {}
    // Rethrows what stopped the build.
    void join() {
        thread_.join();
        if (error_) std::rethrow_exception(error_);
        // The build and the shader compiles free more than they keep; hand those pages back
        // before the first frame adds its own.
        ::malloc_trim(0);
    }

  private:
    std::exception_ptr error_;
    std::jthread thread_;
};

int runHeadless(const app::Options& o) {
    platform::Engine engine;
    prepareEngine(engine, o, platform::AudioOutput::Silent);
    long long frame = 0;
    while (!gStop && !engine.quitRequested() && (!o.frames || frame < *o.frames)) {
        engine.runFrame(kFixedFrame);
        ++frame;
    }
    engine.shutdown();
    std::printf("headless: %lld frames, %.2f s of game time\n", frame, engine.time().time);
    return 0;
}

int runScenario(const app::Options& o) {
    // The file's mistakes show before the game boots; with --legacy they include the lines that
    // need the current game, which the legacy flow's scenes do not have.
    using loghaul::content::ScenarioFlow;
    loghaul::content::ScenarioRunner runner(loghaul::content::ScenarioScript::load(o.scenario),
                                            o.legacy ? ScenarioFlow::Legacy : ScenarioFlow::Game);
    if (!runner.errors().empty()) {
        for (const std::string& e : runner.errors()) std::cerr << e << "\n";
        return loghaul::content::ScenarioRunner::kBadScript;
    }
    platform::Engine engine;
    prepareEngine(engine, o, platform::AudioOutput::Silent);
    const int rc = runner.run(engine, std::cout);
    engine.shutdown();
    return rc;
}

loghaul::content::AutopilotOptions autopilotOptions(const app::Options& o) {
    loghaul::content::AutopilotOptions a;
    a.level = o.level.value_or(1);
    a.freeride = o.freeride;
    return a;
}

// The autopilot's play through a player's input, written as a scenario that replays it.
int recordAutopilot(const app::Options& o) {
    using loghaul::content::HandsInput;
    platform::Engine engine;
    prepareEngine(engine, o, platform::AudioOutput::Silent);
    loghaul::content::PlayerHands hands(engine, o.recordByPointer ? HandsInput::Pointer : HandsInput::Keys);
    const auto options = autopilotOptions(o);
    const int rc = loghaul::content::Autopilot::run(engine, options, std::cout, kFixedFrame, &hands);
    const int levels = loghaul::DataContainer::instance
                           ? static_cast<int>(loghaul::DataContainer::current().levelSettings.size())
                           : 0;
    engine.shutdown();
    if (rc != 0) {
        std::cerr << "loghaul: the autopilot did not win; nothing written to " << o.record << "\n";
        return rc;
    }
    std::ofstream file(o.record);
    file << loghaul::content::recordedScenario(hands, options.level, levels,
                                               o.seed ? static_cast<int>(*o.seed) : 0);
    if (!file) {
        std::cerr << "loghaul: could not write " << o.record << "\n";
        return 1;
    }
    std::printf("recorded: %s\n", o.record.c_str());
    return 0;
}

int runAutopilot(const app::Options& o) {
    if (!o.record.empty()) return recordAutopilot(o);
    platform::Engine engine;
    prepareEngine(engine, o, platform::AudioOutput::Silent);
    const int rc = loghaul::content::Autopilot::run(engine, autopilotOptions(o), std::cout, kFixedFrame);
    engine.shutdown();
    return rc;
}

// A recorded run played back headless: its outcome line, and whether it matches the recording.
int runReplayHeadless(const app::Options& o, loghaul::content::Replay replay) {
    platform::Engine engine;
    prepareEngine(engine, o, platform::AudioOutput::Silent);
    engine.runFrames(5, kFixedFrame);
    try {
        const int rc = loghaul::content::ReplayPlayer::run(engine, std::move(replay), std::cout);
        engine.shutdown();
        return rc;
    } catch (const loghaul::content::ReplayError& e) {
        std::cerr << "loghaul: " << o.replay << ": " << e.what() << "\n";
        return 1;
    }
}

int runScreenshot(const app::Options& o) {
    platform::Engine engine;
    const std::string firstScene = installEngine(engine, o, platform::AudioOutput::Silent);
    render::WindowOptions wo;
    wo.width = o.width;
    wo.height = o.height;
    wo.hidden = true;
    wo.vsync = false;
    auto window = render::Window::open(wo);
    if (!window) {
        std::cerr << "loghaul: no OpenGL context could be made for the screenshot\n";
        return 1;
    }
    // Started once the window is open: opening it loads the GL driver, which a build running
    // alongside only slows down.
    BackgroundLoad load(engine, firstScene);
    auto drawing = std::make_unique<render::Renderer>(*window);
    render::Renderer& renderer = *drawing;
    if (!renderer.valid()) {
        std::cerr << "loghaul: the renderer could not be set up\n";
        return 1;
    }
    render::warmUpShaders(renderer);
    load.join();
    engine.get<platform::Input>().setScreenSize(window->width(), window->height());
    int frames = o.frames ? *o.frames : kScreenshotFrames;
    if (!o.scenario.empty()) {
        // A picture of whatever screen the scenario leads to; none when one of its checks fails.
        loghaul::content::ScenarioRunner runner(loghaul::content::ScenarioScript::load(o.scenario),
                                                loghaul::content::ScenarioFlow::Game);
        const int rc = runner.run(engine, std::cout);
        if (rc != loghaul::content::ScenarioRunner::kAllPassed) return rc;
        frames = o.frames ? *o.frames : 1;
    } else if (o.level || o.freeride) {
        // A picture of a level under way: start it as the level list would, then let it settle.
        engine.runFrames(5, kFixedFrame);
        loghaul::DataContainer* data = loghaul::DataContainer::instance;
        loghaul::GameMaster* game = loghaul::GameMaster::instance;
        const int count = data ? static_cast<int>(data->levelSettings.size()) : 0;
        if (!data || !game || (o.level && *o.level > count)) {
            std::cerr << "loghaul: there is no level " << (o.level ? *o.level : 0) << " to show (" << count
                      << " levels)\n";
            return 1;
        }
        data->gameMode = o.freeride ? loghaul::GameModes::FREERIDE : loghaul::GameModes::CAREER;
        if (o.level) data->currentLevel = *o.level - 1;
        game->ChangeGameState(loghaul::GameState::StartLevel);
    }
    for (int k = 0; k < frames && !engine.quitRequested(); ++k) engine.runFrame(kFixedFrame);
    window->beginFrame();
    renderer.drawFrame(engine.scene());
    const render::Bitmap picture = renderer.capture();
    renderer.present();
    // Start-up benchmarks read this line: the frame is on screen; the PNG is not part of it.
    std::printf("presented: %.1f ms after start\n", msSinceStart());
    std::fflush(stdout);
    // The scene, the renderer and the driver are let go before the encoding, so the encoder's
    // buffers do not come on top of them at the process's peak.
    engine.shutdown();
    drawing.reset();
    window.reset();
    const bool saved = picture.savePng(o.screenshot);
    if (!saved) {
        std::cerr << "loghaul: could not write " << o.screenshot << "\n";
        return 1;
    }
    std::printf("screenshot: %s (%dx%d)\n", o.screenshot.c_str(), picture.width, picture.height);
    return 0;
}

// A replay in the window, on an engine and a data folder of their own; false when the window was
// closed meanwhile.
bool watchInWindow(render::Window& window, render::Renderer& renderer, const app::Options& o,
                   const std::filesystem::path& file) {
    loghaul::content::Replay replay;
    try {
        replay = loghaul::content::ReplayFile::load(file.string());
    } catch (const loghaul::content::ReplayError& e) {
        platform::Log::error("The replay " + file.string() + " cannot be played: " + e.what());
        return true;
    }
    const std::filesystem::path folder = playbackFolder();
    if (folder.empty()) return true;
    const std::filesystem::path saves = platform::DataFolder::path();
    platform::Settings::closeShared();
    platform::DataFolder::setOverride(folder);
    bool open = true;
    {
        loghaul::PlayerData::resetStatics();
        platform::Engine engine;
        prepareEngine(engine, o, platform::AudioOutput::Device);
        engine.get<platform::Input>().setScreenSize(window.width(), window.height());
        // The viewer's own keys: the game's input stays unfed, so nothing but the recording drives it.
        platform::Input keys(engine);
        platform::SdlInputSource source(keys, window.sdlWindow());
        engine.runFrames(5, kFixedFrame);
        try {
            loghaul::content::ReplayViewer viewer(engine, std::move(replay));
            using Clock = std::chrono::steady_clock;
            auto last = Clock::now();
            while (!gStop) {
                source.pump();
                keys.beginFrame();
                if (source.quitRequested()) {
                    open = false;
                    break;
                }
                if (keys.keyDown(platform::Key::Escape)) break;
                loghaul::content::ReplayViewerKeys k;
                k.speed = keys.keyDown(platform::Key::Num1)   ? 1
                          : keys.keyDown(platform::Key::Num2) ? 2
                          : keys.keyDown(platform::Key::Num4) ? 4
                                                              : 0;
                k.pause = keys.keyDown(platform::Key::Space);
                k.camera = keys.keyDown(platform::Key::C);
                k.turn = (keys.key(platform::Key::Right) ? 1.0f : 0.0f) -
                         (keys.key(platform::Key::Left) ? 1.0f : 0.0f);
                k.raise = (keys.key(platform::Key::Up) ? 1.0f : 0.0f) -
                          (keys.key(platform::Key::Down) ? 1.0f : 0.0f);
                k.zoom =
                    (keys.key(platform::Key::W) ? 1.0f : 0.0f) - (keys.key(platform::Key::S) ? 1.0f : 0.0f);
                const auto now = Clock::now();
                const double dt = std::min(0.25, std::chrono::duration<double>(now - last).count());
                last = now;
                viewer.update(dt, k);
                keys.endFrame();
                window.beginFrame();
                renderer.drawFrame(engine.scene());
                renderer.present();
            }
        } catch (const loghaul::content::ReplayError& e) {
            platform::Log::error("The replay " + file.string() + " cannot be played: " + e.what());
        }
        engine.shutdown();
    }
    platform::Settings::closeShared();
    platform::DataFolder::setOverride(saves);
    loghaul::PlayerData::resetStatics();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return open;
}

int runWindow(const app::Options& o) {
    platform::Settings& store = platform::Settings::shared();
    loghaul::DisplayChoices display = loghaul::SettingsPanel::loadDisplay(store);
    // The window opens where the player left it; the command line's size and full screen win for
    // this run.
    render::WindowGeometry at = render::WindowPlacement::load(store, {false, 0, 0, o.width, o.height});
    if (o.sizeGiven) {
        at.width = o.width;
        at.height = o.height;
    }
    render::WindowOptions wo;
    wo.positioned = at.positioned;
    wo.x = at.x;
    wo.y = at.y;
    wo.width = at.width;
    wo.height = at.height;
    wo.fullscreen = o.fullscreen || display.fullscreen;
    wo.vsync = display.vsync;
    wo.backend = render::WindowBackend::Desktop;
    auto window = render::Window::open(wo);
    if (!window) {
        std::cerr << "loghaul: no window could be opened (is there a display?); try --headless\n";
        return 1;
    }
    render::Renderer renderer(*window);
    if (!renderer.valid()) {
        std::cerr << "loghaul: the renderer could not be set up\n";
        return 1;
    }
    std::optional<std::filesystem::path> watch;
    // --replay FILE in a window: the replay first, then the game.
    bool quit = !o.replay.empty() && !watchInWindow(*window, renderer, o, o.replay);
    bool warmed = false;
    while (!quit) {
        watch.reset();
        {
            platform::Engine engine;
            const std::string firstScene = installEngine(engine, o, platform::AudioOutput::Device, true);
            {
                BackgroundLoad load(engine, firstScene);
                if (!warmed) render::warmUpShaders(renderer);
                warmed = true;
                load.join();
            }
            auto& input = engine.get<platform::Input>();
            // "WATCH REPLAY": the game's engine ends (saving, as quitting does) and the replay plays.
            loghaul::content::ReplayWatch::hook() = [&](const std::filesystem::path& file) {
                watch = file;
                engine.requestQuit();
            };
            platform::SdlInputSource source(input, window->sdlWindow());
            source.startControllers();
            input.setScreenSize(window->width(), window->height());
            // The settings panel changes these while the game runs. It applies its stored choices when
            // the scene starts, so only a change of the player's undoes a --fullscreen.
            loghaul::SettingsPanel::displayHook() = [&](const loghaul::DisplayChoices& d) {
                if (d.fullscreen != display.fullscreen && d.fullscreen != window->fullscreen())
                    window->setFullscreen(d.fullscreen);
                if (d.vsync != window->vsync()) window->setVsync(d.vsync);
                display = d;
            };
            loghaul::SettingsPanel::vsyncHook() = [&] { return window->vsync(); };

            render::WindowPlacement placement(store);
            using Clock = std::chrono::steady_clock;
            auto last = Clock::now();
            while (!gStop && !engine.quitRequested()) {
                source.pump();
                if (source.quitRequested()) break;
                const auto now = Clock::now();
                const double dt = std::chrono::duration<double>(now - last).count();
                last = now;
                engine.runFrame(dt);
                window->beginFrame();
                renderer.drawFrame(engine.scene());
                renderer.present();
                placement.observe(window->geometry(), !window->fullscreen() && !window->maximized());
                // The cap holds even where the driver ignores vsync.
                const auto minFrame = display.frameCap > 0
                                          ? std::chrono::duration<double>(1.0 / display.frameCap)
                                          : std::chrono::duration<double>(0);
                const auto spent = Clock::now() - now;
                if (spent < minFrame) std::this_thread::sleep_for(minFrame - spent);
            }
            placement.flush();
            // Closing the window is quitting: the quit hooks save the game.
            engine.shutdown();
            loghaul::content::ReplayWatch::hook() = nullptr;
        }
        if (!watch) break;
        quit = !watchInWindow(*window, renderer, o, *watch);
    }
    loghaul::SettingsPanel::displayHook() = nullptr;
    loghaul::SettingsPanel::vsyncHook() = nullptr;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    app::Options options;
    try {
        options = app::parseOptions(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::invalid_argument& e) {
        std::cerr << "loghaul: " << e.what() << "\n" << app::usage();
        return 2;
    }
    if (options.help || options.version) {
        std::cout << (options.help ? app::usage() : std::string("loghaul ") + app::kVersion + "\n");
        return 0;
    }
    // A playback writes nothing where the player's saves are: it gets a folder of its own.
    std::optional<loghaul::content::Replay> replay;
    std::filesystem::path replayFolder;
    if (!options.replay.empty()) {
        try {
            replay = loghaul::content::ReplayFile::load(options.replay);
        } catch (const loghaul::content::ReplayError& e) {
            std::cerr << "loghaul: " << options.replay << ": " << e.what() << "\n";
            return 1;
        }
        // In a window the playback makes its folder itself, and the game follows.
        if (options.headless) {
            replayFolder = playbackFolder();
            if (replayFolder.empty()) return 1;
            options.dataDir = replayFolder.string();
        }
    }
    struct RemoveFolder {
        const std::filesystem::path& folder;
        ~RemoveFolder() {
            std::error_code ec;
            if (!folder.empty()) std::filesystem::remove_all(folder, ec);
        }
    } removeFolder{replayFolder};
    // Before anything reads the stored settings or the saves.
    if (!options.dataDir.empty()) platform::DataFolder::setOverride(options.dataDir);
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    // Every mode writes saves: one game per data folder, and only the game holding it writes its log.
    const std::filesystem::path folder = platform::DataFolder::path();
    platform::InstanceLock::Result lock = platform::InstanceLock::acquire(folder);
    if (lock.heldElsewhere) {
        std::cerr << "Loghaul is already running with the data folder " << folder.string() << " ("
                  << (lock.holder ? "process " + std::to_string(*lock.holder)
                                  : std::string("another process"))
                  << "). Close it first, or give this one another folder with --data-dir.\n";
        return kAlreadyRunning;
    }
    platform::Log::openFile(folder / "loghaul.log");
    if (!lock.error.empty())
        platform::Log::warning("The data folder is not locked against a second game: " + lock.error);
    try {
        if (!options.screenshot.empty() && !options.scenario.empty()) return runScreenshot(options);
        if (!options.scenario.empty()) return runScenario(options);
        if (replay && options.headless) return runReplayHeadless(options, std::move(*replay));
        if (options.autopilot && options.headless) return runAutopilot(options);
        if (!options.screenshot.empty()) return runScreenshot(options);
        if (options.headless) return runHeadless(options);
        return runWindow(options);
    } catch (const std::exception& e) {
        platform::Log::error(std::string("loghaul: stopped by an error: ") + e.what());
        return 1;
    }
}
