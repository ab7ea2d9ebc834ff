#pragma once

#include <vector>

#include "platform/audio/AudioClip.h"

namespace loghaul {

// The game's sounds, all synthesised (no sound files ship with the game). Loops
// (the two music tracks, hydraulics, mud, engine, winch, the forest) join end to start without a
// seam; the others are one-shots that start and end in silence.
struct Sounds {
    static constexpr int kSampleRate = 22050;

    platform::AudioClipPtr menuMusic;      // calm, major key, loops
    platform::AudioClipPtr levelMusic;     // driving, minor key, drums, loops
    platform::AudioClipPtr levelComplete;  // rising major jingle
    platform::AudioClipPtr levelFailed;    // falling jingle
    platform::AudioClipPtr buttonClick;
    platform::AudioClipPtr gearShift;
    platform::AudioClipPtr horn;           // a steady blast; a held horn replays it
    platform::AudioClipPtr hydraulicsHum;  // crane, loops
    platform::AudioClipPtr mudSquelch;     // loops
    platform::AudioClipPtr treeCrack;
    platform::AudioClipPtr engine;  // diesel idle, loops; played faster as the engine speeds up
    platform::AudioClipPtr refuel;
    platform::AudioClipPtr repair;
    platform::AudioClipPtr winch;        // motor and ratchet, loops
    platform::AudioClipPtr forestWind;   // the scenery: wind in the trees, loops
    platform::AudioClipPtr forestBirds;  // the scenery: birdsong over rustling leaves, loops

    // Builds every clip now; the same every time.
    static Sounds build();
    // The game's set, once per process. Its clips are deferred: a background thread started here
    // makes them in the order the game first needs them, and a clip played before it gets there is
    // made by the player (AudioClip::tryPrepare), so start-up never waits for the synthesis. The
    // samples are those of build().
    static const Sounds& shared();

    // Every clip, in the background thread's order.
    std::vector<platform::AudioClipPtr> all() const;

    static platform::AudioClipPtr makeMenuMusic();
    static platform::AudioClipPtr makeLevelMusic();
    static platform::AudioClipPtr makeLevelComplete();
    static platform::AudioClipPtr makeLevelFailed();
    static platform::AudioClipPtr makeButtonClick();
    static platform::AudioClipPtr makeGearShift();
    static platform::AudioClipPtr makeHorn();
    static platform::AudioClipPtr makeHydraulicsHum();
    static platform::AudioClipPtr makeMudSquelch();
    static platform::AudioClipPtr makeTreeCrack();
    static platform::AudioClipPtr makeEngine();
    static platform::AudioClipPtr makeRefuel();
    static platform::AudioClipPtr makeRepair();
    static platform::AudioClipPtr makeWinch();
    static platform::AudioClipPtr makeForestWind();
    static platform::AudioClipPtr makeForestBirds();
};

}  // namespace loghaul
