// Drag-out: the URI the framework is handed, and what a failed export starts.
#include "editor/drag_out.h"
#include "editor_fixture.h"

namespace vk::test {
namespace {

TEST(DragOutUri, EscapesEverythingButPlainPathCharacters) {
    struct Case {
        const char* path;
        const char* uri;
    };
    const Case cases[] = {
        {"/tmp/Velkora/Velkora All A Minor 16 bars 1.mid", "file:///tmp/Velkora/Velkora%20All%20A%20Minor%2016%20bars%201.mid"},
        {"/tmp/50% off.mid", "file:///tmp/50%25%20off.mid"},
        {"/tmp/a#b?c&d+e.mid", "file:///tmp/a%23b%3Fc%26d%2Be.mid"},
        {"/home/u/Mu-sic_1.~/x.mid", "file:///home/u/Mu-sic_1.~/x.mid"},
    };
    for (const Case& c : cases) EXPECT_EQ(fileUri(c.path), juce::String(c.uri));
    // UTF-8 bytes one by one, so a receiver's decoding gives the name back.
    const juce::String accented = juce::String::fromUTF8("/tmp/caf\xc3\xa9 \xe2\x99\xaf.mid");
    EXPECT_EQ(fileUri(accented), "file:///tmp/caf%C3%A9%20%E2%99%AF.mid");
    for (const Case& c : cases)
        EXPECT_EQ(juce::URL::removeEscapeChars(fileUri(c.path).fromFirstOccurrenceOf("file://", false, false)),
                  juce::String(c.path));
    EXPECT_EQ(juce::URL::removeEscapeChars(fileUri(accented).substring(7)), accented);
}

TEST(DragOutUri, FrameworkKeepsTheUriAsItIs) {
    // The framework's X11 drag adds "file://" only to names without a scheme.
    const juce::String name = externalDragName("/tmp/a b.mid");
#if JUCE_LINUX || JUCE_BSD
    EXPECT_EQ(name, "file:///tmp/a%20b.mid");
    EXPECT_TRUE(name.matchesWildcard("?*://*", false));
#else
    EXPECT_EQ(name, "/tmp/a b.mid");
#endif
}

using DragOut = EditorFixture;

TEST_F(DragOut, ExportedFileIsHandedOverOnce) {
    juce::StringArray handed;
    int starts = 0;
    auto record = [&](const juce::StringArray& names) {
        handed = names;
        ++starts;
        return true;
    };
    makeDragOut(*proc, -1, record)();
    ASSERT_EQ(starts, 1);
    ASSERT_EQ(handed.size(), 1);
#if JUCE_LINUX || JUCE_BSD
    EXPECT_TRUE(handed[0].contains("%20"));  // "Velkora All A Minor 16 bars ...": spaces escaped
    const juce::String path = juce::URL::removeEscapeChars(handed[0].fromFirstOccurrenceOf("file://", false, false));
#else
    const juce::String path = handed[0];  // the plain path, as the platform's drag takes it
#endif
    EXPECT_TRUE(juce::File(path).existsAsFile());
    EXPECT_EQ(externalDragName(path), handed[0]);

    makeDragOut(*proc, kBass, record)();
    EXPECT_EQ(starts, 2);
    EXPECT_TRUE(handed[0].contains("Bass"));
}

TEST_F(DragOut, FailedExportStartsNothing) {
    int starts = 0;
    auto record = [&](const juce::StringArray&) { return ++starts > 0; };
    for (int part : {3, 7, -2}) makeDragOut(*proc, part, record)();
    EXPECT_EQ(starts, 0);
    // The editor's own drag-out with the framework behind it: nothing to start, no crash.
    impl().makeDragOut(7)();
    // No starter at all.
    makeDragOut(*proc, 0, {})();
}

}  // namespace
}  // namespace vk::test
