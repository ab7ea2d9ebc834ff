/*
 * Checks how a Tutorial steps through a list of messages, watching the text field, the current
 * index and hasNextMessage(). UpdateTutorText loads a list and shows its first entry, and
 * NextMessage moves on until the last one. The fixture supplies just a panel and a text field, and
 * no frames are run, so the effects must be immediate.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/ui/Text.h"
#include "ui/Tutorial.h"

using namespace loghaul;
using namespace platform;

namespace {

class UiTutorialTest : public testing::Test {
  protected:
    UiTutorialTest() {
        GameObject& panel = engine.scene().create("TutorialPanel");
        tutorial = &panel.addComponent<Tutorial>();
        tutorial->textField = &engine.scene().create("Text", &panel.transform()).addComponent<Text>();
    }
    const std::string& shown() const { return tutorial->textField->text; }
    Engine engine;
    Tutorial* tutorial = nullptr;
};

TEST_F(UiTutorialTest, PagesThroughTheListAndStopsAtTheLastMessage) {
    tutorial->UpdateTutorText({"one", "two", "three"});
    EXPECT_EQ(shown(), "one");
    EXPECT_EQ(tutorial->currentMessage, 0);
    // Text and index expected after each NextMessage. The repeated last row shows that further
    // calls neither run past index 2 nor wrap round to 0.
    const std::vector<std::pair<std::string, int>> pages = {
        {"two", 1}, {"three", 2}, {"three", 2}, {"three", 2}};
    for (const auto& [text, index] : pages) {
        EXPECT_TRUE(tutorial->hasNextMessage() || index == 2);
        tutorial->NextMessage();
        EXPECT_EQ(shown(), text);
        EXPECT_EQ(tutorial->currentMessage, index);
    }
    EXPECT_FALSE(tutorial->hasNextMessage());
}

TEST_F(UiTutorialTest, NewListStartsAgainFromItsFirstMessage) {
    tutorial->UpdateTutorText({"a", "b"});
    tutorial->NextMessage();
    tutorial->UpdateTutorText({"level 3: load four logs"});
    EXPECT_EQ(shown(), "level 3: load four logs");
    EXPECT_EQ(tutorial->currentMessage, 0);
    EXPECT_FALSE(tutorial->hasNextMessage()) << "a one-message tutorial closes straight away";
    tutorial->NextMessage();
    EXPECT_EQ(shown(), "level 3: load four logs");
}

TEST_F(UiTutorialTest, EmptyListShowsNothingAndSaysSo) {
    Log::clear();
    // A message is shown first so that the empty text below proves the old one was cleared.
    tutorial->UpdateTutorText({"x"});
    tutorial->UpdateTutorText({});
    EXPECT_EQ(shown(), "");
    EXPECT_FALSE(tutorial->hasNextMessage());
    tutorial->NextMessage();
    // With no messages the index must stay at 0 and not advance past the empty list.
    EXPECT_EQ(tutorial->currentMessage, 0);
    EXPECT_TRUE(Log::contains("empty message list", LogLevel::Warning));
}

}  // namespace
