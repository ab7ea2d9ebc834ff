#pragma once

#include <functional>
#include <map>
#include <string>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace platform {
class Scene;
}

namespace loghaul::content {

// The look shared by every screen: designed on the 1280 x 720 reference canvas, which the canvas
// scales to the window (1.5 at 1920 x 1080), so sizes below are reference units.
namespace look {
inline constexpr glm::vec4 kShade{0.03f, 0.04f, 0.05f, 0.72f};   // behind a menu
inline constexpr glm::vec4 kPanel{0.09f, 0.10f, 0.11f, 0.92f};   // a box of text or buttons
inline constexpr glm::vec4 kDialog{0.11f, 0.12f, 0.13f, 1.0f};   // a window over another screen
inline constexpr glm::vec4 kAccent{0.95f, 0.56f, 0.12f, 1.0f};   // the main action
inline constexpr glm::vec4 kButton{0.24f, 0.27f, 0.30f, 0.96f};  // other actions
inline constexpr glm::vec4 kGood{0.27f, 0.62f, 0.29f, 1.0f};
inline constexpr glm::vec4 kBad{0.72f, 0.20f, 0.17f, 1.0f};
inline constexpr glm::vec4 kInk{0.07f, 0.07f, 0.08f, 1.0f};    // text on light buttons
inline constexpr glm::vec4 kPaper{0.97f, 0.96f, 0.93f, 1.0f};  // text on dark
inline constexpr glm::vec4 kHudButton{0.10f, 0.11f, 0.12f, 0.62f};
inline constexpr float kTitle = 64;
inline constexpr float kHeading = 40;
inline constexpr float kBody = 28;
inline constexpr float kSmall = 22;
inline constexpr float kCorner = 12;
}  // namespace look

// Builds widgets on one screen and keeps every button it made by object name, so the game's
// wiring and the scenario runner find them. Positions: an anchor-and-pivot point of the parent
// ({0,0} bottom-left .. {1,1} top-right) and an offset from it.
class ScreenKit {
  public:
    explicit ScreenKit(platform::Scene& scene) : scene_(scene) {}

    platform::Scene& scene() const { return scene_; }

    // A root canvas filling the window, drawn in `sortOrder`. `room` is the least canvas space its
    // layout needs (reference units): the interface scale stops growing it beyond that.
    platform::GameObject& screen(const std::string& name, int sortOrder, glm::vec2 room = kFullRoom);
    static constexpr glm::vec2 kFullRoom{1280, 720};
    // A full-window tint (catches pointers, so nothing below a menu is pressed through it).
    platform::Image& shade(platform::GameObject& parent, glm::vec4 colour = look::kShade);
    platform::Image& panel(platform::GameObject& parent, const std::string& name, glm::vec2 anchor,
                           glm::vec2 pos, glm::vec2 size, glm::vec4 colour = look::kPanel);
    platform::Text& label(platform::GameObject& parent, const std::string& name, const std::string& text,
                          glm::vec2 anchor, glm::vec2 pos, glm::vec2 size, float fontSize = look::kBody,
                          glm::vec4 colour = look::kPaper);
    // A label filling its parent, centred.
    platform::Text& caption(platform::GameObject& parent, const std::string& text,
                            float fontSize = look::kBody, glm::vec4 colour = look::kPaper);
    // A button with a centred caption (its first child, the label); `onClick` may be empty.
    platform::Button& button(platform::GameObject& parent, const std::string& name, const std::string& text,
                             glm::vec2 anchor, glm::vec2 pos, glm::vec2 size, std::function<void()> onClick,
                             glm::vec4 colour = look::kButton, glm::vec4 textColour = look::kPaper);

    // Every button made so far, by name (a name used on several screens: the last one made).
    const std::multimap<std::string, platform::Ref<platform::Button>>& buttons() const { return buttons_; }

  private:
    platform::Scene& scene_;
    std::multimap<std::string, platform::Ref<platform::Button>> buttons_;
};

}  // namespace loghaul::content
