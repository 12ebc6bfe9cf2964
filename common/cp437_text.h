// Code page 437, the character set of every text the engine stores (names,
// descriptions, labels, report pictures), and its conversion to and from
// UTF-8, the character set of every text file the suite writes and of the
// windows.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace common {

// The Unicode code point of each of the 256 code page 437 bytes.
extern const char32_t kCp437ToUnicode[256];

std::string Cp437ToUtf8(std::string_view text);
// Characters without a code page 437 byte become "?"; malformed UTF-8 bytes too.
// A Greek beta becomes 0xE1, as a sharp s does.
std::string Utf8ToCp437(std::string_view text);
// Appends a character of the basic multilingual plane as UTF-8.
void AppendUtf8(std::string& out, char32_t c);
// Reads one UTF-8 letter at text[i] and advances i past it; malformed input
// gives U+FFFD and moves one byte on.
char32_t NextCodePoint(std::string_view text, std::size_t& i);

}  // namespace common
