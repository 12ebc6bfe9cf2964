#include "elided_name_rows.h"

#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <algorithm>

#include "elide_text.h"

namespace common {

// QAbstractItemView's own option setup is protected; this is what it gives
// a delegate that paints a row.
QString TElidedNameRows::ShownText(const QAbstractItemView& view, const QModelIndex& index) const {
  QStyleOptionViewItem option;
  option.initFrom(&view);
  option.widget = &view;
  option.font = view.font();
  option.fontMetrics = QFontMetrics(view.font());
  option.rect = view.visualRect(index);
  initStyleOption(&option, index);
  return option.text;
}

QSize TElidedNameRows::sizeHint(const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
  QSize size = TWholeLetterRows::sizeHint(option, index);
  if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget))
    size.setWidth(std::min(size.width(), view->viewport()->width()));
  return size;
}

void TElidedNameRows::initStyleOption(QStyleOptionViewItem* option,
                                      const QModelIndex& index) const {
  TWholeLetterRows::initStyleOption(option, index);
  if (option->rect.width() <= 0) return;  // asked for its size, not painted
  const QWidget* view = option->widget;
  const QStyle* style = view ? view->style() : QApplication::style();
  QRect room = style->subElementRect(QStyle::SE_ItemViewItemText, option, view);
  // A row wider than the view (a list that would scroll sideways) has only
  // the view's width.
  if (const auto* items = qobject_cast<const QAbstractItemView*>(view))
    room.setRight(std::min(room.right(), items->viewport()->width() - 1));
  const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
  // A pixel to spare: the style measures the line in fractions of a pixel
  // and would cut again at the end.
  option->text =
      ElideText(option->fontMetrics, option->text, room.width() - 2 * margin - 1, TElideAt::Middle);
}

}  // namespace common
