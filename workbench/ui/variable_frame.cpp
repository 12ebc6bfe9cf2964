/*
 * Edits random variables in the frame next to the variables list. The frame holds a one-line
 * message, the name and distribution fields, help text with a density preview and tabs, a grid of
 * three columns of up to 20 parameter cells, a file line and a description. ShowSelection fills
 * every widget from the view that Core builds for the selected rows, with busy_ raised so the
 * widgets' own handlers ignore its changes. Each handler passes its change to Core, repaints the
 * list and shows the selection again. FrameResize shares the free height between help and preview.
 * For discrete distributions the grid's row count follows the height, and settings are applied on
 * the first show.
 */
#include "variable_frame.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "cp437.h"
#include "elide_text.h"
#include "frame_place.h"
#include "host_bar.h"
#include "host_commands.h"
#include "host_lists.h"
#include "host_window.h"
#include "list_commands.h"
#include "random_paint.h"
#include "tesmira/model.h"
#include "tesmira/model_files.h"
#include "tesmira/objects.h"
#include "tesmira/short_string.h"

namespace tesmira::wb {

namespace {

void Colour(QWidget* w, int colour) {
  QPalette p = w->palette();
  // 255 gives red and 128 dark red, both for window text and text. 0 restores the application's
  // colours for both roles. Any other nonzero value sets both roles to the application's
  // window-text colour.
  const QColor c = colour == 255   ? QColor(255, 0, 0)
                   : colour == 128 ? QColor(128, 0, 0)
                                   : QApplication::palette().windowText().color();
  p.setColor(QPalette::WindowText, c);
  p.setColor(QPalette::Text, colour ? c : QApplication::palette().text().color());
  w->setPalette(p);
}

// A box as wide as its whole text needs (the frame, the margins and the
// cursor besides), at least its own least width: the grid then scrolls
// sideways rather than cut a digit off a value.
void WideEnoughForText(QLineEdit& box) {
  box.setMinimumWidth(0);
  QStyleOptionFrame option;
  option.initFrom(&box);
  // The frame width goes to sizeFromContents; a frameless box counts zero.
  option.lineWidth =
      box.hasFrame() ? box.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &box) : 0;
  const QMargins margins = box.textMargins();
  // Two pixels each side inside the frame, and one for the cursor.
  const int text = box.fontMetrics().horizontalAdvance(box.text()) + margins.left() +
                   margins.right() + 2 * 2 + 1;
  const QSize needed = box.style()->sizeFromContents(QStyle::CT_LineEdit, &option,
                                                     QSize(text, box.fontMetrics().height()), &box);
  // The box's own least width is kept as a floor, so a short or empty text never makes it narrower
  // than the style allows.
  box.setMinimumWidth(std::max(box.minimumSizeHint().width(), needed.width()));
}

}  // namespace

TRandomVariablesForm::TRandomVariablesForm(const TVariableFrameHost& window, QSplitter& place)
    : QFrame(&place), w_(window), place_(place) {
  setObjectName("RandomVariablesForm");
  auto* box = new QVBoxLayout(this);
  labMessage = new QLabel(this);
  labMessage->setObjectName("labMessage");
  // One line: a long message would push the parameter grid and its
  // "Update" buttons out of view; it ends in "..." and shows whole as tooltip.
  labMessage->setWordWrap(false);
  // A least width of 1 lets the layout make the label narrower than its text, and ElideMessage
  // then fits the text to that width.
  labMessage->setMinimumWidth(1);
  // The filter elides the message again on each resize of the label.
  labMessage->installEventFilter(this);
  box->addWidget(labMessage);
  auto* head = new QGridLayout;
  Label8 = new QLabel("Random variable", this);
  lab7of9 = new QLabel(this);
  lab7of9->setObjectName("lab7of9");
  edVarName = new QLineEdit(this);
  edVarName->setObjectName("edVarName");
  edVarName->setMaxLength(32);
  cbxDistribution = new QComboBox(this);
  cbxDistribution->setObjectName("cbxDistribution");
  cbxDistribution->setMaxVisibleItems(20);
  // Entries keep the order of DistributionTitles; DistributionOfIndex maps a combo index back to
  // its distribution.
  for (const std::string& t : DistributionTitles())
    cbxDistribution->addItem(QString::fromStdString(t).trimmed());
  head->addWidget(Label8, 0, 0);
  head->addWidget(lab7of9, 0, 1);
  head->addWidget(new QLabel("Name:", this), 1, 0);
  head->addWidget(edVarName, 1, 1);
  head->addWidget(new QLabel("Distribution:", this), 2, 0);
  head->addWidget(cbxDistribution, 2, 1);
  box->addLayout(head);
  labHelp = new QLabel(this);
  labHelp->setObjectName("labVarHelpstring0");
  QFont mono("DejaVu Sans Mono");
  mono.setStyleHint(QFont::Monospace);
  labHelp->setFont(mono);
  labHelp->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  box->addWidget(labHelp);
  preview = new TRandomPaint(this);
  box->addWidget(preview);
  tabHelp = new QTabBar(this);
  tabHelp->setObjectName("tabHelp");
  tabHelp->addTab("Formula");
  tabHelp->addTab("Plot");
  tabHelp->setToolTip("Show distribution formula or plot of distribution's density function");
  // The tabs stay hidden until FrameResize decides there is room for only one of help and plot.
  tabHelp->hide();
  box->addWidget(tabHelp);
  labDistribParam = new QLabel("Distribution properties:", this);
  box->addWidget(labDistribParam);
  auto* scroll = scrParams = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  auto* gridHost = new QWidget(scroll);
  auto* grid = new QGridLayout(gridHost);
  // Grid row 0 holds the column titles, rows 1 to 20 the labels and cells, row 21 the Update
  // buttons, and row 22 takes the stretch so that the rows stay at the top.
  for (int c = 0; c < 3; ++c) {
    titles[c] = new QLabel(gridHost);
    grid->addWidget(titles[c], 0, 2 * c, 1, 2);
    for (int r = 0; r < 20; ++r) {
      labels[c][r] = new QLabel("X=", gridHost);
      labels[c][r]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      cells[c][r] = new QLineEdit(gridHost);
      cells[c][r]->setObjectName(QString("edVarDistrib%1_%2").arg(c + 1).arg(r + 1));
      grid->addWidget(labels[c][r], r + 1, 2 * c);
      grid->addWidget(cells[c][r], r + 1, 2 * c + 1);
      connect(cells[c][r], &QLineEdit::editingFinished, this, [this, c, r] {
        // isModified skips an Enter or a focus change that altered nothing. Clearing it stops a
        // second editingFinished from applying the same text again.
        if (busy_ || !cells[c][r]->isModified()) return;
        cells[c][r]->setModified(false);
        if (!updates[c]->isEnabled() || !updates[c]->isVisible()) {
          ShowSelection();  // the typed text is discarded
          return;
        }
        // Leaving an edited cell applies its column just as Update does, but with fromEdit set. A
        // failure warns unless the focus has stayed in the frame.
        if (!UpdateColumnClick(c + 1, true)) WarnInvalidColumn(c);
      });
    }
    updates[c] = new QPushButton("Update", gridHost);
    updates[c]->setObjectName(QString("butUpdate%1").arg(c + 1));
    grid->addWidget(updates[c], 21, 2 * c + 1);
    connect(updates[c], &QPushButton::clicked, this,
            [this, c] { UpdateColumnClick(c + 1, false); });
  }
  grid->setRowStretch(22, 1);
  scroll->setWidget(gridHost);
  box->addWidget(scroll, 1);
  auto* fileRow = new QHBoxLayout;
  labVarFile = new QLabel("File:", this);
  labVarFile->setObjectName("labVarFile");
  butBrowse = new QPushButton("Browse...", this);
  butBrowse->setObjectName("butBrowse");
  fileRow->addWidget(labVarFile, 1);
  fileRow->addWidget(butBrowse);
  box->addLayout(fileRow);
  memVarDescription = new QLineEdit(this);
  memVarDescription->setObjectName("memVarDescription");
  memVarDescription->setMaxLength(100);
  box->addWidget(new QLabel("Description:", this));
  box->addWidget(memVarDescription);

  // activated fires only for a user's choice, not for the setCurrentIndex call in ShowSelection.
  connect(cbxDistribution, &QComboBox::activated, this, &TRandomVariablesForm::DistributionChanged);
  connect(edVarName, &QLineEdit::editingFinished, this, &TRandomVariablesForm::NameExit);
  connect(memVarDescription, &QLineEdit::editingFinished, this,
          &TRandomVariablesForm::DescriptionExit);
  connect(butBrowse, &QPushButton::clicked, this, &TRandomVariablesForm::BrowseClick);
  connect(tabHelp, &QTabBar::currentChanged, this, &TRandomVariablesForm::TabHelpChange);
  preview->installEventFilter(this);
  place.addWidget(this);
  TListSignals& lists = w_.Lists.ListSignals();
  // Selection, current-row and reset signals for any list are received, but only those for the
  // variables list refill the frame.
  for (auto change :
       {&TListSignals::SelectionChanged, &TListSignals::CurrentChanged, &TListSignals::RowsReset})
    connect(&lists, change, this, [this](TObjectList list) {
      if (list == TObjectList::Variables) ShowSelection();
    });
  ShowSelection();
}

bool TRandomVariablesForm::eventFilter(QObject* watched, QEvent* event) {
  // The preview keeps its bitmap's size with its own; the frame replots it.
  if (watched == preview && event->type() == QEvent::Resize && preview->isVisible())
    preview->Plot(&Core.EditRecord);
  if (watched == labMessage && event->type() == QEvent::Resize) ElideMessage();
  return QFrame::eventFilter(watched, event);
}

int TRandomVariablesForm::BoxType() const {
  return DistributionOfIndex(cbxDistribution->currentIndex());
}

std::vector<int> TRandomVariablesForm::SelectedRows() const {
  return w_.Lists.SelectedRows(TObjectList::Variables);
}

int TRandomVariablesForm::Current() const { return w_.Lists.CurrentRow(TObjectList::Variables); }

void TRandomVariablesForm::ShowMessage(const QString& text, bool red) {
  // The full text is kept in message_ so that each resize can elide it again. A red flag of false
  // restores the default colours.
  message_ = text;
  ElideMessage();
  Colour(labMessage, red ? 255 : 0);
}

void TRandomVariablesForm::ElideMessage() {
  QString oneLine = message_;
  // Line breaks are flattened: CR is dropped and LF becomes a blank, so "a\r\nb" shows as "a b".
  oneLine.replace(QLatin1Char('\r'), QString()).replace(QLatin1Char('\n'), QLatin1Char(' '));
  const QString shown =
      common::ElideText(labMessage->fontMetrics(), oneLine, labMessage->contentsRect().width());
  labMessage->setText(shown);
  // The tooltip holds the unflattened message whenever the shown text differs from it, whether it
  // was elided or had line breaks.
  labMessage->setToolTip(shown == message_ ? QString() : message_);
}

void TRandomVariablesForm::ShowSelection() {
  // busy_ makes the editingFinished and activated handlers return while the widgets are being
  // filled.
  busy_ = true;
  const std::vector<int> rows = SelectedRows();
  const TVariableView v = Core.Show(w_.Host.Workbench().CurrentFileName, rows, Current(), RowsFit);
  setEnabled(v.Enabled);
  // The caption gets the number of selected rows, the first selected row (or -1 with none
  // selected) and the number of rows in the list.
  lab7of9->setText(QString::fromStdString(
      CounterCaption(static_cast<int>(rows.size()), rows.empty() ? -1 : rows.front(),
                     w_.Lists.RowCount(TObjectList::Variables))));
  ShowMessage(QString::fromStdString(v.Message), v.MessageRed);
  Colour(edVarName, 0);
  edVarName->setText(QString::fromStdString(v.Name));
  memVarDescription->setText(QString::fromStdString(v.Description));
  cbxDistribution->setCurrentIndex(v.TypeIndex);
  edVarName->setEnabled(v.NameEnabled);
  cbxDistribution->setEnabled(v.TypeEnabled);
  memVarDescription->setEnabled(v.DescriptionEnabled);
  QStringList help;
  for (const std::string& line : v.HelpLines) help << QString::fromStdString(line);
  labHelp->setText(help.join('\n'));
  helpShown_ = !v.HideGrid || v.FileLine;
  labDistribParam->setVisible(!v.HideGrid && !v.Discrete);
  labVarFile->setVisible(v.FileLine);
  butBrowse->setVisible(v.FileLine);
  butBrowse->setEnabled(v.Editable);
  labVarFile->setText(QString::fromStdString(v.FileText));
  Colour(labVarFile, v.FileColour);
  for (int c = 0; c < 3; ++c) {
    const TVariableColumn& col = v.Columns[static_cast<std::size_t>(c)];
    const bool shown = !v.HideGrid && col.Shown;
    titles[c]->setVisible(shown);
    titles[c]->setText(QString::fromStdString(col.Title).trimmed());
    updates[c]->setVisible(shown && col.Updatable);
    for (int r = 0; r < 20; ++r) {
      // Cells is read at every index that Labels has, so the view must give one cell text for each
      // label.
      const bool row = shown && r < static_cast<int>(col.Labels.size());
      labels[c][r]->setVisible(row);
      cells[c][r]->setVisible(row);
      if (!row) continue;
      labels[c][r]->setText(QString::fromStdString(col.Labels[static_cast<std::size_t>(r)]));
      Colour(labels[c][r], 0);
      cells[c][r]->setText(QString::fromStdString(col.Cells[static_cast<std::size_t>(r)]));
      WideEnoughForText(*cells[c][r]);
      cells[c][r]->setEnabled(col.Updatable);
      // Cleared so that a refill never counts as the user's edit when the cell later loses focus.
      cells[c][r]->setModified(false);
    }
  }
  // The preview plot is offered only for one enabled, continuous variable that shows its grid.
  plotShown_ = v.Enabled && !v.HideGrid && !v.Discrete && rows.size() == 1;
  {
    // Back to where a jump to this variable's definition started.
    const TNavEntry* top = w_.Commands.LastJump();
    const bool one = rows.size() == 1;
    TBarButtons& b = BarButtons;
    // Back is offered only for a single unlinked variable whose name, ignoring case, matches the
    // target of the last jump to a random variable.
    b.Back = top && !v.Linked && one && top->TargetKind == ObjRandomVariable &&
             edVarName->text().compare(QString::fromStdString(top->TargetName),
                                       Qt::CaseInsensitive) == 0;
    b.Merge = v.Linked;
    b.Edit = v.Linked && one;
    b.Reset = !v.Linked && one;
    b.Delete = !v.Linked;
    emit BarButtonsChanged();
  }
  // busy_ is lowered before FrameResize, which sets no edit text.
  busy_ = false;
  FrameResize();
  // A Discrete variable shows the rows that fit the grid's height.
  if (v.Discrete && DiscreteRows() != RowsFit) {
    // The nested call measures again and stops once DiscreteRows equals RowsFit.
    RowsFit = DiscreteRows();
    ShowSelection();
  }
}

// With forGrid false, the help area counts as one item of no height, and the scroll area counts
// with its full content height plus frame. With forGrid true, the help widgets are measured and
// the scroll area counts as an item without height.
int TRandomVariablesForm::FreeHeight(bool forGrid) const {
  QLayout* box = layout();
  const QMargins m = box->contentsMargins();
  // The help area counts as one item, whatever of it is shown.
  int used = m.top() + m.bottom(), shown = forGrid ? 0 : 1;
  for (int i = 0; i < box->count(); ++i) {
    QLayoutItem* item = box->itemAt(i);
    QWidget* widget = item->widget();
    const bool help = widget == labHelp || widget == preview || widget == tabHelp;
    if (item->isEmpty() || (help && !forGrid)) continue;
    ++shown;
    if (forGrid && widget == scrParams) continue;
    used += widget == scrParams
                ? scrParams->widget()->sizeHint().height() + 2 * scrParams->frameWidth()
                : item->sizeHint().height();
  }
  // One spacing is taken between each pair of shown items: with 4 items and a spacing of 6, 18
  // pixels are taken.
  return height() - used - std::max(0, shown - 1) * box->spacing();
}

int TRandomVariablesForm::DiscreteRows() const {
  auto* grid = static_cast<QGridLayout*>(scrParams->widget()->layout());
  // One row step is a cell's height plus the grid's vertical spacing.
  const int pitch = cells[0][0]->sizeHint().height() + grid->verticalSpacing();
  const QMargins m = grid->contentsMargins();
  // The column titles above the rows and the Update buttons below them.
  const int overhead = 2 * scrParams->frameWidth() + m.top() + m.bottom() +
                       titles[0]->sizeHint().height() + grid->verticalSpacing() + pitch;
  // The overhead adds the frame, the margins, the titles row with its spacing, and one row step
  // for the Update buttons.
  return DiscreteRowsFit(FreeHeight(true) - overhead, pitch);
}

void TRandomVariablesForm::FrameResize() {
  // resizing_ stops a nested call while this one changes visibilities and heights.
  if (resizing_) return;
  resizing_ = true;
  const bool discrete = Core.EditRecord.distribution.distType == DistDiscrete;
  const int free = FreeHeight(false);
  THelpArea area = HelpAreaLayout(free, discrete, tabHelp->currentIndex());
  // The help and the preview side by side only while the preview keeps room
  // for the five labels of its y axis; else the tabs choose one of them.
  const int sideBySide = free - labHelp->sizeHint().height() - layout()->spacing();
  // When the preview would be left lower than its labelled height, the areas are chosen again with
  // the free height held below SideBySideHeight.
  if (area.Help && area.Plot && sideBySide < PreviewLabelledHeight(preview->font()))
    area = HelpAreaLayout(std::min(free, SideBySideHeight - 1), discrete, tabHelp->currentIndex());
  // Tabs appear only when both help and plot have something to show.
  const bool tabs = area.Tabs && helpShown_ && plotShown_;
  // The help text also takes the tabs' place when there is no plot to switch to.
  labHelp->setVisible(helpShown_ && (area.Help || (area.Tabs && !plotShown_)));
  preview->setVisible(plotShown_ && area.Plot);
  tabHelp->setVisible(tabs);
  // Above the tabs the help lines keep to the free height.
  const int tabHeight = tabHelp->sizeHint().height() + layout()->spacing();
  // With tabs shown, the help text is capped at the free height minus the tab bar and its spacing;
  // otherwise it is uncapped.
  labHelp->setMaximumHeight(tabs ? std::max(0, free - tabHeight) : QWIDGETSIZE_MAX);
  if (preview->isVisibleTo(this)) {
    const int above = tabs ? tabHelp->sizeHint().height() : labHelp->sizeHint().height();
    // Never lower than its five y labels need: the parameters' grid, which
    // scrolls, gives up the height.
    preview->setFixedHeight(
        std::max(PreviewLabelledHeight(preview->font()), free - above - layout()->spacing()));
    preview->Plot(&Core.EditRecord);
  }
  resizing_ = false;
}

void TRandomVariablesForm::TabHelpChange(int) {
  FrameResize();
  StoreSettings();
}

void TRandomVariablesForm::ApplySettings() {
  const TWorkbenchSettings& st = w_.Host.Settings();
  SetFrameWidth(place_, st.VarList.Split);
  settingsApplied_ = true;
  // The stored tab is clamped to the two tabs: a stored 3 selects the plot tab.
  tabHelp->setCurrentIndex(std::clamp(st.ShowPlot, 0, 1));
  StoreSettings();
}

void TRandomVariablesForm::StoreSettings() {
  // Nothing is stored before the first show applies the settings, so early resizes cannot
  // overwrite the stored split.
  if (!settingsApplied_) return;
  TWorkbenchSettings& st = w_.Host.MutableSettings();
  st.VarList.Split = width();
  st.ShowPlot = tabHelp->currentIndex();
}

void TRandomVariablesForm::showEvent(QShowEvent* event) {
  QFrame::showEvent(event);
  if (!settingsApplied_) ApplySettings();
}

void TRandomVariablesForm::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  StoreSettings();
  // When the grid's row count for a discrete distribution changes, the frame refills, and
  // ShowSelection runs FrameResize itself.
  if (Core.EditRecord.distribution.distType == DistDiscrete && DiscreteRows() != RowsFit) {
    RowsFit = DiscreteRows();
    ShowSelection();
  } else {
    FrameResize();
  }
}

void TRandomVariablesForm::DistributionChanged(int index) {
  if (busy_) return;
  const int type = DistributionOfIndex(index);
  // When Core refuses the change, the list and the frame stay as they are.
  if (!Core.ChangeType(w_.Host.Workbench(), SelectedRows(), type, false)) return;
  w_.Lists.RepaintList(TObjectList::Variables);
  ShowSelection();
  // Choosing a type whose data file is missing opens the file browser at once.
  if (Core.FileMissing(w_.Host.Workbench().CurrentFileName)) BrowseClick();
}

void TRandomVariablesForm::FocusEditor() { edVarName->setFocus(); }

void TRandomVariablesForm::ResetClick() {
  Core.Reset(w_.Host.Workbench(), SelectedRows());
  w_.Lists.RepaintList(TObjectList::Variables);
  ShowSelection();
}

void TRandomVariablesForm::WarnInvalidColumn(int c) {
  const QWidget* focus = w_.Host.FocusWidget();
  // No warning appears when nothing has focus, when the focus stayed in this frame, or when the
  // focus is on the bar's delete button.
  if (focus == nullptr || isAncestorOf(focus) || w_.Bar.IsDeleteButton(focus)) return;
  // The press that took the focus shows the pressed variable, not a drag.
  if (w_.Lists.IsListView(TObjectList::Variables, focus))
    w_.Host.Workbench().PendingListClick = true;
  w_.Host.Workbench().Prompt().Show(
      TMessageKind::Warning, "The data for the variable \"" + edVarName->text().toStdString() +
                                 "\" in the " + Core.ColumnName(c + 1) +
                                 " column is invalid and will be ignored!");
}

bool TRandomVariablesForm::UpdateColumnClick(int column, bool fromEdit) {
  std::vector<std::string> texts;
  // Texts are collected from the top until the first hidden cell, so only the rows that
  // ShowSelection showed are sent.
  for (int r = 0; r < 20 && cells[column - 1][r]->isVisible(); ++r)
    texts.push_back(cells[column - 1][r]->text().toStdString());
  std::string message;
  if (Core.UpdateColumn(w_.Host.Workbench(), SelectedRows(), column, texts, fromEdit, message)) {
    w_.Lists.RepaintList(TObjectList::Variables);
    ShowSelection();
    return true;
  }
  ShowMessage(QString::fromStdString(message), true);
  // On failure, all 20 labels of the column turn red, the hidden ones included, and the next
  // ShowSelection resets the shown ones.
  for (QLabel* l : labels[column - 1]) Colour(l, 255);
  QApplication::beep();
  return false;
}

void TRandomVariablesForm::NameExit() {
  if (busy_ || !edVarName->isModified()) return;
  edVarName->setModified(false);
  std::string message;
  // A name of only blanks is refused here without asking Core.
  if (edVarName->text().trimmed().isEmpty()) {
    // The variable keeps its name; the edit shows it again.
    ShowMessage(kEmptyNameMessage, true);
    edVarName->setText(
        QString::fromStdString(Cp437ToUtf8(ShortStringView(Core.EditRecord.distribution.name))));
    edVarName->setModified(false);
    return;
  }
  const int result = Core.Rename(w_.Host.Workbench(), edVarName->text().toStdString(), message);
  // A negative result means Core refused the name. Its message shows in red, and the edit keeps
  // the refused text, also in red.
  if (result < 0) {
    ShowMessage(QString::fromStdString(message), true);
    Colour(edVarName, 255);
    return;
  }
  Colour(edVarName, 0);  // a name refused before is taken now
  w_.Lists.RepaintList(TObjectList::Variables);
  // The edit shows the name as stored (blanks made underscores).
  edVarName->setText(
      QString::fromStdString(Cp437ToUtf8(ShortStringView(Core.EditRecord.distribution.name))));
  edVarName->setModified(false);
  // A positive result means the name was taken with a note, which shows in the normal colour; a
  // result of zero leaves the message line as it was.
  if (result > 0) ShowMessage(QString::fromStdString(message), false);
}

void TRandomVariablesForm::DescriptionExit() {
  if (busy_ || !memVarDescription->isModified()) return;
  // The description is applied to every selected row.
  memVarDescription->setModified(false);
  Core.SetDescription(w_.Host.Workbench(), SelectedRows(), memVarDescription->text().toStdString());
  w_.Lists.RepaintList(TObjectList::Variables);
}

void TRandomVariablesForm::BrowseClick() {
  // The current row is used, else the first selected row; with neither there is no file to browse
  // for.
  const int row =
      Current() >= 0 ? Current() : (SelectedRows().empty() ? -1 : SelectedRows().front());
  if (row < 0) return;
  if (BrowseVariableFile(w_.Host.Workbench(), row)) w_.Lists.RepaintList(TObjectList::Variables);
  // The frame refills whether or not a file was chosen, so that the file line shows the stored
  // state.
  ShowSelection();
}

}  // namespace tesmira::wb
