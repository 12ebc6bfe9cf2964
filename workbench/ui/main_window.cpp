// The main window: its construction, the panels, the central refresh and the
// switching between panels. The menus, the lists, the File commands, the
// command line and the dependence, run and ZoziVor parts are in
// main_window_*.cpp.
#include "main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QStackedWidget>
#include <QTableView>
#include <QTextEdit>
#include <QVBoxLayout>
#include <cstring>

#include "buttons_bar.h"
#include "cp437.h"
#include "cursors.h"
#include "dependence_panel.h"
#include "file_commands.h"
#include "link_manager.h"
#include "list_editing.h"
#include "main_view.h"
#include "model_helpers.h"
#include "object_list_model.h"
#include "private_clipboard.h"
#include "report_panel.h"
#include "run_commands.h"
#include "tesmira/model.h"
#include "tesmira/model_files.h"
#include "tesmira/objects.h"
#include "tesmira/short_string.h"
#include "zozivor_panel.h"

namespace tesmira::wb {

TFrmTesmiraMain::TFrmTesmiraMain(IPrompt& prompt, IFileChooser& chooser,
                                 const QString& settingsPath, const QStringList& args,
                                 QWidget* parent)
    : QMainWindow(parent),
      ProgramFolder(QCoreApplication::applicationDirPath().toStdString() + "/"),
      wb_(prompt, chooser, *this),
      settingsPath_(settingsPath),
      // File names on the command line are the shell's: resolved before the
      // stored working folder becomes the current one.
      args_(AbsoluteArguments(args)) {
  setObjectName("FrmTesmiraMain");
  setWindowTitle("Tesmira");
  setAcceptDrops(true);
  // The window sees the keys of its controls first.
  qApp->installEventFilter(this);
  wb_.ReportAvailable = false;
  InstallOverflowWarning(wb_);
  BuildPanels();
  BuildMenus();
  // The dependence panel and its tree (tree_), which the core's commands and
  // undo items edit: no step before this one asks for it.
  BuildDependence();
  BuildZoziVor();
  BuildListEditing();
  // The Run commands put their belief-net items into the Dependence menu.
  BuildRunAndReport();
  BuildHelpAndFrames();
  LoadScreenCursors();
  ReadSettings();
  setMinimumSize(640, 320);
  if (NewModel(wb_)) UpdateView(ViewAtStart);
  wb_.NodeOrderCounter = 0;
}

TFrmTesmiraMain::~TFrmTesmiraMain() {
  // A window destroyed while shown (the program ended without closing it)
  // hides first, while the workbench is there: the focus leaving the formula
  // edit commits its text through the workbench's undo.
  hide();
  wb_.Undo.Changed = nullptr;
  WriteSettings();
  RemoveOverflowWarning();
  // The dialogs go while what they use is there: the workbench (the
  // simulation dialog saves its settings from it when destroyed) and the run
  // commands' report sections (the report dialog's). Then the run commands,
  // which use the workbench too and save those sections.
  qDeleteAll(findChildren<QDialog*>(Qt::FindDirectChildrenOnly));
  delete run_;
  run_ = nullptr;
}

void TFrmTesmiraMain::BuildListEditing() {
  editing_ =
      new TListEditing({roles_.Host, roles_.Views, roles_.Lists, roles_.Menus, roles_.Files,
                        editors_, ZoziVorPanel()->GraphRole(), DependencePanel()->EditsRole()},
                       {listVar, listFor});
  OrderEditMenu();
  bar_ = new TButtonsBar(
      {roles_.Views, roles_.Lists, roles_.Files, editors_, editing_->CommandsRole()}, panVar_);
  formButtonsBar = bar_;
  // The bar goes with the variable and formula panels of the stack.
  connect(stack_, &QStackedWidget::currentChanged, bar_, &TButtonsBar::Refresh);
  static_cast<QVBoxLayout*>(panVar_->layout())->addWidget(bar_);
  // Tab goes from the lists to the bar and on to the case description, as
  // when the bar was made before the main toolbar.
  QWidget::setTabOrder(bar_, edModelDescription);
}

void TFrmTesmiraMain::BuildPanels() {
  stack_ = new QStackedWidget(this);
  setCentralWidget(stack_);
  panEmpty_ = new QWidget(stack_);
  panEmpty_->setObjectName("panGraphics");
  stack_->addWidget(panEmpty_);

  varModel_ = new TObjectListModel(ObjRandomVariable, this);
  varModel_->Workbench = &wb_;
  forModel_ = new TObjectListModel(ObjFormula, this);

  panVar_ = new QWidget(stack_);
  panVar_->setObjectName("panVar");
  auto* varBox = new QVBoxLayout(panVar_);
  varBox->setContentsMargins(0, 0, 0, 0);
  // The list's pane and, beside it, the editor frame's place.
  splVar_ = new QSplitter(Qt::Horizontal, panVar_);
  splVar_->setObjectName("splVar");
  splVar_->addWidget(BuildListPane(panVar_, TObjectList::Variables));
  varBox->addWidget(splVar_, 1);
  // The button bar under the list joins it when the list editing is made.
  stack_->addWidget(panVar_);

  panFor_ = new QWidget(stack_);
  panFor_->setObjectName("panFor");
  auto* forBox = new QVBoxLayout(panFor_);
  forBox->setContentsMargins(0, 0, 0, 0);
  splFor_ = new QSplitter(Qt::Horizontal, panFor_);
  splFor_->setObjectName("splFor");
  splFor_->addWidget(BuildListPane(panFor_, TObjectList::Formulas));
  forBox->addWidget(splFor_, 1);
  stack_->addWidget(panFor_);

  richReport = new TReportPanel(stack_);
  stack_->addWidget(richReport);
  Page(TPanel::Variables) = panVar_;
  Page(TPanel::Formulas) = panFor_;
  Page(TPanel::Report) = richReport;

  for (QTableView* list : {listVar, listFor})
    connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { EditMenuClick(); });
}

// ---- the central refresh ------------------------------------------------------

void TFrmTesmiraMain::UpdateView(unsigned mask) {
  for (TViewStep step : DecodeViewMask(mask)) {
    switch (step) {
      case TViewStep::Caption: UpdateCaption(); break;
      case TViewStep::VariableList: RebuildList(listVar, varModel_, mask); break;
      case TViewStep::FormulaList: RebuildList(listFor, forModel_, mask); break;
      case TViewStep::Dependence: UpdateDependenceView(); break;
      case TViewStep::LinkManager:
        if (link_ && link_->isVisible()) link_->FillLinkList();
        break;
      case TViewStep::EnsureSelection:
        for (QTableView* list : {listVar, listFor})
          if (list->model()->rowCount() > 0 && !HasSelection(list)) {
            SelectOnlyRow(list, 0);
            ListClick(list == listVar ? TObjectList::Variables : TObjectList::Formulas);
          }
        break;
      case TViewStep::ChoosePanel: {
        const bool modelPanel = panel_ == TPanel::Variables || panel_ == TPanel::Formulas ||
                                panel_ == TPanel::Dependence || panel_ == TPanel::ZoziVor;
        const bool zozivor = GetHeaderModelType() == 3;
        if (wb_.FileOpen && zozivor && InputKind(wb_.CurrentFileKind) && Page(TPanel::ZoziVor)) {
          if (!modelPanel || (mask & ViewCaption)) ChangePanel(TPanel::ZoziVor);
        } else if (!wb_.FileOpen || InputKind(wb_.CurrentFileKind)) {
          // Without the graph panel a ZoziVor model shows its variables.
          if (!modelPanel || (zozivor && (mask & ViewCaption))) ChangePanel(TPanel::Variables);
        } else if (wb_.CurrentFileKind == FileKindOutputFile) {
          ChangePanel(TPanel::Report);
          if (link_) link_->hide();
          if (run_) run_->ReportGenerateClick();
        } else if (wb_.CurrentFileKind == FileKindSampleFile) {
          ChangePanel(TPanel::Variables);
          if (run_) run_->SimulateClick();
          if (link_) link_->hide();
        }
        break;
      }
      case TViewStep::GraphRebuild:
        if (GetHeaderModelType() == 3) UpdateGraph(ViewGraphRebuild | (mask & ViewGraph));
        break;
      case TViewStep::GraphState:
        if (GetHeaderModelType() == 3 && !(mask & ViewGraphRebuild)) UpdateGraph(ViewGraph);
        break;
    }
  }
}

void TFrmTesmiraMain::UpdateCaption() {
  RefreshCurrentFileKind(wb_);
  TWindowTitles t = BuildWindowTitles(wb_.FileOpen, wb_.CurrentFileName, wb_.CurrentFileKind,
                                      GetHeaderModelType());
  setWindowTitle(QString::fromStdString(t.Caption));
  QApplication::setApplicationDisplayName(QString());
  qApp->setProperty("tesmiraTitle", QString::fromStdString(t.Title));
  const int kind = wb_.CurrentFileKind;
  mnuEdit->setEnabled(wb_.FileOpen && (InputKind(kind) || kind == FileKindOutputFile));
  mnuRun->setEnabled(wb_.FileOpen && (InputKind(kind) || kind == FileKindSampleFile));
  mnuReport->setEnabled(wb_.FileOpen && kind >= FileKindModelFile && kind <= FileKindLegacyModel);
  if (wb_.FileOpen) DependencePanel()->SyncDependenceButtons(true);
  const bool input = wb_.FileOpen && InputKind(wb_.CurrentFileKind);
  edModelDescription->setEnabled(input);
  labModelDescriptionLabel->setEnabled(input);
  const bool lists = wb_.FileOpen && wb_.CurrentFileKind != FileKindSampleFile;
  // Without a model neither list nor its editor takes input.
  listVar->parentWidget()->setVisible(lists);
  listFor->parentWidget()->setVisible(lists);
  formButtonsBar->setVisible(lists);
  ShowCaseDescription();
  ViewMenuClick();
  if (run_) run_->MenuClick();
  FileMenuClick();
}

QString ApplicationTitle() { return qApp->property("tesmiraTitle").toString(); }

void TFrmTesmiraMain::ShowCaseDescription() {
  void* header = nullptr;
  // An imported legacy model's header is in memory only.
  if (wb_.CurrentFileKind != FileKindLegacyModel &&
      GetFileHeader(wb_.CurrentFileName.c_str(), &header) >= FileKindModelFile && header) {
    auto* h = static_cast<TTsmFileHeader*>(header);
    edModelDescription->setText(
        QString::fromStdString(MixedTextToUtf8(ShortStringView(h->description))));
  } else {
    edModelDescription->setText(
        QString::fromStdString(MixedTextToUtf8(ShortStringView(CurrentFileHeader()->description))));
  }
}

void TFrmTesmiraMain::ChangePanel(TPanel index) {
  if (index == TPanel::None) return;
  if (panel_ == TPanel::Dependence) DependencePanel()->LeavePanel();
  if (index == TPanel::ZoziVor && panel_ != TPanel::ZoziVor) UpdateGraph(ViewGraphRebuild);
  if (index == TPanel::Formulas && wb_.FileOpen && Get_TSMObjectsNumber(ObjFormula) == 0) {
    // The formula panel of a model always shows at least one (empty)
    // formula, selected as Add selects it; the addition is not recorded
    // for undo.
    TUdf udf;
    std::memset(&udf, 0, sizeof udf);
    SetShortString(udf.name, UniqueObjectName("F", 6));
    if (Create_TSMObject(ObjFormula, &udf) > 0) {
      SetModified(wb_, true);
      forModel_->Rebuild();
      SelectOnlyRow(listFor, 0);
      UpdateSaveButton();
    }
  }
  panel_ = index;
  if (index == TPanel::Formulas)
    static_cast<QVBoxLayout*>(panFor_->layout())->addWidget(formButtonsBar);
  else if (index == TPanel::Variables)
    static_cast<QVBoxLayout*>(panVar_->layout())->addWidget(formButtonsBar);
  stack_->setCurrentWidget(Page(index) ? Page(index) : panEmpty_);
  DependencePanel()->UpdateMenuItems();
  UpdatePrintItem();
  if (index == TPanel::Variables) {
    ListClick(TObjectList::Variables);
  } else if (index == TPanel::Formulas) {
    ListClick(TObjectList::Formulas);
    ActiveView(TObjectList::Formulas)->setFocus();
  } else if (index == TPanel::Dependence) {
    EnterDependencePanel();
  } else if (index == TPanel::Report) {
    richReport->setFocus();
  } else if (QWidget* focus = QApplication::focusWidget(); focus && isAncestorOf(focus)) {
    focus->clearFocus();
  }
  const std::array<std::pair<QAction*, QAction*>, 4> marks{{{mitViewDual, toolDual},
                                                            {mitViewVar, toolVar},
                                                            {mitViewFor, toolFun},
                                                            {mitViewDep, toolDep}}};
  if (index != TPanel::Report) {
    marks[static_cast<std::size_t>(index)].first->setChecked(true);
    marks[static_cast<std::size_t>(index)].second->setChecked(true);
  }
  toolRep->setChecked(index == TPanel::Report);
}

void TFrmTesmiraMain::SetPanelPage(TPanel panel, QWidget* page) {
  if (panel != TPanel::ZoziVor && panel != TPanel::Dependence) return;
  stack_->addWidget(page);
  Page(panel) = page;
  (panel == TPanel::ZoziVor ? mitViewDual : mitViewDep)->setVisible(true);
  (panel == TPanel::ZoziVor ? toolDual : toolDep)->setVisible(true);
}

QWidget* TFrmTesmiraMain::PanelPage(TPanel panel) const {
  return panel == TPanel::None ? nullptr : pages_[static_cast<std::size_t>(panel)];
}

void TFrmTesmiraMain::ShowIndexColumn(bool show) {
  settings_.ShowObjIdx = show;
  for (QTableView* list : {listVar, listFor}) list->setColumnHidden(0, !show);
}

IDependenceTree& TFrmTesmiraMain::DependenceTree() { return *tree_; }

// ---- window events --------------------------------------------------------------

void TFrmTesmiraMain::closeEvent(QCloseEvent* event) {
  if (!ConfirmDiscardReport(true, true) || ConfirmSaveModel(wb_) == TAnswer::Cancel ||
      !AskClearPrivateClipboard(wb_.Prompt())) {
    event->ignore();
    return;
  }
  if (link_) link_->hide();
  event->accept();
}

void TFrmTesmiraMain::CommitActiveEdit() {
  QWidget* focus = QApplication::focusWidget();
  if (!focus || focus->window() != this) return;
  focus->clearFocus();
  if (focus->objectName() != "edInplace") focus->setFocus();
}

}  // namespace tesmira::wb
