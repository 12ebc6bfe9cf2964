// Rows of names in item views: a name wider than its row is cut so that it
// keeps the letters that tell it from the other names of the list (at its
// start, in its middle or at its end, NamesApart), and rows are tall
// enough for the accents of capitals.
#pragma once

#include <QtCore/QHash>
#include <QtCore/QPersistentModelIndex>
#include <QtCore/QPointer>
#include <QtCore/QStringList>

#include "whole_letter_rows.h"

class QAbstractItemView;
class QAbstractItemModel;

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

 private:
  // The rows of index's list (its siblings in its column) as shown at a
  // width in a font; kept until the model's names change.
  const QStringList& ShownRows(const QModelIndex& index, const QFontMetrics& fm, int width) const;
  void Forget() const;

  mutable QPointer<const QAbstractItemModel> model_;
  mutable QPersistentModelIndex parent_;
  mutable int column_ = -1;
  mutable QString font_;
  mutable QHash<int, QStringList> shown_;  // by width
};

}  // namespace common
