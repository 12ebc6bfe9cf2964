// The one reading of a sample file's fields and names that every reader of
// the suite shares.
#include "sample_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace common {
namespace {

TEST(SampleText, EachFieldReadsAsNumberMissingOrRefused) {
  using K = TFieldKind;
  struct Case {
    const char* text;
    K kind;
    double value;
  };
  const Case cases[] = {
      {"1.5", K::Number, 1.5},
      {"  -2.5e3\r", K::Number, -2500},
      {"+7", K::Number, 7},
      {"\"1.5\"", K::Number, 1.5},  // every field quoted
      {" \" 4 \" ", K::Number, 4},
      {"0x1.8p3", K::Number, 12},
      {"1e-400", K::Number, 0},  // too small for a double
      {"", K::Missing, 0},       // a data frame's missing value
      {"   ", K::Missing, 0},
      {"\"\"", K::Missing, 0},
      {"NA", K::Missing, 0},  // a statistics program's
      {"na", K::Missing, 0},
      {"\"NA\"", K::Missing, 0},
      {"#N/A", K::Missing, 0},  // a spreadsheet's
      {"N/A", K::Missing, 0},
      {"NULL", K::Missing, 0},
      {"abc", K::NotNumber, 0},
      {"12 kg", K::NotNumber, 0},
      {"1e", K::NotNumber, 0},
      {"+-3", K::NotNumber, 0},
      {"-", K::NotNumber, 0},
      {"\"1,5\"", K::NotNumber, 0},  // a decimal comma
      {"\"1.5", K::NotNumber, 0},
      {"nan", K::NotFinite, 0},
      {"NaN", K::NotFinite, 0},
      {"-inf", K::NotFinite, 0},
      {"Infinity", K::NotFinite, 0},
      {"1e400", K::NotFinite, 0},
      {"-0x1p99999", K::NotFinite, 0},
  };
  for (const Case& c : cases) {
    const TSampleField f = ReadSampleField(c.text);
    EXPECT_EQ(f.Kind, c.kind) << "[" << c.text << "]";
    if (c.kind == K::Number) {
      EXPECT_EQ(f.Value, c.value) << c.text;
    }
  }
  EXPECT_EQ(FieldFault(K::Missing), "is missing");
  EXPECT_EQ(FieldFault(K::NotNumber), "is not a number");
  EXPECT_EQ(FieldFault(K::NotFinite), "is not a finite number");
}

TEST(SampleText, FieldsEndAtACommaOutsideQuotes) {
  const std::string line = "1, \"a, b\" ,\"x\"\"y\",";
  std::vector<std::string> fields;
  const char* p = line.data();
  const char* end = p + line.size();
  for (;;) {
    const char* e = FieldEnd(p, end);
    fields.emplace_back(p, e);
    if (e == end) break;
    p = e + 1;
  }
  EXPECT_EQ(fields, (std::vector<std::string>{"1", " \"a, b\" ", "\"x\"\"y\"", ""}));
}

TEST(SampleText, NamesSplitTrimmedAndReadAsUtf8) {
  using V = std::vector<std::string>;
  const std::pair<std::string, V> cases[] = {
      {" a , b ,c ", {"a", "b", "c"}},
      {",a,,b,", {"a", "b"}},
      {"\"x, y\",'it''s', \" z \"", {"x, y", "it's", " z "}},
      {"d'int\xC3\xA9r\xC3\xAAt, Limite \xC3\xA9lastique (MPa)",
       {"d'int\xC3\xA9r\xC3\xAAt", "Limite \xC3\xA9lastique (MPa)"}},
      // Single-byte letters as a spreadsheet writes them: read as Latin-1.
      {"Limite \xE9lastique (MPa),\xC4nderung",
       {"Limite \xC3\xA9lastique (MPa)", "\xC3\x84nderung"}},
  };
  for (const auto& [line, names] : cases)
    EXPECT_EQ(SplitNamesLine(line, common::TNameBytes::Latin1), names) << line;
}

// One name, one reading: UTF-8 as it stands, whatever the file; single
// bytes in code page 437 for the suite's own files (an earlier engine wrote
// its names so) and in Latin-1 for other tools' files. The letters are those
// of the published code pages, not of the converter.
TEST(SampleText, NamesReadAsUtf8ElseInTheFilesSingleBytes) {
  struct Case {
    const char* bytes;
    TNameBytes legacy;
    const char* name;
  };
  const Case cases[] = {
      {"plain", TNameBytes::Cp437, "plain"},
      {"\xC3\xA9lan \xCF\x83_y \xD0\x94", TNameBytes::Cp437, "élan σ_y Д"},
      {"\xC3\xA9lan \xCF\x83_y \xD0\x94", TNameBytes::Latin1, "élan σ_y Д"},
      // Code page 437: é 0x82, Ä 0x8E, ü 0x81, ñ 0xA4, α 0xE0, σ 0xE5, µ 0xE6, ° 0xF8.
      {"\x82lan \x8Enderung \x81 \xA4 \xE0 \xE5_y \xE6 \xF8", TNameBytes::Cp437,
       "élan Änderung ü ñ α σ_y µ °"},
      // Latin-1: the same bytes as other letters, and its own ones.
      {"\xE9lan \xC4nderung \xE5", TNameBytes::Latin1, "élan Änderung å"},
      {"\xE9lan \xC4nderung \xE5", TNameBytes::Cp437, "Θlan ─nderung σ"},
      // A single stray byte in otherwise UTF-8 text makes the name single-byte.
      {"\xC3\xA9 \x82", TNameBytes::Cp437, "├⌐ é"},
  };
  for (const Case& c : cases) EXPECT_EQ(NameFromFile(c.bytes, c.legacy), c.name) << c.bytes;

  const std::pair<const char*, TNameBytes> files[] = {
      {"/d/run.sam", TNameBytes::Cp437},        {"run.SAE", TNameBytes::Cp437},
      {"C:\\m\\net.RVINFO", TNameBytes::Cp437}, {"/d/export.csv", TNameBytes::Latin1},
      {"/d.sae/data.CSV", TNameBytes::Latin1},  {"/d/no_extension", TNameBytes::Latin1},
  };
  for (const auto& [path, legacy] : files) EXPECT_EQ(NameBytesOf(path), legacy) << path;
}

TEST(SampleText, SamNamesAreWholeLinesWithoutRemarks) {
  const std::pair<const char*, const char*> cases[] = {
      {"  Limite \xC3\xA9lastique (MPa) \r", "Limite \xC3\xA9lastique (MPa)"},
      // An earlier engine's name, in code page 437.
      {"Limite \x82lastique ; remark", "Limite \xC3\xA9lastique"},
      {"x ; the load", "x"},
      {"x\t;remark", "x"},
      {"a;b", "a;b"},
      {"  ", ""},
  };
  for (const auto& [line, name] : cases) EXPECT_EQ(SamNameOfLine(line), name) << line;
}

// A first column without a name holds row labels only when the first data
// line has a field more; the readers decide that with the names.
TEST(SampleText, AFirstColumnWithoutANameIsSeen) {
  EXPECT_TRUE(FirstColumnUnnamed(",a,b"));
  EXPECT_TRUE(FirstColumnUnnamed(" \"\" ,\"a\""));
  EXPECT_TRUE(FirstColumnUnnamed("'',a"));
  EXPECT_FALSE(FirstColumnUnnamed("a,b"));
  EXPECT_FALSE(FirstColumnUnnamed("\"\"\"a\"\"\",b"));
}

}  // namespace
}  // namespace common
