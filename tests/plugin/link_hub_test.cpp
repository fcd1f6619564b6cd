// The link hub on its own: one per module, publications counted, forgotten with its last member.
#include <gtest/gtest.h>

#include <memory>

#include "plugin/link_hub.h"

namespace {

TEST(LinkHub, PublicationsCountAndTheLastMemberTakesThemAlong) {
    vk::LinkHub& hub = vk::LinkHub::instance();
    EXPECT_EQ(&hub, &vk::LinkHub::instance());
    const juce::ScopedLock sl(hub.lock);
    hub.forget();
    EXPECT_FALSE(hub.holdsPublication());

    auto song = std::make_unique<vk::Song>();
    song->key = 3;
    hub.join();
    hub.join();
    const int64_t first = hub.publish(*song, {{1.0, 2.0, 64, 0.5f}}, 4.0, "riff");
    song->key = 5;
    const int64_t second = hub.publish(*song, {}, 0.0, {});
    EXPECT_EQ(second, first + 1);
    ASSERT_TRUE(hub.holdsPublication());
    EXPECT_EQ(hub.song->key, 5);  // the last publication wins
    EXPECT_TRUE(hub.clip.empty());
    EXPECT_TRUE(hub.clipName.isEmpty());

    hub.leave();
    EXPECT_TRUE(hub.holdsPublication());
    hub.leave();
    EXPECT_FALSE(hub.holdsPublication());
    EXPECT_EQ(hub.song, nullptr);
    // The count never goes back, so no earlier viewer takes a new publication for one it saw.
    EXPECT_EQ(hub.publish(*song, {}, 0.0, {}), second + 1);
    hub.leave();  // a stray leave cannot drive the members below zero
    EXPECT_EQ(hub.members, 0);
    hub.forget();
}

}  // namespace
