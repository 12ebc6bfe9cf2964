/*
 * Turns a result item's numbers into the texts, red flags, sort keys and chart points that the
 * list, the details page and the charts show. Every cell, detail value and polynomial coefficient
 * goes through FormatResult, which trims digits to what the stored precision holds. Row texts and
 * flags follow the 1-based column layout of ResultColumnTitles. The details page reuses the list's
 * flag rules by shifting its row number by one.
 */
#include "result_views.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace tesvane {

std::string ResultFormatString(int32_t precision, int32_t numberFormat) {
  // Any number format other than 0 gives the scientific form; FormatResult tells the two apart
  // only by the format string's last letter.
  return "%." + std::to_string(precision) + (numberFormat == 0 ? "f" : "e");
}

std::string FormatResult(double value, const TResultFormat& format, TStored stored) {
  // An empty format string counts as fixed. The precision is clamped to 0..30, so the fixed text
  // of any finite double fits in the 400-byte buffer.
  const bool scientific = !format.FormatString.empty() && format.FormatString.back() == 'e';
  int32_t precision = format.Precision;
  if (precision < 0) precision = 0;
  if (precision > 30) precision = 30;
  if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  if (value == 0) value = 0.0;  // a negative zero shows without its sign
  char buffer[400];
  auto format_as = [&](std::chars_format form, int32_t decimals) {
    auto r = std::to_chars(buffer, buffer + sizeof buffer, value, form, decimals);
    return std::string(buffer, r.ec == std::errc() ? r.ptr : buffer);
  };
  if (value == 0)
    return format_as(scientific ? std::chars_format::scientific : std::chars_format::fixed,
                     precision);
  // The step between the value and the next one its precision holds: a
  // digit whose unit is smaller is not the value's.
  const double a = std::fabs(value);
  // For a float-stored value the step is the float spacing at the value rounded to float: 2^-27,
  // about 7.45e-9, near 0.1, against about 1.4e-17 for a double.
  const double step = stored == TStored::Single
                          ? static_cast<double>(std::nextafter(static_cast<float>(a), HUGE_VALF)) -
                                static_cast<double>(static_cast<float>(a))
                          : std::nextafter(a, HUGE_VAL) - a;
  // The most decimals (fewer than none: tens, hundreds) whose unit is no
  // smaller than the step.
  const int held = static_cast<int>(std::floor(-std::log10(step)));
  // held is 8 for a float near 0.1 (the floor of 8.13), and -1 near 1.2e8, where floats lie 8
  // apart. The exponent is read back from a 16-decimal scientific text, so it is the exponent that
  // to_chars itself prints.
  const std::string lead = format_as(std::chars_format::scientific, 16);
  const int exponent = std::atoi(lead.c_str() + lead.find('e') + 1);
  // The held decimal places, shifted by the exponent, capped by the precision. Example, 123456789
  // stored as float: held -1 and exponent 8 give 7, clamped to 4, so the text is 1.2346e+08.
  const int32_t scientificDecimals = std::clamp(held + exponent, 0, precision);
  if (scientific) return format_as(std::chars_format::scientific, scientificDecimals);
  // More digits before the point than the value holds: the scientific form,
  // as for a value too small for the decimals.
  if (held < 0) return format_as(std::chars_format::scientific, scientificDecimals);
  // Example, 0.1 stored as float at precision 4: held is 8, so four decimals give 0.1000. The
  // value 0.00001 would read 0.0000 here, so it falls through to 1.0000e-05.
  const std::string text = format_as(std::chars_format::fixed, std::min(precision, held));
  // A value too small for the decimals would read "0.0000" or "-0.0000":
  // it keeps its digits in the scientific form instead.
  if (text.find_first_of("123456789") == std::string::npos)
    return format_as(std::chars_format::scientific, scientificDecimals);
  return text;
}

// clang-format off
const char* const ResultColumnTitles[ResultListColumns] = {
    "Names|Predicted;variable",
    "Names|Base;variable",
    "Standard statistic|E[Predicted;variable]",
    "Standard statistic|E[Base;variable]",
    "Standard statistic|Std[Predicted;variable]",
    "Standard statistic|Std[Base;variable]",
    "Extended statistic|Product;moment;correlation",
    "Extended statistic|Rank;correlation",
    "Extended statistic|Regression;coefficient",
    "Extended statistic|Correlation;ratio",
    "Extended statistic|Linearity;index",
    "Extended statistic|Partial;correlation;coefficient",
    "Extended statistic|Partial;regression;coefficient",
    "Extended statistic|Multiple;correlation;coefficient",
};
// clang-format on

namespace {
// The list shows standard deviations, so the stored float variance is widened and its square root
// is taken in double.
double Std(float variance) { return std::sqrt(static_cast<double>(variance)); }
double D(float v) { return static_cast<double>(v); }
}  // namespace

std::vector<std::string> ResultRowTexts(const TSensitivityItem& item, const TResultFormat& format) {
  auto f = [&](double v) { return FormatResult(v, format); };
  // The order must match ResultColumnTitles: the two names first, then the twelve values, each
  // formatted as a single-precision result.
  return {item.PredictedName(),         item.BaseName(),
          f(D(item.MeanPredicted)),     f(D(item.MeanBase)),
          f(Std(item.VarPredicted)),    f(Std(item.VarBase)),
          f(D(item.Correlation)),       f(D(item.RankCorrelation)),
          f(D(item.RegressionCoef)),    f(D(item.CorrRatio)),
          f(D(item.LinearityIndex)),    f(D(item.PartialCorrelation)),
          f(D(item.PartialRegression)), f(D(item.MultipleCorrelation))};
}

bool ResultCellFlagged(const TSensitivityItem& item, int32_t column) {
  switch (column) {
    // Columns are 1-based here. The negated comparison also flags a NaN linearity index.
    case 10: return item.FitStatus < 0;
    case 11: return !(item.LinearityIndex >= 0);
    case 12: return std::fabs(item.PartialCorrelation) > 1;
    default: return false;
  }
}

std::vector<int32_t> ExchangeSortOrder(int32_t count, bool ascending,
                                       const std::function<int(int32_t, int32_t)>& compare) {
  // A negative count gives an empty order. Each pass i brings the extreme of positions i and
  // onward to i, using count(count-1)/2 comparisons. Example, ascending keys 3, 1, 2: pass 0 gives
  // 1, 0, 2, and pass 1 swaps indices 0 and 2, ending at 1, 2, 0.
  std::vector<int32_t> order(static_cast<size_t>(count > 0 ? count : 0));
  for (int32_t i = 0; i < count; ++i) order[static_cast<size_t>(i)] = i;
  for (int32_t i = 0; i + 1 < count; ++i) {
    for (int32_t j = i + 1; j < count; ++j) {
      const int c = compare(order[static_cast<size_t>(i)], order[static_cast<size_t>(j)]);
      if (ascending ? c > 0 : c < 0)
        std::swap(order[static_cast<size_t>(i)], order[static_cast<size_t>(j)]);
    }
  }
  return order;
}

double ResultSortValue(TSensitivityItem& item, int32_t column) {
  // The result vector is recomputed whenever it does not hold exactly twelve entries, so this call
  // may change the item. Columns outside 2..13, meaning the names and -1 for row numbers, all sort
  // as 0.
  if (item.ResultVector.size() != 12) item.GetResults();
  if (column < 2 || column > 13) return 0;
  return item.ResultVector[static_cast<size_t>(column - 2)];
}

std::vector<std::string> DetailLabels() {
  return {"Number of samples",          "Scaling factor",
          "Base variable discrete",     "E[Predicted variable]",
          "E[Base variable]",           "Std[Predicted variable]",
          "Std[Base variable]",         "Product moment correlation",
          "Rank correlation",           "Regression coefficient",
          "Correlation ratio",          "Linearity index",
          "Partial correlation coeff.", "Partial regression coeff.",
          "Multiple correlation coeff."};
}

std::vector<TDetailRow> DetailRows(const TSensitivityItem& item, const TResultFormat& format) {
  auto f = [&](double v) { return FormatResult(v, format); };
  std::vector<std::string> labels = DetailLabels();
  // Labels 3 to 6 (0-based) carry the item's own names. The values below must keep the same order
  // as DetailLabels.
  labels[3] = "E[" + item.PredictedName() + "]";
  labels[4] = "E[" + item.BaseName() + "]";
  labels[5] = "Std[" + item.PredictedName() + "]";
  labels[6] = "Std[" + item.BaseName() + "]";
  // The sample count is printed whole rather than through the result format. The discrete flag is
  // the inverse of the ShowPolynomialFit test.
  const std::vector<std::string> values = {std::to_string(item.SampleCount),
                                           f(D(item.ScalingFactor)),
                                           item.BaseDistinct <= DiscreteThreshold ? "YES" : "NO",
                                           f(D(item.MeanPredicted)),
                                           f(D(item.MeanBase)),
                                           f(Std(item.VarPredicted)),
                                           f(Std(item.VarBase)),
                                           f(D(item.Correlation)),
                                           f(D(item.RankCorrelation)),
                                           f(D(item.RegressionCoef)),
                                           f(D(item.CorrRatio)),
                                           f(D(item.LinearityIndex)),
                                           f(D(item.PartialCorrelation)),
                                           f(D(item.PartialRegression)),
                                           f(D(item.MultipleCorrelation))};
  std::vector<TDetailRow> rows;
  for (int32_t r = 0; r < DetailRowCount; ++r)
    rows.push_back({labels[static_cast<size_t>(r)], values[static_cast<size_t>(r)]});
  return rows;
}

bool DetailRowFlagged(const TSensitivityItem& item, int32_t row) {
  // Detail rows 11 to 13 are the correlation ratio, the linearity index and the partial
  // correlation, one above their list columns 10 to 12.
  return row >= 11 && row <= 13 && ResultCellFlagged(item, row - 1);
}

std::string ExplanatoryText(const TSensitivityItem& item) {
  std::string text;
  // The first name is always skipped. Every later name exactly equal to the base name is dropped,
  // not just the first one.
  for (size_t i = 1; i < item.Names.size(); ++i) {
    if (item.Names[i] == item.BaseName()) continue;
    if (!text.empty()) text += ", ";
    text += item.Names[i];
  }
  return text;
}

std::vector<TPolyPiece> PolynomialPieces(const std::vector<double>& coefs,
                                         const std::string& predicted, const std::string& base,
                                         const TResultFormat& format) {
  std::vector<TPolyPiece> pieces;
  auto plain = [&](std::string text) { pieces.push_back({std::move(text), TPolyFragment::Plain}); };
  auto name = [&](std::string text) { pieces.push_back({std::move(text), TPolyFragment::Name}); };
  plain("E[");
  name(predicted);
  plain("|");
  name(base);
  plain("] =");
  for (size_t j = 0; j < coefs.size(); ++j) {
    const double c = coefs[j];
    // A negative or NaN coefficient gets a minus, a later nonnegative one a plus, and a
    // nonnegative constant term no sign. Example, coefficients 1.5, -2, 0.25 for y on x at %.4f:
    // E[y|x] = 1.5000 - 2.0000x + 0.2500x2, with the 2 as an Exponent fragment.
    std::string sign = !(c >= 0) ? "-" : (j > 0 ? "+" : "");
    const std::string v = FormatResult(std::fabs(c), format, TStored::Double);
    if (j == 0) {
      plain(" " + sign + v);
    } else {
      plain(" " + sign + " " + v);
      name(base);
      if (j >= 2) pieces.push_back({std::to_string(j), TPolyFragment::Exponent});
    }
  }
  return pieces;
}

std::string PolynomialText(const std::vector<double>& coefs, const std::string& predicted,
                           const std::string& base, const TResultFormat& format) {
  std::string text;
  for (const TPolyPiece& p : PolynomialPieces(coefs, predicted, base, format)) text += p.Text;
  return text;
}

double HornerValue(const std::vector<double>& coefs, double x) {
  double v = 0;
  // The value is built from the highest coefficient down, and no coefficients give 0. Example,
  // coefficients 1, 2, 3 at x = 2: 3, then 8, then 17.
  for (size_t j = coefs.size(); j-- > 0;) v = v * x + coefs[j];
  return v;
}

std::vector<TPoint2> PolynomialFitPoints(const TSensitivityItem& item) {
  std::vector<TPoint2> points(100);
  const double x0 = item.BaseMin, x99 = item.BaseMax;
  const double step = (x99 - x0) / 99;
  double x = x0;
  // Adding the step 99 times can drift by rounding, so the last point is set to BaseMax itself.
  // Equal bounds give 100 identical points.
  for (int i = 0; i < 100; ++i) {
    if (i == 99)
      x = x99;
    else if (i > 0)
      x += step;
    points[static_cast<size_t>(i)] = {x, HornerValue(item.PolyCoefs, x)};
  }
  return points;
}

std::vector<TPoint2> RegressionLinePoints(const TSensitivityItem& item) {
  auto at = [&](double x) {
    // The line runs through the two means with the regression coefficient as its slope, and is
    // evaluated only at the ends of the base range.
    return TPoint2{x, D(item.MeanPredicted) + D(item.RegressionCoef) * (x - D(item.MeanBase))};
  };
  return {at(item.BaseMin), at(item.BaseMax)};
}

int64_t ScatterPointCount(int64_t samples, int32_t limit) {
  // Any limit of zero or below shows every sample.
  if (limit <= 0) return samples;
  return std::min<int64_t>(samples, limit);
}

}  // namespace tesvane
