// The text of a saved state, checked by our own code before the framework's XML and number
// readers see it.
//
// The framework's XML reader takes far more than linear time on some damaged texts (unclosed
// quotes, declarations and comments searched for again and again) and its number reader
// overflows on long exponents. A host opening a damaged project must not freeze with it, so
// only text of the shape this plug-in writes reaches them; everything else is refused whole.
#pragma once

#include <cstddef>
#include <string_view>

namespace vk {

constexpr int kMaxStateXmlDepth = 4;       // the tree is VELKORA > PARAMS > PARAM
constexpr int kMaxStateXmlElements = 256;  // one per parameter and the two around them
constexpr size_t kMaxStateXmlNameBytes = 64;
constexpr int kMaxStateXmlAttributes = 16;  // the root has six, a parameter two
constexpr size_t kMaxPlainNumberBytes = 32;  // the framework writes a double in at most 23
constexpr int kMaxPlainExponentDigits = 3;

// One linear pass over the XML text the container holds (up to its first zero byte, where the
// framework's reader stops too). True when it has the shape the framework's single-line writer
// gives our tree: an optional declaration at the very start; then, apart from whitespace, only
// elements with ASCII names and double-quoted attribute values; in values, no '<', '>' or raw
// '&' but the writer's own entities; no comments, CDATA, DOCTYPE or processing instructions;
// only ASCII, with no control character but tab, line feed and carriage return; every element
// closed by its own name, in order; no attribute named twice in one element; within the depth,
// element and attribute bounds above.
bool isStateShapedXml(std::string_view text);

// A plain decimal as the framework's writer gives a number: an optional minus, digits with at
// most one point (at least one digit), then an optional exponent of a few digits; nothing
// around it and no more than the bytes above.
bool isPlainNumber(std::string_view text);

}  // namespace vk
