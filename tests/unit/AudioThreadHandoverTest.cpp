#include "engine/AudioThreadHandover.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace zivu;

// The owner gets the old object back at once when no block holds it, and only after the
// block when one does; the audio thread takes the new one from its next block on.
TEST(AudioThreadHandover, TheOldObjectComesBackOnceNoBlockHoldsIt)
{
    int first = 1, second = 2, third = 3;
    AudioThreadHandover<int> handover;
    EXPECT_EQ(handover.replace(&first), nullptr);
    EXPECT_EQ(handover.replace(&second), &first); // no block runs: nothing to wait for

    EXPECT_EQ(handover.acquire(), &second);
    std::atomic<bool> replaced { false };
    std::thread owner([&] {
        EXPECT_EQ(handover.replace(&third), &second);
        replaced = true;
    });
    // The block goes on with the object it took, and the owner waits for it.
    while (handover.current() != &third)
        std::this_thread::yield();
    for (int i = 0; i < 1000; ++i)
        std::this_thread::yield();
    EXPECT_FALSE(replaced.load());
    handover.release();
    owner.join();
    EXPECT_TRUE(replaced.load());

    EXPECT_EQ(handover.acquire(), &third);
    handover.release();
}
