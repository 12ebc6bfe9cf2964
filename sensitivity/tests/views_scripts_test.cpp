// The texts and numbers the windows show of a result, the open command's
// checks, the options' checks and the script runner.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>

#include "file_commands.h"
#include "hostile_names.h"
#include "jobs.h"
#include "options.h"
#include "quiet_hosts.h"
#include "result_views.h"
#include "script_executor.h"
#include "test_support.h"

namespace tesvane {
namespace {

using test::TTempDir;
using test::WriteText;

TResultFormat Format(int32_t precision, int32_t numberFormat) {
  TResultFormat f;
  f.Precision = precision;
  f.FormatString = ResultFormatString(precision, numberFormat);
  return f;
}

TSensitivityItem Item(std::vector<std::string> names, int32_t basePos = 1) {
  TSensitivityItem item;
  item.Names = std::move(names);
  item.BasePos = basePos;
  return item;
}

// The user's locale is switched to one that writes a decimal comma, yet every expected text still
// uses a point. If the machine lacks that locale, setlocale leaves the current one in place and
// the same texts must still come out.
TEST(ResultViews, NumbersFollowTheFormatInTheCLocaleWhateverTheUserLocale) {
  // setlocale may overwrite the text its returned pointer refers to on the next call, so the name
  // is copied into a std::string before the locale is switched.
  const char* old = std::setlocale(LC_ALL, nullptr);
  std::string saved = old ? old : "C";
  std::setlocale(LC_ALL, "de_DE.UTF-8");  // a comma locale when the machine has it
  EXPECT_EQ(FormatResult(123.456789, Format(4, 0)), "123.4568");
  // Number format 1 is the exponent form, with the precision as the count of mantissa decimals:
  // 123.45 at precision 4 gives "1.2345e+02".
  EXPECT_EQ(FormatResult(123.45, Format(4, 1)), "1.2345e+02");
  EXPECT_EQ(FormatResult(-0.00012, Format(2, 1)), "-1.20e-04");
  EXPECT_EQ(FormatResult(2.5, Format(1, 0)), "2.5");
  // A negative zero (a product with zero) is zero.
  EXPECT_EQ(FormatResult(-5.0 * 0.0, Format(4, 0)), "0.0000");
  // A negative zero loses its sign in the exponent form as well as in the fixed form.
  EXPECT_EQ(FormatResult(-0.0, Format(2, 1)), "0.00e+00");
  std::setlocale(LC_ALL, saved.c_str());
}

// Every magnitude from 1e-12 to 1e12, both signs, and zero, as the result
// list, the details and the polynomial write them: a value the fixed
// decimals would round to zero keeps its digits in the scientific form, and
// no text reads as a signed zero.
// One unit of a number text's last digit ("12.30" 0.01, "1.2340e+06" 100).
double LastDigit(const std::string& text) {
  // Worked examples: "1.2340e+06" has mantissa "1.2340", 4 decimals and power 6, so one unit is
  // 10^(6-4) = 100. "12.30" has no exponent, 2 decimals and power 0, so one unit is 0.01.
  const size_t e = text.find_first_of("eE");
  const std::string mantissa = text.substr(0, e);
  const size_t point = mantissa.find('.');
  const int decimals =
      point == std::string::npos ? 0 : static_cast<int>(mantissa.size() - point - 1);
  // atoi reads the text after the 'e', so "+06" gives 6 and "-04" gives -4.
  const int power = e == std::string::npos ? 0 : std::atoi(text.c_str() + e + 1);
  return std::pow(10.0, power - decimals);
}

// The significant digits of a number text.
int SignificantDigits(const std::string& text) {
  // Digits are counted from the first nonzero digit, so the sign, leading zeros and the point are
  // not counted, but trailing zeros are. "-0.001230" gives 4, and an all-zero text gives 0.
  const std::string mantissa = text.substr(0, text.find_first_of("eE"));
  const size_t first = mantissa.find_first_of("123456789");
  if (first == std::string::npos) return 0;
  int n = 0;
  for (size_t i = first; i < mantissa.size(); ++i) n += mantissa[i] >= '0' && mantissa[i] <= '9';
  return n;
}

// A statistic kept in single precision is shown with the digits it holds:
// read back, the text differs from the exact value (what a computation in
// double precision from the same file gives) by less than one unit of its
// last digit, at every magnitude, precision and form; no text shows more
// significant digits than a float's integers have.
TEST(ResultViews, SinglePrecisionShowsOnlyTheDigitsItHolds) {
  // A fixed seed makes every run draw the same values.
  std::mt19937_64 rng(85);
  std::uniform_real_distribution<double> mantissa(1.0, 10.0);
  // Exponents run from -12 to 20 with 40 values each, and the sign alternates with the parity of
  // i.
  for (int k = -12; k <= 20; ++k)
    for (int i = 0; i < 40; ++i) {
      const double exact = (i % 2 ? -1 : 1) * mantissa(rng) * std::pow(10.0, k);
      // The float cast stands for the stored statistic. The text is compared with the double it
      // came from, so the float's own rounding must also fit inside one unit of the last shown
      // digit.
      const float stored = static_cast<float>(exact);
      for (int precision : {0, 2, 4, 8})
        for (int form : {0, 1}) {
          const std::string text = FormatResult(stored, Format(precision, form));
          SCOPED_TRACE(text);
          const double read = std::strtod(text.c_str(), nullptr);
          EXPECT_LT(std::fabs(read - exact), LastDigit(text));
          EXPECT_LE(SignificantDigits(text), 8);
          // Besides the digit limit, no text at any of these magnitudes and precisions runs past
          // 14 characters.
          EXPECT_LE(text.size(), 14u);
        }
    }
  // The results that read with twelve digits they do not hold.
  const TResultFormat f4 = Format(4, 0);
  // In the fixed form these floats would print sixteen or nineteen integer digits, most of which
  // the float never held. The expected text therefore switches to the exponent form with the four
  // decimals asked for.
  EXPECT_EQ(FormatResult(-2493201671782400.0f, f4), "-2.4932e+15");
  EXPECT_EQ(FormatResult(-5079673901336756224.0f, f4), "-5.0797e+18");
}

TEST(ResultViews, EveryMagnitudeKeepsItsDigitsAndSign) {
  struct TCase {
    double value;
    const char* fixed;        // "%.4f" to the digits a float holds, else "%.4e"
    const char* fixedDouble;  // the same for a double
    const char* scientific;   // "%.4e"
  };
  // Up to 4.9e-5, "%.4f" would round to 0.0000, so all three columns keep the exponent form. From
  // 1.234e-4 the fixed text is nonzero and kept. In the float column the decimals shrink as
  // integer digits grow ("1234.000", "123400.00", "1234000") until the exponent form takes over at
  // 1.234e8. The double column keeps four decimals up to 1.234e11.
  const TCase cases[] = {
      {1.234e-12, "1.2340e-12", "1.2340e-12", "1.2340e-12"},
      {1.234e-11, "1.2340e-11", "1.2340e-11", "1.2340e-11"},
      {1.234e-10, "1.2340e-10", "1.2340e-10", "1.2340e-10"},
      {1.234e-9, "1.2340e-09", "1.2340e-09", "1.2340e-09"},
      {1.234e-8, "1.2340e-08", "1.2340e-08", "1.2340e-08"},
      {1.234e-7, "1.2340e-07", "1.2340e-07", "1.2340e-07"},
      {1.234e-6, "1.2340e-06", "1.2340e-06", "1.2340e-06"},
      {1.234e-5, "1.2340e-05", "1.2340e-05", "1.2340e-05"},
      {4.9e-5, "4.9000e-05", "4.9000e-05", "4.9000e-05"},  // just under half the last decimal
      {1.234e-4, "0.0001", "0.0001", "1.2340e-04"},
      {1.234e-3, "0.0012", "0.0012", "1.2340e-03"},
      {1.234e-2, "0.0123", "0.0123", "1.2340e-02"},
      {1.234e-1, "0.1234", "0.1234", "1.2340e-01"},
      {1.234, "1.2340", "1.2340", "1.2340e+00"},
      {12.34, "12.3400", "12.3400", "1.2340e+01"},
      {123.4, "123.4000", "123.4000", "1.2340e+02"},
      {1234, "1234.000", "1234.0000", "1.2340e+03"},
      {12340, "12340.000", "12340.0000", "1.2340e+04"},
      {123400, "123400.00", "123400.0000", "1.2340e+05"},
      {1234000, "1234000", "1234000.0000", "1.2340e+06"},
      {12340000, "12340000", "12340000.0000", "1.2340e+07"},
      {123400000, "1.2340e+08", "123400000.0000", "1.2340e+08"},
      {1234000000, "1.2340e+09", "1234000000.0000", "1.2340e+09"},
      {12340000000, "1.2340e+10", "12340000000.0000", "1.2340e+10"},
      {123400000000, "1.2340e+11", "123400000000.0000", "1.2340e+11"},
      {1234000000000, "1.2340e+12", "1234000000000.000", "1.2340e+12"},
  };
  // f4 is the fixed form at four decimals and e4 the exponent form.
  const auto f4 = Format(4, 0), e4 = Format(4, 1);
  for (const TCase& c : cases) {
    for (double sign : {1.0, -1.0}) {
      const double v = sign * c.value;
      SCOPED_TRACE(v);
      // A negative value's text is the positive text with a leading minus, so rounding and the
      // choice of form never depend on the sign.
      const std::string minus = sign < 0 ? "-" : "";
      EXPECT_EQ(FormatResult(v, f4), minus + c.fixed);
      EXPECT_EQ(FormatResult(v, e4), minus + c.scientific);
      // The polynomial writes the sign apart from the number.
      EXPECT_EQ(
          PolynomialText({0, v}, "Y", "X", f4),
          std::string("E[Y|X] = 0.0000 ") + (sign < 0 ? "-" : "+") + " " + c.fixedDouble + "X");
      // Passing TStored::Double selects the double-precision digits; without it, FormatResult uses
      // the float column, as the checks above show.
      EXPECT_EQ(FormatResult(v, f4, TStored::Double), minus + c.fixedDouble);
    }
  }
  for (double zero : {0.0, -0.0}) {
    EXPECT_EQ(FormatResult(zero, f4), "0.0000");
    EXPECT_EQ(FormatResult(zero, e4), "0.0000e+00");
  }
  // At precision 0, 3e-7 and -0.4 would print as "0" and "-0", so they take the exponent form. 0.6
  // rounds to the nonzero "1" and stays fixed.
  EXPECT_EQ(FormatResult(3e-7, Format(0, 0)), "3e-07");
  EXPECT_EQ(FormatResult(-0.4, Format(0, 0)), "-4e-01");
  EXPECT_EQ(FormatResult(0.6, Format(0, 0)), "1");

  // The statistics are kept as 4-byte floats: whatever their magnitude the
  // list and the details read back the stored value to the digits they
  // show, with its sign, and read zero only for zero.
  for (int k = -12; k <= 12; ++k) {
    // A sign of 0.0 makes the stored value zero, so each magnitude is also tried as an exact zero.
    for (double sign : {1.0, -1.0, 0.0}) {
      const float stored = static_cast<float>(sign * 1.234 * std::pow(10.0, k));
      SCOPED_TRACE(stored);
      TSensitivityItem item = Item({"Y", "X"});
      // Both statistics get the same value so that every cell checked below has one known expected
      // number.
      item.RegressionCoef = item.PartialRegression = stored;
      const std::vector<std::string> row = ResultRowTexts(item, f4);
      const std::vector<TDetailRow> details = DetailRows(item, f4);
      // Each detail vector index here is one more than the matching row cell index, as with row[5]
      // and details[6], which both show Std[X].
      for (const std::string& text : {row[8], row[12], details[9].Value, details[13].Value}) {
        char* end = nullptr;
        const double read = std::strtod(text.c_str(), &end);
        // The parse must reach the end of the text, so the whole cell is one number with nothing
        // appended.
        EXPECT_EQ(*end, '\0') << text;
        EXPECT_EQ(text[0] == '-', stored < 0) << text;
        EXPECT_EQ(read == 0, stored == 0) << text;
        EXPECT_LT(std::fabs(read - static_cast<double>(stored)), LastDigit(text)) << text;
      }
    }
  }
}

TEST(ResultViews, RowTextsFlagsAndDetails) {
  TSensitivityItem item = Item({"Y", "X", "Z"});
  item.MeanPredicted = 1.5f;
  item.VarPredicted = 4.0f;
  item.VarBase = 2.25f;
  item.LinearityIndex = -0.0001f;
  item.PartialCorrelation = 1.0f;
  // A FitStatus of -2 marks column 10 as a failed fit.
  item.FitStatus = -2;
  item.CorrRatio = 0.5f;
  item.SampleCount = 30;
  item.BaseDistinct = 20;
  const auto f4 = Format(4, 0);
  auto row = ResultRowTexts(item, f4);
  ASSERT_EQ(row.size(), 14u);
  EXPECT_EQ(row[0], "Y");
  EXPECT_EQ(row[1], "X");
  EXPECT_EQ(row[2], "1.5000");
  // Columns 4 and 5 are square roots: sqrt(4.0) = 2 and sqrt(2.25) = 1.5.
  EXPECT_EQ(row[4], "2.0000");  // standard deviations, the square roots of the variances
  EXPECT_EQ(row[5], "1.5000");
  // Columns 10, 11, 12: a failed fit, a negative linearity index, |partial| > 1.
  EXPECT_TRUE(ResultCellFlagged(item, 10));
  EXPECT_TRUE(ResultCellFlagged(item, 11));
  EXPECT_FALSE(ResultCellFlagged(item, 12));  // exactly 1 is not red
  item.PartialCorrelation = 1.0001f;
  item.LinearityIndex = 0;
  item.FitStatus = 0;
  EXPECT_TRUE(ResultCellFlagged(item, 12));
  EXPECT_FALSE(ResultCellFlagged(item, 11));
  EXPECT_FALSE(ResultCellFlagged(item, 10));
  // A NaN linearity index is flagged like a negative one.
  item.LinearityIndex = std::nanf("");
  EXPECT_TRUE(ResultCellFlagged(item, 11));
  // Detail rows are numbered from 1. Only rows 11 to 13 can be flagged, and each mirrors result
  // column r - 1.
  for (int r = 1; r <= DetailRowCount; ++r)
    EXPECT_EQ(DetailRowFlagged(item, r), r >= 11 && r <= 13 && ResultCellFlagged(item, r - 1));

  auto details = DetailRows(item, f4);
  ASSERT_EQ(details.size(), 15u);
  EXPECT_EQ(details[0].Value, "30");
  // With BaseDistinct at 20 the base reads as discrete. In ChartPoints the same 20 hides the
  // polynomial fit and 21 shows it.
  EXPECT_EQ(details[2].Value, "YES");  // 20 distinct values are discrete
  // Detail labels are built from the item's own names. DetailLabels gives the generic texts.
  EXPECT_EQ(details[3].Label, "E[Y]");
  EXPECT_EQ(details[6].Label, "Std[X]");
  EXPECT_EQ(details[6].Value, "1.5000");
  EXPECT_EQ(DetailLabels()[3], "E[Predicted variable]");
}

TEST(ResultViews, ExplanatoryNamesLeaveOutTheBase) {
  // The base sits at BasePos 1, so every name after it is explanatory. With only the predicted
  // variable and the base, the text is empty.
  EXPECT_EQ(ExplanatoryText(Item({"Y", "B", "E1", "E2"})), "E1, E2");
  EXPECT_EQ(ExplanatoryText(Item({"Y", "B"})), "");
  // A variable paired with itself: the base is the predicted variable.
  EXPECT_EQ(ExplanatoryText(Item({"Y", "B"}, 0)), "B");
}

TEST(ResultViews, PolynomialTextAndItsPieces) {
  const auto f4 = Format(4, 0);
  // A negative coefficient is written as " - " and its magnitude. The coefficient at index 2 gets
  // an "X2" suffix, with the 2 as an exponent piece.
  EXPECT_EQ(PolynomialText({1.5, -0.25, 0.125}, "Y", "X", f4),
            "E[Y|X] = 1.5000 - 0.2500X + 0.1250X2");
  EXPECT_EQ(PolynomialText({-1.5, 2}, "Y", "X", f4), "E[Y|X] = -1.5000 + 2.0000X");
  // A base name made of digits and "e" is never mistaken for part of a number.
  auto pieces = PolynomialPieces({1e-5, 2, 3, 4}, "P", "e2", Format(2, 1));
  std::string names, exponents;
  for (const auto& p : pieces) {
    if (p.Kind == TPolyFragment::Name) names += p.Text + ";";
    if (p.Kind == TPolyFragment::Exponent) exponents += p.Text + ";";
  }
  // "P" appears once, in "E[P|e2]". "e2" appears once there and once in each of the three
  // non-constant terms.
  EXPECT_EQ(names, "P;e2;e2;e2;e2;");
  // The linear term carries no exponent piece, so only 2 and 3 appear.
  EXPECT_EQ(exponents, "2;3;");
}

TEST(ResultViews, ExchangeSortKeepsEqualKeysAndSortsBothWays) {
  const std::vector<double> keys = {3, 1, 2, 1, 3};
  // The comparator returns -1, 0 or 1, and the sort gives back an order of indexes rather than
  // moving the keys.
  auto cmp = [&](int32_t a, int32_t b) {
    return keys[static_cast<size_t>(a)] < keys[static_cast<size_t>(b)]
               ? -1
               : (keys[static_cast<size_t>(a)] > keys[static_cast<size_t>(b)] ? 1 : 0);
  };
  auto up = ExchangeSortOrder(5, true, cmp);
  for (size_t r = 1; r < up.size(); ++r)
    EXPECT_LE(keys[static_cast<size_t>(up[r - 1])], keys[static_cast<size_t>(up[r])]);
  auto down = ExchangeSortOrder(5, false, cmp);
  for (size_t r = 1; r < down.size(); ++r)
    EXPECT_GE(keys[static_cast<size_t>(down[r - 1])], keys[static_cast<size_t>(down[r])]);
  // All keys equal: nothing moves.
  EXPECT_EQ(ExchangeSortOrder(3, true, [](int32_t, int32_t) { return 0; }),
            (std::vector<int32_t>{0, 1, 2}));
}

TEST(ResultViews, ChartPoints) {
  TSensitivityItem item = Item({"Y", "X"});
  item.BaseMin = -1.3;
  item.BaseMax = 2.9;
  item.MeanBase = 0.5f;
  item.MeanPredicted = 2.0f;
  item.RegressionCoef = -0.75f;
  item.PolyCoefs = {1, -2, 0.5, 0.25};
  auto fit = PolynomialFitPoints(item);
  // The fit curve always has 100 points spread evenly from BaseMin to BaseMax.
  ASSERT_EQ(fit.size(), 100u);
  EXPECT_EQ(fit.front().X, -1.3);
  // The last point equals BaseMax exactly rather than being reached by adding steps that could
  // drift.
  EXPECT_EQ(fit.back().X, 2.9);  // exactly the maximum
  for (const auto& p : fit) {
    // Horner's rule and the plain power sum agree to rounding.
    const double x = p.X;
    // PolyCoefs lists the lowest power first: 1 - 2x + 0.5x^2 + 0.25x^3.
    EXPECT_NEAR(p.Y, 1 - 2 * x + 0.5 * x * x + 0.25 * x * x * x, 1e-12);
  }
  // The step is (2.9 - -1.3) / 99 = 4.2 / 99, so point 50 sits at about 0.8212.
  EXPECT_NEAR(fit[50].X, -1.3 + 50 * 4.2 / 99, 1e-12);
  // The regression line is just its two end points, at BaseMin and BaseMax.
  auto line = RegressionLinePoints(item);
  ASSERT_EQ(line.size(), 2u);
  EXPECT_EQ(line[0].X, -1.3);
  EXPECT_EQ(line[1].X, 2.9);
  // The line passes through the means.
  const double slope = (line[1].Y - line[0].Y) / (line[1].X - line[0].X);
  // Evaluated at MeanBase 0.5, the line gives MeanPredicted 2.0.
  EXPECT_NEAR(line[0].Y + slope * (0.5 - line[0].X), 2.0, 1e-12);
  // The cases show the smaller of the sample count and the limit, with a limit of 0 meaning no
  // cap: (50, 100) gives 50, and (1000000, 0) gives 1000000.
  EXPECT_EQ(ScatterPointCount(50, 100), 50);
  EXPECT_EQ(ScatterPointCount(1000000, 0), 1000000);
  EXPECT_EQ(ScatterPointCount(1000000, 10000), 10000);
  item.BaseDistinct = 20;
  EXPECT_FALSE(ShowPolynomialFit(item));
  item.BaseDistinct = 21;
  EXPECT_TRUE(ShowPolynomialFit(item));
}

TEST(FileCommands, RefusalsExtensionsAndRecentFiles) {
  TTempDir dir;
  WriteText(dir.File("DATA.SAE"), "a, b\n1, 2\n");
  WriteText(dir.File("x.txt"), "a\n");
  WriteText(dir.File("y.sam"), "");
  WriteText(dir.File("h.samhdr"), "");
  // The extension is matched without regard to case, so "DATA.SAE" counts as text. Empty files are
  // classified by their extension alone.
  EXPECT_EQ(ClassifyOpenPath(dir.File("DATA.SAE")), TOpenKind::Text);
  EXPECT_EQ(ClassifyOpenPath(dir.File("x.txt")), TOpenKind::WrongExtension);
  EXPECT_EQ(ClassifyOpenPath(dir.File("y.sam")), TOpenKind::Sam);
  EXPECT_EQ(ClassifyOpenPath(dir.File("h.samhdr")), TOpenKind::Header);
  EXPECT_EQ(ClassifyOpenPath(dir.File("none.sae")), TOpenKind::Missing);
  EXPECT_EQ(OpenRefusalMessage(TOpenKind::Missing, "/p/a.sae"),
            "Error, file /p/a.sae does not exists!");
  EXPECT_EQ(ChangeExtension("/p/y.sam", ".sae"), "/p/y.sae");
  // A file that does not exist counts as locked, while an existing readable file does not.
  EXPECT_TRUE(IsFileLocked(dir.File("none.sae")));
  EXPECT_FALSE(IsFileLocked(dir.File("x.txt")));

  std::vector<std::string> list = {"/a", "/b"};
  // "/A" matches "/a" without regard to case, so the call returns false and the list is unchanged.
  EXPECT_FALSE(AddOpenedToRecentFiles(list, "/A", 5));  // held already, other case
  // A new path goes to the front.
  EXPECT_TRUE(AddOpenedToRecentFiles(list, "/c", 5));
  EXPECT_EQ(list, (std::vector<std::string>{"/c", "/a", "/b"}));
  RemoveFromRecentFiles(list, "/a");
  // After removing "/a", the list is {"/c", "/b"}. With a limit of 4, adding "/d", "/e" and "/f"
  // pushes each to the front, and the last add drops "/b" from the end.
  for (const char* p : {"/d", "/e", "/f"}) AddOpenedToRecentFiles(list, p, 4);
  EXPECT_EQ(list, (std::vector<std::string>{"/f", "/e", "/d", "/c"}));
  EXPECT_EQ(RecentFileCaption(0, "/f"), "&0: /f");
}

TEST(Options, EveryFieldIsCheckedBeforeAnythingIsTaken) {
  TOptionsTexts t;
  t.Groups = "20";
  t.RegressionSamples = "10000";
  t.DegreeMin = "0";
  t.DegreeMax = "5";
  TOptionsSettings o;
  EXPECT_EQ(CheckOptions(t, o), "");
  // A minimum degree of 0 is raised to 1.
  EXPECT_EQ(o.DegreeMin, 1);
  EXPECT_EQ(o.DegreeMax, 5);
  t.DegreeMin = "8";
  t.DegreeMax = "3";
  EXPECT_EQ(CheckOptions(t, o), "");
  // A minimum above the maximum is not refused; the two are exchanged.
  EXPECT_EQ(o.DegreeMin, 3);
  EXPECT_EQ(o.DegreeMax, 8);
  // The snapshot lets the next check prove that a refused field leaves every setting as it was.
  TOptionsSettings untouched = o;
  t.Groups = "abc";
  EXPECT_EQ(CheckOptions(t, o), "'abc' is not a valid integer value");
  EXPECT_EQ(o.GroupCount, untouched.GroupCount);
  t.Groups = "0";
  EXPECT_NE(CheckOptions(t, o), "");
  t.Groups = "20";
  t.RegressionSamples = "-1";
  EXPECT_NE(CheckOptions(t, o), "");
  t.RegressionSamples = "0";
  t.DegreeMax = "21";
  // A maximum degree of 21 is refused, while 5 and 8 pass above.
  EXPECT_NE(CheckOptions(t, o), "");
}

// A script host that records what the runner does to the window.
class TScriptRecorder : public test::TQuietReaderHost<TScriptHost> {
 public:
  // This is the same TFileData the executor is given, so UnloadSampleFile empties it as a real
  // window would.
  TFileData& Store;
  // Each entry pairs a message with its kind. In these tests, warnings after a load come as 1 and
  // refusals as 2.
  std::vector<std::pair<std::string, int32_t>> Results;
  std::vector<std::string> Messages;
  int Unloads = 0, Refreshes = 0, Runs = 0;
  explicit TScriptRecorder(TFileData& store) : Store(store) {}
  void UnloadSampleFile() override {
    ++Unloads;
    Store.Close();
    Store.Variables.FreeItems();
  }
  void RefreshAfterLoad() override { ++Refreshes; }
  void ShowResult(const std::string& m, int32_t kind) override { Results.emplace_back(m, kind); }
  void ShowMessage(const std::string& m) override { Messages.push_back(m); }
  void StartRun() override { ++Runs; }
};

class ScriptTest : public ::testing::Test {
 protected:
  // The members are built in declaration order, and host binds to store by reference, so store
  // must stay declared before host.
  TTempDir dir;
  TFileData store;
  TRunData run;
  TScriptRecorder host{store};

  // Each call rewrites the script and runs a fresh executor over the same store, run and host. A
  // load therefore carries over to a later CALC_CORR_RATIO script.
  void RunScript(const std::string& text) {
    WriteText(dir.File("s.pelscript"), text);
    TScriptExecutor(dir.File("s.pelscript"), store, run, host).Run();
  }
  // The names argument must already be XML made of <v> elements; it is placed into the script as
  // given.
  std::string Load(const std::string& file, const std::string& names) {
    return "<pellian_script type=\"LOAD_SAMPLES\"><filename>" + file +
           "</filename><random_variable>" + names + "</random_variable></pellian_script>";
  }
};

TEST_F(ScriptTest, LoadPicksNamedColumnsInScriptOrderAndWarnsOfMissingOnes) {
  WriteText(dir.File("d.sae"), "y, x1, x2\n1, 2, 3\n4, 5, 7\n2, 2, 2\n");
  // "Y" finds column "y", since names in a text sample file match without regard to case. "zz" is
  // missing and gives one warning.
  RunScript(Load(dir.File("d.sae"), "<v>Y</v><v>x2</v><v>zz</v>"));
  EXPECT_EQ(host.Unloads, 1);
  EXPECT_EQ(host.Refreshes, 1);
  // The loaded columns follow the script's order, not the file's.
  EXPECT_EQ(store.Names, (std::vector<std::string>{"y", "x2"}));
  // The second loaded column is x2, whose values in the file are 3, 7 and 2.
  EXPECT_EQ(store.Samples[1], (std::vector<double>{3, 7, 2}));
  ASSERT_EQ(host.Results.size(), 1u);
  EXPECT_EQ(host.Results[0].first,
            "Some variables specified for loading were not found in the sample file.");
  EXPECT_EQ(host.Results[0].second, 1);
}

// A script loads hostile names by name and finds each its own column, as
// the reader reads the names line: with a byte order mark, with lines that
// end in CR alone.
TEST_F(ScriptTest, HostileNamesFindTheirOwnColumns) {
  // The five XML special characters other than '>' are escaped, so any name can be written inside
  // a <v> element.
  auto xml = [](const std::string& text) {
    std::string out;
    for (char c : text)
      out += c == '&'    ? "&amp;"
             : c == '<'  ? "&lt;"
             : c == '\'' ? "&apos;"
             : c == '"'  ? "&quot;"
                         : std::string(1, c);
    return out;
  };
  for (uint64_t seed : common::test::HostileNameSeeds(10)) {
    const auto set = common::test::HostileNames(seed, {12});
    SCOPED_TRACE(set.Describe);
    ASSERT_TRUE(common::test::WriteHostileSampleFile(dir.File("h.sae"), set.Names, 4));
    const std::string plain = ReadText(dir.File("h.sae"));
    std::string crOnly = plain;
    // Each "\r\n" loses its '\n'. The index then moves past the kept '\r', so the next search
    // starts after it.
    for (size_t at = 0; (at = crOnly.find("\r\n", at)) != std::string::npos; ++at)
      crOnly.erase(at + 1, 1);
    // The same file is tried three ways: as written, with a UTF-8 byte order mark in front, and
    // with lines ending in CR alone.
    for (const std::string& text : {plain, "\xEF\xBB\xBF" + plain, crOnly}) {
      WriteText(dir.File("h.sae"), text);
      // Every third name, from the last back.
      std::vector<size_t> wanted;
      std::string names;
      // The loop counts k down from size - 1 to 0 and keeps each multiple of 3. With 12 names it
      // asks for 9, 6, 3 and 0, in that order.
      for (size_t k = set.Names.size(); k-- > 0;)
        if (k % 3 == 0) {
          wanted.push_back(k);
          names += "<v>" + xml(set.Names[k]) + "</v>";
        }
      host.Results.clear();
      RunScript(Load(dir.File("h.sae"), names));
      // The streamed message is evaluated only when the check fails, and only then is Results[0]
      // guaranteed to exist.
      EXPECT_TRUE(host.Results.empty()) << host.Results[0].first;
      ASSERT_EQ(store.Names.size(), wanted.size());
      for (size_t i = 0; i < wanted.size(); ++i) {
        EXPECT_EQ(store.Names[i], set.Names[wanted[i]]);
        // Row 2 of each loaded column must hold the value the generator wrote for that column,
        // within a relative 1e-8.
        const double value = common::test::HostileValue(static_cast<int>(wanted[i]), 2);
        EXPECT_NEAR(store.Samples[i][2], value, 1e-8 * std::abs(value)) << store.Names[i];
      }
    }
  }
}

// A script names its sample file from its own folder, whatever folder the
// program was started from; the file's name is kept whole.
TEST_F(ScriptTest, RelativeNamesAreTakenFromTheScriptsFolder) {
  std::filesystem::create_directories(dir.File("sub"));
  WriteText(dir.File("sub/d.sae"), "y, x\n1, 2\n4, 5\n");
  // A forward slash, a backslash and a dotted path are all resolved from the script's folder to
  // the same file.
  for (const std::string& name :
       {std::string("sub/d.sae"), std::string("sub\\d.sae"), std::string("./sub/../sub/d.sae")}) {
    host.Results.clear();
    // Clearing the names first keeps a load from an earlier pass from satisfying the check.
    store.Names.clear();
    RunScript(Load(name, "<v>x</v>"));
    EXPECT_TRUE(host.Results.empty()) << name << ": " << host.Results[0].first;
    EXPECT_EQ(store.Names, std::vector<std::string>{"x"}) << name;
    // The stored file name is the resolved path under the script's folder.
    EXPECT_EQ(store.FileName, dir.File("sub/d.sae")) << name;
  }
}

TEST_F(ScriptTest, HeaderVariablesArePickedByTheirPlaceAmongVariables) {
  // Each binary file holds two native-order 4-byte floats, one per sample.
  auto single = [&](const std::string& name, float v0, float v1) {
    std::string bytes(8, '\0');
    std::memcpy(&bytes[0], &v0, 4);
    std::memcpy(&bytes[4], &v1, 4);
    WriteText(dir.File(name), bytes);
  };
  single("a.bin", 1, 2);
  single("b.bin", 3, 5);
  single("c.bin", 7, 11);
  auto var = [](const std::string& n, const std::string& f) {
    return "<random_variable><name>" + n + "</name><description/><is_functional>0</is_functional>" +
           "<type>0</type><binary_sample_filename>" + f +
           "</binary_sample_filename></random_variable>";
  };
  // The header carries an XML comment, three variables and a sample count of 2.
  WriteText(dir.File("h.samhdr"), "<pellian_modular_sample_header><!-- made by hand -->" +
                                      var("A", "a.bin") + var("B", "b.bin") + var("C", "c.bin") +
                                      "<number_of_samples>2</number_of_samples>"
                                      "</pellian_modular_sample_header>");
  // Names in a header match exactly, so "b" does not find "B" and brings a single kind 1 warning.
  RunScript(Load(dir.File("h.samhdr"), "<v>C</v><v>A</v><v>b</v>"));
  EXPECT_EQ(store.Names, (std::vector<std::string>{"C", "A"}));  // exact case in a header
  EXPECT_EQ(store.Samples[0], (std::vector<double>{7, 11}));
  ASSERT_EQ(host.Results.size(), 1u);
  EXPECT_EQ(host.Results[0].second, 1);
}

TEST_F(ScriptTest, RefusalsLeaveTheWindowAlone) {
  WriteText(dir.File("d.rvinfo"), "a, b\n1, 2\n");
  struct TCase {
    std::string Script, Message;
  };
  const std::vector<TCase> cases = {
      {"<pellian_script type=\"load_samples\"/>", "No valid command found in the script file."},
      {"<pellian_script/>", "No script type found. Provided script file is corrupted."},
      {"<other type=\"LOAD_SAMPLES\"/>",
       "No script type found. Provided script file is corrupted."},
      {"<pellian_script type=\"LOAD_SAMPLES\"><random_variable/></pellian_script>",
       "No sample file name found. Provided script file is corrupted."},
      {"<pellian_script type=\"LOAD_SAMPLES\"><filename>x.sae</filename></pellian_script>",
       "No random variables names specified. Provided script file is corrupted."},
      {Load(dir.File("d.rvinfo"), "<v>a</v>"), "Wrong file extension"},
      {Load(dir.File("none.sae"), "<v>a</v>"),
       "Error, file " + dir.File("none.sae") + " does not exists!"},
  };
  for (const TCase& c : cases) {
    host.Results.clear();
    RunScript(c.Script);
    ASSERT_EQ(host.Results.size(), 1u) << c.Script;
    EXPECT_EQ(host.Results[0].first, c.Message);
    EXPECT_EQ(host.Results[0].second, 2);
  }
  // No refusal unloaded the current samples.
  EXPECT_EQ(host.Unloads, 0);
  // A script that is not well-formed XML throws ESensitivityError instead of sending a message to
  // the window.
  WriteText(dir.File("s.pelscript"), "<pellian_script type=");
  EXPECT_THROW(TScriptExecutor(dir.File("s.pelscript"), store, run, host).Run(), ESensitivityError);
}

TEST_F(ScriptTest, NestingBeyondTheLimitIsRefusedWithAMessage) {
  auto nested = [](int levels) {
    std::string open, close;
    for (int k = 0; k < levels; ++k) {
      open += "<a>";
      close += "</a>";
    }
    return "<pellian_script type=\"LOAD_SAMPLES\">" + open + close + "</pellian_script>";
  };
  // The limit counts the root element: 255 nested elements plus the root are read, and 256 plus
  // the root are refused.
  RunScript(nested(255));  // 256 levels with the root: read, then refused for its content
  ASSERT_EQ(host.Results.size(), 1u);
  EXPECT_EQ(host.Results[0].first, "No sample file name found. Provided script file is corrupted.");
  WriteText(dir.File("s.pelscript"), nested(256));
  try {
    TScriptExecutor(dir.File("s.pelscript"), store, run, host).Run();
    ADD_FAILURE() << "a script nested 257 levels deep was read";
  } catch (const ESensitivityError& e) {
    EXPECT_NE(std::string(e.what()).find("nested more than 256 levels deep"), std::string::npos)
        << e.what();
  }
  EXPECT_EQ(host.Unloads, 0);
}

TEST_F(ScriptTest, CalcBuildsTheJobsOrStopsAtTheFirstBadOne) {
  // With nothing loaded, the refusal comes through ShowMessage rather than ShowResult.
  RunScript("<pellian_script type=\"CALC_CORR_RATIO\"/>");
  EXPECT_EQ(host.Messages, (std::vector<std::string>{"There is no samples loaded."}));
  WriteText(dir.File("d.sae"), "y, x1, x2\n1, 2, 3\n4, 5, 7\n2, 2, 2\n3, 1, 0\n");
  RunScript(Load(dir.File("d.sae"), "<v>y</v><v>x1</v><v>x2</v>"));
  // "X1" finds column x1 without regard to case.
  const std::string job1 =
      "<corr_ratio><base>X1</base><predicted>y</predicted>"
      "<explanatory><e>x2</e></explanatory></corr_ratio>";
  RunScript("<pellian_script type=\"CALC_CORR_RATIO\">" + job1 +
            "<corr_ratio><predicted>y</predicted><base>x2</base></corr_ratio></pellian_script>");
  // StartRun is called once for the whole script, not once per job.
  EXPECT_EQ(host.Runs, 1);
  ASSERT_EQ(run.Jobs.size(), 2u);
  // Each job lists its columns with the predicted variable first, then the base, then the
  // explanatory ones: y = 0, x1 = 1 and x2 = 2.
  EXPECT_EQ(run.Jobs[0]->Vector(), (std::vector<int32_t>{0, 1, 2}));
  EXPECT_EQ(run.Jobs[1]->Vector(), (std::vector<int32_t>{0, 2}));

  host.Results.clear();
  RunScript("<pellian_script type=\"CALC_CORR_RATIO\">" + job1 +
            "<corr_ratio><predicted>y</predicted><base>q</base></corr_ratio></pellian_script>");
  // The run is not started when any job fails.
  EXPECT_EQ(host.Runs, 1);  // nothing computed
  // The job list is rebuilt for each script, and it holds only the jobs read before the bad one.
  EXPECT_EQ(run.Jobs.size(), 1u);
  ASSERT_EQ(host.Results.size(), 1u);
  EXPECT_EQ(host.Results[0].first,
            "Name of the base variable q not found in the list of imported random "
            "variables.\r\nComputations aborted.");
  host.Results.clear();
  // An empty <predicted/> element counts as missing.
  RunScript(
      "<pellian_script type=\"CALC_CORR_RATIO\"><corr_ratio><predicted/><base>y</base>"
      "</corr_ratio></pellian_script>");
  EXPECT_EQ(host.Results[0].first,
            "Predicted variable not specified.\r\nProvided script file is corrupted.");
}

}  // namespace
}  // namespace tesvane
