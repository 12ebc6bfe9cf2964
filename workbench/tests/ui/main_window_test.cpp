/*
 * Tests the main window and the windows made with it through the WindowTest fixture: start-up
 * state and menus, panel switching, new, open, save, extract and exit, settings written to the ini
 * file at close and read at the next start, the button bar and list keys, the in-place name
 * editor, large models, the command line, the options dialog, small progress and logo windows, the
 * exception guard and the link manager. Tests write model files, open them with Open(), drive
 * widgets or click handlers, and check titles, names, selection, the Modified flag and engine
 * counts. The fixture's fake prompt and chooser answer questions and file dialogs in order, and
 * win.reset() closes the window so its settings are written.
 */
#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <filesystem>

#include "ini_file.h"

#include "about_box.h"
#include "application.h"
#include "buttons_bar.h"
#include "inplace_name_editor.h"
#include "link_commands.h"
#include "link_manager.h"
#include "list_editing.h"
#include "model_helpers.h"
#include "object_list_model.h"
#include "options_dialog.h"
#include "run_commands.h"
#include "small_dialogs.h"
#include "tesmira_windows.h"
#include "undo_items.h"
#include "window_fixture.h"

namespace tesmira::wb::test {
namespace {

// Clears the engine, loads the file and reads its header, returning the header's case description
// as a string.
std::string Description(const std::string& file) {
  void* header = nullptr;
  Init_data();
  LoadTSMFile(file.c_str(), TsmOpen);
  GetFileHeader(file.c_str(), &header);
  return std::string(ShortStringView(CurrentFileHeader()->description));
}

TEST_F(WindowTest, StartsWithoutFileAndNewMakesAnEmptyFormulaModel) {
  auto& w = Open();
  // Before any file is open the title says so and the variables list is hidden.
  EXPECT_EQ(w.windowTitle(), "Tesmira v2.2 - no file");
  EXPECT_FALSE(w.Workbench().FileOpen);
  EXPECT_FALSE(w.TestWidgets().listVar->isVisibleTo(&w));
  QStringList menus;
  for (QAction* a : w.menuBar()->actions())
    if (a->isVisible()) menus << a->text();
  EXPECT_EQ(menus, QStringList({"&File", "&Edit", "&Model", "&Run", "&Dependence", "&Report",
                                "&Options", "&Help"}));

  w.show();
  // New Formula is bound to Ctrl+N; triggering it opens an empty formula model on the Variables
  // panel.
  EXPECT_EQ(w.TestWidgets().mitNewFormula->shortcut(), QKeySequence("Ctrl+N"));
  w.TestWidgets().mitNewFormula->trigger();
  EXPECT_EQ(w.windowTitle(), "Tesmira v2.2 - [Input] Formula Model");
  EXPECT_TRUE(w.TestWidgets().listVar->isVisibleTo(&w));
  EXPECT_EQ(w.VisiblePanel(), TPanel::Variables);
}

TEST_F(WindowTest, StartUpCreatesTheApplicationWindowsAndShowsOnlyTheMain) {
  // Builds every start-up window with the fixture's prompt, chooser and settings; only the main
  // window is shown.
  TTesmiraWindows windows(f.prompt, f.chooser, settings, {});
  windows.main.show();
  const std::pair<QWidget*, const char*> expected[] = {
      {&windows.main, "Tesmira v2.2 - no file"},
      {&windows.batch, "Batch Create Variables"},
      {&windows.link, "Tesmira Link Manager"},
      {&windows.options, "Options"},
      {&windows.report, "Generate Report"},
      {&windows.simulation, "Run Simulation"},
      {&windows.transform, "Transform in progress, please wait..."}};
  // The run commands use the dialogs made at start-up.
  auto* run = windows.main.findChild<TRunCommands*>();
  ASSERT_NE(run, nullptr);
  // The run commands hold references to the report and simulation dialogs built here, not copies.
  EXPECT_EQ(&run->ReportDialog(), &windows.report);
  EXPECT_EQ(&run->SimulationDialog(), &windows.simulation);
  for (const auto& [window, caption] : expected) {
    EXPECT_EQ(window->windowTitle(), caption);
    EXPECT_EQ(window->isVisible(), window == &windows.main) << caption;
  }
  EXPECT_EQ(ApplicationTitle(), "Tesmira");
  // The main window reaches the link manager: Manage Links shows it.
  windows.main.NewModelOfType(TModelKind::Formula);
  // Manage Links needs an open model, so a formula model is made first.
  windows.main.ManageLinksClick();
  EXPECT_TRUE(windows.link.isVisible());
  // Batch > Create asks through the batch dialog made at start-up.
  QWidget* asked = nullptr;
  // The zero-delay timer fires once the batch dialog's modal loop runs: it records the active
  // modal widget and rejects it so BatchCreateClick returns.
  QTimer::singleShot(0, [&] {
    asked = QApplication::activeModalWidget();
    if (auto* d = qobject_cast<QDialog*>(asked)) d->reject();
  });
  windows.main.findChild<TListEditing*>("ListEditing")->BatchCreateClick();
  EXPECT_EQ(asked, &windows.batch);
}

TEST_F(WindowTest, AboutBoxTextsLinksAndClose) {
  // The about box has a fixed size and a head line with version and build.
  TAboutTesmira about;
  EXPECT_EQ(about.windowTitle(), "About Tesmira");
  EXPECT_EQ(about.size(), QSize(352, 315));
  EXPECT_EQ(about.HeadLine(), "Tesmira v2.2 (build 2.2.0.0)");
  const std::string stamped = Path("stamped");
  WriteText(stamped, "x");
  QFile file(QString::fromStdString(stamped));
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2026, 3, 5), QTime(14, 7)),
                               QFileDevice::FileModificationTime));
  file.close();
  // CompiledOnText formats the file's modification time set just above.
  EXPECT_EQ(CompiledOnText(file.fileName()), "Compiled on: Thursday 5 of Mar 2026, 14:07");

  // A link opens its target; a click elsewhere closes the box.
  QList<QUrl> opened;
  const auto desktop = TAboutTesmira::UrlOpener();
  // The URL opener is swapped for a recorder so the click does not reach the desktop, and restored
  // straight after.
  TAboutTesmira::UrlOpener() = [&](const QUrl& url) { opened << url; };
  ASSERT_EQ(about.Links.size(), 3);
  about.show();
  QLabel* mail = about.Links.back();
  EXPECT_TRUE(mail->toolTip().startsWith("mailto:"));
  QTest::mouseClick(&about, Qt::LeftButton, {}, mail->geometry().center());
  TAboutTesmira::UrlOpener() = desktop;
  EXPECT_EQ(opened, QList<QUrl>{QUrl(mail->toolTip())});
  EXPECT_TRUE(about.isVisible());
  // A click away from the links closes the box with Accepted.
  QTest::mouseClick(&about, Qt::LeftButton, {}, QPoint(5, 300));
  EXPECT_FALSE(about.isVisible());
  EXPECT_EQ(about.result(), QDialog::Accepted);
}

TEST_F(WindowTest, LaterPanelsAndMenusTakeTheirPlaces) {
  auto& w = Open();
  // The Run, Dependence and Report menus are made visible so the full order of the menu bar can be
  // checked.
  for (QMenu* m :
       {w.TestWidgets().mnuRun, w.TestWidgets().mnuDependence, w.TestWidgets().mnuReport})
    m->menuAction()->setVisible(true);
  QStringList menus;
  for (QAction* a : w.menuBar()->actions()) menus << a->text();
  EXPECT_EQ(menus, QStringList({"&File", "&Edit", "&Model", "&Run", "&Dependence", "&Report",
                                "&Options", "&Help"}));

  // The dependence panel's page is in place and its item shows.
  EXPECT_TRUE(w.TestWidgets().mitViewDep->isVisible());
  EXPECT_TRUE(w.TestWidgets().toolDep->isVisible());
  EXPECT_TRUE(w.TestWidgets().mitViewDual->isVisible());  // the graph panel is there from the start
  QWidget* page = w.PanelPage(TPanel::Dependence);
  ASSERT_NE(page, nullptr);

  w.show();
  w.NewModelOfType(TModelKind::Formula);
  EXPECT_TRUE(w.TestWidgets().mitViewDep->isEnabled());
  // The graph item is present but disabled while a formula model is open.
  EXPECT_FALSE(w.TestWidgets().mitViewDual->isEnabled());  // a formula model has no graph
  // Viewing Dependence shows its page and checks its tool button; the variables tool switches back
  // and checks the matching menu item.
  w.TestWidgets().mitViewDep->trigger();
  EXPECT_EQ(w.VisiblePanel(), TPanel::Dependence);
  EXPECT_TRUE(page->isVisible());
  EXPECT_TRUE(w.TestWidgets().toolDep->isChecked());
  w.TestWidgets().toolVar->trigger();
  EXPECT_EQ(w.VisiblePanel(), TPanel::Variables);
  EXPECT_FALSE(page->isVisible());
  EXPECT_TRUE(w.TestWidgets().mitViewVar->isChecked());

  // A ZoziVor model shows its graph panel.
  w.NewModelOfType(TModelKind::Zozivor);
  EXPECT_EQ(w.VisiblePanel(), TPanel::ZoziVor);
  EXPECT_TRUE(w.TestWidgets().mitViewDual->isChecked());
}

TEST_F(WindowTest, NewWithModifiedModelAndCancelChangesNothing) {
  auto& w = Open();
  w.NewModelOfType(TModelKind::Zozivor);
  AddVariable("a");
  SetModified(w.Workbench(), true);
  {
    // One undo group with one variable item is pushed so the test can show the undo history
    // survives the cancelled New.
    CurrentUndoGroup group(w.Workbench().Undo);
    group.AddItem(std::make_unique<TUndoRanVar>(0x20, 1, Normal("a")));
    group.Push();
  }
  ASSERT_TRUE(w.Workbench().Undo.CanUndo());
  // Cancel on the save question leaves everything: one variable, the earlier model type, the undo
  // history and the Modified flag.
  f.prompt.answers = {TAnswer::Cancel};
  w.NewModelOfType(TModelKind::Formula);
  EXPECT_EQ(f.prompt.shown.size(), 1u);
  EXPECT_EQ(Get_TSMObjectsNumber(ObjRandomVariable), 1);
  EXPECT_EQ(GetHeaderModelType(), 3);
  EXPECT_TRUE(w.Workbench().Undo.CanUndo());
  EXPECT_TRUE(w.Workbench().Modified);
}

TEST_F(WindowTest, OpenShowsTheModelAndKeepsRecentFiles) {
  auto& w = Open();
  const std::string m = WriteModel("m.tsm", {"alpha", "beta"}, {{"f", "alpha+beta"}});
  // The fake chooser answers Open with the model, which sets the application and window titles and
  // puts the file first in the recent list.
  f.chooser.openAnswers = {{m}};
  w.OpenClick();
  EXPECT_EQ(ApplicationTitle(), "m.tsm - Tesmira");
  EXPECT_EQ(w.windowTitle().toStdString(), "Tesmira v2.2 - " + m + " [Input] Formula Model");
  EXPECT_EQ(Names(w.TestWidgets().listVar), (std::vector<std::string>{"alpha", "beta"}));
  EXPECT_EQ(w.TestWidgets().MRU[0]->toolTip().toStdString(), m);

  // A file already listed moves up whatever its letter case; a fifth drops the oldest.
  std::vector<std::string> others;
  for (const char* n : {"b.tsm", "c.tsm", "d.tsm"}) others.push_back(WriteModel(n, {"x"}));
  for (const std::string& o : others) w.OpenGivenFile(o);
  // After opening b, c and d the list is d, c, b, m; adding M.TSM matches m regardless of case and
  // moves it up, giving M.TSM, d, c, b. Opening e then gives e, M.TSM, d, c, so b drops out.
  EXPECT_TRUE(w.AddToMRU(Path("M.TSM")));
  EXPECT_EQ(w.TestWidgets().MRU[0]->toolTip().toStdString(), Path("M.TSM"));
  EXPECT_EQ(w.TestWidgets().MRU[1]->toolTip().toStdString(), others[2]);
  EXPECT_EQ(w.TestWidgets().MRU[3]->toolTip().toStdString(), others[0]);
  w.OpenGivenFile(WriteModel("e.tsm", {"y"}));
  EXPECT_EQ(w.TestWidgets().MRU[3]->toolTip().toStdString(), others[1]);

  // A cancelled Open changes nothing.
  const auto title = w.windowTitle();
  // An empty answer stands for a cancelled file dialog.
  f.chooser.openAnswers = {{}};
  w.OpenClick();
  EXPECT_EQ(w.windowTitle(), title);
}

TEST_F(WindowTest, DroppingFilesOpensTheFirst) {
  auto& w = Open();
  const std::string a = WriteModel("a.tsm", {"one"});
  const std::string b = WriteModel("b.tsm", {"two"});
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString(a)),
                QUrl::fromLocalFile(QString::fromStdString(b))});
  // With two files dropped only the first is opened.
  w.DropFiles(&data);
  EXPECT_EQ(w.Workbench().CurrentFileName, a);
  EXPECT_EQ(Names(w.TestWidgets().listVar), std::vector<std::string>{"one"});
}

TEST_F(WindowTest, SaveWritesTheCaseDescriptionAndKeepsModifiedOnFailure) {
  auto& w = Open();
  const std::string m = WriteModel("m.tsm", {"a"});
  w.OpenGivenFile(m);
  w.show();
  // Typing in the case description marks the model modified.
  w.TestWidgets().edModelDescription->setFocus();
  QTest::keyClicks(w.TestWidgets().edModelDescription, "case one");
  EXPECT_TRUE(w.Workbench().Modified);
  // Showing the File menu brings Save's enabled state up to date.
  w.FileMenuClick();
  EXPECT_TRUE(w.TestWidgets().mitSave->isEnabled());
  w.SaveClick();
  EXPECT_FALSE(w.Workbench().Modified);

  // A paste marks the model modified too.
  QApplication::clipboard()->setText("!");
  w.TestWidgets().edModelDescription->paste();
  EXPECT_TRUE(w.Workbench().Modified);
  // A file that cannot be written: the model stays modified.
  w.Workbench().CurrentFileName = Path("gone/m.tsm");
  w.SaveClick();
  EXPECT_TRUE(w.Workbench().Modified);
  const auto texts = f.prompt.Texts();
  EXPECT_NE(std::find(texts.begin(), texts.end(),
                      "There was a problem writing the file m.tsm: No such file or directory"),
            texts.end());
  // Closing the window lets Description load the file again; it still holds the first save's text,
  // since the second save failed.
  win.reset();
  EXPECT_EQ(Description(m).substr(0, 8), "case one");
}

TEST_F(WindowTest, SaveWithAnInvalidFormulaAsks) {
  auto& w = Open();
  const std::string m = WriteModel("m.tsm", {"a"}, {{"f", "a+"}});
  w.OpenGivenFile(m);
  // For each answer the model is set modified again and earlier prompts are cleared, so each round
  // sees exactly one diagnostic question: Cancel keeps the model modified, No saves anyway.
  for (TAnswer answer : {TAnswer::Cancel, TAnswer::No}) {
    SetModified(w.Workbench(), true);
    f.prompt.shown.clear();
    f.prompt.answers = {answer};
    w.SaveClick();
    ASSERT_EQ(f.prompt.shown.size(), 1u);
    EXPECT_EQ(f.prompt.shown[0].text.rfind("A diagnostic error:\n\rf: ", 0), 0u);
    EXPECT_EQ(w.Workbench().Modified, answer == TAnswer::Cancel);
  }
}

TEST_F(WindowTest, ExtractWritesTheSelectionAndKeepsTheModelsFile) {
  auto& w = Open();
  const std::string m = WriteModel("m.tsm", {"a", "b", "c"});
  w.OpenGivenFile(m);
  SetModified(w.Workbench(), true);
  // Rows 0 and 2 are selected as whole rows and extracted to part.tsm.
  w.TestWidgets().listVar->clearSelection();
  w.TestWidgets().listVar->selectionModel()->select(
      w.TestWidgets().listVar->model()->index(0, 0),
      QItemSelectionModel::Select | QItemSelectionModel::Rows);
  w.TestWidgets().listVar->selectionModel()->select(
      w.TestWidgets().listVar->model()->index(2, 0),
      QItemSelectionModel::Select | QItemSelectionModel::Rows);
  const std::string extract = Path("part.tsm");
  f.chooser.saveAnswers = {extract};
  w.ExtractClick(false);
  // The file dialog is offered the model's base name with "_extract"; the window keeps the
  // original file and its Modified flag.
  EXPECT_EQ(f.chooser.lastOptions.InitialName, "m_extract");
  EXPECT_EQ(w.Workbench().CurrentFileName, m);
  EXPECT_TRUE(w.Workbench().Modified);
  w.SaveClick();
  EXPECT_FALSE(w.Workbench().Modified);
  // Each file is loaded into a freshly cleared engine: the extract holds the two selected
  // variables, the model all three.
  win.reset();
  Init_data();
  ASSERT_GT(LoadTSMFile(extract.c_str(), TsmOpen), 0);
  EXPECT_EQ(Get_TSMObjectsNumber(ObjRandomVariable), 2);
  Init_data();
  ASSERT_GT(LoadTSMFile(m.c_str(), TsmOpen), 0);
  EXPECT_EQ(Get_TSMObjectsNumber(ObjRandomVariable), 3);
}

TEST_F(WindowTest, ExitAsksTheSaveQuestionAndCancelKeepsRunning) {
  auto& w = Open();
  w.show();
  w.NewClick();
  SetModified(w.Workbench(), true);
  // Cancel on the save question keeps the window open; No closes it without saving.
  f.prompt.answers = {TAnswer::Cancel};
  w.TestWidgets().mitExit->trigger();
  EXPECT_TRUE(w.isVisible());
  ASSERT_EQ(f.prompt.shown.size(), 1u);
  EXPECT_NE(f.prompt.shown[0].text.find("Do you want to save the file?"), std::string::npos);
  f.prompt.answers = {TAnswer::No};
  w.TestWidgets().mitExit->trigger();
  EXPECT_FALSE(w.isVisible());
}

TEST_F(WindowTest, SettingsWrittenAtExitAreReadAtTheNextStart) {
  {
    auto& w = Open();
    // Geometry, the recent list, display settings, undo depth and a formula column width are
    // changed, then written when the window is destroyed.
    w.setGeometry(50, 60, 700, 500);
    w.AddToMRU("/x/one.tsm");
    TDisplaySettings d;
    d.fpformat = 1;
    d.fpwidth = 9;
    SetCurrentDisplaySettings(d);
    w.Workbench().Undo.SetDepth(40);
    w.TestWidgets().listFor->setColumnWidth(2, 321);
    win.reset();
  }
  // The display settings are reset before reopening, so the checks below show they were read back
  // from the file.
  SetCurrentDisplaySettings(TDisplaySettings{});
  auto& w = Open();
  EXPECT_EQ(w.geometry(), QRect(50, 60, 700, 500));
  EXPECT_EQ(w.TestWidgets().MRU[0]->toolTip(), "/x/one.tsm");
  // The first recent entry is visible only once the window is shown; the second stays hidden
  // because only one file was listed.
  EXPECT_TRUE(w.TestWidgets().MRU[0]->isVisible() || !w.isVisible());
  EXPECT_FALSE(w.TestWidgets().MRU[1]->isVisible());
  EXPECT_EQ(CurrentDisplaySettings().fpformat, 1);
  EXPECT_EQ(CurrentDisplaySettings().fpwidth, 9);
  EXPECT_EQ(w.Workbench().Undo.GetDepth(), 40);
  EXPECT_EQ(w.TestWidgets().listFor->columnWidth(2), 321);
  // A variables column that was not changed comes up at width 200.
  EXPECT_EQ(w.TestWidgets().listVar->columnWidth(3), 200);
}

TEST_F(WindowTest, ReportWrapColumnFourAndAnUnseenFormulaSplitHoldAcrossStarts) {
  {
    // The ini file is written before the window starts, so the values are read at start-up.
    common::TIniFile ini(settings.toStdString());
    ini.WriteBool("Report", "WordWrap", true);
    ini.WriteInteger("VarWindow", "ColWidth4", 77);
    ini.WriteInteger("ForWindow", "ColWidth4", 88);
    ini.WriteInteger("ForWindow", "Split", 345);
  }
  {
    // The formula panel is never shown, yet its column width and split are written back unchanged
    // at close.
    auto& w = Open();  // the formula panel is never shown
    w.show();
    QApplication::processEvents();
    EXPECT_NE(w.TestWidgets().richReport->lineWrapMode(), QTextEdit::NoWrap);
    EXPECT_EQ(w.TestWidgets().listVar->columnWidth(4), 77);
    EXPECT_EQ(w.TestWidgets().listFor->columnWidth(4), 88);
    // Turning wrapping off is stored as false and is read back as NoWrap at the next start.
    w.TestWidgets().richReport->setLineWrapMode(QTextEdit::NoWrap);
    win.reset();
  }
  common::TIniFile ini(settings.toStdString());
  EXPECT_FALSE(ini.ReadBool("Report", "WordWrap", true));
  EXPECT_EQ(ini.ReadInteger("VarWindow", "ColWidth4", -1), 77);
  EXPECT_EQ(ini.ReadInteger("ForWindow", "ColWidth4", -1), 88);
  EXPECT_EQ(ini.ReadInteger("ForWindow", "Split", -1), 345);
  EXPECT_EQ(Open().TestWidgets().richReport->lineWrapMode(), QTextEdit::NoWrap);
}

TEST_F(WindowTest, ButtonBarSteps) {
  auto& w = Open();
  w.OpenGivenFile(WriteModel("m.tsm", {"a", "b", "c"}));
  // Collects the selected rows of the variables list in ascending order.
  auto selected = [&] {
    std::vector<int> rows;
    for (const QModelIndex& i : w.TestWidgets().listVar->selectionModel()->selectedRows())
      rows.push_back(i.row());
    std::sort(rows.begin(), rows.end());
    return rows;
  };
  w.TestWidgets().listVar->clearSelection();
  // With no selection ">" selects row 1.
  w.ButtonsBar()->TestWidgets().Nav[2]->click();  // ">" without a selection
  EXPECT_EQ(selected(), std::vector<int>{1});
  w.ButtonsBar()->TestWidgets().Nav[3]->click();
  EXPECT_EQ(selected(), std::vector<int>{2});
  w.ButtonsBar()->TestWidgets().Nav[2]->click();  // ">" on the last
  EXPECT_EQ(selected(), std::vector<int>{2});
  // With all rows selected the first Nav button keeps only row 0.
  w.TestWidgets().listVar->selectAll();
  w.ButtonsBar()->TestWidgets().Nav[0]->click();
  EXPECT_EQ(selected(), std::vector<int>{0});
  w.ButtonsBar()->TestWidgets().Nav[1]->click();  // "<" on the first
  EXPECT_EQ(selected(), std::vector<int>{0});
  // Typed characters are characters: "!" and "q" do not step.
  w.show();
  w.TestWidgets().listVar->setFocus();
  // Typed characters, quotes included, do not step the selection, while Page Down steps once.
  QTest::keyClicks(w.TestWidgets().listVar, "!q\"");
  EXPECT_EQ(selected(), std::vector<int>{0});
  QTest::keyClick(w.TestWidgets().listVar, Qt::Key_PageDown);
  EXPECT_EQ(selected(), std::vector<int>{1});
}

TEST_F(WindowTest, ListAndDetailsShowTheSameRowsAndSelection) {
  auto& w = Open();
  w.OpenGivenFile(WriteModel("m.tsm", {"a", "b", "c"}));
  w.show();
  w.TestWidgets().listVar->selectRow(1);
  // The view button's menu offers List and Details, and Details is checked at first.
  QMenu* menu = w.TestWidgets().butVarView->menu();
  ASSERT_EQ(menu->actions().size(), 2);
  EXPECT_EQ(menu->actions()[0]->text(), "List");
  EXPECT_EQ(menu->actions()[1]->text(), "Details");
  EXPECT_TRUE(menu->actions()[1]->isChecked());

  // The list view shows the same model column, here "c" at row 2, and the same selected row 1,
  // while the formulas list keeps Details.
  w.TestWidgets().butVarView->click();  // the button switches the style
  EXPECT_FALSE(w.ListDetails(TObjectList::Variables));
  EXPECT_TRUE(w.TestWidgets().listVarNames->isVisible());
  EXPECT_FALSE(w.TestWidgets().listVar->isVisible());
  EXPECT_TRUE(menu->actions()[0]->isChecked());
  EXPECT_TRUE(w.ListDetails(TObjectList::Formulas));  // each list has its own style
  QAbstractItemModel* m = w.TestWidgets().listVarNames->model();
  EXPECT_EQ(m->index(2, w.TestWidgets().listVarNames->modelColumn()).data().toString(), "c");
  EXPECT_TRUE(w.TestWidgets().listVarNames->selectionModel()->isSelected(m->index(1, 1)));
  // Keys and the button bar act on the shown view.
  w.TestWidgets().listVarNames->setFocus();
  // Page Down in the list view moves the selection seen by the details table, because both share
  // it.
  QTest::keyClick(w.TestWidgets().listVarNames, Qt::Key_PageDown);
  EXPECT_TRUE(w.TestWidgets().listVar->selectionModel()->isRowSelected(2, {}));

  // Going back to Details keeps row 2 selected.
  menu->actions()[1]->trigger();
  EXPECT_TRUE(w.TestWidgets().listVar->isVisible());
  EXPECT_FALSE(w.TestWidgets().listVarNames->isVisible());
  EXPECT_TRUE(w.TestWidgets().listVar->selectionModel()->isRowSelected(2, {}));
}

TEST_F(WindowTest, F2EditsTheSelectedNameInPlace) {
  auto& w = Open();
  w.OpenGivenFile(WriteModel("m.tsm", {"a", "b"}, {{"f", "a+b"}}));
  w.show();
  // The logo windows are closed so that the main window can become active and keep the focus the
  // key clicks need.
  for (QWidget* logo : w.findChildren<QWidget*>("LogoForm")) logo->close();
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  w.TestWidgets().listVar->selectRow(1);
  w.TestWidgets().listVar->setFocus();
  QLineEdit* ed = w.TestWidgets().edInplace;
  // "q" is a character, not F2.
  QTest::keyClick(w.TestWidgets().listVar, Qt::Key_Q);
  EXPECT_FALSE(ed->isVisible());
  QTest::keyClick(w.TestWidgets().listVar, Qt::Key_F2);
  ASSERT_TRUE(ed->isVisible());
  EXPECT_TRUE(ed->hasFocus());
  EXPECT_EQ(ed->text(), "b");
  // Over the item's name, one pixel above it; at least the text's width + 20.
  const QRect cell =
      w.TestWidgets().listVar->visualRect(w.TestWidgets().listVar->model()->index(1, 1));
  // The editor sits one pixel above the name cell and is two pixels taller than it.
  EXPECT_EQ(ed->geometry().topLeft(),
            w.TestWidgets().listVar->viewport()->mapTo(&w, cell.topLeft() - QPoint(0, 1)));
  EXPECT_EQ(ed->height(), cell.height() + 2);
  EXPECT_EQ(ed->minimumWidth(), w.fontMetrics().horizontalAdvance("b") + 20);
  // It grows with its text.
  ed->setText(QString(40, 'x'));
  // With 40 letters the width is the text's width plus 10.
  EXPECT_EQ(ed->width(), w.fontMetrics().horizontalAdvance(QString(40, 'x')) + 10);

  // Escape leaves the name as it was and gives the list the focus.
  QTest::keyClick(ed, Qt::Key_Escape);
  EXPECT_FALSE(ed->isVisible());
  EXPECT_TRUE(w.TestWidgets().listVar->hasFocus());
  EXPECT_EQ(Names(w.TestWidgets().listVar), (std::vector<std::string>{"a", "b"}));
  EXPECT_FALSE(w.TestWidgets().mitUndo->isEnabled());

  // Enter renames (blanks become underscores) through the undoable rename.
  QTest::keyClick(w.TestWidgets().listVar, Qt::Key_F2);
  ed->selectAll();
  QTest::keyClicks(ed, "new b");
  QTest::keyClick(ed, Qt::Key_Return);
  EXPECT_FALSE(ed->isVisible());
  EXPECT_TRUE(w.TestWidgets().listVar->hasFocus());
  EXPECT_EQ(Names(w.TestWidgets().listVar), (std::vector<std::string>{"a", "new_b"}));
  EXPECT_EQ(FormulaText("f"), "a+new_b");
  EXPECT_TRUE(w.Workbench().Modified);
  EXPECT_TRUE(w.TestWidgets().mitUndo->isEnabled());

  // A name in use is refused with the warning; the list keeps the old name.
  w.TestWidgets().listVar->selectRow(0);
  w.TestWidgets().listVar->setFocus();
  QTest::keyClick(w.TestWidgets().listVar, Qt::Key_F2);
  ASSERT_TRUE(ed->isVisible());
  QTest::keyClicks(ed, "new_b");
  QTest::keyClick(ed, Qt::Key_Return);
  EXPECT_EQ(Names(w.TestWidgets().listVar), (std::vector<std::string>{"a", "new_b"}));
  ASSERT_FALSE(f.prompt.shown.empty());
  EXPECT_EQ(f.prompt.shown.back().text, "Random variable with name \"new_b\" already exists!");

  // Leaving the editor for another control commits the name of the item
  // that was being edited; the formula list works the same way.
  w.ChangePanel(TPanel::Formulas);
  w.TestWidgets().listFor->selectRow(0);
  w.TestWidgets().listFor->setFocus();
  QTest::keyClick(w.TestWidgets().listFor, Qt::Key_F2);
  ASSERT_TRUE(ed->isVisible());
  EXPECT_EQ(ed->text(), "f");
  QTest::keyClicks(ed, "g");
  // Moving the focus to the description commits "g" into the formula being edited, renaming f.
  w.TestWidgets().edModelDescription->setFocus();
  EXPECT_FALSE(ed->isVisible());
  EXPECT_EQ(Names(w.TestWidgets().listFor), (std::vector<std::string>{"g"}));

  // Without a selection F2 starts nothing.
  w.TestWidgets().listVar->clearSelection();
  // Without a selection EditSelectedName returns false.
  EXPECT_FALSE(w.EditSelectedName(TObjectList::Variables));
}

TEST_F(WindowTest, AThousandObjectsOpenAndScrollAskingOnlyForShownRows) {
  std::vector<std::string> vars;
  std::vector<std::pair<std::string, std::string>> formulas;
  // Builds 1000 variables v1..v1000 and formulas f1..f1000, each twice its variable.
  for (int i = 1; i <= 1000; ++i) {
    vars.push_back(std::string("v").append(std::to_string(i)));
    formulas.push_back({std::string("f").append(std::to_string(i)),
                        std::string("v").append(std::to_string(i)) + "*2"});
  }
  const std::string m = WriteModel("big.tsm", vars, formulas);
  auto& w = Open();
  w.resize(900, 640);
  w.show();
  auto* variables = qobject_cast<TObjectListModel*>(w.TestWidgets().listVar->model());
  auto* formulaList = qobject_cast<TObjectListModel*>(w.TestWidgets().listFor->model());
  ASSERT_TRUE(variables && formulaList);
  // CellRequests counts the cells the models ask of the engine; the difference covers opening,
  // twenty Page Downs, scrolling both lists to the bottom and selecting rows.
  const long long before = variables->CellRequests + formulaList->CellRequests;
  w.OpenGivenFile(m);
  QApplication::processEvents();
  ASSERT_EQ(w.TestWidgets().listVar->model()->rowCount(), 1000);
  for (int step = 0; step < 20; ++step) {
    QTest::keyClick(w.TestWidgets().listVar, Qt::Key_PageDown);
    QApplication::processEvents();
  }
  w.TestWidgets().listVar->scrollToBottom();
  w.TestWidgets().listVar->selectRow(999);
  w.ChangePanel(TPanel::Formulas);
  w.TestWidgets().listFor->scrollToBottom();
  w.TestWidgets().listFor->selectRow(500);
  QApplication::processEvents();
  // The lists ask the engine only for the rows they show: 23 screens of
  // about 30 rows and 5 columns, each perhaps painted a few times, never all
  // 2 x 5 000 cells per step.
  const long long asked = variables->CellRequests + formulaList->CellRequests - before;
  std::printf("cells asked of the engine while opening and scrolling 1000 objects: %lld\n", asked);
  EXPECT_GT(asked, 0);
  // The limit of 10000 is the number of cells in both lists, 2 x 1000 rows x 5 columns, so staying
  // below it shows the rows were not all read.
  EXPECT_LT(asked, 10000);
  EXPECT_EQ(w.TestWidgets().listVar->selectionModel()->selectedRows().front().row(), 999);
  // Row 999 of the formulas list shows f1000, since the names start at 1.
  EXPECT_EQ(w.TestWidgets().listFor->model()->index(999, 1).data().toString(), "f1000");
}

TEST_F(WindowTest, ButtonBarKeysOutsideTheLists) {
  const std::string model = WriteModel("m.tsm", {"a", "b", "c"});
  // The window must be active for key clicks to reach the focused widgets.
  ASSERT_TRUE(OpenActive());
  auto& w = *win;
  w.OpenGivenFile(model);
  auto selected = [&] {
    return w.TestWidgets().listVar->selectionModel()->selectedRows().front().row();
  };
  w.TestWidgets().listVar->selectRow(0);
  // In the case description Page Down steps, Home stays with the text.
  w.TestWidgets().edModelDescription->setFocus();
  // In the case description Page Down steps the list from row 0 to 1, while Home stays with the
  // text and leaves row 1.
  QTest::keyClick(w.TestWidgets().edModelDescription, Qt::Key_PageDown);
  EXPECT_EQ(selected(), 1);
  QTest::keyClick(w.TestWidgets().edModelDescription, Qt::Key_Home);
  EXPECT_EQ(selected(), 1);
  // Elsewhere (on a button of the editor, reached by Tab) End and Home go to
  // the last and the first item.
  QAbstractButton* button = nullptr;
  // Takes the first visible, enabled button that can be reached by Tab, so the keys go to a
  // control outside the lists.
  for (QAbstractButton* b : w.findChildren<QAbstractButton*>())
    if (b->isVisible() && b->isEnabled() && (b->focusPolicy() & Qt::TabFocus)) {
      button = b;
      break;
    }
  ASSERT_NE(button, nullptr);
  button->setFocus(Qt::TabFocusReason);
  ASSERT_EQ(QApplication::focusWidget(), button);
  // From the button, End goes to row 2, Page Up back to 1 and Home to 0.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
  EXPECT_EQ(selected(), 2);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageUp);
  EXPECT_EQ(selected(), 1);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
  EXPECT_EQ(selected(), 0);
  // A list's own Page Down steps once.
  w.TestWidgets().listVar->setFocus();
  // In the list itself Page Down moves one row, 0 to 1, not two.
  QTest::keyClick(w.TestWidgets().listVar, Qt::Key_PageDown);
  EXPECT_EQ(selected(), 1);
}

// The command line imports a sample file, whose path a variable keeps in 126
// letters: a short folder whatever TMPDIR is.
class SampleFileWindowTest : public WindowTest {
 protected:
  SampleFileWindowTest() { shortFolder_ = true; }
};

TEST_F(SampleFileWindowTest, CommandLine) {
  const std::string sam = Path("f.sam");
  // The sample file gives five names, x1 to x3 and y1 to y2.
  WriteText(sam, "3\nx1\nx2\nx3\n2\ny1\ny2\n1    ;* samples\n1\n2\n3\n4\n5\n");
  {
    // Opening with the sample file as a plain argument only creates and drops the window.
    auto& w = Open({QString::fromStdString(sam)});
    (void)w;
  }
  struct Case {
    QStringList args;
    bool imported;
  };
  // The import switch is matched in lower case only; a missing file or an extra argument also
  // stops the import.
  const Case cases[] = {
      {{"-import_sam_file_for_udf", QString::fromStdString(sam)}, true},
      {{"-IMPORT_SAM_FILE_FOR_UDF", QString::fromStdString(sam)}, false},
      {{"-import_sam_file_for_udf", QString::fromStdString(Path("none.sam"))}, false},
      {{"-import_sam_file_for_udf", QString::fromStdString(sam), "x"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    auto& w = Open(c.args);
    // The logo may show only when no import happens.
    EXPECT_EQ(w.ShowLogoAllowed(), !c.imported);
    w.ProcessCommandLine();
    if (c.imported) {
      EXPECT_EQ(GetHeaderModelType(), 2);
      EXPECT_EQ(w.VisiblePanel(), TPanel::Formulas);
      // Each imported variable takes its sample distribution and its position 1 to 5 in the file.
      ASSERT_EQ(Get_TSMObjectsNumber(ObjRandomVariable), 5);
      for (int i = 1; i <= 5; ++i) {
        auto* rv = static_cast<TExtendedRandomVariable*>(Get_TSMObject(i, ObjRandomVariable));
        ASSERT_NE(rv, nullptr);
        EXPECT_EQ(rv->distribution.distType, DistSampleFile);
        EXPECT_EQ(rv->samplePosition, i);
      }
    } else {
      EXPECT_FALSE(w.Workbench().FileOpen);
    }
    // The window is closed and the engine cleared so that each case starts empty.
    win.reset();
    Init_data();
  }
  // One existing model file is opened.
  const std::string m = WriteModel("m.tsm", {"a"});
  // A plain model path on the command line opens that file.
  auto& w = Open({QString::fromStdString(m)});
  w.ProcessCommandLine();
  EXPECT_EQ(w.Workbench().CurrentFileName, m);
}

TEST_F(WindowTest, OptionsDialog) {
  TFrmOptions o;
  // Loaded with default display settings, an undo depth of 13 and indexes shown.
  o.Load(TDisplaySettings{}, 13, true);
  o.cbxFormat->setCurrentIndex(1);
  o.udWidth->setValue(10);
  o.udPrecision->setValue(3);
  // The preview shows pi at width 10 with 3 decimals: "3.142" padded with five blanks to 10
  // characters.
  EXPECT_EQ(o.labPi->text(), "     3.142");
  o.DefaultClick();
  EXPECT_EQ(o.udUndo->value(), 60);
  EXPECT_EQ(o.Display().fpformat, 2);  // Default changes only the controls
  // Until Accept, UndoDepth still returns the loaded 13 although the control reads 60.
  EXPECT_EQ(o.UndoDepth(), 13);
  o.udWidth->setValue(4);
  o.chkObjIdx->setChecked(false);
  // Accept takes the controls: width 4, undo depth 60 and no indexes.
  o.AcceptClick();
  EXPECT_EQ(o.result(), 1);
  EXPECT_EQ(o.Display().fpwidth, 4);
  EXPECT_EQ(o.Display().fpformat, 2);
  EXPECT_EQ(o.UndoDepth(), 60);
  EXPECT_FALSE(o.ShowIndexes());
}

TEST_F(WindowTest, SmallWindows) {
  TLogoForm* logo = new TLogoForm;
  EXPECT_EQ(logo->Timer1->interval(), 6000);
  EXPECT_EQ(logo->size(), QSize(640, 480));
  // Pressing on the logo lengthens its timer from 6000 to 26000, and release closes it.
  QTest::mousePress(logo, Qt::LeftButton);
  EXPECT_EQ(logo->Timer1->interval(), 26000);
  logo->show();
  QTest::mouseRelease(logo, Qt::LeftButton);
  EXPECT_FALSE(logo->isVisible());
  // Processes pending deferred deletions before the test moves on.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  TVineToMatrixModal modal;
  EXPECT_TRUE(modal.ProgressFunc(0, 100));
  EXPECT_EQ(modal.ProgressLabel->text(), "Conversion complete : 0 %");
  // At 100 of 100 the label reads 99 %.
  EXPECT_TRUE(modal.ProgressFunc(100, 100));
  EXPECT_EQ(modal.ProgressLabel->text(), "Conversion complete : 99 %");
  // After Cancel the progress call returns false.
  modal.CancelButton->click();
  EXPECT_FALSE(modal.ProgressFunc(50, 100));

  // Esc on the focused control stops the conversion as Cancel does; the
  // window stays until the conversion's caller closes it.
  TVineToMatrixModal escaped;
  escaped.Start();
  EXPECT_TRUE(escaped.ProgressFunc(10, 100));
  // Esc goes to the focused control, or to Cancel when nothing has the focus.
  QWidget* focused = escaped.focusWidget() ? escaped.focusWidget() : escaped.CancelButton;
  QTest::keyClick(focused, Qt::Key_Escape);
  EXPECT_TRUE(escaped.isVisible());
  EXPECT_FALSE(escaped.ProgressFunc(20, 100));
  // Start clears the cancelled state, so progress returns true again.
  escaped.Start();  // a new conversion starts uncancelled
  EXPECT_TRUE(escaped.ProgressFunc(20, 100));
}

TEST_F(WindowTest, AnEscapingExceptionShowsTheErrorBox) {
  std::vector<std::string> errors;
  auto keep = TTesmiraApplication::ErrorSink();
  // The error sink is swapped for a recorder and restored at the end.
  TTesmiraApplication::ErrorSink() = [&](const std::string& e) { errors.push_back(e); };
  // Guard returns false when the callable throws and passes the exception's message to the sink;
  // otherwise it returns the callable's result, and only "boom" is recorded.
  EXPECT_FALSE(TTesmiraApplication::Guard([]() -> bool { throw std::runtime_error("boom"); }));
  EXPECT_TRUE(TTesmiraApplication::Guard([] { return true; }));
  EXPECT_EQ(errors, std::vector<std::string>{"boom"});
  TTesmiraApplication::ErrorSink() = keep;
}

TEST_F(WindowTest, LinkManagerKeepsTheLinkWhenTheNewChoiceIsCancelled) {
  common::TIniFile ini(settings.toStdString());
  // A Top of 5000 is written and flushed to the file before the window reads it.
  ini.WriteInteger("LinkWindow", "Top", 5000);
  ini.WriteInteger("LinkWindow", "Left", 10);
  ini.UpdateFile();
  auto& w = Open();
  const std::string a = WriteModel("a.tsm", {"ext_a"});
  const std::string b = WriteModel("b.tsm", {"ext_b"});
  w.NewClick();
  AddVariable("own");
  w.UpdateView(ViewVariables);
  TFrmLink link(w.PanelRoles(), settings);
  // On a 1280 x 1024 screen the stored Top of 5000 comes back as 924.
  EXPECT_EQ(ReadLinkWindowPlace(ini, 1280, 1024).Top, 924);
  f.chooser.openAnswers = {{a}, {b}};
  // The chooser answers the two Link requests with a and b, so two links are listed.
  w.LinkOrMergeClick(true);
  w.LinkOrMergeClick(true);
  link.FillLinkList();
  ASSERT_EQ(link.TestWidgets().listLink->topLevelItemCount(), 2);

  // "..." on a link whose file is gone, then Cancel: nothing changes.
  std::filesystem::rename(a, Path("moved.tsm"));
  link.TestWidgets().listLink->setCurrentItem(link.TestWidgets().listLink->topLevelItem(0));
  f.chooser.openAnswers = {{}};
  link.BrowseClick();
  ASSERT_EQ(link.TestWidgets().listLink->topLevelItemCount(), 2);
  EXPECT_EQ(link.TestWidgets().listLink->topLevelItem(0)->text(0), "a.tsm");
  // The file is moved back so the merge can read it.
  std::filesystem::rename(Path("moved.tsm"), a);

  // Merge of both: the later first; the own variable stays.
  link.TestWidgets().listLink->selectAll();
  // Merging both leaves no links and three variables: own, ext_a and ext_b, none of them linked.
  link.MergeClick();
  EXPECT_EQ(GetLinkedFilesNumber(), 0);
  EXPECT_EQ(Get_TSMObjectsNumber(ObjRandomVariable), 3);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(IsLinkedTSMObject(i, ObjRandomVariable), 0);
}

}  // namespace
}  // namespace tesmira::wb::test
