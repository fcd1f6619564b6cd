// Damaged project states through the processor, as a host hands them over: states that once
// froze the framework's XML reader or carried a number past the checks into its number reader,
// and the largest state the plug-in writes, which must still come back byte for byte.
#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "common/largest_state.h"
#include "plugin/state_fixture.h"
#include "plugin/link_hub.h"
#include "plugin/processor.h"
#include "plugin/state.h"

namespace {

// Ends the test program when a load has not returned within a generous bound, so a hang fails
// the run instead of stalling it.
class Watchdog {
public:
    Watchdog(std::chrono::seconds bound, const char* what)
        : thread_([this, bound, what] {
              std::unique_lock<std::mutex> lock(mutex_);
              if (!woken_.wait_for(lock, bound, [this] { return done_; })) {
                  std::fprintf(stderr, "%s did not return within %lld s\n", what,
                               static_cast<long long>(bound.count()));
                  std::abort();
              }
          }) {}
    ~Watchdog() {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        woken_.notify_one();
        thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable woken_;
    bool done_ = false;
    std::thread thread_;
};

juce::MemoryBlock hostileState(const char* name) {
    juce::MemoryBlock block;
    const auto file = juce::File(VK_HOSTILE_STATES_DIR).getChildFile(name);
    EXPECT_TRUE(file.loadFileAsData(block)) << file.getFullPathName();
    return block;
}

struct Hostile : vk::test::StateFixture {
    static void load(VelkoraProcessor& p, const juce::MemoryBlock& b) {
        const Watchdog dog(std::chrono::seconds(60), "setStateInformation");
        p.setStateInformation(b.getData(), static_cast<int>(b.getSize()));
    }
    static float value(VelkoraProcessor& p, const char* id) { return p.apvts.getParameter(id)->getValue(); }
    static float byDefault(VelkoraProcessor& p, const char* id) {
        return p.apvts.getParameter(id)->getDefaultValue();
    }
    // An instance whose every saved field differs from a fresh one's.
    static std::unique_ptr<VelkoraProcessor> edited() {
        auto p = std::make_unique<VelkoraProcessor>();
        p->regenerateSong();
        p->clip = {{0.0, 1.0, 60, 0.5f}, {2.0, 0.5, 64, 0.75f}};
        p->clipBeats = 4.0;
        p->clipName = "riff";
        p->selPart = 1;
        p->lane = 3;
        p->flagMode = 2;
        p->apvts.getParameter("swing")->setValueNotifyingHost(0.8f);
        p->apvts.getParameter("transpose")->setValueNotifyingHost(0.1f);
        return p;
    }
};

// States refused whole: one froze the framework's XML reader; in the other a parameter names
// its value twice, a plain-looking text before a number that overflows the framework's reader.
TEST_F(Hostile, StatesOfAnotherShapeAreRefusedAndChangeNothing) {
    for (const char* name : {"hang-1.state", "number-overflow-2.state"}) {
        SCOPED_TRACE(name);
        auto p = edited();
        const juce::MemoryBlock before = save(*p);
        const int32_t changes = p->songChangeCounter.load();
        load(*p, hostileState(name));
        EXPECT_EQ(save(*p), before);  // parameters, selection, clip name, song and clip
        EXPECT_EQ(p->songChangeCounter.load(), changes);
        EXPECT_EQ(p->selPart, 1);
        EXPECT_EQ(p->lane, 3);
        EXPECT_EQ(p->flagMode, 2);
        EXPECT_EQ(p->clip.size(), 2u);
    }
}

TEST_F(Hostile, ANumberThatOverflowsTheFrameworkLeavesSwingAtItsDefault) {
    auto fresh = std::make_unique<VelkoraProcessor>();
    load(*fresh, hostileState("number-overflow-1.state"));
    EXPECT_EQ(value(*fresh, "swing"), byDefault(*fresh, "swing"));
    EXPECT_EQ(fresh->selPart, 0);

    // The same number in a state of the shape this plug-in writes: only that value is dropped.
    auto source = edited();
    const juce::MemoryBlock saved = save(*source);
    auto tree = vk::readStateBlock(saved.getData(), static_cast<int>(saved.getSize()));
    tree.getChildWithName("PARAMS")
        .getChildWithProperty("id", "swing")
        .setProperty("value", "0000000000000109752400e7196314738", nullptr);
    juce::MemoryBlock block;
    vk::writeStateBlock(tree, block);
    auto p = std::make_unique<VelkoraProcessor>();
    p->apvts.getParameter("swing")->setValueNotifyingHost(0.3f);
    load(*p, block);
    EXPECT_EQ(value(*p, "swing"), byDefault(*p, "swing"));
    EXPECT_EQ(value(*p, "transpose"), value(*source, "transpose"));
    EXPECT_EQ(p->selPart, 1);
    EXPECT_EQ(record(save(*p)), record(saved));
}

// A 64-bar song with every part on 1/32 and a clip of as many notes as a state keeps, with
// every field away from its default, a name of awkward characters and every parameter moved.
TEST_F(Hostile, TheLargestStateComesBackByteForByte) {
    auto a = std::make_unique<VelkoraProcessor>();
    vk::test::fillLargestState(*a);
    const auto& params = a->getParameters();
    const juce::MemoryBlock block = save(*a);

    auto b = std::make_unique<VelkoraProcessor>();
    const int32_t changes = b->songChangeCounter.load();
    load(*b, block);
    EXPECT_EQ(b->songChangeCounter.load(), changes + 1);
    EXPECT_EQ(record(save(*b)), record(block));
    EXPECT_EQ(b->clip.size(), static_cast<size_t>(vk::kMaxClipNotes));
    EXPECT_EQ(b->clipName, a->clipName);
    EXPECT_EQ(b->selPart, 2);
    EXPECT_EQ(b->lane, 8);
    EXPECT_EQ(b->flagMode, 3);
    for (int i = 0; i < params.size(); ++i) EXPECT_EQ(b->getParameters()[i]->getValue(), params[i]->getValue()) << i;
    EXPECT_EQ(save(*b), block);
}

}  // namespace
