// Short strings as the records of records.h store them: a length byte
// followed by the characters (code page 437; a file name in the user's own
// bytes, UTF-8). Unused bytes are written as
// zeros so that records, and the files made of them, are deterministic.
//
// C++ only: helpers for C++ callers over the C records; a C caller reads and
// writes the length byte and the characters itself.
#pragma once

#ifndef __cplusplus
#error "tesmira/short_string.h is a C++ header; records.h describes the layout for C"
#endif

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "tesmira/records.h"

namespace tesmira {

// The text of a short string whose buffer holds capacity characters after the length byte.
inline std::string_view ShortStringView(const unsigned char* s, std::size_t capacity) {
  std::size_t n = std::min<std::size_t>(s[0], capacity);
  return std::string_view(reinterpret_cast<const char*>(s + 1), n);
}

template <std::size_t N>
inline std::string_view ShortStringView(const unsigned char (&s)[N]) {
  return ShortStringView(s, N - 1);
}

// Stores text, cut to capacity characters, and zeroes the rest of the buffer.
inline void SetShortString(unsigned char* s, std::size_t capacity, std::string_view text) {
  std::size_t n = std::min(text.size(), capacity);
  s[0] = static_cast<unsigned char>(n);
  std::memcpy(s + 1, text.data(), n);
  std::memset(s + 1 + n, 0, capacity - n);
}

template <std::size_t N>
inline void SetShortString(unsigned char (&s)[N], std::string_view text) {
  SetShortString(s, N - 1, text);
}

// How many bytes of a text a cut to `limit` bytes keeps: all when it fits,
// and never a part of a letter of UTF-8 text. File names keep the user's
// bytes (UTF-8) in records and messages: cut to a field, such a name loses
// whole letters only.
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

// The part of a text that counts as a name: its first MaxNameLength (32)
// characters. Names are compared on this part, without regard to case.
inline std::string_view NameOf(std::string_view text) { return text.substr(0, MaxNameLength); }

// Whether two texts name the same object: equal on their NameOf parts but
// for the case of ASCII letters.
inline bool SameName(std::string_view a, std::string_view b) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  return std::equal(NameOf(a).begin(), NameOf(a).end(), NameOf(b).begin(), NameOf(b).end(),
                    [&lower](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace tesmira
