/*
 * Runs the report dialog, whose four tabs all read and write one TRepSections object held by
 * reference, so every change lands in the stored settings at once rather than on Generate. The
 * Content tab pairs the chkContent checklist with content_ and two sample checklists with rows_
 * and cols_, copying check states back and forth on each change. The Format and Fonts tabs list
 * per-section entries of sections_.Entries and edit them through TFrmFormat and TFontTsmDialog,
 * with optional Exec and Preview hooks. PrepareReportDialog must run before each showing to
 * rebuild every list. The filling_ flag mutes the itemChanged handlers while the code itself
 * rewrites items.
 */
#include "report_dialog.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <optional>

#include "ascii_text.h"
#include "cp437.h"
#include "font_dialog.h"
#include "format_dialog.h"
#include "model_helpers.h"
#include "qt_strings.h"
#include "tesmira/model.h"
#include "tesmira/model_files.h"
#include "tesmira/objects.h"
#include "tesmira/short_string.h"
#include "utilities.h"
#include "workbench.h"

namespace tesmira::wb {

namespace {

// Strips only space characters, not tabs: "  ab c " gives "ab c". When a is found,
// find_last_not_of also succeeds, so the length is never computed from npos.
std::string Trim(const std::string& s) {
  const std::size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// The names of a run's sample list (kind 11 or 12), trimmed and lower-cased,
// without composite nodes.
std::vector<std::string> SampleNames(int kind) {
  // Stays empty when Fetch_object yields no list, so a run without samples gives empty checklists.
  std::vector<std::string> names;
  auto* list = static_cast<TSampleList*>(Fetch_object(kind, 0, nullptr, nullptr));
  if (!list) return names;
  // Reads at most 1000 entries even when count claims more.
  for (int i = 0; i < list->count && i < 1000; ++i) {
    // The same trim and lower-casing is applied in IsSampleChecked, so report code can match names
    // written in any case or padding.
    std::string n =
        common::LowerCaseAscii(Trim(Cp437ToUtf8(ShortStringView(list->entries[i].name))));
    // rfind with position 0 is a prefix test: "comp_node3" is skipped, "x_comp_node" is kept.
    if (n.rfind("comp_node", 0) == 0) continue;
    names.push_back(n);
  }
  return names;
}

// Holds the section id on items of chkContent, listFormat and listFont, so selection survives
// rebuilding and sorting of the lists.
const int kIdRole = Qt::UserRole;

// One button for EntryList: object name, caption, and the member that receives the created button.
struct TEntryButton {
  const char* name;
  const char* text;
  // Written through by EntryList, so the dialog's button members are only valid after the page is
  // built.
  QPushButton** button;
};

// A list of settings entries ("Section" and one more column) with its four
// buttons at the right.
QTreeWidget* EntryList(QWidget* page, QHBoxLayout* layout, const char* name, const char* column,
                       const std::array<TEntryButton, 4>& buttons) {
  // The list takes the stretch of the row, and the buttons stack at the right with a stretch below
  // them keeping them at the top.
  auto* list = new QTreeWidget(page);
  list->setObjectName(name);
  list->setRootIsDecorated(false);
  list->setHeaderLabels({"Section", column});
  layout->addWidget(list, 1);
  auto* b = new QVBoxLayout;
  layout->addLayout(b);
  for (const TEntryButton& e : buttons) {
    *e.button = new QPushButton(e.text, page);
    (*e.button)->setObjectName(e.name);
    b->addWidget(*e.button);
  }
  b->addStretch(1);
  return list;
}

}  // namespace

// The tab order fixes the indexes 0 to 3 that the currentChanged handler tests. BuildContent
// creates labWarning and BuildOutput the radio buttons, and both are used further down in this
// constructor.
TFrmReport::TFrmReport(TPanelWorkbench& wb, TRepSections& sections, QWidget* parent)
    : QDialog(parent), wb_(wb), sections_(sections) {
  setObjectName("FrmReport");
  setWindowTitle("Generate Report");
  auto* l = new QVBoxLayout(this);
  tabs = new QTabWidget(this);
  tabs->setObjectName("tabs");
  tabs->addTab(BuildContent(), "Content");
  tabs->addTab(BuildFormat(), "Format");
  tabs->addTab(BuildOutput(), "Output");
  tabFonts = BuildFonts();
  tabs->addTab(tabFonts, "Fonts");
  l->addWidget(tabs);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  butGenerate = new QPushButton("Generate", this);
  butGenerate->setObjectName("butGenerate");
  butClose = new QPushButton("Close", this);
  butClose->setObjectName("butClose");
  buttons->addWidget(butGenerate);
  buttons->addWidget(butClose);
  l->addLayout(buttons);
  connect(butGenerate, &QPushButton::clicked, this, [this] { GenerateClick(); });
  connect(butClose, &QPushButton::clicked, this, &QDialog::reject);
  // The warning only shows on the Content tab and only when it has text. On entering Format (1) or
  // Fonts (3), inclusion is recomputed first, because the font list puts sections that are left
  // out of the report in parentheses.
  connect(tabs, &QTabWidget::currentChanged, this, [this](int index) {
    labWarning->setVisible(index == 0 && !labWarning->text().isEmpty());
    if (index == 1 || index == 3) {
      sections_.UpdateInclusion();
      RefreshFormatList();
      RefreshFontList();
    }
  });

  // The radio buttons take the stored format once; afterwards both follow
  // each other.
  const int format = std::clamp(sections_.Format, 0, 2);
  (format == 0 ? radPlain : format == 1 ? radRtf : radWord)->setChecked(true);
  // Called directly because the toggled connections below do not exist yet. It writes the clamped
  // value back to sections_.Format and sets whether the Fonts tab shows.
  OutputChanged();
  // toggled fires for the button turning off as well as the one turning on, so OutputChanged runs
  // twice per switch; it reads the current state each time, so the result is the same.
  for (QRadioButton* r : {radPlain, radRtf, radWord})
    connect(r, &QRadioButton::toggled, this, [this] { OutputChanged(); });
  resize(520, 460);
}

// ---- building ------------------------------------------------------------------------

QWidget* TFrmReport::BuildContent() {
  // chkContent spans grid rows 0 to 3 of the first column, the two sample lists sit side by side
  // under their headers, and the warning spans the full width at the bottom.
  auto* page = new QWidget(this);
  auto* g = new QGridLayout(page);
  chkContent = new QListWidget(page);
  chkContent->setObjectName("chkContent");
  g->addWidget(chkContent, 0, 0, 4, 1);
  labCorrelation = new QLabel("Correlation Matrix:", page);
  g->addWidget(labCorrelation, 0, 1, 1, 2);
  g->addWidget(new QLabel("Rows:", page), 1, 1);
  g->addWidget(new QLabel("Cols:", page), 1, 2);
  listSelSamp = new QListWidget(page);
  listSelSamp->setObjectName("listSelSamp");
  listSelSamp2 = new QListWidget(page);
  listSelSamp2->setObjectName("listSelSamp2");
  g->addWidget(listSelSamp, 2, 1);
  g->addWidget(listSelSamp2, 2, 2);
  labWarning = new QLabel(page);
  labWarning->setObjectName("labWarning");
  labWarning->setWordWrap(true);
  labWarning->setStyleSheet("color: red");
  g->addWidget(labWarning, 4, 0, 1, 3);

  // itemChanged also fires for check states and texts set by code, hence the filling_ guard.
  connect(chkContent, &QListWidget::itemChanged, this, [this] {
    if (!filling_) ContentChanged();
  });
  struct Command {
    const char* text;
    const char* key;
    TSelectionCommand command;
  };
  // Grow carries no shortcut, and Inputs and Outputs apply only to the sample lists.
  const Command commands[] = {
      {"Select All", "Ctrl+A", TSelectionCommand::All},
      {"Select None", "Ctrl+U", TSelectionCommand::None},
      {"Invert Selection", "Ctrl+I", TSelectionCommand::Invert},
      {"Grow Selection", "", TSelectionCommand::Grow},
      {"Select All Input Samples", "Ctrl+N", TSelectionCommand::Inputs},
      {"Select All Output Samples", "Ctrl+O", TSelectionCommand::Outputs},
  };
  // Each of the three lists gets its own menu, parented to the list.
  for (QListWidget* list : {listSelSamp, listSelSamp2, chkContent}) {
    auto* pop = new QMenu(list);
    const bool samples = list != chkContent;
    for (const Command& c : commands) {
      if (!samples &&
          (c.command == TSelectionCommand::Inputs || c.command == TSelectionCommand::Outputs))
        continue;
      QAction* a = pop->addAction(c.text);
      a->setShortcut(QKeySequence(c.key));
      // With a widget-level context, Ctrl+A and the rest act only on the list that has focus.
      // Adding the action to the list is what lets its shortcut fire outside the menu.
      a->setShortcutContext(Qt::WidgetShortcut);
      // Grow is still added to the list but is not shown in the menu.
      a->setVisible(c.command != TSelectionCommand::Grow);
      list->addAction(a);
      // Copied so the lambda captures the command by value rather than the loop reference.
      const TSelectionCommand cmd = c.command;
      connect(a, &QAction::triggered, this, [this, list, cmd] { SelectionCommand(list, cmd); });
    }
    if (samples) {
      pop->addSeparator();
      // The three sort actions behave as a radio group by hand: before each showing, only the one
      // matching the list's stored Order is checked.
      std::vector<std::pair<QAction*, int>> sorts;
      for (auto [text, order] : {std::pair{"Sort Ascending", 1}, std::pair{"Sort Descending", 2},
                                 std::pair{"Not Sorted", 0}}) {
        QAction* a = pop->addAction(text);
        a->setCheckable(true);
        // The order values are 1 for ascending, 2 for descending and 0 for not sorted, matching
        // the Order that aboutToShow compares against.
        connect(a, &QAction::triggered, this, [this, list, order] { SortCommand(list, order); });
        sorts.emplace_back(a, order);
      }
      connect(pop, &QMenu::aboutToShow, this, [this, list, sorts] {
        const int order = (list == listSelSamp ? rows_ : cols_).Order;
        for (auto [a, o] : sorts) a->setChecked(o == order);
      });
      // Keeps rows_ or cols_ in step with each click on a check box.
      connect(list, &QListWidget::itemChanged, this, [this, list] {
        if (!filling_) ReadSampleList(list, list == listSelSamp ? rows_ : cols_);
      });
    }
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    // The requested point is in viewport coordinates, so it is mapped from the viewport, not from
    // the list itself.
    connect(list, &QWidget::customContextMenuRequested, this,
            [list, pop](QPoint p) { pop->popup(list->viewport()->mapToGlobal(p)); });
  }
  return page;
}

QWidget* TFrmReport::BuildFormat() {
  auto* page = new QWidget(this);
  auto* l = new QHBoxLayout(page);
  listFormat = EntryList(page, l, "listFormat", "Number Format",
                         {{{"butAddFormat", "Add Format", &butAddFormat},
                           {"butSetFormat", "Set Format...", &butSetFormat},
                           {"butRemoveFormat", "Remove", &butRemoveFormat},
                           {"butResetFormats", "Reset All", &butResetFormats}}});
  // Offers only the table sections that have no entry yet or whose entry has no format. Choosing
  // one goes through AddFormat, and the menu opens just below the button.
  connect(butAddFormat, &QPushButton::clicked, this, [this] {
    QMenu menu(this);
    for (int id : TableSections()) {
      const int i = sections_.IndexOfSection(id);
      if (i >= 0 && sections_.Entries[static_cast<std::size_t>(i)].format != FormatNone) continue;
      menu.addAction(Q(FormatSectionName(id)), this, [this, id] { AddFormat(id); });
    }
    menu.exec(butAddFormat->mapToGlobal(QPoint(0, butAddFormat->height())));
  });
  connect(butSetFormat, &QPushButton::clicked, this, [this] { SetFormat(); });
  connect(listFormat, &QTreeWidget::itemDoubleClicked, this, [this] { SetFormat(); });
  connect(butRemoveFormat, &QPushButton::clicked, this, [this] { RemoveFormat(); });
  connect(butResetFormats, &QPushButton::clicked, this, [this] { ResetFormats(); });
  return page;
}

QWidget* TFrmReport::BuildOutput() {
  auto* page = new QWidget(this);
  auto* l = new QVBoxLayout(page);
  l->addWidget(new QLabel("Output Format:", page));
  // All three share the page as parent, so Qt keeps them mutually exclusive.
  radPlain = new QRadioButton("DOS Compatible (Plain Text)", page);
  radPlain->setObjectName("radPlain");
  radRtf = new QRadioButton("RTF (Rich Text)", page);
  radRtf->setObjectName("radRtf");
  radWord = new QRadioButton("Office document (req. word processor)", page);
  radWord->setObjectName("radWord");
  for (QRadioButton* r : {radPlain, radRtf, radWord}) l->addWidget(r);
  chkLineBreaks = new QCheckBox("Force Table Breaks", page);
  chkLineBreaks->setObjectName("chkLineBreaks");
  l->addWidget(chkLineBreaks);
  // The office document applies no template, so none is chosen here (the
  // "WordTemplate" setting is kept as it is).
  l->addStretch(1);
  // Writes straight into the settings. PrepareReportDialog sets the box from the same field, which
  // writes the unchanged value back.
  connect(chkLineBreaks, &QCheckBox::toggled, this, [this](bool on) { sections_.LineBreaks = on; });
  return page;
}

QWidget* TFrmReport::BuildFonts() {
  auto* page = new QWidget(this);
  auto* v = new QVBoxLayout(page);
  auto* l = new QHBoxLayout;
  v->addLayout(l, 1);
  listFont = EntryList(page, l, "listFont", "Font",
                       {{{"butAddFont", "Add Font", &butAddFont},
                         {"butSetFont", "Set Font...", &butSetFont},
                         {"butRemoveFont", "Remove", &butRemoveFont},
                         {"butResetFonts", "Reset All", &butResetFonts}}});
  connect(butAddFont, &QPushButton::clicked, this, [this] {
    QMenu menu(this);
    // Sections 2 to 22 that have no font of their own yet are offered.
    for (int id = 2; id <= 22; ++id) {
      const int i = sections_.IndexOfSection(id);
      if (i >= 0 && sections_.Entries[static_cast<std::size_t>(i)].font) continue;
      menu.addAction(Q(FontSectionName(id)), this, [this, id] { AddFont(id); });
    }
    menu.exec(butAddFont->mapToGlobal(QPoint(0, butAddFont->height())));
  });
  connect(butSetFont, &QPushButton::clicked, this, [this] { SetFont(); });
  connect(listFont, &QTreeWidget::itemDoubleClicked, this, [this] { SetFont(); });
  // Remove stays disabled for style entries (negative ids) and for no selection, which
  // SelectedEntryId reports as -1000.
  connect(listFont, &QTreeWidget::currentItemChanged, this,
          [this] { butRemoveFont->setEnabled(SelectedEntryId(listFont) >= 0); });
  connect(butRemoveFont, &QPushButton::clicked, this, [this] { RemoveFont(); });
  connect(butResetFonts, &QPushButton::clicked, this, [this] { ResetFonts(); });
  return page;
}

// ---- preparing -------------------------------------------------------------------------

bool TFrmReport::ModelEmpty() const {
  // Counts as empty only when there are neither random variables nor formulas.
  return Get_TSMObjectsNumber(ObjRandomVariable) == 0 && Get_TSMObjectsNumber(ObjFormula) == 0;
}

void TFrmReport::PrepareReportDialog() {
  // Carriage returns in the warning become newlines so the label breaks lines there.
  labWarning->setText(Q(ContentWarning(ModelEmpty(), wb_.CurrentFileName)).replace('\r', '\n'));
  labWarning->setVisible(tabs->currentIndex() == 0 && !labWarning->text().isEmpty());
  content_ = ReportContentItems(sections_);
  // Filled before ContentChanged, which enables the matrix lists only if they hold at least one
  // name.
  RefillSampleLists();
  ContentChanged();
  OutputChanged();
  chkLineBreaks->setChecked(sections_.LineBreaks);
  // Inclusion is recomputed before the font list is built, since its captions depend on it.
  sections_.UpdateInclusion();
  RefreshFormatList();
  RefreshFontList();
}

void TFrmReport::ContentChanged() {
  // First copies the user's checks into content_, matching by position, up to the shorter of the
  // two lengths.
  for (int i = 0; i < chkContent->count() && i < static_cast<int>(content_.size()); ++i)
    content_[static_cast<std::size_t>(i)].Checked =
        chkContent->item(i)->checkState() == Qt::Checked;
  RefreshContentItems(content_, sections_, ModelEmpty());
  filling_ = true;
  const int current = chkContent->currentRow();
  // Items are recreated only when the count changes; otherwise they are rewritten in place,
  // keeping the list's state.
  if (chkContent->count() != static_cast<int>(content_.size())) {
    chkContent->clear();
    for (std::size_t i = 0; i < content_.size(); ++i) new QListWidgetItem(chkContent);
  }
  bool matrix = false;
  for (int i = 0; i < chkContent->count(); ++i) {
    const TContentItem& c = content_[static_cast<std::size_t>(i)];
    QListWidgetItem* item = chkContent->item(i);
    item->setText(Q(c.Text));
    item->setData(kIdRole, c.Id);
    item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsSelectable |
                   (c.Enabled ? Qt::ItemIsEnabled : Qt::NoItemFlags));
    item->setCheckState(c.Checked ? Qt::Checked : Qt::Unchecked);
    // The entry with id 17 controls the correlation lists: they are usable only while it is both
    // checked and enabled.
    if (c.Id == 17) matrix = c.Checked && c.Enabled;
  }
  // Restores the row that was current before the rewrite; -1 leaves none current.
  chkContent->setCurrentRow(current);
  // The section titles show whole, without scrolling sideways.
  chkContent->setMinimumWidth(chkContent->sizeHintForColumn(0) + 2 * chkContent->frameWidth() +
                              chkContent->verticalScrollBar()->sizeHint().width());
  filling_ = false;
  // With the entry on but no sample names in either list, the lists stay disabled.
  const bool lists = matrix && (listSelSamp->count() + listSelSamp2->count()) > 0;
  for (QWidget* w : std::initializer_list<QWidget*>{labCorrelation, listSelSamp, listSelSamp2})
    w->setEnabled(lists);
}

void TFrmReport::RefillSampleLists() {
  const std::vector<std::string> inputs = SampleNames(ObjInputSample);
  const std::vector<std::string> outputs = SampleNames(ObjOutputSample);
  // Rows and columns get the same input and output names. The widgets are then rebuilt from the
  // merged lists.
  rows_.Merge(inputs, outputs, &TSelectionList::NegativeObject);
  cols_.Merge(inputs, outputs, &TSelectionList::NegativeObject);
  FillSampleList(listSelSamp, rows_);
  FillSampleList(listSelSamp2, cols_);
}

void TFrmReport::FillSampleList(QListWidget* list, const TSelectionList& items) {
  // Set so that clearing and adding items do not call ReadSampleList midway and overwrite the
  // stored checks.
  filling_ = true;
  list->clear();
  for (const TSelectionItem& it : items.Items) {
    auto* item = new QListWidgetItem(Q(it.Text), list);
    item->setToolTip(item->text());  // a long name shows whole
    item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    item->setCheckState(it.Checked ? Qt::Checked : Qt::Unchecked);
  }
  // A stored Selected of -1 leaves the list without a current row.
  if (items.Selected >= 0) list->setCurrentRow(items.Selected);
  // The names show whole, without scrolling sideways.
  list->setMinimumWidth(list->sizeHintForColumn(0) + 2 * list->frameWidth() +
                        list->verticalScrollBar()->sizeHint().width());
  filling_ = false;
}

void TFrmReport::ReadSampleList(QListWidget* list, TSelectionList& items) {
  // Matches by position, which relies on FillSampleList having built the widget in Items order.
  for (int i = 0; i < list->count() && i < static_cast<int>(items.Items.size()); ++i)
    items.Items[static_cast<std::size_t>(i)].Checked = list->item(i)->checkState() == Qt::Checked;
  // -1 when no row is current.
  items.Selected = list->currentRow();
}

void TFrmReport::SelectionCommand(QListWidget* list, TSelectionCommand command) {
  // The content list is changed here directly. All, None and Invert set each box, for example
  // Invert turns on,off into off,on. Any other command leaves the boxes as they are.
  if (list == chkContent) {
    // Muted so ContentChanged runs once at the end rather than once per item.
    filling_ = true;
    for (int i = 0; i < list->count(); ++i) {
      QListWidgetItem* item = list->item(i);
      const bool on = item->checkState() == Qt::Checked;
      const bool now = command == TSelectionCommand::All      ? true
                       : command == TSelectionCommand::None   ? false
                       : command == TSelectionCommand::Invert ? !on
                                                              : on;
      item->setCheckState(now ? Qt::Checked : Qt::Unchecked);
    }
    filling_ = false;
    ContentChanged();
    return;
  }
  TSelectionList& items = list == listSelSamp ? rows_ : cols_;
  // Reads pending clicks first so Apply works on the current checks, then rebuilds the widget from
  // the result.
  ReadSampleList(list, items);
  items.Apply(command, true);
  FillSampleList(list, items);
}

void TFrmReport::SortCommand(QListWidget* list, int order) {
  TSelectionList& items = list == listSelSamp ? rows_ : cols_;
  // Reads the widget first so the checks and selection survive the reorder.
  ReadSampleList(list, items);
  items.Sort(order);
  FillSampleList(list, items);
}

bool TFrmReport::IsSampleChecked(const std::string& name, bool rows) const {
  const TSelectionList& items = rows ? rows_ : cols_;
  // Normalised as in SampleNames: "  X1 " looks up "x1". A name missing from the list counts as
  // checked.
  const int i = items.IndexOf(common::LowerCaseAscii(Trim(name)));
  return i < 0 || items.Items[static_cast<std::size_t>(i)].Checked;
}

TReportFormat TFrmReport::SelectedOutputFormat() const {
  // Falls back to Rtf when neither radPlain nor radWord is checked.
  return radPlain->isChecked()  ? TReportFormat::PlainText
         : radWord->isChecked() ? TReportFormat::OfficeDocument
                                : TReportFormat::Rtf;
}

void TFrmReport::OutputChanged() {
  sections_.Format = static_cast<int32_t>(SelectedOutputFormat());
  // The Fonts tab is hidden while the stored format is 0, the value the constructor maps to
  // radPlain.
  tabs->setTabVisible(tabs->indexOf(tabFonts), sections_.Format != 0);
}

void TFrmReport::GenerateClick() {
  const TReportFormat format = SelectedOutputFormat();
  setWindowTitle("Generating Report...");
  // Lets the new title paint before a generation that may take a while.
  QCoreApplication::processEvents();
  try {
    // With no Generate hook set, nothing is produced but the dialog still closes as accepted.
    if (Generate) Generate(format);
  } catch (const std::exception& e) {
    setWindowTitle("Generate Report");
    wb_.Prompt().Show(TMessageKind::Error, e.what());
    accept();
    return;
  }
  setWindowTitle("Generate Report");
  accept();
}

// ---- formats -------------------------------------------------------------------------------

int TFrmReport::SelectedEntryId(QTreeWidget* list) const {
  QTreeWidgetItem* item = list->currentItem();
  // -1000 lies below every id the lists use, so "nothing selected" fails each id >= 0 test.
  return item ? item->data(0, kIdRole).toInt() : -1000;
}

void TFrmReport::RefreshFormatList() {
  // Remembers the current id so the same entry is reselected after the rebuild.
  const int current = SelectedEntryId(listFormat);
  listFormat->clear();
  for (const TRepSectionSetting& e : sections_.Entries) {
    // Style entries (negative ids) and entries without a format are not listed.
    if (e.id < 0 || e.format == FormatNone) continue;
    auto* item = new QTreeWidgetItem(
        listFormat,
        {Q(FormatSectionName(e.id)), Q(NumberFormatText(e.format, e.width, e.precision))});
    item->setData(0, kIdRole, e.id);
    if (e.id == current) listFormat->setCurrentItem(item);
  }
  // Reset All is enabled only when at least one format is listed.
  butResetFormats->setEnabled(listFormat->topLevelItemCount() > 0);
}

// The entry is created if needed and seeded with the table default, plus the current display width
// and precision. Then it is selected and opened in SetFormat.
void TFrmReport::AddFormat(int section) {
  int i = sections_.IndexOfSection(section);
  if (i < 0) i = sections_.AddSection(section);
  TRepSectionSetting& e = sections_.Entries[static_cast<std::size_t>(i)];
  const TDisplaySettings d = CurrentDisplaySettings();
  e.format = FormatTableDefault;
  e.width = d.fpwidth;
  e.precision = d.fpprecision;
  RefreshFormatList();
  for (int k = 0; k < listFormat->topLevelItemCount(); ++k)
    if (listFormat->topLevelItem(k)->data(0, kIdRole).toInt() == section)
      listFormat->setCurrentItem(listFormat->topLevelItem(k));
  SetFormat();
  // The entry is found again instead of holding i or e across the dialog. A cancelled dialog
  // clears the format, while the entry itself stays.
  const int j = sections_.IndexOfSection(section);
  if (j >= 0 && formatCancelled_)
    sections_.Entries[static_cast<std::size_t>(j)].format = FormatNone;
  RefreshFormatList();
}

void TFrmReport::SetFormat() {
  // Cleared first, so an early return with no matching entry does not count as a cancel.
  formatCancelled_ = false;
  const int id = SelectedEntryId(listFormat);
  const int i = sections_.IndexOfSection(id);
  if (i < 0) return;
  TFrmFormat dialog(sections_.Entries[static_cast<std::size_t>(i)], sections_,
                    CurrentDisplaySettings(), this);
  // The preview shows the section being edited in the output format currently chosen.
  dialog.Preview = [this, id](QTextEdit* pane) {
    if (Preview) Preview(SelectedOutputFormat(), id, pane);
  };
  dialog.Start();
  // ExecFormat, when set, runs the dialog in place of exec.
  const int result = ExecFormat ? ExecFormat(dialog) : dialog.exec();
  formatCancelled_ = result != QDialog::Accepted;
  RefreshFormatList();
}

void TFrmReport::RemoveFormat() {
  const int id = SelectedEntryId(listFormat);
  const int i = sections_.IndexOfSection(id);
  if (i < 0) return;
  // The row is kept so that the same position, or the last row if the list got shorter, is
  // selected afterwards. For example, removing the third of three selects the new second row.
  const int row = listFormat->indexOfTopLevelItem(listFormat->currentItem());
  sections_.Entries[static_cast<std::size_t>(i)].format = FormatNone;
  RefreshFormatList();
  const int n = listFormat->topLevelItemCount();
  if (n > 0) listFormat->setCurrentItem(listFormat->topLevelItem(std::min(row, n - 1)));
}

void TFrmReport::ResetFormats() {
  // With nothing listed, no confirmation is asked.
  if (listFormat->topLevelItemCount() == 0) return;
  if (wb_.Prompt().Ask(TMessageKind::Confirmation,
                       "Are you sure you want to reset all format settings?",
                       BtnYesNo) == TAnswer::No)
    return;
  sections_.ResetFormats();
  RefreshFormatList();
}

// ---- fonts ---------------------------------------------------------------------------------

void TFrmReport::RefreshFontList() {
  const int current = SelectedEntryId(listFont);
  listFont->clear();
  // Style entries (negative ids) come first, ordered by id. Section entries follow, ordered by
  // caption. Entries without a font are skipped.
  std::vector<const TRepSectionSetting*> styles, others;
  for (const TRepSectionSetting& e : sections_.Entries)
    if (e.font) (e.id < 0 ? styles : others).push_back(&e);
  std::sort(styles.begin(), styles.end(), [](auto* a, auto* b) { return a->id < b->id; });
  std::sort(others.begin(), others.end(),
            [](auto* a, auto* b) { return FontSectionName(a->id) < FontSectionName(b->id); });
  for (const auto* group : {&styles, &others})
    for (const TRepSectionSetting* e : *group) {
      QString caption = Q(FontSectionName(e->id));
      // Sections that the report will leave out are shown in parentheses.
      if (!sections_.IsSectionIncluded(e->id)) caption = "(" + caption + ")";
      auto* item = new QTreeWidgetItem(listFont, {caption, Q(FontText(*e->font))});
      item->setData(0, kIdRole, e->id);
      if (e->id == current) listFont->setCurrentItem(item);
    }
  butRemoveFont->setEnabled(SelectedEntryId(listFont) >= 0);
}

void TFrmReport::AddFont(int section) {
  int i = sections_.IndexOfSection(section);
  if (i < 0) i = sections_.AddSection(section);
  // EnsureStyleFonts may change Entries, so the index is looked up again before use.
  sections_.EnsureStyleFonts();
  i = sections_.IndexOfSection(section);
  const int normal = sections_.IndexOfSection(StyleNormal);
  // The new entry starts from the Normal style's font, or from its default when there is no Normal
  // entry.
  sections_.Entries[static_cast<std::size_t>(i)].font =
      normal >= 0 ? sections_.Entries[static_cast<std::size_t>(normal)].font
                  : DefaultStyleFont(StyleNormal);
  RefreshFontList();
  for (int k = 0; k < listFont->topLevelItemCount(); ++k)
    if (listFont->topLevelItem(k)->data(0, kIdRole).toInt() == section)
      listFont->setCurrentItem(listFont->topLevelItem(k));
  SetFont();
  // A cancelled dialog removes the font again, though the entry stays.
  if (fontCancelled_) {
    const int j = sections_.IndexOfSection(section);
    if (j >= 0) sections_.Entries[static_cast<std::size_t>(j)].font.reset();
  }
  RefreshFontList();
}

void TFrmReport::SetFont() {
  fontCancelled_ = false;
  const int id = SelectedEntryId(listFont);
  const int i = sections_.IndexOfSection(id);
  if (i < 0 || !sections_.Entries[static_cast<std::size_t>(i)].font) return;
  // Kept to restore the entry when the dialog is not accepted, since the preview writes into it.
  const TRepFont old = *sections_.Entries[static_cast<std::size_t>(i)].font;
  TFontTsmDialog dialog(old, this);
  dialog.Preview = [this, id](const TRepFont& font, QTextEdit* pane) {
    const int at = sections_.IndexOfSection(id);
    if (at < 0) return;
    // The entry uses the dialog's font while it is open.
    sections_.Entries[static_cast<std::size_t>(at)].font = font;
    const int section = PreviewSectionOf(id);
    std::optional<TRepFont> own;
    // For a style, the preview section's own font is swapped out for the duration of the preview,
    // so that section falls back to the style being edited; the swap back restores it.
    const int sec = id < 0 ? sections_.IndexOfSection(section) : -1;
    if (sec >= 0) own.swap(sections_.Entries[static_cast<std::size_t>(sec)].font);
    if (Preview) Preview(SelectedOutputFormat(), section, pane);
    if (sec >= 0) own.swap(sections_.Entries[static_cast<std::size_t>(sec)].font);
  };
  const int result = ExecFont ? ExecFont(dialog) : dialog.exec();
  // Afterwards the entry holds the chosen font or the old one again, undoing any preview writes.
  const int at = sections_.IndexOfSection(id);
  if (at >= 0)
    sections_.Entries[static_cast<std::size_t>(at)].font =
        result == QDialog::Accepted ? dialog.SelectedFont() : old;
  fontCancelled_ = result != QDialog::Accepted;
  RefreshFontList();
}

void TFrmReport::RemoveFont() {
  const int id = SelectedEntryId(listFont);
  // Style entries (negative ids) cannot be removed, only changed.
  if (id < 0) return;
  const int i = sections_.IndexOfSection(id);
  if (i < 0) return;
  const int row = listFont->indexOfTopLevelItem(listFont->currentItem());
  sections_.Entries[static_cast<std::size_t>(i)].font.reset();
  RefreshFontList();
  const int n = listFont->topLevelItemCount();
  if (n > 0) listFont->setCurrentItem(listFont->topLevelItem(std::min(row, n - 1)));
}

// Asks for confirmation even when the list is empty, unlike ResetFormats.
void TFrmReport::ResetFonts() {
  if (wb_.Prompt().Ask(TMessageKind::Confirmation,
                       "Are you sure you want to reset all font settings?",
                       BtnYesNo) == TAnswer::No)
    return;
  sections_.ResetFonts();
  RefreshFontList();
}

}  // namespace tesmira::wb
