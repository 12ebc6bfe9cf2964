// Rows of item views tall enough for every letter. In some fonts the marks
// over accented capitals ("Ö", "É", "Å") reach above the font's ascent, and
// a row only as tall as the font's height cuts them off: "Ölpreis" reads
// "Olpreis".
#pragma once

#include <QtWidgets/QStyledItemDelegate>

class QFontMetrics;

namespace common {

// The height of a row whose line of text, centred in it, shows the marks
// above accented capitals and the tails below the line whole.
int WholeLetterRowHeight(const QFontMetrics& fm);

// The standard delegate with rows at least WholeLetterRowHeight tall.
class TWholeLetterRows : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace common
