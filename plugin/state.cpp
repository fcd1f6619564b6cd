// The saved state's outer layers: the container, the XML tree and the packed song attribute.
#include "plugin/state.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/theory/scales.h"

namespace vk {

namespace {

constexpr const char* kRootType = "VELKORA";
constexpr int kStateVersion = 1;
constexpr int kCompressionLevel = 6;
constexpr size_t kMinPackedBytes = 16;
// A zlib stream that inflates to no more than the record limit is at most that limit plus
// the stored-block overhead; anything announcing more is not a state this system wrote.
constexpr int64_t kMaxPackedBytes = static_cast<int64_t>(kMaxRecordBytes) + 0x10000;
// The tree holds a few dozen elements; the framework's XML reader recurses once per level,
// so a hostile document nested thousands deep would exhaust the host's stack. Bounding the
// tags bounds the depth.
constexpr int kMaxXmlElements = 1024;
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

// A parameter value that reads as no finite number would reach the player as a NaN gate or
// velocity; without its value the framework gives the parameter its default instead.
juce::ValueTree withFiniteParameterValues(juce::ValueTree params) {
    static const juce::Identifier valueId("value");
    for (auto child : params) {
        if (!child.hasProperty(valueId)) continue;
        const double value = child.getProperty(valueId);
        if (!std::isfinite(value)) child.removeProperty(valueId, nullptr);
    }
    return params;
}

bool tooManyElements(const char* text, size_t size) {
    int opened = 0;
    for (size_t i = 0; i < size; ++i)
        if (text[i] == '<' && ++opened > kMaxXmlElements) return true;
    return false;
}

// The framework's text and XML readers step over a multi-byte character by its first byte
// alone, so a malformed sequence walks them past the end of the text. Saved states are
// always well-formed UTF-8.
bool wellFormedUtf8(const uint8_t* text, size_t size) {
    for (size_t i = 0; i < size;) {
        const uint8_t lead = text[i];
        size_t extra = 0;
        uint32_t cp = lead;
        if (lead < 0x80) {
            ++i;
            continue;
        }
        if (lead >= 0xC2 && lead <= 0xDF) {
            extra = 1;
            cp = lead & 0x1Fu;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            extra = 2;
            cp = lead & 0x0Fu;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3;
            cp = lead & 0x07u;
        } else {
            return false;
        }
        if (size - i <= extra) return false;
        for (size_t k = 1; k <= extra; ++k) {
            if ((text[i + k] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (text[i + k] & 0x3Fu);
        }
        const uint32_t lowest[4] = {0, 0x80, 0x800, 0x10000};
        if (cp < lowest[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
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
    if (params.isValid()) out.params = withFiniteParameterValues(params.createCopy());

    out.selection.part = clampInt(intOf(tree.getProperty("selPart", 0)), 0, kPartCount - 1);
    out.selection.lane = clampInt(intOf(tree.getProperty("lane", 0)), 0, 8);
    out.selection.flagMode = clampInt(intOf(tree.getProperty("flagMode", 0)), 0, 3);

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
    if (!wellFormedUtf8(text, used) || tooManyElements(reinterpret_cast<const char*>(text), used)) return {};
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
