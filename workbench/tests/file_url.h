// The file:// address of a local path as a program started with it reads it.
#pragma once

#include <cctype>
#include <string>
#include <string_view>

namespace tesmira::wb::test {

// Every byte that a path may not hold as it stands percent-encoded (blanks,
// the UTF-8 bytes of accented letters in a temporary folder's name), as a
// fully encoded address has it.
inline std::string FileUrl(const std::string& path) {
  static const char* digits = "0123456789ABCDEF";
  std::string url = "file://";
  for (unsigned char c : path) {
    if (std::isalnum(c) || std::string_view("/-._~!$&'()*+,;=:@").find(static_cast<char>(c)) !=
                               std::string_view::npos) {
      url += static_cast<char>(c);
    } else {
      url += '%';
      url += digits[c >> 4];
      url += digits[c & 15];
    }
  }
  return url;
}

}  // namespace tesmira::wb::test
