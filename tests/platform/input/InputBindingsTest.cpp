/*
 * Checks the table of named axes and buttons, each with its list of input sources, and its text
 * form. Most tests build a table, write it with toString(), read it into a second one with
 * fromString() and compare. The others feed bad names, unknown sources and damaged lines, which
 * must be refused or skipped without losing the good entries.
 */
#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/input/InputBindings.h"

using namespace platform;

namespace {

// Covers keys, inverted sources, pad axes, pad buttons and an axis with no sources, so the round
// trip passes through each of these forms.
InputBindings sample() {
    InputBindings b;
    b.bindAxis("Throttle", {InputSource::key(Key::Up), InputSource::key(Key::W),
                            InputSource::key(Key::Down, true), InputSource::pad(GamepadAxis::RightTrigger),
                            InputSource::pad(GamepadAxis::LeftTrigger, true)});
    b.bindAxis("Steer", {InputSource::key(Key::D), InputSource::key(Key::A, true),
                         InputSource::pad(GamepadAxis::LeftX)});
    b.bindButton("Horn", {InputSource::key(Key::H), InputSource::pad(GamepadButton::Y)});
    b.bindButton("Pause", {InputSource::key(Key::Escape), InputSource::key(Key::Back),
                           InputSource::pad(GamepadButton::Start)});
    b.bindAxis("Empty", {});
    return b;
}

TEST(InputBindingsTest, TextFormIsReadable) {
    const std::string text = sample().toString();
    // A leading minus marks an inverted source. Searching for the newline as well proves that
    // nothing follows the last source.
    EXPECT_NE(text.find("axis Throttle = Key.Up, Key.W, -Key.Down, Pad.RightTrigger, -Pad.LeftTrigger\n"),
              std::string::npos);
    EXPECT_NE(text.find("button Horn = Key.H, Pad.Y\n"), std::string::npos);
}

TEST(InputBindingsTest, RoundTripsThroughText) {
    const InputBindings a = sample();
    InputBindings b;
    ASSERT_TRUE(b.fromString(a.toString()));
    EXPECT_EQ(a, b);
    EXPECT_EQ(b.toString(), a.toString());
}

TEST(InputBindingsTest, EverySourceNameRoundTrips) {
    // Even key values are made inverted, so the loop parses names both with and without the minus.
    for (int k = 1; k < static_cast<int>(Key::Count); ++k) {
        const InputSource s = InputSource::key(static_cast<Key>(k), k % 2 == 0);
        EXPECT_EQ(InputSource::parse(s.toString()), s) << s.toString();
    }
    for (int b = 0; b < static_cast<int>(GamepadButton::Count); ++b) {
        const InputSource s = InputSource::pad(static_cast<GamepadButton>(b));
        EXPECT_EQ(InputSource::parse(s.toString()), s) << s.toString();
    }
    for (int a = 0; a < static_cast<int>(GamepadAxis::Count); ++a) {
        const InputSource s = InputSource::pad(static_cast<GamepadAxis>(a), true);
        EXPECT_EQ(InputSource::parse(s.toString()), s) << s.toString();
    }
    EXPECT_FALSE(InputSource::parse("Key.Unknown"));
    EXPECT_FALSE(InputSource::parse("Key."));
    EXPECT_FALSE(InputSource::parse("Pad.Z"));
}

TEST(InputBindingsTest, RemapThenRoundTrip) {
    InputBindings a = sample();
    EXPECT_TRUE(a.rebind("Horn", InputSource::key(Key::H), InputSource::key(Key::G)));
    // The same call fails the second time because Key.H is no longer among the sources of Horn.
    EXPECT_FALSE(a.rebind("Horn", InputSource::key(Key::H), InputSource::key(Key::G)));
    EXPECT_FALSE(a.rebind("Nothing", InputSource::key(Key::H), InputSource::key(Key::G)));
    EXPECT_TRUE(a.add(InputBindings::Kind::Button, "Horn", InputSource::pad(GamepadButton::LeftStick)));
    a.remove("Steer");
    InputBindings b;
    ASSERT_TRUE(b.fromString(a.toString()));
    // rebind() puts G in the place H had, while add() appends, so the order is G, Y, LeftStick.
    EXPECT_EQ(b.find("Horn")->sources,
              (std::vector<InputSource>{InputSource::key(Key::G), InputSource::pad(GamepadButton::Y),
                                        InputSource::pad(GamepadButton::LeftStick)}));
    EXPECT_EQ(b.find("Steer"), nullptr);
}

TEST(InputBindingsTest, BadNamesAreRefused) {
    InputBindings b;
    Log::clear();
    EXPECT_FALSE(b.bindAxis("a=b", {}));
    EXPECT_FALSE(b.bindAxis("", {}));
    EXPECT_FALSE(b.bindButton(" padded", {}));
    EXPECT_TRUE(Log::contains("binding name", LogLevel::Error));
    EXPECT_TRUE(b.all().empty());
}

TEST(InputBindingsTest, DamagedLinesAreLoggedAndSkippedTheRestKept) {
    InputBindings b;
    Log::clear();
    // Also holds a comment, a CRLF ending, an empty line and a last line without a newline, none
    // of which counts as damage.
    const bool ok = b.fromString(
        "# a comment\n"
        "axis Steer = Key.D, -Key.A\r\n"
        "button Horn = Key.H, Key.Banana\n"
        "wheel Spin = Key.S\n"
        "button NoEquals Key.S\n"
        "button Steer = Key.X\n"
        "\n"
        "button Lights = Key.L");
    EXPECT_FALSE(ok);
    // Horn is dropped whole although its Key.H is valid; one unknown source spoils the line.
    ASSERT_EQ(b.all().size(), 2u);
    EXPECT_EQ(b.all()[0].name, "Steer");
    EXPECT_EQ(b.all()[0].sources.size(), 2u);
    EXPECT_EQ(b.all()[1].name, "Lights");
    // The four are the unknown key, the unknown kind "wheel", the missing equals sign, and the
    // button that reuses the name of the axis Steer.
    EXPECT_EQ(Log::count("Input bindings line"), 4);
    EXPECT_TRUE(Log::contains("Key.Banana", LogLevel::Warning));
}

}  // namespace
