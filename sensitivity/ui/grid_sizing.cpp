#include "grid_sizing.h"

#include <QtGui/QFontMetrics>
#include <algorithm>

#include "nice_grid.h"

namespace tesvane {

namespace {
// Cells and header cells draw their text a few pixels in from the lines.
constexpr int CellPadding = 10;
}  // namespace

QString WidestNumberText(const TResultFormat& format) {
  const int precision = std::max(format.Precision, 0);
  const QString digits(precision, QLatin1Char('9'));
  const QString point = digits.isEmpty() ? QString() : QStringLiteral(".");
  const bool scientific = !format.FormatString.empty() &&
                          (format.FormatString.back() == 'e' || format.FormatString.back() == 'E');
  // The scientific form, asked for or taken by a value of more digits than
  // it holds, shows no more digits than a single precision value holds
  // (seven).
  const QString e = format.FormatString.empty() || format.FormatString.back() != 'E'
                        ? QStringLiteral("e")
                        : QStringLiteral("E");
  const int held = std::min(precision, 7);
  const QString mantissa =
      held > 0 ? "-9." + QString(held, QLatin1Char('9')) : QStringLiteral("-9");
  const QString longest = mantissa + e + "+99";
  if (scientific) return longest;
  // The fixed form: at most the digits a value holds before the point.
  for (const QString& fixed : {"-9999" + point + digits, QStringLiteral("-16777216")})
    if (fixed.size() > longest.size()) return fixed;
  return longest;
}

QStringList TitleLines(const QString& title) {
  const qsizetype bar = title.indexOf(QLatin1Char('|'));
  const QString own = bar < 0 ? title : title.mid(bar + 1);
  return own.split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

int WidestCellText(const TNiceGrid& grid, int col) {
  const QFontMetrics fm(grid.Columns()[col]->Font());
  int width = 0;
  for (int r = 0; r < grid.RowCount(); ++r)
    width = std::max(width, fm.horizontalAdvance(grid.SafeGetCell(col, r)));
  return width;
}

void FitNumberColumns(TNiceGrid& grid, int first, int last, const QString& widest, bool keepWider) {
  for (int c = first; c <= last && c < grid.ColCount(); ++c) {
    TNiceColumn* column = grid.Columns()[c];
    const int need = NumberColumnWidth(grid, c, widest);
    column->SetWidth(keepWider ? std::max(column->Width, need) : need);
  }
}

int TextWidth(const TNiceGrid& grid, int col, const QString& text) {
  return QFontMetrics(grid.Columns()[col]->Font()).horizontalAdvance(text) + CellPadding;
}

int TitleWidth(const TNiceGrid& grid, int col) {
  const QFontMetrics header(grid.HeaderFont());
  int width = 0;
  for (const QString& line : TitleLines(grid.Columns()[col]->GetTitle()))
    width = std::max(width, header.horizontalAdvance(line));
  return width + CellPadding;
}

namespace {
// The width the numbers of a column take: the widest its format writes, or
// a wider text already in it.
int NumbersWidth(const TNiceGrid& grid, int col, const QString& widest) {
  return std::max(TextWidth(grid, col, widest), WidestCellText(grid, col) + CellPadding);
}
}  // namespace

int NumberColumnWidth(const TNiceGrid& grid, int col, const QString& widest) {
  return std::max(NumbersWidth(grid, col, widest), TitleWidth(grid, col));
}

void WidenForRow(TNiceGrid& grid, int row, int first, int last) {
  for (int c = first; c <= last && c < grid.ColCount(); ++c) {
    const int need = TextWidth(grid, c, grid.SafeGetCell(c, row));
    if (need > grid.Columns()[c]->Width) grid.Columns()[c]->SetWidth(need);
  }
}

void FitMatrixColumns(TNiceGrid& grid, const QString& widest, int minimumGutter) {
  int number = 0;
  for (int c = 0; c < grid.ColCount(); ++c) {
    number = NumbersWidth(grid, c, widest);
    grid.Columns()[c]->SetWidth(std::max(number, std::min(TitleWidth(grid, c), 2 * number)));
  }
  grid.FitGutter(minimumGutter, std::min(grid.ColCount(), 2) * number);
}

int GutterWidthFor(const TNiceGrid& grid, const QStringList& captions, int minimum) {
  const QFontMetrics fm(grid.GutterFont());
  int width = 0;
  for (const QString& caption : captions) width = std::max(width, fm.horizontalAdvance(caption));
  return std::max(minimum, width + CellPadding);
}

}  // namespace tesvane
