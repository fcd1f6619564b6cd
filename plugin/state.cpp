// The saved state's outer layers: the container, the XML tree and the packed song attribute.
#include "plugin/state.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/theory/scales.h"
#include "plugin/state_text.h"

namespace vk {

namespace {

constexpr const char* kRootType = "VELKORA";
constexpr int kStateVersion = 1;
constexpr int kCompressionLevel = 6;
constexpr size_t kMinPackedBytes = 16;
// A zlib stream that inflates to no more than the record limit is at most that limit plus
// the stored-block overhead; anything announcing more is not a state this system wrote.
constexpr int64_t kMaxPackedBytes = static_cast<int64_t>(kMaxRecordBytes) + 0x10000;
constexpr int kContainerPadding = 4;

// The framework's own text-to-int rule (leading spaces, an optional minus, digits, wrapping
// at 32 bits), without its signed overflow on the most negative value.
int32_t intOf(const juce::var& v) {
    if (v.isString()) {
        auto s = v.toString().getCharPointer().findEndOfWhitespace();
        const bool negative = *s == '-';
        if (negative) ++s;
        uint32_t u = 0;
        for (;;) {
            const auto c = s.getAndAdvance();
            if (c < '0' || c > '9') break;
            u = u * 10u + static_cast<uint32_t>(c - '0');
        }
        if (negative) u = 0u - u;
        int32_t out;
        std::memcpy(&out, &u, sizeof(out));
        return out;
    }
    if (v.isDouble()) {
        const double d = v;
        if (!(d > -2147483648.0)) return std::numeric_limits<int32_t>::min();
        if (!(d < 2147483647.0)) return std::numeric_limits<int32_t>::max();
        return static_cast<int32_t>(d);
    }
    return static_cast<int32_t>(static_cast<juce::int64>(v));
}

// Text from the host is converted only when it is a plain number: the framework's number
// reader overflows on an exponent of many digits. Numbers set by code pass as they are.
bool isReadableNumber(const juce::var& v) {
    if (v.isString()) {
        const juce::String text = v.toString();
        return isPlainNumber({text.toRawUTF8(), text.getNumBytesAsUTF8()});
    }
    return v.isInt() || v.isInt64() || v.isDouble() || v.isBool();
}

// A selection field that is missing or no plain number keeps its default, 0.
int32_t selectionField(const juce::ValueTree& tree, const juce::Identifier& id, int32_t highest) {
    const juce::var& v = tree.getProperty(id);
    return isReadableNumber(v) ? clampInt(intOf(v), 0, highest) : 0;
}

// A parameter value that reads as no finite float would reach the player as a NaN gate or
// velocity (and converting a double beyond the float range is undefined); without its value
// the framework gives the parameter its default instead.
juce::ValueTree withReadableParameterValues(juce::ValueTree params) {
    static const juce::Identifier valueId("value");
    for (auto child : params) {
        if (!child.hasProperty(valueId)) continue;
        bool keep = isReadableNumber(child.getProperty(valueId));
        if (keep) {
            const double value = child.getProperty(valueId);
            keep = std::isfinite(value) && std::abs(value) <= std::numeric_limits<float>::max();
        }
        if (!keep) child.removeProperty(valueId, nullptr);
    }
    return params;
}

}  // namespace

int64_t checkedBase64Size(const juce::String& text) {
    const int dot = text.indexOfChar('.');
    if (dot < 0) return -1;
    int64_t count = 0;
    for (int i = 0; i < dot; ++i) {
        const auto c = text[i];
        if (c < '0' || c > '9') return -1;
        count = count * 10 + (c - '0');
        if (count > kMaxPackedBytes) return -1;
    }
    const int64_t chars = text.length() - dot - 1;
    if (count > chars * 6 / 8) return -1;
    return count;
}

juce::String packSongRecord(const juce::MemoryBlock& record) {
    juce::MemoryOutputStream packed;
    {
        juce::GZIPCompressorOutputStream zip(packed, kCompressionLevel);
        zip.write(record.getData(), record.getSize());
        zip.flush();
    }
    return packed.getMemoryBlock().toBase64Encoding();
}

bool unpackSongRecord(const juce::String& text, juce::MemoryBlock& record) {
    record.reset();
    // The framework's decoder sizes its block from the announced count before looking at the
    // text, so a count of "-1" or "4000000000" would ask for an impossible allocation.
    if (checkedBase64Size(text) < static_cast<int64_t>(kMinPackedBytes)) return false;
    juce::MemoryBlock packed;
    if (!packed.fromBase64Encoding(text) || packed.getSize() < kMinPackedBytes) return false;

    juce::MemoryInputStream source(packed, false);
    juce::GZIPDecompressorInputStream unzip(source);
    juce::MemoryOutputStream out(record, false);
    char chunk[16384];
    size_t total = 0;
    while (total < kMaxRecordBytes) {
        const int want = static_cast<int>(std::min(sizeof(chunk), kMaxRecordBytes - total));
        const int got = unzip.read(chunk, want);
        if (got <= 0) break;
        out.write(chunk, static_cast<size_t>(got));
        total += static_cast<size_t>(got);
    }
    out.flush();
    return true;
}

juce::ValueTree buildStateTree(const Song& song, const ClipData& clip, const Selection& selection,
                               const juce::ValueTree& params) {
    juce::ValueTree tree(kRootType);
    tree.setProperty("version", kStateVersion, nullptr);
    tree.setProperty("selPart", selection.part, nullptr);
    tree.setProperty("lane", selection.lane, nullptr);
    tree.setProperty("flagMode", selection.flagMode, nullptr);
    tree.setProperty("clipName", clip.name, nullptr);
    juce::MemoryBlock record;
    writeSongRecord(song, clip.notes, clip.beats, record);
    tree.setProperty("song", packSongRecord(record), nullptr);
    tree.appendChild(params, nullptr);
    return tree;
}

RestoredState readStateTree(const juce::ValueTree& tree, const juce::Identifier& paramsType) {
    RestoredState out;
    if (!tree.hasType(kRootType)) return out;
    out.recognised = true;

    const auto params = tree.getChildWithName(paramsType);
    if (params.isValid()) out.params = withReadableParameterValues(params.createCopy());

    out.selection.part = selectionField(tree, "selPart", kPartCount - 1);
    out.selection.lane = selectionField(tree, "lane", 8);
    out.selection.flagMode = selectionField(tree, "flagMode", 3);

    juce::MemoryBlock record;
    if (!unpackSongRecord(tree.getProperty("song").toString(), record)) return out;
    out.song = readSongRecord(record.getData(), record.getSize(), out.clip);
    if (out.song != nullptr && !out.clip.notes.empty()) out.clip.name = tree.getProperty("clipName").toString();
    return out;
}

void writeStateBlock(const juce::ValueTree& tree, juce::MemoryBlock& block) {
    block.reset();
    if (auto xml = tree.createXml()) juce::AudioProcessor::copyXmlToBinary(*xml, block);
}

juce::ValueTree readStateBlock(const void* data, int size) {
    if (data == nullptr || size <= 8) return {};
    // The framework's text reader may look up to three bytes past a multi-byte sequence cut
    // off at the end of the host's block; a zero-padded copy keeps that read inside memory
    // this code owns.
    juce::MemoryBlock padded(static_cast<size_t>(size) + kContainerPadding, true);
    padded.copyFrom(data, 0, static_cast<size_t>(size));
    const auto* text = static_cast<const uint8_t*>(padded.getData()) + 8;
    const int32_t textLength = static_cast<int32_t>(juce::ByteOrder::littleEndianInt(text - 4));
    const auto used = static_cast<size_t>(std::clamp(textLength, 0, size - 8));
    if (!isStateShapedXml({reinterpret_cast<const char*>(text), used})) return {};
    const auto xml = juce::AudioProcessor::getXmlFromBinary(padded.getData(), size);
    if (xml == nullptr) return {};
    return juce::ValueTree::fromXml(*xml);
}

juce::MemoryBlock songRecordOfBlock(const void* data, int size) {
    juce::MemoryBlock record;
    const auto tree = readStateBlock(data, size);
    if (tree.isValid()) unpackSongRecord(tree.getProperty("song").toString(), record);
    return record;
}

}  // namespace vk
