/*
 * Checks how scenario text becomes checked commands, in three stages. ScenarioScript turns source
 * text into numbered lines of words, ScenarioRunner compiles those lines as it is constructed, and
 * NumberTest reads a comparison from words and applies it to a measured value. The runner tests
 * look at errors() straight after construction and run no script, so the widgets, levels and files
 * they name need not exist. Mistakes come back as strings of the form "name:line: message", which
 * is why the tests match a prefix and a fragment, not whole texts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drivers/scenario/ScenarioRunner.h"
#include "drivers/scenario/ScenarioScript.h"
#include "drivers/scenario/ScenarioWords.h"

using namespace loghaul::content;

namespace {

using Words = std::vector<std::string>;

TEST(ScenarioScript, SplitsLinesIntoWordsWithQuotesAndSkipsCommentsAndBlanks) {
    // The comment and the blank line come first on purpose, so that a parser counting only the
    // lines it keeps would give wrong numbers. One line ends in a carriage return as well, as a
    // file saved on Windows would.
    const ScenarioScript s = ScenarioScript::parse(
        "# a comment\n"
        "\n"
        "press OpenLevelsMenu\n"
        "   expect text TutorialText \"two words\"  \r\n"
        "expect text Label \"say \\\"hi\\\" \\\\ bye\"\n"
        "echo # not a comment here\n",
        "f.scn");
    ASSERT_TRUE(s.errors.empty());
    ASSERT_EQ(s.lines.size(), 4u);
    // Numbers count source lines, skipped ones included: the comment is 1, the blank is 2, so the
    // first command is 3.
    EXPECT_EQ(s.lines[0].number, 3);
    EXPECT_EQ(s.lines[0].words, (Words{"press", "OpenLevelsMenu"}));
    // Leading and trailing spaces and the carriage return leave no trace, and the quotes make "two
    // words" a single word without staying in it.
    EXPECT_EQ(s.lines[1].words, (Words{"expect", "text", "TutorialText", "two words"}));
    // After C++ unescaping the script holds backslash-quote pairs and a double backslash. Inside
    // quotes each pair yields its second character, so the word has plain quotes and one
    // backslash.
    EXPECT_EQ(s.lines[2].words, (Words{"expect", "text", "Label", "say \"hi\" \\ bye"}));
    // A # that follows another word is an ordinary word; the skipped comment above has it at the
    // start of its line.
    EXPECT_EQ(s.lines[3].words, (Words{"echo", "#", "not", "a", "comment", "here"}));
}

TEST(ScenarioScript, AnUnreadableFileIsOneError) {
    const ScenarioScript s = ScenarioScript::load("/nonexistent/dir/none.scn");
    // A failed load is reported through the same errors list as a bad line, so a caller has one
    // place to look.
    ASSERT_EQ(s.errors.size(), 1u);
    EXPECT_NE(s.errors[0].find("cannot be read"), std::string::npos);
}

// Each bad line is reported with its number and what is wrong, in line order, before anything runs.
TEST(ScenarioRunner, ReportsEveryMistakeWithItsLine) {
    // The message is a fragment to be found within the error, not the full text.
    struct Case {
        std::string line;
        std::string message;
    };
    // Each entry must give exactly one error, because errors are paired with cases by index. Do
    // not add a quit here: the valid and invalid lines after it would then be reported for coming
    // after quit.
    const std::vector<Case> cases = {
        {"jump 3", "unknown command 'jump'"},
        {"frames", "missing frame count"},
        {"frames 1.5", "frame count must be a whole number"},
        {"wait -1", "wait needs 0 to 86400 seconds"},
        {"press", "missing widget name"},
        {"press A B", "unexpected 'B'"},
        {"drive throttle 2", "throttle must lie from 0 to 1"},
        {"drive speed 1", "drive control must be one of"},
        {"gear N", "gear must be one of D, R"},
        {"axis RotationStickHor x", "axis value must be a number"},
        {"set level 0 Open", "level number must be a whole number from 1"},
        {"set level 2 Locked", "level state must be one of Close, Open, Clear"},
        {"set setting k bool 1", "setting type must be one of int, float, string"},
        {"expect", "missing what to check"},
        {"expect colour red", "unknown subject 'colour'"},
        {"expect state Flying", "state must be one of"},
        {"expect gold lots", "gold value must be a number"},
        {"expect file ../escape exists", "may not leave the data folder"},
        {"expect file /etc/passwd exists", "relative to the data folder"},
        {"until state Play", "until needs a condition and 'within SECONDS'"},
        {"teleport 1 2", "missing z"},
        {"expect text \"open", "a quoted word is not closed"},
        {"teleport 1 2 3 90 5", "missing roll"},
        {"teleport 1 2 3 90 5 6 7", "unexpected '7'"},
        {"press A force B", "unexpected 'B'"},
        {"key", "missing key name"},
        {"key Hyper", "unknown key 'Hyper'"},
        {"key W x", "seconds must be a number"},
        {"key W -1", "key needs 0 to 86400 seconds"},
        {"log", "missing where to put the log"},
        {"log truck", "where to put the log must be one of bed, grapple"},
        {"log bed 2", "unexpected '2'"},
        {"expect time-scale", "missing time-scale value"},
        {"expect grapple full", "grapple must be one of holding, empty"},
        {"expect legacy-state Run", "legacy-state must be one of Play, Pause, Win, Lose"},
    };
    std::string source;
    // One case per line with no header, so case k stands on source line k + 1.
    for (const Case& c : cases) source += c.line + "\n";
    ScenarioRunner runner(ScenarioScript::parse(source, "bad.scn"));
    // Stops the test on a mismatch, since the loop below would otherwise index past the errors or
    // pair them with the wrong cases.
    ASSERT_EQ(runner.errors().size(), cases.size());
    for (size_t k = 0; k < cases.size(); ++k) {
        const std::string& e = runner.errors()[k];
        // rfind with position 0 can match only at the start, which makes this a prefix test. For k
        // = 0 the error must begin with "bad.scn:1: ".
        EXPECT_EQ(e.rfind("bad.scn:" + std::to_string(k + 1) + ": ", 0), 0u) << e;
        EXPECT_NE(e.find(cases[k].message), std::string::npos) << cases[k].line << " gave: " << e;
    }
}

TEST(ScenarioRunner, AcceptsEveryDocumentedForm) {
    // The quit has to stay near the end, since after it just the data folder's files and settings,
    // and echo, are still accepted. New forms that need a running game belong above it.
    const std::string source =
        "frames 10\nwait 0.5\nuntil state Play within 3\npress CloseTutorial until state Play\n"
        "press OpenLevelsMenu\ntouch 640 360\ntap 10 20\nhold Gas\nrelease Gas\n"
        "drive throttle 1 brake 0 steer -0.5 handbrake off\ndrive player\ngear R\n"
        "axis RotationStickHor -1\nslider Boom1Slider 0.8\nslider Boom1Slider release\n"
        "set fuel 50\nset durability 20\nset gold 100\nset level 3 Open\n"
        "set setting a int 1\nset setting b float 0.5\nset setting c string \"x y\"\ndelete setting a\n"
        "teleport 1 2 3\nteleport 1 2 3 90\nteleport spawn 2\nteleport checkpoint 4\nteleport target\n"
        "print position\nprint buttons\nprint gold\necho hello there\n"
        "expect state Win\nexpect mode FREERIDE\nexpect level 2 Clear\nexpect current-level 3\n"
        "expect gold >= 100\nexpect fuel < 50\nexpect durability != 0\nexpect speed <= 3\nexpect crashes 0\n"
        "expect logs > 1\nexpect timer > 0\nexpect distance spawn 3 < 8\nexpect distance checkpoint 2 < 8\n"
        "expect distance target < 5\nexpect distance 1 2 3 < 5\nexpect gear D\nexpect target none\n"
        "expect text A \"b\"\nexpect text A contains \"b\"\nexpect active A\nexpect inactive A\n"
        "expect missing A\nexpect pressable A\nexpect not pressable A\nexpect setting k exists\n"
        "expect setting k missing\nexpect setting k = 3\nexpect setting k != x\nexpect setting k > 2\n"
        "expect file GameData.dat exists\nexpect file sub/x.dat missing\n"
        "teleport 1 2 3 90 10 -20\npress UpgradeEngine force\nkey Escape\nkey W 2.5\nlog bed\nlog grapple\n"
        "expect time-scale 0\nuntil time-scale > 0 within 2\nexpect grapple holding\nexpect scene \"menu\"\n"
        "expect legacy-state Pause\nprint time-scale\n"
        "quit\nexpect file GameData.dat exists\nexpect setting gold = 5\nprint setting gold\necho done\n";
    ScenarioRunner runner(ScenarioScript::parse(source, "ok.scn"));
    // Adds one failure per error instead of stopping at the first, so a single run names all the
    // refused lines.
    for (const std::string& e : runner.errors()) ADD_FAILURE() << e;
}

TEST(ScenarioRunner, AfterQuitOnlyTheDataFolderCanBeChecked) {
    ScenarioRunner runner(ScenarioScript::parse("quit\nexpect gold 5\nframes 1\n", "q.scn"));
    ASSERT_EQ(runner.errors().size(), 2u);
    EXPECT_NE(runner.errors()[0].find("q.scn:2: after quit"), std::string::npos);
    EXPECT_NE(runner.errors()[1].find("q.scn:3: after quit"), std::string::npos);
}

// With --legacy the scenes are the legacy flow's: a line that needs the current game is a mistake of
// the file, found before boot; what works on any scene compiles as with the game.
TEST(ScenarioRunner, WithTheLegacyFlowOnlyLinesForAnySceneCompile) {
    // These lines must be correct in syntax, which the last check of this test proves. The need
    // for the game also has to be noticed inside a "not" and inside the "until" part of a press.
    const std::vector<std::string> gameLines = {"expect gold 0",
                                                "expect not state Play",
                                                "until speed > 3 within 2",
                                                "print position",
                                                "drive throttle 1",
                                                "gear R",
                                                "teleport 1 2 3",
                                                "log bed",
                                                "set gold 5",
                                                "set level 2 Open",
                                                "press A until logs 2",
                                                "expect grapple empty",
                                                "expect distance target < 2"};
    const std::string anyScene =
        "frames 2\nwait 1\npress PlayButton\npress Level1 force\ntouch 1 2\ntap 1 2\nhold A\nrelease A\n"
        "key Escape\nslider S 0.5\naxis RotationStickHor 1\nset setting k int 1\ndelete setting k\n"
        "expect text Title \"x\"\nexpect active A\nexpect pressable A\nexpect setting k exists\n"
        "expect time-scale 1\nexpect scene \"game\"\nexpect legacy-state Win\nuntil legacy-state Win within "
        "1\n"
        "print buttons\necho hi\nquit\nexpect file x exists\n";
    // The second argument picks the flow the lines are compiled for; the last check below leaves
    // it out and gets the game's own.
    ScenarioRunner accepted(ScenarioScript::parse(anyScene, "legacy.scn"), ScenarioFlow::Legacy);
    for (const std::string& e : accepted.errors()) ADD_FAILURE() << e;

    std::string source;
    for (const std::string& l : gameLines) source += l + "\n";
    ScenarioRunner refused(ScenarioScript::parse(source, "legacy.scn"), ScenarioFlow::Legacy);
    // One error per line, so a line that slipped through would show here before the messages are
    // compared.
    ASSERT_EQ(refused.errors().size(), gameLines.size());
    for (size_t k = 0; k < gameLines.size(); ++k)
        EXPECT_NE(refused.errors()[k].find("needs the current game"), std::string::npos)
            << refused.errors()[k];
    // The same source compiles without error in the default flow, so the refusals above are due to
    // the flow and not to a typing mistake in the list.
    EXPECT_TRUE(ScenarioRunner(ScenarioScript::parse(source, "game.scn")).errors().empty())
        << "the game's own flow takes them all";
}

TEST(NumberTest, ComparesWithinATolerance) {
    struct Case {
        std::string op;
        // value is the number written in the script and actual the measured one: "<" with 5 and
        // 4.99 asks whether 4.99 is below 5.
        double value, actual;
        bool holds;
    };
    // The cases place the tolerance between 0.005 and 0.02: 100.004 equals 100 but 100.02 does
    // not, and 0.005 does not count as different from 0. It widens "<=" and ">=" too, so 5.005
    // passes "<= 5", while an exact 5 still fails "< 5".
    const std::vector<Case> cases = {
        {"=", 100, 100.004, true}, {"=", 100, 100.02, false}, {"!=", 0, 0.005, false}, {"!=", 0, 1, true},
        {"<", 5, 4.99, true},      {"<", 5, 5, false},        {"<=", 5, 5.005, true},  {">", 5, 5, false},
        {">=", 5, 4.995, true},    {">=", 5, 4.9, false},
    };
    for (const Case& c : cases) {
        // The value passes through text, as it would from a script, so format and read must agree
        // on the number.
        std::vector<std::string> words{c.op, ScenarioWords::format(c.value)};
        ScenarioWords w(words, 0);
        const NumberTest t = NumberTest::read(w, "value");
        EXPECT_EQ(t.holds(c.actual), c.holds) << c.op << " " << c.value << " against " << c.actual;
    }
    std::vector<std::string> bare{"7"};
    ScenarioWords w(bare, 0);
    EXPECT_EQ(NumberTest::read(w, "value").op, "=") << "an operator left out means =";
}

}  // namespace
