// Letter case of ASCII texts, for names, keys, extensions and paths that are
// compared without regard to case. Only A-Z and a-z change; every other byte
// (digits, punctuation, code page 437 and UTF-8 bytes >= 0x80) stays as it
// is, whatever the locale.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace common {

constexpr char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

constexpr char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

inline std::string LowerCaseAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = LowerAscii(c);
  return out;
}

inline std::string UpperCaseAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = UpperAscii(c);
  return out;
}

// Equal but for the case of ASCII letters.
constexpr bool SameNameAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  return true;
}

}  // namespace common
