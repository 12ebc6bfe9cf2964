// One field of a comma-separated sample file as every program of the suite
// reads it: Tesplore's and Tesvane's readers of ".sae" and ".csv" files
// alike, so that one file gives one set of values, or one refusal naming the
// same line, variable and cause, whichever program opens it. Files come from
// the suite's writers and from other tools (data frames, spreadsheets,
// statistics programs), which quote fields and write a missing value as an
// empty field or "NA".
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace common {

enum class TFieldKind {
  Number,     // a finite number; tiny numbers beyond a double read as 0
  Missing,    // an empty field, "NA", "N/A", "#N/A" or "NULL" (any letter case)
  NotNumber,  // anything else: letters, a number followed by text, "1,5" quoted
  NotFinite   // "nan", "inf", "infinity" (signed or not), or a number beyond a double
};

struct TSampleField {
  TFieldKind Kind = TFieldKind::NotNumber;
  double Value = 0.0;  // set for a Number only
};

// Reads a whole field: white space around it is ignored, and so is one pair
// of double quotes around the whole field (blanks inside them too; two
// quotes inside stand for one). A number has a point as decimal separator
// whatever the locale, an optional sign ('+' too), an optional exponent, or
// is hexadecimal ("0x1.8p3"); nothing may follow it.
TSampleField ReadSampleField(std::string_view field);

// Why a field that is no number cannot be a sample, for messages that name the
// line and the variable: "is missing", "is not a number", "is not a finite
// number".
std::string_view FieldFault(TFieldKind kind);

// Whether text is well-formed UTF-8 (no overlong form, no surrogate,
// nothing above U+10FFFF).
bool IsUtf8Text(std::string_view text);

// The single-byte letters a file's names are in when they are not UTF-8.
// The suite writes UTF-8; its earlier versions wrote names as the engine
// stores them, in code page 437; other tools (a spreadsheet's export, a
// statistics program's) wrote Latin-1.
enum class TNameBytes { Cp437, Latin1 };

// Which single-byte letters a file of this name holds: code page 437 for the
// suite's own kinds (".sam", ".sae", ".rvinfo", in any letter case), which
// only the suite wrote before; Latin-1 for any other (a ".csv").
TNameBytes NameBytesOf(std::string_view path);

// A name as a file holds it, as UTF-8: a name in UTF-8 as it stands, any
// other read in the file's single-byte letters, so that every program shows
// one name for it. Every reader of names in the suite's files reads them so.
std::string NameFromFile(std::string_view bytes, TNameBytes legacy);

// The names line: split at commas; blanks around a piece are dropped, and
// so are empty pieces. A piece that begins with a single or double quote is
// a quoted name up to the same quote (which may hold commas and blanks at
// its ends; two quotes stand for one); a quote elsewhere is a letter of the
// name. Each name is read by NameFromFile.
std::vector<std::string> SplitNamesLine(std::string_view line, TNameBytes legacy);

// The name a name line of a ".sam" file holds, as UTF-8 (NameFromFile in
// code page 437, the only single-byte letters a ".sam" was written in): the
// line without the blanks around it (blanks inside stay: "Limite élastique
// (MPa)") and without a remark after it (a ';' after a blank).
std::string SamNameOfLine(std::string_view line);

// Whether the names line's first column has no name (a leading comma, or
// "" quoted), as data frame tools and statistics programs write the column
// of row labels. With a first data line of one field more than the names,
// that column holds labels, not samples: readers skip it.
bool FirstColumnUnnamed(std::string_view namesLine);

// The end of the field that starts at p in [p, end): the next comma outside
// double quotes that open the field (after blanks), or end.
const char* FieldEnd(const char* p, const char* end);

// The value of a number text std::from_chars found beyond the range of a
// double: true with 0 (signed) for a tiny one, false for a huge one. begin
// is where the number starts (after "0x" for a hexadecimal one).
bool TinyOutOfRange(const char* begin, const char* end, bool hex, double& value);

}  // namespace common
