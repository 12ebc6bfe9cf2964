// The Run Simulation dialog's extra pages: the user-defined quantile grid and
// the lists of selected samples and selected distributions.
#include <QAction>
#include <QCheckBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QScreen>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cstring>

#include "cp437.h"
#include "qt_strings.h"
#include "simulation_dialog.h"
#include "tesmira/objects.h"
#include "tesmira/short_string.h"
#include "utilities.h"

namespace tesmira::wb {

namespace {}  // namespace

// ---- the pages' controls ---------------------------------------------------------

QWidget* TFrmSimulation::BuildQuantilePage() {
  auto* page = new QWidget(this);
  page->setObjectName("tabQuantiles");
  auto* l = new QVBoxLayout(page);
  // Column 0 holds the output names and columns 1 to kQuantileTargets hold the targets. Table row
  // r is grid_ row r+1, and table column c is grid_ column c. RefreshObjectLists replaces the
  // single starting row with one row per output.
  grdQuantiles = new QTableWidget(1, kQuantileTargets + 1, page);
  grdQuantiles->setObjectName("grdQuantiles");
  grdQuantiles->verticalHeader()->setVisible(false);
  grdQuantiles->verticalHeader()->setDefaultSectionSize(18);
  grdQuantiles->horizontalHeader()->setDefaultSectionSize(40);
  QStringList heads{""};
  // Column 1 is headed Q1, column 2 Q2, and so on. The name column has an empty heading.
  for (int k = 1; k <= kQuantileTargets; ++k) heads << QString("Q%1").arg(k);
  grdQuantiles->setHorizontalHeaderLabels(heads);
  grdQuantiles->setEditTriggers(QAbstractItemView::AllEditTriggers);
  // The dialog filters the table's key presses (Tab, Backtab, Enter) and its focus loss.
  grdQuantiles->installEventFilter(this);
  l->addWidget(grdQuantiles);

  // Every edit is stored at once; leaving a cell checks it.
  connect(grdQuantiles, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
    // Changes made while the dialog fills the grid itself are skipped, as is the read-only name
    // column. A table row of 0 is stored as grid_ row 1.
    if (gridFilling_ || item->column() == 0) return;
    grid_.SetCellText(item->row() + 1, item->column(), item->text().toStdString());
  });
  connect(grdQuantiles, &QTableWidget::currentCellChanged, this,
          [this](int r, int c, int pr, int pc) { GridSelectCell(r, c, pr, pc); });

  auto* popUDQ = new QMenu(grdQuantiles);
  popUDQ->setObjectName("popUDQ");
  // Does nothing when there is no current row (-1) or the row lies past the outputs. Otherwise it
  // refills the whole grid, so every text and colour matches grid_ again.
  QAction* row = popUDQ->addAction("Reset Row", this, [this] {
    const int r = grdQuantiles->currentRow();
    if (r < 0 || r >= grid_.RowCount()) return;
    grid_.ResetRow(r + 1);
    FillQuantileGrid();
  });
  // Clears every row in grid_, then refills the table from it.
  popUDQ->addAction("Reset All", this, [this] {
    grid_.ResetAll();
    FillQuantileGrid();
  });
  grdQuantiles->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(grdQuantiles, &QWidget::customContextMenuRequested, this, [this, popUDQ, row](QPoint p) {
    // Reset Row is enabled only when the current row is an output row. Reset All always stays
    // available.
    row->setEnabled(grdQuantiles->currentRow() >= 0 &&
                    grdQuantiles->currentRow() < grid_.RowCount());
    // The position comes in viewport coordinates, so it is mapped from the viewport, not the
    // table, to place the menu under the cursor.
    popUDQ->popup(grdQuantiles->viewport()->mapToGlobal(p));
  });
  return page;
}

// Stores the new list through the reference, so the caller's member (listSelSamp or
// listSelDistrib) is set before the menus and connections below use it.
QWidget* TFrmSimulation::BuildListPage(QListWidget*& list, const char* name) {
  auto* page = new QWidget(this);
  auto* l = new QVBoxLayout(page);
  list = new QListWidget(page);
  list->setObjectName(name);
  l->addWidget(list);
  // The lambdas capture this copy by value. The reference parameter would be gone once the
  // function returns.
  QListWidget* self = list;
  auto* popSel = new QMenu(list);
  popSel->setObjectName("popSel");
  struct Item {
    const char* text;
    QKeySequence key;
    TSelectionCommand command;
  };
  const Item items[] = {
      {"Select All", QKeySequence("Ctrl+A"), TSelectionCommand::All},
      {"Select None", QKeySequence("Ctrl+U"), TSelectionCommand::None},
      {"Invert Selection", QKeySequence("Ctrl+I"), TSelectionCommand::Invert},
      {"Grow Selection", QKeySequence(), TSelectionCommand::Grow},
      {"Select All Input Samples", QKeySequence("Ctrl+N"), TSelectionCommand::Inputs},
      {"Select All Output Samples", QKeySequence("Ctrl+O"), TSelectionCommand::Outputs},
  };
  std::vector<QAction*> groupActions;
  for (const Item& it : items) {
    QAction* a = popSel->addAction(it.text);
    a->setShortcut(it.key);
    // WidgetShortcut makes the shortcuts fire only while this list has focus, so the same Ctrl+A
    // in both lists does not clash. Adding each action to the list lets its shortcut work without
    // the menu open.
    a->setShortcutContext(Qt::WidgetShortcut);
    const TSelectionCommand cmd = it.command;
    connect(a, &QAction::triggered, this, [this, cmd] { SelectionCommand(cmd); });
    list->addAction(a);
    // Grow Selection is wired but never shown.
    if (cmd == TSelectionCommand::Grow) a->setVisible(false);
    // The input and output group commands are collected so the menu can hide them for the
    // distributions list.
    if (cmd == TSelectionCommand::Inputs || cmd == TSelectionCommand::Outputs)
      groupActions.push_back(a);
  }
  popSel->addSeparator();
  std::vector<QAction*> sorts;
  const char* const kSorts[] = {"Not Sorted", "Sort Ascending", "Sort Descending"};
  // Each order indexes kSorts, so the menu reads Sort Ascending (1), Sort Descending (2), Not
  // Sorted (0), and each item calls SortCommand with its own index.
  for (int order : {1, 2, 0}) {
    QAction* a = popSel->addAction(kSorts[order]);
    a->setCheckable(true);
    connect(a, &QAction::triggered, this, [this, order] { SortCommand(order); });
    sorts.push_back(a);
  }
  list->setContextMenuPolicy(Qt::CustomContextMenu);
  // Which list this page holds is decided once, from the name it was built with.
  const bool samples = std::strcmp(name, "listSelSamp") == 0;
  connect(list, &QWidget::customContextMenuRequested, this,
          [this, self, popSel, groupActions, sorts, samples](QPoint p) {
            for (QAction* a : groupActions) a->setVisible(samples);
            const int order = samples ? samples_.Order : distributions_.Order;
            // orders mirrors the loop above, so sorts[i] stands for orders[i]. The item whose
            // order equals the list's stored Order gets the check mark.
            const int orders[] = {1, 2, 0};
            for (std::size_t i = 0; i < sorts.size(); ++i) sorts[i]->setChecked(orders[i] == order);
            popSel->popup(self->viewport()->mapToGlobal(p));
          });
  // Runs on a user's check change. FillList blocks the list's signals, so refills do not come back
  // here.
  connect(list, &QListWidget::itemChanged, this,
          [this, self] { ReadList(self, self == listSelSamp ? samples_ : distributions_); });
  return page;
}

// ---- lists and grid -------------------------------------------------------------------

void TFrmSimulation::RefreshObjectLists() {
  // Names come from the sample file's header when there is one. Otherwise the model's random
  // variables are the inputs and its formulas the outputs, fetched by 1-based index. Every name is
  // converted from CP437 to UTF-8.
  std::vector<std::string> inputs, outputs;
  if (header_) {
    for (int i = 0; i < header_->inputs.count; ++i)
      inputs.push_back(Cp437ToUtf8(ShortStringView(header_->inputs.entries[i].name)));
    for (int j = 0; j < header_->outputs.count; ++j)
      outputs.push_back(Cp437ToUtf8(ShortStringView(header_->outputs.entries[j].name)));
  } else {
    char name[256];
    for (int n = 1; n <= Get_TSMObjectsNumber(ObjRandomVariable); ++n) {
      Get_TSMObjectName(ObjRandomVariable, Get_TSMObject(n, ObjRandomVariable), name);
      inputs.push_back(Cp437ToUtf8(name));
    }
    for (int n = 1; n <= Get_TSMObjectsNumber(ObjFormula); ++n) {
      Get_TSMObjectName(ObjFormula, Get_TSMObject(n, ObjFormula), name);
      outputs.push_back(Cp437ToUtf8(name));
    }
  }
  // The distributions list is merged with the outputs only. The samples list gets both kinds, and
  // its entries are then enabled by the Input and Output Samples boxes.
  samples_.Merge(inputs, outputs);
  distributions_.Merge({}, outputs);
  samples_.EnableByKind(chkInput->isChecked(), chkOutput->isChecked());
  FillList(listSelSamp, samples_);
  FillList(listSelDistrib, distributions_);
  grid_.SetOutputs(outputs);
  // User-defined quantiles can only be chosen when the model has at least one output.
  chkUDQuantiles->setEnabled(!outputs.empty());
  // gridFilling_ is set so that the itemChanged signals from resizing and setting items store
  // nothing into grid_.
  gridFilling_ = true;
  grdQuantiles->setRowCount(static_cast<int>(outputs.size()));
  // The name column is as wide as the widest name plus 10, and never below 50. For example, a
  // 120-pixel name gives 130, and short names give 50.
  int widest = 40;
  for (std::size_t j = 0; j < outputs.size(); ++j) {
    auto* item = new QTableWidgetItem(Q(outputs[j]));
    // With only ItemIsEnabled, the names can be neither edited nor selected.
    item->setFlags(Qt::ItemIsEnabled);
    grdQuantiles->setItem(static_cast<int>(j), 0, item);
    widest = std::max(widest, grdQuantiles->fontMetrics().horizontalAdvance(Q(outputs[j])));
  }
  grdQuantiles->setColumnWidth(0, widest + 10);
  gridFilling_ = false;
  // Target texts are filled in only while user-defined quantiles are on.
  if (chkUDQuantiles->isChecked()) FillQuantileGrid();
}

void TFrmSimulation::FillList(QListWidget* list, const TSelectionList& items) {
  // Without the blocker, each added item's setCheckState would emit itemChanged. ReadList would
  // then copy a half-built list back over items.
  const QSignalBlocker block(list);
  list->clear();
  for (const TSelectionItem& it : items.Items) {
    auto* item = new QListWidgetItem(Q(it.Text), list);
    item->setToolTip(item->text());  // a long name shows whole
    item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsSelectable |
                   (it.Enabled ? Qt::ItemIsEnabled : Qt::NoItemFlags));
    item->setCheckState(it.Checked ? Qt::Checked : Qt::Unchecked);
  }
  // A Selected of -1 leaves the list with no current row.
  if (items.Selected >= 0) list->setCurrentRow(items.Selected);
}

void TFrmSimulation::ReadList(QListWidget* list, TSelectionList& items) {
  // Copies check states only over the shorter of the two lengths. Selected takes currentRow, which
  // is -1 when nothing is current.
  for (int i = 0; i < list->count() && i < static_cast<int>(items.Items.size()); ++i)
    items.Items[static_cast<std::size_t>(i)].Checked = list->item(i)->checkState() == Qt::Checked;
  items.Selected = list->currentRow();
}

QListWidget* TFrmSimulation::ActiveList() const {
  // Any page other than the samples tab, including the quantile page, gives the distributions
  // list.
  return panExtra->currentWidget() == tabSelect ? listSelSamp : listSelDistrib;
}

void TFrmSimulation::SelectionCommand(TSelectionCommand command) {
  QListWidget* list = ActiveList();
  TSelectionList& items = list == listSelSamp ? samples_ : distributions_;
  // The list is read first, so checks the user made since the last refill are kept when Apply
  // rewrites them. The second argument is true only for the samples list.
  ReadList(list, items);
  items.Apply(command, list == listSelSamp);
  FillList(list, items);
}

void TFrmSimulation::SortCommand(int order) {
  QListWidget* list = ActiveList();
  TSelectionList& items = list == listSelSamp ? samples_ : distributions_;
  ReadList(list, items);
  items.Sort(order);
  FillList(list, items);
}

void TFrmSimulation::LayoutExtraPages() {
  const bool udq = chkUDQuantiles->isChecked();
  // Selected samples and selected distributions count only when their box is both checked and
  // enabled.
  const bool sel = chkSelected->isChecked() && chkSelected->isEnabled();
  const bool dist = chkSelDistrib->isChecked() && chkSelDistrib->isEnabled();
  const bool visible[] = {udq, sel, dist};
  // isVisibleTo(this) tells whether the panel is shown within the dialog, even while the dialog
  // itself is hidden.
  const bool wasShown = panExtra->isVisibleTo(this);
  for (int i = 0; i < 3; ++i) {
    const bool before = panExtra->isTabVisible(i);
    panExtra->setTabVisible(i, visible[i]);
    // A tab that has just become visible is made the current one.
    if (visible[i] && !before) panExtra->setCurrentIndex(i);
  }
  const bool any = udq || sel || dist;
  // The dialog is resized only when the panel as a whole appears or disappears.
  if (any == wasShown) return;
  // The panel's height is taken before it is shown, with at least 150 pixels.
  const int h = std::max(panExtra->sizeHint().height(), 150);
  panExtra->setVisible(any);
  // The pages make the dialog taller, but no taller than the screen holds.
  const int room =
      screen() ? screen()->availableGeometry().height() - (frameGeometry().height() - height())
               : QWIDGETSIZE_MAX;
  // The height grows by h when the panel is shown and shrinks by h when it is hidden, never above
  // room or below minimumHeight. For example, 400 high with h 200 and room 900 becomes 600, and
  // hiding then returns it to 400.
  resize(width(), std::max(minimumHeight(), std::min(room, height() + (any ? h : -h))));
}

void TFrmSimulation::UDQuantilesClick(bool byUser) {
  // Storage is allocated and the grid filled only when a user checks the box. An uncheck, or the
  // call from ClearUserDefinedQuantiles, only lays the pages out again.
  if (byUser && chkUDQuantiles->isChecked()) {
    TQuantileGrid::Allocate();
    FillQuantileGrid();
  }
  LayoutExtraPages();
  if (chkUDQuantiles->isChecked()) panExtra->setCurrentWidget(tabQuantiles);
}

void TFrmSimulation::ClearUserDefinedQuantiles() {
  // Does nothing when the box is already off. setChecked does not emit clicked, so the layout is
  // updated by calling UDQuantilesClick directly.
  if (!chkUDQuantiles->isChecked()) return;
  chkUDQuantiles->setChecked(false);
  UDQuantilesClick(false);
}

void TFrmSimulation::FillQuantileGrid() {
  // The flag stops the itemChanged signals from setText storing the same texts back into grid_.
  // Missing items are created first.
  gridFilling_ = true;
  for (int r = 1; r <= grid_.RowCount(); ++r) {
    for (int c = 1; c <= kQuantileTargets; ++c) {
      QTableWidgetItem* item = grdQuantiles->item(r - 1, c);
      if (!item) {
        item = new QTableWidgetItem;
        grdQuantiles->setItem(r - 1, c, item);
      }
      item->setText(Q(grid_.CellText(r, c)));
    }
    grid_.RefreshRowStatus(r, true);
    PaintQuantileRow(r);
  }
  gridFilling_ = false;
}

void TFrmSimulation::PaintQuantileRow(int row) {
  // The flag is saved and restored because this runs both inside FillQuantileGrid, where it is
  // already set, and on its own. setForeground also emits itemChanged.
  const bool filling = gridFilling_;
  gridFilling_ = true;
  for (int c = 1; c <= kQuantileTargets; ++c) {
    QTableWidgetItem* item = grdQuantiles->item(row - 1, c);
    if (!item) {
      item = new QTableWidgetItem;
      grdQuantiles->setItem(row - 1, c, item);
    }
    const TQuantileColour colour = grid_.CellColour(row, c);
    // Blue and red come from grid_'s colour for the cell. Any other colour gets the palette's
    // normal text colour.
    item->setForeground(colour == TQuantileColour::Blue  ? QColor(Qt::blue)
                        : colour == TQuantileColour::Red ? QColor(Qt::red)
                                                         : palette().color(QPalette::Text));
  }
  gridFilling_ = filling;
}

void TFrmSimulation::GridSelectCell(int row, int column, int oldRow, int oldColumn) {
  if (gridFilling_) return;
  // When leaving a target cell of an output row, a text that is neither missing nor a number is
  // emptied with the table's signals blocked. The row's status is then refreshed with true and
  // repainted.
  if (oldRow >= 0 && oldColumn > 0 && oldRow < grid_.RowCount()) {
    QTableWidgetItem* left = grdQuantiles->item(oldRow, oldColumn);
    double x = 0;
    if (left && !IsMissingText(left->text().toStdString()) &&
        !TryParseNumber(x, left->text().toStdString())) {
      const QSignalBlocker block(grdQuantiles);
      left->setText("");
    }
    grid_.RefreshRowStatus(oldRow + 1, true);
    PaintQuantileRow(oldRow + 1);
  }
  // No current cell, a row past the outputs, or the name column ends the update here.
  if (row < 0 || row >= grid_.RowCount() || column < 1) return;
  grid_.RefreshRowStatus(row + 1, false);
  PaintQuantileRow(row + 1);
  const int status = grid_.CellStatus(row + 1, column);
  QWidget* focus = focusWidget();
  // A cell's status text shows in red only while the grid or its cell editor has focus. Otherwise
  // CellStatusText(0) shows in the normal colour.
  const bool active = focus && (focus == grdQuantiles || grdQuantiles->isAncestorOf(focus));
  ShowRunStatus(TQuantileGrid::CellStatusText(active ? status : 0),
                active && status != 0 ? TStatusColour::Red : TStatusColour::Normal);
}

bool TFrmSimulation::eventFilter(QObject* watched, QEvent* event) {
  if (watched == grdQuantiles && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Tab and Backtab move to the cell that grid_ chooses instead of Qt's next cell. With no
    // current cell, they start from row 0, column 1. Returning true keeps the table from handling
    // the key.
    if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && grid_.RowCount() > 0) {
      const int r = std::max(0, grdQuantiles->currentRow());
      const int c = std::max(1, grdQuantiles->currentColumn());
      const TGridCell from{r + 1, c};
      const TGridCell to =
          key->key() == Qt::Key_Tab ? grid_.TabTarget(from) : grid_.BacktabTarget(from);
      grdQuantiles->setCurrentCell(to.Row - 1, to.Column);
      return true;
    }
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      const int r = grdQuantiles->currentRow(), c = grdQuantiles->currentColumn();
      // Enter checks the current cell by passing it as both the old and the new cell, so the
      // leave-and-enter steps above run on it.
      GridSelectCell(r, c, r, c);
      return true;
    }
  }
  // The status label's width follows the time beside it: the text is cut anew.
  if (watched == labStat && event->type() == QEvent::Resize)
    labStat->setText(FitStatus(labStat, statusText_));
  // When the grid loses focus, the current row is refreshed with true and repainted, as it is when
  // a cell is left.
  if (watched == grdQuantiles && event->type() == QEvent::FocusOut) {
    const int r = grdQuantiles->currentRow(), c = grdQuantiles->currentColumn();
    if (r >= 0 && r < grid_.RowCount()) {
      grid_.RefreshRowStatus(r + 1, true);
      PaintQuantileRow(r + 1);
    }
    (void)c;
  }
  // Every other event, including the label's resize and the grid's focus loss, continues to the
  // base handler.
  return QDialog::eventFilter(watched, event);
}

}  // namespace tesmira::wb
