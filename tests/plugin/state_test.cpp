// The saved state's outer layers: container, tree, selection, parameters and the packed song,
// with the broken and hostile forms a project file may carry.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/song.h"
#include "plugin/state.h"

namespace {

// Passed to readStateTree as the name of the child that holds the parameters, and used to find
// that same child in the saved tree.
const juce::Identifier kParams("PARAMS");

// Builds three PARAM children in a fixed order (transpose, swing, m_gate). Later tests rely on
// that order when they reach them by index 0, 1 and 2. Because the values are fixed, a restored
// parameters tree can be compared whole with isEquivalentTo.
juce::ValueTree paramsTree() {
    juce::ValueTree params(kParams);
    const std::pair<const char*, double> values[] = {{"transpose", -5.0}, {"swing", 0.37}, {"m_gate", 1.42}};
    for (const auto& [id, value] : values) {
        juce::ValueTree p("PARAM");
        p.setProperty("id", id, nullptr);
        p.setProperty("value", value, nullptr);
        params.appendChild(p, nullptr);
    }
    return params;
}

// One complete state with non-default values in every part: song, clip and selection. The
// selection values 2, 7, 3 come back as part, lane and flagMode, which is how the round-trip test
// reads them.
struct Saved {
    std::unique_ptr<vk::Song> song = std::make_unique<vk::Song>();
    // Two notes, a length of 8 beats and a name. An empty-clip test clears the notes, and the name
    // and beats are expected to vanish with them.
    vk::ClipData clip{{{0.0, 1.0, 60, 0.5f}, {3.0, 1.0, 62, 0.25f}}, 8.0, "groove.take2"};
    vk::Selection selection{2, 7, 3};

    // Sets a key and one bass step away from their defaults. A round trip that lost the song would
    // then produce a different record, not a matching default one.
    Saved() {
        song->key = 2;
        song->parts[vk::kBass].steps[100].on = 1;
        song->parts[vk::kBass].steps[100].note = -9;
    }
    // Builds a new tree on each call. A test can therefore change the tree it gets without
    // touching the next row's tree.
    juce::ValueTree tree() const { return vk::buildStateTree(*song, clip, selection, paramsTree()); }
    juce::MemoryBlock block() const {
        juce::MemoryBlock b;
        vk::writeStateBlock(tree(), b);
        return b;
    }
};

// The song and clip as a packed record. Tests compare records byte for byte instead of checking
// each Song field.
juce::MemoryBlock recordOf(const Saved& s) {
    juce::MemoryBlock r;
    vk::writeSongRecord(*s.song, s.clip.notes, s.clip.beats, r);
    return r;
}

TEST(StateTree, BlockRoundTripRestoresEverythingSaved) {
    const Saved saved;
    const juce::MemoryBlock block = saved.block();
    const auto* bytes = static_cast<const uint8_t*>(block.getData());
    // The framework's container: magic, text length, single-line XML, one zero byte.
    EXPECT_EQ(juce::ByteOrder::littleEndianInt(bytes), 0x21324356u);
    // The length field counts only the XML text: the block size less the 8 header bytes and the
    // one trailing zero byte.
    EXPECT_EQ(juce::ByteOrder::littleEndianInt(bytes + 4), block.getSize() - 9);
    EXPECT_EQ(bytes[block.getSize() - 1], 0);
    // The text starts after the 8-byte header and stops before the zero byte.
    const juce::String xml = juce::String::fromUTF8(reinterpret_cast<const char*>(bytes) + 8,
                                                    static_cast<int>(block.getSize() - 9));
    EXPECT_FALSE(xml.containsChar('\n'));
    EXPECT_TRUE(xml.contains("<VELKORA version=\"1\" selPart=\"2\" lane=\"7\" flagMode=\"3\" clipName=\"groove.take2\" song=\""));

    // Restoring takes two steps. readStateBlock parses the container into a tree, and
    // readStateTree then takes the state apart, finding the parameters child by kParams.
    const auto tree = vk::readStateBlock(block.getData(), static_cast<int>(block.getSize()));
    const vk::RestoredState r = vk::readStateTree(tree, kParams);
    ASSERT_TRUE(r.recognised);
    EXPECT_TRUE(r.params.isEquivalentTo(paramsTree()));
    EXPECT_EQ(r.selection.part, 2);
    EXPECT_EQ(r.selection.lane, 7);
    EXPECT_EQ(r.selection.flagMode, 3);
    ASSERT_NE(r.song, nullptr);
    EXPECT_EQ(r.clip.name, "groove.take2");
    EXPECT_EQ(r.clip.beats, 8.0);
    // The restored song is written back out with the restored clip notes and beats. Equal bytes
    // show that both song and clip survived.
    juce::MemoryBlock restored;
    vk::writeSongRecord(*r.song, r.clip.notes, r.clip.beats, restored);
    EXPECT_EQ(restored, recordOf(saved));
    // songRecordOfBlock reaches the same record straight from the block, without building a
    // RestoredState.
    EXPECT_EQ(vk::songRecordOfBlock(block.getData(), static_cast<int>(block.getSize())), recordOf(saved));
}

// The song still comes back when the clip has no notes. The clip's saved 8 beats and its name are
// not restored in that case.
TEST(StateTree, AnEmptyClipComesBackWithoutItsName) {
    Saved saved;
    saved.clip.notes.clear();
    const vk::RestoredState r = vk::readStateTree(saved.tree(), kParams);
    ASSERT_NE(r.song, nullptr);
    EXPECT_TRUE(r.clip.notes.empty());
    EXPECT_EQ(r.clip.beats, 0.0);
    EXPECT_TRUE(r.clip.name.isEmpty());
}

// A plain number is converted by the framework's rule and clamped; anything else keeps 0.
TEST(StateTree, SelectionIsClampedAndReadOnlyFromPlainNumbers) {
    struct Row {
        const char* selPart;
        const char* lane;
        const char* flagMode;  // null: attribute missing
        int part, laneOut, flag;
    };
    // Traced: "7" is clamped to 2 and "12" to 8, and a missing flagMode stays 0. "-3" is clamped
    // to 0, and "abc", "  3x", "" and "3 " are not plain, so they stay 0. "1.9" gives 1.
    // 4294967297, two to the thirty-second plus one, is expected as 1. "2e9999" has too long an
    // exponent to be plain, so it stays 0.
    const Row rows[] = {
        {"7", "12", nullptr, 2, 8, 0},
        {"-3", "abc", "2", 0, 0, 2},
        {"-2147483648", "4294967297", "  3x", 0, 1, 0},
        {"1.9", "", "-0", 1, 0, 0},
        {"2e9999", "3 ", "2", 0, 0, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.selPart);
        // A fresh tree per row, so one row's attributes cannot leak into the next.
        auto tree = Saved().tree();
        tree.setProperty("selPart", juce::String(row.selPart), nullptr);
        tree.setProperty("lane", juce::String(row.lane), nullptr);
        if (row.flagMode == nullptr)
            tree.removeProperty("flagMode", nullptr);
        else
            tree.setProperty("flagMode", juce::String(row.flagMode), nullptr);
        const vk::RestoredState r = vk::readStateTree(tree, kParams);
        EXPECT_EQ(r.selection.part, row.part);
        EXPECT_EQ(r.selection.lane, row.laneOut);
        EXPECT_EQ(r.selection.flagMode, row.flag);
    }
}

TEST(StateTree, ParameterValuesThatAreNoNumberAreLeftToTheirDefaults) {
    auto tree = Saved().tree();
    auto params = tree.getChildWithName(kParams);
    // Text the framework's number reader overflows on, or that gives no finite float.
    const char* dropped[] = {"nan", "inf", "0000000000000109752400e7196314738", "1e999", "-1e300", "12abc", " 0.5"};
    for (const char* text : dropped) {
        SCOPED_TRACE(text);
        // Child 0 gets the refused text on each pass. Child 1 gets a plain number in exponent
        // form, to show such text is kept.
        params.getChild(0).setProperty("value", text, nullptr);
        params.getChild(1).setProperty("value", "-2.5e-3", nullptr);
        const vk::RestoredState r = vk::readStateTree(tree, kParams);
        ASSERT_TRUE(r.params.isValid());
        // The refused value is removed rather than zeroed, which leaves that parameter at its
        // default.
        EXPECT_FALSE(r.params.getChild(0).hasProperty("value"));
        EXPECT_EQ(static_cast<double>(r.params.getChild(1).getProperty("value")), -2.5e-3);
        EXPECT_EQ(static_cast<double>(r.params.getChild(2).getProperty("value")), 1.42);
        EXPECT_TRUE(tree.getChildWithName(kParams).getChild(0).hasProperty("value"));  // a copy was changed
    }
}

TEST(StateTree, OtherRootsAndMissingChildren) {
    juce::ValueTree other("SOMETHING");
    other.appendChild(paramsTree(), nullptr);
    // Only the expected root type is recognised. A tree with another root, or an invalid tree, is
    // refused even when it holds a valid parameters child.
    EXPECT_FALSE(vk::readStateTree(other, kParams).recognised);
    EXPECT_FALSE(vk::readStateTree({}, kParams).recognised);

    auto tree = Saved().tree();
    // Without the parameters child the state is still recognised. The parameters come back invalid
    // while the song is restored.
    tree.removeChild(tree.getChildWithName(kParams), nullptr);
    const vk::RestoredState r = vk::readStateTree(tree, kParams);
    EXPECT_TRUE(r.recognised);
    EXPECT_FALSE(r.params.isValid());
    EXPECT_NE(r.song, nullptr);
}

// A "song" attribute that must leave the song and clip alone, whatever it holds.
TEST(StateTree, BrokenSongAttributes) {
    juce::MemoryOutputStream notZlib;
    for (int i = 0; i < 40; ++i) notZlib.writeByte(static_cast<char>(i * 7));
    juce::MemoryBlock badRecord;
    // A record that writeSongRecord itself produced, with one byte changed afterwards. It packs
    // and unpacks like any other record, so only the record's own check can refuse it.
    vk::writeSongRecord(vk::Song(), {}, 0.0, badRecord);
    static_cast<char*>(badRecord.getData())[20] = 12;  // bars 12

    juce::MemoryOutputStream zipped;
    {
        juce::GZIPCompressorOutputStream zip(zipped, 6);
        const auto record = recordOf(Saved());
        zip.write(record.getData(), record.getSize());
    }
    // The first half of a complete compressed record.
    const juce::MemoryBlock halfStream(zipped.getData(), zipped.getDataSize() / 2);
    // A packed record has the form count, dot, base64 text. body is everything after the first
    // dot, so each row can put its own count in front of it.
    const juce::String good = vk::packSongRecord(recordOf(Saved()));
    const juce::String body = good.fromFirstOccurrenceOf(".", false, false);
    struct Row {
        const char* name;
        juce::String text;
    };
    // The "count beyond the text" row puts the body's character count in front. That is more bytes
    // than those characters can carry, since each 4 characters carry at most 3 bytes.
    const Row rows[] = {
        {"missing", {}},
        {"empty", ""},
        {"no dot", "abcdefghijklmnopqrstuvwxyz"},
        {"count -1", "-1." + body},
        {"count 4000000000", "4000000000." + body},
        {"count of twenty digits", "99999999999999999999." + body},
        {"count with a sign", "+" + good},
        {"count beyond the text", juce::String(body.length()) + "." + body},
        {"fewer than 16 bytes", "8.ABCDEFGHIJK"},
        {"no zlib stream", notZlib.getMemoryBlock().toBase64Encoding()},
        {"a rejected record", vk::packSongRecord(badRecord)},
        {"zlib stream cut short", halfStream.toBase64Encoding()},
        {"text cut short", good.substring(0, good.length() / 2)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto tree = Saved().tree();
        // Both "missing" and "empty" have empty text. They are told apart by name, so one removes
        // the attribute while the other sets it to the empty string.
        if (row.text.isEmpty() && std::string(row.name) == "missing")
            tree.removeProperty("song", nullptr);
        else
            tree.setProperty("song", row.text, nullptr);
        const vk::RestoredState r = vk::readStateTree(tree, kParams);
        EXPECT_TRUE(r.recognised);
        EXPECT_EQ(r.song, nullptr);
        EXPECT_EQ(r.selection.part, 2);  // the rest of the state still applies
        EXPECT_TRUE(r.params.isValid());
    }
}

TEST(StateTree, Base64CountIsCheckedBeforeAnyAllocation) {
    // The count before the dot is checked against what the text after it can hold. Six characters
    // carry 6 × 6 = 36 bits, which is 4 whole bytes, so 4 passes and 5 fails. A negative count, or
    // one too large to hold, gives -1. An empty count reads as 0.
    EXPECT_EQ(vk::checkedBase64Size("-1.AAAA"), -1);
    EXPECT_EQ(vk::checkedBase64Size("4000000000.AAAA"), -1);
    EXPECT_EQ(vk::checkedBase64Size("4.AAAAAA"), 4);
    EXPECT_EQ(vk::checkedBase64Size("5.AAAAAA"), -1);  // six characters carry four bytes
    EXPECT_EQ(vk::checkedBase64Size(".AAAA"), 0);
    juce::MemoryBlock record;
    // The oversized count is refused even though 64 characters follow it.
    EXPECT_FALSE(vk::unpackSongRecord("4000000000." + juce::String::repeatedString("A", 64), record));
}

// A zlib stream of far more than any record inflates only up to the read limit.
TEST(StateTree, InflationStopsAtTheRecordLimit) {
    // A zero-filled block packs to a small stream. Unpacking still succeeds, but the result is cut
    // to exactly kMaxRecordBytes, not refused.
    juce::MemoryBlock huge(vk::kMaxRecordBytes + 4096, true);
    juce::MemoryBlock record;
    ASSERT_TRUE(vk::unpackSongRecord(vk::packSongRecord(huge), record));
    EXPECT_EQ(record.getSize(), vk::kMaxRecordBytes);
}

// Writes the magic and the length as 32-bit ints, then the text with no zero byte. Rows append
// '\0' themselves when they want one. The length is given apart from the text, so rows can declare
// a size the text does not match.
juce::MemoryBlock container(uint32_t magic, int32_t length, const std::string& text) {
    juce::MemoryOutputStream out;
    out.writeInt(static_cast<int>(magic));
    out.writeInt(length);
    out.write(text.data(), text.size());
    return out.getMemoryBlock();
}

TEST(StateBlock, BrokenContainers) {
    const std::string xml = "<VELKORA selPart=\"1\"/>";
    const auto len = static_cast<int32_t>(xml.size());
    std::string deep;
    // Two hundred thousand opening tags, none closed.
    for (int i = 0; i < 200000; ++i) deep += "<a>";
    struct Row {
        const char* name;
        juce::MemoryBlock bytes;
        bool parses;
        int selPart;  // what the parsed tree selects
    };
    const Row rows[] = {
        {"well formed", container(0x21324356, len, xml + '\0'), true, 1},
        {"length past the end", container(0x21324356, len + 1000, xml), true, 1},
        {"wrong magic", container(0x21324357, len, xml + '\0'), false, 0},
        {"length 0", container(0x21324356, 0, xml + '\0'), false, 0},
        {"negative length", container(0x21324356, -5, xml + '\0'), false, 0},
        {"header only", container(0x21324356, len, ""), false, 0},
        {"not xml", container(0x21324356, 5, "hello"), false, 0},
        // The framework's reader would take an element left open; this is no state we wrote.
        {"unclosed element", container(0x21324356, 9, "<VELKORA "), false, 0},
        {"cut inside a multi-byte character", container(0x21324356, 100, "<VELKORA selPart=\"2\xF0"), false, 0},
        {"a stray byte in a well-formed document", container(0x21324356, 24, "<VELKORA selPart=\"1\xFF\"/>"), false, 0},
        // The framework decodes a "base64:" attribute at the size its text announces.
        {"a binary attribute of -1 bytes", container(0x21324356, 29, "<VELKORA base64:x=\"-1.AAAA\"/>"), false, 0},
        {"nested two hundred thousand deep", container(0x21324356, static_cast<int32_t>(deep.size()), deep), false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto tree = vk::readStateBlock(row.bytes.getData(), static_cast<int>(row.bytes.getSize()));
        EXPECT_EQ(tree.isValid(), row.parses);
        // The selection is only checked for rows whose container parses.
        if (row.parses) EXPECT_EQ(vk::readStateTree(tree, kParams).selection.part, row.selPart);
    }
    // A null pointer is refused even with a non-zero size.
    EXPECT_FALSE(vk::readStateBlock(nullptr, 100).isValid());
    const auto eight = container(0x21324356, 1, "");
    // Just the 8-byte header, declaring 1 byte of text that is absent.
    EXPECT_FALSE(vk::readStateBlock(eight.getData(), 8).isValid());
}

}  // namespace
