/*
 * Checks the singleton rule shared by UIMaster and MenuMaster: the first caller keeps the instance
 * and a later copy loses its whole object.
 */
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "ui/MenuMaster.h"
#include "ui/UIMaster.h"

using namespace loghaul;

namespace {

template <class T>
void secondCopyGoes() {
    platform::Engine engine;
    platform::GameObject& a = engine.scene().create("A");
    platform::GameObject& b = engine.scene().create("B");
    a.setActive(false);
    b.setActive(false);
    T& first = a.addComponent<T>();
    T& second = b.addComponent<T>();
    // Clears whatever is held so far, so that first.singleton() is the call that claims the
    // instance.
    T::instance = nullptr;
    first.singleton();
    second.singleton();
    EXPECT_EQ(T::instance, &first);
    engine.runFrame(0.02);
    EXPECT_TRUE(engine.scene().find("A", true));
    EXPECT_FALSE(engine.scene().find("B", true)) << "the second copy's object is destroyed";
    // A repeated call by the holder must not make it destroy itself.
    first.singleton();
    EXPECT_EQ(T::instance, &first);
}

TEST(UiSingleton, FirstCopyStaysAndASecondDestroysItsObject) {
    secondCopyGoes<UIMaster>();
    secondCopyGoes<MenuMaster>();
}

}  // namespace
