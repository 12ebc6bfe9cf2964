// Dependence structures converted and built through the dependence panel as
// the analyst does it (the vines button, the type combo, "Matrix view",
// Save, double-clicks in the list), with what the engine holds afterwards:
// a tree made a matrix, a matrix view that outlives a Save, a vine hung
// under a tree node, a D-vine built by double-clicks, saved links after
// nodes came and went, and the panel's messages.
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTreeWidget>
#include <QtTest/QTest>

#include "dependence_panel.h"
#include "dependence_tree.h"
#include "dependence_values.h"
#include "morvik_vine.h"
#include "tesmira/vines.h"
#include "window_fixture.h"

namespace tesmira::wb {
namespace {

class StructurePaths : public test::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    ASSERT_TRUE(OpenActive());
  }

  // Links child below parent with a rank correlation.
  static void Link(const char* parent, const char* child, double rank) {
    ASSERT_TRUE(Attach(child, parent));
    Set_node_correlation_with_parent(Node(child), static_cast<float>(rank));
  }
  // The demo's supply model: two trees.
  void SupplyModel() {
    for (const char* n : {"demand", "price", "leadtime_a", "leadtime_b", "unit_cost", "yield",
                          "energy", "failures"})
      AddVariable(n);
    SyncNodes();
    Link("demand", "price", 0.6);
    Link("demand", "leadtime_a", 0.4);
    Link("leadtime_a", "leadtime_b", 0.7);
    Link("unit_cost", "yield", -0.5);
    Link("unit_cost", "energy", 0.3);
    Link("energy", "failures", 0.5);
    for (const char* root : {"demand", "unit_cost"}) {
      SetCurrentDependenceStructureRoot(Node(root), nullptr);
      ASSERT_EQ(SetDependenceType(nullptr, DepTree), 1);
    }
  }
  // Makes the named nodes a canonical vine (a star under the first) or a
  // D-vine (a chain), named title and current.
  static void Vine(const std::vector<const char*>& names, int type, const char* title) {
    for (std::size_t k = 1; k < names.size(); ++k)
      ASSERT_TRUE(Attach(names[k], type == DepDVine ? names[k - 1] : names[0]));
    SetCurrentDependenceStructureRoot(Node(names[0]), title);
    ASSERT_EQ(SetDependenceType(nullptr, type), 1);
  }
  // The vines example: a D-vine of four flows and the canonical vine "rain",
  // after a spare variable that comes first in the model.
  void VinesModel() {
    for (const char* n : {"spare", "flow_1", "flow_2", "flow_3", "flow_4", "gauge", "catchment_a",
                          "catchment_b", "catchment_c"})
      AddVariable(n);
    SyncNodes();
    Vine({"flow_1", "flow_2", "flow_3", "flow_4"}, DepDVine, "reach");
    const double neighbours[3] = {0.8, 0.7, 0.75};
    const char* flows[3] = {"flow_1", "flow_2", "flow_3"};
    for (int k = 0; k < 3; ++k) ASSERT_TRUE(Vine_SetCorrValue(Node(flows[k]), 1, neighbours[k]));
    Vine({"gauge", "catchment_a", "catchment_b", "catchment_c"}, DepCanonicalVine, "rain");
    RainValues();
  }
  static void RainValues() {
    ASSERT_TRUE(Vine_SetCorrValue(Node("catchment_a"), 1, 0.7));
    ASSERT_TRUE(Vine_SetCorrValue(Node("catchment_b"), 1, 0.6));
    ASSERT_TRUE(Vine_SetCorrValue(Node("catchment_c"), 1, 0.8));
    ASSERT_TRUE(Vine_SetCorrValue(Node("catchment_b"), 2, 0.4));
    ASSERT_TRUE(Vine_SetCorrValue(Node("catchment_c"), 2, 0.3));
    ASSERT_TRUE(Vine_SetCorrValue(Node("catchment_c"), 3, 0.2));
  }
  // The canonical vine "rain" as it was built, current.
  static void ExpectRain() {
    ASSERT_EQ(GetCurrentDependenceStructureRoot(), Node("gauge"));
    EXPECT_EQ(GetDependenceType(nullptr), DepCanonicalVine);
    ASSERT_EQ(NodeChildCount(Node("gauge")), 3);
    for (const char* c : {"catchment_a", "catchment_b", "catchment_c"}) {
      EXPECT_EQ(ParentOf(c), "gauge") << c;
      EXPECT_EQ(NodeChildCount(Node(c)), 0) << c;
    }
    const struct {
      const char* node;
      int level;
      double value;
    } values[] = {{"catchment_a", 1, 0.7}, {"catchment_b", 1, 0.6}, {"catchment_c", 1, 0.8},
                  {"catchment_b", 2, 0.4}, {"catchment_c", 2, 0.3}, {"catchment_c", 3, 0.2}};
    for (const auto& v : values)
      EXPECT_NEAR(Vine_GetCorrValue(Node(v.node), v.level), v.value, 1e-6)
          << v.node << " " << v.level;
  }
  // A model file holding what the engine holds now; the engine is left empty.
  std::string Write(const std::string& name) {
    Mark_AllTSMObjectsSelected(true);
    const std::string path = Path(name);
    EXPECT_GT(WriteTSMFile(path.c_str()), 0);
    Init_data();
    return path;
  }

  TDependencePanel* ShowPanel() {
    win->ChangePanel(TPanel::Dependence);
    return win->DependencePanel();
  }
  static void Click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
  static void Click(QCheckBox* box) {
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
  }
  // The type combo as the user changes it: focus, then arrow keys.
  static void ChooseType(TDependencePanel* panel, int index) {
    QComboBox* combo = panel->TestWidgets().chkVinesType;
    combo->setFocus();
    while (combo->currentIndex() != index)
      QTest::keyClick(combo, combo->currentIndex() < index ? Qt::Key_Down : Qt::Key_Up);
  }
  // "Next" until the structure headed by root is current.
  static void NextTo(TDependencePanel* panel, const char* root) {
    for (int k = 0; k < 5 && GetCurrentDependenceStructureRoot() != Node(root); ++k)
      Click(panel->TestWidgets().butNext);
    ASSERT_EQ(GetCurrentDependenceStructureRoot(), Node(root));
  }
  static std::string StructureName(const char* root) {
    char name[256] = {};
    Get_TSMObjectName(ObjRootDependenceNode, Node(root), name);
    return name;
  }
  static QStringList ListNames(TDependencePanel* panel) {
    QStringList names;
    for (int i = 0; i < panel->TestWidgets().listDepends->topLevelItemCount(); ++i)
      names << panel->TestWidgets().listDepends->topLevelItem(i)->text(1);
    return names;
  }
  // Types a value into the grid cell (1-based row and column) as its editor does.
  static void TypeCell(TDependencePanel* panel, int row, int column, const QString& text) {
    QAbstractItemModel* m = panel->TestWidgets().gridDepends->model();
    ASSERT_TRUE(m->setData(m->index(row - 1, column - 1), text, Qt::EditRole)) << row << column;
  }
};

// A tree made a correlation matrix holds every member of the tree, chained
// in the tree's order; the grid shows them all and Verify checks every cell.
TEST_F(StructurePaths, ATreeMadeAMatrixHoldsEveryMember) {
  SupplyModel();
  TDependencePanel* panel = ShowPanel();
  Click(panel->TestWidgets().chkDepVines);
  void* root = GetCurrentDependenceStructureRoot();
  ASSERT_TRUE(root == Node("demand") || root == Node("unit_cost"));
  const QStringList members = root == Node("demand")
                                  ? QStringList{"demand", "price", "leadtime_a", "leadtime_b"}
                                  : QStringList{"unit_cost", "yield", "energy", "failures"};
  f.prompt.answers = {TAnswer::Yes};
  ChooseType(panel, 0);
  ASSERT_EQ(f.prompt.shown.size(), 1u);
  ASSERT_TRUE(panel->TestWidgets().ShowMatrixCheckBox->isChecked());
  EXPECT_EQ(ListNames(panel), members);
  EXPECT_EQ(panel->TestWidgets().gridDepends->model()->rowCount(), 4);
  // The engine holds a chain of the four, every one a matrix node.
  EXPECT_EQ(GetNumberOfNodesInStructure(), 4);
  for (int k = 0; k < 4; ++k) {
    void* node = Node(members[k].toStdString().c_str());
    EXPECT_EQ(GetDependenceType(node), DepCorrelationMatrix) << k;
    EXPECT_EQ(NodeChildCount(node), k < 3 ? 1 : 0) << k;
    if (k > 0) {
      EXPECT_EQ(ParentOf(members[k].toStdString().c_str()), members[k - 1].toStdString());
    }
  }

  // Three cells that no correlation matrix holds, the others harmless:
  // Verify refuses (No keeps the cells), and so does the engine.
  const double cells[4][4] = {
      {1, 0.9, 0.9, 0.1}, {0.9, 1, -0.9, 0.1}, {0.9, -0.9, 1, 0.1}, {0.1, 0.1, 0.1, 1}};
  for (int i = 1; i <= 4; ++i)
    for (int j = i + 1; j <= 4; ++j) TypeCell(panel, i, j, QString::number(cells[i - 1][j - 1]));
  f.prompt.answers = {TAnswer::No};
  Click(panel->TestWidgets().butMxVerify);
  EXPECT_EQ(f.prompt.shown.back().text,
            "The correlation matrix is found to be NOT positive definite.  Would you like to "
            "initialise it?");
  EXPECT_FALSE(CMatrix_Verify(false));
  EXPECT_NEAR(CMatrix_GetCell(Node(members[1].toStdString().c_str()),
                              Node(members[2].toStdString().c_str())),
              -0.9, 1e-6);
  // A valid matrix passes, and the engine samples it as one.
  TypeCell(panel, 2, 3, "0.8");
  TypeCell(panel, 1, 4, "0.3");
  Click(panel->TestWidgets().butMxVerify);
  EXPECT_EQ(f.prompt.shown.back().text, "OK, the matrix is positive definite.");
  EXPECT_TRUE(CMatrix_Verify(false));
}

// Save in "Matrix view" keeps the view as it was: the combo still names the
// vine, and clearing the box brings the vine back, with or without a Save.
TEST_F(StructurePaths, MatrixViewOutlivesASave) {
  VinesModel();
  win->OpenGivenFile(Write("vines.tsm"));
  TDependencePanel* panel = ShowPanel();
  Click(panel->TestWidgets().chkDepVines);
  NextTo(panel, "gauge");
  ASSERT_EQ(panel->TestWidgets().chkVinesType->currentIndex(), 1);
  for (bool save : {false, true}) {
    Click(panel->TestWidgets().ShowMatrixCheckBox);
    ASSERT_EQ(GetDependenceType(nullptr), DepCorrelationMatrix) << save;
    ASSERT_TRUE(panel->TestWidgets().ShowMatrixCheckBox->isChecked());
    EXPECT_NEAR(CMatrix_GetCell(Node("gauge"), Node("catchment_b")), 0.6, 1e-6);
    if (save) {
      win->SaveClick();
      ASSERT_FALSE(win->Workbench().Modified);
    }
    EXPECT_EQ(panel->TestWidgets().chkVinesType->currentIndex(), 1) << save;
    EXPECT_TRUE(panel->TestWidgets().ShowMatrixCheckBox->isChecked()) << save;
    ASSERT_TRUE(panel->TestWidgets().ShowMatrixCheckBox->isEnabled()) << save;
    Click(panel->TestWidgets().ShowMatrixCheckBox);
    EXPECT_FALSE(panel->TestWidgets().ShowMatrixCheckBox->isChecked()) << save;
    // The canonical view, not the D-vine view over a matrix.
    EXPECT_EQ(dynamic_cast<TMorvikVine*>(panel->TestWidgets().vineView), nullptr) << save;
    ExpectRain();
  }
}

// A canonical vine hung under a tree node keeps that link and its value
// through "Matrix view" and back, filled or empty.
class VineUnderTreeNode : public StructurePaths, public ::testing::WithParamInterface<bool> {
 protected:
  // site -> (composite node) -> gauge -> catchments, the link at 0.5; the
  // vine's levels set when filled. The vine is current.
  void Build(bool filled) {
    for (const char* n : {"site", "gauge", "catchment_a", "catchment_b", "catchment_c"})
      AddVariable(n);
    SyncNodes();
    Vine({"gauge", "catchment_a", "catchment_b", "catchment_c"}, DepCanonicalVine, "rain");
    if (filled) RainValues();
    SetCurrentDependenceStructureRoot(Node("site"), nullptr);
    ASSERT_EQ(SetDependenceType(Node("site"), DepTree), 1);
    // The engine puts a composite node between the tree node and the vine;
    // both carry the link's value, as the panel's correlation entry sets it.
    Link("site", "gauge", 0.5);
    composite = NodeParent(Node("gauge"));
    ASSERT_TRUE(composite != nullptr);
    Set_node_correlation_with_parent(composite, 0.5f);
    SetCurrentDependenceStructureRoot(Node("gauge"), nullptr);
  }
  void ExpectLink(const char* when) {
    void* top = nullptr;
    Process_dep_node(Node("gauge"), &top, nullptr, DepNodeRoot);
    EXPECT_EQ(top, Node("site")) << when;
    EXPECT_EQ(NodeParent(Node("gauge")), composite) << when;
    EXPECT_TRUE(IsCompositeNode(composite)) << when;
    EXPECT_NEAR(Get_node_correlation_with_parent(Node("gauge")), 0.5, 1e-6) << when;
    EXPECT_NEAR(Get_node_correlation_with_parent(composite), 0.5, 1e-6) << when;
  }
  void* composite = nullptr;
};

TEST_P(VineUnderTreeNode, KeepsItsLinkThroughMatrixView) {
  const bool filled = GetParam();
  Build(filled);
  TDependencePanel* panel = ShowPanel();
  Click(panel->TestWidgets().chkDepVines);
  ASSERT_EQ(GetCurrentDependenceStructureRoot(), Node("gauge"));
  ASSERT_EQ(GetDependenceType(nullptr), DepCanonicalVine);
  ASSERT_EQ(Vine_IsTranscended() > 0, filled);
  Click(panel->TestWidgets().ShowMatrixCheckBox);
  ASSERT_EQ(GetDependenceType(nullptr), DepCorrelationMatrix);
  ExpectLink("matrix");
  if (!filled) {
    // No vine was swapped out (the box stays checked): back through the
    // combo, where the empty matrix becomes the empty vine once the analyst
    // agrees.
    EXPECT_FALSE(panel->TestWidgets().ShowMatrixCheckBox->isEnabled());
    ChooseType(panel, 0);
    f.prompt.answers = {TAnswer::Yes};
    ChooseType(panel, 1);
    EXPECT_EQ(f.prompt.shown.back().text,
              "Some matrix cells are still not filled or invalid. Convert to the empty vine?");
    EXPECT_EQ(GetDependenceType(nullptr), DepCanonicalVine);
    ExpectLink("empty");
    return;
  }
  Click(panel->TestWidgets().ShowMatrixCheckBox);
  ExpectRain();
  ExpectLink("box");
  // The same through the type combo.
  ChooseType(panel, 0);
  ASSERT_EQ(GetDependenceType(nullptr), DepCorrelationMatrix);
  ChooseType(panel, 1);
  ExpectRain();
  ExpectLink("combo");
}

INSTANTIATE_TEST_SUITE_P(FilledOrEmpty, VineUnderTreeNode, ::testing::Bool());

// Double-clicks in the list build the D-vine in the order of the clicks.
TEST_F(StructurePaths, DoubleClicksChainADVineInClickOrder) {
  for (const char* n : {"flow_1", "flow_2", "flow_3", "flow_4"}) AddVariable(n);
  SyncNodes();
  TDependencePanel* panel = ShowPanel();
  Click(panel->TestWidgets().chkDepVines);
  ChooseType(panel, 2);
  ASSERT_NE(dynamic_cast<TMorvikVine*>(panel->TestWidgets().vineView), nullptr);
  for (const char* n : {"flow_1", "flow_2", "flow_3", "flow_4"}) {
    QTreeWidget* list = panel->TestWidgets().listDepends;
    const QList<QTreeWidgetItem*> found = list->findItems(n, Qt::MatchExactly, 1);
    ASSERT_EQ(found.size(), 1) << n;
    const QPoint at = list->visualItemRect(found.front()).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
  }
  EXPECT_EQ(GetCurrentDependenceStructureRoot(), Node("flow_1"));
  EXPECT_EQ(GetDependenceType(nullptr), DepDVine);
  EXPECT_EQ(GetNumberOfNodesInStructure(), 4);
  EXPECT_EQ(ParentOf("flow_2"), "flow_1");
  EXPECT_EQ(ParentOf("flow_3"), "flow_2");
  EXPECT_EQ(ParentOf("flow_4"), "flow_3");
  // Built from the combo, the structure's type shows at once.
  char title[256] = {};
  GetDependenceTypeTitle(DepDVine, title);
  EXPECT_EQ(panel->TestWidgets().LabelCurrentDepType->toolTip().toStdString(), title);
}

// Links kept for the vine swapped out by "Matrix view" go back to the nodes
// they were saved for, after one node was deleted and another added.
TEST_F(StructurePaths, SavedLinksGoBackToTheirOwnNodes) {
  VinesModel();
  TDependencePanel* panel = ShowPanel();
  Click(panel->TestWidgets().chkDepVines);
  NextTo(panel, "gauge");
  Click(panel->TestWidgets().ShowMatrixCheckBox);
  ASSERT_EQ(GetDependenceType(nullptr), DepCorrelationMatrix);
  // Another window deletes the first variable and adds one.
  ASSERT_TRUE(Delete_TSMObject(Fetch_extended_random_variable(0, "spare")));
  AddVariable("extra");
  SyncNodes();
  ASSERT_EQ(Get_TSMObjectsNumber(ObjDependenceNode), 9);
  win->UpdateView(ViewDependence);
  Click(panel->TestWidgets().ShowMatrixCheckBox);
  ExpectRain();
  EXPECT_EQ(NodeChildCount(Node("extra")), 0);
  EXPECT_EQ(ParentOf("extra"), "");
  for (const char* n : {"flow_2", "flow_3", "flow_4"})
    EXPECT_EQ(GetDependenceType(Node(n)), DepDVine) << n;
  EXPECT_EQ(ParentOf("flow_4"), "flow_3");
}

// A structure name that a variable has is refused with the reason.
TEST_F(StructurePaths, RenamingToAVariablesNameSaysWhy) {
  VinesModel();
  TDependencePanel* panel = ShowPanel();
  Click(panel->TestWidgets().chkDepVines);
  NextTo(panel, "gauge");
  panel->mitDepRenameClick(TDepEditMode::Name);
  QLineEdit* edit = panel->TestWidgets().chkVinesName->lineEdit();
  edit->selectAll();
  QTest::keyClicks(edit, "flow_2");
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(StructureName("gauge"), "rain");
  ASSERT_FALSE(f.prompt.shown.empty());
  EXPECT_EQ(f.prompt.shown.back().text,
            "A structure can not take the name of the variable \"flow_2\".");
  // Its own name in other letters is taken.
  panel->mitDepRenameClick(TDepEditMode::Name);
  edit->selectAll();
  QTest::keyClicks(edit, "RAIN");
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(StructureName("gauge"), "RAIN");
  // Letters no name may hold are refused as everywhere else, never stored
  // as "?".
  for (const char* typed : {"\xd0\x96\xd0\xb0\xd1\x80\xd0\xb0", "S'1"}) {
    panel->mitDepRenameClick(TDepEditMode::Name);
    edit->selectAll();
    // Typed letter by letter, as a keyboard of any language sends them.
    for (const QChar letter : QString::fromUtf8(typed)) {
      QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(letter));
      QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(letter));
      QApplication::sendEvent(edit, &press);
      QApplication::sendEvent(edit, &release);
    }
    ASSERT_EQ(edit->text(), QString::fromUtf8(typed));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(StructureName("gauge"), "RAIN") << typed;
    EXPECT_EQ(f.prompt.shown.back().text.rfind("(Name not changed!): A name cannot hold", 0), 0u)
        << f.prompt.shown.back().text;
  }
}

}  // namespace
}  // namespace tesmira::wb
