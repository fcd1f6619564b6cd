// The help lookup, the help state and the value-text helpers.
#include <gtest/gtest.h>

#include "editor/format.h"
#include "editor/help.h"
#include "editor_fixture.h"

namespace vk::test {

// The key is compared against the row its prefix selects. Row 38 is the fallback: the empty key
// gets it, and so does any key whose start matches no row. Matching is case-sensitive, so "Key"
// and "PARTmel" fall through to row 38. "partPad" and "partMelody-anything" both land on row 4, so
// whatever follows a matched prefix is ignored.
TEST(HelpLookup, PrefixesShareARowAndUnknownKeysGetTheDefault) {
    const char* defaultText = vk::helpTable[38].text;
    struct Case {
        const char* key;
        const char* text;
    };
    const Case cases[] = {
        {"", defaultText},
        {"partPad", vk::helpTable[4].text},
        {"partMelody-anything", vk::helpTable[4].text},
        {"lane5", vk::helpTable[30].text},
        {"flag0", vk::helpTable[31].text},
        {"pagePrev", vk::helpTable[32].text},
        {"dragAll", vk::helpTable[20].text},
        {"trait3", vk::helpTable[9].text},
        {"roll", vk::helpTable[36].text},
        {"step", vk::helpTable[37].text},
        {"drop", vk::helpTable[17].text},
        {"Key", defaultText},      // case matters
        {"PARTmel", defaultText},  // so does the prefix's
        {"nothing", defaultText},
    };
    // The key is streamed with a failure so the failing case can be named.
    for (const auto& c : cases) EXPECT_STREQ(vk::helpTextFor(c.key), c.text) << c.key;
    EXPECT_STREQ(defaultText,
                 "Point at a control to see what it does. DICE ALL writes a new sequence. Drag knobs up and down; "
                 "double-click to reset.");
}

using HelpState = EditorFixture;

// tick() runs the editor's timer first so that dirty starts false; both setHelp and clearHelp must
// set it again. Passing an empty function leaves helpValueText empty, so a later key never shows
// the previous key's value getter.
TEST_F(HelpState, SetAndClearReplaceTheWholeStateAndMarkDirty) {
    tick();
    ASSERT_FALSE(impl().dirty);
    impl().setHelp("key", "KEY", [] { return juce::String("A"); });
    EXPECT_TRUE(impl().dirty);
    EXPECT_EQ(impl().helpKey, "key");
    ASSERT_TRUE(impl().helpValueText);
    EXPECT_EQ(impl().helpValueText(), "A");
    impl().setHelp("dice", "DICE", {});
    EXPECT_FALSE(impl().helpValueText);
    tick();
    impl().clearHelp();
    EXPECT_TRUE(impl().dirty);
    EXPECT_TRUE(impl().helpKey.isEmpty());
    EXPECT_TRUE(impl().helpCaption.isEmpty());
    EXPECT_FALSE(impl().helpValueText);
}

TEST(ValueTexts, SignedPercentAndNoteNames) {
    EXPECT_EQ(vk::formatSigned(5), "+5");
    EXPECT_EQ(vk::formatSigned(1), "+1");
    EXPECT_EQ(vk::formatSigned(0), "0");
    EXPECT_EQ(vk::formatSigned(-3), "-3");
    EXPECT_EQ(vk::formatPercent(0.667f), "67 %");
    EXPECT_EQ(vk::formatPercent(1.0f), "100 %");
    EXPECT_EQ(vk::formatPercent(0.125f), "13 %");
    EXPECT_EQ(vk::formatPercent(std::numeric_limits<float>::quiet_NaN()), "0 %");
    struct Case {
        int pitch;
        const char* name;
    };
    const Case notes[] = {{60, "C3"}, {61, "C#3"}, {0, "C-2"}, {127, "G8"}, {59, "B2"}, {72, "C4"}, {12, "C-1"}};
    for (const auto& c : notes) EXPECT_EQ(vk::noteName(c.pitch), c.name) << c.pitch;
}

}  // namespace vk::test
