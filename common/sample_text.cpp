/*
 * Reads the fields and the header names of sample files. A field is trimmed, unquoted and checked
 * for missing markers, then read as a number: ReadSimpleDecimal gives the common short decimals
 * directly, and std::from_chars reads the rest, with TinyOutOfRange telling a value too small for
 * a double from one too large. A names line is split on commas with optional quotes, and each name
 * becomes UTF-8, kept as it is when valid or else converted from CP437 or Latin-1 bytes chosen by
 * the file's extension. FieldEnd finds where one field of a row ends.
 */
#include "sample_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <system_error>

#include "ascii_text.h"
#include "cp437_text.h"

namespace common {

namespace {

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Cast to unsigned char, a character below '0' wraps to a large value, so one comparison checks
// both bounds.
bool IsDigit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
  return s;
}

// 1e22 is the largest power of ten that a double holds exactly.
constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The common case of a whole decimal number with at most 15 significant
// digits and a power of ten up to 22: the digits and the power are exact
// doubles, so one multiplication or division rounds exactly as a full
// conversion does. False for anything else, which the full conversion reads.
bool ReadSimpleDecimal(const char* p, const char* end, double& value) {
  bool negative = false;
  if (p != end && (*p == '-' || *p == '+')) negative = *p++ == '-';
  std::uint64_t digits = 0;
  int count = 0;  // significant digits taken
  int scale = 0;  // power of ten of the last digit taken
  bool any = false;
  for (; p != end && IsDigit(*p); ++p) {
    any = true;
    // Leading zeros are not significant and are not counted: "0.000123" takes 3 digits, 123, with
    // scale -6, giving 123 / 1e6.
    if (digits != 0 || *p != '0') {
      // 15 decimal digits stay below 2^53, so digits converts to a double exactly.
      if (++count > 15) return false;
      digits = digits * 10 + static_cast<unsigned>(*p - '0');
    }
  }
  if (p != end && *p == '.') {
    for (++p; p != end && IsDigit(*p); ++p) {
      any = true;
      if (digits != 0 || *p != '0') {
        if (++count > 15) return false;
        digits = digits * 10 + static_cast<unsigned>(*p - '0');
      }
      // Every fraction digit, skipped zeros included, moves the scale down by one.
      --scale;
    }
  }
  // Text with no digit at all, such as "." or "-", goes to the full conversion.
  if (!any) return false;
  if (p != end && (*p == 'e' || *p == 'E')) {
    ++p;
    bool expNegative = false;
    if (p != end && (*p == '-' || *p == '+')) expNegative = *p++ == '-';
    if (p == end || !IsDigit(*p)) return false;
    int exponent = 0;
    for (; p != end && IsDigit(*p); ++p) {
      // The cap keeps the int from overflowing; such exponents fail the range check below anyway.
      if (exponent > 10000) return false;
      exponent = exponent * 10 + (*p - '0');
    }
    scale += expNegative ? -exponent : exponent;
  }
  // Any trailing text, such as "1.5x" or a hexadecimal "0x10", leaves the value to the full
  // conversion.
  if (p != end) return false;
  double v = static_cast<double>(digits);
  // Zero stays zero whatever the exponent: "0e999" gives 0, and "-0" gives -0.0.
  if (digits != 0) {
    // "12e25" has scale 25, beyond the exact powers, so the full conversion reads it.
    if (scale < -22 || scale > 22) return false;
    v = scale < 0 ? v / kPowersOfTen[-scale] : v * kPowersOfTen[scale];
  }
  value = negative ? -v : v;
  return true;
}

bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// A whole number text, its sign handled: decimal or hexadecimal.
TSampleField ReadNumber(std::string_view text) {
  // Every reject below returns this field as it was default-constructed.
  TSampleField field;
  if (ReadSimpleDecimal(text.data(), text.data() + text.size(), field.Value)) {
    field.Kind = TFieldKind::Number;
    return field;
  }
  const char* p = text.data();
  const char* end = p + text.size();
  bool negative = false;
  if (p != end && (*p == '-' || *p == '+')) negative = *p++ == '-';
  // A second sign, as in "--5" or "+-5", is rejected.
  if (p == end || *p == '-' || *p == '+') return field;
  const std::string_view rest(p, static_cast<std::size_t>(end - p));
  if (SameNameAscii(rest, "nan") || SameNameAscii(rest, "inf") || SameNameAscii(rest, "infinity")) {
    field.Kind = TFieldKind::NotFinite;
    return field;
  }
  // Hexadecimal needs "0x" followed by a hex digit, or by a point and a hex digit: "0x1.8p1" is
  // read from "1.8p1" as 3.
  const bool hex = end - p >= 3 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') &&
                   (IsHexDigit(p[2]) || (p[2] == '.' && end - p >= 4 && IsHexDigit(p[3])));
  const char* start = hex ? p + 2 : p;
  // from_chars reads neither a sign of its own here nor "nan" or "inf" (caught above).
  if (*start == '-' || *start == '+') return field;
  double v = 0;
  auto r =
      std::from_chars(start, end, v, hex ? std::chars_format::hex : std::chars_format::general);
  // A number followed by other text, such as "12abc", is rejected.
  if (r.ec == std::errc::invalid_argument || r.ptr != end) return field;
  // An out-of-range value too small for a double takes the value TinyOutOfRange gives (zero or a
  // subnormal); too large, as "1e400", is NotFinite.
  if (r.ec == std::errc::result_out_of_range) {
    if (!TinyOutOfRange(start, end, hex, v)) {
      field.Kind = TFieldKind::NotFinite;
      return field;
    }
  } else if (r.ec != std::errc()) {
    return field;
  }
  if (!std::isfinite(v)) {
    field.Kind = TFieldKind::NotFinite;
    return field;
  }
  field.Kind = TFieldKind::Number;
  // The sign is applied here because from_chars was given only the text after it.
  field.Value = negative ? -v : v;
  return field;
}

// Bytes from 0x80 up are never blanks, whether char is signed or not, so the bytes of a UTF-8
// letter stay in a name.
bool IsNameBlank(char c) { return c > 0 && c <= ' '; }

}  // namespace

bool IsUtf8Text(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // Lead bytes C0 and C1 could only start overlong forms, and F5 and above would exceed
    // U+10FFFF, so these get length 0.
    int length = lead < 0x80                    ? 1
                 : lead >= 0xC2 && lead <= 0xDF ? 2
                 : lead >= 0xE0 && lead <= 0xEF ? 3
                 : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                : 0;
    if (length == 0 || i + static_cast<std::size_t>(length) > text.size()) return false;
    // The mask keeps a lead byte's payload: 0x1F for 2 bytes, 0x0F for 3, 0x07 for 4.
    char32_t c = length == 1 ? lead : lead & (0x7Fu >> length);
    for (int k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
      if ((next & 0xC0u) != 0x80u) return false;
      c = (c << 6) | (next & 0x3Fu);
    }
    static constexpr char32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
    // "\xE2\x82\xAC" builds 0x20AC, at least 0x800, and is accepted; "\xE0\x80\x80" builds 0,
    // below 0x800, an overlong form, and is rejected, as are surrogates.
    if (c < kLeast[length] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return false;
    i += static_cast<std::size_t>(length);
  }
  return true;
}

namespace {

bool IsMissingText(std::string_view text) {
  // Each marker is compared by SameNameAscii, and empty text also counts as missing.
  return text.empty() || SameNameAscii(text, "NA") || SameNameAscii(text, "N/A") ||
         SameNameAscii(text, "#N/A") || SameNameAscii(text, "NULL");
}

}  // namespace

// Reads the text again as a long double; where that fits and lies within ±1, the double overflow
// was an underflow, and the cast gives 0 or a subnormal: "1e-400" becomes 0.
bool TinyOutOfRange(const char* begin, const char* end, bool hex, double& value) {
  const auto format = hex ? std::chars_format::hex : std::chars_format::general;
  long double wide = 0;
  auto r = std::from_chars(begin, end, wide, format);
  if (r.ec == std::errc()) {
    if (std::fabs(wide) > 1) return false;
    value = static_cast<double>(wide);
    return true;
  }
  // Where even the long double cannot hold it, the sign of the exponent decides: "1e-99999" is
  // tiny, "1e99999" is not.
  if (r.ec != std::errc::result_out_of_range) return false;
  // Beyond even the long double: tiny when its exponent is negative.
  const char mark = hex ? 'p' : 'e';
  for (const char* q = begin; q != r.ptr; ++q) {
    // OR-ing in 0x20 turns 'E' and 'P' into 'e' and 'p'.
    if ((*q | 0x20) == mark) {
      if (q + 1 != r.ptr && q[1] == '-') {
        value = *begin == '-' ? -0.0 : 0.0;
        return true;
      }
      break;
    }
  }
  return false;
}

TSampleField ReadSampleField(std::string_view field) {
  std::string_view text = Trim(field);
  std::string unquoted;
  // Only a field quoted at both ends is unquoted: ' " 1.5 " ' is trimmed, unquoted and trimmed
  // again to "1.5".
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
    text = text.substr(1, text.size() - 2);
    if (text.find('"') != std::string_view::npos) {
      // Two quotes inside stand for one; no number holds one anyway.
      for (std::size_t i = 0; i < text.size(); ++i) {
        unquoted += text[i];
        if (text[i] == '"' && i + 1 < text.size() && text[i + 1] == '"') ++i;
      }
      text = unquoted;
    }
    text = Trim(text);
  }
  // Missing text returns 0.0 as its value, which means nothing.
  if (IsMissingText(text)) return {TFieldKind::Missing, 0.0};
  return ReadNumber(text);
}

std::string_view FieldFault(TFieldKind kind) {
  switch (kind) {
    case TFieldKind::Missing: return "is missing";
    case TFieldKind::NotFinite: return "is not a finite number";
    case TFieldKind::NotNumber: return "is not a number";
    case TFieldKind::Number: break;
  }
  // A Number has no fault and gets empty text.
  return "";
}

TNameBytes NameBytesOf(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  // The extension is taken from the last part of the path, after either kind of slash, and from
  // its last dot, so "RUN.SAM" gives Cp437 while "data.csv" or no extension gives Latin1.
  const std::string_view file = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = file.rfind('.');
  const std::string_view ext =
      dot == std::string_view::npos ? std::string_view() : file.substr(dot);
  for (std::string_view own : {".sam", ".sae", ".rvinfo"})
    if (SameNameAscii(ext, own)) return TNameBytes::Cp437;
  return TNameBytes::Latin1;
}

std::string NameFromFile(std::string_view bytes, TNameBytes legacy) {
  // Valid UTF-8 is kept as it is, so a file already in UTF-8 is never converted twice.
  if (IsUtf8Text(bytes)) return std::string(bytes);
  if (legacy == TNameBytes::Cp437) return Cp437ToUtf8(bytes);
  std::string text;
  // Each byte becomes the code point of the same number, which is how Latin-1 maps to Unicode.
  for (char b : bytes) AppendUtf8(text, static_cast<unsigned char>(b));
  return text;
}

std::vector<std::string> SplitNamesLine(std::string_view line, TNameBytes legacy) {
  std::vector<std::string> names;
  size_t p = 0;
  const size_t end = line.size();
  // The loop runs to p == end so that a piece after the last comma is read; empty pieces are
  // dropped, so "a,,b" gives {"a", "b"}.
  while (p <= end) {
    while (p < end && IsNameBlank(line[p])) ++p;
    std::string name;
    bool quoted = false;
    // A quote opens a quoted name only at the start of a piece; inside a
    // name it is a letter of it ("d'interet"). The name ends at the same
    // quote (two of them stand for one); one that is never closed is a
    // letter too.
    if (p < end && (line[p] == '"' || line[p] == '\'')) {
      const char quote = line[p];
      size_t q = p + 1;
      std::string text;
      while (q < end) {
        // '"a""b" ,c' gives the names 'a"b' and "c".
        if (line[q] == quote) {
          if (q + 1 < end && line[q + 1] == quote) {
            text += quote;
            q += 2;
            continue;
          }
          quoted = true;
          break;
        }
        text += line[q++];
      }
      if (quoted) {
        name = std::move(text);
        p = q + 1;
        // Blanks after the closing quote part it from the comma; any other
        // text stays with the name.
        size_t comma = line.find(',', p);
        if (comma == std::string_view::npos) comma = end;
        std::string_view rest = line.substr(p, comma - p);
        while (!rest.empty() && IsNameBlank(rest.back())) rest.remove_suffix(1);
        // '"x, y" z,w' gives "x, y z" and "w": the comma inside the quotes stays in the name, and
        // the text after the closing quote is added to it.
        name += rest;
        p = comma;
      }
    }
    // With no closing quote, this reads from the quote itself, which stays in the name.
    if (!quoted) {
      size_t comma = line.find(',', p);
      if (comma == std::string_view::npos) comma = end;
      name = std::string(line.substr(p, comma - p));
      p = comma;
    }
    // Only unquoted names lose trailing blanks; a quoted " a " keeps its blanks.
    if (!quoted)
      while (!name.empty() && IsNameBlank(name.back())) name.pop_back();
    if (!name.empty()) names.push_back(NameFromFile(name, legacy));
    ++p;  // past the comma
  }
  return names;
}

std::string SamNameOfLine(std::string_view line) {
  std::string_view name = Trim(line);
  // A semicolon after a space or tab starts a note: "X1 ; input" gives "X1", while "a;b" is kept
  // whole; i starts at 1 because a semicolon at the start follows no blank.
  for (std::size_t i = 1; i < name.size(); ++i) {
    if (name[i] == ';' && (name[i - 1] == ' ' || name[i - 1] == '\t')) {
      name = Trim(name.substr(0, i));
      break;
    }
  }
  return NameFromFile(name, TNameBytes::Cp437);
}

bool FirstColumnUnnamed(std::string_view line) {
  std::size_t p = 0;
  while (p < line.size() && IsNameBlank(line[p])) ++p;
  // An empty quoted pair standing for the first name counts as no name: '"",x' and ",x" give true,
  // "a,x" gives false.
  if (p + 1 < line.size() && (line[p] == '"' || line[p] == '\'') && line[p + 1] == line[p]) {
    p += 2;
    while (p < line.size() && IsNameBlank(line[p])) ++p;
  }
  return p < line.size() && line[p] == ',';
}

const char* FieldEnd(const char* p, const char* end) {
  const char* q = p;
  while (q != end && (*q == ' ' || *q == '\t')) ++q;
  // A quoted field's commas do not end it: the search for the comma starts after the closing
  // quote, a doubled quote inside is skipped, and an unclosed quote runs to end.
  if (q != end && *q == '"') {
    for (++q; q != end; ++q) {
      if (*q != '"') continue;
      if (q + 1 != end && q[1] == '"') {
        ++q;
        continue;
      }
      ++q;
      break;
    }
    p = q;
  }
  const void* comma = std::memchr(p, ',', static_cast<std::size_t>(end - p));
  // A field with no comma after it is the row's last and ends at end.
  return comma ? static_cast<const char*>(comma) : end;
}

}  // namespace common
