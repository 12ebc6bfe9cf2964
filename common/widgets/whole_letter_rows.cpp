#include "whole_letter_rows.h"

#include <QtGui/QFontMetrics>
#include <algorithm>

namespace common {

int WholeLetterRowHeight(const QFontMetrics& fm) {
  // The tallest marks over capitals and the longest tails below the line.
  const QRect ink =
      fm.tightBoundingRect(QStringLiteral("\u00c2\u00c4\u00c5\u00c9\u00ca\u00d6\u00dc"
                                          "\u00c7gjpqy"));
  const int above = std::max(0, -ink.top() - fm.ascent());
  const int below = std::max(0, ink.bottom() + 1 - fm.descent());
  const int over = std::max(above, below);
  // The line is centred: what it needs on one side it is given on both, and
  // a pixel more on each for the fractions the style rounds.
  return over == 0 ? fm.height() : fm.height() + 2 * (over + 1);
}

QSize TWholeLetterRows::sizeHint(const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
  QSize size = QStyledItemDelegate::sizeHint(option, index);
  size.setHeight(std::max(size.height(), WholeLetterRowHeight(option.fontMetrics)));
  return size;
}

}  // namespace common
