// Column and gutter widths of the result grids, measured in the fonts in use
// so that numbers, header words and row captions are shown whole.
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include "sample_store.h"

namespace tesvane {

class TNiceGrid;

// The narrowest number column of the result format, before any number is
// shown: room for "-9999.9999" in General, "-9.9999e+99" in Scientific
// (precision 4); wider numbers widen their columns.
QString WidestNumberText(const TResultFormat& format);
// The lines of a column title in the header: the part after the group's
// "|", split at ";".
QStringList TitleLines(const QString& title);
// The width of the widest text of column `col`'s shown rows in its font.
int WidestCellText(const TNiceGrid& grid, int col);
// The width column `col` needs to show `widest` and each of its shown texts
// in its font, and every line of its title in the header font.
int NumberColumnWidth(const TNiceGrid& grid, int col, const QString& widest);
// Gives the number columns from `first` to `last` the width they need;
// with `keepWider` a wider column keeps its width.
void FitNumberColumns(TNiceGrid& grid, int first, int last, const QString& widest, bool keepWider);
// The width a column needs for `text` in its font.
int TextWidth(const TNiceGrid& grid, int col, const QString& text);
// The width a column needs for every line of its title in the header font.
int TitleWidth(const TNiceGrid& grid, int col);
// Widens the columns from `first` to `last` that are too narrow for their
// text in `row` (the rest of the column was fitted before).
void WidenForRow(TNiceGrid& grid, int row, int first, int last);
// The columns of a matrix whose titles are names: each as wide as the widest
// number of the format or shown, wider for its title up to twice that
// (longer titles are elided);
// the gutter fits the names but leaves room for two columns.
void FitMatrixColumns(TNiceGrid& grid, const QString& widest, int minimumGutter);
// The gutter width that shows every caption whole in the gutter font, and
// at least `minimum`.
int GutterWidthFor(const TNiceGrid& grid, const QStringList& captions, int minimum);

}  // namespace tesvane
