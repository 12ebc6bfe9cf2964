/*
 * Tests the formula frame inside the real main window. Each case writes a model with the variables
 * x and cost plus the given formulas, opens it, switches to the Formulas panel and clicks the
 * first row, so the frame shows that formula. Input reaches the frame's name edit, formula edit,
 * symbol list, popup and menus through QTest, and some cases call frame methods such as TextUndo,
 * CommitText, InsertSymbol and SetSymbolBits directly. Results are read back from the stored model
 * through FormulaText, the message label or its tooltip, the fake prompt, the settings file and
 * widget geometry.
 */
#include "formula_frame.h"

#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <fstream>

#include "fake_starter.h"
#include "launch_commands.h"
#include "list_editing.h"
#include "window_fixture.h"

namespace tesmira::wb {
namespace {

using test::WindowTest;

class FormulaFrameTest : public WindowTest {
 protected:
  // Looks the frame up by its object name and dereferences the result unchecked, so the window
  // must already have built a frame named "FormulaFrame".
  TFormula& Frame(TFrmTesmiraMain& w) { return *w.findChild<TFormula*>("FormulaFrame"); }
  TFrmTesmiraMain& OpenFormulas(const std::vector<std::pair<std::string, std::string>>& formulas) {
    // Active, as a user's window is: keys then go where the focus is,
    // whatever window an earlier case of this process left active.
    const std::string model = WriteModel("m.tsm", {"x", "cost"}, formulas);
    // EXPECT rather than ASSERT: a failed activation is reported, but the case still goes on with
    // the window.
    EXPECT_TRUE(OpenActive());
    auto& w = *win;
    w.OpenGivenFile(model);
    w.ChangePanel(TPanel::Formulas);
    QTableView* list = w.TestWidgets().listFor;
    // Clicks the centre of the first row's cell on the viewport, so the list's selection, and with
    // it the frame's formula, is set as a user's click would set it.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(0, 0)).center());
    return w;
  }
};

// Typing "abc" makes one undo step and the backspace a second one. The first undo brings back
// "abc", the second empties the edit, and a redo restores "abc".
TEST_F(FormulaFrameTest, TypingAndBackspaceAreTwoTextUndoSteps) {
  auto& w = OpenFormulas({{"f", ""}});
  TFormula& fr = Frame(w);
  EXPECT_EQ(fr.TestWidgets().edForName->text(), "f");
  EXPECT_EQ(fr.TestWidgets().lab7of9->text(), "1 of 1 total");
  fr.TestWidgets().richFormula->setFocus();
  QTest::keyClicks(fr.TestWidgets().richFormula, "abc");
  QTest::keyClick(fr.TestWidgets().richFormula, Qt::Key_Backspace);
  EXPECT_EQ(fr.TestWidgets().richFormula->text(), "ab");
  // TextUndo(true) undoes and TextUndo(false) redoes, as the expected texts below show.
  fr.TextUndo(true);
  EXPECT_EQ(fr.TestWidgets().richFormula->text(), "abc");
  fr.TextUndo(true);
  EXPECT_EQ(fr.TestWidgets().richFormula->text(), "");
  fr.TextUndo(false);
  EXPECT_EQ(fr.TestWidgets().richFormula->text(), "abc");
}

TEST_F(FormulaFrameTest, EnterCommitsAndAnOverlongTextIsNotStored) {
  auto& w = OpenFormulas({{"f", "1"}});
  TFormula& fr = Frame(w);
  fr.TestWidgets().richFormula->setFocus();
  fr.TestWidgets().richFormula->selectAll();
  QTest::keyClicks(fr.TestWidgets().richFormula, "x + 2");
  QTest::keyClick(fr.TestWidgets().richFormula, Qt::Key_Return);
  // The stored formula has its blanks dropped, so "x + 2" is kept as "x+2".
  EXPECT_EQ(FormulaText("f"), "x+2");
  EXPECT_EQ(fr.TestWidgets().richFormula->text(), "x + 2");  // the edit keeps the blanks typed
  // 300 characters make the message report 45 over, so the maximum length is 255. The commit is
  // refused and "x+2" stays stored, while the edit keeps the long text.
  const QString longText(300, '1');
  fr.TestWidgets().richFormula->setText(longText);
  // Marks the edit as changed, as typing would have done, before the commit is asked for directly.
  fr.TestWidgets().richFormula->setModified(true);
  fr.CommitText(false);
  EXPECT_EQ(FormulaText("f"), "x+2");
  EXPECT_TRUE(fr.TestWidgets().labMessage->text().startsWith(
      "Formula is 45 characters over the maximum length; 111"));
  EXPECT_EQ(fr.TestWidgets().richFormula->text(), longText);
  // Verify all still reports the check as OK after the refused commit.
  fr.TestWidgets().butVerifyAll->click();
  EXPECT_EQ(f.prompt.shown.back().text, "Formula/UDF check OK.");
}

TEST_F(FormulaFrameTest, SymbolAreaFiltersAndInserts) {
  auto& w = OpenFormulas({{"f", "x+1"}});
  TFormula& fr = Frame(w);
  // All turns every symbol kind on, so the filter runs over variables and functions alike: "co"
  // keeps the variable cost and cos() but drops ctg().
  fr.TestWidgets().butAll->click();
  QTest::keyClicks(fr.TestWidgets().edForFilter, "co");
  QStringList names;
  for (int i = 0; i < fr.TestWidgets().listForHelper->topLevelItemCount(); ++i)
    names << fr.TestWidgets().listForHelper->topLevelItem(i)->text(0);
  EXPECT_TRUE(names.contains("cost"));
  EXPECT_TRUE(names.contains("cos()"));
  EXPECT_FALSE(names.contains("ctg()"));
  // Shift wraps the selection in the function's brackets.
  fr.TestWidgets().richFormula->selectAll();
  // The second argument stands for Shift held, so the selected "x+1" goes inside the brackets and
  // the whole result stays selected.
  fr.InsertSymbol("SIN()", true);
  EXPECT_EQ(fr.TestWidgets().richFormula->text(), "SIN(x+1)");
  EXPECT_EQ(fr.TestWidgets().richFormula->selectedText(), "SIN(x+1)");
  // Each predefined word once in its Insert submenu.
  std::unique_ptr<QMenu> menu(fr.BuildInsertMenu(nullptr));
  QMenu* functions = nullptr;
  for (QAction* a : menu->actions())
    if (a->text() == "one-argument functions:") functions = a->menu();
  ASSERT_NE(functions, nullptr);
  QStringList words;
  for (QAction* a : functions->actions()) words << a->text();
  EXPECT_EQ(words.size(), 16);
  // removeDuplicates returns the number it removed, so 0 means each of the 16 words appears once.
  EXPECT_EQ(words.removeDuplicates(), 0);
}

TEST_F(FormulaFrameTest, F4OpensThePopupAndSpaceInserts) {
  auto& w = OpenFormulas({{"f", ""}});
  TFormula& fr = Frame(w);
  fr.TestWidgets().richFormula->setFocus();
  QTest::keyClick(fr.TestWidgets().richFormula, Qt::Key_F4);
  ASSERT_TRUE(fr.TestWidgets().popup->isVisible());
  // For an empty formula the popup lists 16 names.
  EXPECT_EQ(fr.TestWidgets().popup->list->count(), 16);
  // The first name is chosen as the popup opens: Space at once inserts it.
  const QString word = fr.TestWidgets().popup->list->item(0)->text();
  QTest::keyClick(fr.TestWidgets().popup->list, Qt::Key_Space);
  EXPECT_FALSE(fr.TestWidgets().popup->isVisible());
  EXPECT_EQ(fr.TestWidgets().richFormula->text(), word + " ");
  // Typing goes on after the word: the popup leaves nothing selected.
  EXPECT_EQ(fr.TestWidgets().richFormula->selectedText(), "");
  // The cursor stands after the word and its trailing space, e.g. at 5 for a four-letter word.
  EXPECT_EQ(fr.TestWidgets().richFormula->cursorPosition(), word.size() + 1);
  // Enter with nothing chosen only closes.
  QTest::keyClick(fr.TestWidgets().richFormula, Qt::Key_F2);
  fr.TestWidgets().popup->list->clearSelection();
  QTest::keyClick(fr.TestWidgets().popup->list, Qt::Key_Return);
  EXPECT_FALSE(fr.TestWidgets().popup->isVisible());
  EXPECT_EQ(fr.TestWidgets().richFormula->text(), word + " ");
}

// As a user writes: "exp(", F4, Down, Space, then "c": the second name
// stays whole and the c follows it.
TEST_F(FormulaFrameTest, ThePopupsWordIsKeptByTheNextKey) {
  auto& w = OpenFormulas({{"f", ""}});
  TFormula& fr = Frame(w);
  QLineEdit* edit = fr.TestWidgets().richFormula;
  edit->setFocus();
  QTest::keyClicks(edit, "exp(");
  QTest::keyClick(edit, Qt::Key_F4);
  ASSERT_TRUE(fr.TestWidgets().popup->isVisible());
  // Down moves to the second name. currentItem is read after the move, so word is the name that
  // Space inserts.
  QTest::keyClick(fr.TestWidgets().popup->list, Qt::Key_Down);
  const QString word = fr.TestWidgets().popup->list->currentItem()->text();
  QTest::keyClick(fr.TestWidgets().popup->list, Qt::Key_Space);
  // Space must hand focus back to the edit; otherwise the next key would go to the popup list
  // instead of following the word.
  ASSERT_EQ(QApplication::focusWidget(), edit);
  QTest::keyClicks(QApplication::focusWidget(), "c");
  EXPECT_EQ(edit->text(), "exp(" + word + " c");
}

TEST_F(FormulaFrameTest, RenameFromTheNameEdit) {
  // Renaming a to x is refused because x is already a variable of the model. Renaming it to b then
  // updates g: "a+sin(a)" becomes "b+sin(b)", and sin keeps its name because only the whole name a
  // is replaced.
  auto& w = OpenFormulas({{"a", "1"}, {"g", "a+sin(a)"}});
  TFormula& fr = Frame(w);
  fr.TestWidgets().edForName->setFocus();
  fr.TestWidgets().edForName->selectAll();
  QTest::keyClicks(fr.TestWidgets().edForName, "x");
  QTest::keyClick(fr.TestWidgets().edForName, Qt::Key_Return);
  EXPECT_EQ(fr.TestWidgets().labMessage->text(),
            "(Name not changed!): Function, variable or other object with the same name already "
            "exists");
  fr.TestWidgets().edForName->selectAll();
  QTest::keyClicks(fr.TestWidgets().edForName, "b");
  QTest::keyClick(fr.TestWidgets().edForName, Qt::Key_Return);
  EXPECT_EQ(FormulaText("g"), "b+sin(b)");
  EXPECT_EQ(fr.TestWidgets().labMessage->text(),
            "Name reference was updated in UDF(s) named: \"g\".");
}

// A message longer than its line (here the 40 formulas a rename reached)
// neither moves the splitter beside the list nor widens the frame.
TEST_F(FormulaFrameTest, ALongMessageKeepsTheSplitter) {
  std::vector<std::pair<std::string, std::string>> formulas{{"a", "1"}};
  // Forty formulas, formula_using_a_10 to formula_using_a_49, each refer to a, so renaming a lists
  // all forty names in a message longer than 255 characters.
  for (int i = 10; i < 50; ++i) formulas.push_back({"formula_using_a_" + std::to_string(i), "a+1"});
  auto& w = OpenFormulas(formulas);
  w.resize(800, 650);
  QApplication::processEvents();
  TFormula& fr = Frame(w);
  auto* splitter = w.findChild<QSplitter*>("splFor");
  ASSERT_NE(splitter, nullptr);
  const QList<int> sizes = splitter->sizes();
  const int height = fr.height();
  fr.TestWidgets().edForName->setFocus();
  fr.TestWidgets().edForName->selectAll();
  QTest::keyClicks(fr.TestWidgets().edForName, "b");
  QTest::keyClick(fr.TestWidgets().edForName, Qt::Key_Return);
  QApplication::processEvents();
  // The label may show a shortened text and carry the whole message in its tooltip; the tooltip is
  // read whenever it is set.
  const QString whole = fr.TestWidgets().labMessage->toolTip().isEmpty()
                            ? fr.TestWidgets().labMessage->text()
                            : fr.TestWidgets().labMessage->toolTip();
  EXPECT_GT(whole.size(), 255);
  EXPECT_TRUE(whole.startsWith("Name reference was updated in UDF(s) named: "))
      << whole.toStdString();
  // The splitter sizes and the frame height are compared with those taken before the rename, after
  // processEvents has let the layout react.
  EXPECT_EQ(splitter->sizes(), sizes);
  EXPECT_EQ(fr.height(), height);

  // A formula over the maximum length: the message quotes it, one word.
  fr.TestWidgets().richFormula->setFocus();
  fr.TestWidgets().richFormula->selectAll();
  // 300 digits form a single word that cannot wrap, which tests the layout harder than the rename
  // message.
  QTest::keyClicks(fr.TestWidgets().richFormula, QString(300, '1'));
  QTest::keyClick(fr.TestWidgets().richFormula, Qt::Key_Return);
  QApplication::processEvents();
  const QString over = fr.TestWidgets().labMessage->toolTip().isEmpty()
                           ? fr.TestWidgets().labMessage->text()
                           : fr.TestWidgets().labMessage->toolTip();
  EXPECT_TRUE(over.startsWith("Formula is 45 characters over the maximum length; 111"))
      << over.toStdString();
  EXPECT_EQ(splitter->sizes(), sizes);
  EXPECT_EQ(fr.height(), height);
}

// A formula over the maximum length left by a click on another formula:
// the red message and the warning leave the list and the editor where they
// were, at the window's default size and at 800 x 650.
TEST_F(FormulaFrameTest, AnOverlongFormulaLeftByAClickKeepsTheLayout) {
  std::vector<std::pair<std::string, std::string>> formulas;
  for (int i = 10; i < 30; ++i)
    formulas.push_back({"Kosten_der_Lagerhaltung_Regio_" + std::to_string(i), "1"});
  // An invalid QSize means the window keeps its default size; only the second round resizes it to
  // 800 x 650.
  for (const QSize size : {QSize(), QSize(800, 650)}) {
    auto& w = Open();
    w.OpenGivenFile(WriteModel("m.tsm", {"x"}, formulas));
    if (size.isValid()) w.resize(size);
    w.show();
    w.ChangePanel(TPanel::Formulas);
    QTableView* list = w.TestWidgets().listFor;
    ClickRow(list, "Kosten_der_Lagerhaltung_Regio_10");
    QApplication::processEvents();
    TFormula& fr = Frame(w);
    const QRect listPlace = list->geometry(), framePlace = fr.geometry(),
                symbolsPlace = fr.TestWidgets().listForHelper->geometry();
    QTest::mouseClick(fr.TestWidgets().richFormula, Qt::LeftButton);
    fr.TestWidgets().richFormula->selectAll();
    QTest::keyClicks(fr.TestWidgets().richFormula, QString(300, '1'));
    const std::string where = std::to_string(w.width()) + " x " + std::to_string(w.height());
    QRect listWarned, frameWarned, symbolsWarned;
    QString message;
    // The hook runs while the warning prompt is up, so the geometry and message are captured
    // during the warning, after processEvents has let the layout react to the red message.
    f.prompt.asking = [&] {
      QApplication::processEvents();
      listWarned = list->geometry();
      frameWarned = fr.geometry();
      symbolsWarned = fr.TestWidgets().listForHelper->geometry();
      message = fr.TestWidgets().labMessage->toolTip().isEmpty()
                    ? fr.TestWidgets().labMessage->text()
                    : fr.TestWidgets().labMessage->toolTip();
    };
    // Clicking another row leaves the overlong formula, and that brings up the warning that calls
    // the hook.
    ClickRow(list, "Kosten_der_Lagerhaltung_Regio_12");
    // Cleared so that no later prompt calls a hook that refers to this round's locals.
    f.prompt.asking = nullptr;
    EXPECT_TRUE(message.startsWith("Formula is 45 characters over the maximum length"))
        << where << ": " << message.toStdString();
    EXPECT_EQ(listWarned, listPlace) << where;
    EXPECT_EQ(frameWarned, framePlace) << where;
    EXPECT_EQ(symbolsWarned, symbolsPlace) << where;
    // Once the warning has closed, the list must still keep the place it had before the edit.
    QApplication::processEvents();
    EXPECT_EQ(list->geometry(), listPlace) << where;
  }
}

TEST_F(FormulaFrameTest, SymbolAreaSettingsAreReadAndWritten) {
  // Written before the window opens, so the frame reads it at start. Symb=8 gives the symbol bits,
  // SymbReport=1 shows the report column 1, and the sort keys give the "Name >" header.
  WriteText(Path("tesmira.INI"),
            "[ForWindow]\r\nSymb=8\r\nSymbSortAsc=1\r\nSymbSort=0\r\nSymbReport=1\r\n");
  auto& w = OpenFormulas({{"f", "1"}});
  TFormula& fr = Frame(w);
  EXPECT_EQ(fr.SymbolBits(), 8u);
  EXPECT_TRUE(fr.ReportStyle);
  EXPECT_FALSE(fr.TestWidgets().listForHelper->isColumnHidden(1));
  EXPECT_EQ(fr.TestWidgets().listForHelper->headerItem()->text(0), "Name >");
  // Adds bit 1 to the 8 read from the file, so 9 is written back as Symb=9.
  fr.TestWidgets().typeButtons[0]->click();                         // Random Variables
  const std::string width = "Split=" + std::to_string(fr.width());  // the frame's width
  // Destroying the window writes the settings. The frame's width must appear as Split= in the
  // [ForWindow] section or after it.
  win.reset();
  std::ifstream in(Path("tesmira.INI"));
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("Symb=9"), std::string::npos);
  EXPECT_NE(text.find("SymbReport=1"), std::string::npos);
  EXPECT_NE(text.substr(text.find("[ForWindow]")).find(width), std::string::npos);
}

TEST_F(FormulaFrameTest, SymbolPopupEditsAVariableAndOpensHelp) {
  auto& w = OpenFormulas({{"f", "1"}, {"g", "cost*2"}});
  // Row 1 is g, whose text names cost, and it is the origin of the jump made below.
  w.TestWidgets().listFor->selectRow(1);
  TFormula& fr = Frame(w);
  test::FakeStarter starter;
  TListEditing* editing = w.ListEditing();
  w.LaunchCommands()->SetProgramStarter(&starter);
  // An empty relative path makes the case's folder the program folder, and the help file is
  // written there.
  w.ProgramFolder = Path("");
  WriteText(Path("TesmiraHelp.html"), "<html></html>");
  // Finds the single item with that caption and emits aboutToShow, so the popup menu sets which of
  // its items are visible, as it does before opening.
  auto select = [&](const QString& caption) {
    const auto items = fr.TestWidgets().listForHelper->findItems(caption, Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1);
    fr.TestWidgets().listForHelper->setCurrentItem(items.front());
    emit fr.TestWidgets().popList->aboutToShow();
  };
  fr.SetSymbolBits(1 | 2);  // variables and one-argument functions
  select("cost");
  EXPECT_TRUE(fr.TestWidgets().mitVarEdit->isVisible());
  EXPECT_FALSE(fr.TestWidgets().mitSymbolHelp->isVisible());
  // Editing cost switches to the Variables panel with row 1 (cost, after x) selected and records
  // one jump whose origin is g.
  fr.TestWidgets().mitVarEdit->trigger();
  EXPECT_EQ(w.VisiblePanel(), TPanel::Variables);
  EXPECT_EQ(w.TestWidgets().listVar->selectionModel()->selectedRows().front().row(), 1);
  ASSERT_EQ(editing->Jumps().size(), 1u);
  EXPECT_EQ(editing->Jumps()[0].OriginName, "g");

  // Back returns to the formula the jump started from.
  auto* back = w.findChild<QPushButton*>("butBack");
  ASSERT_NE(back, nullptr);
  EXPECT_TRUE(back->isVisible());
  // Back undoes the jump: the Formulas panel returns with g selected, and the jump list is empty
  // again.
  back->click();
  EXPECT_EQ(w.VisiblePanel(), TPanel::Formulas);
  EXPECT_EQ(w.TestWidgets().listFor->selectionModel()->selectedRows().front().row(), 1);
  EXPECT_TRUE(editing->Jumps().empty());

  select("sin()");
  EXPECT_FALSE(fr.TestWidgets().mitVarEdit->isVisible());
  EXPECT_TRUE(fr.TestWidgets().mitSymbolHelp->isVisible());
  fr.TestWidgets().mitSymbolHelp->trigger();
  // For sin() the help opens at the anchor context20 through the fake starter, so no real program
  // is launched.
  EXPECT_EQ(starter.opened, std::vector<std::string>{Path("TesmiraHelp.html#context20")});
}

}  // namespace
}  // namespace tesmira::wb
