#pragma once

#include <cstdint>
#include <map>
#include <set>

#include <glm/vec2.hpp>

#include "platform/core/Event.h"
#include "platform/input/InputCodes.h"

// SDL's own types, declared as SDL declares them: the header needs no SDL include, so the game
// above the engine never sees SDL.
struct SDL_Window;
union SDL_Event;
struct _SDL_GameController;

namespace platform {

class Input;

// Feeds the input service from SDL2 events: keyboard (by scancode, so keys keep their place on any
// layout), mouse (left button as finger 0, SDL's touch-emulated mouse events dropped), touch
// fingers (given small ids from 1), game controllers through SDL's mapping (opened as they are
// plugged in), window resizes, the window's keyboard focus and the quit request. Window coordinates become
// pixels of the drawable with the origin bottom-left.
class SdlInputSource {
  public:
    explicit SdlInputSource(Input& input, SDL_Window* window = nullptr);
    ~SdlInputSource();
    SdlInputSource(const SdlInputSource&) = delete;
    SdlInputSource& operator=(const SdlInputSource&) = delete;

    // Starts SDL's game-controller subsystem and opens the controllers already plugged in; false
    // (logged) when SDL refuses, and the rest still works.
    bool startControllers();
    // Handles every waiting SDL event.
    void pump();
    // Handles one event; returns whether it was an input event this source uses.
    bool handle(const SDL_Event& e);

    Event<> onQuit;
    Event<int, int> onResize;  // new drawable size in pixels
    bool quitRequested() const { return quit_; }

    // An SDL_Scancode.
    static Key keyFromScancode(int scancode);

  private:
    glm::vec2 toPixels(float windowX, float windowY) const;
    glm::vec2 fingerToPixels(float x, float y) const;
    int padFor(std::int32_t joystickId);
    void openController(int deviceIndex);
    void releaseKeys();
    void refreshScreenSize(int w, int h);

    Input& input_;
    SDL_Window* window_;
    // By SDL_FingerID and SDL_JoystickID.
    std::map<std::int64_t, int> fingers_;
    std::map<std::int32_t, int> pads_;
    std::map<std::int32_t, _SDL_GameController*> controllers_;
    std::set<Key> heldKeys_;
    bool controllersStarted_ = false;
    bool quit_ = false;
};

}  // namespace platform
