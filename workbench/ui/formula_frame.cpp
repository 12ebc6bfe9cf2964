/*
 * Builds the Formula/UDF frame beside the formula list: name, description and formula edits with
 * verify buttons and a two-line message label, above a filterable symbol list with six type
 * toggles. The frame follows the list's selection through SyncWithSelection, which refills the
 * edits with busy_ set so their change handlers return early. Typed text reaches the model only on
 * commit (Enter release, focus loss, Verify), and each keystroke first records an undo snapshot.
 * F2 to F7 open a completion popup whose chosen word, like a double-clicked symbol or an Insert
 * menu entry, goes through InsertSymbol.
 */
#include "formula_frame.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "cp437.h"
#include "frame_place.h"
#include "host_bar.h"
#include "host_commands.h"
#include "host_help.h"
#include "host_lists.h"
#include "host_window.h"
#include "list_commands.h"
#include "tesmira/model.h"
#include "tesmira/model_files.h"
#include "tesmira/objects.h"

namespace tesmira::wb {

namespace {

// Index i of both tables is bit 1 << i in the mask SymbolBits builds, so the two tables must keep
// the same order.
const char* const kTypeCaptions[6] = {"Random Variables",     "1 Arg. Functions",
                                      "Multi Arg. Functions", "Constants",
                                      "Ext.Function Tables",  "Formula/UDF"};
const char* const kTypeNames[6] = {"chkForRanVar", "chkFor1ARG", "chkForMARG",
                                   "chkForConst",  "chkForEFT",  "chkForUDF"};

// Sets both WindowText (labels) and Text (edits), so one helper colours either kind of widget;
// false restores the application palette's colours.
void SetRed(QWidget* w, bool red) {
  QPalette p = w->palette();
  p.setColor(QPalette::WindowText,
             red ? QColor(255, 0, 0) : QApplication::palette().windowText().color());
  p.setColor(QPalette::Text, red ? QColor(255, 0, 0) : QApplication::palette().text().color());
  w->setPalette(p);
}

}  // namespace

// ---- the completion popup ----------------------------------------------------------------

TFrmFormulaPopup::TFrmFormulaPopup(TFormula& frame) : QFrame(&frame, Qt::Popup), frame_(frame) {
  // As a Qt::Popup the frame closes when a click lands outside it; the list's keys are handled in
  // eventFilter.
  setObjectName("FrmFormulaPopup");
  resize(251, 180);
  auto* box = new QVBoxLayout(this);
  box->setContentsMargins(0, 0, 0, 0);
  list = new QListWidget(this);
  list->setObjectName("list");
  box->addWidget(list);
  list->installEventFilter(this);
  connect(list, &QListWidget::itemDoubleClicked, this, [this] { Insert(false); });
}

void TFrmFormulaPopup::Open(int functionKey, const QRect& caret) {
  list->clear();
  // The entries depend on the function key (2 to 7) and the current file, and are rebuilt on every
  // opening.
  for (const std::string& e : PopupEntries(functionKey, frame_.Workbench().CurrentFileName))
    list->addItem(QString::fromStdString(e));
  // Falls back to the primary screen when the caret's centre lies on no screen.
  const QRect screen = QGuiApplication::screenAt(caret.center())
                           ? QGuiApplication::screenAt(caret.center())->availableGeometry()
                           : QGuiApplication::primaryScreen()->availableGeometry();
  const int xh = frame_.fontMetrics().height();
  // Example: caret top at 900, line height 16, popup 180 high, screen bottom at 1000. 916 + 180
  // exceeds 1000, so the popup opens above the caret at 720. The same flip to the left by the
  // popup's width applies at the right edge.
  int top = caret.top() + xh;
  if (top + height() > screen.bottom()) top = caret.top() - height();
  int left = caret.left();
  if (left + width() > screen.right()) left = caret.left() - width();
  move(left, top);
  // The first entry is chosen, so that Enter or Space at once inserts it.
  if (list->count() > 0) list->setCurrentRow(0);
  show();
  list->setFocus();
}

void TFrmFormulaPopup::Insert(bool withBlank) {
  QListWidgetItem* item = list->currentItem();
  hide();
  // hide() runs first so the popup closes on every path; an entry that is current but not selected
  // inserts nothing.
  if (item == nullptr || !item->isSelected()) return;  // nothing chosen: only closes
  // The user goes on typing after the word.
  frame_.InsertSymbol(item->text() + (withBlank ? " " : ""), false, true);
}

bool TFrmFormulaPopup::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Space inserts the entry followed by a blank, Return and Enter insert it bare; returning true
    // keeps these keys from the list.
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
      Insert(key == Qt::Key_Space);
      return true;
    }
    // Escape and Backspace only close the popup; the key is consumed, so it does not reach the
    // formula text either.
    if (key == Qt::Key_Escape || key == Qt::Key_Backspace) {
      hide();
      return true;
    }
  }
  return QFrame::eventFilter(watched, event);
}

// ---- the formula edit ---------------------------------------------------------------------

TFormulaEdit::TFormulaEdit(TFormula& frame, QWidget* parent) : QLineEdit(parent), frame_(frame) {
  setObjectName("richFormula");
  setMaxLength(32767);
}

void TFormulaEdit::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  // F2 to F7 become popup keys 2 to 7 (F2 gives 2) and are not passed to the line edit.
  if (key >= Qt::Key_F2 && key <= Qt::Key_F7) {
    frame_.OpenPopup(key - Qt::Key_F1 + 1);
    return;
  }
  // Not passed on, so the line edit emits none of its Enter signals; keyReleaseEvent commits
  // instead.
  if (key == Qt::Key_Return || key == Qt::Key_Enter) return;  // committed on release
  // The standard Undo sequence goes back; Ctrl+Alt+Z goes forward. Both use the frame's snapshots
  // instead of the line edit's own undo.
  if (event->matches(QKeySequence::Undo) ||
      (key == Qt::Key_Z && event->modifiers() == (Qt::ControlModifier | Qt::AltModifier))) {
    frame_.TextUndo(event->matches(QKeySequence::Undo));
    return;
  }
  // The snapshot is taken before the key changes the text, so Undo brings back the text as it was
  // before this key.
  if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
    frame_.TakeSnapshot(SnapDeletion);
  } else if (!event->text().isEmpty() && event->text().at(0).isPrint()) {
    frame_.TakeSnapshot(SnapTyping);
    // Overwrite is emulated by selecting the next character so that the typed one replaces it;
    // with a selection, or at the end of the text, the key inserts as usual.
    if (Overwrite && !hasSelectedText() && cursorPosition() < text().size())
      setSelection(cursorPosition(), 1);
  }
  QLineEdit::keyPressEvent(event);
}

void TFormulaEdit::keyReleaseEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Insert:
      Overwrite = !Overwrite;
      frame_.labInsertMode->setText(Overwrite ? "(Overwrite)" : "(Insert)");
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter: frame_.CommitText(false); break;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    // Caret moves are recorded on release, after the caret has moved.
    case Qt::Key_Down: frame_.TakeSnapshot(SnapCaret); break;
    default: break;
  }
  QLineEdit::keyReleaseEvent(event);
}

void TFormulaEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  // Focus going to the completion popup must not commit, since the popup's choice is still to be
  // inserted.
  if (!frame_.popup->isVisible()) frame_.CommitText(false);
}

void TFormulaEdit::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  // Returning focus clears CaretMark, the flag that TakeSnapshot hands to the snapshots and
  // InsertSymbol hands to the insertion logic.
  frame_.CaretMark = false;
}

void TFormulaEdit::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  QMenu* insertMenu = frame_.BuildInsertMenu(&menu);
  // The Insert submenu is parented to this stack menu, so it is deleted with it when the handler
  // returns.
  insertMenu->setEnabled(!isReadOnly());
  menu.addMenu(insertMenu);
  menu.addSeparator();
  QAction* undo = menu.addAction("Undo", [this] { frame_.TextUndo(true); });
  undo->setEnabled(frame_.Snapshots.CanUndo() && !isReadOnly());
  QAction* redo = menu.addAction("Redo", [this] { frame_.TextUndo(false); });
  redo->setEnabled(frame_.Snapshots.CanRedo());
  menu.addSeparator();
  const bool selected = hasSelectedText();
  menu.addAction("Cut",
                 [this] {
                   frame_.TakeSnapshot(SnapDeletion);
                   cut();
                 })
      ->setEnabled(selected && !isReadOnly());
  menu.addAction("Copy", this, &QLineEdit::copy)->setEnabled(selected);
  menu.addAction("Paste",
                 [this] {
                   frame_.TakeSnapshot(SnapDeletion);
                   // Line breaks are removed because the edit holds one line; the snapshot comes
                   // first so that Undo removes the paste.
                   this->insert(QGuiApplication::clipboard()->text().remove('\n').remove('\r'));
                 })
      ->setEnabled(QGuiApplication::clipboard()->mimeData()->hasText() && !isReadOnly());
  menu.addAction("Delete",
                 [this] {
                   frame_.TakeSnapshot(SnapDeletion);
                   del();
                 })
      ->setEnabled(selected && !isReadOnly());
  menu.addAction("Select All", this, &QLineEdit::selectAll);
  menu.exec(event->globalPos());
}

// ---- the frame ---------------------------------------------------------------------------------

TFormula::TFormula(const TFormulaHost& window, QSplitter& place)
    : QFrame(&place), w_(window), place_(place) {
  setObjectName("FormulaFrame");
  auto* box = new QVBoxLayout(this);
  BuildEditorArea(*box);
  BuildSymbolArea(*box);
  popup = new TFrmFormulaPopup(*this);
  ConnectSymbolArea();
  BuildSymbolMenu();
  ConnectEditorArea();
  // Starts with only Random Variables checked. The symbol list is filled now, while StoreSettings
  // still does nothing because the settings are not yet applied.
  SetSymbolBits(1);
  place.addWidget(this);
  // The splitter's first two panes get equal stretch, so they share extra width evenly.
  place.setStretchFactor(0, 1);
  place.setStretchFactor(1, 1);
  TListSignals& lists = w_.Lists.ListSignals();
  // Both selection changes and row resets resync the frame, but only for the Formulas list.
  for (auto change : {&TListSignals::SelectionChanged, &TListSignals::RowsReset})
    connect(&lists, change, this, [this](TObjectList list) {
      if (list == TObjectList::Formulas) SyncWithSelection();
    });
  SyncWithSelection();
}

// Name, description, formula text, the verify buttons and the message line.
void TFormula::BuildEditorArea(QVBoxLayout& box) {
  auto* grid = new QGridLayout;
  box.addLayout(grid);
  edForName = new QLineEdit(this);
  edForName->setObjectName("edForName");
  edForName->setMaxLength(32);
  memForDescription = new QLineEdit(this);
  memForDescription->setObjectName("memForDescription");
  memForDescription->setMaxLength(100);
  richFormula = new TFormulaEdit(*this, this);
  butVerify = new QPushButton("&Verify", this);
  butVerify->setObjectName("butVerify");
  butVerifyAll = new QPushButton("&Verify All", this);
  butVerifyAll->setObjectName("butVerifyAll");
  labMessage = new QLabel(this);
  labMessage->setObjectName("labMessage");
  labMessage->setWordWrap(true);
  // Two lines at any width: a long message (a formula text quoted whole is
  // one long word) neither widens the frame beside the list nor moves what
  // stands below it; what the lines do not hold shows as the tooltip.
  labMessage->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  // With the Ignored horizontal policy, a minimum width of 1 lets the layout shrink the label to
  // any width.
  labMessage->setMinimumWidth(1);
  labMessage->setFixedHeight(2 * labMessage->fontMetrics().lineSpacing());
  lab7of9 = new QLabel(this);
  lab7of9->setObjectName("lab7of9");
  labInsertMode = new QLabel("(insert)", this);
  labInsertMode->setObjectName("labInsertMode");
  grid->addWidget(new QLabel("Formula/UDF", this), 0, 0);
  grid->addWidget(lab7of9, 0, 1);
  grid->addWidget(new QLabel("Name:", this), 1, 0);
  grid->addWidget(edForName, 1, 1, 1, 3);
  grid->addWidget(new QLabel("Description:", this), 2, 0);
  grid->addWidget(memForDescription, 2, 1, 1, 3);
  grid->addWidget(new QLabel("Formula:", this), 3, 0);
  grid->addWidget(richFormula, 3, 1, 1, 3);
  grid->addWidget(butVerify, 4, 1);
  grid->addWidget(butVerifyAll, 4, 2);
  grid->addWidget(labInsertMode, 4, 3);
  grid->addWidget(labMessage, 5, 0, 1, 4);
  // Column 3 takes the spare width, so the edits spanning columns 1 to 3 widen with the frame.
  grid->setColumnStretch(3, 1);
}

// The symbol filter, the type buttons and the symbol list.
void TFormula::BuildSymbolArea(QVBoxLayout& box) {
  auto* panel = new QWidget(this);
  panel->setObjectName("Panel1");
  auto* pbox = new QVBoxLayout(panel);
  pbox->setContentsMargins(0, 0, 0, 0);
  auto* row = new QHBoxLayout;
  edForFilter = new QLineEdit(panel);
  edForFilter->setObjectName("edForFilter");
  edForFilter->setToolTip(
      "Symbols filter - show only symbols containing entered substring in their name");
  BitBtn3 = new QPushButton("clear", panel);
  BitBtn3->setObjectName("BitBtn3");
  butAll = new QPushButton("all", panel);
  butAll->setObjectName("butAll");
  butNone = new QPushButton("none", panel);
  butNone->setObjectName("butNone");
  row->addWidget(edForFilter, 1);
  for (QPushButton* b : {BitBtn3, butAll, butNone}) row->addWidget(b);
  pbox->addLayout(row);
  // Two rows of three: every caption whole at the panel's default width
  // (three rows of two where it is narrower).
  auto* types = types_ = new QGridLayout;
  types->setHorizontalSpacing(2);
  types->setVerticalSpacing(2);
  for (int i = 0; i < 6; ++i) {
    // Each toggle refills the list; SetSymbolBits sets busy_ around its six changes so that only
    // one refill runs.
    typeButtons[static_cast<std::size_t>(i)] = new QToolButton(panel);
    QToolButton* b = typeButtons[static_cast<std::size_t>(i)];
    b->setObjectName(kTypeNames[i]);
    b->setText(kTypeCaptions[i]);
    b->setCheckable(true);
    b->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    // Starts as 2 rows of 3; ArrangeTypeButtons regrids to 3 rows of 2 when the frame is too
    // narrow.
    types->addWidget(b, i / 3, i % 3);
    connect(b, &QToolButton::toggled, this, [this] { FillSymbolList(); });
  }
  pbox->addLayout(types);
  listForHelper = new QTreeWidget(panel);
  listForHelper->setObjectName("listForHelper");
  listForHelper->setRootIsDecorated(false);
  listForHelper->setColumnCount(2);
  listForHelper->setHeaderLabels({"Name", "Description"});
  listForHelper->setColumnWidth(0, 70);
  // Clickable so that sectionClicked fires; the sort itself happens in FillSymbolList, not in the
  // tree widget.
  listForHelper->header()->setSectionsClickable(true);
  pbox->addWidget(listForHelper, 1);
  box.addWidget(panel, 1);
}

void TFormula::ConnectSymbolArea() {
  connect(edForFilter, &QLineEdit::textChanged, this, [this] { FillSymbolList(); });
  // Clearing the filter emits textChanged, which refills the list.
  connect(BitBtn3, &QPushButton::clicked, edForFilter, &QLineEdit::clear);
  // 63 sets all six type bits.
  connect(butAll, &QPushButton::clicked, this, [this] { SetSymbolBits(63); });
  connect(butNone, &QPushButton::clicked, this, [this] { SetSymbolBits(0); });
  connect(listForHelper->header(), &QHeaderView::sectionClicked, this, [this](int c) {
    // The refill after it uses SortState and SortColumn both to order the rows and to write the
    // header captions.
    SymbolSortClick(c, SortState, SortColumn);
    FillSymbolList();
  });
  connect(listForHelper, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
    // Shift held during the double-click is passed on as the insertion's shift flag.
    InsertSymbol(item->text(0), QGuiApplication::keyboardModifiers() & Qt::ShiftModifier);
  });
}

// The symbol list's pop-up menu.
void TFormula::BuildSymbolMenu() {
  popList = new QMenu(listForHelper);
  popList->setObjectName("popList");
  mitViewList = popList->addAction("View list", this, [this] { SetReportStyle(false); });
  mitViewDetails = popList->addAction("View details", this, [this] { SetReportStyle(true); });
  mitViewList->setCheckable(true);
  mitViewDetails->setCheckable(true);
  mitVarEdit = popList->addAction("Edit", this, &TFormula::VarEditClick);
  mitSymbolHelp = popList->addAction("Help", this, [this] { w_.Help.HelpTopic(); });
  // The check marks and visible items are set just before each opening, from the current row's
  // type and the view style.
  connect(popList, &QMenu::aboutToShow, this, &TFormula::PopListPopup);
  listForHelper->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(listForHelper, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    // A right-click on a row makes it current first, so PopListPopup and VarEditClick act on that
    // row; a click on empty space keeps the old current row.
    if (QTreeWidgetItem* item = listForHelper->itemAt(pos)) listForHelper->setCurrentItem(item);
    popList->popup(listForHelper->viewport()->mapToGlobal(pos));
  });
}

void TFormula::ConnectEditorArea() {
  connect(butVerify, &QPushButton::clicked, this, &TFormula::VerifyClick);
  connect(butVerifyAll, &QPushButton::clicked, this, &TFormula::VerifyAllClick);
  connect(edForName, &QLineEdit::editingFinished, this, &TFormula::RenameClick);
  connect(memForDescription, &QLineEdit::editingFinished, this, &TFormula::DescriptionClick);
}

void TFormula::FocusEditor() { richFormula->setFocus(); }

TPanelWorkbench& TFormula::Workbench() { return w_.Host.Workbench(); }

std::vector<int> TFormula::SelectedRows() const {
  return w_.Lists.SelectedRows(TObjectList::Formulas);
}

// Example: Random Variables and Constants checked give 1 | 8 = 9.
unsigned TFormula::SymbolBits() const {
  unsigned bits = 0;
  for (int i = 0; i < 6; ++i)
    if (typeButtons[static_cast<std::size_t>(i)]->isChecked()) bits |= 1u << i;
  return bits;
}

void TFormula::SetSymbolBits(unsigned bits) {
  // busy_ keeps each toggled() from refilling the list; FillSymbolList runs once at the end.
  busy_ = true;
  for (int i = 0; i < 6; ++i)
    typeButtons[static_cast<std::size_t>(i)]->setChecked(bits & (1u << i));
  busy_ = false;
  FillSymbolList();
}

void TFormula::ApplySettings() {
  const TWorkbenchSettings& st = w_.Host.Settings();
  // Brings any stored integer into 0 to 3, negatives included: -1 gives ((-1 % 4) + 4) % 4 = 3.
  SortState = ((st.SymbSortAsc % 4) + 4) % 4;
  // Only columns 0 and 1 sort; any other stored value means no sort column (-1).
  SortColumn = st.SymbSort == 0 || st.SymbSort == 1 ? st.SymbSort : -1;
  ReportStyle = st.SymbReport == 1;
  // Masked to the six type bits, so stray higher bits in the settings are ignored.
  SetSymbolBits(static_cast<unsigned>(st.Symb) & 63u);
  SetFrameWidth(place_, st.ForList.Split);
  // Set before StoreSettings, which does nothing until now; it then writes the normalized values
  // and the current width back.
  settingsApplied_ = true;
  StoreSettings();
}

void TFormula::StoreSettings() {
  // Until ApplySettings has run on the first show, refills and resizes (the constructor's among
  // them) must not overwrite the stored settings.
  if (!settingsApplied_) return;
  TWorkbenchSettings& st = w_.Host.MutableSettings();
  st.Symb = static_cast<int>(SymbolBits());
  st.SymbSortAsc = SortState;
  st.SymbSort = SortColumn;
  st.SymbReport = ReportStyle ? 1 : 0;
  // The frame's own width is stored as the formula list's split position.
  st.ForList.Split = width();
}

void TFormula::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  ArrangeTypeButtons();
  StoreSettings();
}

void TFormula::ArrangeTypeButtons() {
  // Width of the grid with the given column count: the widest size hint in each column plus the
  // spacing between columns. Example: hints 110, 100, 120, 90, 130, 80 with 3 columns give columns
  // 110, 130 and 120, plus two gaps of 2, which is 364.
  auto rowWidth = [this](int columns) {
    std::vector<int> widest(static_cast<std::size_t>(columns), 0);
    for (std::size_t i = 0; i < typeButtons.size(); ++i) {
      int& w = widest[i % static_cast<std::size_t>(columns)];
      w = std::max(w, typeButtons[i]->sizeHint().width());
    }
    int sum = (columns - 1) * types_->horizontalSpacing();
    for (int w : widest) sum += w;
    return sum;
  };
  const QMargins m = layout()->contentsMargins();
  const int room = contentsRect().width() - m.left() - m.right();
  // Three columns only when the contents width, less the layout's margins, holds the three-column
  // row; otherwise two.
  const int columns = room >= rowWidth(3) ? 3 : 2;
  // An unchanged column count leaves the grid alone, so resizing rebuilds it only when the count
  // flips.
  if (columns == typeColumns_) return;
  typeColumns_ = columns;
  // All buttons are removed first, then placed again with button i at row i / columns and column i
  // % columns.
  for (QToolButton* b : typeButtons) types_->removeWidget(b);
  for (int i = 0; i < 6; ++i)
    types_->addWidget(typeButtons[static_cast<std::size_t>(i)], i / columns, i % columns);
}

void TFormula::SetReportStyle(bool report) {
  ReportStyle = report;
  FillSymbolList();
}

// The type that FillSymbolList stored in column 0's user data; -1 when no row is current.
int TFormula::CurrentSymbolType() const {
  const QTreeWidgetItem* item = listForHelper->currentItem();
  return item ? item->data(0, Qt::UserRole).toInt() : -1;
}

void TFormula::PopListPopup() {
  mitViewList->setChecked(!ReportStyle);
  mitViewDetails->setChecked(ReportStyle);
  const int type = CurrentSymbolType();
  mitVarEdit->setVisible(type == 0);                  // a random variable
  mitSymbolHelp->setVisible(type >= 1 && type <= 3);  // constants and functions
}

void TFormula::VarEditClick() {
  // Needs a current random-variable row and a current formula; current_ is negative when no
  // formula is selected.
  if (CurrentSymbolType() != 0 || current_ < 0) return;
  // The caption is converted by Utf8ToCp437 before the lookup; 0 or less means no such variable,
  // and nothing happens.
  const int number =
      Variable_exists(Utf8ToCp437(listForHelper->currentItem()->text(0).toStdString()).c_str());
  if (number <= 0) return;
  w_.Commands.JumpToVariable(current_, number);
}

void TFormula::showEvent(QShowEvent* event) {
  QFrame::showEvent(event);
  // Settings are applied on the first show rather than in the constructor; settingsApplied_ limits
  // this to once.
  if (!settingsApplied_) ApplySettings();
}

void TFormula::FillSymbolList() {
  // Skipped while busy_ is set, as in SetSymbolBits and SyncWithSelection, so batched changes
  // refill once or not at all.
  if (busy_) return;
  // Every refill also stores the current type bits, sort and view style.
  StoreSettings();
  listForHelper->clear();
  const std::vector<TSymbolItem> items =
      wb::FillSymbolList(SymbolBits(), edForFilter->text().toStdString(),
                         w_.Host.Workbench().CurrentFileName, SortState, SortColumn);
  QList<QTreeWidgetItem*> rows;
  rows.reserve(static_cast<qsizetype>(items.size()));
  for (const TSymbolItem& s : items) {
    auto* item = new QTreeWidgetItem(
        {QString::fromStdString(s.Caption), QString::fromStdString(s.Description)});
    // The symbol's type is kept in the row for CurrentSymbolType and the pop-up menu.
    item->setData(0, Qt::UserRole, s.Type);
    rows.append(item);
  }
  listForHelper->addTopLevelItems(rows);
  listForHelper->setHeaderLabels(
      {QString::fromStdString(SymbolColumnCaption("Name", 0, SortState, SortColumn)),
       QString::fromStdString(SymbolColumnCaption("Description", 1, SortState, SortColumn))});
  // The Description column shows only in the details view.
  listForHelper->setColumnHidden(1, !ReportStyle);
}

void TFormula::Reload() {
  if (busy_) return;
  SyncWithSelection();
  FillSymbolList();
}

void TFormula::ShowStatus(const QString& message, bool error, int target) {
  // An empty message shows the link hint instead.
  const QString shown = message.isEmpty() ? linkHint_ : message;
  labMessage->setText(shown);
  // Measures the text wrapped at the label's width. Text that fits both width and two-line height
  // keeps the link hint as tooltip; otherwise the whole text becomes the tooltip.
  const QRect lines = labMessage->fontMetrics().boundingRect(
      QRect(0, 0, labMessage->width(), labMessage->height()), Qt::TextWordWrap, shown);
  const bool whole = lines.width() <= labMessage->width() && lines.height() <= labMessage->height();
  labMessage->setToolTip(whole ? linkHint_ : shown);
  SetRed(labMessage, error);
  // Target 0 colours the name edit and 1 the formula edit; any other value colours only the label
  // and leaves the edits' colours as they are.
  if (target == 0) SetRed(edForName, error);
  if (target == 1) SetRed(richFormula, error);
  // Painted at once so that a status set before a slow check, such as VerifyClick's "Checking"
  // line, shows during it.
  labMessage->repaint();
}

void TFormula::SyncWithSelection() {
  const std::vector<int> rows = SelectedRows();
  const TFormulaSelection s = FormulaSelectionView(rows);
  busy_ = true;
  // Disabling can take the focus from the formula edit; its focus-out commit then returns early
  // because busy_ is set.
  setEnabled(s.Any);
  labMessage->clear();
  linkHint_.clear();
  labMessage->setToolTip(QString());
  SetRed(labMessage, false);
  SetRed(edForName, false);
  SetRed(richFormula, false);
  // With one row selected the counter shows that row, otherwise the list's current row, out of the
  // list's row count.
  lab7of9->setText(QString::fromStdString(
      CounterCaption(static_cast<int>(rows.size()),
                     rows.size() == 1 ? rows.front() : w_.Lists.CurrentRow(TObjectList::Formulas),
                     w_.Lists.RowCount(TObjectList::Formulas))));
  if (!s.Any) {
    edForName->clear();
    memForDescription->clear();
    richFormula->clear();
    labMessage->setText("No formula selected");
  } else {
    edForName->setText(QString::fromStdString(s.Names));
    richFormula->setText(QString::fromStdString(s.Text));
    memForDescription->setText(QString::fromStdString(s.Description));
    linkHint_ = QString::fromStdString(s.LinkHint);
    labMessage->setToolTip(linkHint_);
    labMessage->setText(linkHint_);
  }
  current_ = s.Current;
  linked_ = s.Linked;
  edForName->setEnabled(s.NameEnabled);
  richFormula->setReadOnly(s.TextReadOnly);
  memForDescription->setEnabled(s.DescriptionEnabled);
  // Cleared so that a later editingFinished or commit treats the loaded text as unchanged.
  for (QLineEdit* e : {static_cast<QLineEdit*>(richFormula), edForName, memForDescription})
    e->setModified(false);
  // The undo history belongs to one selection and is dropped on every sync.
  Snapshots.Clear();
  busy_ = false;
  {
    const TNavEntry* top = w_.Commands.LastJump();
    TBarButtons& b = BarButtons;
    b = {};
    // Back is offered only when the last jump targeted a formula with this name and exactly one
    // unlinked formula is selected; linked formulas get Merge and Edit instead of Delete.
    b.Back = top && !s.Linked && rows.size() == 1 && top->TargetKind == ObjFormula &&
             QString::fromStdString(top->TargetName) == edForName->text();
    b.Merge = b.Edit = s.Linked;
    b.Delete = !s.Linked;
    emit BarButtonsChanged();
  }
}

TEditState TFormula::EditState() const {
  TEditState s;
  s.Text = richFormula->text().toStdString();
  // Selection start, or the caret position when nothing is selected (length 0).
  s.SelStart = richFormula->hasSelectedText() ? richFormula->selectionStart()
                                              : richFormula->cursorPosition();
  s.SelLength = static_cast<int>(richFormula->selectedText().size());
  return s;
}

void TFormula::SetEditState(const TEditState& state) {
  richFormula->setText(QString::fromStdString(state.Text));
  richFormula->setSelection(state.SelStart, state.SelLength);
  // Marked modified so that a restored or inserted state is committed like typed text.
  richFormula->setModified(true);
}

void TFormula::TakeSnapshot(int kind) { Snapshots.TakeSnapshot(kind, EditState(), CaretMark); }

void TFormula::TextUndo(bool undo) {
  TEditState s = EditState();
  if (undo ? Snapshots.Undo(s) : Snapshots.Redo(s)) SetEditState(s);
}

bool TFormula::CommitText(bool verify) {
  // False when nothing can be stored: a commit is already running, or no formula is current.
  if (busy_ || current_ < 0) return false;
  TakeSnapshot(SnapCaret);
  // Unchanged text counts as stored, except for Verify, which commits anyway.
  if (!richFormula->isModified() && !verify) return true;
  // A linked formula's text is not written; returning true still lets Verify go on to check it.
  if (linked_) return true;
  busy_ = true;
  bool stored = true;
  std::string message;
  // Caret and text are saved before the model call and put back afterwards, so the edit shows
  // exactly what was typed.
  const int cursor = richFormula->cursorPosition();
  const QString typed = richFormula->text();
  // All selected rows receive the text; on failure, message holds the reason shown in the label.
  if (CommitFormulaText(w_.Host.Workbench(), SelectedRows(), typed.toStdString(), message)) {
    w_.Lists.RepaintList(TObjectList::Formulas);
    if (verify) ShowStatus("Formula is OK.", false, 1);
  } else {
    ShowStatus(QString::fromStdString(message), true, 1);
    stored = false;
  }
  // The edit keeps what the user typed, blanks included.
  richFormula->setText(typed);
  richFormula->setCursorPosition(cursor);
  richFormula->setModified(false);
  busy_ = false;
  // Only a plain commit (Enter or focus loss) also warns with a prompt; Verify shows its error in
  // the label alone.
  if (!stored && !verify) WarnInvalidFormula();
  return stored;
}

void TFormula::WarnInvalidFormula() {
  const QWidget* focus = w_.Host.FocusWidget();
  // No prompt while focus stays in this frame, rests nowhere, or moved to the bar's delete button.
  if (focus == nullptr || focus == richFormula || isAncestorOf(focus) ||
      w_.Bar.IsDeleteButton(focus))
    return;
  // The press that took the focus selects in the list rather than dragging.
  if (w_.Lists.IsListView(TObjectList::Formulas, focus))
    w_.Host.Workbench().PendingListClick = true;
  w_.Host.Workbench().Prompt().Show(
      TMessageKind::Warning, "The formula \"" + edForName->text().toStdString() + "\" is invalid!");
}

void TFormula::VerifyClick() {
  // Nothing is checked when the text could not be stored; the error is already in the label.
  if (!CommitText(true)) return;
  richFormula->setFocus();
  ShowStatus("Checking the formula/UDF...", false, 1);
  std::string message;
  const bool ok = VerifyFormulaText(current_, richFormula->text().toStdString(), message);
  ShowStatus(QString::fromStdString(message), !ok, 1);
}

void TFormula::VerifyAllClick() {
  // The text is committed first so that the check sees it; a failed commit still lets verification
  // run.
  CommitText(false);
  w_.Commands.VerifyAll();
  richFormula->setFocus();
}

void TFormula::RenameClick() {
  if (busy_ || !edForName->isModified() || current_ < 0) return;
  // Cleared before the rename, so a second editingFinished (Enter, then focus loss) does nothing.
  edForName->setModified(false);
  std::string message;
  if (edForName->text().trimmed().isEmpty()) {
    // The formula keeps its name; the edit shows it again.
    ShowStatus(kEmptyNameMessage, true, 0);
    edForName->setText(QString::fromStdString(FormulaSelectionView(SelectedRows()).Names));
    edForName->setModified(false);
    return;
  }
  // -2 means letters no name may hold, other negatives mean a clash, 0 means renamed with nothing
  // to report, and a positive value means renamed with a message.
  const int result =
      RenameFormula(w_.Host.Workbench(), current_, edForName->text().toStdString(), message);
  if (result == -2) {  // letters no name may hold
    ShowStatus(QString::fromStdString(message), true, 0);
    return;
  }
  // On either failure the edit keeps the rejected name, so the user can correct it.
  if (result < 0) {
    ShowStatus(
        "(Name not changed!): Function, variable or other object with the same name already exists",
        true, 0);
    return;
  }
  // The edit shows the name as stored (blanks made underscores).
  edForName->setText(QString::fromStdString(FormulaSelectionView(SelectedRows()).Names));
  edForName->setModified(false);
  if (result > 0) {
    ShowStatus(QString::fromStdString(message), false, 0);
    w_.Lists.RepaintList(TObjectList::Formulas);
  } else {
    ShowStatus(QString(), false, 0);
  }
}

void TFormula::DescriptionClick() {
  if (busy_ || !memForDescription->isModified()) return;
  memForDescription->setModified(false);
  // Every selected formula receives the description.
  CommitFormulaDescription(w_.Host.Workbench(), SelectedRows(),
                           memForDescription->text().toStdString());
  w_.Lists.RepaintList(TObjectList::Formulas);
}

void TFormula::InsertSymbol(const QString& symbol, bool shift, bool caretAfter) {
  // Nothing is inserted into a read-only formula, and no snapshot is taken.
  if (richFormula->isReadOnly()) return;
  TakeSnapshot(SnapSymbol);
  // InsertSymbolText builds the new text and selection from the current state; shift, CaretMark
  // and caretAfter choose how. CaretMark is used up by this insertion.
  const TEditState next =
      InsertSymbolText(EditState(), symbol.toStdString(), shift, CaretMark, caretAfter);
  CaretMark = false;
  SetEditState(next);
  // The text has changed, so any error colour left on the formula edit is cleared.
  SetRed(richFormula, false);
  richFormula->setFocus();
}

void TFormula::OpenPopup(int functionKey) {
  // The caret rectangle is in edit coordinates and is mapped to global ones for the popup's
  // placement.
  const QRect caret = richFormula->inputMethodQuery(Qt::ImCursorRectangle).toRect();
  popup->Open(functionKey, QRect(richFormula->mapToGlobal(caret.topLeft()), caret.size()));
}

QMenu* TFormula::BuildInsertMenu(QWidget* parent) {
  auto* insert = new QMenu("Insert", parent);
  insert->setObjectName("mitInsert");
  // Each word becomes an item that inserts InsertMenuText(word, tag); text is captured by value
  // because the action outlives this call.
  auto addGroup = [&](const QString& title, const std::vector<std::string>& words, int tag) {
    QMenu* sub = insert->addMenu(title);
    for (const std::string& word : words) {
      const QString text = QString::fromStdString(InsertMenuText(word, tag));
      sub->addAction(QString::fromStdString(word), [this, text] {
        InsertSymbol(text, QGuiApplication::keyboardModifiers() & Qt::ShiftModifier);
      });
    }
  };
  std::vector<std::string> vars, fors;
  // The object lists are read anew each time the menu is built, so added or renamed objects show
  // at once.
  for (int n = 0; n < Get_TSMObjectsNumber(ObjRandomVariable); ++n)
    vars.push_back(SortKey(ObjRandomVariable, n, 1));
  for (int n = 0; n < Get_TSMObjectsNumber(ObjFormula); ++n)
    fors.push_back(SortKey(ObjFormula, n, 1));
  addGroup("Random Variables", vars, 0);
  addGroup("Formula/UDFs", fors, 0);
  addGroup("External Function Tables", ExternalTables(w_.Host.Workbench().CurrentFileName), 1);
  // Predefined groups 0 to 2: group 0 uses tag 0, as the variables and formulas do; groups 1 and 2
  // use their own number.
  for (int group = 0; group < 3; ++group)
    addGroup(QString::fromStdString(PredefinedGroupTitle(group)), PredefinedWords(group),
             group == 0 ? 0 : group);
  // Owned by the given parent, so it goes when that parent is deleted.
  return insert;
}

}  // namespace tesmira::wb
