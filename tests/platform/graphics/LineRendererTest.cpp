/*
 * Checks that a line's stored points are read as world or local coordinates depending on a flag,
 * and that bad indices are logged and leave the line unchanged.
 */
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/graphics/LineRenderer.h"

using namespace platform;

TEST(LineRenderer, LocalPointsFollowTheObject) {
    Engine engine;
    GameObject& o = engine.scene().create("Rope");
    o.transform().setPosition(glm::vec3(10, 0, 0));
    auto& line = o.addComponent<LineRenderer>();
    line.setPositionCount(2);
    line.setPosition(0, glm::vec3(0, 1, 0));
    line.setPosition(1, glm::vec3(0, 1, 5));
    EXPECT_EQ(line.worldPoints()[1], glm::vec3(0, 1, 5));
    // The stored points stay the same; the object's offset of 10 in x is now added when they are
    // read.
    line.useWorldSpace = false;
    EXPECT_EQ(line.worldPoints()[1], glm::vec3(10, 1, 5));
}

TEST(LineRenderer, OutOfRangeIndexIsLoggedNotWritten) {
    Engine engine;
    auto& line = engine.scene().create("Rope").addComponent<LineRenderer>();
    line.setPositionCount(2);
    Log::clear();
    // With two points the valid indices are 0 and 1, so this is one past the end.
    line.setPosition(2, glm::vec3(1));
    line.setPosition(-1, glm::vec3(1));
    EXPECT_EQ(line.positionCount(), 2);
    EXPECT_EQ(Log::count("out of range"), 2);
    EXPECT_EQ(line.position(5), glm::vec3(0));
}
