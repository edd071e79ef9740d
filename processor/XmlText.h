// XmlText: XML documents read from bytes that come from outside the plug-in (host states, preset
// and settings files, the notification service's replies). JUCE's XML parser walks its text as
// UTF-8 without checking it, and a multi-byte sequence cut short at the end of the text makes it
// read past the text's terminator; such bytes are refused here, before any juce::String holds them.
// The parser also loops for ever on a processing instruction ("<?...?>") followed by text inside an
// element, and misreads references ("&...;") other than XML's five named ones and well-formed
// character references; none of our documents has these, so documents with them are refused.
// Stateless free functions, callable from any thread.
#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace XmlText
{

/** True when the bytes (up to the first zero byte, at most `size`) are well-formed UTF-8. [any] */
bool isValidUtf8 (const void* data, size_t size);

/** The bytes as text: UTF-16 with a byte-order mark is converted, UTF-8 (with or without a mark)
    is taken only when well-formed; false for anything else. [any] */
bool toText (const void* data, size_t size, juce::String& text);

/** The document element of the bytes, or null when they are not text, not a document, or hold a
    processing instruction after the document element starts. [any] */
std::unique_ptr<juce::XmlElement> parse (const void* data, size_t size);

/** The same for text already checked by toText. [any] */
std::unique_ptr<juce::XmlElement> parseText (const juce::String& text);

/** The element of JUCE's binary state wrapper (magic number, text length, text), or null when
    the wrapper is incomplete or its text is refused as above. [any] */
std::unique_ptr<juce::XmlElement> parseBinaryWrapper (const void* data, size_t size);

/** The document element of a file, or null when it cannot be read (only regular files of at most
    16 MiB are) or parsed. [any] */
std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file);

} // namespace XmlText
