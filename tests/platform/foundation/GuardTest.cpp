/*
 * Checks that references to an owner go dead with it, whether held as a GuardRef, held as a
 * GuardedPtr or given along with posted work. Invalidating ends the references handed out so far,
 * while the owner lives on and can give new ones. The posting test fixes the order of worker,
 * owner's end and drain, so its result does not hang on timing.
 */
#include "platform/foundation/Guard.h"
#include "platform/foundation/MainThread.h"

#include <gtest/gtest.h>

#include <thread>

using namespace platform;

namespace {
struct Listener : Guarded {
    int calls = 0;
};
} // namespace

TEST(GuardTest, RefsEmptyWithTheOwnerAndOnInvalidate)
{
    GuardRef ref;
    {
        Guard g;
        ref = g.ref();
        EXPECT_TRUE(ref.alive());
        GuardRef before = g.ref();
        g.invalidate();
        EXPECT_FALSE(before.alive());
        ref = g.ref();
        EXPECT_TRUE(ref.alive());
        EXPECT_FALSE(ref.sameOwner(before));
    }
    EXPECT_FALSE(ref.alive());

    Guard a;
    Guard copy(a);
    EXPECT_FALSE(a.ref().sameOwner(copy.ref()));
    EXPECT_TRUE(a.ref().sameOwner(a.ref()));
}

TEST(GuardTest, GuardedPtrReadsNullOnceTargetIsGone)
{
    GuardedPtr<Listener> ptr;
    {
        Listener l;
        ptr = &l;
        ASSERT_EQ(ptr.get(), &l);
    }
    EXPECT_EQ(ptr.get(), nullptr);
    EXPECT_FALSE(ptr);
}

TEST(GuardTest, PostedWorkIsDroppedWhenTheOwnerIsGone)
{
    auto kept = std::make_unique<Listener>();
    auto gone = std::make_unique<Listener>();
    int ran = 0;
    std::thread worker([&] {
        mainthread::async(kept->guard().ref(), [&] { ++ran; });
        mainthread::async(gone->guard().ref(), [&] { ran += 100; });
    });
    worker.join();
    // Both posts are queued by now and neither has run, so the owner's life is judged at delivery.
    // Were the second to run too, ran would be 101.
    gone.reset();
    mainthread::drain();
    EXPECT_EQ(ran, 1);
}
