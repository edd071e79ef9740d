#include "XmlText.h"

#include "SafeFiles.h"

#include <algorithm>
#include <cstring>
#include <iterator>

bool XmlText::isValidUtf8 (const void* data, size_t size)
{
    // Strict UTF-8: no overlong forms (JUCE decodes C0 80 as a terminator that its byte checks
    // do not see), no surrogates, nothing above U+10FFFF, no sequence cut short.
    if (data == nullptr)
        return false;

    const auto* bytes = static_cast<const juce::uint8*> (data);
    for (size_t i = 0; i < size && bytes[i] != 0;)
    {
        const auto lead = bytes[i];
        int extra = 0;
        juce::uint8 low = 0x80, high = 0xbf;   // range of the first continuation byte

        if (lead < 0x80)                 extra = 0;
        else if (lead >= 0xc2 && lead <= 0xdf) extra = 1;
        else if (lead == 0xe0)           { extra = 2; low = 0xa0; }
        else if (lead == 0xed)           { extra = 2; high = 0x9f; }
        else if (lead >= 0xe1 && lead <= 0xef) extra = 2;
        else if (lead == 0xf0)           { extra = 3; low = 0x90; }
        else if (lead >= 0xf1 && lead <= 0xf3) extra = 3;
        else if (lead == 0xf4)           { extra = 3; high = 0x8f; }
        else                             return false;

        if (size - i <= (size_t) extra)
            return false;

        for (int k = 1; k <= extra; ++k)
        {
            const auto b = bytes[i + (size_t) k];
            if (k == 1 ? (b < low || b > high) : (b < 0x80 || b > 0xbf))
                return false;
        }

        i += (size_t) extra + 1;
    }

    return true;
}

bool XmlText::toText (const void* data, size_t size, juce::String& text)
{
    if (data == nullptr || size == 0)
    {
        text = {};
        return data != nullptr || size == 0;
    }

    const auto* bytes = static_cast<const juce::uint8*> (data);
    const bool utf16 = size >= 2 && ((bytes[0] == 0xff && bytes[1] == 0xfe) || (bytes[0] == 0xfe && bytes[1] == 0xff));

    if (! utf16 && ! isValidUtf8 (bytes, size))
        return false;

    text = juce::String::createStringFromData (data, (int) juce::jmin (size, (size_t) std::numeric_limits<int>::max()));
    return true;
}

namespace
{
// True when "<?" occurs after the first tag that is neither a declaration nor a comment.
bool hasInstructionInsideElements (const juce::String& text)
{
    for (int start = text.indexOfChar ('<'); start >= 0; start = text.indexOfChar (start + 1, '<'))
    {
        const auto next = text[start + 1];
        if (next != '?' && next != '!')
            return text.indexOf (start, "<?") >= 0;
    }
    return false;
}

// True when an '&' starts anything but one of XML's five named references or a character reference
// ("&#65;", "&#x41;") that is terminated, holds only digits and names a character. JUCE's parser
// steps past the text's end on unterminated references, builds malformed UTF-8 from references to
// no character, and parses the expansion of unknown entities as elements.
bool hasBadReference (const juce::String& text)
{
    static const char* const named[] = { "amp;", "lt;", "gt;", "quot;", "apos;" };

    for (int start = text.indexOfChar ('&'); start >= 0; start = text.indexOfChar (start + 1, '&'))
    {
        auto p = text.getCharPointer() + start + 1;

        if (*p != '#')
        {
            if (std::none_of (std::begin (named), std::end (named), [&p] (const char* name)
                              { return p.compareUpTo (juce::CharPointer_ASCII (name), (int) std::strlen (name)) == 0; }))
                return true;
            continue;
        }

        ++p;
        const bool hex = *p == 'x' || *p == 'X';
        if (hex)
            ++p;

        juce::int64 code = 0;
        int digits = 0;
        for (; digits <= 8; ++digits, ++p)
        {
            const int value = hex ? juce::CharacterFunctions::getHexDigitValue (*p)
                                  : (*p >= '0' && *p <= '9' ? (int) (*p - '0') : -1);
            if (value < 0)
                break;
            code = code * (hex ? 16 : 10) + value;
        }

        if (digits == 0 || digits > 8 || *p != ';' || code == 0 || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return true;
    }
    return false;
}
} // namespace

std::unique_ptr<juce::XmlElement> XmlText::parse (const void* data, size_t size)
{
    juce::String text;
    return toText (data, size, text) ? parseText (text) : nullptr;
}

std::unique_ptr<juce::XmlElement> XmlText::parseText (const juce::String& text)
{
    if (text.isEmpty() || hasInstructionInsideElements (text) || hasBadReference (text))
        return {};

    return juce::parseXML (text);
}

std::unique_ptr<juce::XmlElement> XmlText::parseBinaryWrapper (const void* data, size_t size)
{
    constexpr juce::uint32 magic = 0x21324356;
    const auto* bytes = static_cast<const char*> (data);

    if (data == nullptr || size < 8 || juce::ByteOrder::littleEndianInt (bytes) != magic)
        return {};

    const auto length = (size_t) juce::ByteOrder::littleEndianInt (bytes + 4);
    if (length == 0 || 8 + length > size || ! isValidUtf8 (bytes + 8, length))
        return {};

    return parseText (juce::String::fromUTF8 (bytes + 8, (int) length));
}

std::unique_ptr<juce::XmlElement> XmlText::parseFile (const juce::File& file)
{
    // Far above any document of ours; only regular files, so a FIFO cannot block the read.
    constexpr size_t maxDocumentBytes = 16 * 1024 * 1024;
    juce::MemoryBlock bytes;
    if (! SafeFiles::readRegularFile (file, bytes, maxDocumentBytes))
        return {};

    return parse (bytes.getData(), bytes.getSize());
}
