/*
 * A line edit laid over the name cell (column 1) of a list row. StartEditing fills it, places it
 * and takes the focus; typing widens it through TextChanged; Enter, Escape or losing the focus all
 * end in Exit, which writes a modified text back through the model's setData. Hiding the focused
 * editor sends a focus-out that calls Exit again, so exiting_ makes that second call return at
 * once.
 */
#include "inplace_name_editor.h"

#include <QAbstractItemView>
#include <QFocusEvent>
#include <QKeyEvent>

#include "object_list_model.h"

namespace tesmira::wb {

TInplaceNameEditor::TInplaceNameEditor(QWidget* window) : QLineEdit(window) {
  setObjectName("edInplace");
  hide();
  connect(this, &QLineEdit::textChanged, this, &TInplaceNameEditor::TextChanged);
}

int TInplaceNameEditor::TextWidth() const {
  return parentWidget()->fontMetrics().horizontalAdvance(text());
}

void TInplaceNameEditor::StartEditing(QAbstractItemView* view, TObjectListModel* model, int row) {
  // A second StartEditing while one is open commits the first edit before the fields are replaced.
  if (isVisible()) Exit();
  view_ = view;
  model_ = model;
  row_ = row;
  const QModelIndex name = model->index(row, 1);
  view->scrollTo(name);
  setText(name.data(Qt::EditRole).toString());
  // With a text 80 px wide, the minimum is 100 and the width is max(100, 90) = 100, so typing
  // shrinks it no further.
  setMinimumWidth(TextWidth() + 20);
  // Over the item's name, one pixel above it, in the window's coordinates.
  const QRect cell = view->visualRect(name);
  const QPoint topLeft =
      view->viewport()->mapTo(parentWidget(), QPoint(cell.left(), cell.top() - 1));
  setGeometry(topLeft.x(), topLeft.y(), std::max(minimumWidth(), TextWidth() + 10),
              cell.height() + 2);
  // Cleared so that Exit writes nothing back unless the text is changed.
  setModified(false);
  selectAll();
  show();
  raise();
  setFocus(Qt::OtherFocusReason);
}

void TInplaceNameEditor::TextChanged() {
  resize(std::max(minimumWidth(), TextWidth() + 10), height());
}

void TInplaceNameEditor::keyReleaseEvent(QKeyEvent* event) {
  const int key = event->key();
  // Escape clears the flag before Exit, so the old name stays.
  if (key == Qt::Key_Escape) setModified(false);
  if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) {
    Exit();
    if (view_) view_->setFocus(Qt::OtherFocusReason);
    return;
  }
  QLineEdit::keyReleaseEvent(event);
}

void TInplaceNameEditor::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  // Another window or a pop-up menu taking the focus does not end the edit.
  if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
    return;
  if (isVisible()) Exit();
}

void TInplaceNameEditor::Exit() {
  if (exiting_) return;
  exiting_ = true;
  // Read before hide(), which takes the focus away.
  const bool stillFocused = hasFocus();
  hide();
  // The row is checked against the current row count because the list may have shrunk meanwhile;
  // model_ is null if the model was deleted.
  if (isModified() && model_ && row_ >= 0 && row_ < model_->rowCount()) {
    setModified(false);
    model_->setData(model_->index(row_, 1), text(), Qt::EditRole);
  }
  // The focus goes back to the view only when the editor had it, so a click elsewhere keeps its
  // target.
  if (stillFocused && view_) view_->setFocus(Qt::OtherFocusReason);
  row_ = -1;
  exiting_ = false;
}

}  // namespace tesmira::wb
