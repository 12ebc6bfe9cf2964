// Number texts as the engine's files and messages write and read them: a
// point as decimal separator whatever the locale, and the correctly rounded
// decimal expansion from which the documented texts are rounded half up.
//
// C++ only, like tesmira/short_string.h.
#pragma once

#ifndef __cplusplus
#error "tesmira/number_text.h is a C++ header"
#endif

#include <charconv>
#include <cmath>
#include <string_view>
#include <system_error>

namespace tesmira {

// The decimal expansion of |value| to 18 significant digits, correctly
// rounded: digits[0..17] and the decimal exponent of the first digit.
// value must be finite and not zero.
inline void DecimalDigits18(double value, char digits[18], int& exponent) {
  char buf[40];
  auto res =
      std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 17);
  // "d.ddddddddddddddddde[+-]xx[x]"
  const char* p = buf;
  digits[0] = *p++;
  ++p;  // '.'
  for (int i = 1; i < 18; ++i) digits[i] = *p++;
  ++p;  // 'e'
  bool negative = (*p == '-');
  ++p;
  int e = 0;
  std::from_chars(p, res.ptr, e);
  exponent = negative ? -e : e;
}

// Reads a whole field as a number with a point as decimal separator: blanks,
// tabs and line ends around it are ignored, a leading "+" is allowed, and
// nothing else may follow. False for an empty or malformed field.
inline bool ParseNumberField(std::string_view text, double& value) {
  const char* blanks = " \t\r\n";
  std::size_t a = text.find_first_not_of(blanks);
  if (a == std::string_view::npos) return false;
  text = text.substr(a, text.find_last_not_of(blanks) - a + 1);
  if (text.front() == '+') text.remove_prefix(1);
  auto r = std::from_chars(text.data(), text.data() + text.size(), value);
  return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

}  // namespace tesmira
