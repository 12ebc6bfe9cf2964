// Code page 437, the character set of every text the engine stores, and its
// conversion to and from UTF-8 for the windows (box-drawing characters of
// report pictures, Greek letters of parameter labels).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tesmira::wb {

// The Unicode code point of each of the 256 code page 437 bytes.
extern const char32_t kCp437ToUnicode[256];

std::string Cp437ToUtf8(std::string_view text);
// The engine's own texts (parameter labels, formula pictures, their
// messages), where byte 0xE1 is the Greek beta beside alpha, not a sharp s.
std::string Cp437SymbolsToUtf8(std::string_view text);
// Appends a character of the basic multilingual plane as UTF-8.
void AppendUtf8(std::string& out, char32_t c);
// A text that carries file names in the user's own bytes (UTF-8) beside code
// page 437 texts, as run messages and the fields of records that keep a
// file name do: each well-formed UTF-8 letter stays as it is, every other
// byte above 127 reads as code page 437 (the names older programs wrote).
std::string MixedTextToUtf8(std::string_view text);
// Reads one UTF-8 letter at text[i] and advances i past it; malformed input
// gives U+FFFD and moves one byte on.
char32_t NextCodePoint(std::string_view text, std::size_t& i);
// Characters without a code page 437 byte become "?"; malformed UTF-8 bytes too.
// A Greek beta becomes 0xE1, as a sharp s does.
std::string Utf8ToCp437(std::string_view text);

}  // namespace tesmira::wb
