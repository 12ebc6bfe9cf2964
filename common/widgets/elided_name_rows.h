// Rows of names in item views: a name wider than its row is cut in its
// middle, so that names that begin alike keep the ends that tell them
// apart, and rows are tall enough for the accents of capitals.
#pragma once

#include "whole_letter_rows.h"

class QAbstractItemView;

namespace common {

class TElidedNameRows : public TWholeLetterRows {
 public:
  using TWholeLetterRows::TWholeLetterRows;
  // The text the row of `index` shows in `view` as it is laid out now.
  QString ShownText(const QAbstractItemView& view, const QModelIndex& index) const;
  // No wider than the view: a long name is cut rather than scrolled to.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

}  // namespace common
