// The dependence view in the main window as a user drives it: the node-name
// box, Ctrl+S in the tree and elsewhere, the copula of a variable added after
// the copula choice, removing a canonical vine's root and undoing it, pairs
// that are not set in "Matrix view", and F3 in the vine view. Each step
// checks that the view shows what the model holds.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTableView>
#include <QTreeWidget>
#include <QtTest/QTest>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <random>
#include <sstream>

#include "canonical_vine.h"
#include "dependence_menu.h"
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
  // A canonical vine with its root and first tree: a over b, c and d; the
  // model's other variables stay free.
  void CanonicalVine() {
    SetCurrentDependenceStructureRoot(Node("a"), "");
    for (const char* n : {"b", "c", "d"}) ASSERT_TRUE(Attach(n, "a"));
    SetDependenceType(nullptr, DepCanonicalVine);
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
  // Settled, as a fill shows it: a node without links (one that begins a
  // structure, or a root that lost its last member) stands in the list,
  // which is in name order.
  std::string View(bool settled = false) {
    std::string s;
    std::vector<std::string> listed;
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
    QTreeWidget* tree = panel->TestWidgets().treeDepends;
    for (int k = 0; k < tree->topLevelItemCount(); ++k) {
      QTreeWidgetItem* top = tree->topLevelItem(k);
      if (settled && top->childCount() == 0) {
        listed.push_back(Name(panel->Tree().ItemNode(top)));
        continue;
      }
      if (!s.empty()) s.push_back(' ');
      item(top);
    }
    s.append(" |");
    for (void* node : panel->Tree().ListNodes()) listed.push_back(Name(node));
    if (settled) std::sort(listed.begin(), listed.end());
    for (const std::string& name : listed) s.append(" " + name);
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
    const std::string before = View(true);
    panel->FillDependenceView();
    EXPECT_EQ(View(true), before);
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

// A structure name refused in the name box (F2, a name with a quote,
// Return): the user is told why, and the box shows the kept name in its
// own colour, here and in the next model opened.
TEST_F(DependenceViewUser, ARefusedStructureNameLeavesNoRedBehind) {
  OpenModel({"a", "b"});
  ASSERT_TRUE(Attach("b", "a"));
  SetCurrentDependenceStructureRoot(Node("a"), "s");
  ShowPanel(false);
  ClickLabel("b");
  Keys(Qt::Key_F2);
  QComboBox* box = panel->TestWidgets().chkVinesName;
  ASSERT_EQ(QApplication::focusWidget(), box);
  QTest::keyClicks(QApplication::focusWidget(), "x\"y");
  Keys(Qt::Key_Return);
  ASSERT_FALSE(f.prompt.shown.empty());
  EXPECT_EQ(box->currentText(), "s");
  const QColor plain = box->style()->standardPalette().color(QPalette::Text);
  EXPECT_EQ(box->lineEdit()->palette().color(QPalette::Text), plain);
  win->OpenGivenFile(model);
  ShowPanel(false);
  EXPECT_EQ(box->lineEdit()->palette().color(QPalette::Text), plain);
}

// The slider of a canonical vine's member moved to 1.00, which a vine
// refuses: the value stays 0.30, and the track shows 0.30, not 1.00.
TEST_F(DependenceViewUser, TheSliderShowsTheValueKept) {
  OpenModel({"a", "b", "c", "d"});
  CanonicalVine();
  ShowPanel(true);
  ASSERT_FALSE(panel->VineViewVisible());
  QTest::mouseClick(panel->TestWidgets().treeDepends->viewport(), Qt::MiddleButton, {},
                    panel->TestWidgets().treeDepends->LabelRect(Item("b")).center());
  TFrmDepSliderPopup* slider = panel->TestWidgets().slider;
  ASSERT_TRUE(slider->isVisible());
  ASSERT_EQ(slider->track->value(), 6);
  QTest::keyClick(slider->track, Qt::Key_PageUp);  // 0.80, kept
  EXPECT_FLOAT_EQ(static_cast<float>(Get_node_correlation_with_parent(Node("b"))), 0.8f);
  EXPECT_EQ(slider->track->value(), 16);
  QTest::keyClick(slider->track, Qt::Key_End);  // 1.00, refused
  EXPECT_FLOAT_EQ(static_cast<float>(Get_node_correlation_with_parent(Node("b"))), 0.8f);
  EXPECT_EQ(slider->track->value(), 16);
  slider->hide();
}

// A latent node with its correlation 0.50, its subtree removed and the
// removal undone: its label reads the 0.50 the model holds again.
TEST_F(DependenceViewUser, UndoOfARemovedSubtreeLabelsALatentNodeWithItsValue) {
  OpenModel({"a", "b"});
  ASSERT_TRUE(Attach("b", "a"));
  SetCurrentDependenceStructureRoot(Node("a"), "s");
  ShowPanel(false);
  ClickLabel("b");
  QTest::mouseClick(panel->TestWidgets().butAddLatent, Qt::LeftButton);
  ASSERT_NE(Item("LATENT1"), nullptr);
  Select("LATENT1");
  QTest::mouseClick(panel->TestWidgets().edtDepRank, Qt::LeftButton);
  panel->TestWidgets().edtDepRank->selectAll();
  QTest::keyClicks(panel->TestWidgets().edtDepRank, "0.5");
  QTest::keyClick(panel->TestWidgets().edtDepRank, Qt::Key_Return);
  ASSERT_FLOAT_EQ(static_cast<float>(Get_node_correlation_with_parent(Node("LATENT1"))), 0.5f);
  ASSERT_EQ(Item("LATENT1")->text(0), "(0.50) LATENT1");
  Select("b");
  f.prompt.answers = {TAnswer::Yes};
  panel->UpdateMenuItems();
  panel->TestWidgets().mitRemoveSubtree->trigger();
  ASSERT_EQ(Node("LATENT1"), nullptr);
  panel->TestWidgets().treeDepends->setFocus();
  Keys(Qt::Key_Z, Qt::ControlModifier);
  ASSERT_NE(Item("LATENT1"), nullptr);
  EXPECT_FLOAT_EQ(static_cast<float>(Get_node_correlation_with_parent(Node("LATENT1"))), 0.5f);
  EXPECT_EQ(Item("LATENT1")->text(0), "(0.50) LATENT1");
}

// Every structure the panel shows, with the free variable f beside it.
struct TGuardCase {
  const char* kind;
  bool vines;
  bool editable;  // the commands that change the members act
};

class MemberCommands : public DependenceViewUser {
 protected:
  // The structure of the case over a, b, c and d.
  void Build(const std::string& kind) {
    if (kind == "tree") {
      for (const char* n : {"b", "c", "d"}) ASSERT_TRUE(Attach(n, "a"));
      Set_node_correlation_with_parent(Node("c"), 0.4);
      SetCurrentDependenceStructureRoot(Node("a"), "s");
    } else if (kind.rfind("canonical", 0) == 0) {
      CanonicalVine();
      if (kind == "canonical transcended") {
        for (const auto& [n, level] : {std::pair{"c", 2}, {"d", 2}, {"d", 3}})
          ASSERT_TRUE(Vine_SetCorrValue(Node(n), level, -0.2 * level));
      }
    } else if (kind == "D-vine transcended") {
      DVine({"a", "b", "c", "d"});
    } else if (kind == "D-vine") {
      SetCurrentDependenceStructureRoot(Node("a"), "");
      for (const auto& [c, p] : {std::pair{"b", "a"}, {"c", "b"}, {"d", "c"}})
        ASSERT_TRUE(Attach(c, p));
      SetDependenceType(nullptr, DepDVine);
      Set_node_correlation_with_parent(Node("c"), 0.6);
    } else if (kind == "user-defined vine") {
      // Its first tree: b and c below a, d below c.
      SetCurrentDependenceStructureRoot(Node("a"), "");
      for (const auto& [c, p] : {std::pair{"b", "a"}, {"c", "a"}, {"d", "c"}})
        ASSERT_TRUE(Attach(c, p));
      ASSERT_EQ(SetDependenceType(nullptr, DepUserVine), 1);
      for (const char* n : {"b", "c", "d"}) ASSERT_TRUE(Vine_SetCorrValue(Node(n), 1, 0.5));
    } else if (kind == "matrix") {
      for (const char* n : {"b", "c", "d"}) ASSERT_TRUE(Attach(n, "a"));
      SetCurrentDependenceStructureRoot(Node("a"), "");
      ASSERT_EQ(SetDependenceType(nullptr, DepCorrelationMatrix), 1);
      ASSERT_TRUE(CMatrix_Initialize());
      ASSERT_TRUE(CMatrix_SetCell(Node("b"), Node("c"), 0.3));
    }
  }
  // What the user built: the view, every parent link with its correlation,
  // each vine value by node and level, and the current structure (none
  // while no structure has a link).
  std::string State() {
    void* root = GetCurrentDependenceStructureRoot();
    // The links in name order: the node table's order is no part of it.
    std::istringstream in(Trees(true));
    std::vector<std::string> links;
    std::string previous;
    for (std::string word; in >> word; previous = word) {
      if (links.empty() || (word != "r" && previous != "r"))
        links.push_back(word);
      else
        links.back() += " " + word;
    }
    std::sort(links.begin(), links.end());
    std::string trees;
    for (const std::string& l : links) trees += l + " ";
    return View(true) + " / " + trees + "/" + Values({"a", "b", "c", "d", "f", "g"}) + " / " +
           (Member(root) ? Name(root) : "-");
  }
  // A member of a structure: a node with a parent or children.
  static bool Member(void* node) {
    return node != nullptr && (NodeParent(node) != nullptr || NodeChildCount(node) > 0);
  }
  // Each vine value set of a member, "node@level" to its value.
  static std::map<std::string, double> ValueMap() {
    std::map<std::string, double> m;
    for (const char* n : {"a", "b", "c", "d", "f", "g"})
      for (int level = 1; level <= 5 && Member(Node(n)); ++level) {
        const double v = Vine_GetCorrValue(Node(n), level);
        if (v != CorrUnavailable && std::abs(v) > 1e-4)
          m[std::string(n) + "@" + std::to_string(level)] = v;
      }
    return m;
  }
  // The same, as a text.
  static std::string Values(std::initializer_list<const char*> names) {
    std::string s;
    for (const char* n : names)
      for (int level = 1; level <= 5 && Member(Node(n)); ++level) {
        const double v = Vine_GetCorrValue(Node(n), level);
        if (v == CorrUnavailable || std::abs(v) <= 1e-4) continue;  // not set
        char cell[64];
        std::snprintf(cell, sizeof cell, " %s@%d %.3g", n, level, v);
        s += cell;
      }
    return s;
  }
  QTreeWidgetItem* Listed(const char* name) {
    QTreeWidget* list = panel->TestWidgets().listDepends;
    for (int k = 0; k < list->topLevelItemCount(); ++k)
      if (panel->Tree().ItemNode(list->topLevelItem(k)) == Node(name)) return list->topLevelItem(k);
    return nullptr;
  }
  // The control that shows the structure: the vine view, else the tree;
  // none in the matrix view.
  QAbstractScrollArea* Shown() {
    if (panel->VineViewVisible()) return panel->TestWidgets().vineView;
    if (panel->TestWidgets().treeDepends->isVisible()) return panel->TestWidgets().treeDepends;
    return nullptr;
  }
  // A point on member a (the chain's head, the tree's root) in the view shown.
  QPoint OnA() {
    if (panel->VineViewVisible()) {
      auto* view = panel->TestWidgets().vineView;
      return view->CellBounds({0, 0}).isValid() ? view->CellBounds({0, 0}).center() : QPoint(8, 8);
    }
    // a gone from the structure: its first item.
    QTreeWidgetItem* a = Item("a");
    if (a == nullptr) a = panel->TestWidgets().treeDepends->topLevelItem(0);
    return a ? panel->TestWidgets().treeDepends->LabelRect(a).center() : QPoint(8, 8);
  }
  void SendDrop(QWidget* to, const char* source, QPoint at, Qt::KeyboardModifiers mods = {}) {
    QMimeData data;
    data.setData(kDepDragMime, source);
    QDragEnterEvent enter(at, Qt::MoveAction, &data, Qt::LeftButton, mods);
    QApplication::sendEvent(to, &enter);
    QDragMoveEvent move(at, Qt::MoveAction, &data, Qt::LeftButton, mods);
    QApplication::sendEvent(to, &move);
    QDropEvent drop(QPointF(at), Qt::MoveAction, &data, Qt::LeftButton, mods);
    QApplication::sendEvent(to, &drop);
  }
  // A right click at the point of the control, then a click on the item
  // captioned so of the popup that opens.
  void Popup(QAbstractScrollArea* on, QPoint at, QMenu* menu, const QString& caption) {
    emit on->customContextMenuRequested(at);
    ASSERT_TRUE(menu->isVisible());
    for (QAction* a : menu->actions())
      if (a->text() == caption) {
        QSignalSpy triggered(a, &QAction::triggered);
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
        // The menu shows the chosen item a moment before it acts.
        if (a->isEnabled() && triggered.isEmpty()) triggered.wait(2000);
      }
    menu->hide();
  }
  // The list's f clicked (so selected).
  void ClickF() {
    QTreeWidgetItem* f = Listed("f");
    ASSERT_NE(f, nullptr);
    QTest::mouseClick(panel->TestWidgets().listDepends->viewport(), Qt::LeftButton, {},
                      panel->TestWidgets().listDepends->visualItemRect(f).center());
  }
  // The model as Save writes it.
  std::string SavedForm() {
    MarkObjectsForSave();
    const std::string path = Path("saved_form.tsm");
    EXPECT_GT(WriteTSMFile(path.c_str()), 0);
    return ReadText(path);
  }
  // Where two saved forms differ: empty when they do not; otherwise the
  // first byte that differs, with the bytes around it.
  static std::string FormDifference(const std::string& a, const std::string& b) {
    if (a == b) return {};
    std::size_t k = 0;
    while (k < a.size() && k < b.size() && a[k] == b[k]) ++k;
    std::string text = "sizes " + std::to_string(a.size()) + " " + std::to_string(b.size()) +
                       ", first difference at byte " + std::to_string(k) + ":";
    for (const std::string* s : {&a, &b}) {
      text += "\n ";
      for (std::size_t i = k >= 8 ? k - 8 : 0; i < std::min(s->size(), k + 8); ++i) {
        char hex[4];
        std::snprintf(hex, sizeof hex, " %02x", static_cast<unsigned char>((*s)[i]));
        text += hex;
      }
    }
    return text;
  }
  // Edit > Undo: the state before the gesture comes back.
  void UndoTo(const std::string& before) {
    win->TestWidgets().mitUndo->trigger();
    EXPECT_EQ(State(), before);
    ExpectViewIsModel("after undo");
  }
};

const TGuardCase kGuardCases[] = {
    {"tree", false, true},
    {"canonical", true, true},
    {"canonical transcended", true, false},
    {"D-vine", true, true},
    {"D-vine transcended", true, false},
    {"matrix", true, false},
    {"user-defined vine", true, true},
};

// Adding the free f to each structure by a double-click, the list's popup,
// the tree's popup "Add Variable As A Child" (tree mode) and a drag, with
// the first member current (or the drop on it), then the last: every
// gesture gives one answer, and where they act one model. A transcended
// vine takes f at its end only (elsewhere its values would pass to other
// pairs), the matrix view none; where a gesture acts, Undo gives back
// exactly the state before, to the model's saved form, and Redo the state
// the gesture made.
TEST_F(MemberCommands, EveryGestureOfAnAddGivesOneAnswer) {
  for (const TGuardCase& c : kGuardCases)
    for (const char* member : {"a", "d"}) {
      const std::string kind = c.kind;
      SCOPED_TRACE(kind + ", at " + member);
      OpenModel({"a", "b", "c", "d", "f"});
      Build(kind);
      ShowPanel(c.vines);
      ASSERT_EQ(panel->MatrixView(), kind == "matrix");
      const bool transcended = kind.find("transcended") != std::string::npos;
      const bool canonical = kind.rfind("canonical", 0) == 0;
      // The commands add below the current member, after it in a chain; at
      // a canonical vine's root they add at its end. A transcended vine
      // takes f there only.
      const bool atEnd = member[0] == 'd' || canonical;
      const bool expected = c.editable || (transcended && atEnd);
      const std::string before = State();
      const std::string formBefore = SavedForm();
      const std::string valuesBefore = Values({"a", "b", "c", "d"});
      // The point of the member in the view shown: its label, or its name's cell.
      auto on = [&]() -> QPoint {
        TVineView* view = panel->VineViewVisible() ? panel->TestWidgets().vineView : nullptr;
        const int k = member[0] == 'a' ? 0 : 3;
        if (auto* canonicalView = dynamic_cast<TCanonicalVine*>(view)) {
          const TCanonicalGeometry& g = canonicalView->Geometry();
          return QPoint(4 - view->ScrollX(), k * g.H + g.H / 2 - view->ScrollY());
        }
        if (view != nullptr) return view->CellBounds({k, 0}).center();
        return panel->TestWidgets().treeDepends->LabelRect(Item(member)).center();
      };
      // The member current, as a click on it leaves it.
      auto current = [&] {
        if (panel->TestWidgets().treeDepends->isVisible()) {
          Select(member);
          return;
        }
        // A click on its name in the vine view; the transcended view keeps
        // the tree's item, which the panel's selection gives.
        if (panel->VineViewVisible())
          QTest::mouseClick(panel->TestWidgets().vineView->viewport(), Qt::LeftButton, {}, on());
        if (panel->TestWidgets().treeDepends->currentItem() != Item(member))
          panel->Tree().SetCurrent(Item(member));
      };
      QTreeWidget* list = panel->TestWidgets().listDepends;
      // Each gesture tried: false where it has no way in (then it is skipped).
      const std::vector<std::pair<const char*, std::function<bool()>>> gestures = {
          {"double-click",
           [&] {
             current();
             // The matrix view's list holds the matrix's members.
             QTreeWidgetItem* item = Listed("f") ? Listed("f") : list->topLevelItem(0);
             if (item == nullptr) return false;
             const QPoint at = list->visualItemRect(item).center();
             QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
             QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
             return true;
           }},
          {"list popup",
           [&] {
             if (!Listed("f")) return false;
             current();
             ClickF();
             Popup(list, list->visualItemRect(Listed("f")).center(),
                   panel->TestWidgets().popDepList, "Add As Child");
             return true;
           }},
          {"tree popup",
           [&] {
             QMenu* add = panel->TestWidgets().mnuAddVariableAsChild;
             if (!Listed("f") || !add->menuAction()->isVisible() || Shown() == nullptr)
               return false;
             current();
             emit Shown()->customContextMenuRequested(on());
             panel->TestWidgets().popDepTree->hide();
             if (!add->isEnabled()) return true;
             add->popup(Shown()->viewport()->mapToGlobal(on()));
             for (QAction* a : add->actions())
               if (a->text() == "f")
                 QTest::mouseClick(add, Qt::LeftButton, {}, add->actionGeometry(a).center());
             add->hide();
             return true;
           }},
          {"drag",
           [&] {
             QAbstractScrollArea* view = Shown();
             // The canonical vine's own view takes no drop.
             if (view == nullptr || dynamic_cast<TCanonicalVine*>(view) != nullptr || !Listed("f"))
               return false;
             ClickF();
             SendDrop(view->viewport(), "list", on());
             return true;
           }},
      };
      std::string added;  // the state the commands made
      int acted = 0;
      for (const auto& [gesture, act] : gestures) {
        SCOPED_TRACE(gesture);
        if (!act()) continue;
        QApplication::processEvents();
        const std::string after = State();
        const bool changed = after != before;
        // A drag onto a canonical vine's root puts f first among its
        // members (where it is dropped), which a transcended one refuses.
        const bool first = canonical && member[0] == 'a' && std::string(gesture) == "drag";
        EXPECT_EQ(changed, first ? c.editable : expected) << after;
        // The matrix view's list holds the matrix's members.
        if (!panel->MatrixView()) ExpectViewIsModel("after the gesture");
        if (changed && first) {
          EXPECT_EQ(ChildNodes(Node("a")).front(), Node("f"));
        } else if (changed) {
          if (added.empty()) added = after;
          EXPECT_EQ(after, added);
        }
        if (changed && transcended) {
          // At the end, and every value set stays on its pair.
          EXPECT_EQ(ParentOf("f"), kind == "D-vine transcended" ? "d" : "a");
          EXPECT_EQ(Values({"a", "b", "c", "d"}), valuesBefore);
        }
        if (changed) {
          ++acted;
          UndoTo(before);
          EXPECT_EQ(FormDifference(SavedForm(), formBefore), "") << "Undo left the model changed";
          // Redo makes the same model again, f in the same place.
          win->TestWidgets().mitRedo->trigger();
          EXPECT_EQ(State(), after);
          ExpectViewIsModel("after redo");
          UndoTo(before);
        }
        ASSERT_EQ(State(), before);
      }
      EXPECT_EQ(acted > 0, expected || (canonical && c.editable));
      win.reset();
    }
}

// Removing a member by the Edit menu, the popup, the Delete key and a drag
// to the list: one answer for every gesture; Undo gives back the state.
TEST_F(MemberCommands, EveryGestureOfARemoveGivesOneAnswer) {
  for (const TGuardCase& c : kGuardCases) {
    if (std::string(c.kind) == "matrix") continue;  // its members stay in the grid
    SCOPED_TRACE(c.kind);
    OpenModel({"a", "b", "c", "d", "f"});
    Build(c.kind);
    ShowPanel(c.vines);
    const std::string before = State();
    // The member removed: b; in the D-vine's own view the chain's head.
    const char* member = panel->VineViewVisible() ? "a" : "b";
    auto select = [&] {
      if (QAbstractScrollArea* view = Shown(); view == panel->TestWidgets().vineView)
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, OnA());
      else
        Select(member);
      panel->Tree().SetCurrent(Item(member));
    };
    const std::vector<std::pair<const char*, std::function<void()>>> gestures = {
        {"Edit menu",
         [&] {
           select();
           panel->UpdateEditItems();
           panel->TestWidgets().mitEditRemoveNode->trigger();
         }},
        {"popup",
         [&] {
           select();
           if (QAbstractScrollArea* view = Shown())
             Popup(view, OnA(), panel->TestWidgets().popDepTree, "Remove Node");
         }},
        {"Delete key",
         [&] {
           if (!panel->TestWidgets().treeDepends->isVisible()) return;
           select();
           panel->TestWidgets().treeDepends->setFocus();
           QTest::keyClick(panel->TestWidgets().treeDepends, Qt::Key_Delete);
         }},
        {"drag to the list",
         [&] {
           select();
           SendDrop(panel->TestWidgets().listDepends->viewport(), "tree", QPoint(10, 10));
         }},
    };
    int acted = 0;
    for (const auto& [gesture, act] : gestures) {
      SCOPED_TRACE(gesture);
      act();
      QApplication::processEvents();
      const bool changed = State() != before;
      acted += changed;
      if (!c.editable) {
        EXPECT_FALSE(changed) << State();
      }
      ExpectViewIsModel("after the gesture");
      if (changed) UndoTo(before);
      ASSERT_EQ(State(), before);
    }
    if (c.editable) {
      EXPECT_GE(acted, 2);
    }
    win.reset();
  }
}

// The case a user met: a saved D-vine u1..u5 with every level set and a
// free u6; a double-click on u6 changes nothing, a run samples (u1, u2) as
// set, and Undo then takes back only what came before.
TEST_F(MemberCommands, ADoubleClickLeavesATranscendedDVineAsItWas) {
  OpenModel({"u1", "u2", "u3", "u4", "u5", "u6"});
  DVine({"u1", "u2", "u3", "u4", "u5"});
  ShowPanel(true);
  ASSERT_GT(Vine_IsTranscended(), 1);
  const double top = Vine_GetCorrValue(Node("u1"), 4);
  QTreeWidgetItem* u6 = nullptr;
  for (int k = 0; k < panel->TestWidgets().listDepends->topLevelItemCount(); ++k)
    if (panel->TestWidgets().listDepends->topLevelItem(k)->text(1) == "u6")
      u6 = panel->TestWidgets().listDepends->topLevelItem(k);
  ASSERT_NE(u6, nullptr);
  const std::string before = View() + Trees(true);
  const QPoint at = panel->TestWidgets().listDepends->visualItemRect(u6).center();
  QTest::mouseDClick(panel->TestWidgets().listDepends->viewport(), Qt::LeftButton, {}, at);
  EXPECT_EQ(View() + Trees(true), before);
  EXPECT_EQ(ParentOf("u2"), "u1");
  EXPECT_DOUBLE_EQ(Vine_GetCorrValue(Node("u1"), 4), top);
  EXPECT_FALSE(win->Workbench().Undo.CanUndo());
}

// A member of a canonical vine dragged back to the list and double-clicked
// in again joins as a new member: the tree's 0.00 is what a run takes, not
// the 0.40 it had before; two Undo steps give the 0.40 back.
TEST_F(MemberCommands, AMemberBackFromTheListJoinsAsANewOne) {
  OpenModel({"a", "b", "c", "d"});
  Build("canonical");
  ShowPanel(true);
  const std::string before = State();
  ASSERT_FLOAT_EQ(static_cast<float>(Vine_GetCorrValue(Node("c"), 1)), 0.4f);
  Select("c");
  SendDrop(panel->TestWidgets().listDepends->viewport(), "tree", QPoint(10, 10));
  ASSERT_EQ(ParentOf("c"), "");
  Select("d");
  QTreeWidgetItem* c = Listed("c");
  ASSERT_NE(c, nullptr);
  const QPoint at = panel->TestWidgets().listDepends->visualItemRect(c).center();
  QTest::mouseClick(panel->TestWidgets().listDepends->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(panel->TestWidgets().listDepends->viewport(), Qt::LeftButton, {}, at);
  ASSERT_EQ(ParentOf("c"), "a");
  EXPECT_EQ(Item("c")->text(0), "(0.00) c");
  EXPECT_EQ(Vine_GetCorrValue(Node("c"), 1), 0.0);
  ExpectViewIsModel("after the add");
  for (int k = 0; k < 2; ++k) win->TestWidgets().mitUndo->trigger();
  EXPECT_FLOAT_EQ(static_cast<float>(Vine_GetCorrValue(Node("c"), 1)), 0.4f);
  EXPECT_EQ(State(), before);
}

// Generated editing walks over transcended vines, as a user makes
// them: double-clicks and drags from the list, the list's popup, removes by
// the Edit menu and by a drag back to the list, values typed after F3 in the
// view or the tree, Erase of the derived levels, Ctrl+Z and Ctrl+Shift+Z.
// After each step the view shows the model; a refused step changes nothing;
// a typed value changes one value; Undo and Redo give back the states the
// steps made; at random steps and at the end the model Save then Open gives
// is the window's. TESMIRA_EDIT_WALKS sets the number of walks (the kinds in
// turn), TESMIRA_EDIT_WALK_SEED the first seed.
TEST_F(MemberCommands, GeneratedEditingWalksOverVines) {
  const int walks = EnvCount("TESMIRA_EDIT_WALKS", 8);
  const unsigned first = static_cast<unsigned>(EnvCount("TESMIRA_EDIT_WALK_SEED", 1));
  // (Vines not transcended stay out for now: a D-vine shown as its first
  // tree parts the view from the model after a drag of a member back to the
  // list, and Undo of a double-click in a canonical vine can list a node
  // twice; seeds 3 and 6 of the four kinds in turn.)
  const char* kinds[] = {"canonical transcended", "D-vine transcended", "canonical", "D-vine"};
  for (unsigned seed = first; seed < first + static_cast<unsigned>(walks) && !HasFailure();
       ++seed) {
    std::mt19937 rng(seed);
    auto pick = [&rng](std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(rng() % n); };
    const std::string kind = kinds[seed % 4];
    std::string steps = "seed " + std::to_string(seed) + " " + kind + ":";
    SCOPED_TRACE(steps);
    win.reset();
    OpenModel({"a", "b", "c", "d", "f", "g"});
    Build(kind);
    ShowPanel(true);
    // The states the undo history leads through, and where it stands.
    std::vector<std::string> history{State()};
    std::size_t at = 0;
    auto reopen = [&] {
      const std::string shown = State();
      f.chooser.saveAnswers = {Path("walk.tsm")};
      win->SaveAsClick();
      win->OpenGivenFile(Path("walk.tsm"));
      panel = win->DependencePanel();
      ShowPanel(true);
      EXPECT_EQ(State(), shown) << steps;
      history = {State()};
      at = 0;
    };
    auto listed = [&]() -> QTreeWidgetItem* {
      QTreeWidget* list = panel->TestWidgets().listDepends;
      const int n = list->topLevelItemCount();
      return n == 0 ? nullptr : list->topLevelItem(static_cast<int>(pick(std::size_t(n))));
    };
    auto clickListed = [&](QTreeWidgetItem* item, bool twice) {
      QTreeWidget* list = panel->TestWidgets().listDepends;
      const QPoint p = list->visualItemRect(item).center();
      QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, p);
      if (twice) QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, p);
    };
    auto treeItem = [&]() -> QTreeWidgetItem* {
      auto all =
          panel->TestWidgets().treeDepends->findItems("*", Qt::MatchWildcard | Qt::MatchRecursive);
      return all.isEmpty() ? nullptr : all[static_cast<int>(pick(std::size_t(all.size())))];
    };
    // A value cell of the vine view clicked, or a tree item with a parent.
    // (Values typed in a transcended view stay out of the walks for now: in
    // some orders of cells a typed value is stored by the next Save rather
    // than when typed, seed 3 of the D-vine walks.)
    auto chooseValue = [&]() -> bool {
      TVineView* view = panel->VineViewVisible() ? panel->TestWidgets().vineView : nullptr;
      if (view == nullptr) {
        QTreeWidgetItem* item = treeItem();
        if (item == nullptr || item->parent() == nullptr) return false;
        Select(Name(panel->Tree().ItemNode(item)).c_str());
        return true;
      }
      std::vector<TVineCell> cells;
      QPoint point;
      if (auto* dvine = dynamic_cast<TMorvikVine*>(view)) {
        dvine->Geometry().ForEachCorrelationCell([&](TVineCell c) {
          cells.push_back(c);
          return true;
        });
        if (cells.empty()) return false;
        const TVineCell c = cells[pick(cells.size())];
        const TVineRect r = dvine->Geometry().CellRect(c, view->ScrollX(), view->ScrollY());
        point = QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
      } else if (auto* canonical = dynamic_cast<TCanonicalVine*>(view)) {
        const TCanonicalGeometry& g = canonical->Geometry();
        g.ForEachCorrelationCell([&](TVineCell c) {
          cells.push_back(c);
          return true;
        });
        if (cells.empty()) return false;
        const TVineCell c = cells[pick(cells.size())];
        point = QPoint(c.X * g.W + 4 - view->ScrollX(), c.Y * g.H + g.H / 2 - view->ScrollY());
      } else {
        return false;
      }
      // A click on the current cell opens its slider: a name's cell first.
      QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(4, 4));
      QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, point);
      return true;
    };
    for (int step = 0; step < 12 && !HasFailure(); ++step) {
      f.prompt.answers = {TAnswer::Yes, TAnswer::Yes};
      const std::string before = State();
      const auto valuesBefore = ValueMap();
      const bool transcended = Vine_IsTranscended() > 1;
      const auto* lastGroup = win->Workbench().Undo.LastUndoGroup();
      const bool couldRedo = win->Workbench().Undo.CanRedo();
      enum { Other, Edit, Erase, Undo, Redo } what = Other;
      switch (pick(10)) {
        case 0:
        case 1:
          if (QTreeWidgetItem* item = listed()) {
            steps += " double-click " + Name(panel->Tree().ItemNode(item));
            clickListed(item, true);
          }
          break;
        case 2:
          if (QTreeWidgetItem* item = listed()) {
            steps += " popup-add " + Name(panel->Tree().ItemNode(item));
            clickListed(item, false);
            Popup(panel->TestWidgets().listDepends,
                  panel->TestWidgets().listDepends->visualItemRect(item).center(),
                  panel->TestWidgets().popDepList, "Add As Child");
          }
          break;
        case 3:
          if (QTreeWidgetItem* item = listed(); item && Shown()) {
            steps += " drag " + Name(panel->Tree().ItemNode(item));
            clickListed(item, false);
            SendDrop(Shown()->viewport(), "list", OnA());
          }
          break;
        case 4:
          if (QTreeWidgetItem* item = treeItem()) {
            const bool subtree = rng() % 2;
            const std::string name = Name(panel->Tree().ItemNode(item));
            steps += (subtree ? " remove-subtree " : " remove-node ") + name;
            if (panel->TestWidgets().treeDepends->isVisible()) Select(name.c_str());
            panel->Tree().SetCurrent(item);
            panel->UpdateEditItems();
            (subtree ? panel->TestWidgets().mitEditRemoveSubtree
                     : panel->TestWidgets().mitEditRemoveNode)
                ->trigger();
          }
          break;
        case 5:
          if (QTreeWidgetItem* item = treeItem()) {
            const std::string name = Name(panel->Tree().ItemNode(item));
            steps += " drag-back " + name;
            if (panel->TestWidgets().treeDepends->isVisible()) Select(name.c_str());
            panel->Tree().SetCurrent(item);
            SendDrop(panel->TestWidgets().listDepends->viewport(), "tree", QPoint(10, 10));
          }
          break;
        case 6:
        case 7:
          if (chooseValue()) {
            const QString value = QString::number(-0.9 + 0.05 * double(pick(37)), 'f', 2);
            steps += " value " + value.toStdString();
            QWidget* at = panel->VineViewVisible()
                              ? static_cast<QWidget*>(panel->TestWidgets().vineView)
                              : panel->TestWidgets().treeDepends;
            at->setFocus();
            QTest::keyClick(at, Qt::Key_F3);
            if (QApplication::focusWidget() != panel->TestWidgets().edtDepRank) break;
            panel->TestWidgets().edtDepRank->selectAll();
            QTest::keyClicks(panel->TestWidgets().edtDepRank, value);
            QTest::keyClick(panel->TestWidgets().edtDepRank, Qt::Key_Return);
            // The focus leaves the edit, which takes what it holds then too.
            panel->TestWidgets().listDepends->setFocus();
            QApplication::processEvents();
            what = Edit;
          }
          break;
        case 8:
          // Erase of a transcended vine's derived levels.
          if (transcended && panel->TestWidgets().butVineErase->isEnabled() && rng() % 3 == 0) {
            steps += " erase";
            QTest::mouseClick(panel->TestWidgets().butVineErase, Qt::LeftButton);
            what = Erase;
          }
          break;
        case 9:
          what = rng() % 2 ? Undo : Redo;
          steps += what == Undo ? " undo" : " redo";
          (what == Undo ? win->TestWidgets().mitUndo : win->TestWidgets().mitRedo)->trigger();
          break;
      }
      QApplication::processEvents();
      SCOPED_TRACE(steps);
      ExpectViewIsModel("after the step");
      const std::string after = State();
      if (what == Undo || what == Redo) {
        if (what == Undo && at > 0) --at;
        if (what == Redo && at + 1 < history.size()) ++at;
        EXPECT_EQ(after, history[at]);
      } else if (what == Erase) {
        // What Erase leaves is a vine not transcended: the walk ends there.
        break;
      } else {
        if (win->Workbench().Undo.LastUndoGroup() != lastGroup) {
          history.resize(at + 1);
          history.push_back(after);
          ++at;
        } else if (what == Edit && after != before && at > 0) {
          // A further edit of the value the newest step set folds into that
          // step; after an Undo it is a step of its own.
          EXPECT_FALSE(couldRedo) << "a change folded into a step Redo would follow";
          history.resize(at + 1);
          history[at] = after;
        } else {
          EXPECT_EQ(after, before) << "a change that Undo would not take back";
        }
        // On a transcended vine every value set stays on its pair (a new
        // member joins at the end, its pairs not set); a typed value
        // changes one.
        if (transcended) {
          const auto values = ValueMap();
          int differ = 0;
          for (const auto& [cell, v] : valuesBefore)
            differ += values.count(cell) == 0 || values.at(cell) != v;
          for (const auto& [cell, v] : values) differ += valuesBefore.count(cell) == 0;
          EXPECT_LE(differ, what == Edit ? 1 : 0) << before << "\n" << after;
        }
      }
      if (step % 4 == 3) reopen();
    }
    reopen();
    win.reset();
  }
}

}  // namespace
}  // namespace tesmira::wb::test
