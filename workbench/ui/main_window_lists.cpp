// The main window's two object lists (variables and formulas): their panes
// and view styles, selection, navigation and keys.
#include <QAbstractSpinBox>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <optional>

#include "elided_name_rows.h"
#include "formula_frame.h"
#include "inplace_name_editor.h"
#include "list_commands.h"
#include "main_view.h"
#include "main_window.h"
#include "model_helpers.h"
#include "object_list_model.h"
#include "tesmira/model_files.h"
#include "tesmira/objects.h"

namespace tesmira::wb {

namespace {

// Builds one list's "Details" table: whole rows are selected, several at once with Shift or Ctrl,
// and no key or click starts an edit, so a rename begins only through the in-place editor that
// EditSelectedName starts. Column 1 holds the name, the same column the "List" style shows.
QTableView* MakeList(QWidget* parent, const char* name, TObjectListModel* model) {
  auto* view = new QTableView(parent);
  view->setObjectName(name);
  view->setModel(model);
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->setSelectionMode(QAbstractItemView::ExtendedSelection);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view->verticalHeader()->hide();
  // Rows are the font's height plus 4 pixels, so a 16-pixel font gives 20-pixel rows.
  view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 4);
  view->horizontalHeader()->setStretchLastSection(true);
  view->setShowGrid(false);
  view->setWordWrap(false);
  // A long name keeps the letters that tell it from the others of its
  // list; the whole name is its tooltip.
  view->setItemDelegateForColumn(1, new common::TElidedNameRows(view));
  return view;
}

}  // namespace

// Builds one list's pane: its toolbar, the table, the hidden names view and the View button. The
// member pointers (ToolBar1 or ToolBar2, listVar or listFor, and the others) are assigned through
// references here, so they stay unset until this has run for that list.
QWidget* TFrmTesmiraMain::BuildListPane(QWidget* parent, TObjectList which) {
  const bool vars = which == TObjectList::Variables;
  TObjectListModel* model = vars ? varModel_ : forModel_;
  // The model calls this with the row and the new name and gets back whether RenameListObject took
  // it. Both lists are then repainted, and EditMenuClick renews the Undo and Redo captions so that
  // the rename can be undone by name.
  model->OnRename = [this, kind = model->Kind()](int row, const std::string& name) {
    const bool renamed = RenameListObject(wb_, kind, row, name);
    // A rename reaches the formulas that use the name.
    for (QTableView* list : {listVar, listFor}) list->viewport()->update();
    EditMenuClick();
    return renamed;
  };
  auto* pane = new QWidget(parent);
  pane->setObjectName(vars ? "panVarList" : "panForList");
  auto* box = new QVBoxLayout(pane);
  box->setContentsMargins(0, 0, 0, 0);
  box->setSpacing(0);
  // Assigning through this reference sets ToolBar1 or ToolBar2 itself.
  QToolBar*& bar = vars ? ToolBar1 : ToolBar2;
  bar = new QToolBar(pane);
  bar->setObjectName(vars ? "ToolBar1" : "ToolBar2");
  bar->setIconSize(QSize(16, 16));
  box->addWidget(bar);

  QTableView*& table = vars ? listVar : listFor;
  table = MakeList(pane, vars ? "listVar" : "listFor", model);
  box->addWidget(table, 1);
  // The "List" style: the names only, in columns that wrap; it shares the
  // table's rows and selection.
  QListView*& names = vars ? listVarNames : listForNames;
  names = new QListView(pane);
  names->setObjectName(vars ? "listVarNames" : "listForNames");
  names->setModel(model);
  names->setModelColumn(1);
  // Both views share one selection model, so the selection and the current row survive a switch
  // between the two styles.
  names->setSelectionModel(table->selectionModel());
  names->setSelectionMode(QAbstractItemView::ExtendedSelection);
  names->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Names fill a column from the top and then wrap into the next column; Adjust lays them out
  // again when the pane is resized.
  names->setFlow(QListView::TopToBottom);
  names->setWrapping(true);
  names->setResizeMode(QListView::Adjust);
  names->setUniformItemSizes(true);
  // Hidden at first because "Details" is the starting style, which matches
  // details->setChecked(true) below.
  names->hide();
  box->addWidget(names, 1);
  // Both views go through eventFilter, where PageUp, PageDown and F2 get their list meaning.
  for (QAbstractItemView* view :
       {static_cast<QAbstractItemView*>(table), static_cast<QAbstractItemView*>(names)})
    view->installEventFilter(this);

  QToolButton*& button = vars ? butVarView : butForView;
  button = new QToolButton(bar);
  button->setObjectName(vars ? "butVarView" : "butForView");
  button->setText("View");
  button->setPopupMode(QToolButton::MenuButtonPopup);
  auto* menu = new QMenu(button);
  // The group is exclusive, so checking one style unchecks the other. "List" is action 0 and
  // "Details" action 1, the order SetListDetails uses to check the right item.
  auto* styles = new QActionGroup(menu);
  QAction* list = menu->addAction("List", this, [this, which] { SetListDetails(which, false); });
  QAction* details =
      menu->addAction("Details", this, [this, which] { SetListDetails(which, true); });
  for (QAction* a : {list, details}) {
    a->setCheckable(true);
    styles->addAction(a);
  }
  details->setChecked(true);
  button->setMenu(menu);
  // A click on the button's face toggles the style; the arrow opens the menu instead.
  connect(button, &QToolButton::clicked, this,
          [this, which] { SetListDetails(which, !ListDetails(which)); });
  bar->addWidget(button);
  return pane;
}

// Shows one of the two views and hides the other, keeping the View menu's check in step. Focus is
// read before hiding so that it can be moved to the view now shown. The current row is scrolled
// into view in the column that view displays: 0 for the table, 1 for the names.
void TFrmTesmiraMain::SetListDetails(TObjectList which, bool details) {
  QTableView* table = ListOf(which);
  QListView* names = which == TObjectList::Variables ? listVarNames : listForNames;
  const bool focused = table->hasFocus() || names->hasFocus();
  table->setVisible(details);
  names->setVisible(!details);
  QToolButton* button = which == TObjectList::Variables ? butVarView : butForView;
  button->menu()->actions()[details ? 1 : 0]->setChecked(true);
  QAbstractItemView* shown = ActiveView(which);
  if (focused) shown->setFocus();
  const QModelIndex current = table->selectionModel()->currentIndex();
  if (current.isValid()) shown->scrollTo(shown->model()->index(current.row(), details ? 0 : 1));
}

// isHidden reflects only the table's own explicit hiding, so the answer is right even while the
// window itself is not shown.
bool TFrmTesmiraMain::ListDetails(TObjectList which) const { return !ListOf(which)->isHidden(); }

QAbstractItemView* TFrmTesmiraMain::ActiveView(TObjectList which) const {
  QTableView* table = ListOf(which);
  if (!table->isHidden()) return table;
  return which == TObjectList::Variables ? listVarNames : listForNames;
}

// Returns false when nothing is selected. Otherwise the current row is used when it is selected;
// when it is not, the first row selectedRows reports is used instead. The view in the active style
// gets the focus before editing starts.
bool TFrmTesmiraMain::EditSelectedName(TObjectList which) {
  QTableView* table = ListOf(which);
  QItemSelectionModel* selection = table->selectionModel();
  if (!selection->hasSelection()) return false;
  int row = selection->currentIndex().row();
  // The empty index is the parent, which means a top-level row.
  if (row < 0 || !selection->isRowSelected(row, {})) row = selection->selectedRows().front().row();
  QAbstractItemView* view = ActiveView(which);
  view->setFocus();
  edInplace->StartEditing(view, which == TObjectList::Variables ? varModel_ : forModel_, row);
  return true;
}

// ClearAndSelect with Rows leaves this row as the only selection and as the current index, at
// column 0.
void TFrmTesmiraMain::SelectOnlyRow(QTableView* view, int row) {
  view->selectionModel()->setCurrentIndex(
      view->model()->index(row, 0),
      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// Rows are kept by position, not by object. If row 3 was deleted, the row that moved up into place
// 3 is now selected; rows past the new count are dropped. With rows 1 and 4 selected and 3 rows
// left, only row 1 stays selected. The current row is set back only when some row was kept, and
// NoUpdate stops that from changing the selection.
void TFrmTesmiraMain::RebuildList(QTableView* view, TObjectListModel* model, unsigned mask) {
  // A rebuild forgets the selection; the rows that are still there keep it,
  // so that a list refreshed by another panel's command (a rename's formula
  // texts, its undo) is not left without one.
  QItemSelectionModel* selection = view->selectionModel();
  const QModelIndexList selected = selection->selectedRows();
  std::vector<int> rows;
  for (const QModelIndex& i : selected) rows.push_back(i.row());
  const int current = selection->currentIndex().row();
  model->Rebuild();
  const int count = model->rowCount();
  QItemSelection kept;
  for (int r : rows)
    if (r < count) kept.select(model->index(r, 0), model->index(r, model->columnCount() - 1));
  if (!kept.isEmpty()) {
    selection->select(kept, QItemSelectionModel::ClearAndSelect);
    if (current >= 0 && current < count)
      selection->setCurrentIndex(model->index(current, 0), QItemSelectionModel::NoUpdate);
  }
  if (view == listVar) {
    const bool sample = IsSampleInputModel();
    // The Add and Batch buttons come with the variable editor.
    (void)sample;
  }
  // When the mask asks for it, row 0 alone replaces whatever selection was kept.
  if (model->rowCount() > 0 && ViewSelectsFirstItem(mask)) SelectOnlyRow(view, 0);
  ListClick(view == listVar ? TObjectList::Variables : TObjectList::Formulas);
}

// Null on any other panel; Navigate checks for that.
QTableView* TFrmTesmiraMain::CurrentList() const {
  if (panel_ == TPanel::Variables) return listVar;
  if (panel_ == TPanel::Formulas) return listFor;
  return nullptr;
}

QTableView* TFrmTesmiraMain::ListOf(TObjectList list) const {
  return list == TObjectList::Variables ? listVar : listFor;
}

bool TFrmTesmiraMain::HasSelection(QTableView* view) const {
  return view->selectionModel() && view->selectionModel()->hasSelection();
}

int TFrmTesmiraMain::ListItemCount(TObjectList list) { return ListOf(list)->model()->rowCount(); }

// When the row count differs from the model's number of objects of that kind, the list is rebuilt
// first, so an object added since the last build has a row to select. The index itself is not
// range-checked here.
void TFrmTesmiraMain::SelectListItem(TObjectList list, int index) {
  QTableView* view = ListOf(list);
  if (view->model()->rowCount() !=
      Get_TSMObjectsNumber(list == TObjectList::Variables ? ObjRandomVariable : ObjFormula))
    static_cast<TObjectListModel*>(view->model())->Rebuild();
  SelectOnlyRow(view, index);
  view->scrollTo(view->model()->index(index, 0));
}

void TFrmTesmiraMain::ListClick(TObjectList list) {
  // The formula frame shows the model as it is now: a variable renamed since
  // it was filled reaches its texts and symbols.
  if (list == TObjectList::Formulas)
    if (formulaFrame_) formulaFrame_->Reload();
  EditMenuClick();
}

// Both ignore their argument and only rebuild the list model.
void TFrmTesmiraMain::ReloadVariableFrame(TFrameReload) { varModel_->Rebuild(); }
void TFrmTesmiraMain::ReloadFormulaFrame(TFrameReload) { forModel_->Rebuild(); }

// Row r stands for object r + 1 of its kind. With toModel set, each row's selected state is
// written onto its object. Otherwise the view's selection is cleared and rebuilt from the objects
// that report a value above 0.
void TFrmTesmiraMain::SyncSelection(bool toModel) {
  const std::pair<QTableView*, int> lists[] = {{listVar, ObjRandomVariable}, {listFor, ObjFormula}};
  for (const auto& [view, kind] : lists) {
    const int rows = view->model()->rowCount();
    if (toModel) {
      for (int r = 0; r < rows; ++r)
        Mark_TSMObjectSelected(r + 1, kind, view->selectionModel()->isRowSelected(r, {}));
    } else {
      view->clearSelection();
      for (int r = 0; r < rows; ++r)
        if (IsSelectedTSMObject(r + 1, kind) > 0)
          view->selectionModel()->select(view->model()->index(r, 0),
                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
  }
}

// The anchor is the current row when it is selected, the first selected row otherwise, and row 0
// with no selection. With 5 rows and the anchor at 4, Next returns at once while Last selects row
// 4, since target starts at count - 1. ListClick afterwards lets the formula frame follow the
// move.
void TFrmTesmiraMain::Navigate(TNavigate step) {
  QTableView* list = CurrentList();
  if (!list) return;
  const int count = list->model()->rowCount();
  if (count == 0) return;
  const QModelIndex current = list->selectionModel()->currentIndex();
  int a = HasSelection(list) && current.isValid() ? current.row() : 0;
  if (HasSelection(list) && !list->selectionModel()->isRowSelected(a, {}))
    a = list->selectionModel()->selectedRows().front().row();
  // These two returns keep the target from reaching -1 or count.
  if (step == TNavigate::Next && a >= count - 1) return;
  if (step == TNavigate::Previous && a == 0) return;
  int target = count - 1;
  switch (step) {
    case TNavigate::First: target = 0; break;
    case TNavigate::Previous: target = a - 1; break;
    case TNavigate::Next: target = a + 1; break;
    case TNavigate::Last: break;
  }
  SelectOnlyRow(list, target);
  ListClick(list == listVar ? TObjectList::Variables : TObjectList::Formulas);
}

// ---- keys ------------------------------------------------------------------------

bool TFrmTesmiraMain::eventFilter(QObject* watched, QEvent* event) {
  // The release check below compares event addresses. Clearing the stored one on every press keeps
  // a later release from being taken for the previous key's event.
  if (event->type() == QEvent::KeyPress) keyUpEvent_ = nullptr;  // a new key
  if (event->type() == QEvent::KeyRelease && watched->isWidgetType()) {
    // Once per key, at the control that receives it first: a release that
    // no control used travels on to the control's parents.
    auto* widget = static_cast<QWidget*>(watched);
    // A release that is travelling up to a parent of the widget that first got it is the same
    // event seen again. Only the first sight runs KeyUpSteps.
    const bool travelling = event == keyUpEvent_ && keyUpFirst_ &&
                            (widget == keyUpFirst_ || widget->isAncestorOf(keyUpFirst_));
    if (!travelling) {
      keyUpEvent_ = event;
      keyUpFirst_ = widget;
      // Only widgets inside this window count, not dialogs or other top-level windows.
      if (widget->window() == this && KeyUpSteps(widget, static_cast<QKeyEvent*>(event)))
        return true;
    }
  }
  const bool vars = watched == listVar || watched == listVarNames;
  const bool fors = watched == listFor || watched == listForNames;
  if ((vars || fors) && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // In a list, PageUp and PageDown move by one row instead of a page, and the event is consumed
    // so that the view does not page as well.
    if (key->key() == Qt::Key_PageUp || key->key() == Qt::Key_PageDown) {
      Navigate(key->key() == Qt::Key_PageUp ? TNavigate::Previous : TNavigate::Next);
      return true;
    }
    if (key->key() == Qt::Key_F2 && key->modifiers() == Qt::NoModifier) {
      EditSelectedName(vars ? TObjectList::Variables : TObjectList::Formulas);
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

// Handles the navigation keys on release, outside the lists, and only on the Variables and
// Formulas panels. Auto-repeat and any modifier leave the key alone. PageUp and PageDown work even
// from edit fields. Home and End are left to edit fields, where they move the caret.
bool TFrmTesmiraMain::KeyUpSteps(QWidget* target, QKeyEvent* key) {
  if (key->isAutoRepeat() || key->modifiers() != Qt::NoModifier) return false;
  if (panel_ != TPanel::Variables && panel_ != TPanel::Formulas) return false;
  const bool inList = qobject_cast<QAbstractItemView*>(target) != nullptr;
  const bool inEdit = qobject_cast<QLineEdit*>(target) || qobject_cast<QPlainTextEdit*>(target) ||
                      qobject_cast<QTextEdit*>(target) || qobject_cast<QAbstractSpinBox*>(target);
  std::optional<TNavigate> step;
  if (!inList && key->key() == Qt::Key_PageUp) step = TNavigate::Previous;
  if (!inList && key->key() == Qt::Key_PageDown) step = TNavigate::Next;
  if (!inEdit && !inList && key->key() == Qt::Key_Home) step = TNavigate::First;
  if (!inEdit && !inList && key->key() == Qt::Key_End) step = TNavigate::Last;
  if (!step) return false;
  // The focused control first commits its edit, as on Enter.
  if (target) {
    // A Return release is sent to the focused control so that it stores its value for the row
    // being left before Navigate moves away.
    QKeyEvent enter(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
  }
  Navigate(*step);
  return true;
}

}  // namespace tesmira::wb
