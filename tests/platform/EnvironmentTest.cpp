/*
 * Checks that environment variables can be set, read and removed through one wrapper, that a
 * missing variable differs from an empty one, and that malformed names or values are refused with
 * a logged error.
 */
#include "platform/util/Environment.h"

#include <gtest/gtest.h>

#include "platform/core/Log.h"

using namespace platform;

TEST(EnvironmentTest, SetGetAndUnset) {
    const std::string name = "LOGHAUL_TEST_VARIABLE";
    // Gives a known starting point, and shows that removing a variable succeeds even when it may
    // not exist.
    ASSERT_TRUE(Environment::unset(name));
    EXPECT_EQ(Environment::get(name), std::nullopt);
    ASSERT_TRUE(Environment::set(name, "yes"));
    EXPECT_EQ(Environment::get(name), "yes");
    ASSERT_TRUE(Environment::set(name, "a=b c"));
    EXPECT_EQ(Environment::get(name), "a=b c");
    ASSERT_TRUE(Environment::set(name, ""));
    EXPECT_EQ(Environment::get(name), "") << "an empty value is set, not missing";
    ASSERT_TRUE(Environment::unset(name));
    EXPECT_EQ(Environment::get(name), std::nullopt);
}

TEST(EnvironmentTest, ReadsWhatTheProcessWasStartedWith) {
    // Goes around the wrapper, so get must read the process environment and not just what set
    // stored.
    ASSERT_EQ(::setenv("LOGHAUL_TEST_INHERITED", "from outside", 1), 0);
    EXPECT_EQ(Environment::get("LOGHAUL_TEST_INHERITED"), "from outside");
    ::unsetenv("LOGHAUL_TEST_INHERITED");
}

TEST(EnvironmentTest, InvalidNamesAndValuesAreRefusedAndLogged) {
    // The explicit length 3 keeps the embedded null, which a plain literal would cut off. The last
    // case has a valid name, so only its value can cause the refusal.
    const std::pair<std::string, std::string> cases[] = {
        {"", "x"}, {"A=B", "x"}, {std::string("A\0B", 3), "x"}, {"LOGHAUL_OK_NAME", std::string("v\0w", 3)}};
    for (const auto& [name, value] : cases) {
        Log::clear();
        EXPECT_FALSE(Environment::set(name, value));
        EXPECT_TRUE(Log::contains("Cannot set the environment variable", LogLevel::Error));
        // A refused call leaves nothing behind, not even the part of the value before the null.
        EXPECT_EQ(Environment::get(name), std::nullopt);
    }
    EXPECT_FALSE(Environment::unset("A=B"));
}
