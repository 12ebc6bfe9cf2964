/*
 * Connects the workbench's variable and formula tables to their list commands: the Edit menu and
 * context-menu items, each list's toolbar, header-click sorting with marked captions, type-ahead
 * search, drag-and-drop reordering within one list, and jumps to definitions in linked files with
 * a stack for the way back. TListEditing filters events on both tables and their viewports, and in
 * the handlers a command finds its list from the visible panel, reads the sorted selected rows,
 * calls a model function on the workbench and reselects the result through SelectRows. Table rows
 * count from 0 while the model's object numbers count from 1, hence the recurring +1 and -1.
 * Type-ahead, press, context-column and navigation state is kept on the object between events.
 */
#include "list_editing.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QSplitter>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>
#include <numeric>

#include "batch_sample_selection.h"
#include "cp437.h"
#include "formula_set.h"
#include "host_editor.h"
#include "host_edits.h"
#include "host_files.h"
#include "host_graph.h"
#include "host_lists.h"
#include "host_menus.h"
#include "host_window.h"
#include "model_helpers.h"
#include "private_clipboard.h"
#include "sample_variables.h"
#include "services.h"
#include "small_dialogs.h"
#include "tesmira/model.h"
#include "tesmira/model_files.h"
#include "tesmira/objects.h"
#include "utilities.h"
#include "variable_frame_core.h"

namespace tesmira::wb {

namespace {

// The payload is the dragging list's Index, so a drop is accepted only by the list it came from.
const char* const kDragFormat = "application/x-tesmira-list-drag";

// The header's captions with the sort mark of the sorted column.
class THeaderCaptions : public QIdentityProxyModel {
 public:
  // state_ is a reference, so the sort state passed in must outlive this proxy.
  THeaderCaptions(QObject* parent, const TListSortState& state)
      : QIdentityProxyModel(parent), state_(state) {}
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    QVariant v = QIdentityProxyModel::headerData(section, orientation, role);
    // Only horizontal display captions get the sort mark; every other role and the vertical header
    // pass through unchanged.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return v;
    return QString::fromStdString(SortedCaption(v.toString().toStdString(), section, state_));
  }
  // Tells the header that every column's caption changed, so it repaints the marks after a sort.
  void Changed() { headerDataChanged(Qt::Horizontal, 0, columnCount() - 1); }

 private:
  // The workbench's state of the list: the model shown decides the marks.
  const TListSortState& state_;
};

}  // namespace

// Returns false on Cancel and leaves name and count untouched. With maximum 50 the spin box allows
// 1..50; with maximum 0 it allows only 0, and a count of 1 is shown as 0.
bool TListEditing::AskBatch(TFrmBatch& dialog, std::string& name, int& count, int maximum) {
  dialog.edName->setText(QString::fromStdString(name));
  dialog.edCount->setRange(std::min(1, maximum), std::max(maximum, 0));
  dialog.edCount->setValue(std::min(count, maximum));
  if (dialog.exec() != QDialog::Accepted) return false;
  name = dialog.edName->text().toStdString();
  count = dialog.edCount->value();
  return true;
}

// The lambda keeps a reference to dialog, so that dialog must outlive every later BatchDialog
// call.
void TListEditing::UseBatchDialog(TFrmBatch& dialog) {
  BatchDialog = [&dialog](std::string& name, int& count, int maximum) {
    return AskBatch(dialog, name, count, maximum);
  };
}

// Parented to the host's dialog parent, so it is destroyed with it.
TListEditing::TListEditing(const TListEditingHost& window, const TListTables& tables)
    : QObject(window.Host.DialogParent()), w_(window), tables_(tables) {
  QTableView* vars = tables.Variables;
  QTableView* fors = tables.Formulas;
  // ListOfView relies on this order: entries 0 and 2 belong to the variables table.
  views_ = {vars, fors, vars->viewport(), fors->viewport()};
  setObjectName("ListEditing");
  // The default batch prompt builds a fresh modal dialog on each call.
  BatchDialog = [this](std::string& name, int& count, int maximum) {
    TFrmBatch dialog(w_.Host.DialogParent());
    return AskBatch(dialog, name, count, maximum);
  };
  SampleSelectionDialog = [this](const std::vector<std::string>& names,
                                 std::vector<char>& checked) {
    return ChooseSampleVariables(w_.Host.DialogParent(), names, checked);
  };
  BuildMenus();
  for (TObjectList list : {TObjectList::Variables, TObjectList::Formulas}) {
    QTableView* view = View(list);
    view->installEventFilter(this);
    view->viewport()->installEventFilter(this);
    view->viewport()->setAcceptDrops(true);
    QHeaderView* header = view->horizontalHeader();
    // The proxy only rewrites header captions; cells are still read from the view's own model.
    auto* captions = new THeaderCaptions(this, ListSortState(w_.Host.Workbench(), Kind(list)));
    captions->setSourceModel(view->model());
    header->setModel(captions);
    // A header click sorts the model's objects; it does not select a column.
    QObject::disconnect(header, &QHeaderView::sectionPressed, view, nullptr);
    QObject::disconnect(header, &QHeaderView::sectionEntered, view, nullptr);
    header->setSectionsClickable(true);
    connect(header, &QHeaderView::sectionClicked, this,
            [this, list](int section) { SortClick(list, section); });
    // TypeAhead sets typeAheadMatch_ before it selects, so its own selection keeps the typed
    // buffer, while any other selection change clears it; the flag is then reset for the next
    // change.
    connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
      if (!typeAheadMatch_) typeAhead_.clear();
      typeAheadMatch_ = false;
      UpdateEditMenu();
    });
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QWidget::customContextMenuRequested, this, [this, view](const QPoint& pos) {
      const int x = pos.x() + view->horizontalHeader()->offset();
      const int section = view->horizontalHeader()->logicalIndexAt(x);
      // Maps header sections to the column numbers SelectSameValue expects: section 1 gives 0 and
      // section 0 gives -1.
      clickedColumn_ = section - 1;  // "Name" is 0, "#" -1
      // Select Same Value needs a reference row, so it is enabled only with a current index.
      mitSelSameCol->setEnabled(view->selectionModel()->currentIndex().isValid());
      UpdateEditMenu();
      popList->popup(view->viewport()->mapToGlobal(pos));
    });
    BuildToolbar(list);
  }
}

TListEditing::~TListEditing() = default;

// Maps the list to the model's object kind used by every model call in this file.
int TListEditing::Kind(TObjectList list) {
  return list == TObjectList::Variables ? ObjRandomVariable : ObjFormula;
}

QTableView* TListEditing::View(TObjectList list) const {
  return list == TObjectList::Variables ? tables_.Variables : tables_.Formulas;
}

// The views are watched through pointers of their own: the window itself may
// be half destroyed when its children send their last events.
bool TListEditing::IsListView(const QObject* object) const {
  for (const QPointer<QObject>& v : views_)
    if (v && object == v.data()) return true;
  return false;
}

// Anything that is not one of the variables table's two widgets counts as Formulas, so callers
// check IsListView first.
TObjectList TListEditing::ListOfView(QObject* view) const {
  return view == views_[0].data() || view == views_[2].data() ? TObjectList::Variables
                                                              : TObjectList::Formulas;
}

// When the visible panel is neither list, false is returned and list is left as it was.
bool TListEditing::CurrentList(TObjectList& list) const {
  if (w_.Views.VisiblePanel() == TPanel::Variables) {
    list = TObjectList::Variables;
    return true;
  }
  if (w_.Views.VisiblePanel() == TPanel::Formulas) {
    list = TObjectList::Formulas;
    return true;
  }
  return false;
}

// selectedRows gives one index per fully selected row; sorting makes front() the topmost row.
std::vector<int> TListEditing::SelectedRows(TObjectList list) const {
  std::vector<int> rows;
  for (const QModelIndex& i : View(list)->selectionModel()->selectedRows()) rows.push_back(i.row());
  std::sort(rows.begin(), rows.end());
  return rows;
}

// ClearAndSelect replaces the whole selection, so an empty rows clears it; ListClick is still
// called in that case.
void TListEditing::SelectRows(TObjectList list, const std::vector<int>& rows) {
  QTableView* view = View(list);
  QItemSelection selection;
  for (int r : rows) selection.select(view->model()->index(r, 0), view->model()->index(r, 0));
  view->selectionModel()->select(selection,
                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  if (!rows.empty()) {
    // The last row becomes current in column 1 with NoUpdate, so the selection just made is not
    // altered.
    view->selectionModel()->setCurrentIndex(view->model()->index(rows.back(), 1),
                                            QItemSelectionModel::NoUpdate);
    view->scrollTo(view->model()->index(rows.back(), 0));
  }
  w_.Lists.ListClick(list);
}

// Converts a mark per row into row numbers: marks {0,1,1,0} select rows 1 and 2.
void TListEditing::SelectMarks(TObjectList list, const std::vector<char>& marks) {
  std::vector<int> rows;
  for (std::size_t i = 0; i < marks.size(); ++i)
    if (marks[i]) rows.push_back(static_cast<int>(i));
  SelectRows(list, rows);
}

// ---- menus and toolbars -----------------------------------------------------------

void TListEditing::BuildMenus() {
  // Creates an action in menu, gives it a shortcut only when one is passed, and returns it so the
  // same action can be shared by the popup and the tables.
  auto add = [this](QMenu* menu, const QString& text, auto slot, const QKeySequence& key = {}) {
    QAction* a = menu->addAction(text);
    if (!key.isEmpty()) a->setShortcut(key);
    connect(a, &QAction::triggered, this, slot);
    return a;
  };
  QMenu* edit = w_.Menus.Menu(TWindowMenu::Edit);
  edit->addSeparator();
  mitCut = add(
      edit, "Cut", [this] { CutClick(); }, QKeySequence("Ctrl+X"));
  mitCopy = add(
      edit, "Copy", [this] { CopyClick(); }, QKeySequence("Ctrl+C"));
  mitPaste = add(
      edit, "Paste",
      [this] { PasteClick(QGuiApplication::keyboardModifiers() & Qt::ControlModifier); },
      QKeySequence("Ctrl+V"));
  // Delete has no shortcut here; the Delete key is handled in eventFilter.
  mitDelete = add(edit, "Delete", [this] { DeleteClick(true); });
  edit->addSeparator();
  mitSelectAll = add(
      edit, "Select All", [this] { SelectAllClick(); }, QKeySequence("Ctrl+A"));
  mitInvertSelection = add(
      edit, "Invert Selection", [this] { InvertSelectionClick(); }, QKeySequence("Ctrl+I"));
  edit->addSeparator();
  mitRestore = add(edit, "Restore Last Valid Values", [this] { w_.Editor.RestoreEditor(); });
  // The window puts the other panels' items around Options.
  mitEditOptions = add(edit, "Options...", [this] { w_.Files.OptionsClick(); });
  for (QAction* a : {mitCut, mitCopy, mitPaste, mitSelectAll, mitInvertSelection})
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  // Enabled states are recomputed each time the Edit menu opens.
  connect(edit, &QMenu::aboutToShow, this, &TListEditing::UpdateEditMenu);

  popList = new QMenu(w_.Host.DialogParent());
  popList->setObjectName("popGroupByColumn");
  // The popup reuses the Edit menu's actions, so their enabled state and shortcuts are shared.
  popList->addAction(mitCut);
  popList->addAction(mitCopy);
  popList->addAction(mitPaste);
  popList->addAction(mitDelete);
  popList->addSeparator();
  popList->addAction(mitSelectAll);
  popList->addAction(mitInvertSelection);
  // clickedColumn_ is set by the context-menu request just before the popup opens.
  mitSelSameCol =
      add(popList, "Select Same Value", [this] { SelectSameValueClick(clickedColumn_); });

  // The edit shortcuts act on the lists' panels; elsewhere the text edits keep theirs.
  for (QAction* a : {mitCut, mitCopy, mitPaste, mitSelectAll, mitInvertSelection}) {
    tables_.Variables->addAction(a);
    tables_.Formulas->addAction(a);
  }
}

void TListEditing::BuildToolbar(TObjectList list) {
  const bool vars = list == TObjectList::Variables;
  QToolBar* bar = w_.Menus.ListToolBar(list);
  // The button arrays are indexed by the list's Index, one slot per list.
  const int i = Index(list);
  auto button = [&](const char* name, const QString& text, const QString& hint) {
    auto* b = new QToolButton(bar);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(hint);
    bar->addWidget(b);
    return b;
  };
  butAdd[i] = button(vars ? "butVarAdd" : "butForAdd", "Add",
                     vars ? "Add random variable" : "Add formula/UDF");
  connect(butAdd[i], &QToolButton::clicked, this, [this, list] {
    // AddClick acts on the visible panel, so the button first shows its own list; otherwise it
    // would add to the other list or do nothing.
    if (w_.Views.VisiblePanel() !=
        (list == TObjectList::Variables ? TPanel::Variables : TPanel::Formulas))
      w_.Views.ChangePanel(list == TObjectList::Variables ? TPanel::Variables : TPanel::Formulas);
    AddClick();
  });
  butDelete[i] = button(vars ? "butVarDelete" : "butForDelete", "Delete", "Delete selected");
  connect(butDelete[i], &QToolButton::clicked, this, [this] { DeleteClick(true); });
  if (vars) {
    butBatch[i] = button("butVarBatch", "Batch", "Create several random variables");
    // InstantPopup opens the menu on any click; the button has no action of its own.
    butBatch[i]->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(butBatch[i]);
    menu->addAction("Create Variables...", this, &TListEditing::BatchCreateClick);
    menu->addAction("Create From Distribution File...", this,
                    &TListEditing::CreateFromDistributionFileClick);
    mitCreateFromSampleFile = menu->addAction("Create From Sample File...", this,
                                              &TListEditing::CreateFromSampleFileClick);
    // The sample-file item is re-enabled or disabled each time the menu opens.
    connect(menu, &QMenu::aboutToShow, this,
            [this] { mitCreateFromSampleFile->setEnabled(SampleFileBatchEnabled()); });
    butBatch[i]->setMenu(menu);
  }
  butVerify[i] =
      button(vars ? "butVerifyDistrPresence" : "butVerifyAll", "Verify",
             vars ? "Verify the presence of distribution files" : "Verify all formulas/UDFs");
  connect(butVerify[i], &QToolButton::clicked, this, [this, vars] {
    if (vars)
      VerifyDistributionFiles();
    else
      VerifyAllClick();
  });
  butNatural[i] = button(vars ? "butVarNaturalOrder" : "butForNaturalOrder",
                         "Restore natural order", "not sorted");
  // Column -1 asks SortList for the natural order.
  connect(butNatural[i], &QToolButton::clicked, this, [this, list] { SortClick(list, -1); });
  // Every button stays on the bar rather than behind its overflow arrow.
  bar->setMinimumWidth(bar->sizeHint().width());
}

void TListEditing::UpdateEditMenu() {
  // The initial value only matters when CurrentList returns true, which overwrites it.
  TObjectList list = TObjectList::Variables;
  const bool listPanel = CurrentList(list);
  const QWidget* focus = w_.Host.FocusWidget();
  const QMimeData* clip = QGuiApplication::clipboard()->mimeData();
  TEditMenuInput in;
  in.FileOpen = w_.Host.Workbench().FileOpen;
  in.ListPanel = listPanel;
  in.ListSelection = listPanel && View(list)->selectionModel()->hasSelection();
  in.ListFocused = listPanel && focus != nullptr && IsListView(focus);
  in.ClipboardHasListFormat = listPanel && HasPrivateBlock(Kind(list));
  in.EditFocused =
      qobject_cast<const QLineEdit*>(focus) || qobject_cast<const QPlainTextEdit*>(focus);
  in.ClipboardHasText = clip && clip->hasText();
  in.VariablesPanel = w_.Views.VisiblePanel() == TPanel::Variables;
  in.GraphPanel = w_.Graph.GraphShown();
  in.GraphSelection = in.GraphPanel && w_.Graph.GraphSelection();
  // EditMenuState decides every item from these flags; this method only gathers them and applies
  // the result.
  const TEditMenuState s = EditMenuState(in);
  mitCut->setEnabled(s.Cut);
  mitCopy->setEnabled(s.Copy);
  mitDelete->setEnabled(s.Delete);
  mitSelectAll->setEnabled(s.SelectAll);
  mitInvertSelection->setEnabled(s.InvertSelection);
  // The shortcut reaches the command, which decides; the menu shows the state.
  mitPaste->setEnabled(s.Paste || (listPanel && in.FileOpen));
  mitRestore->setVisible(s.RestoreVisible);
  w_.Edits.UpdateEditItems();
}

// Removing and re-adding the action puts Options at the end of the Edit menu.
void TListEditing::MoveOptionsLast() {
  QMenu* edit = w_.Menus.Menu(TWindowMenu::Edit);
  edit->removeAction(mitEditOptions);
  edit->addAction(mitEditOptions);
}

// ---- the lists' commands as the panels use them -------------------------------------

void TListEditing::JumpToDefinition(TObjectList list, int row) {
  // row + 1 turns the table row into the model's object number; a target kind of 0 makes the
  // origin object itself the target.
  const bool formulas = list == TObjectList::Formulas;
  NavigateToDefinition(list, row + 1, 0, 0, formulas ? ObjFormula : ObjRandomVariable);
}

// The origin is the formula at formulaRow and the target is variable number variable.
void TListEditing::JumpToVariable(int formulaRow, int variable) {
  NavigateToDefinition(TObjectList::Variables, formulaRow + 1, ObjRandomVariable, variable,
                       ObjFormula);
}

const TNavEntry* TListEditing::LastJump() const {
  return NavStack.empty() ? nullptr : &NavStack.back();
}

bool TListEditing::DistributionFilesPresent() {
  // Runs the same check as VerifyDistributionFiles but passes false and -1 where that one passes
  // true and the first selected row.
  return CheckDistributionFiles(w_.Host.Workbench(), *this, false, -1);
}

// ---- commands -----------------------------------------------------------------------

void TListEditing::AddClick() {
  TObjectList list;
  if (!CurrentList(list)) return;
  // Formulas are added with type 0; a variable's type comes from the editor's box and the current
  // number of variables.
  const int kind = Kind(list);
  // A new variable takes the distribution the editor's box shows.
  const int type = kind == ObjFormula ? 0
                                      : NewVariableType(w_.Editor.EditorDistributionType(),
                                                        Get_TSMObjectsNumber(ObjRandomVariable));
  AddObject(w_.Host.Workbench(), kind, type);
  UpdateEditMenu();
}

void TListEditing::DeleteClick(bool withSender) {
  // A shown graph takes precedence: Delete removes the graph's selection, not list rows.
  if (w_.Graph.GraphShown()) {
    w_.Graph.DeleteGraphSelection();
    UpdateEditMenu();
    return;
  }
  TObjectList list;
  if (!CurrentList(list)) return;
  const std::vector<int> rows = SelectedRows(list);
  if (rows.empty()) return;
  // Here the selected rows go to SwapListKind instead of DeleteObjects.
  if (GetHeaderModelType() == 3)
    SwapListKind(w_.Host.Workbench(), Kind(list), rows);
  else
    DeleteObjects(w_.Host.Workbench(), Kind(list), rows, withSender, !withSender);
  UpdateEditMenu();
}

void TListEditing::CopyClick() {
  // A focused line edit handles the command first; the list is used only when it did not.
  if (w_.Host.EditFocusedLine(TLineCommand::Copy)) return;
  TObjectList list;
  if (!CurrentList(list)) return;
  const std::vector<int> rows = SelectedRows(list);
  if (rows.empty()) return;
  PutPrivateBlock(Kind(list), BuildClipboardBlock(Kind(list), rows));
}

void TListEditing::CutClick() {
  if (w_.Host.EditFocusedLine(TLineCommand::Cut)) return;
  // Copy comes before Delete so the block is on the private clipboard before the rows are removed;
  // Delete is called with false.
  CopyClick();
  DeleteClick(false);
}

void TListEditing::PasteClick(bool after) {
  if (w_.Host.EditFocusedLine(TLineCommand::Paste)) return;
  TObjectList list;
  if (!CurrentList(list)) return;
  const std::optional<std::string> block = PrivateBlock(Kind(list));
  if (!block) return;
  const QModelIndex current = View(list)->selectionModel()->currentIndex();
  // With nothing selected at stays -1; with row 4 current and after set, pasting starts at 5.
  int at = -1;
  if (View(list)->selectionModel()->hasSelection())
    at = (current.isValid() ? current.row() : SelectedRows(list).front()) + (after ? 1 : 0);
  const std::vector<int> rows = PasteClipboardBlock(w_.Host.Workbench(), Kind(list), *block, at);
  // The pasted objects become the new selection.
  if (!rows.empty()) SelectRows(list, rows);
  UpdateEditMenu();
}

void TListEditing::SelectAllClick() {
  TObjectList list;
  if (!CurrentList(list)) return;
  View(list)->selectAll();
  w_.Lists.ListClick(list);
}

void TListEditing::InvertSelectionClick() {
  TObjectList list;
  if (!CurrentList(list)) return;
  QTableView* view = View(list);
  // Rows 0 and 2 selected of 4 give marks {0,1,0,1}, which select rows 1 and 3.
  std::vector<char> marks(static_cast<std::size_t>(view->model()->rowCount()));
  for (std::size_t r = 0; r < marks.size(); ++r)
    marks[r] = view->selectionModel()->isRowSelected(static_cast<int>(r), {}) ? 0 : 1;
  SelectMarks(list, marks);
}

void TListEditing::SelectSameValueClick(int column) {
  TObjectList list;
  if (!CurrentList(list)) return;
  const QModelIndex current = View(list)->selectionModel()->currentIndex();
  if (!current.isValid()) return;
  const int reference = current.row();
  SelectMarks(list, SelectSameValue(Kind(list), reference, column));
  // SelectRows made the last match current, so the reference row is made current again without
  // changing the selection.
  View(list)->selectionModel()->setCurrentIndex(View(list)->model()->index(reference, 1),
                                                QItemSelectionModel::NoUpdate);
}

void TListEditing::RefreshHeader(TObjectList list) {
  QHeaderView* header = View(list)->horizontalHeader();
  // The cast is checked, so a header showing another model is left alone.
  if (auto* captions = dynamic_cast<THeaderCaptions*>(header->model())) captions->Changed();
}

const TListSortState& TListEditing::SortState(TObjectList list) const {
  return ListSortState(w_.Host.Workbench(), Kind(list));
}

void TListEditing::SortClick(TObjectList list, int column) {
  const std::vector<int> before = SelectedRows(list);
  // Object pointers are kept because sorting moves rows; the objects are found again by pointer
  // afterwards.
  std::vector<const void*> selected;
  for (int r : before) selected.push_back(Get_TSMObject(r + 1, Kind(list)));
  SortList(Kind(list), ListSortState(w_.Host.Workbench(), Kind(list)), column);
  View(list)->viewport()->update();
  // The selection stays with the objects.
  std::vector<int> rows;
  for (const void* o : selected) {
    const int n = Get_TSMObjectIndex(o, Kind(list));
    // Object numbers count from 1, so an object now numbered 3 is row 2; a result of 0 or less is
    // skipped.
    if (n > 0) rows.push_back(n - 1);
  }
  std::sort(rows.begin(), rows.end());
  if (!rows.empty()) SelectRows(list, rows);
  RefreshHeader(list);
}

int TListEditing::TypeAhead(TObjectList list, const QString& typed) {
  QTableView* view = View(list);
  const int n = view->model()->rowCount();
  std::vector<std::string> names(static_cast<std::size_t>(n));
  // Names are the column-1 sort keys, which are CP437 text; the typed key is converted to match.
  for (int r = 0; r < n; ++r) names[static_cast<std::size_t>(r)] = SortKey(Kind(list), r, 1);
  const QModelIndex current = view->selectionModel()->currentIndex();
  // The search starts at the current row, or at row 0 without one.
  const int start = current.isValid() ? current.row() : 0;
  std::string text = typeAhead_;
  // TypeAheadFind reads and updates the typed buffer through text, which is stored back even when
  // nothing matched.
  const int row = TypeAheadFind(names, text, Utf8ToCp437(typed.toStdString()), start);
  if (row >= 0) {
    // Set before selecting so the selection-changed handler keeps the buffer.
    typeAheadMatch_ = true;
    SelectRows(list, {row});
  }
  typeAhead_ = text;
  return row;
}

void TListEditing::StartDrag(TObjectList list) {
  // The drag is parented to the table; exec runs until the drop or cancel ends the move.
  auto* drag = new QDrag(View(list));
  auto* data = new QMimeData;
  data->setData(kDragFormat, QByteArray::number(Index(list)));
  drag->setMimeData(data);
  drag->exec(Qt::MoveAction);
}

void TListEditing::Drop(TObjectList list, int targetRow) {
  QTableView* view = View(list);
  std::vector<char> marks(static_cast<std::size_t>(view->model()->rowCount()), 0);
  // marks is sized from the view's rows, so every selected row has a slot.
  for (int r : SelectedRows(list)) marks[static_cast<std::size_t>(r)] = 1;
  marks =
      DropOnList(w_.Host.Workbench(), Kind(list), marks, targetRow, SortState(list).Column >= 1);
  view->viewport()->update();
  SelectMarks(list, marks);
  // The reorder changes the model, so the save button is refreshed.
  w_.Views.UpdateSaveButton();
}

void TListEditing::VerifyDistributionFiles() {
  CheckDistributionFiles(w_.Host.Workbench(), *this, true,
                         SelectedRows(TObjectList::Variables).empty()
                             ? -1
                             : SelectedRows(TObjectList::Variables).front());
}

void TListEditing::VerifyAllClick() {
  // The message shows only when the check passes.
  if (CheckFormulaSet(w_.Host.Workbench(), false, w_.Views.VisiblePanel() == TPanel::Formulas))
    w_.Host.Workbench().Prompt().Show(TMessageKind::Information, "Formula/UDF check OK.");
}

void TListEditing::ShowVariable(int row) {
  if (w_.Views.VisiblePanel() != TPanel::Variables) w_.Views.ChangePanel(TPanel::Variables);
  SelectRows(TObjectList::Variables, {row});
}

bool TListEditing::Browse() {
  const std::vector<int> rows = SelectedRows(TObjectList::Variables);
  // Only the first selected variable is browsed; with none nothing happens and false is returned.
  if (rows.empty()) return false;
  const bool chosen = BrowseVariableFile(w_.Host.Workbench(), rows.front());
  // The list is repainted whether or not a file was chosen.
  w_.Lists.RepaintList(TObjectList::Variables);
  return chosen;
}

void TListEditing::BatchCreateClick() {
  const std::vector<int> rows = SelectedRows(TObjectList::Variables);
  TExtendedRandomVariable source;
  // With no variable selected, the batch starts from an all-zero variable named "V".
  std::memset(&source, 0, sizeof source);
  std::string name = "V";
  if (!rows.empty()) {
    source =
        *static_cast<TExtendedRandomVariable*>(Get_TSMObject(rows.front() + 1, ObjRandomVariable));
    name = Cp437ToUtf8(SortKey(ObjRandomVariable, rows.front(), 1));
  }
  int count = 1;
  if (!BatchDialog(name, count, BatchCountLimit())) return;
  // Clamped again because a dialog set through BatchDialog may return more than the limit.
  count = std::min(count, BatchCountLimit());
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const int added = BatchCreateVariables(w_.Host.Workbench(), source, name, count);
  QApplication::restoreOverrideCursor();
  const int n = Get_TSMObjectsNumber(ObjRandomVariable);
  std::vector<int> last;
  // The new variables are the last added rows: with 10 variables after adding 3, rows 7 to 9 are
  // selected.
  for (int r = std::max(0, n - added); r < n; ++r) last.push_back(r);
  SelectRows(TObjectList::Variables, last);
}

void TListEditing::CreateFromDistributionFileClick() {
  TFileDialogOptions options;
  options.Title = "Open";
  options.Filter = "Distribution files (.dis)|*.dis|All files (*.*)|*.*";
  options.MultiSelect = true;
  options.InitialFolder = ExtractFileFolder(w_.Host.Workbench().CurrentFileName);
  std::vector<std::string> files;
  // Cancelling or choosing no file leaves the model unchanged.
  if (!w_.Host.Workbench().Chooser().ChooseOpen(options, files) || files.empty()) return;
  const int added = CreateFromDistributionFiles(w_.Host.Workbench(), files);
  const int n = Get_TSMObjectsNumber(ObjRandomVariable);
  std::vector<int> last;
  for (int r = std::max(0, n - added); r < n; ++r) last.push_back(r);
  SelectRows(TObjectList::Variables, last);
}

void TListEditing::CreateFromSampleFileClick() {
  if (!SampleFileBatchEnabled()) return;
  // A negative result ends the command without refreshing or selecting.
  if (BatchCreateFromSampleFile(w_.Host.Workbench(), SampleSelectionDialog) < 0) return;
  w_.Views.UpdateView(ViewVariables);
  std::vector<int> all(static_cast<std::size_t>(Get_TSMObjectsNumber(ObjRandomVariable)));
  std::iota(all.begin(), all.end(), 0);
  // After a successful import every variable is selected.
  SelectRows(TObjectList::Variables, all);
}

void TListEditing::NavigateToDefinition(TObjectList target, int originNumber, int targetKind,
                                        int targetNumber, int originKind) {
  // A target kind of 0 means the origin object itself: its kind and number are used.
  const int kind = targetKind == 0 ? originKind : targetKind;
  const int number = targetKind == 0 ? originNumber : targetNumber;
  const std::string linked = LinkedFileOf(kind, number);
  TPanelWorkbench& wb = w_.Host.Workbench();
  // The way back reopens the model's file: a model never saved is saved
  // first, or the linked file is not opened.
  if (!linked.empty() && wb.CurrentFileName.empty()) {
    if (wb.Prompt().Ask(TMessageKind::Confirmation,
                        "The model must be saved before the linked file " +
                            ExtractFileName(MixedTextToUtf8(linked)) + " is opened. Save it now?",
                        BtnYesNo) != TAnswer::Yes)
      return;
    w_.Files.SaveAsClick(true);
    if (wb.CurrentFileName.empty()) return;
  }
  NavStack.push_back(
      MakeNavEntry(wb.CurrentFileName, originKind, originNumber, targetKind, targetNumber));
  // Copied, because the stack entry is popped below if the file does not open.
  const TNavEntry entry = NavStack.back();
  // An empty ReturnFile means no file is opened and the jump stays in this model.
  if (!entry.ReturnFile.empty()) {
    const std::string target = AbsoluteFromModel(linked, "", entry.ReturnFile);
    w_.Files.OpenGivenFile(target);
    // Nothing opened: no way back to remember.
    if (!SameFile(wb.CurrentFileName, target)) {
      NavStack.pop_back();
      w_.Views.UpdateView(ViewCaption);
      return;
    }
  }
  w_.Views.UpdateView(ViewCaption | ViewModelObjects | ViewKeepSelection);
  // The panel changes only when the target kind differs from the origin's.
  if (originKind != kind)
    w_.Views.ChangePanel(target == TObjectList::Variables ? TPanel::Variables : TPanel::Formulas);
  // Names are looked up after the view update, and the 1-based number is turned into a row.
  if (const int found = ObjectNumberByName(kind, entry.TargetName); found > 0)
    w_.Lists.SelectListItem(target, found - 1);
}

void TListEditing::NavigateBack() {
  if (NavStack.empty()) return;
  const TNavEntry entry = NavStack.back();
  // Popped before the file is reopened, so a failed open does not leave the entry on the stack.
  NavStack.pop_back();
  if (!entry.ReturnFile.empty()) w_.Files.OpenGivenFile(entry.ReturnFile);
  const TObjectList list =
      entry.OriginKind == ObjRandomVariable ? TObjectList::Variables : TObjectList::Formulas;
  // The origin's panel is shown again only when the jump had changed panels.
  if (entry.OriginKind != entry.TargetKind)
    w_.Views.ChangePanel(list == TObjectList::Variables ? TPanel::Variables : TPanel::Formulas);
  const int found = ObjectNumberByName(entry.OriginKind, entry.OriginName);
  // The view is updated before the origin is selected, and the origin is selected only when its
  // name is still found.
  w_.Views.UpdateView(ViewEnsureSelection);
  if (found > 0) w_.Lists.SelectListItem(list, found - 1);
}

// ---- events ---------------------------------------------------------------------------

bool TListEditing::eventFilter(QObject* watched, QEvent* event) {
  // The first switch lets other event types pass before any view lookup is made.
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: break;
    default: return QObject::eventFilter(watched, event);
  }
  if (!IsListView(watched)) return QObject::eventFilter(watched, event);
  const TObjectList list = ListOfView(watched);
  QTableView* view = View(list);
  switch (event->type()) {
    case QEvent::KeyPress: {
      auto* key = static_cast<QKeyEvent*>(event);
      // Only the bare Delete key deletes; with modifiers the view handles the key.
      if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
        DeleteClick(true);
        return true;
      }
      const QString text = key->text();
      // Printable, non-space keys without Ctrl or Alt go to the type-ahead search and are
      // consumed, so the view's own key search does not run.
      if (!text.isEmpty() && text.at(0).isPrint() && !text.at(0).isSpace() &&
          !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        TypeAhead(list, text);
        return true;
      }
      break;
    }
    case QEvent::MouseButtonPress: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (watched != view->viewport() || mouse->button() != Qt::LeftButton) break;
      pressPos_ = mouse->position().toPoint();
      pressRow_ = view->indexAt(pressPos_).row();
      // A pending list click clears the flag and this press is not taken as a drag start.
      if (pressRow_ >= 0 && w_.Host.Workbench().PendingListClick) {
        w_.Host.Workbench().PendingListClick = false;
        pressRow_ = -1;
      }
      // A press on selected items keeps the selection for a drag.
      if (pressRow_ >= 0 && view->selectionModel()->isRowSelected(pressRow_, {}) &&
          mouse->modifiers() == Qt::NoModifier)
        return true;
      break;
    }
    case QEvent::MouseMove: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      // A drag starts once the mouse has moved the platform's drag distance from the press;
      // pressRow_ is cleared first so it starts only once.
      if (watched == view->viewport() && pressRow_ >= 0 && (mouse->buttons() & Qt::LeftButton) &&
          (mouse->position().toPoint() - pressPos_).manhattanLength() >=
              QApplication::startDragDistance()) {
        pressRow_ = -1;
        StartDrag(list);
        return true;
      }
      // Other left-button moves over the viewport are consumed, so the view does not extend the
      // selection by dragging.
      if (watched == view->viewport() && (mouse->buttons() & Qt::LeftButton)) return true;
      break;
    }
    case QEvent::MouseButtonRelease: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      // A press on a selected row that ended without a drag now selects only that row, as a plain
      // click would have.
      if (watched == view->viewport() && pressRow_ >= 0 &&
          view->selectionModel()->isRowSelected(pressRow_, {}) &&
          mouse->modifiers() == Qt::NoModifier) {
        SelectRows(list, {pressRow_});
        pressRow_ = -1;
        return true;
      }
      pressRow_ = -1;
      break;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      auto* drag = static_cast<QDragMoveEvent*>(event);
      // Only drags from this same list are accepted; any other drag is refused, and either way the
      // event is consumed.
      const bool own = drag->mimeData()->hasFormat(kDragFormat) &&
                       drag->mimeData()->data(kDragFormat).toInt() == Index(list);
      if (own)
        drag->acceptProposedAction();
      else
        drag->ignore();
      return true;
    }
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      // A foreign drop is consumed without being accepted, so the view's own drop handling never
      // runs.
      if (!drop->mimeData()->hasFormat(kDragFormat) ||
          drop->mimeData()->data(kDragFormat).toInt() != Index(list))
        return true;
      drop->acceptProposedAction();
      // A drop below the last row gives an invalid index, so Drop receives row -1.
      Drop(list, view->indexAt(drop->position().toPoint()).row());
      return true;
    }
    default: break;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace tesmira::wb
