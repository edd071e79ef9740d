// XmlText refuses the bytes JUCE's XML parser cannot walk safely: malformed UTF-8 (read past the
// end) and processing instructions followed by text inside an element (an endless loop).
#include <gtest/gtest.h>

#include "XmlText.h"

#include <string>

TEST (XmlText, RefusesWhatTheParserCannotWalkAndReadsTheRest)
{
    struct Case { const char* name; std::string bytes; bool parses; };
    // The "lead byte at the end" case gives its length explicitly so the final byte after the ten
    // text bytes is kept.
    const Case cases[] = {
        { "plain document", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<A b=\"1\"/>", true },
        { "UTF-8 mark and accents", "\xEF\xBB\xBF<A b=\"caf\xC3\xA9\"/>", true },
        { "comment and text", "<A><!-- c -->text</A>", true },
        { "instruction before the root", "<?xml version=\"1.0\"?><?style x?><A/>", true },
        { "lead byte at the end", std::string ("<A b=\"1\"/>\xF0", 11), false },
        { "lead byte inside a value", "<A b=\"\xE2\"/>", false },
        { "continuation missing", "<A b=\"\xC3(\"/>", false },
        { "overlong zero", "<A>a\xC0\x80<!--</A>", false },
        { "surrogate", "<A>\xED\xA0\x80</A>", false },
        { "instruction then text in an element", "<A><?x?>text</A>", false },
        { "instruction after text", "<A>a<?x?>b</A>", false },
        { "character reference", "<A>&#x41;&#66;</A>", true },
        { "reference cut at the end", "<A>&#x3", false },
        { "reference beyond Unicode", "<A>&#X8888889;</A>", false },
        { "reference with a letter", "<A>&#1a;</A>", false },
        { "named references", "<A b=\"&amp;&lt;&gt;&quot;&apos;\"/>", true },
        { "unknown entity", "<A>&\r\n<B;</A>", false },
        { "bare ampersand", "<A>a & b</A>", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (XmlText::parse (c.bytes.data(), c.bytes.size()) != nullptr, c.parses) << c.name;

    juce::String text;
    // A little-endian UTF-16 byte-order mark followed by two-byte characters; toText decodes them
    // into "<A/>".
    const unsigned char utf16[] = { 0xff, 0xfe, '<', 0, 'A', 0, '/', 0, '>', 0 };
    ASSERT_TRUE (XmlText::toText (utf16, sizeof (utf16), text));
    EXPECT_EQ (text, "<A/>");
}

TEST (XmlText, BinaryWrapperMustBeComplete)
{
    juce::MemoryBlock block;
    const std::string xml = "<A b=\"1\"/>";
    juce::MemoryOutputStream out (block, false);
    // The wrapper holds a 32-bit header value, then the length including the terminating zero,
    // then the text, then the zero.
    out.writeInt (0x21324356);
    out.writeInt ((int) xml.size() + 1);
    out.write (xml.data(), xml.size());
    out.writeByte (0);
    out.flush();

    EXPECT_NE (XmlText::parseBinaryWrapper (block.getData(), block.getSize()), nullptr);
    // An empty block, the header alone, the header and length with one text byte, and a block
    // missing its final zero are all refused.
    for (const size_t cut : { (size_t) 0, (size_t) 4, (size_t) 9, block.getSize() - 1 })
        EXPECT_EQ (XmlText::parseBinaryWrapper (block.getData(), cut), nullptr) << cut;
}
