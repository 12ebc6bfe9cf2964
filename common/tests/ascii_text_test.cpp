// Letter case of ASCII texts: A-Z and a-z only; the characters beside them in
// the table and every byte >= 0x80 are left alone.
#include "ascii_text.h"

#include <gtest/gtest.h>

#include <string>

namespace common {
namespace {

TEST(AsciiText, ChangesOnlyAsciiLetters) {
  // '@' '[' '`' '{' lie 32 apart like the letters; 0xC0/0xE0 and 0xC9/0xE9
  // are a letter pair in Latin-1 but code page 437 bytes here.
  const std::string mixed = "@AZ[`az{09_.\xC0\xE0\xC9\xE9\x80\xFF";
  EXPECT_EQ(LowerCaseAscii(mixed), "@az[`az{09_.\xC0\xE0\xC9\xE9\x80\xFF");
  EXPECT_EQ(UpperCaseAscii(mixed), "@AZ[`AZ{09_.\xC0\xE0\xC9\xE9\x80\xFF");
  for (int c = 0; c < 256; ++c) {
    const char ch = static_cast<char>(c);
    const bool upper = c >= 'A' && c <= 'Z', lower = c >= 'a' && c <= 'z';
    EXPECT_EQ(LowerAscii(ch), upper ? static_cast<char>(c + 32) : ch) << c;
    EXPECT_EQ(UpperAscii(ch), lower ? static_cast<char>(c - 32) : ch) << c;
  }
}

TEST(AsciiText, SameNameAsciiIgnoresOnlyTheCaseOfAsciiLetters) {
  struct Case {
    std::string a, b;
    bool same;
  } cases[] = {
      {"Model.SAM", "model.sam", true},
      {"", "", true},
      {"abc", "abcd", false},
      {"@", "`", false},
      {"[", "{", false},
      {"\xC0", "\xE0", false},
      {"\x8E", "\x84", false},  // code page 437's capital and small a-umlaut
      {std::string("a\0b", 3), std::string("A\0B", 3), true},
      {std::string("a\0b", 3), "a", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SameNameAscii(c.a, c.b), c.same) << c.a << " / " << c.b;
    EXPECT_EQ(SameNameAscii(c.b, c.a), c.same) << c.b << " / " << c.a;
  }
}

}  // namespace
}  // namespace common
