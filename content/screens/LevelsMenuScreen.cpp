/*
 * Builds the career level list: a centred grid with one numbered button per level. Each button
 * carries a LevelButton that gets its number, its text and a padlock, and a click is passed on to
 * that component's LoadLevel. Whether a level is locked is not decided here; the builder only
 * hands over the padlock. BACK returns to the mode menu through the Screens record.
 */
#include <string>

#include "content/screens/MenuScreens.h"
#include "content/screens/Screens.h"
#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "ui/ButtonMovement.h"
#include "ui/LevelButton.h"
#include "ui/Masters.h"

namespace loghaul::content {

namespace {

constexpr int kColumns = 5;
constexpr glm::vec2 kCell{150, 110};
constexpr glm::vec2 kGap{30, 26};

// A padlock drawn from two shapes: the shackle (a ring) above the body.
platform::GameObject& padlock(ScreenKit& k, platform::GameObject& button) {
    // None of the lock's parts takes touches, so a press on them is left to the button underneath.
    platform::GameObject& lock =
        k.panel(button, "Lock", {0.5f, 0.5f}, {0, -8}, {46, 36}, look::kPaper).gameObject();
    lock.getComponent<platform::Image>()->raycastTarget = false;
    platform::Image& shackle = k.panel(lock, "Shackle", {0.5f, 1}, {0, 22}, {34, 34}, {0, 0, 0, 0});
    shackle.sprite = "Circle";
    shackle.colour = look::kPaper;
    shackle.raycastTarget = false;
    // The ring is a smaller disc painted over a larger one, not a cut-out: (34 - 20) / 2 leaves a
    // band 7 wide. The disc's colour has to suit what lies behind it.
    platform::Image& hole =
        k.panel(shackle.gameObject(), "Hole", {0.5f, 0.5f}, {0, 0}, {20, 20}, look::kButton);
    hole.sprite = "Circle";
    hole.raycastTarget = false;
    platform::Image& keyhole = k.panel(lock, "Keyhole", {0.5f, 0.5f}, {0, 0}, {8, 14}, look::kInk);
    keyhole.raycastTarget = false;
    return lock;
}

}  // namespace

// A count of 0 gives an empty grid, with the title and BACK still in place.
void buildLevelsMenu(Screens& s, int levelCount) {
    ScreenKit& k = s.kit;
    platform::GameObject& root = k.screen(screen_names::LevelsMenu, layer::Menu);
    k.shade(root);
    k.label(root, "Title", "CAREER", {0.5f, 1}, {0, -70}, {700, 80}, look::kTitle).bold = true;

    // Rounds up, so a part-filled row counts: 7 levels give (7 + 4) / 5 = 2 rows, and 0 levels
    // give 0.
    const int rows = (levelCount + kColumns - 1) / kColumns;
    const float width = kColumns * kCell.x + (kColumns - 1) * kGap.x;
    // Gaps lie only between rows: two rows give 2 * 110 + 26 = 246. With no rows the sum is -26,
    // which is why the panel's height is held at 0 or more.
    const float height = static_cast<float>(rows) * kCell.y + static_cast<float>(rows - 1) * kGap.y;
    platform::GameObject& grid =
        k.panel(root, "LevelGrid", {0.5f, 0.5f}, {0, -10}, {width, std::max(height, 0.0f)}, {0, 0, 0, 0})
            .gameObject();
    grid.getComponent<platform::Image>()->raycastTarget = false;
    for (int i = 0; i < levelCount; ++i) {
        const int col = i % kColumns, row = i / kColumns;
        // Fills left to right, then downwards, with y falling: index 6 is column 1, row 1, at 180,
        // -136.
        const glm::vec2 pos{col * (kCell.x + kGap.x), -row * (kCell.y + kGap.y)};
        const std::string name = "LevelButton" + std::to_string(i + 1);
        platform::Button& b = k.button(grid, name, "", {0, 1}, {0, 0}, kCell, {}, look::kAccent, look::kInk);
        b.getComponent<platform::RectTransform>()->place({0, 1}, pos, kCell);
        b.colours.disabled = {0.45f, 0.45f, 0.45f, 1};
        // Only the first level takes the starting focus.
        b.defaultFocus = i == 0;
        platform::GameObject& o = b.gameObject();
        // The caption the kit made becomes the level number.
        auto* number = o.transform().child(0).gameObject().getComponent<platform::Text>();
        number->fontSize = 52;
        o.addComponent<ButtonMovement>();
        auto& lb = o.addComponent<LevelButton>();
        // Level numbers count from 1, the loop from 0.
        lb.levelNum = i + 1;
        lb.lvlText = number;
        lb.lockGO = &padlock(k, o);
        platform::Ref<LevelButton> ref = lb;
        b.onClick.add([ref] { ref->LoadLevel(); });
    }

    Screens* sp = &s;
    k.button(root, "BackToModeMenu", "BACK", {0, 0}, {24, 24}, {180, 70}, [sp] {
         sp->levelsMenu->setActive(false);
         sp->modeMenu->setActive(true);
         playButtonClick();
     }).backButton = true;
    addCashBox(k, root);
    root.setActive(false);
    s.levelsMenu = &root;
}

}  // namespace loghaul::content
