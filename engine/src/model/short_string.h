// Short strings (tesmira/short_string.h) and the engine's compare of names.
#pragma once

#include <cstddef>
#include <string_view>

#include "ascii_text.h"
#include "tesmira/short_string.h"

namespace tesmira {

// Names are compared without regard to case, on at most their first 32 characters.
inline bool SameName(std::string_view a, std::string_view b) {
  return common::SameNameAscii(NameOf(a), NameOf(b));
}

// How many bytes of a text a cut to `limit` bytes keeps: all when it fits,
// and never a part of a letter of UTF-8 text (a file name's bytes in a
// record's field or a message). A letter cut short loses its first bytes too.
inline std::size_t LetterCut(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return text.size();
  const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  if ((byte(limit) & 0xC0) != 0x80) return limit;  // the cut is between letters
  for (std::size_t lead = limit; lead > 0 && limit - lead < 3;) {
    const unsigned char b = byte(--lead);
    if ((b & 0xC0) == 0x80) continue;
    const std::size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    return length > limit - lead ? lead : limit;
  }
  return limit;
}

}  // namespace tesmira
