// Number texts as the engine's files and messages write and read them: a
// point as decimal separator whatever the locale, and the correctly rounded
// decimal expansion from which the documented texts are rounded half up.
//
// C++ only, like tesmira/short_string.h.
#pragma once

#ifndef __cplusplus
#error "tesmira/number_text.h is a C++ header"
#endif

#include <algorithm>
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

// What a field of a number file holds.
enum class TNumberField {
  Finite,     // a number
  NotFinite,  // "nan", "inf", "-Infinity" or a number beyond the range of a double
  NotNumber   // empty, or anything else
};

// Whether a decimal number text that a double can not hold ("1e-400",
// "0.000...01", "-1000...0e-10") is too small for one rather than too
// large: the place of its first digit other than 0, moved by its exponent.
inline bool OutOfRangeIsTiny(std::string_view text) {
  std::size_t i = text.empty() || text.front() != '-' ? 0 : 1;
  long long place = 0;  // the decimal exponent of the first digit other than 0
  bool found = false, point = false;
  for (; i < text.size() && text[i] != 'e' && text[i] != 'E'; ++i) {
    if (text[i] == '.') {
      point = true;
    } else if (!found && text[i] != '0') {
      found = true;
      place = point ? place - 1 : 0;
    } else if (found != point) {
      place += found ? 1 : -1;  // a digit after the first before the point, or a 0 after it
    }
  }
  long long exponent = 0;
  if (i + 1 < text.size()) {
    const bool negative = text[i + 1] == '-';
    for (std::size_t k = i + (text[i + 1] == '-' || text[i + 1] == '+' ? 2 : 1); k < text.size();
         ++k)
      exponent = std::min(exponent * 10 + (text[k] - '0'), 1000000000LL);
    if (negative) exponent = -exponent;
  }
  return place + exponent < 0;
}

// Reads a whole field with a point as decimal separator: blanks, tabs and
// line ends around it are ignored, a leading "+" is allowed, and nothing else
// may follow. value is set only for a finite number. A number too small for
// a double is no number either, as it always was.
inline TNumberField ReadNumberField(std::string_view text, double& value) {
  const char* blanks = " \t\r\n";
  std::size_t a = text.find_first_not_of(blanks);
  if (a == std::string_view::npos) return TNumberField::NotNumber;
  text = text.substr(a, text.find_last_not_of(blanks) - a + 1);
  if (text.front() == '+') text.remove_prefix(1);
  double read = 0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), read);
  if (r.ptr != text.data() + text.size()) return TNumberField::NotNumber;
  if (r.ec == std::errc::result_out_of_range)
    return OutOfRangeIsTiny(text) ? TNumberField::NotNumber : TNumberField::NotFinite;
  if (r.ec != std::errc()) return TNumberField::NotNumber;
  if (!std::isfinite(read)) return TNumberField::NotFinite;
  value = read;
  return TNumberField::Finite;
}

// The same, true for a finite number only: what other programs write for a
// value they could not compute ("nan", "inf", "-Infinity") is no number.
inline bool ParseNumberField(std::string_view text, double& value) {
  return ReadNumberField(text, value) == TNumberField::Finite;
}

}  // namespace tesmira
