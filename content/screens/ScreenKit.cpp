/*
 * Creates UI objects in a platform scene and sets up their components: a root canvas first, then
 * images, texts and buttons parented under it. The larger widgets are built from the smaller ones:
 * a button is a panel with a caption inside it and a Button component on the panel's own object.
 * Callers get a reference to the new component and can adjust it afterwards. Buttons are also
 * recorded by name in buttons_, where Screens::button looks them up.
 */
#include "content/screens/ScreenKit.h"

#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace loghaul::content {

using platform::GameObject;

GameObject& ScreenKit::screen(const std::string& name, int sortOrder, glm::vec2 room) {
    GameObject& root = scene_.create(name);
    auto& canvas = root.addComponent<platform::Canvas>();
    canvas.sortOrder = sortOrder;
    canvas.referenceResolution = {1280, 720};
    canvas.matchWidthOrHeight = 0.5f;
    // Whatever the window's shape and the interface size, the layout gets the room it was made in.
    canvas.minimumSize = room;
    return root;
}

platform::Image& ScreenKit::shade(GameObject& parent, glm::vec4 colour) {
    GameObject& o = scene_.create("Shade", &parent.transform());
    auto& image = o.addComponent<platform::Image>();
    image.colour = colour;
    image.rectTransform().stretch();
    return image;
}

platform::Image& ScreenKit::panel(GameObject& parent, const std::string& name, glm::vec2 anchor,
                                  glm::vec2 pos, glm::vec2 size, glm::vec4 colour) {
    GameObject& o = scene_.create(name, &parent.transform());
    auto& image = o.addComponent<platform::Image>();
    image.colour = colour;
    image.cornerRadius = look::kCorner;
    image.rectTransform().place(anchor, pos, size);
    return image;
}

platform::Text& ScreenKit::label(GameObject& parent, const std::string& name, const std::string& text,
                                 glm::vec2 anchor, glm::vec2 pos, glm::vec2 size, float fontSize,
                                 glm::vec4 colour) {
    GameObject& o = scene_.create(name, &parent.transform());
    auto& t = o.addComponent<platform::Text>();
    t.text = text;
    t.fontSize = fontSize;
    t.colour = colour;
    t.horizontal = platform::TextHAlign::Centre;
    t.vertical = platform::TextVAlign::Middle;
    t.shrinkToFit = true;
    // Text lets pointers through; a caption covers nearly all of its button and would otherwise
    // take the press meant for the background.
    t.raycastTarget = false;
    t.rectTransform().place(anchor, pos, size);
    return t;
}

platform::Text& ScreenKit::caption(GameObject& parent, const std::string& text, float fontSize,
                                   glm::vec4 colour) {
    // The zero position and size do not last: stretch() below ties the text to the parent's edges
    // instead, 8 and 4 units in.
    platform::Text& t = label(parent, "Label", text, {0.5f, 0.5f}, {0, 0}, {0, 0}, fontSize, colour);
    t.bold = true;
    t.rectTransform().stretch(8, 4, 8, 4);
    return t;
}

platform::Button& ScreenKit::button(GameObject& parent, const std::string& name, const std::string& text,
                                    glm::vec2 anchor, glm::vec2 pos, glm::vec2 size,
                                    std::function<void()> onClick, glm::vec4 colour, glm::vec4 textColour) {
    platform::Image& background = panel(parent, name, anchor, pos, size, colour);
    GameObject& o = background.gameObject();
    // The height picks the type size: a 70 unit button gets 28, a 40 unit one 22.
    caption(o, text, size.y >= 70 ? look::kBody : look::kSmall, textColour);
    auto& b = o.addComponent<platform::Button>();
    b.targetGraphic = &background;
    if (onClick) b.onClick.add(std::move(onClick));
    // The multimap keeps buttons of the same name side by side, so a second "OpenSettings" does
    // not displace the first.
    buttons_.emplace(name, platform::Ref<platform::Button>(b));
    return b;
}

}  // namespace loghaul::content
