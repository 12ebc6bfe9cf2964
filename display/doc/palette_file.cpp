/*
 * Writes and reads palette files as CR LF text: a version number, two integers for the level count
 * and the dot size, then 49 six-digit hexadecimal colours (20 pairs of colour-map and variable
 * colours, then 9 element colours). Reading goes through TScanner, which holds one in-memory copy
 * of the file and keeps its position between calls, so fields must be asked for in the order they
 * were written. The first field that fails to parse ends the reading, and every field after it
 * keeps the value the caller's record held.
 */
#include "doc/palette_file.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include "replacing_file.h"

namespace {

// Reads numbers the way formatted C input does: white space skipped, then the
// longest prefix that forms a number of the asked kind.
class TScanner {
 public:
  explicit TScanner(std::string text) : text_(std::move(text)) {}

  // Takes an optional sign, digits with at most one point, then an exponent only when a digit
  // follows the "e": "  -2.5e3x" reads -2.5e3 and leaves the position at "x", while "1e" reads 1
  // and leaves the "e".
  bool Float(double& value) {
    SkipBlanks();
    std::size_t p = pos_;
    if (p < text_.size() && (text_[p] == '+' || text_[p] == '-')) ++p;
    const std::size_t digitsStart = p;
    while (p < text_.size() && std::isdigit(static_cast<unsigned char>(text_[p]))) ++p;
    if (p < text_.size() && text_[p] == '.') ++p;
    while (p < text_.size() && std::isdigit(static_cast<unsigned char>(text_[p]))) ++p;
    // A sign alone or a lone "." is no number; this returns before pos_ moves, so a failed read
    // consumes only the white space.
    if (p == digitsStart || (p == digitsStart + 1 && text_[digitsStart] == '.')) return false;
    if (p < text_.size() && (text_[p] == 'e' || text_[p] == 'E')) {
      std::size_t q = p + 1;
      if (q < text_.size() && (text_[q] == '+' || text_[q] == '-')) ++q;
      if (q < text_.size() && std::isdigit(static_cast<unsigned char>(text_[q]))) {
        while (q < text_.size() && std::isdigit(static_cast<unsigned char>(text_[q]))) ++q;
        p = q;
      }
    }
    // The digits are ASCII and the point is the separator whatever the locale.
    std::istringstream in(text_.substr(pos_, p - pos_));
    in.imbue(std::locale::classic());
    in >> value;
    pos_ = p;
    return !in.fail();
  }

  // "%i": decimal, 0x hexadecimal or 0 octal, with an optional sign.
  bool Int(long long& value) {
    SkipBlanks();
    std::size_t p = pos_;
    bool negative = false;
    if (p < text_.size() && (text_[p] == '+' || text_[p] == '-')) negative = text_[p++] == '-';
    // A leading 0 not followed by "0x" and a hexadecimal digit selects octal: "010" gives 8, and
    // "09" gives 0 and stops at the 9.
    int base = 10;
    if (HexPrefix(p)) {
      base = 16;
      p += 2;
    } else if (p < text_.size() && text_[p] == '0') {
      base = 8;
    }
    // With no digit after the sign or prefix this fails without moving pos_, because only Digits
    // advances it.
    if (!Digits(p, base, value)) return false;
    if (negative) value = -value;
    return true;
  }

  // "%X": hexadecimal with an optional 0x and sign.
  bool Hex(long long& value) {
    SkipBlanks();
    std::size_t p = pos_;
    bool negative = false;
    if (p < text_.size() && (text_[p] == '+' || text_[p] == '-')) negative = text_[p++] == '-';
    if (HexPrefix(p)) p += 2;
    if (!Digits(p, 16, value)) return false;
    if (negative) value = -value;
    return true;
  }

 private:
  void SkipBlanks() {
    while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
  }
  // "0x" followed by a hexadecimal digit at p.
  bool HexPrefix(std::size_t p) const {
    // "0x" followed by no hexadecimal digit is not a prefix, so "0xg" reads as the number 0 with
    // "xg" left over.
    return p + 2 < text_.size() && text_[p] == '0' &&
           (text_[p + 1] == 'x' || text_[p + 1] == 'X') &&
           std::isxdigit(static_cast<unsigned char>(text_[p + 2]));
  }
  static int DigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    // 99 is at least any base used here, so the loop in Digits stops at any character that is not
    // a digit of the base.
    return 99;
  }
  bool Digits(std::size_t p, int base, long long& value) {
    const std::size_t start = p;
    unsigned long long v = 0;
    // Runs of any length are accepted; the value wraps modulo 2^64 rather than failing.
    while (p < text_.size() && DigitValue(text_[p]) < base) {
      // Overlong numbers keep their low bits, as unsigned conversion does.
      v = v * static_cast<unsigned>(base) + static_cast<unsigned>(DigitValue(text_[p]));
      ++p;
    }
    if (p == start) return false;
    value = static_cast<long long>(v);
    pos_ = p;
    return true;
  }

  std::string text_;
  std::size_t pos_ = 0;
};

// Masks the colour to 24 bits and pads to six digits, so each line is exactly six digits and CR
// LF: 0xFF becomes "0000FF".
void AppendHex(std::string& out, TColor c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%.6X\r\n", static_cast<unsigned>(c) & 0xffffffu);
  out += buf;
}

}  // namespace

bool WritePaletteFile(const std::string& path, const TColorRecord& colors, std::string* why) {
  // The version written is 1.000000, below the 2.0 limit that ReadPaletteFile checks.
  std::string text = "1.000000\r\n";
  text += std::to_string(colors.ColormapSize) + "\r\n";
  text += std::to_string(colors.ScattDot) + "\r\n";
  // Pairs are interleaved, value colour then variable colour for each of the 20 entries, and
  // ReadPaletteFile reads them back in this same order.
  for (int i = 0; i < 20; ++i) {
    AppendHex(text, colors.val[i]);
    AppendHex(text, colors.var[i]);
  }
  for (int i = 0; i < 9; ++i) AppendHex(text, colors.clr[i]);

  std::string error;
  if (common::ReplaceFileContent(path, text, error)) return true;
  if (why) *why = error;
  return false;
}

bool ReadPaletteFile(const std::string& path, TColorRecord& colors) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  // The whole file is read at once in binary mode, so the CR of each line is only white space that
  // SkipBlanks passes over.
  TScanner scan(std::string(std::istreambuf_iterator<char>(in), {}));
  double version = 0.0;
  if (!scan.Float(version) || version >= 2.0) return false;

  // Fields are parsed into a copy and assigned at the end, so a false return above leaves colors
  // untouched.
  TColorRecord read = colors;
  long long v = 0;
  bool more = scan.Int(v);
  // Parsed as "%i", so "010" gives 8; any count outside 1 to 20 becomes 1 rather than failing the
  // read.
  if (more) read.ColormapSize = v >= 1 && v <= 20 ? static_cast<std::int32_t>(v) : 1;
  if (more) more = scan.Int(v);
  if (more) read.ScattDot = v >= 1 && v <= 20 ? static_cast<std::int32_t>(v) : 1;
  for (int i = 0; i < 20 && more; ++i) {
    more = scan.Hex(v);
    // A negative value keeps its low 24 bits: "-1" becomes 0xFFFFFF.
    if (more) read.val[i] = static_cast<TColor>(v & 0xffffff);
    if (more) more = scan.Hex(v);
    if (more) read.var[i] = static_cast<TColor>(v & 0xffffff);
  }
  for (int i = 0; i < 9 && more; ++i) {
    more = scan.Hex(v);
    if (more) read.clr[i] = static_cast<TColor>(v & 0xffffff);
  }
  // True even when the file ended early or a field failed to parse; the fields not reached keep
  // their old values.
  colors = read;
  return true;
}
