// What the user does in the lists and editors is kept in the model, or
// refused with a reason: renames reach the formula editor, undo gives back
// deleted tree nodes, invalid values are warned about, every saved model
// opens again, nothing is edited without a model.
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest/QTest>
#include <cstdlib>
#include <map>
#include <random>

#include "ascii_text.h"
#include "dependence_panel.h"
#include "dependence_tree.h"
#include "formula_frame.h"
#include "formula_frame_core.h"
#include "list_commands.h"
#include "list_editing.h"
#include "model_helpers.h"
#include "private_clipboard.h"
#include "tesmira/formula.h"
#include "variable_frame.h"
#include "window_fixture.h"

namespace tesmira::wb {
namespace {

class EditsKept : public test::WindowTest {
 protected:
  // The production part of the demo's model: unit_cost heads yield (-0.5)
  // and energy (0.3), energy heads failures (0.5); two formulas use price.
  std::string WriteSupplyModel() {
    Init_data();
    for (const char* n : {"demand", "price", "unit_cost", "yield", "energy", "failures"})
      AddVariable(n, 1);
    SyncNodes();
    const struct {
      const char *child, *parent;
      float rho;
    } links[] = {
        {"yield", "unit_cost", -0.5f}, {"energy", "unit_cost", 0.3f}, {"failures", "energy", 0.5f}};
    for (const auto& l : links) {
      EXPECT_TRUE(Attach(l.child, l.parent));
      Set_node_correlation_with_parent(Node(l.child), l.rho);
    }
    AddFormula("profit", "demand*(price-unit_cost/yield-energy)-100*failures");
    AddFormula("margin", "1-(unit_cost/yield+energy)/price");
    Mark_AllTSMObjectsSelected(true);
    const std::string path = Path("supply.tsm");
    EXPECT_GT(WriteTSMFile(path.c_str()), 0);
    Init_data();
    return path;
  }
  TFrmTesmiraMain& OpenSupply() {
    EXPECT_TRUE(OpenActive());
    win->OpenGivenFile(WriteSupplyModel());
    return *win;
  }
  TFormula& Formulas() { return *win->findChild<TFormula*>("FormulaFrame"); }
  TRandomVariablesForm& Variables() {
    return *win->findChild<TRandomVariablesForm*>("RandomVariablesForm");
  }
  void ClickTool(QAction* action) {
    QTest::mouseClick(win->TestWidgets().tbMain->widgetForAction(action), Qt::LeftButton);
  }
  // Clicks into the edit and types over its text; Enter when asked.
  static void TypeOver(QLineEdit* edit, const QString& text, bool enter) {
    QTest::mouseClick(edit, Qt::LeftButton);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty())
      QTest::keyClick(edit, Qt::Key_Delete);
    else
      QTest::keyClicks(edit, text);
    if (enter) QTest::keyClick(edit, Qt::Key_Return);
  }
  QStringList Symbols() {
    QStringList names;
    for (int i = 0; i < Formulas().TestWidgets().listForHelper->topLevelItemCount(); ++i)
      names << Formulas().TestWidgets().listForHelper->topLevelItem(i)->text(0);
    return names;
  }
  static double Param(const char* variable, int k) {
    double v = 0;
    std::memcpy(&v, &Fetch_extended_random_variable(0, variable)->distribution.u.params[k],
                sizeof v);
    return v;
  }
  static double Rho(const char* node) { return Get_node_correlation_with_parent(Node(node)); }
  void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key), modifiers);
  }
  // A click on the header of the list's "Name" column, and what it reads.
  void ClickNameHeader(QTableView* list) {
    QHeaderView* header = list->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(1) + 5, header->height() / 2));
  }
  static QString NameCaption(QTableView* list) {
    return list->horizontalHeader()->model()->headerData(1, Qt::Horizontal).toString();
  }
  static std::vector<std::string> Children(const char* parent) {
    std::vector<std::string> names;
    for (void* child : ChildNodes(Node(parent))) names.push_back(NodeObjectName(child));
    return names;
  }
  // Clicks the tree item that shows the name.
  void ClickTreeItem(const char* name) {
    QTreeWidget* tree = win->DependencePanel()->TestWidgets().treeDepends;
    const QList<QTreeWidgetItem*> items =
        tree->findItems(name, Qt::MatchContains | Qt::MatchRecursive);
    ASSERT_EQ(items.size(), 1) << name;
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                      tree->visualItemRect(items.front()).center());
  }
};

TEST_F(EditsKept, ARenameReachesTheFormulaEditorAndItsSymbols) {
  TFrmTesmiraMain& w = OpenSupply();
  ClickTool(w.TestWidgets().toolFun);
  ClickRow(w.TestWidgets().listFor, "profit");
  TFormula& fr = Formulas();
  EXPECT_EQ(fr.TestWidgets().richFormula->text(),
            "demand*(price-unit_cost/yield-energy)-100*failures");
  EXPECT_TRUE(Symbols().contains("price"));

  ClickTool(w.TestWidgets().toolVar);
  ClickRow(w.TestWidgets().listVar, "price");
  TypeOver(Variables().TestWidgets().edVarName, "sale price", true);
  // A message too long for its line is elided, whole in its tooltip.
  QLabel* message = Variables().TestWidgets().labMessage;
  EXPECT_EQ(message->toolTip().isEmpty() ? message->text() : message->toolTip(),
            "Name reference was updated in UDF(s) named: \"profit\", \"margin\".");

  ClickTool(w.TestWidgets().toolFun);
  EXPECT_EQ(fr.TestWidgets().richFormula->text(),
            "demand*(sale_price-unit_cost/yield-energy)-100*failures");
  EXPECT_TRUE(Symbols().contains("sale_price"));
  EXPECT_FALSE(Symbols().contains("price"));
  QTest::mouseClick(fr.TestWidgets().richFormula, Qt::LeftButton);
  QTest::keyClick(fr.TestWidgets().richFormula, Qt::Key_End);
  QTest::keyClicks(fr.TestWidgets().richFormula, "+1");
  QTest::keyClick(fr.TestWidgets().richFormula, Qt::Key_Return);
  EXPECT_EQ(FormulaText("profit"), "demand*(sale_price-unit_cost/yield-energy)-100*failures+1");

  // A new model: the symbols are the new model's (none), not the old ones.
  f.prompt.answers = {TAnswer::No};
  w.TestWidgets().mitNew->trigger();
  ClickTool(w.TestWidgets().toolFun);
  EXPECT_TRUE(Symbols().isEmpty());
}

TEST_F(EditsKept, UndoOfADeleteGivesTheTreeBackAndRedoTakesItAgain) {
  TFrmTesmiraMain& w = OpenSupply();
  ClickTool(w.TestWidgets().toolVar);
  ClickRow(w.TestWidgets().listVar, "energy");
  f.prompt.answers = {TAnswer::Yes};
  Key(Qt::Key_Delete);
  ASSERT_EQ(Variable_exists("energy"), 0);
  EXPECT_EQ(ParentOf("failures"), "unit_cost");
  auto tree = [&] {
    return std::vector<std::string>{ParentOf("energy"), ParentOf("failures"), ParentOf("yield")};
  };
  const std::vector<std::string> whole{"unit_cost", "energy", "unit_cost"};
  for (int round = 0; round < 2; ++round) {
    Key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_GT(Variable_exists("energy"), 0) << round;
    EXPECT_EQ(tree(), whole) << round;
    EXPECT_FLOAT_EQ(Rho("energy"), 0.3f);
    EXPECT_FLOAT_EQ(Rho("failures"), 0.5f);
    EXPECT_FLOAT_EQ(Rho("yield"), -0.5f);
    EXPECT_EQ(w.VisiblePanel(), TPanel::Variables);
    if (round == 1) break;
    Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Variable_exists("energy"), 0);
    EXPECT_EQ(ParentOf("failures"), "unit_cost");
    EXPECT_FLOAT_EQ(Rho("failures"), 0.5f);
  }
  // The window's tree shows energy under unit_cost again.
  ClickTool(w.TestWidgets().toolDep);
  QTreeWidget* treeView = w.DependencePanel()->TestWidgets().treeDepends;
  const QList<QTreeWidgetItem*> energy =
      treeView->findItems("energy", Qt::MatchContains | Qt::MatchRecursive);
  ASSERT_EQ(energy.size(), 1);
  ASSERT_NE(energy.front()->parent(), nullptr);
  EXPECT_TRUE(energy.front()->parent()->text(0).contains("unit_cost"));

  // Two selected, a parent and its child: both come back in their places.
  ClickTool(w.TestWidgets().toolVar);
  ClickRow(w.TestWidgets().listVar, "energy");
  QTest::mouseClick(
      w.TestWidgets().listVar->viewport(), Qt::LeftButton, Qt::ControlModifier,
      w.TestWidgets().listVar->visualRect(w.TestWidgets().listVar->model()->index(5, 1)).center());
  ASSERT_EQ(w.TestWidgets().listVar->selectionModel()->selectedRows().size(), 2);
  f.prompt.answers = {TAnswer::Yes};
  Key(Qt::Key_Delete);
  ASSERT_EQ(Variable_exists("failures"), 0);
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(tree(), whole);
  EXPECT_FLOAT_EQ(Rho("energy"), 0.3f);
  EXPECT_FLOAT_EQ(Rho("failures"), 0.5f);
}

// The demo's unit_cost heads the production tree: deleting it and undoing
// gives the whole tree back with its correlations, alone or selected with
// another variable; redo deletes it again.
TEST_F(EditsKept, UndoOfADeletedRootGivesTheWholeTreeBack) {
  TFrmTesmiraMain& w = OpenSupply();
  auto tree = [&] {
    return std::vector<std::string>{ParentOf("yield"), ParentOf("energy"), ParentOf("failures")};
  };
  const std::vector<std::string> whole{"unit_cost", "unit_cost", "energy"};
  auto expectWhole = [&](const char* when) {
    EXPECT_EQ(tree(), whole) << when;
    EXPECT_FLOAT_EQ(Rho("yield"), -0.5f) << when;
    EXPECT_FLOAT_EQ(Rho("energy"), 0.3f) << when;
    EXPECT_FLOAT_EQ(Rho("failures"), 0.5f) << when;
  };
  for (bool withDemand : {false, true}) {
    ClickTool(w.TestWidgets().toolVar);
    ClickRow(w.TestWidgets().listVar, "unit_cost");
    if (withDemand)
      QTest::mouseClick(w.TestWidgets().listVar->viewport(), Qt::LeftButton, Qt::ControlModifier,
                        w.TestWidgets()
                            .listVar->visualRect(w.TestWidgets().listVar->model()->index(0, 1))
                            .center());
    ASSERT_EQ(w.TestWidgets().listVar->selectionModel()->selectedRows().size(), withDemand ? 2 : 1);
    f.prompt.answers = {TAnswer::Yes};
    Key(Qt::Key_Delete);
    ASSERT_EQ(Variable_exists("unit_cost"), 0);
    // yield and energy lost their parent; energy keeps its child.
    EXPECT_EQ(tree(), (std::vector<std::string>{"", "", "energy"}));
    Key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_GT(Variable_exists("unit_cost"), 0);
    EXPECT_EQ(Variable_exists("demand") > 0, true);
    expectWhole("after undo");
    Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Variable_exists("unit_cost"), 0);
    EXPECT_EQ(tree(), (std::vector<std::string>{"", "", "energy"}));
    Key(Qt::Key_Z, Qt::ControlModifier);
    expectWhole("after undo, redo, undo");
  }
  // The window's tree shows yield and energy under unit_cost.
  ClickTool(w.TestWidgets().toolDep);
  QTreeWidget* treeView = w.DependencePanel()->TestWidgets().treeDepends;
  for (const char* child : {"yield", "energy"}) {
    const QList<QTreeWidgetItem*> items =
        treeView->findItems(child, Qt::MatchContains | Qt::MatchRecursive);
    ASSERT_EQ(items.size(), 1) << child;
    ASSERT_NE(items.front()->parent(), nullptr) << child;
    EXPECT_TRUE(items.front()->parent()->text(0).contains("unit_cost")) << child;
  }
}

// Renaming price in the editor rewrites profit and margin; Ctrl+Z gives
// back the name and the formulas as they were, Ctrl+Shift+Z the rename.
TEST_F(EditsKept, UndoOfARenameGivesTheFormulasBack) {
  TFrmTesmiraMain& w = OpenSupply();
  const std::vector<std::string> before{FormulaText("profit"), FormulaText("margin")};
  ClickTool(w.TestWidgets().toolVar);
  ClickRow(w.TestWidgets().listVar, "price");
  TypeOver(Variables().TestWidgets().edVarName, "sale price", true);
  ASSERT_GT(Variable_exists("sale_price"), 0);
  const std::vector<std::string> renamed{FormulaText("profit"), FormulaText("margin")};
  ASSERT_EQ(renamed[1], "1-(unit_cost/yield+energy)/sale_price");
  ClickRow(w.TestWidgets().listVar, "demand");
  for (int round = 0; round < 2; ++round) {
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_GT(Variable_exists("price"), 0);
    EXPECT_EQ((std::vector<std::string>{FormulaText("profit"), FormulaText("margin")}), before);
    std::string message;
    for (int row : {0, 1})
      EXPECT_TRUE(VerifyFormulaText(row, FormulaText(row == 0 ? "profit" : "margin"), message))
          << message;
    Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_GT(Variable_exists("sale_price"), 0);
    EXPECT_EQ((std::vector<std::string>{FormulaText("profit"), FormulaText("margin")}), renamed);
  }
  // The formula editor shows the text the model holds.
  Key(Qt::Key_Z, Qt::ControlModifier);
  ClickTool(w.TestWidgets().toolFun);
  ClickRow(w.TestWidgets().listFor, "margin");
  EXPECT_EQ(Formulas().TestWidgets().richFormula->text().toStdString(), before[1]);
}

// Undo and redo of a rename, made in the editor or in the list (F2), keep
// the renamed object selected and shown under the name it has at each step.
TEST_F(EditsKept, UndoAndRedoOfARenameKeepTheObjectShown) {
  for (const bool formula : {false, true})
    for (const bool inList : {false, true}) {
      SCOPED_TRACE(std::string(formula ? "formula" : "variable") + (inList ? " list" : " editor"));
      TFrmTesmiraMain& w = OpenSupply();
      const QString from = formula ? "margin" : "price";
      QTableView* list = formula ? w.TestWidgets().listFor : w.TestWidgets().listVar;
      QLineEdit* name =
          formula ? Formulas().TestWidgets().edForName : Variables().TestWidgets().edVarName;
      ClickTool(formula ? w.TestWidgets().toolFun : w.TestWidgets().toolVar);
      ClickRow(list, from);
      if (inList) {
        QTest::keyClick(list, Qt::Key_F2);
        auto* ed = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(ed, nullptr);
        QTest::keyClick(ed, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(ed, "renamed");
        QTest::keyClick(ed, Qt::Key_Return);
      } else {
        TypeOver(name, "renamed", true);
      }
      ASSERT_EQ(name->text(), "renamed");
      ClickRow(list, "renamed");  // the keys go to the list
      for (const char* step : {"undo", "redo", "undo", "redo"}) {
        SCOPED_TRACE(step);
        const bool undo = std::string(step) == "undo";
        Key(Qt::Key_Z, undo ? Qt::ControlModifier : Qt::ControlModifier | Qt::ShiftModifier);
        const QString expected = undo ? from : "renamed";
        EXPECT_EQ(name->text(), expected);
        const QModelIndexList rows = list->selectionModel()->selectedRows();
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(list->model()->index(rows.front().row(), 1).data().toString(), expected);
        EXPECT_EQ(list->selectionModel()->currentIndex().row(), rows.front().row());
        if (!formula) {
          EXPECT_NE(Variables().TestWidgets().labMessage->text(), "No variable selected");
        }
      }
      w.Workbench().Modified = false;
    }
}

// The lists' sort state is the model's: after File > Open and File > New the
// lists are not sorted and carry no mark; "Restore natural order" keeps the
// opened model's order, and Save writes it.
TEST_F(EditsKept, AnOpenedModelIsUnsortedAndKeepsItsOwnOrder) {
  const std::string other = WriteModel("other.tsm", {"zeta", "alpha", "mid"});
  TFrmTesmiraMain& w = OpenSupply();
  ClickTool(w.TestWidgets().toolVar);
  QTableView* list = w.TestWidgets().listVar;
  auto* natural = w.findChild<QToolButton*>("butVarNaturalOrder");
  ClickNameHeader(list);
  ASSERT_EQ(NameCaption(list), "Name <");
  ASSERT_EQ(Names(list), (std::vector<std::string>{"demand", "energy", "failures", "price",
                                                   "unit_cost", "yield"}));

  f.chooser.openAnswers = {{other}};
  w.TestWidgets().mitOpen->trigger();
  ASSERT_EQ(w.Workbench().CurrentFileName, other);
  const std::vector<std::string> own{"zeta", "alpha", "mid"};
  EXPECT_EQ(NameCaption(list), "Name");
  EXPECT_EQ(Names(list), own);
  QTest::mouseClick(natural, Qt::LeftButton);
  EXPECT_EQ(Names(list), own);
  ClickNameHeader(list);
  ClickNameHeader(list);
  EXPECT_EQ(NameCaption(list), "Name >");
  QTest::mouseClick(natural, Qt::LeftButton);
  EXPECT_EQ(Names(list), own);
  EXPECT_EQ(NameCaption(list), "Name");

  // An edit and Save write the model's own order.
  QTest::mouseClick(w.findChild<QToolButton*>("butVarAdd"), Qt::LeftButton);
  ClickTool(w.TestWidgets().toolSave);
  EXPECT_FALSE(w.Workbench().Modified);
  w.OpenGivenFile(other);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"zeta", "alpha", "mid", "V1"}));

  // A new model is not sorted either.
  ClickNameHeader(list);
  ASSERT_EQ(NameCaption(list), "Name <");
  w.TestWidgets().mitNew->trigger();
  EXPECT_EQ(NameCaption(list), "Name");
  EXPECT_EQ(w.Workbench().ListSort[0].Column, -1);
}

// Add makes a variable of the distribution the editor's box shows; only a
// box showing the first (Constant) gives a Constant, and a new model's
// first variable is Uniform.
TEST_F(EditsKept, AddKeepsTheDistributionTheBoxShows) {
  TFrmTesmiraMain& w = OpenSupply();
  ClickTool(w.TestWidgets().toolVar);
  QTableView* list = w.TestWidgets().listVar;
  QComboBox* box = Variables().TestWidgets().cbxDistribution;
  auto* add = w.findChild<QToolButton*>("butVarAdd");
  auto lastType = [&] {
    const std::string last = Names(list).back();
    return static_cast<int>(Fetch_extended_random_variable(0, last.c_str())->distribution.distType);
  };
  // The user sets the shown variable's type in the box, then adds.
  auto choose = [&](int type) {
    QTest::mouseClick(box, Qt::LeftButton);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    const int index = DistributionIndex(type);
    while (box->currentIndex() < index) QTest::keyClick(box, Qt::Key_Down);
    while (box->currentIndex() > index) QTest::keyClick(box, Qt::Key_Up);
  };
  ClickRow(list, "price");
  ASSERT_EQ(box->currentIndex(), DistributionIndex(DistNormal));
  QTest::mouseClick(add, Qt::LeftButton);
  EXPECT_EQ(lastType(), DistNormal);
  const struct {
    int shown, added;
  } cases[] = {
      {DistLogNormal, DistLogNormal}, {DistUniform, DistUniform}, {DistConstant, DistConstant}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    ClickRow(list, "demand");
    choose(c.shown);
    ASSERT_EQ(Fetch_extended_random_variable(0, "demand")->distribution.distType, c.shown);
    QTest::mouseClick(add, Qt::LeftButton);
    EXPECT_EQ(lastType(), c.added);
    EXPECT_EQ(box->currentIndex(), DistributionIndex(c.added));  // the new one is shown
  }
  f.prompt.answers = {TAnswer::No};
  w.TestWidgets().mitNew->trigger();
  ClickTool(w.TestWidgets().toolVar);
  QTest::mouseClick(add, Qt::LeftButton);
  EXPECT_EQ(lastType(), DistUniform);
}

// Names the formulas cannot read are refused where they are typed or
// pasted, naming the letters; a name in any letters is read, and every
// rename reaches it.
TEST_F(EditsKept, NamesAreOnesTheFormulasCanRead) {
  TFrmTesmiraMain& w = OpenSupply();
  const std::string profit = FormulaText("profit");
  ClickTool(w.TestWidgets().toolVar);
  QTableView* list = w.TestWidgets().listVar;
  ClickRow(list, "price");
  TRandomVariablesForm& vf = Variables();
  TypeOver(vf.TestWidgets().edVarName, "q\"u'ote", true);
  EXPECT_EQ(vf.TestWidgets().labMessage->text(),
            "(Name not changed!): A name cannot hold \"\"\" or \"'\"");
  EXPECT_GT(Variable_exists("price"), 0);
  EXPECT_EQ(FormulaText("profit"), profit);
  // In the list (F2) too.
  ClickRow(list, "price");
  QTest::keyClick(list, Qt::Key_F2);
  auto* ed = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  ASSERT_NE(ed, nullptr);
  QTest::keyClick(ed, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(ed, "pr-ice");
  QTest::keyClick(ed, Qt::Key_Return);
  EXPECT_EQ(f.prompt.Texts().back(), "(Name not changed!): A name cannot hold \"-\"");
  EXPECT_GT(Variable_exists("price"), 0);

  // Letters outside ASCII: renamed there and back, profit follows.
  ClickRow(list, "price");
  TypeOver(vf.TestWidgets().edVarName, "pr", false);
  QTest::sendKeyEvent(QTest::Click, vf.TestWidgets().edVarName, Qt::Key_unknown,
                      QString::fromUtf8("\u00e9"), Qt::NoModifier);
  QTest::keyClicks(vf.TestWidgets().edVarName, "is");
  QTest::keyClick(vf.TestWidgets().edVarName, Qt::Key_Return);
  ASSERT_GT(Variable_exists("pr\x82is"), 0);
  ClickRow(list, QString::fromUtf8("pr\u00e9is"));
  TypeOver(vf.TestWidgets().edVarName, "price", true);
  EXPECT_EQ(FormulaText("profit"), profit);
  ClickTool(w.TestWidgets().toolFun);
  f.prompt.shown.clear();
  QTest::mouseClick(w.findChild<QToolButton*>("butVerifyAll"), Qt::LeftButton);
  EXPECT_EQ(f.prompt.Texts(), (std::vector<std::string>{"Formula/UDF check OK."}));

  // A copied block whose name another program wrote as pr/ce.
  ClickTool(w.TestWidgets().toolVar);
  ClickRow(list, "price");
  Key(Qt::Key_C, Qt::ControlModifier);
  const QString format = PrivateClipboardFormat(ObjRandomVariable);
  QByteArray block = QGuiApplication::clipboard()->mimeData()->data(format);
  ASSERT_EQ(block.size(), 4 + 2176);
  block[5 + 2] = '/';  // "price" -> "pr/ce"
  auto* data = new QMimeData;
  data->setData(format, block);
  QGuiApplication::clipboard()->setMimeData(data);
  const std::vector<std::string> before = Names(list);
  Key(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(f.prompt.Texts().back(), "(Name not changed!): A name cannot hold \"/\"");
  EXPECT_EQ(Names(list), before);
}

// Undo of a deleted root gives its children back in their order, through
// the list's Delete and through the tree's Remove Node; the structure keeps
// its name.
TEST_F(EditsKept, UndoKeepsATreesChildrenInTheirOrder) {
  TFrmTesmiraMain& w = OpenSupply();
  const std::vector<std::string> children{"yield", "energy"};
  ASSERT_EQ(Children("unit_cost"), children);
  ClickTool(w.TestWidgets().toolDep);
  ClickTreeItem("unit_cost");
  const QString structure = w.DependencePanel()->TestWidgets().edDepName->text();

  ClickTool(w.TestWidgets().toolVar);
  ClickRow(w.TestWidgets().listVar, "unit_cost");
  f.prompt.answers = {TAnswer::Yes};
  Key(Qt::Key_Delete);
  ASSERT_EQ(Variable_exists("unit_cost"), 0);
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Children("unit_cost"), children);
  Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Children("unit_cost"), children);
  ClickTool(w.TestWidgets().toolDep);
  ClickTreeItem("unit_cost");
  EXPECT_EQ(w.DependencePanel()->TestWidgets().edDepName->text(), structure);

  // Remove Node of the tree's pop-up on the root.
  w.DependencePanel()->TestWidgets().mitRemoveNode->trigger();
  ASSERT_EQ(ParentOf("yield"), "");
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Children("unit_cost"), children);
  EXPECT_EQ(Children("energy"), std::vector<std::string>{"failures"});
}

// Undo and Redo of a variable's rename, which rewrote formulas, leave the
// formula list with its selection: the Formulas panel shows a formula.
TEST_F(EditsKept, AfterUndoOfARenameTheFormulasPanelShowsAFormula) {
  TFrmTesmiraMain& w = OpenSupply();
  ClickTool(w.TestWidgets().toolFun);
  ClickRow(w.TestWidgets().listFor, "margin");
  ClickTool(w.TestWidgets().toolVar);
  ClickRow(w.TestWidgets().listVar, "price");
  TypeOver(Variables().TestWidgets().edVarName, "sale price", true);
  ASSERT_GT(Variable_exists("sale_price"), 0);
  for (const bool undo : {true, false}) {
    SCOPED_TRACE(undo ? "undo" : "redo");
    ClickRow(w.TestWidgets().listVar, "demand");
    Key(Qt::Key_Z, undo ? Qt::ControlModifier : Qt::ControlModifier | Qt::ShiftModifier);
    ClickTool(w.TestWidgets().toolFun);
    const QModelIndexList rows = w.TestWidgets().listFor->selectionModel()->selectedRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.front().siblingAtColumn(1).data().toString(), "margin");
    EXPECT_EQ(Formulas().TestWidgets().edForName->text(), "margin");
    ClickTool(w.TestWidgets().toolVar);
  }
}

TEST_F(EditsKept, AnInvalidValueOrNameIsNeverDroppedInSilence) {
  TFrmTesmiraMain& w = OpenSupply();
  ClickTool(w.TestWidgets().toolVar);
  ClickRow(w.TestWidgets().listVar, "price");
  TRandomVariablesForm& vf = Variables();
  TypeOver(vf.TestWidgets().cells[0][1], "-1", false);  // sigma, left by clicking another variable
  f.prompt.shown.clear();
  ClickRow(w.TestWidgets().listVar, "demand");
  EXPECT_EQ(f.prompt.Texts(),
            (std::vector<std::string>{"The data for the variable \"price\" in the Parameters "
                                      "column is invalid and will be ignored!"}));
  EXPECT_EQ(Param("price", 1), 1);
  EXPECT_EQ(vf.TestWidgets().edVarName->text(),
            "demand");  // the click still shows the pressed variable

  // An empty name is refused with a reason; a name refused before and taken
  // afterwards is no longer red.
  TypeOver(vf.TestWidgets().edVarName, "", true);
  EXPECT_EQ(vf.TestWidgets().labMessage->text(), kEmptyNameMessage);
  EXPECT_EQ(vf.TestWidgets().edVarName->text(), "demand");
  EXPECT_GT(Variable_exists("demand"), 0);
  TypeOver(vf.TestWidgets().edVarName, "price", true);
  EXPECT_EQ(vf.TestWidgets().edVarName->palette().color(QPalette::Text), QColor(255, 0, 0));
  TypeOver(vf.TestWidgets().edVarName, "orders", true);
  EXPECT_GT(Variable_exists("orders"), 0);
  EXPECT_NE(vf.TestWidgets().edVarName->palette().color(QPalette::Text), QColor(255, 0, 0));

  // A formula text over the maximum length, left by clicking another formula.
  ClickTool(w.TestWidgets().toolFun);
  ClickRow(w.TestWidgets().listFor, "margin");
  TFormula& ff = Formulas();
  const std::string before = FormulaText("margin");
  TypeOver(ff.TestWidgets().richFormula, QString(300, '1'), false);
  f.prompt.shown.clear();
  ClickRow(w.TestWidgets().listFor, "profit");
  EXPECT_EQ(f.prompt.Texts(), (std::vector<std::string>{"The formula \"margin\" is invalid!"}));
  EXPECT_EQ(FormulaText("margin"), before);
  EXPECT_EQ(ff.TestWidgets().edForName->text(), "profit");
  TypeOver(ff.TestWidgets().edForName, " ", true);
  EXPECT_EQ(ff.TestWidgets().labMessage->text(), kEmptyNameMessage);
  EXPECT_EQ(ff.TestWidgets().edForName->text(), "profit");
}

// The texts the editors and prompts show name what they speak of: a
// Discrete column by its contents, a renamed object by the name stored, a
// model never saved without an empty name.
TEST_F(EditsKept, TextsNameWhatTheySpeakOf) {
  TFrmTesmiraMain& w = OpenSupply();
  ClickTool(w.TestWidgets().toolVar);
  ClickRow(w.TestWidgets().listVar, "price");
  TRandomVariablesForm& vf = Variables();
  // Down the types to the last, Discrete.
  while (vf.TestWidgets().cbxDistribution->currentIndex() < DistributionIndex(DistDiscrete))
    QTest::keyClick(vf.TestWidgets().cbxDistribution, Qt::Key_Down);
  ASSERT_EQ(Fetch_extended_random_variable(0, "price")->distribution.distType, DistDiscrete);
  TypeOver(vf.TestWidgets().cells[0][0], "abc", false);
  f.prompt.shown.clear();
  ClickRow(w.TestWidgets().listVar, "demand");
  EXPECT_EQ(f.prompt.Texts(), (std::vector<std::string>{"The data for the variable \"price\" in "
                                                        "the Value column is invalid and will be "
                                                        "ignored!"}));
  ClickRow(w.TestWidgets().listVar, "price");
  TypeOver(vf.TestWidgets().cells[1][0], "x", false);
  QTest::mouseClick(vf.TestWidgets().updates[1], Qt::LeftButton);
  EXPECT_EQ(vf.TestWidgets().labMessage->toolTip().isEmpty()
                ? vf.TestWidgets().labMessage->text()
                : vf.TestWidgets().labMessage->toolTip(),
            "Error in the Probability column: \"x\" is not a number (data not updated!)");

  // Blanks typed in a name are stored as underscores, and the name box shows
  // the name stored.
  TypeOver(vf.TestWidgets().edVarName, "sale price", true);
  EXPECT_EQ(vf.TestWidgets().edVarName->text(), "sale_price");
  TypeOver(vf.TestWidgets().edVarName, "sale price", true);  // the same name again
  EXPECT_EQ(vf.TestWidgets().edVarName->text(), "sale_price");
  ClickTool(w.TestWidgets().toolFun);
  ClickRow(w.TestWidgets().listFor, "margin");
  TFormula& ff = Formulas();
  TypeOver(ff.TestWidgets().edForName, "lag two", true);
  EXPECT_EQ(FormulaText("lag_two"), "1-(unit_cost/yield+energy)/sale_price");
  EXPECT_EQ(ff.TestWidgets().edForName->text(), "lag_two");
  TypeOver(ff.TestWidgets().edForName, "lag two", true);
  EXPECT_EQ(ff.TestWidgets().edForName->text(), "lag_two");

  // A model never saved.
  f.prompt.answers = {TAnswer::No};
  w.TestWidgets().mitNew->trigger();
  ClickTool(w.TestWidgets().toolVar);
  QTest::mouseClick(w.findChild<QToolButton*>("butVarAdd"), Qt::LeftButton);
  ASSERT_TRUE(w.Workbench().Modified);
  ASSERT_TRUE(w.Workbench().CurrentFileName.empty());
  f.prompt.shown.clear();
  f.prompt.answers = {TAnswer::Cancel};
  w.TestWidgets().mitNew->trigger();
  EXPECT_EQ(f.prompt.Texts(), (std::vector<std::string>{"The contents of the model file has been "
                                                        "changed. Do you want to save the file?"}));
}

// A name typed with letters no name may hold is refused where it is typed,
// with the letters named; the model keeps its names.
TEST_F(EditsKept, ANameWithRefusedLettersIsRefusedWhereItIsTyped) {
  TFrmTesmiraMain& w = OpenSupply();
  ClickTool(w.TestWidgets().toolVar);
  ClickRow(w.TestWidgets().listVar, "demand");
  TRandomVariablesForm& vf = Variables();
  TypeOver(vf.TestWidgets().edVarName, "dem/and", true);
  EXPECT_EQ(vf.TestWidgets().labMessage->text(), "(Name not changed!): A name cannot hold \"/\"");
  EXPECT_EQ(vf.TestWidgets().edVarName->palette().color(QPalette::Text), QColor(255, 0, 0));
  TypeOver(vf.TestWidgets().edVarName, "dem\\and", true);
  EXPECT_EQ(vf.TestWidgets().labMessage->text(), "(Name not changed!): A name cannot hold \"\\\"");
  EXPECT_GT(Variable_exists("demand"), 0);
  ClickTool(w.TestWidgets().toolFun);
  ClickRow(w.TestWidgets().listFor, "margin");
  TFormula& ff = Formulas();
  TypeOver(ff.TestWidgets().edForName, "../x", true);
  EXPECT_EQ(ff.TestWidgets().labMessage->text(),
            "(Name not changed!): A name cannot hold \".\" or \"/\"");
  EXPECT_GT(UDF_exists("margin"), 0);
}

TEST_F(EditsKept, EmptyAndLinkOnlyModelsAreSavedAndOpenAgain) {
  ASSERT_TRUE(OpenActive());
  TFrmTesmiraMain& w = *win;
  const std::string library = WriteModel("lib.tsm", {"shared"});
  w.TestWidgets().mitNew->trigger();
  const std::string empty = Path("emptymodel.tsm");
  f.chooser.saveAnswers = {empty};
  w.TestWidgets().mitSaveAs->trigger();
  EXPECT_TRUE(f.prompt.shown.empty()) << f.prompt.shown.front().text;
  EXPECT_EQ(w.Workbench().CurrentFileName, empty);
  EXPECT_FALSE(w.Workbench().Modified);

  // Linking marks the model changed: Save is offered and the linked file is
  // a recent file.
  f.chooser.openAnswers = {{library}};
  w.TestWidgets().mitLink->trigger();
  EXPECT_TRUE(w.Workbench().Modified);
  EXPECT_TRUE(w.TestWidgets().toolSave->isEnabled());
  EXPECT_EQ(w.Settings().Mru[0], library);
  QTest::mouseClick(w.TestWidgets().tbMain->widgetForAction(w.TestWidgets().toolSave),
                    Qt::LeftButton);
  EXPECT_TRUE(f.prompt.shown.empty()) << f.prompt.shown.front().text;
  EXPECT_FALSE(w.Workbench().Modified);

  w.OpenGivenFile(library);
  f.chooser.openAnswers = {{empty}};
  w.TestWidgets().mitOpen->trigger();
  EXPECT_TRUE(f.prompt.shown.empty()) << f.prompt.shown.front().text;
  EXPECT_EQ(w.Workbench().CurrentFileName, empty);
  EXPECT_TRUE(w.Workbench().FileOpen);
  EXPECT_EQ(GetLinkedFilesNumber(), 1);
  EXPECT_EQ(Names(w.TestWidgets().listVar), (std::vector<std::string>{"shared"}));

  // A model with nothing at all opens again too.
  w.TestWidgets().mitNew->trigger();
  const std::string nothing = Path("nothing.tsm");
  f.chooser.saveAnswers = {nothing};
  w.TestWidgets().mitSaveAs->trigger();
  f.chooser.openAnswers = {{nothing}};
  w.TestWidgets().mitOpen->trigger();
  EXPECT_TRUE(f.prompt.shown.empty()) << f.prompt.shown.front().text;
  EXPECT_EQ(w.Workbench().CurrentFileName, nothing);
  EXPECT_TRUE(w.Workbench().FileOpen);
}

TEST_F(EditsKept, AfterAFailedOpenNothingTakesInput) {
  TFrmTesmiraMain& w = OpenSupply();
  ClickTool(w.TestWidgets().toolFun);
  const std::string bad = Path("bad.tsm");
  WriteText(bad, "not a model");
  f.chooser.openAnswers = {{bad}};
  w.TestWidgets().mitOpen->trigger();
  ASSERT_FALSE(w.Workbench().FileOpen);
  EXPECT_TRUE(w.windowTitle().endsWith(" - no file"));
  EXPECT_FALSE(w.TestWidgets().listFor->isVisible());
  EXPECT_FALSE(Formulas().isEnabled());
  w.ChangePanel(TPanel::Formulas);
  EXPECT_EQ(Get_TSMObjectsNumber(ObjFormula), 0);
  EXPECT_FALSE(w.Workbench().Modified);
}

TEST_F(EditsKept, RenameAndCorrelationKeysActOnlyOnTheShownDependencePanel) {
  TFrmTesmiraMain& w = OpenSupply();
  TDependencePanel* panel = w.DependencePanel();
  ClickTool(w.TestWidgets().toolDep);
  QTreeWidget* tree = panel->TestWidgets().treeDepends;
  const QList<QTreeWidgetItem*> energy =
      tree->findItems("energy", Qt::MatchContains | Qt::MatchRecursive);
  ASSERT_EQ(energy.size(), 1);
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(energy[0]).center());
  panel->UpdateMenuItems();
  EXPECT_TRUE(panel->TestWidgets().mitDepSetCorrelation->isEnabled());

  ClickTool(w.TestWidgets().toolVar);
  EXPECT_FALSE(panel->TestWidgets().mitDepRename->isEnabled());
  EXPECT_FALSE(panel->TestWidgets().mitDepSetCorrelation->isEnabled());
  ClickRow(w.TestWidgets().listVar, "demand");
  Key(Qt::Key_F3);
  EXPECT_EQ(QApplication::focusWidget(), w.TestWidgets().listVar);
  EXPECT_EQ(w.VisiblePanel(), TPanel::Variables);
}

TEST_F(EditsKept, EditOfALinkedObjectInANeverSavedModelSavesFirst) {
  ASSERT_TRUE(OpenActive());
  TFrmTesmiraMain& w = *win;
  const std::string library = WriteModel("lib.tsm", {"shared"});
  w.TestWidgets().mitNew->trigger();
  f.chooser.openAnswers = {{library}};
  w.TestWidgets().mitLink->trigger();
  ClickTool(w.TestWidgets().toolVar);
  ClickRow(w.TestWidgets().listVar, "shared");
  auto* edit = w.TestWidgets().formButtonsBar->findChild<QPushButton*>("butEdit");
  ASSERT_TRUE(edit && edit->isVisible());
  TListEditing& editing = *w.findChild<TListEditing*>("ListEditing");

  f.prompt.answers = {TAnswer::No};
  QTest::mouseClick(edit, Qt::LeftButton);
  ASSERT_FALSE(f.prompt.shown.empty());
  EXPECT_EQ(f.prompt.shown.back().text,
            "The model must be saved before the linked file lib.tsm is opened. Save it now?");
  EXPECT_TRUE(editing.Jumps().empty());
  EXPECT_TRUE(w.Workbench().CurrentFileName.empty());

  const std::string own = Path("own.tsm");
  f.prompt.answers = {TAnswer::Yes};
  f.chooser.saveAnswers = {own};
  QTest::mouseClick(edit, Qt::LeftButton);
  EXPECT_EQ(w.Workbench().CurrentFileName, library);
  ASSERT_EQ(editing.Jumps().size(), 1u);
  EXPECT_EQ(editing.Jumps().back().ReturnFile, own);
  editing.NavigateBack();
  EXPECT_EQ(w.Workbench().CurrentFileName, own);
  EXPECT_EQ(GetLinkedFilesNumber(), 1);
}

TEST_F(EditsKept, UndoCaptionsAndSelectionAfterUndo) {
  TFrmTesmiraMain& w = OpenSupply();
  ClickTool(w.TestWidgets().toolVar);
  ClickRow(w.TestWidgets().listVar, "price");
  TypeOver(Variables().TestWidgets().cells[0][1], "2", true);
  EXPECT_EQ(Param("price", 1), 2);
  EXPECT_EQ(w.Workbench().Undo.ActionCaption(true), "Distribution Type");

  ClickTool(w.TestWidgets().toolFun);
  ClickRow(w.TestWidgets().listFor, "margin");
  TFormula& fr = Formulas();
  TypeOver(fr.TestWidgets().edForName, "gain", true);
  ASSERT_GT(UDF_exists("gain"), 0);
  ClickRow(w.TestWidgets().listFor, "gain");
  Key(Qt::Key_Z, Qt::ControlModifier);
  ASSERT_GT(UDF_exists("margin"), 0);
  const QModelIndexList selected = w.TestWidgets().listFor->selectionModel()->selectedRows();
  ASSERT_EQ(selected.size(), 1);
  EXPECT_EQ(selected.front().siblingAtColumn(1).data().toString(), "margin");
  EXPECT_TRUE(fr.isEnabled());
  EXPECT_EQ(fr.TestWidgets().edForName->text(), "margin");

  // The empty formula of a new model is selected, as Add selects it.
  f.prompt.answers = {TAnswer::No};
  w.TestWidgets().mitNew->trigger();
  ClickTool(w.TestWidgets().toolFun);
  ASSERT_EQ(Get_TSMObjectsNumber(ObjFormula), 1);
  EXPECT_EQ(w.TestWidgets().listFor->selectionModel()->selectedRows().size(), 1);
  EXPECT_TRUE(fr.isEnabled());
  EXPECT_FALSE(fr.TestWidgets().edForName->text().isEmpty());
}

// Generated walks of renames in a ZoziVor model whose formulas name its
// arcs' variables (1c4, 2u8, 1c2, ...) beside variables whose names those
// hold (c2, c4): a variable renamed in the list (F2) or in its editor, to a
// name of letters or one a digit leads, then Ctrl+Z and Ctrl+Shift+Z. After
// each step every formula text is what renaming exactly the references the
// formula language reads gives (worked out here on the texts' operands), the
// whole set checks, Undo and Redo give back the states, and Save then Open
// gives the window's model. TESMIRA_RENAME_WALKS sets the number of walks,
// TESMIRA_RENAME_WALK_SEED the first seed.
TEST_F(EditsKept, GeneratedRenameWalksInAZoziVorModelKeepTheArcsFormulas) {
  const int walks = EnvCount("TESMIRA_RENAME_WALKS", 4);
  const unsigned first = static_cast<unsigned>(EnvCount("TESMIRA_RENAME_WALK_SEED", 1));
  using Texts = std::map<std::string, std::string>;
  // The operands of a text of names, numbers, "+" and "*", renamed.
  auto renamed = [](const std::string& text, const std::string& from, const std::string& to) {
    std::string out, operand;
    auto flush = [&] {
      out += common::SameNameAscii(operand, from) ? to : operand;
      operand.clear();
    };
    for (char c : text) {
      if (c == '+' || c == '*') {
        flush();
        out += c;
      } else {
        operand += c;
      }
    }
    flush();
    return out;
  };
  for (unsigned seed = first; seed < first + static_cast<unsigned>(walks) && !HasFailure();
       ++seed) {
    std::mt19937 rng(seed);
    auto pick = [&rng](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
    std::string steps = "seed " + std::to_string(seed) + ":";
    Init_data();
    SetHeaderModelType(3);
    for (const char* n : {"1c4", "2u8", "1c2", "1u2", "c2", "c4", "tot"}) AddVariable(n, 2);
    SyncNodes();
    Texts texts{{"cc", "1c4*2+tot"}, {"g", "1c2*1u2+c2"}, {"h", "2u8+c2*1c4+c4"}};
    for (const auto& [name, text] : texts) AddFormula(name, text);
    Mark_AllTSMObjectsSelected(true);
    const std::string path = Path("arcs.tsm");
    ASSERT_GT(WriteTSMFile(path.c_str()), 0);
    Init_data();
    win.reset();
    ASSERT_TRUE(OpenActive());
    win->OpenGivenFile(path);
    auto state = [&] {
      std::string s;
      for (const std::string& n : test::ModelTest::Names(ObjRandomVariable)) s += n + " ";
      for (const auto& [name, text] : texts) s += "| " + name + "=" + FormulaText(name.c_str());
      return s;
    };
    auto expectTexts = [&](const Texts& expected) {
      for (const auto& [name, text] : expected) EXPECT_EQ(FormulaText(name.c_str()), text) << name;
      TUdf* none = nullptr;
      char message[256] = {};
      double value = 0;
      EXPECT_EQ(Process_UDF(&none, message, &value), 1) << message;
    };
    expectTexts(texts);
    std::vector<std::pair<std::string, Texts>> history{{state(), texts}};
    std::size_t at = 0;
    const char* pool[] = {"k14", "cost2", "1c9", "w", "c", "u2", "arc7", "1c44", "C2x", "tot2"};
    int fresh = 0;
    for (int step = 0; step < 10 && !HasFailure(); ++step) {
      f.prompt.answers.clear();
      const int what = static_cast<int>(pick(4));
      if (what < 2) {
        const std::vector<std::string> names = test::ModelTest::Names(ObjRandomVariable);
        const std::string from = names[pick(names.size())];
        std::string to = pool[pick(std::size(pool))] + std::to_string(fresh++ % 3 == 0 ? 0 : 1);
        if (rng() % 3 == 0) to = to.substr(0, to.size() - 1);  // names another holds, at times
        steps += " rename " + from + " to " + to + (what == 0 ? " (list)" : " (editor)");
        SCOPED_TRACE(steps);
        ClickTool(win->TestWidgets().toolVar);
        QTableView* list = win->TestWidgets().listVar;
        ClickRow(list, QString::fromStdString(from));
        if (what == 0) {
          list->setFocus();
          QTest::keyClick(list, Qt::Key_F2);
          auto* ed = qobject_cast<QLineEdit*>(QApplication::focusWidget());
          ASSERT_NE(ed, nullptr);
          QTest::keyClick(ed, Qt::Key_A, Qt::ControlModifier);
          QTest::keyClicks(ed, QString::fromStdString(to));
          QTest::keyClick(ed, Qt::Key_Return);
        } else {
          TypeOver(Variables().TestWidgets().edVarName, QString::fromStdString(to), true);
        }
        if (Variable_exists(to.c_str()) > 0 && Variable_exists(from.c_str()) <= 0) {
          Texts expected = history[at].second;
          for (auto& [name, text] : expected) text = renamed(text, from, to);
          expectTexts(expected);
          history.resize(at + 1);
          history.emplace_back(state(), expected);
          ++at;
        } else {
          EXPECT_EQ(state(), history[at].first) << "a refused rename changed the model";
        }
      } else {
        const bool undo = what == 2;
        steps += undo ? " undo" : " redo";
        SCOPED_TRACE(steps);
        ClickTool(win->TestWidgets().toolVar);
        win->TestWidgets().listVar->setFocus();
        Key(Qt::Key_Z, undo ? Qt::ControlModifier : Qt::ControlModifier | Qt::ShiftModifier);
        if (undo && at > 0) --at;
        if (!undo && at + 1 < history.size()) ++at;
        EXPECT_EQ(state(), history[at].first);
        expectTexts(history[at].second);
      }
      if (step % 3 == 2) {
        SCOPED_TRACE(steps + " save, open");
        const std::string shown = state();
        f.chooser.saveAnswers = {Path("arcs_walk.tsm")};
        win->SaveAsClick();
        win->OpenGivenFile(Path("arcs_walk.tsm"));
        EXPECT_EQ(state(), shown);
        history = {{shown, history[at].second}};
        at = 0;
      }
    }
    win.reset();
  }
}

}  // namespace
}  // namespace tesmira::wb
