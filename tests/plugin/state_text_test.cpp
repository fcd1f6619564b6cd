// The checks a saved state's text passes before the framework reads it: the XML shape the
// writer gives our tree, and plain numbers.
#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <string>
#include <string_view>

#include "engine/song.h"
#include "plugin/state.h"
#include "plugin/state_text.h"

namespace {

// Skips the 8-byte header and drops the trailing zero byte. The view points into block, so block
// must outlive it.
std::string_view textOf(const juce::MemoryBlock& block) {
    return {static_cast<const char*>(block.getData()) + 8, block.getSize() - 9};
}

// depth elements, each nested inside the previous one and all closed in order.
std::string nested(int depth) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += "<E>";
    for (int i = 0; i < depth; ++i) s += "</E>";
    return s;
}

// A root plus children, so the document has children + 1 elements.
// withChildren(kMaxStateXmlElements - 1) is therefore the largest count accepted.
std::string withChildren(int children) {
    std::string s = "<VELKORA>";
    for (int i = 0; i < children; ++i) s += "<PARAM id=\"x\"/>";
    return s + "</VELKORA>";
}

// Attributes named a0, a1 and so on, so the names never repeat.
std::string withAttributes(int count) {
    std::string s = "<VELKORA";
    for (int i = 0; i < count; ++i) s += " a" + std::to_string(i) + "=\"1\"";
    return s + "/>";
}

// Whatever the writer makes of awkward names and numbers still has the shape.
TEST(StateText, WhatTheWriterWritesHasTheShape) {
    juce::String name;
    // Every ASCII character from 1 to 127, quotes and control characters included, followed by
    // two-, three- and four-byte UTF-8 characters. Raw control and non-ASCII bytes are refused by
    // the shape check, so the writer must turn these into references the check accepts.
    for (juce::juce_wchar c = 1; c < 0x80; ++c) name += juce::String::charToString(c);
    name += juce::String(juce::CharPointer_UTF8("caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"));
    juce::ValueTree params("PARAMS");
    // Zero, negatives, very small and very large magnitudes. Whatever text the writer chooses for
    // these, exponents included, must pass.
    for (double value : {0.0, -5.0, 0.37, 1.0e-7, -2.5e-300, 1.0e6, 3.4e38, 123456.789}) {
        juce::ValueTree p("PARAM");
        p.setProperty("id", "m_gate", nullptr);
        p.setProperty("value", value, nullptr);
        params.appendChild(p, nullptr);
    }
    const auto song = std::make_unique<vk::Song>();
    const vk::ClipData clip{{{0.0, 1.0, 60, 0.5f}}, 4.0, name};
    juce::MemoryBlock block;
    vk::writeStateBlock(vk::buildStateTree(*song, clip, {2, 8, 3}, params), block);
    EXPECT_TRUE(vk::isStateShapedXml(textOf(block)));

    const auto tree = vk::readStateBlock(block.getData(), static_cast<int>(block.getSize()));
    ASSERT_TRUE(tree.isValid());
    // The awkward name reads back unchanged.
    EXPECT_EQ(tree.getProperty("clipName").toString(), name);

    juce::MemoryBlock bare;
    // A root with no attributes and no children is still shaped.
    vk::writeStateBlock(juce::ValueTree("VELKORA"), bare);
    EXPECT_TRUE(vk::isStateShapedXml(textOf(bare)));
}

TEST(StateText, ShapesOtherThanTheWritersAreRefused) {
    // The declaration ends with a space. Rows show it is only accepted once, and only at the very
    // start of the text.
    const std::string decl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> ";
    struct Row {
        const char* name;
        std::string text;
        bool shaped;
    };
    const Row rows[] = {
        {"bare root", "<VELKORA/>", true},
        {"three levels", decl + "<VELKORA a=\"1\"><PARAMS><PARAM id=\"x\" value=\"0.5\"/></PARAMS></VELKORA>", true},
        {"the writer's entities", "<VELKORA n=\"&quot;&amp;&lt;&gt;&#9;&#10;&#233;&#128512;\"/>", true},
        {"whitespace between the parts", " \t\r\n<VELKORA\ta=\"1\"\n b=\"x\ty\" ></VELKORA>\r\n", true},
        {"text after a zero byte is never parsed", std::string("<VELKORA/>\0<<junk", 17), true},
        {"four levels", nested(4), true},
        {"as many elements as allowed", withChildren(vk::kMaxStateXmlElements - 1), true},
        {"as many attributes as allowed", withAttributes(vk::kMaxStateXmlAttributes), true},
        {"names that share their start", "<VELKORA a=\"1\" ab=\"2\" b=\"3\"><PARAM a=\"1\"/></VELKORA>", true},

        {"empty", "", false},
        {"whitespace only", "  \n", false},
        {"unclosed quote", "<VELKORA a=\"1/>", false},
        {"unclosed quote to the end", decl + "<VELKORA a=\"1><PARAMS/></VELKORA>", false},
        {"'<' in a value", "<VELKORA a=\"1<2\"/>", false},
        {"'>' in a value", "<VELKORA a=\"1>2\"/>", false},
        {"a comment", "<VELKORA><!-- note --></VELKORA>", false},
        {"a comment before the root", decl + "<!-- note --><VELKORA/>", false},
        {"CDATA", "<VELKORA><![CDATA[x]]></VELKORA>", false},
        {"DOCTYPE", decl + "<!DOCTYPE VELKORA><VELKORA/>", false},
        {"processing instruction", "<VELKORA><?pi x?></VELKORA>", false},
        {"second declaration", decl + decl + "<VELKORA/>", false},
        {"declaration inside an element", "<VELKORA>" + decl + "</VELKORA>", false},
        {"declaration after whitespace", " " + decl + "<VELKORA/>", false},
        {"a declaration that is a processing instruction", "<?xmlish?><VELKORA/>", false},
        {"control character in a value", "<VELKORA a=\"\x01\"/>", false},
        {"control character between attributes", "<VELKORA\x11 a=\"1\"/>", false},
        {"delete character", "<VELKORA a=\"\x7f\"/>", false},
        {"control character in the declaration", "<?xml version=\"1.0\"\x0b?><VELKORA/>", false},
        {"raw non-ASCII", "<VELKORA a=\"caf\xc3\xa9\"/>", false},
        {"element left open", "<VELKORA>", false},
        {"inner element left open", "<VELKORA><PARAMS></VELKORA>", false},
        {"tag cut off", "<VELKORA ", false},
        {"closed out of order", "<VELKORA><PARAMS></VELKORA></PARAMS>", false},
        {"closed by another name", "<VELKORA><PARAMS></PARAM></VELKORA>", false},
        {"too deep", nested(vk::kMaxStateXmlDepth + 1), false},
        {"too many elements", withChildren(vk::kMaxStateXmlElements), false},
        {"text inside an element", "<VELKORA>text</VELKORA>", false},
        {"something after the root", "<VELKORA/><VELKORA/>", false},
        {"a raw ampersand", "<VELKORA a=\"&\"/>", false},
        {"an entity of its own", "<VELKORA a=\"&ouml;\"/>", false},
        {"a hexadecimal reference", "<VELKORA a=\"&#x41;\"/>", false},
        {"a reference to zero", "<VELKORA a=\"&#0;\"/>", false},
        {"a reference to a surrogate", "<VELKORA a=\"&#55296;\"/>", false},
        {"a reference beyond Unicode", "<VELKORA a=\"&#1114112;\"/>", false},
        {"a reference of many digits", "<VELKORA a=\"&#000000065;\"/>", false},
        {"single quotes", "<VELKORA a='1'/>", false},
        {"attributes without a space", "<VELKORA a=\"1\"b=\"2\"/>", false},
        {"spaces around '='", "<VELKORA a = \"1\"/>", false},
        {"a prefixed name", "<VELKORA base64:a=\"4.AAAAAA\"/>", false},
        {"a name too long", "<" + std::string(vk::kMaxStateXmlNameBytes + 1, 'A') + "/>", false},
        {"too many attributes", withAttributes(vk::kMaxStateXmlAttributes + 1), false},
        {"a repeated attribute on the root", "<VELKORA selPart=\"1\" lane=\"2\" selPart=\"x\"/>", false},
        {"a repeated attribute on a parameter",
         "<VELKORA><PARAMS><PARAM id=\"swing\" value=\"x\" value=\"1e9852921648\"/></PARAMS></VELKORA>", false},
        {"a repeated name whose values are both plain",
         "<VELKORA><PARAMS><PARAM id=\"swing\" value=\"0.5\" value=\"0.25\"/></PARAMS></VELKORA>", false},
        {"a repeated attribute on an element with children",
         "<VELKORA song=\"1\" song=\"2\"><PARAMS/></VELKORA>", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(vk::isStateShapedXml(row.text), row.shaped);
    }
}

TEST(StateText, PlainNumbers) {
    // Going by the rows: an optional leading minus, digits with at most one dot and at least one
    // digit, and an optional e or E exponent with an optional sign and digits. No spaces, plus
    // sign, hex or comma are allowed. A 32-character number passes and a 33-character one fails. A
    // three-digit exponent passes and a four-digit one fails.
    struct Row {
        const char* text;
        bool plain;
    };
    const Row rows[] = {
        {"0", true},
        {"-0", true},
        {"0.0", true},
        {"1.42", true},
        {"-5.0", true},
        {".5", true},
        {"5.", true},
        {"1e-05", true},
        {"1.5E+06", true},
        {"-4.94065645841247e-324", true},
        {"12345678901234567890123456789012", true},

        {"", false},
        {"-", false},
        {".", false},
        {"-.", false},
        {"e5", false},
        {"1e", false},
        {"1e+", false},
        {"1e1234", false},
        {"1.2.3", false},
        {" 1", false},
        {"1 ", false},
        {"+1", false},
        {"--1", false},
        {"nan", false},
        {"inf", false},
        {"0x10", false},
        {"1,5", false},
        {"12abc", false},
        {"123456789012345678901234567890123", false},
        {"0000000000000109752400e7196314738", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(vk::isPlainNumber(row.text), row.plain);
    }
    // Every finite number the framework writes for an attribute reads back as plain.
    for (double value : {0.0, -0.0, 1.0, -7.0, 0.1, 1.0 / 3.0, -2.0e-5, 9.99e-6, 1.0e6, -123456789.125, 3.4028234663852886e38,
                         1.7976931348623157e308, 4.9e-324, 2147483648.0}) {
        // juce::var's text form of a double, from the largest and smallest finite values down to
        // 4.9e-324, must always pass as plain.
        const juce::String text = juce::var(value).toString();
        SCOPED_TRACE(text.toStdString());
        EXPECT_TRUE(vk::isPlainNumber(text.toStdString()));
    }
    // The smallest int is written as -2147483647 - 1 because 2147483648 does not fit in an int
    // literal before the minus is applied.
    for (int value : {0, -1, 8, 2147483647, -2147483647 - 1}) EXPECT_TRUE(vk::isPlainNumber(juce::String(value).toStdString()));
}

}  // namespace
