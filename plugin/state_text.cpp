// The shape check of a saved state's text and the plain-number check of its numeric attributes.
#include "plugin/state_text.h"

#include <cstdint>

namespace vk {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool isNameChar(char c) { return isNameStart(c) || isDigit(c); }
// The writer escapes everything outside printable ASCII, so nothing else appears raw.
bool isPrintable(char c) { return c >= 0x20 && c < 0x7F; }
bool isPlainValueByte(char c) { return isPrintable(c) && c != '"' && c != '&' && c != '<' && c != '>'; }

// The framework's reader ends the text at its first zero byte, so a zero reads as the end here
// too: nothing after it is ever parsed.
struct Cursor {
    std::string_view text;
    size_t at = 0;

    char peek(size_t ahead = 0) const { return at + ahead < text.size() ? text[at + ahead] : '\0'; }

    bool take(std::string_view s) {
        if (text.compare(at, s.size(), s) != 0) return false;
        at += s.size();
        return true;
    }

    bool skipSpace() {
        const size_t from = at;
        while (isSpace(peek())) ++at;
        return at != from;
    }

    // An element or attribute name; empty when there is none or it is longer than any we write.
    std::string_view name() {
        if (!isNameStart(peek())) return {};
        const size_t from = at;
        while (isNameChar(peek())) {
            if (++at - from > kMaxStateXmlNameBytes) return {};
        }
        return text.substr(from, at - from);
    }

    // "&#" has been taken: a decimal character reference of a valid, non-zero code point.
    bool characterReference() {
        uint32_t code = 0;
        int digits = 0;
        while (isDigit(peek())) {
            if (++digits > 7) return false;
            code = code * 10 + static_cast<uint32_t>(peek() - '0');
            ++at;
        }
        if (digits == 0 || !take(";")) return false;
        return code != 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
    }

    // The opening quote has been taken: the value up to and including its closing quote, with
    // only the entities the writer produces.
    bool quotedValue() {
        for (;;) {
            // Most of a state is the song's base-64 text: plain bytes go by in a tight loop.
            while (at < text.size() && isPlainValueByte(text[at])) ++at;
            const char c = peek();
            if (c == '"') {
                ++at;
                return true;
            }
            if (c == '&') {
                ++at;
                if (take("#")) {
                    if (!characterReference()) return false;
                } else if (!take("amp;") && !take("quot;") && !take("lt;") && !take("gt;")) {
                    return false;
                }
                continue;
            }
            if (c == '<' || c == '>' || !(isPrintable(c) || isSpace(c))) return false;
            ++at;
        }
    }

    // A declaration at the very start; "<?xml" has been taken. Its end is the first "?>".
    bool declaration() {
        if (!isSpace(peek())) return false;  // "<?xmlfoo" is a processing instruction
        for (;;) {
            const char c = peek();
            if (c == '?' && peek(1) == '>') {
                at += 2;
                return true;
            }
            if (c == '<' || c == '>' || !(isPrintable(c) || isSpace(c))) return false;
            ++at;
        }
    }
};

}  // namespace

bool isStateShapedXml(std::string_view text) {
    Cursor in{text};
    if (in.take("<?xml") && !in.declaration()) return false;
    in.skipSpace();

    std::string_view open[kMaxStateXmlDepth];
    int depth = 0;
    int elements = 0;
    for (;;) {
        // An opening tag, its attributes and its end.
        if (depth >= kMaxStateXmlDepth || ++elements > kMaxStateXmlElements || !in.take("<")) return false;
        const std::string_view name = in.name();
        if (name.empty()) return false;
        // The framework keeps every attribute of a name, and a lookup by name sees only the
        // first: a second one would stand unchecked once the first is dropped. The writer never
        // names one twice. With a few short names to compare per attribute the pass stays linear.
        std::string_view attributes[kMaxStateXmlAttributes];
        int attributeCount = 0;
        bool selfClosed = false;
        for (;;) {
            const bool spaced = in.skipSpace();
            if (in.take("/>")) {
                selfClosed = true;
                break;
            }
            if (in.take(">")) break;
            const std::string_view attribute = spaced ? in.name() : std::string_view{};
            if (attribute.empty() || attributeCount == kMaxStateXmlAttributes) return false;
            for (int i = 0; i < attributeCount; ++i) {
                if (attributes[i] == attribute) return false;
            }
            attributes[attributeCount++] = attribute;
            if (!in.take("=\"") || !in.quotedValue()) return false;
        }
        if (!selfClosed) open[depth++] = name;

        // Closing tags, each of the innermost open element, until a child opens or the root ends.
        for (;;) {
            in.skipSpace();
            if (depth == 0) return in.peek() == '\0';
            if (!in.take("</")) break;
            if (in.name() != open[depth - 1] || !in.take(">")) return false;
            --depth;
        }
    }
}

bool isPlainNumber(std::string_view text) {
    if (text.empty() || text.size() > kMaxPlainNumberBytes) return false;
    size_t i = text[0] == '-' ? 1 : 0;
    int digits = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        if (isDigit(text[i]))
            ++digits;
        else if (text[i] == '.' && !point)
            point = true;
        else
            break;
    }
    if (digits == 0) return false;
    if (i == text.size()) return true;
    if (text[i] != 'e' && text[i] != 'E') return false;
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    int exponentDigits = 0;
    for (; i < text.size() && isDigit(text[i]); ++i) ++exponentDigits;
    return i == text.size() && exponentDigits >= 1 && exponentDigits <= kMaxPlainExponentDigits;
}

}  // namespace vk
