// Links whose names the model already has, relinking to a copy and
// extracting a tree, through the window's own New, Link, Save As, Open and
// the link manager's "...": what the user saw before a Save is what the file
// gives back.
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>
#include <filesystem>

#include "dependence_panel.h"
#include "formula_frame.h"
#include "link_manager.h"
#include "variable_frame.h"
#include "window_fixture.h"

namespace tesmira::wb::test {
namespace {

class LinkedNames : public WindowTest {
 protected:
  // A supply model of its own: trees demand / price and unit_cost / yield,
  // energy / failures, and a formula.
  std::string WriteSupply(const std::string& name) {
    Init_data();
    for (const char* n : {"demand", "price", "unit_cost", "yield", "energy", "failures"})
      AddVariable(n);
    AddFormula("hub", "demand+price");
    SyncNodes();
    EXPECT_TRUE(Attach("price", "demand"));
    EXPECT_TRUE(Attach("yield", "unit_cost"));
    EXPECT_TRUE(Attach("energy", "unit_cost"));
    EXPECT_TRUE(Attach("failures", "energy"));
    Set_node_correlation_with_parent(Node("price"), 0.4f);
    Set_node_correlation_with_parent(Node("yield"), -0.5f);
    Set_node_correlation_with_parent(Node("energy"), 0.3f);
    Set_node_correlation_with_parent(Node("failures"), 0.2f);
    MarkObjectsForSave();
    const std::string path = Path(name);
    EXPECT_GT(WriteTSMFile(path.c_str()), 0);
    Init_data();
    return path;
  }

  // New, the own variables, Link of the supply model.
  void NewWithOwnAndLink(TFrmTesmiraMain& w, const std::vector<std::string>& own,
                         const std::string& supply) {
    w.NewModelOfType(TModelKind::Formula);
    for (const std::string& n : own) AddVariable(n);
    SyncNodes();
    w.UpdateView(ViewVariables | ViewDependence);
    f.prompt.shown.clear();
    f.chooser.openAnswers = {{supply}};
    w.LinkOrMergeClick(true);
  }
  void SaveAsAndOpen(TFrmTesmiraMain& w, const std::string& model) {
    f.chooser.saveAnswers = {model};
    f.prompt.answers = {TAnswer::Yes};  // overwrite
    w.SaveAsClick();
    ASSERT_FALSE(w.Workbench().Modified);
    f.prompt.shown.clear();
    f.chooser.openAnswers = {{model}};
    w.OpenClick();
    ASSERT_EQ(w.Workbench().CurrentFileName, model);
  }
};

// The model's own unit_cost (and, the other way round, its own yield)
// stays its own after Save As and Open, and a second Save and Open: the
// linked tree keeps the nodes it showed when it was linked.
TEST_F(LinkedNames, AModelsOwnNamesGetNoCorrelationsFromALink) {
  auto& w = Open();
  w.show();
  const std::string supply = WriteSupply("supply.tsm");
  const struct {
    std::vector<std::string> own;
    std::string linked;  // the trees after the link
  } cases[] = {
      {{"unit_cost", "V2"}, "demand price<demand energy failures<energy "},
      {{"yield"}, "demand price<demand unit_cost energy<unit_cost failures<energy "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.own.front());
    NewWithOwnAndLink(w, c.own, supply);
    // A model never saved has no file name to give.
    EXPECT_EQ(f.prompt.Texts(),
              (std::vector<std::string>{"Some of the files linked to the model contain objects "
                                        "with duplicate names, - ignored"}));
    const std::string linked = Trees();
    EXPECT_EQ(linked, c.linked);
    for (int round = 0; round < 2; ++round) {
      SaveAsAndOpen(w, Path("model.tsm"));
      EXPECT_EQ(Trees(), linked) << "round " << round;
      EXPECT_EQ(ParentOf(c.own.front().c_str()), "");
      EXPECT_EQ(f.prompt.Texts(),
                (std::vector<std::string>{"Some of the files linked to model.tsm contain objects "
                                          "with duplicate names, - ignored"}));
    }
  }
}

// "..." in the link manager pointed at a copy of the linked file in another
// folder: every object of the copy is in the model, and the formula that
// uses them still reads them.
TEST_F(LinkedNames, RelinkingToACopyKeepsEveryObject) {
  auto& w = Open();
  w.show();
  const std::string supply = WriteSupply("supply.tsm");
  std::filesystem::create_directories(Path("copy"));
  const std::string copy = Path("copy/supply.tsm");
  std::filesystem::copy_file(supply, copy);
  NewWithOwnAndLink(w, {"own"}, supply);
  TFrmLink link(w.PanelRoles(), settings);
  w.ManageLinksClick();
  link.FillLinkList();
  ASSERT_EQ(link.TestWidgets().listLink->topLevelItemCount(), 1);
  const std::string before = Trees();
  QTest::mouseClick(link.TestWidgets().listLink->viewport(), Qt::LeftButton, {},
                    link.TestWidgets()
                        .listLink->visualItemRect(link.TestWidgets().listLink->topLevelItem(0))
                        .center());
  f.chooser.openAnswers = {{copy}};
  ASSERT_TRUE(link.TestWidgets().butBrowse->isVisible());
  QTest::mouseClick(link.TestWidgets().butBrowse, Qt::LeftButton);
  ASSERT_EQ(GetLinkedFilesNumber(), 1);
  char name[256] = {};
  GetLinkedFile(1, 0, name);
  EXPECT_EQ(std::string(name), copy);
  EXPECT_EQ(ModelTest::Names(ObjRandomVariable),
            (std::vector<std::string>{"own", "demand", "price", "unit_cost", "yield", "energy",
                                      "failures"}));
  EXPECT_EQ(ModelTest::Names(ObjFormula), (std::vector<std::string>{"hub"}));
  EXPECT_EQ(Trees(), before);
  EXPECT_TRUE(w.Workbench().Modified);

  // Cancelled: the link stays as it was.
  f.chooser.openAnswers = {{}};
  QTest::mouseClick(link.TestWidgets().butBrowse, Qt::LeftButton);
  GetLinkedFile(1, 0, name);
  EXPECT_EQ(std::string(name), copy);
  EXPECT_EQ(Get_TSMObjectsNumber(ObjRandomVariable), 7);
  w.ManageLinksClick();
}

// A tree node with children selected in the dependence panel: "Extract
// Selected Dependence Tree To A File..." is enabled and writes the tree
// below it with its variables; the model keeps its own file.
TEST_F(LinkedNames, ExtractingTheSelectedTree) {
  auto& w = Open();
  w.show();
  const std::string m = WriteSupply("supply.tsm");
  w.OpenGivenFile(m);
  w.ChangePanel(TPanel::Dependence);
  QTreeWidget* tree = w.DependencePanel()->TestWidgets().treeDepends;
  ASSERT_NE(tree, nullptr);
  TDepTreeAdapter& adapter = w.DependencePanel()->Tree();
  auto* item = static_cast<QTreeWidgetItem*>(adapter.FindItem(Node("unit_cost")));
  ASSERT_NE(item, nullptr);
  tree->expandAll();
  QApplication::processEvents();
  auto click = [&](QTreeWidgetItem* at) {
    tree->scrollToItem(at);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(at).center());
  };
  click(item);
  ASSERT_EQ(tree->currentItem(), item);
  w.FileMenuClick();
  EXPECT_EQ(w.TestWidgets().mitExtract->text(), "Extract Selected Dependence Tree To A File...");
  ASSERT_TRUE(w.TestWidgets().mitExtract->isEnabled());
  // A node without children alone is no tree.
  auto* leaf = static_cast<QTreeWidgetItem*>(adapter.FindItem(Node("yield")));
  click(leaf);
  w.FileMenuClick();
  EXPECT_FALSE(w.TestWidgets().mitExtract->isEnabled());
  click(item);
  w.FileMenuClick();

  const std::string extract = Path("tree.tsm");
  f.chooser.saveAnswers = {extract};
  w.TestWidgets().mitExtract->trigger();
  EXPECT_EQ(w.Workbench().CurrentFileName, m);
  win.reset();
  Init_data();
  ASSERT_GT(LoadTSMFile(extract.c_str(), TsmOpen), 0);
  EXPECT_EQ(ModelTest::Names(ObjRandomVariable),
            (std::vector<std::string>{"unit_cost", "yield", "energy", "failures"}));
  EXPECT_EQ(Trees(), "unit_cost yield<unit_cost energy<unit_cost failures<energy ");
  EXPECT_NEAR(Get_node_correlation_with_parent(Node("yield")), -0.5, 1e-6);
}

// The model's latent node renamed in the dependence tree (F2, a name,
// Enter) frees its name for the latent node of that name that the linked
// file holds: it comes in at once with the node below it, and Save As and
// Open give the same trees.
TEST_F(LinkedNames, ARenamedLatentNodeLetsTheLinkedOneIn) {
  auto& w = Open();
  w.show();
  Init_data();
  for (const char* n : {"x1", "x2"}) AddVariable(n);
  SyncNodes();
  SetDependenceType(AddNode("LATENT1"), DepLatentNode);
  ASSERT_TRUE(Attach("LATENT1", "x1"));
  ASSERT_TRUE(Attach("x2", "LATENT1"));
  MarkObjectsForSave();
  const std::string supply = Path("latent supply.tsm");
  ASSERT_GT(WriteTSMFile(supply.c_str()), 0);
  Init_data();
  w.NewModelOfType(TModelKind::Formula);
  for (const char* n : {"own", "own2"}) AddVariable(n);
  SyncNodes();
  SetDependenceType(AddNode("LATENT1"), DepLatentNode);
  ASSERT_TRUE(Attach("own2", "own"));
  ASSERT_TRUE(Attach("LATENT1", "own"));
  w.UpdateView(ViewVariables | ViewDependence);
  f.chooser.openAnswers = {{supply}};
  w.LinkOrMergeClick(true);
  ASSERT_EQ(Trees(), "own own2<own LATENT1<own ");

  w.ChangePanel(TPanel::Dependence);
  TDependencePanel* panel = w.DependencePanel();
  TDepTreeWidget* t = panel->TestWidgets().treeDepends;
  auto* item = static_cast<QTreeWidgetItem*>(panel->Tree().FindItem(Node("LATENT1")));
  ASSERT_NE(item, nullptr);
  QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualItemRect(item).center());
  QTest::keyClick(t, Qt::Key_F2);
  auto* edit = qobject_cast<QLineEdit*>(t->itemWidget(t->currentItem(), 0));
  ASSERT_NE(edit, nullptr);
  edit->selectAll();
  QTest::keyClicks(edit, "mine");
  QTest::keyClick(edit, Qt::Key_Return);
  QApplication::processEvents();
  const std::string shown = Trees();
  EXPECT_EQ(shown, "own own2<own mine<own x1 x2<LATENT1 LATENT1<x1 ");
  EXPECT_NE(panel->Tree().FindItem(Node("x2")), nullptr);
  SaveAsAndOpen(w, Path("model.tsm"));
  EXPECT_EQ(Trees(), shown);
}

// The name fields of the variable and formula frames free a name as the
// lists do: the linked object the old name hid comes in at once (the
// variable with its tree), and Save As and Open give the same model.
TEST_F(LinkedNames, NameFieldsLetTheLinkedObjectsTheOldNamesHidIn) {
  auto& w = Open();
  w.show();
  const std::string supply = WriteSupply("supply.tsm");
  w.NewModelOfType(TModelKind::Formula);
  AddVariable("unit_cost");
  AddFormula("hub", "unit_cost*2");
  SyncNodes();
  w.UpdateView(ViewVariables | ViewFormulas | ViewDependence);
  f.chooser.openAnswers = {{supply}};
  w.LinkOrMergeClick(true);
  ASSERT_EQ(Trees(), "demand price<demand energy failures<energy ");
  auto typeOver = [](QLineEdit* edit, const QString& text) {
    QTest::mouseClick(edit, Qt::LeftButton);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
  };

  w.ChangePanel(TPanel::Variables);
  auto* vf = w.findChild<TRandomVariablesForm*>("RandomVariablesForm");
  ASSERT_NE(vf, nullptr);
  ASSERT_EQ(vf->TestWidgets().edVarName->text(), "unit_cost");
  typeOver(vf->TestWidgets().edVarName, "own cost");
  const std::string trees = Trees();
  EXPECT_EQ(trees,
            "demand price<demand unit_cost yield<unit_cost energy<unit_cost failures<energy ");
  EXPECT_NE(Fetch_extended_random_variable(0, "own_cost"), nullptr);

  w.ChangePanel(TPanel::Formulas);
  auto* ff = w.findChild<TFormula*>("FormulaFrame");
  ASSERT_NE(ff, nullptr);
  ASSERT_EQ(ff->TestWidgets().edForName->text(), "hub");
  typeOver(ff->TestWidgets().edForName, "own hub");
  TUdf* own = Fetch_UDF(0, "own_hub");
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(std::string(ShortStringView(own->text)), "own_cost*2");
  TUdf* hub = Fetch_UDF(0, "hub");
  ASSERT_NE(hub, nullptr);
  EXPECT_EQ(std::string(ShortStringView(hub->text)), "demand+price");

  SaveAsAndOpen(w, Path("model.tsm"));
  EXPECT_EQ(Trees(), trees);
  ASSERT_NE(Fetch_UDF(0, "hub"), nullptr);
  EXPECT_EQ(std::string(ShortStringView(Fetch_UDF(0, "hub")->text)), "demand+price");
}

}  // namespace
}  // namespace tesmira::wb::test
