#include "elided_name_rows.h"

#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <algorithm>

#include "names_apart.h"

namespace common {

namespace {
// The view's own setup of a row's option (protected in the view), as the
// view gives it a delegate that paints a row: a row's room is the one it
// is painted in.
struct TViewOption : QAbstractItemView {
  static void Init(const QAbstractItemView& view, QStyleOptionViewItem* option) {
    (view.*(&TViewOption::initViewItemOption))(option);
  }
};
}  // namespace

QString TElidedNameRows::ShownText(const QAbstractItemView& view, const QModelIndex& index) const {
  QStyleOptionViewItem option;
  TViewOption::Init(view, &option);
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

void TElidedNameRows::Forget() const { shown_.clear(); }

const QStringList& TElidedNameRows::ShownRows(const QModelIndex& index, const QFontMetrics& fm,
                                              int width) const {
  const QAbstractItemModel* model = index.model();
  if (model != model_) {
    if (model_) QObject::disconnect(model_, nullptr, this, nullptr);
    model_ = model;
    // Any change of the rows or their names; a check mark alone changes
    // no name.
    auto* self = const_cast<TElidedNameRows*>(this);
    QObject::connect(model, &QAbstractItemModel::dataChanged, self,
                     [this](const QModelIndex&, const QModelIndex&, const QList<int>& roles) {
                       if (roles.isEmpty() || roles.contains(Qt::DisplayRole)) Forget();
                     });
    auto forget = [this]() { Forget(); };
    QObject::connect(model, &QAbstractItemModel::modelReset, self, forget);
    QObject::connect(model, &QAbstractItemModel::layoutChanged, self, forget);
    QObject::connect(model, &QAbstractItemModel::rowsInserted, self, forget);
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, self, forget);
    QObject::connect(model, &QAbstractItemModel::rowsMoved, self, forget);
    Forget();
  }
  const QString font = QString("%1/%2/%3")
                           .arg(fm.height())
                           .arg(fm.averageCharWidth())
                           .arg(fm.horizontalAdvance(QStringLiteral("Wiß_Ö.")));
  if (index.parent() != parent_ || index.column() != column_ || font != font_) {
    parent_ = index.parent();
    column_ = index.column();
    font_ = font;
    Forget();
  }
  auto found = shown_.find(width);
  if (found == shown_.end()) {
    QStringList names;
    const int rows = model->rowCount(index.parent());
    for (int r = 0; r < rows; ++r)
      names << model->index(r, index.column(), index.parent()).data(Qt::DisplayRole).toString();
    found = shown_.insert(width, ElideApart(fm, names, width));
  }
  return *found;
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
  const int width = room.width() - 2 * margin - 1;
  if (option->fontMetrics.horizontalAdvance(option->text) <= width) return;
  const QStringList& rows = ShownRows(index, option->fontMetrics, width);
  if (index.row() < rows.size()) option->text = rows[index.row()];
}

}  // namespace common
