// The main window's menu bar, toolbar and their enabling, the Options and
// About boxes, and the window's settings file.
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QStandardPaths>
#include <QTableView>
#include <QTextEdit>
#include <QToolBar>
#include <algorithm>

#include "about_box.h"
#include "cp437.h"
#include "dependence_panel.h"
#include "main_window.h"
#include "model_helpers.h"
#include "options_dialog.h"
#include "report_panel.h"
#include "tesmira/model_files.h"
#include "tesmira/short_string.h"
#include "vine_view.h"

namespace tesmira::wb {

// Uses the program's own folder when it is writable. Otherwise it uses the per-user config folder,
// which mkpath creates when it is missing.
QString DefaultSettingsPath() {
  const QString dir = QCoreApplication::applicationDirPath();
  if (QFileInfo(dir).isWritable()) return dir + "/tesmira.INI";
  QString config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
  QDir().mkpath(config);
  return config + "/tesmira.INI";
}

// An empty key sequence means no shortcut. Connecting with this as context ties the connection to
// the window's lifetime.
QAction* TFrmTesmiraMain::AddMenuItem(QMenu* menu, const QString& text,
                                      const std::function<void()>& slot, const QKeySequence& key) {
  QAction* a = menu->addAction(text);
  if (!key.isEmpty()) a->setShortcut(key);
  connect(a, &QAction::triggered, this, slot);
  return a;
}

// The order of the calls gives the menu bar's order: File, Edit, Model, Run, Dependence, Report,
// Options, Help. The toolbar comes last.
void TFrmTesmiraMain::BuildMenus() {
  BuildFileMenu();
  BuildEditMenu();
  BuildModelMenu();
  // Run, Dependence and Report stay hidden until their commands fill them.
  mnuRun = menuBar()->addMenu("&Run");
  mnuDependence = menuBar()->addMenu("&Dependence");
  mnuReport = menuBar()->addMenu("&Report");
  for (QMenu* m : {mnuRun, mnuDependence, mnuReport}) m->menuAction()->setVisible(false);
  // Options is a bare action on the menu bar, with no menu, so one click opens the dialog.
  mitOptions = menuBar()->addAction("&Options");
  connect(mitOptions, &QAction::triggered, this, &TFrmTesmiraMain::OptionsClick);
  mnuHelp = menuBar()->addMenu("&Help");
  mitAbout = AddMenuItem(mnuHelp, "&About Tesmira", [this] { AboutClick(); });
  BuildMainToolbar();
}

void TFrmTesmiraMain::BuildFileMenu() {
  mnuFile = menuBar()->addMenu("&File");
  // The File menu's enabling is worked out again each time it opens.
  connect(mnuFile, &QMenu::aboutToShow, this, &TFrmTesmiraMain::FileMenuClick);
  mitNew = AddMenuItem(mnuFile, "New Tesmira Model", [this] { NewClick(); });
  // The plain New item is hidden; new models are made through the two typed items, with Ctrl+N for
  // Formula and Ctrl+D for Zozivor.
  mitNew->setVisible(false);
  mitNewFormula = AddMenuItem(
      mnuFile, "New &Formula Model", [this] { NewModelOfType(TModelKind::Formula); },
      QKeySequence("Ctrl+N"));
  mitNewZozivor = AddMenuItem(
      mnuFile, "New &Zozivor Model", [this] { NewModelOfType(TModelKind::Zozivor); },
      QKeySequence("Ctrl+D"));
  QMenu* typeMenu = mnuFile->addMenu("Model Type");
  // The Model Type submenu is hidden through its own menu action.
  mitModelType = typeMenu->menuAction();
  mitModelType->setVisible(false);
  AddMenuItem(typeMenu, "Formula", [this] { SetModelClick(TModelKind::Formula); });
  AddMenuItem(typeMenu, "Zozivor", [this] { SetModelClick(TModelKind::Zozivor); });
  mnuFile->addSeparator();
  mitOpen = AddMenuItem(
      mnuFile, "Open Tesmira File...", [this] { OpenClick(); }, QKeySequence("Ctrl+O"));
  mitMerge = AddMenuItem(mnuFile, "Merge Tesmira file...", [this] { LinkOrMergeClick(false); });
  mitLink = AddMenuItem(mnuFile, "Link Tesmira file...", [this] { LinkOrMergeClick(true); });
  mitManageLinks = AddMenuItem(mnuFile, "Manage Links...", [this] { ManageLinksClick(); });
  mitExtractAll = AddMenuItem(mnuFile, "Extract To A File..", [this] { ExtractClick(true); });
  mitExtractAll->setVisible(false);
  mitExtract = AddMenuItem(mnuFile, "Extract Selected Random Variables To A File...",
                           [this] { ExtractClick(false); });
  mnuFile->addSeparator();
  mitImportDOS = AddMenuItem(mnuFile, "Import DOS Tesmira File...", [this] { ImportDOSClick(); });
  mitConvertDOS =
      AddMenuItem(mnuFile, "Convert DOS Tesmira File...", [this] { ConvertDOSClick(); });
  mnuFile->addSeparator();
  mitSave = AddMenuItem(
      mnuFile, "Save", [this] { SaveClick(); }, QKeySequence("Ctrl+S"));
  mitSaveAs = AddMenuItem(mnuFile, "Save As...", [this] { SaveAsClick(); });
  mnuFile->addSeparator();
  mitMergeSel = AddMenuItem(mnuFile, "Merge Selected Objects", [this] { MergeSelectedClick(); });
  mitMergeAll = AddMenuItem(mnuFile, "Merge All External Objects", [this] { MergeAllClick(); });
  mnuFile->addSeparator();
  // Four recent-file slots start with no text. RefreshMRUActions names them and hides the empty
  // ones, and each click passes its own slot index to MRUClick.
  for (int i = 0; i < 4; ++i) MRU[i] = AddMenuItem(mnuFile, "", [this, i] { MRUClick(i); });
  mnuFile->addSeparator();
  mitExit = AddMenuItem(mnuFile, "Exit", [this] { ExitClick(); });
}

void TFrmTesmiraMain::BuildEditMenu() {
  mnuEdit = menuBar()->addMenu("&Edit");
  connect(mnuEdit, &QMenu::aboutToShow, this, &TFrmTesmiraMain::EditMenuClick);
  // A step may rebuild the view that has the focus (a vine view after a
  // pairing choice): the focus then stays in the dependence panel's view
  // instead of falling to the next widget, the case description, where the
  // next Ctrl+Z or Ctrl+Shift+Z would reach the line edit.
  auto step = [this](bool undo) {
    // The field being edited is committed first, so its pending text is in the model before the
    // step is taken. The focus is held as a QPointer because the step may delete that widget; the
    // pointer then turns null and the dependence panel's view gets the focus instead.
    CommitActiveEdit();
    QPointer<QWidget> focused = QApplication::focusWidget();
    TDependencePanel* dep = DependencePanel();
    const bool inDependence = focused && dep && dep->isAncestorOf(focused);
    if (undo)
      wb_.Undo.Undo();
    else
      wb_.Undo.Redo();
    // A step that gives a structure back or takes it away sets the current
    // root after the tree is refilled: the name box follows it here.
    if (dep) dep->UpdateVinesNameBox();
    EditMenuClick();
    if (focused && focused->isVisible()) {
      focused->setFocus();
    } else if (inDependence && dep->isVisible()) {
      dep->FocusView();
    }
  };
  // The trailing space is filled in by EditMenuClick, which writes "Undo " followed by the
  // action's caption.
  mitUndo = AddMenuItem(
      mnuEdit, "Undo ", [step] { step(true); }, QKeySequence("Ctrl+Z"));
  mitRedo = AddMenuItem(
      mnuEdit, "Redo ", [step] { step(false); }, QKeySequence("Ctrl+Shift+Z"));
  // The shortcuts work after every edit, not only once the menu was opened.
  wb_.Undo.Changed = [this] { EditMenuClick(); };
}

void TFrmTesmiraMain::BuildModelMenu() {
  mnuModel = menuBar()->addMenu("&Model");
  connect(mnuModel, &QMenu::aboutToShow, this, &TFrmTesmiraMain::ViewMenuClick);
  // The four panel items form one exclusive group, so exactly one can be checked at a time.
  auto* panels = new QActionGroup(this);
  mitViewVar =
      AddMenuItem(mnuModel, "Random Variables Input", [this] { ChangePanel(TPanel::Variables); });
  mitViewFor =
      AddMenuItem(mnuModel, "Formula/UDF Input", [this] { ChangePanel(TPanel::Formulas); });
  mitViewDep = AddMenuItem(mnuModel, "Dependence", [this] { ChangePanel(TPanel::Dependence); });
  mitViewDual = AddMenuItem(mnuModel, "Zozivor Graph", [this] { ChangePanel(TPanel::ZoziVor); });
  for (QAction* a : {mitViewVar, mitViewFor, mitViewDep, mitViewDual}) {
    a->setCheckable(true);
    panels->addAction(a);
  }
  // The dependence and ZoziVor items appear with their panels.
  mitViewDep->setVisible(false);
  mitViewDual->setVisible(false);
  mnuModel->addSeparator();
  QMenu* view = mnuModel->addMenu("View");
  mitToolbar =
      AddMenuItem(view, "Toolbar", [this] { tbMain->setVisible(mitToolbar->isChecked()); });
  mitToolbar->setCheckable(true);
  mitToolbar->setChecked(true);
}

void TFrmTesmiraMain::BuildMainToolbar() {
  tbMain = addToolBar("tbMain");
  tbMain->setObjectName("tbMain");
  tbMain->setMovable(false);
  // The toolbar's New always makes a Formula model.
  toolNew = tbMain->addAction("New", this, [this] { NewModelOfType(TModelKind::Formula); });
  toolOpen = tbMain->addAction("Open", this, [this] { OpenClick(); });
  toolSave = tbMain->addAction("Save", this, [this] { ToolSaveClick(); });
  tbMain->addSeparator();
  auto* toolPanels = new QActionGroup(this);
  toolVar = tbMain->addAction("Variables", this, [this] { ChangePanel(TPanel::Variables); });
  toolDep = tbMain->addAction("Dependence", this, [this] { ChangePanel(TPanel::Dependence); });
  toolFun = tbMain->addAction("Formulas", this, [this] { ChangePanel(TPanel::Formulas); });
  toolDual = tbMain->addAction("Zozivor Graph", this, [this] { ChangePanel(TPanel::ZoziVor); });
  for (QAction* a : {toolVar, toolDep, toolFun, toolDual}) {
    a->setCheckable(true);
    toolPanels->addAction(a);
  }
  // Simulate and the report view button come with their commands.
  toolRun = tbMain->addAction("Simulate");
  toolRep = tbMain->addAction("Report");
  toolRep->setCheckable(true);
  for (QAction* a : {toolDep, toolDual, toolRun, toolRep}) a->setVisible(false);
  auto* descr = new QWidget(tbMain);
  descr->setObjectName("DescrPanel");
  auto* descrBox = new QHBoxLayout(descr);
  descrBox->setContentsMargins(0, 0, 1, 0);
  labModelDescriptionLabel = new QLabel("    Case Description:  ", descr);
  labModelDescriptionLabel->setObjectName("labModelDescriptionLabel");
  edModelDescription = new QLineEdit(descr);
  edModelDescription->setObjectName("edModelDescription");
  // 100 characters is also the limit that text.left(100) applies below before the text is
  // converted and stored in the header.
  edModelDescription->setMaxLength(100);
  descrBox->addWidget(labModelDescriptionLabel);
  descrBox->addWidget(edModelDescription, 1);
  descr->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  tbMain->addWidget(descr);
  // Every user edit (typing, pasting, cutting) changes the model.
  connect(edModelDescription, &QLineEdit::textEdited, this, [this](const QString& text) {
    TTsmFileHeader* header = CurrentFileHeader();
    SetShortString(header->description, Utf8ToCp437(text.left(100).toStdString()));
    SetModified(wb_, true);
  });
}

void TFrmTesmiraMain::ViewMenuClick() {
  // Panel items are enabled only while a file of an input kind is open. The Zozivor item also
  // needs the header's model type to equal 3. The toolbar buttons then copy the enabled state of
  // their menu items.
  const bool input = wb_.FileOpen && InputKind(wb_.CurrentFileKind);
  for (QAction* a : {mitViewVar, mitViewFor, mitViewDep}) a->setEnabled(input);
  mitViewDual->setEnabled(input && GetHeaderModelType() == 3);
  const std::pair<QAction*, QAction*> tools[] = {
      {toolVar, mitViewVar}, {toolFun, mitViewFor}, {toolDep, mitViewDep}, {toolDual, mitViewDual}};
  for (const auto& [tool, item] : tools) tool->setEnabled(item->isEnabled());
}

void TFrmTesmiraMain::EditMenuClick() {
  mitUndo->setEnabled(wb_.Undo.CanUndo());
  // Captions come from the undo stack: "Undo " followed by the caption of the step that would be
  // undone.
  mitUndo->setText(QString::fromStdString("Undo " + wb_.Undo.ActionCaption(true)));
  mitRedo->setEnabled(wb_.Undo.CanRedo());
  mitRedo->setText(QString::fromStdString("Redo " + wb_.Undo.ActionCaption(false)));
}

// Cancel changes nothing. On OK the display settings are applied and the model is marked modified
// only when a file is open and they really changed. Undo depth and the index column are applied in
// every case, then both lists and the dependence view are redrawn.
void TFrmTesmiraMain::OptionsClick() {
  TFrmOptions options(this);
  options.Load(CurrentDisplaySettings(), wb_.Undo.GetDepth(), settings_.ShowObjIdx);
  if (options.exec() != QDialog::Accepted) return;
  const TDisplaySettings before = CurrentDisplaySettings();
  SetCurrentDisplaySettings(options.Display());
  // The display settings are part of the model file: a changed value is a
  // change of the model, which Save then keeps.
  if (wb_.FileOpen && CurrentDisplaySettings() != before) SetModified(wb_, true);
  wb_.Undo.SetDepth(options.UndoDepth());
  ShowIndexColumn(options.ShowIndexes());
  listVar->viewport()->update();
  listFor->viewport()->update();
  UpdateView(ViewDependence);
}

void TFrmTesmiraMain::AboutClick() {
  TAboutTesmira about(this);
  about.exec();
}

// ---- settings --------------------------------------------------------------------

void TFrmTesmiraMain::ReadSettings() {
  // Falls back to a 1024 by 768 area when there is no primary screen.
  QRect screen = QGuiApplication::primaryScreen()
                     ? QGuiApplication::primaryScreen()->availableGeometry()
                     : QRect(0, 0, 1024, 768);
  // clang-format off
  settings_.VarList.ColWidth = {35, 100, 120, 200, 100};
  settings_.ForList.ColWidth = {35, 100, 250, 150, 100};
  // clang-format on
  settings_.Read(settingsPath_.toStdString(), screen.width(), screen.height(), screen.width());
  const std::pair<QTableView*, const TListLayout*> layouts[] = {{listVar, &settings_.VarList},
                                                                {listFor, &settings_.ForList}};
  for (const auto& [view, layout] : layouts)
    for (int c = 0; c < 5; ++c) view->setColumnWidth(c, layout->ColWidth[c]);
  if (!settings_.WorkDir.empty()) QDir::setCurrent(QString::fromStdString(settings_.WorkDir));
  // A Top or Left of -1 means no stored position: the window becomes at most 900 by 640 and is
  // centred on the screen.
  if (settings_.Top != -1 && settings_.Left != -1) {
    setGeometry(settings_.Left, settings_.Top, settings_.Width, settings_.Height);
  } else {
    resize(std::min(900, screen.width()), std::min(640, screen.height()));
    move(screen.center() - rect().center());
  }
  // Maximizing comes after the normal geometry is set, so restoring the window goes back to the
  // stored size.
  if (settings_.Maximized) setWindowState(windowState() | Qt::WindowMaximized);
  mitToolbar->setChecked(settings_.Toolbar);
  tbMain->setVisible(settings_.Toolbar);
  SetCurrentDisplaySettings(settings_.Display);
  wb_.Undo.SetDepth(settings_.Undo);
  ShowIndexColumn(settings_.ShowObjIdx);
  richReport->setLineWrapMode(settings_.WordWrap ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
  RefreshMRUActions();
}

void TFrmTesmiraMain::WriteSettings() {
  // The folder the user last chose a file in is where the next session's
  // dialogs start.
  settings_.WorkDir =
      wb_.LastDialogFolder().empty()
          ? QDir::currentPath().toStdString()
          : QDir::cleanPath(QString::fromStdString(wb_.LastDialogFolder())).toStdString();
  // Geometry is saved only in the normal state, so a maximized or minimized frame never replaces
  // the stored normal one. The flag is also passed to WriteSettingsAtExit.
  const bool normal = !(windowState() & (Qt::WindowMaximized | Qt::WindowMinimized));
  if (normal) {
    settings_.Top = geometry().top();
    settings_.Left = geometry().left();
    settings_.Width = geometry().width();
    settings_.Height = geometry().height();
  }
  settings_.Maximized = windowState() & Qt::WindowMaximized;
  settings_.Toolbar = mitToolbar->isChecked();
  settings_.Display = CurrentDisplaySettings();
  settings_.Undo = wb_.Undo.GetDepth();
  settings_.WordWrap = richReport->lineWrapMode() != QTextEdit::NoWrap;
  const std::pair<QTableView*, TListLayout*> layouts[] = {{listVar, &settings_.VarList},
                                                          {listFor, &settings_.ForList}};
  for (const auto& [view, layout] : layouts) {
    for (int c = 0; c < 5; ++c) layout->ColWidth[c] = view->columnWidth(c);
    // A hidden index column is written with a width of 0.
    if (view->isColumnHidden(0)) layout->ColWidth[0] = 0;
  }
  WriteSettingsAtExit(wb_.Prompt(), settings_, settingsPath_.toStdString(), normal);
}

void TFrmTesmiraMain::RefreshMRUActions() {
  for (int i = 0; i < 4; ++i) {
    const QString name = QString::fromStdString(settings_.Mru[i]);
    // Items read "&1 name" through "&4 name", so the digits act as mnemonics; an empty slot is
    // hidden.
    MRU[i]->setText(QString("&%1 %2").arg(i + 1).arg(name));
    MRU[i]->setToolTip(name);
    MRU[i]->setVisible(!name.isEmpty());
  }
}

}  // namespace tesmira::wb
