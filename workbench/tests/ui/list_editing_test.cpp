/*
 * Exercises the list editing of a full main window opened through the WindowTest fixture: drag and
 * drop inside a list, header sorting and the natural-order button, type-ahead search by name,
 * copy, paste, cut and undo through the clipboard, the selection commands and the Delete key,
 * added and batch-created variables, variables made from a sample file through the real selection
 * dialog, and the Run menu starting sibling programs through a fake starter. Each test writes or
 * builds a model, opens it, drives widgets or click handlers, and then checks names, selection and
 * the Modified flag. The fixture's fake prompt and chooser stand in for questions and file
 * dialogs.
 */
#include "list_editing.h"
#include "launch_commands.h"
#include "private_clipboard.h"

#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "batch_sample_selection.h"
#include "fake_starter.h"
#include "tesmira/distributions.h"
#include "window_fixture.h"

namespace tesmira::wb {
namespace {

using test::WindowTest;

// Adds helpers that read and set whole-row selections, which most tests here check after each
// command.
class ListEditingTest : public WindowTest {
 protected:
  // A sample-file variable keeps its file's path in 126 letters: the
  // folder is short whatever TMPDIR is.
  ListEditingTest() { shortFolder_ = true; }
  // Looks up the list editing by its object name; the dereference needs the window to have made
  // that child.
  TListEditing& Editing(TFrmTesmiraMain& w) { return *w.findChild<TListEditing*>("ListEditing"); }
  // The rows are sorted because selectedRows() need not report them in row order, and the tests
  // compare against ascending vectors.
  std::vector<int> Selected(QTableView* v) {
    std::vector<int> rows;
    for (const QModelIndex& i : v->selectionModel()->selectedRows()) rows.push_back(i.row());
    std::sort(rows.begin(), rows.end());
    return rows;
  }
  // Clears first so that only the given rows end up selected; an index in column 0 with the Rows
  // flag selects each whole row.
  void Select(QTableView* v, const std::vector<int>& rows) {
    v->clearSelection();
    for (int r : rows)
      v->selectionModel()->select(v->model()->index(r, 0),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
};

// Rows A and E are selected and dropped on row 2 (C): both land after C and before D, giving B C A
// E D F, and the moved rows stay selected at 2 and 3. The reorder marks the model modified.
TEST_F(ListEditingTest, DropOnTheViewportReordersTheModel) {
  auto& w = Open();
  w.OpenGivenFile(WriteModel("m.tsm", {"A", "B", "C", "D", "E", "F"}));
  w.show();
  Select(w.TestWidgets().listVar, {0, 4});
  QWidget* viewport = w.TestWidgets().listVar->viewport();
  const QPoint target =
      w.TestWidgets().listVar->visualRect(w.TestWidgets().listVar->model()->index(2, 1)).center();
  QMimeData data;
  // The payload "0" is accepted by this variables list; "1" below is refused as a drag from the
  // other list.
  data.setData("application/x-tesmira-list-drag", "0");
  QDragEnterEvent enter(target, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(viewport, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(target), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(viewport, &drop);
  EXPECT_EQ(Names(w.TestWidgets().listVar),
            (std::vector<std::string>{"B", "C", "A", "E", "D", "F"}));
  EXPECT_EQ(Selected(w.TestWidgets().listVar), (std::vector<int>{2, 3}));
  EXPECT_TRUE(w.Workbench().Modified);
  // A drag from the other list is refused.
  QMimeData other;
  other.setData("application/x-tesmira-list-drag", "1");
  QDragEnterEvent foreign(target, Qt::MoveAction, &other, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(viewport, &foreign);
  EXPECT_FALSE(foreign.isAccepted());
}

// The first click on the name header sorts ascending and marks the caption "Name <", the second
// sorts descending with "Name >". The natural-order button then brings back the file's order c, a,
// b and the plain caption, and since sorting only reorders the view the model stays unmodified.
TEST_F(ListEditingTest, HeaderClicksSortAndNotSortedRestores) {
  auto& w = Open();
  w.OpenGivenFile(WriteModel("m.tsm", {"c", "a", "b"}));
  w.show();
  QHeaderView* header = w.TestWidgets().listVar->horizontalHeader();
  const QPoint name(header->sectionViewportPosition(1) + 5, header->height() / 2);
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, name);
  EXPECT_EQ(Names(w.TestWidgets().listVar), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(header->model()->headerData(1, Qt::Horizontal).toString(), "Name <");
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, name);
  EXPECT_EQ(Names(w.TestWidgets().listVar), (std::vector<std::string>{"c", "b", "a"}));
  EXPECT_EQ(header->model()->headerData(1, Qt::Horizontal).toString(), "Name >");
  Editing(w).SortClick(TObjectList::Variables, 3);
  // The natural-order button of the variables list is the first of the pair.
  Editing(w).TestWidgets().butNatural[0]->click();
  EXPECT_EQ(Names(w.TestWidgets().listVar), (std::vector<std::string>{"c", "a", "b"}));
  EXPECT_EQ(header->model()->headerData(1, Qt::Horizontal).toString(), "Name");
  EXPECT_FALSE(w.Workbench().Modified);
}

// Typed letters build a prefix: "alp" selects the first match, alpha at row 0, and "s" makes
// "alps", which moves to row 1.
TEST_F(ListEditingTest, TypingSearchesNamesAndRestarts) {
  auto& w = Open();
  w.OpenGivenFile(WriteModel("m.tsm", {"alpha", "alps", "beta"}));
  w.show();
  w.TestWidgets().listVar->setFocus();
  QTest::keyClicks(w.TestWidgets().listVar, "alp");
  EXPECT_EQ(Selected(w.TestWidgets().listVar), std::vector<int>{0});
  QTest::keyClicks(w.TestWidgets().listVar, "s");
  EXPECT_EQ(Selected(w.TestWidgets().listVar), std::vector<int>{1});
  QTest::keyClicks(w.TestWidgets().listVar, "b");  // "alpsb" matches nothing: "b" alone
  EXPECT_EQ(Selected(w.TestWidgets().listVar), std::vector<int>{2});
}

// All three variables are copied in the private clipboard format; the expected size is checked as
// 4 + 3 * 2176 with three rows copied. They are then pasted into a new, empty formula model.
TEST_F(ListEditingTest, CopyPasteThroughTheClipboard) {
  auto& w = Open();
  w.OpenGivenFile(WriteModel("m.tsm", {"x", "y", "z"}, {{"f", "x+1"}}));
  w.show();
  TListEditing& e = Editing(w);
  w.TestWidgets().listVar->setFocus();
  w.TestWidgets().listVar->selectAll();
  e.TestWidgets().mitCopy->trigger();
  const QMimeData* clip = QGuiApplication::clipboard()->mimeData();
  ASSERT_TRUE(clip->hasFormat(PrivateClipboardFormat(1)));
  EXPECT_EQ(clip->data(PrivateClipboardFormat(1)).size(), 4 + 3 * 2176);
  w.NewModelOfType(TModelKind::Formula);
  w.ChangePanel(TPanel::Variables);
  w.TestWidgets().listVar->setFocus();
  // The pasted names come back with "1" appended (x1, y1, z1), and all pasted rows become the
  // selection.
  e.PasteClick(false);
  EXPECT_EQ(Names(w.TestWidgets().listVar), (std::vector<std::string>{"x1", "y1", "z1"}));
  EXPECT_EQ(Selected(w.TestWidgets().listVar), (std::vector<int>{0, 1, 2}));
  // Cut asks nothing for variables and can be undone.
  Select(w.TestWidgets().listVar, {1});
  e.TestWidgets().mitCut->trigger();
  EXPECT_EQ(Names(w.TestWidgets().listVar), (std::vector<std::string>{"x1", "z1"}));
  // Undo puts y1 back between x1 and z1.
  w.TestWidgets().mitUndo->trigger();
  EXPECT_EQ(Names(w.TestWidgets().listVar), (std::vector<std::string>{"x1", "y1", "z1"}));
  EXPECT_TRUE(f.prompt.shown.empty());
}

// The model is built in the engine directly: Normal variables n1 and n2, a uniform u1 at row 2,
// then n3. It is written to a file, and Init_data clears the engine so the window loads only what
// the file holds.
TEST_F(ListEditingTest, SelectionCommandsAndDeleteKey) {
  Init_data();
  for (const char* n : {"n1", "n2"}) AddVariable(n);
  TExtendedRandomVariable u = Normal("u1");
  u.distribution.distType = DistUniform;
  Create_TSMObject(ObjRandomVariable, &u);
  AddVariable("n3");
  Mark_AllTSMObjectsSelected(true);
  ASSERT_GT(WriteTSMFile(Path("m.tsm").c_str()), 0);
  Init_data();
  auto& w = Open();
  w.OpenGivenFile(Path("m.tsm"));
  w.show();
  TListEditing& e = Editing(w);
  // The current index is set on row 1, column 1, without touching the selection; selecting by the
  // same Distribution then gives rows 0, 1 and 3, the Normal ones.
  Select(w.TestWidgets().listVar, {1});
  w.TestWidgets().listVar->selectionModel()->setCurrentIndex(
      w.TestWidgets().listVar->model()->index(1, 1), QItemSelectionModel::NoUpdate);
  e.SelectSameValueClick(1);  // "Distribution": the Normal variables
  EXPECT_EQ(Selected(w.TestWidgets().listVar), (std::vector<int>{0, 1, 3}));
  // Inverting leaves only u1 at row 2, which the Delete key removes after the Yes answer; the
  // selection stays on row 2, now n3.
  e.TestWidgets().mitInvertSelection->trigger();
  EXPECT_EQ(Selected(w.TestWidgets().listVar), (std::vector<int>{2}));
  w.TestWidgets().listVar->setFocus();
  f.prompt.answers = {TAnswer::Yes};
  QTest::keyClick(w.TestWidgets().listVar, Qt::Key_Delete);
  EXPECT_EQ(f.prompt.shown.back().text, "Are you sure you want to delete random variable \"u1\"?");
  EXPECT_EQ(Names(w.TestWidgets().listVar), (std::vector<std::string>{"n1", "n2", "n3"}));
  EXPECT_EQ(Selected(w.TestWidgets().listVar), (std::vector<int>{2}));
}

TEST_F(ListEditingTest, AddBatchAndVerify) {
  auto& w = Open();
  w.NewModelOfType(TModelKind::Formula);
  w.ChangePanel(TPanel::Variables);
  TListEditing& e = Editing(w);
  // Two clicks on Add make V1 and V2 with default names.
  e.TestWidgets().butAdd[0]->click();
  e.TestWidgets().butAdd[0]->click();
  EXPECT_EQ(Names(w.TestWidgets().listVar), (std::vector<std::string>{"V1", "V2"}));
  // The fake batch dialog checks that it is offered the current name V2 and a maximum of 998 with
  // two variables present, then asks for two names from the pattern A*, whose star becomes 1 and
  // 2.
  e.BatchDialog = [](std::string& name, int& count, int maximum) {
    EXPECT_EQ(name, "V2");
    EXPECT_EQ(maximum, 998);
    name = "A*";
    count = 2;
    return true;
  };
  e.BatchCreateClick();
  EXPECT_EQ(Names(w.TestWidgets().listVar), (std::vector<std::string>{"V1", "V2", "A1", "A2"}));
  EXPECT_EQ(Selected(w.TestWidgets().listVar), (std::vector<int>{2, 3}));
  // Verify on the empty formula list reports success through the prompt.
  w.ChangePanel(TPanel::Formulas);
  e.TestWidgets().butVerify[1]->click();
  EXPECT_EQ(f.prompt.shown.back().text, "Formula/UDF check OK.");
}

// The sample file gives three names, a, b and y. The real selection dialog starts with all of them
// checked, b is unchecked, and only a and y become variables, both selected afterwards.
TEST_F(ListEditingTest, CreateFromSampleFileAsksForTheVariables) {
  const std::string sam = Path("s.sam");
  WriteText(sam, "2\na\nb\n1\ny\n1    ;* n\n1\n2\n3\n");
  auto& w = Open();
  w.NewModelOfType(TModelKind::Formula);
  w.ChangePanel(TPanel::Variables);
  TListEditing& e = Editing(w);
  QMenu* menu = e.TestWidgets().butBatch[0]->menu();
  ASSERT_TRUE(menu->actions().contains(e.TestWidgets().mitCreateFromSampleFile));
  // Emitting aboutToShow runs the menu's update: the item is enabled for this empty model and,
  // after the import, disabled.
  emit menu->aboutToShow();
  ASSERT_TRUE(e.TestWidgets().mitCreateFromSampleFile->isEnabled());
  // The real dialog, answered without waiting: "b" unchecked, then Select.
  std::vector<std::string> listed;
  std::vector<bool> checkedAtFirst;
  e.SampleSelectionDialog = [&](const std::vector<std::string>& names, std::vector<char>& checked) {
    TBatchSampleSelectionFrm dialog(&w);
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Select Sample Variables");
    dialog.AddSampleNames(names);
    for (int i = 0; i < dialog.lstSampleRandVars->count(); ++i) {
      listed.push_back(dialog.lstSampleRandVars->item(i)->text().toStdString());
      checkedAtFirst.push_back(dialog.lstSampleRandVars->item(i)->checkState() == Qt::Checked);
    }
    dialog.lstSampleRandVars->item(1)->setCheckState(Qt::Unchecked);
    QTest::mouseClick(dialog.btnSelect, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    checked = dialog.Selected();
    return true;
  };
  // The fake chooser answers the file dialog with the sample file.
  f.chooser.openAnswers = {{sam}};
  e.TestWidgets().mitCreateFromSampleFile->trigger();
  EXPECT_EQ(listed, (std::vector<std::string>{"a", "b", "y"}));
  EXPECT_EQ(checkedAtFirst, (std::vector<bool>{true, true, true}));
  EXPECT_EQ(Names(w.TestWidgets().listVar), (std::vector<std::string>{"a", "y"}));
  EXPECT_EQ(Selected(w.TestWidgets().listVar), (std::vector<int>{0, 1}));
  emit menu->aboutToShow();
  EXPECT_FALSE(e.TestWidgets().mitCreateFromSampleFile->isEnabled());

  // A selection dialog closed with Cancel reports Rejected.
  TBatchSampleSelectionFrm cancelled(&w);
  cancelled.AddSampleNames({"a"});
  QTest::mouseClick(cancelled.btnCancel, Qt::LeftButton);
  EXPECT_EQ(cancelled.result(), QDialog::Rejected);
}

// The model sits in a folder named a.tsm.d next to a sample file of the same base name. Tesvane is
// started from the program folder with the model's path ending in .sae as its only argument.
TEST_F(ListEditingTest, RunMenuStartsTheSiblingPrograms) {
  std::filesystem::create_directories(dir_ / "a.tsm.d");
  const std::string m = WriteModel("a.tsm.d/m.tsm", {"x"});
  WriteText(Path("a.tsm.d/m.sam"), "1\nx\n0\n1\n1\n");
  auto& w = Open();
  w.OpenGivenFile(m);
  test::FakeStarter starter;
  // Opening through the desktop is made to fail for the rest of the test.
  starter.openWorks = false;
  TLaunchCommands& e = *w.LaunchCommands();
  e.SetProgramStarter(&starter);
  w.ProgramFolder = "/prog/";
  e.TestWidgets().mitTesvane->trigger();
  ASSERT_EQ(starter.started.size(), 1u);
  EXPECT_EQ(starter.started[0].first, "/prog/tesvane");
  EXPECT_EQ(starter.started[0].second, std::vector<std::string>{Path("a.tsm.d/m.sae")});
  // With starting also failing, Tesplore's item can only report that the display program was not
  // found.
  starter.startWorks = false;
  e.TestWidgets().mitTesplore->trigger();
  // The user's sample file is never handed to the desktop.
  EXPECT_TRUE(starter.opened.empty());
  EXPECT_TRUE(f.prompt.shown.back().text.starts_with("Display program was not found."));
  // The help index has no way to open its file either, so it reports the file missing.
  e.TestWidgets().mitHelpIndex->trigger();
  EXPECT_EQ(f.prompt.shown.back().text,
            "TesmiraHelp.html file was not found or no application is installed to open it");
}

}  // namespace
}  // namespace tesmira::wb
