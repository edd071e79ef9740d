#include "XmlText.h"

bool XmlText::isValidUtf8 (const void* data, size_t size)
{
    return data != nullptr
        && juce::CharPointer_UTF8::isValidString (static_cast<const char*> (data), (int) juce::jmin (size, (size_t) std::numeric_limits<int>::max()));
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

// True when a character reference ("&#65;", "&#x41;") lacks its closing ';'.
bool hasUnterminatedCharacterReference (const juce::String& text)
{
    for (int start = text.indexOf ("&#"); start >= 0; start = text.indexOf (start + 2, "&#"))
    {
        auto p = text.getCharPointer() + start + 2;
        if (*p == 'x' || *p == 'X')
            ++p;
        while (juce::CharacterFunctions::getHexDigitValue (*p) >= 0)
            ++p;
        if (*p != ';')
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
    if (text.isEmpty() || hasInstructionInsideElements (text) || hasUnterminatedCharacterReference (text))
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
    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes))
        return {};

    return parse (bytes.getData(), bytes.getSize());
}
