/*
 * Builds a map marker out of nested flat panels. The outermost panel is the ink outline and is the
 * one returned, so moving or hiding it takes the smaller faces inside along. Sizes and corner
 * radii are worked out from the one `size` argument, and the shape is chosen by the marker's kind.
 * No state is kept between calls.
 */
#include "content/MapMarkerWidgets.h"

#include <algorithm>

#include "content/screens/ScreenKit.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace loghaul::content {

namespace {

constexpr glm::vec4 kInk{0.05f, 0.05f, 0.05f, 1};
constexpr glm::vec4 kYellow{1.0f, 0.85f, 0.1f, 1};
constexpr glm::vec4 kWhite{1, 1, 1, 1};
constexpr glm::vec4 kOrange{1.0f, 0.5f, 0.05f, 1};
constexpr glm::vec4 kBlue{0.2f, 0.5f, 1.0f, 1};
constexpr glm::vec4 kViolet{0.75f, 0.3f, 0.95f, 1};
constexpr glm::vec4 kBrown{0.55f, 0.33f, 0.15f, 1};
constexpr glm::vec2 kMiddle{0.5f, 0.5f};

platform::Image& piece(ScreenKit& kit, platform::GameObject& parent, const std::string& name,
                       glm::vec2 anchor, glm::vec2 size, glm::vec4 colour) {
    platform::Image& i = kit.panel(parent, name, anchor, {0, 0}, size, colour);
    // Markers must not catch touches meant for what lies under them. Corners start square here,
    // and callers that want them round set the radius afterwards.
    i.raycastTarget = false;
    i.cornerRadius = 0;
    return i;
}

}  // namespace

platform::RectTransform& makeMapMarker(ScreenKit& kit, platform::GameObject& parent, const std::string& name,
                                       MarkerKind kind, float size) {
    // A fuel marker of size 10 is therefore a plain orange square, and one of size 14 also carries
    // its F.
    const bool letters = size >= 14;
    const glm::vec2 s(size);
    // A dark outline first, so each marker reads on both the bright map and its fog.
    platform::Image* body = nullptr;
    switch (kind) {
        case MarkerKind::CheckPoint: {
            body = &piece(kit, parent, name, kMiddle, s, kInk);
            // A radius of half the side turns a square into a circle. At size 20 the outline is 20
            // across with radius 10, the ring 16 with radius 8 and the hole 7 with radius 3.5.
            body->cornerRadius = size / 2;
            auto& ring = piece(kit, body->gameObject(), "Ring", kMiddle, s - 4.0f, kYellow);
            ring.cornerRadius = (size - 4) / 2;
            auto& hole = piece(kit, ring.gameObject(), "Hole", kMiddle, s * 0.35f, kInk);
            hole.cornerRadius = size * 0.175f;
            break;
        }
        case MarkerKind::Finish: {
            body = &piece(kit, parent, name, kMiddle, s, kInk);
            auto& face = piece(kit, body->gameObject(), "Face", kMiddle, s - 4.0f, kWhite);
            // Two ink quarters on opposite corners leave the white face showing in the other two.
            // At size 20 the face is 16 and each quarter 8.
            const glm::vec2 q = (s - 4.0f) / 2.0f;
            piece(kit, face.gameObject(), "A", {0, 1}, q, kInk);
            piece(kit, face.gameObject(), "B", {1, 0}, q, kInk);
            break;
        }
        case MarkerKind::Refuel:
        case MarkerKind::Repair: {
            body = &piece(kit, parent, name, kMiddle, s, kInk);
            body->cornerRadius = 3;
            auto& face = piece(kit, body->gameObject(), "Face", kMiddle, s - 4.0f,
                               kind == MarkerKind::Refuel ? kOrange : kBlue);
            face.cornerRadius = 2;
            if (letters)
                kit.caption(face.gameObject(), kind == MarkerKind::Refuel ? "F" : "+", size * 0.8f, kInk)
                    .raycastTarget = false;
            break;
        }
        case MarkerKind::Rescue: {
            body = &piece(kit, parent, name, kMiddle, s * 0.75f, kInk);
            // Turning the outline turns the face with it, as its child. The side is cut to three
            // quarters because a square is wider across its diagonal: size 20 gives a side of 15
            // and about 21 from tip to tip.
            body->transform().setLocalEulerAngles({0, 0, 45});
            piece(kit, body->gameObject(), "Face", kMiddle, s * 0.75f - 4.0f, kViolet);
            break;
        }
        case MarkerKind::Log: {
            // Never thinner than 6 units: a hairline bar reads as a road on the minimap.
            const glm::vec2 bar(size, std::max(size * 0.45f, 6.0f));
            body = &piece(kit, parent, name, kMiddle, bar, kInk);
            body->cornerRadius = bar.y * 0.4f;
            auto& face = piece(kit, body->gameObject(), "Face", kMiddle, bar - 3.0f, kBrown);
            face.cornerRadius = bar.y * 0.3f;
            break;
        }
    }
    // Each case above sets body, and a new MarkerKind needs a case that does so too.
    return body->rectTransform();
}

}  // namespace loghaul::content
