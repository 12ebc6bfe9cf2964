// Short strings as the records of records.h store them: a length byte
// followed by the characters (code page 437). Unused bytes are written as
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

// The part of a text that counts as a name: its first MaxNameLength (32)
// characters. Names are compared on this part, without regard to case.
inline std::string_view NameOf(std::string_view text) { return text.substr(0, MaxNameLength); }

}  // namespace tesmira
