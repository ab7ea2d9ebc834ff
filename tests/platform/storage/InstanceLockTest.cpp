/*
 * Checks that a folder's InstanceLock has one holder at a time, that folders do not affect each
 * other, and that a refusal by a holder differs from a file error.
 */
#include "platform/storage/InstanceLock.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/support/TempFolder.h"

using platform::InstanceLock;

TEST(InstanceLock, OneHolderPerFolderUntilItLetsGo) {
    TempFolder a, b;
    InstanceLock::Result first = InstanceLock::acquire(a.path());
    ASSERT_TRUE(first.lock) << first.error;
    EXPECT_TRUE(first.error.empty()) << first.error;

    // flock is per open file: a second open in this very process is refused like another game.
    const InstanceLock::Result second = InstanceLock::acquire(a.path());
    EXPECT_FALSE(second.lock);
    EXPECT_TRUE(second.heldElsewhere);
    EXPECT_EQ(second.holder, static_cast<long>(getpid()));

    const InstanceLock::Result elsewhere = InstanceLock::acquire(b.path());
    EXPECT_TRUE(elsewhere.lock) << elsewhere.error;

    // Destroying the lock object frees the folder, so the same path can be acquired again.
    first.lock.reset();
    EXPECT_TRUE(InstanceLock::acquire(a.path()).lock);
}

TEST(InstanceLock, AFolderThatCannotHoldTheFileIsAnErrorNotAHolder) {
    TempFolder a;
    // The subfolder was not created, so opening the lock file fails and heldElsewhere must stay
    // false.
    const InstanceLock::Result r = InstanceLock::acquire(a / "missing");
    EXPECT_FALSE(r.lock);
    EXPECT_FALSE(r.heldElsewhere);
    EXPECT_NE(r.error.find("cannot open"), std::string::npos) << r.error;
}
