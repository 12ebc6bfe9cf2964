// Dependence trees built in the windows as a user builds them (variables
// added and named in the variables panel, nodes double-clicked from the
// available nodes into the tree, correlations typed), saved through the File
// menu, and the model opened again: the tree comes back whole, after free
// variables and beside a linked file's own structure.
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest/QTest>

#include "dependence_panel.h"
#include "dependence_tree_view.h"
#include "list_editing.h"
#include "tesmira/vines.h"
#include "variable_frame.h"
#include "window_fixture.h"

namespace tesmira::wb {
namespace {

class SavedStructures : public test::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    ASSERT_TRUE(OpenActive());
    win->TestWidgets().mitNew->trigger();
  }
  // A toolbar button; the panel it shows is laid out before the next input.
  void ClickTool(QAction* action) {
    QTest::mouseClick(win->TestWidgets().tbMain->widgetForAction(action), Qt::LeftButton);
    QApplication::processEvents();
  }
  static void TypeOver(QLineEdit* edit, const QString& text) {
    QTest::mouseClick(edit, Qt::LeftButton);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
  }
  // New variables through the Add button, each named in the editor.
  void AddVariables(const std::vector<QString>& names) {
    ClickTool(win->TestWidgets().toolVar);
    auto& editing = *win->findChild<TListEditing*>("ListEditing");
    auto& editor = *win->findChild<TRandomVariablesForm*>("RandomVariablesForm");
    for (const QString& name : names) {
      QTest::mouseClick(editing.TestWidgets().butAdd[0], Qt::LeftButton);
      const std::vector<std::string> shown = Names(win->TestWidgets().listVar);
      ClickRow(win->TestWidgets().listVar, QString::fromStdString(shown.back()));
      TypeOver(editor.TestWidgets().edVarName, name);
    }
    ASSERT_EQ(Names(win->TestWidgets().listVar).size(), names.size());
  }
  TDependencePanel* Panel() { return win->DependencePanel(); }
  QTreeWidgetItem* TreeItem(const char* name) {
    return static_cast<QTreeWidgetItem*>(Panel()->Tree().FindItem(Node(name)));
  }
  void ClickInTree(const char* name) {
    QTreeWidgetItem* item = TreeItem(name);
    ASSERT_NE(item, nullptr) << name;
    const QRect r = Panel()->TestWidgets().treeDepends->LabelRect(item);
    QTest::mouseClick(Panel()->TestWidgets().treeDepends->viewport(), Qt::LeftButton, {},
                      r.center());
  }
  // Hangs child below parent (a new tree's root without parent) by a
  // double-click in the available nodes, then types its correlation.
  void AddToTree(const char* parent, const char* child, const QString& rank) {
    // A new root starts a new tree (Dependence > Add New > Dependence Tree).
    if (parent)
      ClickInTree(parent);
    else
      Panel()->TestWidgets().mitNewTree->trigger();
    QTreeWidget* list = Panel()->TestWidgets().listDepends;
    const QList<QTreeWidgetItem*> found = list->findItems(child, Qt::MatchExactly, 1);
    ASSERT_EQ(found.size(), 1) << child;
    const QPoint at = list->visualItemRect(found.front()).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    ASSERT_EQ(ParentOf(child), parent ? parent : "") << child;
    if (rank.isEmpty()) return;
    ClickInTree(child);
    TypeOver(Panel()->TestWidgets().edtDepRank, rank);
  }
  void SaveAsAndOpen(const std::string& path) {
    f.chooser.saveAnswers = {path};
    win->TestWidgets().mitSaveAs->trigger();
    ASSERT_TRUE(f.prompt.shown.empty()) << f.prompt.shown.front().text;
    ASSERT_FALSE(win->Workbench().Modified);
    win->TestWidgets().mitNew->trigger();
    ASSERT_EQ(GetNumberOfRandomVariables(), 0);
    f.chooser.openAnswers = {{path}};
    win->TestWidgets().mitOpen->trigger();
    ASSERT_TRUE(f.prompt.shown.empty()) << f.prompt.shown.front().text;
    ASSERT_EQ(win->Workbench().CurrentFileName, path);
    ClickTool(win->TestWidgets().toolDep);
  }
  // The caption of a node's item and of its parent item in the panel's tree.
  std::pair<std::string, std::string> Shown(const char* name) {
    QTreeWidgetItem* item = TreeItem(name);
    if (!item) return {"-", "-"};
    return {item->text(0).toStdString(),
            item->parent() ? item->parent()->text(0).toStdString() : std::string()};
  }
  QStringList Available() {
    QStringList names;
    for (int i = 0; i < Panel()->TestWidgets().listDepends->topLevelItemCount(); ++i)
      names << Panel()->TestWidgets().listDepends->topLevelItem(i)->text(1);
    names.sort();
    return names;
  }
};

// Variables outside the tree come before and after it; the tree keeps every
// link and correlation, the others stay available nodes.
TEST_F(SavedStructures, ATreeAfterFreeVariablesComesBackWhole) {
  AddVariables({"share", "flow", "price", "days", "rate"});
  ClickTool(win->TestWidgets().toolDep);
  AddToTree(nullptr, "flow", "");
  AddToTree("flow", "price", "0.6");
  AddToTree("flow", "days", "-0.4");
  ASSERT_FLOAT_EQ(static_cast<float>(Get_node_correlation_with_parent(Node("price"))), 0.6f);
  ASSERT_FLOAT_EQ(static_cast<float>(Get_node_correlation_with_parent(Node("days"))), -0.4f);

  SaveAsAndOpen(Path("study.tsm"));
  EXPECT_EQ(Shown("price"), (std::pair<std::string, std::string>{"(0.60) price", "flow"}));
  EXPECT_EQ(Shown("days"), (std::pair<std::string, std::string>{"(-0.40) days", "flow"}));
  EXPECT_EQ(Available(), (QStringList{"rate", "share"}));
  EXPECT_EQ(ParentOf("price"), "flow");
  EXPECT_EQ(ParentOf("days"), "flow");
}

TEST_F(SavedStructures, ATreeOfTheLastTwoOfThreeComesBack) {
  AddVariables({"a", "b", "c"});
  ClickTool(win->TestWidgets().toolDep);
  AddToTree(nullptr, "b", "");
  AddToTree("b", "c", "0.5");
  SaveAsAndOpen(Path("abc.tsm"));
  EXPECT_EQ(Shown("c"), (std::pair<std::string, std::string>{"(0.50) c", "b"}));
  EXPECT_EQ(Available(), (QStringList{"a"}));
}

// A model with its own tree links a file with a user-defined vine of its
// own (made through the engine, as the examples make it).
TEST_F(SavedStructures, ALinkedFilesVineStaysInTheLinkedFile) {
  Init_data();
  for (const char* n : {"spare", "source", "hub", "north", "south", "east"}) AddVariable(n);
  SyncNodes();
  for (const auto& [parent, child] : std::vector<std::pair<const char*, const char*>>{
           {"source", "hub"}, {"hub", "north"}, {"hub", "south"}, {"hub", "east"}})
    ASSERT_TRUE(Attach(child, parent));
  SetCurrentDependenceStructureRoot(Node("source"), "supply");
  ASSERT_EQ(SetDependenceType(nullptr, DepUserVine), 1);
  const std::pair<const char*, double> levels[] = {
      {"hub", 0.8}, {"north", 0.6}, {"south", 0.5}, {"east", 0.4}};
  for (const auto& [name, rank] : levels) ASSERT_TRUE(Vine_SetCorrValue(Node(name), 1, rank));
  SetCurrentDependenceStructureRoot(nullptr, "");
  Mark_AllTSMObjectsSelected(true);
  const std::string linked = Path("ud_vine.tsm");
  ASSERT_GT(WriteTSMFile(linked.c_str()), 0);
  win->TestWidgets().mitNew->trigger();

  AddVariables({"V1", "V2", "V3"});
  ClickTool(win->TestWidgets().toolDep);
  AddToTree(nullptr, "V1", "");
  AddToTree("V1", "V2", "0.5");
  f.chooser.openAnswers = {{linked}};
  win->TestWidgets().mitLink->trigger();
  ASSERT_EQ(GetLinkedFilesNumber(), 1);

  SaveAsAndOpen(Path("linking.tsm"));
  ASSERT_EQ(GetLinkedFilesNumber(), 1);
  EXPECT_EQ(Shown("V2"), (std::pair<std::string, std::string>{"(0.50) V2", "V1"}));
  EXPECT_EQ(ParentOf("V1"), "");
  EXPECT_EQ(ParentOf("V2"), "V1");
  EXPECT_EQ(ParentOf("hub"), "source");
  for (const char* n : {"north", "south", "east"}) EXPECT_EQ(ParentOf(n), "hub") << n;
  SetCurrentDependenceStructureRoot(Node("source"), "");
  EXPECT_EQ(GetDependenceType(nullptr), DepUserVine);
  for (const auto& [name, rank] : levels)
    EXPECT_NEAR(Vine_GetCorrValue(Node(name), 1), rank, 1e-6) << name;
}

}  // namespace
}  // namespace tesmira::wb
