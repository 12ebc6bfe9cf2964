/*
 * Each test changes the model through the engine by hand, records one undo item holding what is
 * needed to go back, pushes it as one step, and then steps Undo and Redo. After each step it
 * checks the model, the undo captions and the calls logged by the fixture's fake interface in f.ui
 * (selections, shown panels, view updates, reloads, tree edits, grid repaints). Items are recorded
 * after the change, so the model already holds the new state when the step is pushed. Several
 * tests also remove the object or take its name first, and expect the step to return false and
 * leave the model as it is.
 */
#include "undo_items.h"

#include "formula_frame_core.h"
#include "list_commands.h"
#include "model_fixture.h"
#include "model_helpers.h"
#include "variable_frame_core.h"
#include "workbench.h"

namespace tesmira::wb {
namespace {

using test::ModelTest;
using UndoItems = ModelTest;

// Wraps the item built from the arguments in a fresh undo group and pushes it, so each call adds
// exactly one undo step; callers make the model change first.
template <typename Item, typename... Args>
void Record(TWorkbench& wb, Args&&... args) {
  CurrentUndoGroup g(wb.Undo);
  g.AddItem(std::make_unique<Item>(std::forward<Args>(args)...));
  g.Push();
}

using Strings = std::vector<std::string>;

TEST_F(UndoItems, DeletedVariableReturnsToItsPlaceAndIsSelected) {
  for (const char* n : {"a", "b", "c"}) AddVariable(n);
  {
    // The copy of b and its position are taken before Delete_TSMObject, because after the delete
    // there is no record left to copy.
    TExtendedRandomVariable* b = Fetch_extended_random_variable(0, "b");
    ASSERT_NE(b, nullptr);
    CurrentUndoGroup g(wb.Undo);
    g.AddItem(std::make_unique<TUndoRanVar>(UndoDelete, ObjectPosition(b, 1), *b));
    Delete_TSMObject(b);
    g.Push();
  }
  EXPECT_EQ(wb.Undo.ActionCaption(true), "Delete Random Variable");
  ASSERT_TRUE(wb.Undo.Undo());
  EXPECT_EQ(Names(1), (Strings{"a", "b", "c"}));
  // Undo selects the restored variable at the same index 1 it was recorded with, shows the
  // variables panel and updates both the variables and dependence views.
  EXPECT_EQ(f.ui.selections.back(), std::make_pair(TObjectList::Variables, 1));
  EXPECT_EQ(f.ui.panels.back(), TPanel::Variables);
  EXPECT_EQ(f.ui.views.back(), ViewVariables | ViewDependence);  // its tree node is back
  EXPECT_EQ(wb.Undo.ActionCaption(false), "Delete Random Variable");

  // Redo selects the variable that took its place...
  ASSERT_TRUE(wb.Undo.Redo());
  // After redo b is gone and c has moved up into index 1, so the selection stays at index 1 and
  // now falls on c.
  EXPECT_EQ(Names(1), (Strings{"a", "c"}));
  EXPECT_EQ(f.ui.selections.back(), std::make_pair(TObjectList::Variables, 1));
  // ... or the last one when none did.
  ASSERT_TRUE(wb.Undo.Undo());
  {
    // Second case: c is the last variable, so after its redo nothing moves into its place and the
    // selection falls back to the last one left, b at index 1.
    TExtendedRandomVariable* c = Fetch_extended_random_variable(0, "c");
    ASSERT_NE(c, nullptr);
    CurrentUndoGroup g(wb.Undo);
    g.AddItem(std::make_unique<TUndoRanVar>(UndoDelete, ObjectPosition(c, 1), *c));
    Delete_TSMObject(c);
    g.Push();
  }
  // The fresh step is undone and redone to reach the redo-time selection.
  ASSERT_TRUE(wb.Undo.Undo());
  ASSERT_TRUE(wb.Undo.Redo());
  EXPECT_EQ(Names(1), (Strings{"a", "b"}));
  EXPECT_EQ(f.ui.selections.back(), std::make_pair(TObjectList::Variables, 1));
}

TEST_F(UndoItems, ParameterEditSwapsBackAndForth) {
  AddVariable("a", 1.0);
  // The item keeps the whole record as it was before the edit (params[0] = 1.0, empty
  // description), and the flags say which parts it restores.
  TExtendedRandomVariable before = *Fetch_extended_random_variable(0, "a");
  TExtendedRandomVariable edited = before;
  edited.distribution.u.params[0] = 5.0;
  SetShortString(edited.description, "new text");
  TExtendedRandomVariable* out = nullptr;
  ASSERT_GT(Update_extended_random_variable(&edited, &out, "", false), 0);
  Record<TUndoRanVar>(wb, UndoDistParams | UndoDescription, 1, before);
  auto mean = [] { return Fetch_extended_random_variable(0, "a")->distribution.u.params[0]; };
  auto description = [] {
    return std::string(ShortStringView(Fetch_extended_random_variable(0, "a")->description));
  };
  // Two rounds show the stored and the current values swap on every step rather than being
  // consumed by the first one.
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(wb.Undo.Undo());
    EXPECT_EQ(mean(), 1.0);
    EXPECT_EQ(description(), "");
    ASSERT_TRUE(wb.Undo.Redo());
    EXPECT_EQ(mean(), 5.0);
    EXPECT_EQ(description(), "new text");
  }
  // Two rounds of one undo and one redo each, one variable reload per step: 2 × 2 = 4.
  EXPECT_EQ(f.ui.variableReloads, 4);
  // The variable is gone: the step fails.
  Delete_TSMObject(Fetch_extended_random_variable(0, "a"));
  // With "a" deleted the item finds no variable to write into, so Undo returns false.
  EXPECT_FALSE(wb.Undo.Undo());
}

TEST_F(UndoItems, AddedVariableCaptionsAndApply) {
  TExtendedRandomVariable* v = AddVariable("n");
  Record<TUndoRanVar>(wb, UndoAdd, 1, *v);
  EXPECT_EQ(wb.Undo.ActionCaption(true), "Add Random Variable");
  ASSERT_TRUE(wb.Undo.Undo());
  // Undoing the add removes n, leaving zero variables; redo creates it again from the stored copy.
  EXPECT_EQ(Get_TSMObjectsNumber(1), 0);
  EXPECT_EQ(wb.Undo.ActionCaption(false), "Add Random Variable");
  ASSERT_TRUE(wb.Undo.Redo());
  EXPECT_EQ(Names(1), (Strings{"n"}));
  TExtendedRandomVariable rv = Normal("z");
  struct {
    uint8_t code;
    const char* undo;
  } captions[] = {{UndoDistType | UndoDistParams, "Distribution Type"},
                  {UndoCut | UndoDelete, "Cut Random Variable"},
                  {UndoPaste | UndoAdd, "Paste Random Variable"},
                  {UndoDescription, "Description"}};
  for (auto& c : captions) EXPECT_EQ(TUndoRanVar(c.code, 1, rv).Caption(true), c.undo);
}

// A batch of variables undone and redone refreshes the lists once per
// step, as the batch itself does, not once per variable.
TEST_F(UndoItems, ABatchUndoneRefreshesTheViewsOnce) {
  // The batch creates 40 variables from the "v*" pattern and records them as one step, so one Undo
  // removes all 40 and one Redo brings all 40 back.
  ASSERT_EQ(BatchCreateVariables(wb, Normal("v"), "v*", 40), 40);
  ASSERT_EQ(Get_TSMObjectsNumber(ObjRandomVariable), 40);
  for (bool undo : {true, false}) {
    SCOPED_TRACE(undo ? "undo" : "redo");
    f.ui.views.clear();
    ASSERT_TRUE(undo ? wb.Undo.Undo() : wb.Undo.Redo());
    EXPECT_EQ(Get_TSMObjectsNumber(ObjRandomVariable), undo ? 0 : 40);
    // Exactly one views update per step, with the same flags as a single variable's step, instead
    // of 40.
    ASSERT_EQ(f.ui.views.size(), 1u);
    EXPECT_EQ(f.ui.views.front(), ViewVariables | ViewDependence);
  }
}

TEST_F(UndoItems, FormulaEditAfterItsFormulaWasReplacedLeavesTheNewOne) {
  TUdf* g = AddFormula("g", "1+1");
  // The item holds the old text "1+1"; undo writes it back and redo restores "2+2".
  TUdf before = *g;
  TUdf edited = before;
  SetShortString(edited.text, "2+2");
  TUdf* out = nullptr;
  ASSERT_GT(Update_UDF(&edited, &out, ""), 0);
  Record<TUndoUDF>(wb, UndoFormulaText, 1, before);
  EXPECT_EQ(wb.Undo.ActionCaption(true), "Formula");
  ASSERT_TRUE(wb.Undo.Undo());
  EXPECT_EQ(FormulaText("g"), "1+1");
  ASSERT_TRUE(wb.Undo.Redo());
  EXPECT_EQ(FormulaText("g"), "2+2");

  // Deleted and another formula created (which may take the freed record).
  Delete_TSMObject(Fetch_UDF(0, "g"));
  // h may reuse the freed record of g; the step must then fail rather than write "1+1" into h,
  // which the next check confirms.
  AddFormula("h", "7");
  EXPECT_FALSE(wb.Undo.Undo());
  EXPECT_EQ(FormulaText("h"), "7");
}

TEST_F(UndoItems, DeletedFormulaReturnsToItsPlace) {
  for (const char* n : {"f1", "f2", "f3"}) AddFormula(n, "1");
  {
    TUdf* f2 = Fetch_UDF(0, "f2");
    ASSERT_NE(f2, nullptr);
    CurrentUndoGroup g(wb.Undo);
    // The position is taken with ObjFormula so the formula returns to its place between f1 and f3
    // on undo.
    g.AddItem(std::make_unique<TUndoUDF>(UndoDelete, ObjectPosition(f2, ObjFormula), *f2));
    Delete_TSMObject(f2);
    g.Push();
  }
  EXPECT_EQ(wb.Undo.ActionCaption(true), "Delete UDF");
  ASSERT_TRUE(wb.Undo.Undo());
  EXPECT_EQ(Names(ObjFormula), (Strings{"f1", "f2", "f3"}));
  // Undoing a formula's deletion shows the formulas panel.
  EXPECT_EQ(f.ui.panels.back(), TPanel::Formulas);
  ASSERT_TRUE(wb.Undo.Redo());
  EXPECT_EQ(Names(ObjFormula), (Strings{"f1", "f3"}));
}

// A rename rewrites the formulas that use the name; its undo gives back
// their texts exactly (blanks and case of the references included), whichever
// command renamed a variable or a formula, and redo the rewritten texts.
TEST_F(UndoItems, RenameUndoGivesTheFormulaTextsBack) {
  enum { ListRename, FrameRename, FormulaRename };
  // Each pass restarts the engine data and clears the undo history, so no object or step from an
  // earlier pass remains.
  for (int command : {ListRename, FrameRename, FormulaRename}) {
    SCOPED_TRACE(command);
    End_data();
    ASSERT_TRUE(Init_data());
    wb.Undo.ClearHistory();
    AddVariable("other");
    // With FormulaRename the renamed object is a formula, otherwise a variable; profit and margin
    // reference it and plain does not.
    if (command == FormulaRename)
      AddFormula("price", "3");
    else
      AddVariable("price");
    AddFormula("profit", "price * 2 - other");
    // Upper case and odd blanks in the references check that undo gives back the stored texts
    // rather than rebuilding them from the name.
    AddFormula("margin", "PRICE+ sin(price )/other");
    AddFormula("plain", "other");
    const Strings before = {FormulaText("profit"), FormulaText("margin"), FormulaText("plain")};
    std::string message;
    switch (command) {
      case ListRename: ASSERT_TRUE(RenameListObject(wb, ObjRandomVariable, 1, "sale price")); break;
      case FrameRename: {
        TVariableFrameCore frame;
        frame.EditRecord = *Fetch_extended_random_variable(0, "price");
        ASSERT_EQ(frame.Rename(wb, "sale price", message), 1);
        break;
      }
      case FormulaRename: ASSERT_EQ(RenameFormula(wb, 0, "sale price", message), 1); break;
    }
    const Strings after = {FormulaText("profit"), FormulaText("margin"), FormulaText("plain")};
    // The blank in "sale price" becomes an underscore in the formula text; only the first 10
    // characters are pinned, the length of "sale_price".
    EXPECT_EQ(after[0].substr(0, 10), "sale_price");
    EXPECT_EQ(after[2], "other");
    EXPECT_EQ(wb.Undo.ActionCaption(true), "Rename");
    for (int round = 0; round < 2; ++round) {
      ASSERT_TRUE(wb.Undo.Undo());
      EXPECT_GT(Object_exists("price", nullptr), 0);
      EXPECT_EQ((Strings{FormulaText("profit"), FormulaText("margin"), FormulaText("plain")}),
                before);
      ASSERT_TRUE(wb.Undo.Redo());
      EXPECT_EQ((Strings{FormulaText("profit"), FormulaText("margin"), FormulaText("plain")}),
                after);
    }
    // Undoing into a name taken meanwhile fails and changes nothing.
    AddVariable("price");
    // A variable named "price" now exists, so the undo cannot rename back: it returns false and
    // all three texts stay rewritten.
    EXPECT_FALSE(wb.Undo.Undo());
    EXPECT_EQ((Strings{FormulaText("profit"), FormulaText("margin"), FormulaText("plain")}), after);
  }
}

TEST_F(UndoItems, VariableAndNodeRenames) {
  AddVariable("a");
  // SyncNodes gives a a dependence node, so the undone rename must also bring the node back under
  // the name "a".
  SyncNodes();
  TExtendedRandomVariable* out = nullptr;
  ASSERT_GT(
      Update_extended_random_variable(Fetch_extended_random_variable(0, "a"), &out, "b", true), 0);
  Record<TUndoObjectName>(wb, ObjRandomVariable, "b", "a");
  ASSERT_TRUE(wb.Undo.Undo());
  EXPECT_EQ(Names(1), (Strings{"a"}));
  EXPECT_NE(Node("a"), nullptr);
  ASSERT_TRUE(wb.Undo.Redo());
  EXPECT_EQ(Names(1), (Strings{"b"}));

  AddNode("L1");
  void* nodeOut = nullptr;
  ASSERT_GT(Update_dep_node(Node("L1"), &nodeOut, "L2"), 0);
  // A dependence node rename uses the same item type with ObjDependenceNode; its undo shows the
  // dependence panel.
  Record<TUndoObjectName>(wb, ObjDependenceNode, "L2", "L1");
  ASSERT_TRUE(wb.Undo.Undo());
  EXPECT_NE(Node("L1"), nullptr);
  EXPECT_EQ(f.ui.panels.back(), TPanel::Dependence);
}

TEST_F(UndoItems, LatentNodeAddUndoneAndRedoneUnderItsParent) {
  for (const char* n : {"a", "b"}) AddVariable(n);
  SyncNodes();
  test::FakeTree& tree = f.ui.tree;
  tree.AddTopLevelItem("a", Node("a"));
  void* latent = AddNode("LATENT1");
  // LATENT2 stays after LATENT1, so redo must bring LATENT1 back to the same place in the node
  // order, which the Names comparison checks.
  AddNode("LATENT2");  // a later node keeps the latent node's place taken
  ASSERT_TRUE(Attach("LATENT1", "a"));
  tree.MoveUnder(tree.AddTopLevelItem("LATENT1", latent), tree.ItemOf(Node("a")));
  Record<TUndoDepNode>(wb, UndoNodeAdded | UndoNodeLatent, latent, true, "a", "", "LATENT1");
  EXPECT_EQ(wb.Undo.ActionCaption(true), "Add Latent Node");
  const Strings nodes = Names(ObjDependenceNode);

  ASSERT_TRUE(wb.Undo.Undo());
  EXPECT_EQ(Node("LATENT1"), nullptr);
  EXPECT_EQ(tree.items.size(), 1u);
  // Undo removes LATENT1's tree item, leaving only a, and sorts the tree once.
  EXPECT_EQ(tree.sorts, 1);

  ASSERT_TRUE(wb.Undo.Redo());
  ASSERT_NE(Node("LATENT1"), nullptr);
  EXPECT_EQ(Names(ObjDependenceNode), nodes);
  EXPECT_EQ(ParentOf("LATENT1"), "a");
  auto* item = tree.ItemOf(Node("LATENT1"));
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->parent, tree.ItemOf(Node("a")));
  EXPECT_EQ(tree.selected, item);
  // ") LATENT1" is 9 characters long, so rfind returning size - 9 means the item text ends with
  // it.
  EXPECT_EQ(item->text.rfind(") LATENT1"), item->text.size() - 9);  // "(corr) LATENT1"
}

TEST_F(UndoItems, NodesMovedIntoAndOutOfTheTree) {
  for (const char* n : {"a", "b"}) AddVariable(n);
  SyncNodes();
  test::FakeTree& tree = f.ui.tree;
  tree.AddTopLevelItem("a", Node("a"));
  tree.AddAvailableNode("2", "b", Node("b"));
  // b moved from the list into the tree under a.
  ASSERT_TRUE(Attach("b", "a"));
  tree.RemoveAvailableNode(Node("b"));
  tree.MoveUnder(tree.AddTopLevelItem("b", Node("b")), tree.ItemOf(Node("a")));
  Record<TUndoDepNode>(wb, UndoNodeAdded, Node("b"), false, "a", "", "b");
  EXPECT_EQ(wb.Undo.ActionCaption(true), "Move Nodes to Tree");

  ASSERT_TRUE(wb.Undo.Undo());
  EXPECT_EQ(ParentOf("b"), "");
  EXPECT_EQ(tree.ItemOf(Node("b")), nullptr);
  ASSERT_EQ(tree.available.size(), 1u);
  EXPECT_EQ(tree.available[0].caption, "2");

  ASSERT_TRUE(wb.Undo.Redo());
  EXPECT_EQ(ParentOf("b"), "a");
  EXPECT_TRUE(tree.available.empty());
  EXPECT_EQ(tree.ItemOf(Node("b"))->parent, tree.ItemOf(Node("a")));
}

TEST_F(UndoItems, ValuesAndOrderSwapBack) {
  for (const char* n : {"a", "b", "c"}) AddVariable(n);
  SyncNodes();
  ASSERT_TRUE(Attach("b", "a"));
  ASSERT_TRUE(Set_node_correlation_with_parent(Node("b"), 0.5f));
  // The item stores 0.25 as the value undo writes; redo brings back the 0.5 set before recording.
  Record<TUndoDepNodeValue>(wb, "b", 0.25);
  EXPECT_EQ(wb.Undo.ActionCaption(true), "Correlation With Parent");
  ASSERT_TRUE(wb.Undo.Undo());
  EXPECT_FLOAT_EQ(Get_node_correlation_with_parent(Node("b")), 0.25f);
  ASSERT_TRUE(wb.Undo.Redo());
  EXPECT_FLOAT_EQ(Get_node_correlation_with_parent(Node("b")), 0.5f);

  // Swapping positions 1 and 3 exchanges a and c; the item holds the two names, so it swaps them
  // back by name.
  Swap_TSMObjects(1, 3, ObjDependenceNode);
  Record<TUndoDepNodeSwap>(wb, "a", "c");
  EXPECT_EQ(Names(ObjDependenceNode), (Strings{"c", "b", "a"}));
  ASSERT_TRUE(wb.Undo.Undo());
  EXPECT_EQ(Names(ObjDependenceNode), (Strings{"a", "b", "c"}));
  ASSERT_TRUE(wb.Undo.Redo());
  EXPECT_EQ(Names(ObjDependenceNode), (Strings{"c", "b", "a"}));

  Record<TUndoDepNodeValue>(wb, "gone", 0.1);
  // No node is named "gone", so the step fails.
  EXPECT_FALSE(wb.Undo.Undo());
}

TEST_F(UndoItems, MatrixAndVineCells) {
  for (const char* n : {"x1", "x2", "x3"}) AddVariable(n);
  SyncNodes();
  // x1..x3 are placed in a correlation-matrix structure rooted at the first node before the matrix
  // is initialized; the cell x1–x2 is then set to 0.3.
  SetDependenceType(nullptr, DepCorrelationMatrix);
  SetCurrentDependenceStructureRoot(GetNode(1), "");
  AddAllNodesToStructure();
  SyncNodes();
  ASSERT_TRUE(CMatrix_Initialize());
  ASSERT_TRUE(CMatrix_SetCell(Node("x1"), Node("x2"), 0.3));
  // The item holds CorrNotSet as the value undo writes; redo restores 0.3, and each step repaints
  // the grid once, hence 2 repaints.
  Record<TUndoCMxValue>(wb, "x1", CorrNotSet, "x2");
  EXPECT_EQ(wb.Undo.ActionCaption(true), "Correlation Matrix Value");
  ASSERT_TRUE(wb.Undo.Undo());
  EXPECT_NEAR(CMatrix_GetCell(Node("x1"), Node("x2")), CorrNotSet, 1e-9);
  ASSERT_TRUE(wb.Undo.Redo());
  EXPECT_NEAR(CMatrix_GetCell(Node("x1"), Node("x2")), 0.3, 1e-6);
  EXPECT_EQ(f.ui.gridRepaints, 2);
  // The vine item is checked for its caption only.
  EXPECT_EQ(TUndoVineValue("x2", 0.1, 1).Caption(true), "Vine Correlation Value");
}

}  // namespace
}  // namespace tesmira::wb
