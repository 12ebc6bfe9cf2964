#include "cp437.h"

namespace tesmira::wb {

std::string MixedTextToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    // A well-formed multi-byte UTF-8 letter is a file name's; any other byte
    // above 127 is a code page 437 character.
    std::size_t n = c >= 0xF0 && c < 0xF5 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 1;
    bool utf8 = n > 1 && i + n <= text.size();
    for (std::size_t k = 1; utf8 && k < n; ++k)
      utf8 = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
    if (utf8) {
      out.append(text.substr(i, n));
      i += n;
    } else {
      AppendUtf8(out, kCp437ToUnicode[c]);
      ++i;
    }
  }
  return out;
}

std::string Cp437SymbolsToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    const auto byte = static_cast<unsigned char>(ch);
    AppendUtf8(out, byte == 0xE1 ? char32_t{0x03B2} : kCp437ToUnicode[byte]);
  }
  return out;
}

}  // namespace tesmira::wb
