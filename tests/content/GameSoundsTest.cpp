#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "equipment/WinchLogic.h"
#include "platform/audio/AudioSource.h"
#include "platform/graphics/ParticleEmitter.h"
#include "platform/input/Input.h"
#include "platform/ui/RectTransform.h"
#include "services/Deformer.h"
#include "tests/support/ShippedGame.h"
#include "world/AudioMaster.h"
#include "world/Sounds.h"

using loghaul::GameState;
using loghaul::PlayerData;
using loghaul::Sounds;
using loghaul::test::ShippedGame;
using platform::AudioClipPtr;
using platform::AudioSource;

namespace {

// The sources in the scene that hold this clip.
std::vector<AudioSource*> sourcesOf(ShippedGame& g, const AudioClipPtr& clip) {
    std::vector<AudioSource*> out;
    for (AudioSource* s : g.scene().findComponents<AudioSource>(true))
        if (s->clip() == clip) out.push_back(s);
    return out;
}

bool playing(ShippedGame& g, const AudioClipPtr& clip) {
    for (AudioSource* s : sourcesOf(g, clip))
        if (s->isActiveAndEnabled() && s->isPlaying()) return true;
    return false;
}

AudioSource* engineVoice(ShippedGame& g) {
    const auto voices = sourcesOf(g, Sounds::shared().engine);
    return voices.size() == 1 ? voices[0] : nullptr;
}

// The truck standing at a point of the map, level, facing +Z (or `yaw` degrees from it).
void standAt(ShippedGame& g, glm::vec3 at, float yaw = 0) {
    at.y = g.groundAt(at.x, at.z) + 0.3f;
    g.teleport(at, glm::angleAxis(glm::radians(yaw), glm::vec3(0, 1, 0)));
    g.truckBody().setVelocity(glm::vec3(0));
    g.truckBody().setAngularVelocity(glm::vec3(0));
}

}  // namespace

// One voice on the truck: it idles at a standstill, climbs with the throttle and the engine's
// speed, and goes quiet when the engine stops, whatever stopped it, and in the pause.
TEST(GameSounds, TheEngineNoteFollowsTheEngine) {
    ShippedGame g;
    g.frames(2);            // the start menu is up
    g.startFreeride(2.5f);  // past the engine's start-up delay
    ASSERT_TRUE(g.truck->engineRunning);
    ASSERT_EQ(g.gm->gameState, GameState::Play);
    g.truck->playerDriven = false;
    AudioSource* voice = engineVoice(g);
    ASSERT_NE(voice, nullptr) << "the truck has no engine voice";

    EXPECT_TRUE(voice->isPlaying()) << "idling at a standstill";
    EXPECT_NEAR(voice->pitch, 1.0f, 0.05f);
    const float idleVolume = voice->volume;

    g.drive(1);
    g.run(6);
    EXPECT_GT(g.truck->speed, 8);
    EXPECT_GT(g.truck->engineRPM, g.truck->engineModel.idleRPM);
    EXPECT_TRUE(voice->isPlaying());
    EXPECT_GT(voice->pitch, 1.5f) << "at " << g.truck->speed << " km/h, " << g.truck->engineRPM << " rpm";
    EXPECT_GT(voice->volume, idleVolume);
    const float atSpeed = voice->pitch;
    g.drive(0, 1);
    g.run(4);
    EXPECT_LT(voice->pitch, atSpeed) << "it falls back as the truck slows";

    const struct {
        const char* what;
        void (*stop)(ShippedGame&);
        void (*mend)(ShippedGame&);
    } stops[] = {
        {"dry tank", [](ShippedGame&) { PlayerData::setFuel(0); },
         [](ShippedGame&) { PlayerData::setFuel(PlayerData::MaxFuel); }},
        {"broken", [](ShippedGame&) { PlayerData::setDurability(0); },
         [](ShippedGame&) { PlayerData::setDurability(PlayerData::MaxDurability); }},
        {"key off", [](ShippedGame& s) { s.truck->KillOrStartEngine(); },
         [](ShippedGame& s) { s.truck->KillOrStartEngine(); }},
        {"pause", [](ShippedGame& s) { s.gm->ChangeGameState(GameState::Pause); },
         [](ShippedGame& s) { s.gm->ChangeGameState(GameState::Play); }},
    };
    for (const auto& s : stops) {
        s.stop(g);
        g.frames(2);
        EXPECT_FALSE(voice->isPlaying()) << s.what;
        s.mend(g);
        g.run(2);
        EXPECT_TRUE(voice->isPlaying()) << "after " << s.what;
    }
}

// A refuel and a repair bought at the map's stations each play their sound.
TEST(GameSounds, StationsPlayTheirServiceSounds) {
    ShippedGame g;
    g.frames(2);  // the start menu is up
    g.startFreeride();
    g.data().userCash = 1000;
    const struct {
        const char* what;
        std::vector<platform::Ref<platform::GameObject>>& stations;
        const char* button;
        AudioClipPtr clip;
        void (*wear)();
    } cases[] = {
        {"refuel", g.parts->props.refuelStations, "InteractionButton", Sounds::shared().refuel,
         [] { PlayerData::setFuel(PlayerData::MaxFuel * 0.3f); }},
        {"repair", g.parts->props.repairStations, "InteractionRepairButton", Sounds::shared().repair,
         [] { PlayerData::setDurability(PlayerData::MaxDurability * 0.3f); }},
    };
    for (const auto& c : cases) {
        ASSERT_FALSE(c.stations.empty()) << c.what;
        c.wear();
        standAt(g, c.stations[0]->transform().position());
        g.run(0.5f);
        ASSERT_TRUE(g.canPress(c.button)) << c.what << ": no offer at the station";
        EXPECT_FALSE(playing(g, c.clip)) << c.what;
        g.press(c.button);
        EXPECT_TRUE(playing(g, c.clip)) << c.what;
        standAt(g, c.stations[0]->transform().position() + glm::vec3(40, 0, 0));
        g.run(0.5f);
    }
}

// The winch motor runs while the winch pulls the truck and stops when it lets go.
TEST(GameSounds, TheWinchSoundsWhilePulling) {
    ShippedGame g;
    g.frames(2);  // the start menu is up
    g.startFreeride();
    // A rope tree, and the truck 15 m before it, facing it.
    platform::GameObject* tree = nullptr;
    const glm::vec3 from = g.truckGO->transform().position();
    float best = std::numeric_limits<float>::max();
    for (platform::GameObject* t : g.scene().findAllWithTag("RopeTree")) {
        const float d = glm::distance(t->transform().position(), from);
        if (d > 30 && d < best) {
            best = d;
            tree = t;
        }
    }
    ASSERT_NE(tree, nullptr);
    const glm::vec3 at = tree->transform().position();
    standAt(g, at - glm::vec3(0, 0, 15));
    g.run(2);  // the camera follows

    g.press("CanAttach");
    platform::Input& input = g.ui->input();
    const glm::vec3 s = g.gameCamera->worldToScreenPoint(at + glm::vec3(0, 2, 0));
    input.touchBegin(7, {s.x, s.y});
    g.frames(1);
    input.touchEnd(7, {s.x, s.y});
    g.frames(1);
    ASSERT_TRUE(g.gm->winch->Attached()) << "the touch on the tree did not anchor the rope";
    EXPECT_FALSE(playing(g, Sounds::shared().winch)) << "attached, not pulling";

    const glm::vec2 drag =
        g.object("DragButton")->getComponent<platform::RectTransform>()->screenRect().centre();
    input.touchBegin(8, drag);
    g.run(1);
    EXPECT_TRUE(g.gm->winch->dragging());
    EXPECT_TRUE(playing(g, Sounds::shared().winch)) << "pulling";
    input.touchEnd(8, drag);
    g.frames(2);
    EXPECT_FALSE(playing(g, Sounds::shared().winch)) << "let go of the button";
}

// The forest is heard on the game screens and silenced on the menus and the result screens.
TEST(GameSounds, TheSceneryPlaysOnGameScreensOnly) {
    ShippedGame g;
    g.frames(2);
    loghaul::AudioMaster& audio = *loghaul::AudioMaster::instance;
    ASSERT_FALSE(audio.basesAudios.empty()) << "the level has no scenery sounds";
    auto all = [&](bool on) {
        for (auto& s : audio.basesAudios)
            if (!s || s->isPlaying() != on) return false;
        return true;
    };
    EXPECT_TRUE(all(false)) << "start menu";
    g.startFreeride();
    EXPECT_TRUE(all(true)) << "play";
    for (const auto& [state, on] : {std::pair{GameState::Pause, true}, std::pair{GameState::Play, true},
                                    std::pair{GameState::Lose, false}, std::pair{GameState::StartMenu, false},
                                    std::pair{GameState::LevelsMenu, true}}) {
        g.gm->ChangeGameState(state);
        g.frames(2);
        EXPECT_TRUE(all(on)) << "state " << static_cast<int>(state);
    }
    // Really mixed, not only flagged: a source of the scenery advances through its clip.
    const double t = audio.basesAudios[0]->time();
    g.frames(10);
    EXPECT_NE(audio.basesAudios[0]->time(), t);
}

// In a mud patch the truck throws mud from its wheels in dry weather; in the rain the wheels'
// own sprays throw it too.
TEST(GameSounds, TheTruckThrowsMudInAMudPatch) {
    ShippedGame g;
    g.frames(2);  // the start menu is up
    g.startFreeride();
    ASSERT_FALSE(g.gm->rain) << "the run's weather should start dry";
    ASSERT_GT(g.parts->mud->transform().childCount(), 0);
    // Into the first patch from 4 m short of its middle.
    platform::Transform* patch = g.parts->mud->transform().children().front();
    standAt(g, patch->position() - glm::vec3(0, 0, 4));
    g.drive(0.6f);
    int thrown = 0;
    for (int f = 0; f < 150 && thrown == 0; ++f) {
        g.frames(1);
        if (!g.gm->inDirt) continue;
        for (auto& e : g.parts->truck.dirtEmitters) thrown += e->particleCount();
    }
    EXPECT_TRUE(g.gm->inDirt) << "the truck never reached the mud";
    EXPECT_FALSE(g.gm->rain);
    EXPECT_GT(thrown, 0) << "no spray in the mud in dry weather";

    g.gm->rain = true;
    g.run(1);
    int fromWheels = 0;
    for (loghaul::Deformer* d : g.truckGO->getComponentsInChildren<loghaul::Deformer>())
        if (d->dirt) fromWheels += d->dirt->particleCount();
    EXPECT_GT(fromWheels, 0) << "the wheels throw nothing in the rain";
}
