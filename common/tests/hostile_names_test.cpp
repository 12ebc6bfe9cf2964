// The hostile name sets: as alike as they say, and still all distinct.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "hostile_names.h"

namespace common::test {
namespace {

// The name's letters (UTF-8 code points).
std::vector<std::string> Letters(const std::string& s) {
  // Splits the bytes into UTF-8 code points: a piece runs from a lead byte through the
  // continuation bytes after it, so "é" (C3 A9) becomes one piece of two bytes.
  std::vector<std::string> out;
  for (size_t i = 0; i < s.size();) {
    // A continuation byte has top bits 10, so masking with 0xC0 leaves 0x80.
    size_t n = 1;
    while (i + n < s.size() && (static_cast<unsigned char>(s[i + n]) & 0xC0) == 0x80) ++n;
    out.push_back(s.substr(i, n));
    i += n;
  }
  return out;
}

// A name must neither begin nor end with one of these characters, which a list or reader would
// take for a separator or a quote.
bool IsMark(const std::string& l) { return l == "'" || l == "\"" || l == ","; }

TEST(HostileNames, AlikeButForOnePlaceAndAllDistinct) {
  struct {
    TNamePlace place;
    int count, letters;
  } cases[] = {{TNamePlace::Start, 30, 45}, {TNamePlace::Middle, 30, 45},
               {TNamePlace::End, 30, 45},   {TNamePlace::Middle, 41, 1},
               {TNamePlace::End, 100, 2},   {TNamePlace::Middle, 64, 64}};
  for (const auto& c : cases)
    for (uint64_t seed : HostileNameSeeds(20)) {
      const THostileNames set = HostileNames(seed, {c.count, c.letters, c.place, true});
      SCOPED_TRACE(set.Describe);
      // The whole name set comes from the seed and the asked count, letter count and place.
      ASSERT_EQ(set.Names.size(), static_cast<size_t>(c.count));
      EXPECT_GE(set.Letters, c.letters);
      std::set<std::string> folded;
      std::vector<std::vector<std::string>> all;
      for (const auto& name : set.Names) {
        // Only ASCII capitals are lowered (adding 32), so the set must stay distinct even after
        // this fold.
        std::string lower = name;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](char ch) { return ch >= 'A' && ch <= 'Z' ? ch + 32 : ch; });
        folded.insert(lower);
        all.push_back(Letters(name));
        // Every name of a set has the same number of code points, so comparing position k across
        // names is meaningful.
        ASSERT_EQ(all.back().size(), static_cast<size_t>(set.Letters));
        EXPECT_FALSE(IsMark(all.back().front()) || IsMark(all.back().back()));
      }
      EXPECT_EQ(folded.size(), set.Names.size());
      // The letters where two names differ lie together, at the place asked:
      // one letter when the alphabet holds enough.
      const size_t width = c.count + 2 <= 41 ? 1 : 2;
      // Each name is compared with the first, letter by letter.
      for (size_t a = 1; a < all.size(); ++a) {
        std::vector<size_t> differ;
        for (size_t k = 0; k < all[a].size(); ++k)
          if (all[a][k] != all[0][k]) differ.push_back(k);
        ASSERT_FALSE(differ.empty());
        const size_t n = all[a].size();
        // For 45 letters with width 1, Middle gives (45 - 1) / 2 = 22. For count 64 the width is
        // 2, and Middle over 64 letters allows only positions 31 and 32.
        const size_t at = c.place == TNamePlace::Start ? 0
                          : c.place == TNamePlace::End ? n - width
                                                       : (n - width) / 2;
        EXPECT_GE(differ.front(), at);
        EXPECT_LT(differ.back(), at + width);
      }
    }
}

// A mixed set holds what every reader and list must take: accented
// capitals, letters outside Latin, quotes and commas inside names; without
// commas when asked.
TEST(HostileNames, MixedSetsHoldTheHostileLetters) {
  for (bool commas : {true, false}) {
    // The flags gather over all 20 seeds, so each kind needs to show up in only one set.
    bool capital = false, outside = false, quote = false, comma = false;
    for (uint64_t seed : HostileNameSeeds(20)) {
      const THostileNames set = HostileNames(seed, {30, 0, TNamePlace::Mixed, commas});
      SCOPED_TRACE(set.Describe);
      ASSERT_EQ(set.Names.size(), 30u);
      for (const auto& name : set.Names) {
        capital |= name.find("Ä") != std::string::npos || name.find("É") != std::string::npos;
        outside |= name.find("ж") != std::string::npos || name.find("λ") != std::string::npos;
        quote |= name.find('\'') != std::string::npos || name.find('"') != std::string::npos;
        comma |= name.find(',') != std::string::npos;
      }
    }
    EXPECT_TRUE(capital && outside && quote);
    // A comma appears exactly when commas are asked for.
    EXPECT_EQ(comma, commas);
  }
}

TEST(HostileNames, NamesLineQuotesWhatACommaOrLeadingQuoteWouldSplit) {
  // Names are joined with ", ". A name holding a comma is wrapped in double quotes with its own
  // quotes doubled; "a'b" stays bare.
  EXPECT_EQ(HostileNamesLine({"a'b", "x,y", "p\"q,r", "z"}), "a'b, \"x,y\", \"p\"\"q,r\", z");
}

TEST(HostileNames, ColumnsValuesApartAndFromTinyToHuge) {
  // Starting at 1e300, the first value lowers smallest.
  double smallest = 1e300, largest = 0;
  for (int row = 0; row < 5; ++row)
    for (int a = 0; a < 300; ++a) {
      const double v = std::abs(HostileValue(a, row));
      smallest = std::min(smallest, v);
      largest = std::max(largest, v);
      for (int b = a + 1; b < 300; ++b)
        EXPECT_GT(std::abs(v - HostileValue(b, row)), 1e-4 * v) << a << " " << b;
    }
  EXPECT_LT(smallest, 1e-8);
  EXPECT_GT(largest, 1e12);
}

}  // namespace
}  // namespace common::test
