/*
 * Reads a number at the start of a character range the same way in every locale. It skips blanks
 * and a '+', then uses std::from_chars. parse_real tries the hexadecimal form first and falls back
 * to the general decimal form. A value beyond the type's range goes to OutOfRangeValue, which lets
 * common::TinyOutOfRange decide between Ok and NotFinite.
 */
#include "fn/number_text.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "sample_text.h"

namespace fn {
namespace {

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Skips white space and a leading '+' (which std::from_chars does not take).
const char* skip_to_number(const char* p, const char* end) {
  while (p != end && is_space(*p)) ++p;
  if (p != end && *p == '+') {
    ++p;
    // A second sign after '+' ("+-5", "++5") makes no number: returning end makes the caller
    // report NoNumber.
    if (p != end && (*p == '-' || *p == '+')) return end;
  }
  return p;
}

bool is_hex_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

template <typename Real>
bool parse_hex(const char*& p, const char* end, Real& value, NumberText& result) {
  const char* q = p;
  bool negative = false;
  // from_chars in hex format takes neither a sign nor "0x", so both are handled here, and parsing
  // starts at the digits after the prefix.
  if (q != end && (*q == '-' || *q == '+')) negative = *q++ == '-';
  // "0x" must be followed by a hexadecimal digit, or by a point and one.
  if (end - q < 3 || q[0] != '0' || (q[1] != 'x' && q[1] != 'X')) return false;
  const char* digits = q + 2;
  if (!is_hex_digit(digits[0]) &&
      !(digits[0] == '.' && end - digits >= 2 && is_hex_digit(digits[1]))) {
    return false;
  }
  Real v{};
  auto r = std::from_chars(digits, end, v, std::chars_format::hex);
  if (r.ec == std::errc::result_out_of_range) {
    p = r.ptr;
    double d = 0;
    // The result is still true, with p past the digits: the text was a hex number even when result
    // is NotFinite, and value then keeps its old content.
    result = OutOfRangeValue(digits, end, true, d);
    if (result == NumberText::Ok) value = static_cast<Real>(negative ? -d : d);
    return true;
  }
  if (r.ec != std::errc()) return false;
  p = r.ptr;
  value = negative ? -v : v;
  result = std::isfinite(value) ? NumberText::Ok : NumberText::NotFinite;
  return true;
}

template <typename Real>
NumberText parse_real(const char* begin, const char* end, Real& value) {
  const char* p = skip_to_number(begin, end);
  if (p == end) return NumberText::NoNumber;
  NumberText hex_result;
  // h is a copy, so a failed hex attempt leaves p for the decimal parse. "0xg" is no hex number
  // and reads as 0 in decimal.
  const char* h = p;
  if (parse_hex(h, end, value, hex_result)) return hex_result;
  Real v{};
  auto r = std::from_chars(p, end, v, std::chars_format::general);
  if (r.ec == std::errc::result_out_of_range) {
    double d = 0;
    NumberText result = OutOfRangeValue(p, end, false, d);
    if (result == NumberText::Ok) value = static_cast<Real>(d);
    return result;
  }
  if (r.ec != std::errc()) return NumberText::NoNumber;
  // from_chars accepts "inf" and "nan"; they are refused here, and value keeps its old content.
  if (!std::isfinite(v)) return NumberText::NotFinite;
  value = v;
  return NumberText::Ok;
}

}  // namespace

NumberText OutOfRangeValue(const char* begin, const char* end, bool hex, double& value) {
  return common::TinyOutOfRange(begin, end, hex, value) ? NumberText::Ok : NumberText::NotFinite;
}

NumberText ParseLeadingInteger(const char* begin, const char* end, std::int64_t& value) {
  const char* p = skip_to_number(begin, end);
  if (p == end) return NumberText::NoNumber;
  std::int64_t v = 0;
  auto r = std::from_chars(p, end, v);
  // A number too large for 64 bits also gives NoNumber here, as does a lone '-'.
  if (r.ec != std::errc()) return NumberText::NoNumber;
  value = v;
  return NumberText::Ok;
}

NumberText ParseLeadingFloat(const char* begin, const char* end, float& value) {
  return parse_real(begin, end, value);
}

bool ParseHexDouble(const char*& p, const char* end, double& value, NumberText& result) {
  return parse_hex(p, end, value, result);
}

}  // namespace fn
