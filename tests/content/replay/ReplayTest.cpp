// A run on the shipped scene, recorded and played back in a game of its own; the playback parting
// from a changed recording; the replay file refusing damaged, cut, foreign and other-version bytes.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <sstream>

#include "content/replay/ReplayCapture.h"
#include "content/replay/ReplayFile.h"
#include "content/replay/ReplayPlayer.h"
#include "content/replay/ReplayRecorder.h"
#include "content/replay/ReplayList.h"
#include "content/replay/ReplayStore.h"
#include "content/replay/ReplayViewer.h"
#include "data/SettingsKeys.h"
#include "equipment/WinchLogic.h"
#include "platform/input/Input.h"
#include "platform/ui/RectTransform.h"
#include "tests/support/ShippedGame.h"
#include "ui/UIMaster.h"

namespace loghaul::test {
namespace {

using content::adShowing;
using content::Replay;
using content::ReplayError;
using content::ReplayFile;
using content::ReplayPlayer;
using content::ReplayRecorder;

// Level 1 driven by the test for a few seconds, into low gear, paused and resumed, into crane mode, then left
// through the pause screen: the recorded run.
Replay recordedRun() {
    // This game is gone when the function returns, so a playback cannot lean on anything in its
    // scene.
    ShippedGame g;
    g.startCareer(0, 0);
    for (int f = 0; f < 240; ++f) {
        // The third control swings between -0.6 and 0.6 about every 126 frames, so the controls
        // keep changing and the recording is not one constant input.
        g.drive(f < 120 ? 1.0f : 0.4f, f > 200 ? 0.5f : 0.0f, 0.6f * std::sin(f * 0.05f));
        if (f == 60) g.press("LowGearOff");  // the button that turns low gear on
        if (f == 150) g.press("PauseOn");
        if (f == 170) g.press("PauseOff");
        if (f == 190) g.press("CraneButton");
        g.frames(1);
    }
    g.press("PauseOn");
    g.frames(1);
    g.press("ToMainMenu");
    g.frames(1);
    auto* recorder = g.scene().findComponent<ReplayRecorder>(true);
    // A function that returns a value cannot use the fatal ASSERT macros, so a missing file is
    // reported by throwing, which gtest counts as a failure of the calling test.
    if (!recorder || !recorder->lastFile()) throw std::runtime_error("the run was not written");
    return ReplayFile::load(recorder->lastFile()->string());
}

// Plays the replay in a fresh game after one frame of its own. Returns the player's code, 0 for a
// run that matched and 1 for one that parted, and puts what it printed into out in both cases.
int playBack(const Replay& replay, std::string& out) {
    ShippedGame g;
    g.frames(1);
    std::ostringstream lines;
    const int rc = ReplayPlayer::run(g.engine, replay, lines);
    out = lines.str();
    return rc;
}

TEST(Replay, ARunOnTheShippedScenePlaysBackTheSame) {
    const Replay run = recordedRun();
    // rfind with position 0 can only match at the start, so this checks a prefix; the time that
    // follows is left open.
    EXPECT_EQ(run.outcome.line.rfind("END level 1 after ", 0), 0u) << run.outcome.line;
    // The state hashes are what a playback can be held against on the way, so a recording with
    // hardly any would make the test below weak.
    EXPECT_GE(run.hashes.size(), 4u);
    EXPECT_EQ(run.presses.size(), 6u);  // low gear, pause, resume, crane, pause, menu

    std::string out;
    EXPECT_EQ(playBack(run, out), 0) << out;
    // The playback prints its own result line, and it must equal the recorded one to the
    // character, with nothing before or after.
    EXPECT_EQ(out, run.outcome.line + "\n");
}

TEST(Replay, APlaybackStopsWhereTheTruckPartsFromTheRecording) {
    Replay run = recordedRun();
    // Full throttle a second longer than driven: the truck is elsewhere from then on.
    ASSERT_GE(run.steps.size(), 2u);
    // Steps are picked by their recorded index and not by their place in the vector. The raw bytes
    // are unpacked, only the throttle is changed, and the rest is packed again as it was recorded.
    for (content::ReplayControls& c : run.steps)
        if (c.index >= 100 && c.index < 150) {
            platform::VehicleControls v;
            content::structFromBytes(v, c.bytes);
            v.throttle = 1;
            c.bytes = content::structBytes(v);
        }
    std::string out;
    EXPECT_EQ(playBack(run, out), 1);
    EXPECT_NE(out.find("the playback parted from the recording"), std::string::npos) << out;
}

// Freeride from a stored pose facing a rope tree: the winch armed, aimed with a touch on the tree,
// the pull held for two seconds, let go, stopped; then the run is left. The touch and the hold
// reach the winch through the pointer, not a click.
TEST(Replay, ARunThatWinchesPlaysBackTheSame) {
    // Found in a scouting game and used in a second one, so the pose and the tree's position are
    // kept outside both scopes.
    std::optional<ShippedGame::RopeTreeInView> pose;
    glm::vec3 treeAt{};
    {
        ShippedGame scout;
        scout.startFreeride(1.0f);
        pose = scout.faceRopeTree();
        ASSERT_TRUE(pose) << "no rope tree in view of the freeride start";
        treeAt = pose->tree->transform().position();
        // The tree object dies with the scout. Clearing the pointer leaves only the position to
        // find the tree by in the next game.
        pose->tree = nullptr;  // of the scout's scene
    }

    Replay run;
    float pulled = 0;
    {
        ShippedGame g;
        g.frames(1);
        platform::Settings& settings = platform::Settings::shared();
        // The stored pose has to be in the settings before startFreeride, which is to place the
        // truck there. Only the yaw is set; pitch and roll are zero.
        settings.setInt(SettingsKeys::HasFreeRidePos, 1);
        const float values[6] = {pose->truckAt.x, pose->truckAt.y, pose->truckAt.z, 0, pose->yaw, 0};
        const char* keys[6] = {SettingsKeys::PlayerPosX, SettingsKeys::PlayerPosY, SettingsKeys::PlayerPosZ,
                               SettingsKeys::PlayerRotX, SettingsKeys::PlayerRotY, SettingsKeys::PlayerRotZ};
        for (int k = 0; k < 6; ++k) settings.setFloat(keys[k], values[k]);
        g.startFreeride(1.5f);
        WinchLogic* winch = WinchLogic::instance(g.scene());
        ASSERT_TRUE(winch);
        platform::GameObject* tree = nullptr;
        // The same tree is another object in this game, so it is recognised by its position, with
        // a small tolerance.
        for (platform::GameObject* t : g.scene().findAllWithTag(WinchLogic::kRopeTreeTag))
            if (glm::distance(t->transform().position(), treeAt) < 0.01f) tree = t;
        ASSERT_TRUE(tree);
        const std::optional<glm::vec2> at = g.touchPointOf(*tree);
        ASSERT_TRUE(at) << "the tree is out of view from the stored pose";

        platform::Input& input = g.ui->input();
        g.press("CanAttach");
        // A frame runs between touch begin and end, so the game sees the press and the release in
        // separate frames. Finger 1 aims, and finger 2 later holds the drag button.
        input.touchBegin(1, *at);
        g.frames(1);
        input.touchEnd(1, *at);
        g.frames(1);
        ASSERT_TRUE(winch->Attached());
        const glm::vec3 before = g.truckGO->transform().position();
        const glm::vec2 pull =
            g.object("DragButton")->getComponent<platform::RectTransform>()->screenRect().centre();
        input.touchBegin(2, pull);
        g.run(2);
        input.touchEnd(2, pull);
        g.frames(1);
        // Taken before the winch is stopped, and checked after the game is gone. Rolling on
        // afterwards is therefore not counted as pull.
        pulled = glm::distance(g.truckGO->transform().position(), before);
        g.press("StopDragging");
        g.run(1);
        g.press("PauseOn");
        g.press("ToMainMenu");
        auto* recorder = g.scene().findComponent<ReplayRecorder>(true);
        ASSERT_TRUE(recorder && recorder->lastFile());
        run = ReplayFile::load(recorder->lastFile()->string());
    }
    // Without a real pull the playback could match although the winch had never done anything.
    EXPECT_GT(pulled, 1.0f) << "the winch pulled the truck";
    EXPECT_EQ(run.outcome.line.rfind("END freeride after ", 0), 0u) << run.outcome.line;

    std::string out;
    EXPECT_EQ(playBack(run, out), 0) << out;
    EXPECT_EQ(out, run.outcome.line + "\n");
}

// The caption is the Text on the button's first child. A missing button or caption comes back as a
// sentence and not as an empty string, so a failed comparison names what was absent.
std::string caption(ShippedGame& g, const std::string& button) {
    platform::GameObject* o = g.object(button);
    if (!o || o->transform().childCount() == 0) return "no button " + button;
    const auto* t = o->transform().child(0).gameObject().getComponent<platform::Text>();
    return t ? t->text : "no caption on " + button;
}

// Every word of the replay screens is the designer's, from content/data/hud.json: the menu's
// button and list, the result screens' button, the playback's status line as it plays and paused.
TEST(Replay, TheReplayScreensSayWhatHudJsonSays) {
    std::ifstream in(std::string(LOGHAUL_SOURCE_DIR) + "/content/data/hud.json");
    // at() throws on a missing key, as it does in the lambda below, so a word dropped from the
    // file fails the test instead of comparing as empty.
    const nlohmann::json words = nlohmann::json::parse(in).at("replay");
    auto word = [&](const char* key) { return words.at(key).get<std::string>(); };

    // Recorded before g exists, since recordedRun starts and closes a game of its own.
    const Replay run = recordedRun();
    ShippedGame g;
    g.frames(2);
    EXPECT_EQ(caption(g, "OpenReplays"), word("open"));
    EXPECT_EQ(caption(g, "WatchReplay"), word("watch"));
    EXPECT_EQ(caption(g, "CloseReplays"), word("back"));
    EXPECT_EQ(g.text("ReplayListTitle"), word("title"));
    EXPECT_EQ(g.text("ReplayListEmpty"), word("empty"));
    content::ReplayEntry entry;
    entry.level = 1;
    entry.result = "end";
    // The expected label is built by filling the template twice, first the level and then the
    // result word, both from the file.
    EXPECT_EQ(content::replayEntryLabel(g.screens->hud->texts.replay, entry),
              HudTexts::fill(HudTexts::fill(word("runLevel"), "level", "1"), "result", word("end")));

    // Creating the viewer is enough to show the status line: it is checked before the first
    // update, and the pause key then turns it from playing to paused.
    content::ReplayViewer viewer(g.engine, run);
    auto line = [&](const char* key) {
        return HudTexts::fill(HudTexts::fill(word(key), "speed", "1"), "camera", word("freeCamera"));
    };
    EXPECT_EQ(g.text("ReplayStatus"), line("playing"));
    content::ReplayViewerKeys pause;
    pause.pause = true;
    viewer.update(0.1, pause);
    EXPECT_EQ(g.text("ReplayStatus"), line("paused"));
}

// A first level won where it starts (its finish is its start): the win brings the interstitial and
// the rate prompt. Its playback in a windowed game shows neither.
TEST(Replay, APlaybackShowsNoAdAndNoRatePrompt) {
    ShippedLevel here;
    here.startPointNum = 1;
    here.finishPointNum = 1;
    ShippedGameOptions options = withLevels({here});
    options.windowed = true;
    Replay run;
    {
        ShippedGame g(options);
        g.startCareer(0, 0);
        // The win comes within a few frames if at all; the limit of 300 keeps a broken level from
        // looping forever.
        for (int f = 0; f < 300 && g.gm->gameState != GameState::Win; ++f) g.frames(1);
        ASSERT_EQ(g.gm->gameState, GameState::Win);
        // Gives the prompt or the ad time to appear. The check after it proves that this level
        // does trigger one, without which their absence in the playback would mean nothing.
        g.frames(100);
        EXPECT_TRUE(g.active("RateUsWindow") || adShowing(g.engine)) << "the win asks for a rating";
        auto* recorder = g.scene().findComponent<ReplayRecorder>(true);
        ASSERT_TRUE(recorder && recorder->lastFile());
        run = ReplayFile::load(recorder->lastFile()->string());
    }
    ShippedGame g(options);
    g.frames(1);
    ReplayPlayer player(g.engine, run);
    player.begin();
    bool prompted = false, ad = false;
    // Looked at after each step, because a window that opened and closed again would be missed by
    // a single check at the end.
    while (player.step()) {
        prompted = prompted || g.active("RateUsWindow");
        ad = ad || adShowing(g.engine);
    }
    // Staying quiet is not enough: the playback must also have followed the recording through to
    // the win.
    EXPECT_TRUE(player.matches()) << player.outcome() << " / " << player.divergence();
    EXPECT_EQ(g.gm->gameState, GameState::Win);
    EXPECT_FALSE(prompted || g.active("RateUsWindow")) << "a rate prompt in the playback";
    EXPECT_FALSE(ad) << "an ad in the playback";
}

// A small replay of every record kind.
Replay sample() {
    Replay r;
    // The control structs are stored as raw bytes, so the replay also carries their sizes.
    r.controlsSize = sizeof(platform::VehicleControls);
    r.craneSize = sizeof(platform::CraneControls);
    r.start.level = 2;
    r.start.time = 12.5;
    r.outcome.result = content::ReplayResult::Win;
    r.outcome.line = "WIN level 3 in 1.0 s";
    r.frames = 60;
    r.frameTimes = {{0, 1.0 / 60}, {30, 1.0 / 30}};
    r.timeScales = {{0, 1}, {40, 0}};
    platform::VehicleControls c;
    c.throttle = 0.5f;
    r.steps.push_back({0, content::structBytes(c)});
    // c is reused, so the second step keeps the throttle of 0.5 and adds the steering.
    c.steer = -1;
    r.steps.push_back({20, content::structBytes(c)});
    platform::CraneControls k;
    k.boom1 = 1;
    r.crane.push_back({3, content::structBytes(k)});
    r.presses = {{10, false, 0, "GearBoxButton"}, {12, true, 1, "PauseOn"}};
    // All eight bytes of the hash differ, so a dropped half or a wrong byte order would show after
    // reading back.
    r.hashes = {{50, 0x1234567890abcdefull}};
    r.adToggles = {5, 9};
    r.poses.push_back({10, {1, 2, 3}, {0, 0, 0, 1}});
    r.checkpoints = {30};
    // The second entry's direction has length 1, as 0.36 + 0.64 = 1.
    r.winch = {{11, true, 0, 1, 1, {}, {}}, {14, true, 2, 2, content::kWinchAim, {1, 2, 3}, {0, 0.6f, 0.8f}}};
    return r;
}

TEST(ReplayFile, ReadsBackWhatItWrites) {
    const std::vector<std::uint8_t> bytes = ReplayFile::encode(sample());
    const Replay back = ReplayFile::decode(bytes);
    // Comparing encoded bytes covers the whole replay without comparing each field. It would miss
    // a field that the writer itself leaves out, which is why some values are checked one by one
    // below.
    EXPECT_EQ(ReplayFile::encode(back), bytes);
    EXPECT_EQ(back.steps.size(), 2u);
    EXPECT_EQ(back.steps[1].index, 20u);
    EXPECT_EQ(back.presses[1].name, "PauseOn");
    EXPECT_EQ(back.start.level, 2);
    ASSERT_EQ(back.winch.size(), 2u);
    EXPECT_EQ(back.winch[1].kind, content::kWinchAim);
    EXPECT_EQ(back.winch[1].direction[2], 0.8f);
}

// Passes if decode throws a ReplayError whose message contains the given words and fits on one
// line. Any other exception escapes and fails the test, and a successful decode is reported with
// what names the case.
void expectRefused(std::span<const std::uint8_t> bytes, const std::string& words, const std::string& what) {
    try {
        ReplayFile::decode(bytes);
        ADD_FAILURE() << what << ": read as a replay";
    } catch (const ReplayError& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find(words), std::string::npos) << what << ": " << message;
        EXPECT_EQ(message.find('\n'), std::string::npos) << what << ": " << message;
    }
}

TEST(ReplayFile, RefusesDamagedCutForeignAndOtherVersionFiles) {
    const std::vector<std::uint8_t> good = ReplayFile::encode(sample());
    // Goes from no bytes at all to one byte short of the whole file.
    for (std::size_t n = 0; n < good.size(); ++n)
        expectRefused(std::span(good).first(n), "replay", "cut to " + std::to_string(n) + " bytes");
    for (std::size_t at = 0; at < good.size(); ++at) {
        std::vector<std::uint8_t> bad = good;
        // Flips one bit at every position, checksum bytes included. Different checks may catch it,
        // so only the word the messages share is expected.
        bad[at] ^= 0x10;
        expectRefused(bad, "replay", "byte " + std::to_string(at) + " flipped");
    }
    struct Foreign {
        std::string name, bytes, words;
    };
    const std::vector<Foreign> foreign = {
        {"empty", "", "not a Loghaul replay"},
        {"a picture", "\x89PNG\r\n\x1a\n0000000000000000", "not a Loghaul replay"},
        {"a text", "{\"levels\": []}\n", "not a Loghaul replay"},
    };
    for (const Foreign& f : foreign)
        expectRefused(std::span(reinterpret_cast<const std::uint8_t*>(f.bytes.data()), f.bytes.size()),
                      f.words, f.name);

    Replay other = sample();
    // encode seals the changed version with a fitting checksum, so the version check itself must
    // refuse it, and the message has to name both versions.
    other.rulesVersion = content::kRulesVersion + 1;
    expectRefused(ReplayFile::encode(other),
                  "rules version " + std::to_string(content::kRulesVersion + 1) +
                      "; this game plays rules version " + std::to_string(content::kRulesVersion),
                  "another rules version");

    // A playback runs the session up to the run's start first: a count no session reaches is refused.
    Replay endless = sample();
    // One step above the limit, the smallest count that must be refused.
    endless.start.fixedStepCount = content::kMaxStepsBeforeStart + 1;
    expectRefused(ReplayFile::encode(endless), "the replay file is damaged",
                  "an endless session before the run");
}

// Bytes changed behind a checksum made to fit: the reader's own bounds must hold.
TEST(ReplayFile, HostileBytesWithAFittingChecksumAreReadSafely) {
    const std::vector<std::uint8_t> good = ReplayFile::encode(sample());
    int refused = 0;
    // The upper bound leaves out the last four bytes, which hold the checksum and are rewritten
    // for each change anyway.
    for (std::size_t at = 14; at + 4 < good.size(); ++at)
        for (std::uint8_t value : {std::uint8_t{0x00}, std::uint8_t{0x7f}, std::uint8_t{0xff}}) {
            // Each case starts from the good bytes again, so exactly one position is changed at a
            // time.
            std::vector<std::uint8_t> bad = good;
            bad[at] = value;
            const std::uint32_t crc = ReplayFile::checksum(std::span(bad).first(bad.size() - 4));
            // The checksum is stored lowest byte first: 0x11223344 becomes 44 33 22 11.
            for (int k = 0; k < 4; ++k) bad[bad.size() - 4 + k] = static_cast<std::uint8_t>(crc >> (8 * k));
            try {
                // Both outcomes are allowed, since a changed value can still be a valid one. A
                // crash or an exception of another type fails the test.
                ReplayFile::decode(bad);
            } catch (const ReplayError&) {
                ++refused;
            }
        }
    // Shows that the reader does check more than the checksum, which fits in every one of these
    // cases.
    EXPECT_GT(refused, 0);
}

// The body cut or mangled at random (bits, bytes, insertions, removals) and sealed with a checksum
// that fits: read or refused, never read past its end (the sanitized suite watches the reads). What
// reads must write back to bytes that read the same.
TEST(ReplayFile, CutAndMangledBodiesWithAFittingChecksumAreReadSafely) {
    const std::vector<std::uint8_t> good = ReplayFile::encode(sample());
    const std::vector<std::uint8_t> body(good.begin(), good.end() - 4);
    // Takes the bytes by value, so the caller's copy stays as it was, and appends the checksum
    // lowest byte first.
    const auto sealed = [](std::vector<std::uint8_t> bytes) {
        const std::uint32_t crc = ReplayFile::checksum(bytes);
        for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<std::uint8_t>(crc >> (8 * k)));
        return bytes;
    };
    // A cut body has a correct checksum here, so the reader must notice from the content alone
    // that data is lacking. At n = 0 only the checksum is left.
    for (std::size_t n = 0; n < body.size(); ++n)
        expectRefused(sealed({body.begin(), body.begin() + static_cast<std::ptrdiff_t>(n)}), "replay",
                      "body cut to " + std::to_string(n) + " bytes");

    // The fixed seed gives the same sequence on each run, so a failure can be repeated by its run
    // number.
    std::mt19937 random(7);
    int read = 0;
    for (int run = 0; run < 4000; ++run) {
        std::vector<std::uint8_t> bad = body;
        // Makes one to four changes and stops early if removals have emptied the body, since the
        // modulo below would then divide by zero.
        for (int changes = 1 + static_cast<int>(random() % 4); changes > 0 && !bad.empty(); --changes) {
            const std::size_t at = random() % bad.size();
            switch (random() % 4) {
                case 0:
                    // Shifts by 0 to 7, so exactly one bit is flipped.
                    bad[at] ^= static_cast<std::uint8_t>(1u << (random() % 8));
                    break;
                case 1:
                    bad[at] = static_cast<std::uint8_t>(random());
                    break;
                case 2:
                    bad.insert(bad.begin() + static_cast<std::ptrdiff_t>(at),
                               static_cast<std::uint8_t>(random()));
                    break;
                default:
                    bad.erase(bad.begin() + static_cast<std::ptrdiff_t>(at));
                    break;
            }
        }
        try {
            const Replay back = ReplayFile::decode(sealed(bad));
            const std::vector<std::uint8_t> again = ReplayFile::encode(back);
            // The rewritten bytes are not compared with the mangled input, which may have been
            // written in a way encode would not choose. From then on the form must be stable.
            // Comparing bytes also works when a mangled number has become NaN, which never equals
            // itself.
            EXPECT_EQ(ReplayFile::encode(ReplayFile::decode(again)), again) << "mangled run " << run;
            ++read;
        } catch (const ReplayError&) {
        }
    }
    // At least one mangled body must have been refused; a reader that accepted everything would
    // reach 4000.
    EXPECT_LT(read, 4000);
}

}  // namespace
}  // namespace loghaul::test
