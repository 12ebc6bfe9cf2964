// The dependence view in the main window as a user drives it: the node-name
// box, Ctrl+S in the tree and elsewhere, the copula of a variable added after
// the copula choice, removing a canonical vine's root and undoing it, pairs
// that are not set in "Matrix view", and F3 in the vine view. Each step
// checks that the view shows what the model holds.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTableView>
#include <QTreeWidget>
#include <QtTest/QTest>
#include <functional>

#include "dependence_panel.h"
#include "model_helpers.h"
#include "morvik_vine.h"
#include "tesmira/vines.h"
#include "window_fixture.h"

namespace tesmira::wb::test {
namespace {

class DependenceViewUser : public WindowTest {
 protected:
  // The window shown and active on a saved model of those variables, with
  // their dependence nodes.
  void OpenModel(const std::vector<std::string>& names) {
    model = WriteModel("m.tsm", names);
    ASSERT_TRUE(OpenActive());
    win->OpenGivenFile(model);
    SyncNodes();
    panel = win->DependencePanel();
  }
  // The dependence panel, in vine mode or tree mode.
  void ShowPanel(bool vines) {
    win->ChangePanel(TPanel::Dependence);
    QTest::mouseClick(vines ? panel->TestWidgets().chkDepVines : panel->TestWidgets().chkDepTree,
                      Qt::LeftButton);
    panel->FillDependenceView();
  }
  // A canonical vine with its root and first tree: a over b, c and d.
  void CanonicalVine() {
    SetDependenceType(nullptr, DepCanonicalVine);
    SetCurrentDependenceStructureRoot(Node("a"), "");
    AddAllNodesToStructure();
    for (const char* n : {"b", "c", "d"}) {
      const double r = n[0] == 'b' ? 0.3 : n[0] == 'c' ? 0.4 : 0.5;
      Set_node_correlation_with_parent(Node(n), r);
      ASSERT_TRUE(Vine_SetCorrValue(Node(n), 1, r));
    }
  }
  // A D-vine chain of those members with every value set.
  void DVine(const std::vector<std::string>& names) {
    SetCurrentDependenceStructureRoot(Node(names[0].c_str()), "");
    for (std::size_t k = 1; k < names.size(); ++k)
      ASSERT_TRUE(Attach(names[k].c_str(), names[k - 1].c_str()));
    SetDependenceType(nullptr, DepDVine);
    const int n = static_cast<int>(names.size());
    for (int level = 1; level < n; ++level)
      for (int k = 0; k + level < n; ++k)
        ASSERT_TRUE(Vine_SetCorrValue(Node(names[std::size_t(k)].c_str()), level,
                                      0.3 - 0.05 * level + 0.01 * k));
  }
  QTreeWidgetItem* Item(const char* name) {
    return static_cast<QTreeWidgetItem*>(panel->Tree().FindItem(Node(name)));
  }
  void ClickLabel(const char* name, Qt::KeyboardModifiers mods = {}) {
    QTreeWidgetItem* item = Item(name);
    ASSERT_NE(item, nullptr) << name;
    QTest::mouseClick(panel->TestWidgets().treeDepends->viewport(), Qt::LeftButton, mods,
                      panel->TestWidgets().treeDepends->LabelRect(item).center());
  }
  // Makes the item current with a click, unless it is (a click on the
  // current item opens the slider).
  void Select(const char* name) {
    if (panel->TestWidgets().treeDepends->currentItem() != Item(name)) ClickLabel(name);
  }
  // Keys to the focused control, as the keyboard sends them.
  static void Keys(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, key, modifiers);
  }
  static std::string Name(void* node) { return NodeObjectName(node); }
  // The tree as "a(b c) | d": items with their children, then the list.
  std::string View() {
    std::string s;
    std::function<void(QTreeWidgetItem*)> item = [&](QTreeWidgetItem* i) {
      s.append(Name(panel->Tree().ItemNode(i)));
      if (i->childCount() == 0) return;
      s.push_back('(');
      for (int k = 0; k < i->childCount(); ++k) {
        if (k > 0) s.push_back(' ');
        item(i->child(k));
      }
      s.push_back(')');
    };
    for (int k = 0; k < panel->TestWidgets().treeDepends->topLevelItemCount(); ++k) {
      if (k > 0) s.push_back(' ');
      item(panel->TestWidgets().treeDepends->topLevelItem(k));
    }
    s.append(" |");
    for (void* node : panel->Tree().ListNodes()) {
      s.push_back(' ');
      s.append(Name(node));
    }
    return s;
  }
  // The view shows the model: each item's parent item holds its node's
  // parent, each node shows its children, a listed node stands alone, and
  // every node is shown; a refill shows the same.
  void ExpectViewIsModel(const std::string& where) {
    SCOPED_TRACE(where);
    int shown = 0;
    for (QTreeWidgetItem* i :
         panel->TestWidgets().treeDepends->findItems("*", Qt::MatchWildcard | Qt::MatchRecursive)) {
      void* node = panel->Tree().ItemNode(i);
      void* parent = i->parent() ? panel->Tree().ItemNode(i->parent()) : nullptr;
      EXPECT_EQ(NodeParent(node), parent) << Name(node);
      EXPECT_EQ(NodeChildCount(node), i->childCount()) << Name(node);
      ++shown;
    }
    for (void* node : panel->Tree().ListNodes()) {
      EXPECT_EQ(NodeParent(node), nullptr) << Name(node);
      EXPECT_EQ(NodeChildCount(node), 0) << Name(node);
      ++shown;
    }
    EXPECT_EQ(shown, Get_TSMObjectsNumber(ObjDependenceNode));
    const std::string before = View();
    panel->FillDependenceView();
    EXPECT_EQ(View(), before);
  }

  std::string model;
  TDependencePanel* panel = nullptr;
};

// The name box only shows the selection's name: typing there renames
// nothing. F2 in the tree names the structure for a variable's node, and
// renames a latent node in place, but never to a variable's name.
TEST_F(DependenceViewUser, TheNodeNameBoxRenamesNothing) {
  OpenModel({"a", "b", "c", "d"});
  ASSERT_TRUE(Attach("b", "a"));
  ASSERT_TRUE(Attach("c", "a"));
  SetCurrentDependenceStructureRoot(Node("a"), "s");
  ShowPanel(false);
  ClickLabel("b");
  EXPECT_EQ(panel->TestWidgets().edDepName->text(), "b");
  EXPECT_TRUE(panel->TestWidgets().edDepName->isReadOnly());
  QTest::mouseClick(panel->TestWidgets().edDepName, Qt::LeftButton);
  QTest::keyClicks(panel->TestWidgets().edDepName, "zz");
  QTest::keyClick(panel->TestWidgets().edDepName, Qt::Key_Return);
  ClickLabel("c");
  EXPECT_EQ(panel->TestWidgets().edDepName->text(), "c");
  EXPECT_NE(Node("b"), nullptr);
  EXPECT_EQ(Node("bzz"), nullptr);
  EXPECT_EQ(ParentOf("b"), "a");
  EXPECT_FALSE(win->Workbench().Undo.CanUndo());
  ExpectViewIsModel("after typing into the box");

  // F2 on a variable's node: the structure's name, not the node's.
  ClickLabel("b");
  Keys(Qt::Key_F2);
  EXPECT_EQ(panel->TestWidgets().treeDepends->itemWidget(Item("b"), 0), nullptr);
  EXPECT_EQ(QApplication::focusWidget(), panel->TestWidgets().chkVinesName);
  EXPECT_EQ(panel->TestWidgets().chkVinesName->lineEdit()->selectedText(), "s");
  Keys(Qt::Key_Escape);

  // F2 on a latent node edits its label: a variable's name is refused.
  ClickLabel("c");
  QTest::mouseClick(panel->TestWidgets().butAddLatent, Qt::LeftButton);
  ASSERT_NE(Item("LATENT1"), nullptr);
  for (const char* name : {"d", "hidden"}) {
    ClickLabel("c");  // a click on the selected item opens the slider
    ClickLabel("LATENT1");
    Keys(Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, name);
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    if (name[0] == 'd') {
      ASSERT_NE(Node("LATENT1"), nullptr);
    }
  }
  ASSERT_NE(Node("hidden"), nullptr);
  EXPECT_EQ(ParentOf("hidden"), "c");
  ExpectViewIsModel("after renaming the latent node");
  panel->TestWidgets().treeDepends->setFocus();
  Keys(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_NE(Node("LATENT1"), nullptr);
  EXPECT_EQ(Node("hidden"), nullptr);
}

// Ctrl+S selects the subtree while the tree has the focus, and saves the
// model from anywhere else.
TEST_F(DependenceViewUser, CtrlSSelectsTheSubtreeInTheTreeAndSavesElsewhere) {
  OpenModel({"a", "b", "c", "d"});
  ASSERT_TRUE(Attach("b", "a"));
  ASSERT_TRUE(Attach("c", "b"));
  SetCurrentDependenceStructureRoot(Node("a"), "s");
  ShowPanel(false);
  // A correlation typed in: the model differs from its file.
  ClickLabel("c");
  QTest::mouseClick(panel->TestWidgets().edtDepRank, Qt::LeftButton);
  panel->TestWidgets().edtDepRank->selectAll();
  QTest::keyClicks(panel->TestWidgets().edtDepRank, "0.5");
  QTest::keyClick(panel->TestWidgets().edtDepRank, Qt::Key_Return);
  ASSERT_FLOAT_EQ(static_cast<float>(Get_node_correlation_with_parent(Node("c"))), 0.5f);
  ASSERT_TRUE(win->Workbench().Modified);

  ClickLabel("b");
  ASSERT_EQ(QApplication::focusWidget(), panel->TestWidgets().treeDepends);
  Keys(Qt::Key_S, Qt::ControlModifier);
  EXPECT_TRUE(Item("b")->isSelected());
  EXPECT_TRUE(Item("c")->isSelected());
  EXPECT_FALSE(Item("a")->isSelected());
  EXPECT_TRUE(win->Workbench().Modified);

  QTest::mouseClick(panel->TestWidgets().listDepends->viewport(), Qt::LeftButton);
  ASSERT_EQ(QApplication::focusWidget(), panel->TestWidgets().listDepends);
  Keys(Qt::Key_S, Qt::ControlModifier);
  EXPECT_FALSE(win->Workbench().Modified);
  Init_data();
  ASSERT_GT(LoadTSMFile(model.c_str(), TsmOpen), 0);
  EXPECT_FLOAT_EQ(static_cast<float>(Get_node_correlation_with_parent(Node("c"))), 0.5f);
}

// A copula chosen in the combo, then a variable double-clicked in the list:
// its link is drawn with the chosen copula, also after Save and Open.
TEST_F(DependenceViewUser, AVariableAddedAfterTheCopulaChoiceTakesIt) {
  OpenModel({"a", "b", "c"});
  ASSERT_TRUE(Attach("b", "a"));
  SetCurrentDependenceStructureRoot(Node("a"), "s");
  ShowPanel(false);
  ClickLabel("b");
  QTest::mouseClick(panel->TestWidgets().cbxBivariateType, Qt::LeftButton);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);  // the popup closes
  for (int k = 0; k < panel->TestWidgets().cbxBivariateType->count() &&
                  panel->TestWidgets().cbxBivariateType->currentData().toInt() != CopulaClayton;
       ++k)
    Keys(Qt::Key_Down);
  ASSERT_EQ(GetBivariateType(Node("b")), CopulaClayton);

  QTreeWidgetItem* listed = nullptr;
  for (int k = 0; k < panel->TestWidgets().listDepends->topLevelItemCount(); ++k)
    if (panel->Tree().ItemNode(panel->TestWidgets().listDepends->topLevelItem(k)) == Node("c"))
      listed = panel->TestWidgets().listDepends->topLevelItem(k);
  ASSERT_NE(listed, nullptr);
  const QPoint at = panel->TestWidgets().listDepends->visualItemRect(listed).center();
  QTest::mouseClick(panel->TestWidgets().listDepends->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(panel->TestWidgets().listDepends->viewport(), Qt::LeftButton, {}, at);
  ASSERT_EQ(ParentOf("c"), "b");
  EXPECT_EQ(GetBivariateType(Node("c")), CopulaClayton);
  ExpectViewIsModel("after the add");

  Keys(Qt::Key_S, Qt::ControlModifier);
  ASSERT_FALSE(win->Workbench().Modified);
  Init_data();
  ASSERT_GT(LoadTSMFile(model.c_str(), TsmOpen), 0);
  EXPECT_EQ(GetBivariateType(Node("c")), CopulaClayton);
}

// Removing a canonical vine's root: the view and the model agree after each
// command and after its undo. Remove Node makes the first member the root of
// the others; Remove Subtree and Remove Entire Dependence Structure return
// every member.
TEST_F(DependenceViewUser, RemovingACanonicalVinesRootKeepsViewAndModelTogether) {
  OpenModel({"a", "b", "c", "d"});
  CanonicalVine();
  ShowPanel(true);
  ASSERT_FALSE(panel->VineViewVisible());
  ASSERT_EQ(View(), "a(b c d) |");
  ExpectViewIsModel("the vine");
  struct Case {
    QAction* command;
    const char* marked;  // with the root marked
    std::string view;
    const char* root;
  };
  for (Case c : {Case{panel->TestWidgets().mitRemoveNode, "b", "c(d) | a b", "c"},
                 Case{panel->TestWidgets().mitRemoveSubtree, nullptr, " | a b c d", nullptr},
                 Case{panel->TestWidgets().mitRemoveStructure, nullptr, " | a b c d", nullptr}}) {
    SCOPED_TRACE(c.command->text().toStdString());
    if (c.marked) {
      Select(c.marked);
      ClickLabel("a", Qt::ControlModifier);
      ASSERT_TRUE(Item("a")->isSelected());
    } else {
      Select("a");
    }
    f.prompt.answers = {TAnswer::Yes};
    panel->UpdateMenuItems();
    ASSERT_TRUE(c.command->isEnabled());
    c.command->trigger();
    EXPECT_EQ(View(), c.view);
    ExpectViewIsModel("after the command");
    if (c.root) {
      EXPECT_EQ(GetCurrentDependenceStructureRoot(), Node(c.root));
      EXPECT_EQ(GetDependenceType(Node(c.root)), DepCanonicalVine);
    }

    panel->TestWidgets().treeDepends->setFocus();
    Keys(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(View(), "a(b c d) |");
    ExpectViewIsModel("after its undo");
    EXPECT_EQ(GetCurrentDependenceStructureRoot(), Node("a"));
    // Redo and undo once more: the same two states.
    Keys(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(View(), c.view);
    ExpectViewIsModel("after its redo");
    Keys(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(View(), "a(b c d) |");
    EXPECT_FLOAT_EQ(static_cast<float>(Get_node_correlation_with_parent(Node("d"))), 0.5f);
  }
}

// A D-vine that lost a middle member: the new pairs are not set, and
// "Matrix view" leaves every cell that depends on them empty instead of
// showing a value the user never set.
TEST_F(DependenceViewUser, MatrixViewLeavesPairsThatAreNotSetEmpty) {
  OpenModel({"a", "b", "c", "d", "e"});
  DVine({"a", "b", "c", "d", "e"});
  Delete_TSMObject(Fetch_extended_random_variable(0, "c"));
  ShowPanel(true);
  auto* view = dynamic_cast<TMorvikVine*>(panel->TestWidgets().vineView);
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(view->isVisible());
  ASSERT_EQ(View(), "a(b(d(e))) |");
  EXPECT_EQ(static_cast<float>(Vine_GetCorrValue(Node("b"), 1)), static_cast<float>(CorrNotSet));
  EXPECT_EQ(view->CellText({1, 1}), "");

  QTest::mouseClick(panel->TestWidgets().ShowMatrixCheckBox, Qt::LeftButton);
  ASSERT_TRUE(panel->MatrixView());
  QAbstractItemModel* grid = panel->TestWidgets().gridDepends->model();
  ASSERT_EQ(grid->rowCount(), 4);  // a, b, d, e
  const auto cell = [grid](int r, int c) { return grid->index(r, c).data().toString(); };
  // a-b and d-e were set; every pair across b-d depends on b-d, never set.
  EXPECT_FALSE(cell(0, 1).isEmpty());
  EXPECT_FALSE(cell(2, 3).isEmpty());
  for (auto [r, c] : {std::pair{1, 2}, {0, 2}, {1, 3}, {0, 3}}) {
    EXPECT_EQ(cell(r, c), "") << r << " " << c;
    EXPECT_EQ(cell(c, r), "") << c << " " << r;
  }
  // Verify names a cell that is not set rather than passing a guess.
  f.prompt.answers = {};
  QTest::mouseClick(panel->TestWidgets().butMxVerify, Qt::LeftButton);
  EXPECT_EQ(f.prompt.shown.back().text, "Some matrix cells are still not filled or invalid.");

  // Back to the D-vine: the values set before are there.
  QTest::mouseClick(panel->TestWidgets().ShowMatrixCheckBox, Qt::LeftButton);
  EXPECT_EQ(GetDependenceType(nullptr), DepDVine);
  EXPECT_NEAR(Vine_GetCorrValue(Node("a"), 1), 0.25, 1e-6);
}

// The same for a canonical vine a, b, c, d whose pair b-d given a was never
// set: the cells b-d and c-d depend on it, the others are shown.
TEST_F(DependenceViewUser, MatrixViewOfACanonicalVineLeavesItsPairNotSetEmpty) {
  OpenModel({"a", "b", "c", "d"});
  CanonicalVine();
  ASSERT_TRUE(Vine_SetCorrValue(Node("c"), 2, 0.2));
  ASSERT_TRUE(Vine_SetCorrValue(Node("d"), 3, 0.1));
  ASSERT_EQ(static_cast<float>(Vine_GetCorrValue(Node("d"), 2)), static_cast<float>(CorrNotSet));
  ShowPanel(true);
  QTest::mouseClick(panel->TestWidgets().ShowMatrixCheckBox, Qt::LeftButton);
  ASSERT_TRUE(panel->MatrixView());
  QAbstractItemModel* grid = panel->TestWidgets().gridDepends->model();
  ASSERT_EQ(grid->rowCount(), 4);
  for (int r = 0; r < 4; ++r)
    for (int c = r + 1; c < 4; ++c) {
      const bool notSet = (r == 1 || r == 2) && c == 3;
      EXPECT_EQ(grid->index(r, c).data().toString().isEmpty(), notSet) << r << " " << c;
    }
  EXPECT_EQ(grid->index(0, 1).data().toString(), "0.30");
}

// F3 in the vine view selects the value it focuses: typing replaces it.
TEST_F(DependenceViewUser, F3InTheVineViewSelectsTheValue) {
  OpenModel({"a", "b", "c", "d"});
  DVine({"a", "b", "c", "d"});
  ShowPanel(true);
  auto* view = dynamic_cast<TMorvikVine*>(panel->TestWidgets().vineView);
  ASSERT_NE(view, nullptr);
  TVineRect r = view->Geometry().CellRect({1, 2}, view->ScrollX(), view->ScrollY());
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                    QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
  ASSERT_EQ(view->CurrentCell(), (TVineCell{1, 2}));
  Keys(Qt::Key_F3);
  ASSERT_EQ(QApplication::focusWidget(), panel->TestWidgets().edtDepRank);
  EXPECT_EQ(panel->TestWidgets().edtDepRank->selectedText(),
            panel->TestWidgets().edtDepRank->text());
  Keys(Qt::Key_0);
  QTest::keyClicks(panel->TestWidgets().edtDepRank, ".3");
  EXPECT_EQ(panel->TestWidgets().edtDepRank->text(), "0.3");
  Keys(Qt::Key_Return);
  EXPECT_NEAR(Vine_GetCorrValue(Node("b"), 2), 0.3, 1e-6);
  EXPECT_EQ(panel->TestWidgets().edtDepRank->palette().color(QPalette::Text),
            panel->palette().color(QPalette::Text));
}

}  // namespace
}  // namespace tesmira::wb::test
