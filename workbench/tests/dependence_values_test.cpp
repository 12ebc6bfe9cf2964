/*
 * Tests the dependence editor's value helpers: parsing of rank-correlation text, slider steps,
 * reserved structure names, selection descriptions, tree correlation edits and how they group on
 * the undo stack, copula storage, structure naming, and editing, colouring, verifying and
 * initialising the correlation matrix. Tree tests build r with children a, b and c through the
 * DependenceTest fixture. Matrix tests use a three-variable matrix of the whole model. Every edit
 * goes through dwb, so its undo stack and Modified flag can be checked. Prompts raised by Verify
 * and Initialize are read back from f.prompt, and answers are queued there before the call that
 * asks.
 */
#include "dependence_values.h"

#include "dependence_fill.h"
#include "dependence_fixture.h"
#include "undo_items.h"

namespace tesmira::wb {
namespace {

using test::DependenceTest;

TEST(DepRankText, MissingTextsAreNotNumbersAndNotMarked) {
  // Each of these texts counts as an unfinished entry: it is not a number, but it is not flagged
  // either, so typing a lone sign or separator raises no complaint. Whitespace alone counts the
  // same as empty.
  for (const char* text : {"", "N/A", "-", ".", "+", ",", "  "}) {
    TRankCheck c = CheckDeprank(text, true);
    EXPECT_FALSE(c.IsNumber) << text;
    EXPECT_FALSE(c.Invalid) << text;
  }
  // Surrounding spaces are trimmed before parsing, so " 0.25 " reads as 0.25.
  TRankCheck c = CheckDeprank(" 0.25 ", true);
  EXPECT_TRUE(c.IsNumber);
  EXPECT_DOUBLE_EQ(c.Value, 0.25);
  // A trailing non-numeric character makes the text invalid, but only when the second argument
  // asks for it to be reported.
  EXPECT_TRUE(CheckDeprank("0.2x", true).Invalid);
  EXPECT_FALSE(CheckDeprank("0.2x", false).Invalid);  // the edit is hidden
}

// A step is 0.05 wide and the result is rounded. For example, 0.35 / 0.05 = 7 and 0.349 / 0.05 =
// 6.98, which rounds to 7. Positions stop at ±20, so 5 (100 steps) gives 20, and SliderValue(10)
// maps back to 10 × 0.05 = 0.5.
TEST(DepSlider, PositionsAndValues) {
  EXPECT_EQ(SliderPosition(0.35), 7);  // the nearest step, not the floor
  EXPECT_EQ(SliderPosition(-0.34), -7);
  EXPECT_EQ(SliderPosition(0.349), 7);
  EXPECT_EQ(SliderPosition(5), 20);
  EXPECT_DOUBLE_EQ(SliderValue(10), 0.5);
  EXPECT_DOUBLE_EQ(SliderValue(-20), -1.0);
}

TEST(DepNames, ReservedNames) {
  // Case is ignored. ROOT must match whole, VINE~ must start the name, and COMP_NODE must be
  // followed by a digit. That is why ROOTS, a bare COMP_NODE, COMP_NODEx and myvine~ are ordinary
  // names.
  for (const char* n : {"ROOT", "root", "VINE~x", "vine~", "COMP_NODE12", "comp_node3"})
    EXPECT_TRUE(IsReservedStructureName(n)) << n;
  for (const char* n : {"r", "ROOTS", "COMP_NODE", "COMP_NODEx", "myvine~"})
    EXPECT_FALSE(IsReservedStructureName(n)) << n;
}

class DepValues : public DependenceTest {
 protected:
  // r(a, b, c) with correlations 0.3, 0.3, 0.5.
  void SetUp() override {
    DependenceTest::SetUp();
    // The variables are declared before the tree is built from them. AddRoot and AddUnder then
    // hang a, b and c directly below r.
    Variables({"r", "a", "b", "c"});
    AddRoot("r");
    for (const char* n : {"a", "b", "c"}) AddUnder("r", n);
    Set_node_correlation_with_parent(Node("a"), 0.3f);
    Set_node_correlation_with_parent(Node("b"), 0.3f);
    Set_node_correlation_with_parent(Node("c"), 0.5f);
    // Makes r's tree the current structure, with no name given, so that DescribeTreeSelection and
    // ApplyTreeCorrelation work on it.
    SetCurrentDependenceStructureRoot(Node("r"), nullptr);
  }
  // Reads the stored value back as a float, so EXPECT_FLOAT_EQ compares it with the float values
  // set above and not with their double forms.
  float Corr(const char* n) {
    return static_cast<float>(Get_node_correlation_with_parent(Node(n)));
  }
};

TEST_F(DepValues, SelectionDescriptions) {
  TSelectionDescription none = DescribeTreeSelection(tree, false);
  EXPECT_EQ(none.Name, "");
  EXPECT_EQ(none.Correlation, "N/A");
  EXPECT_FALSE(none.LabelsEnabled);

  // The root has no parent, so it has no correlation to edit: it shows N/A and is read-only.
  tree.SetCurrent(Item("r"));
  TSelectionDescription root = DescribeTreeSelection(tree, false);
  EXPECT_EQ(root.Name, "r");
  EXPECT_EQ(root.Correlation, "N/A");
  EXPECT_TRUE(root.CorrelationReadOnly);

  tree.SetCurrent(Item("a"));
  // With a current item plus marked ones, Name joins every selected name with "; ", ending in a
  // trailing separator. Their correlations differ (0.3, 0.3, 0.5), so no single value is shown.
  for (const char* n : {"b", "c"}) tree.SetMarked(Item(n), true);
  TSelectionDescription differ = DescribeTreeSelection(tree, false);
  EXPECT_EQ(differ.Name, "a; b; c; ");
  EXPECT_EQ(differ.Correlation, "");
  EXPECT_FALSE(differ.CorrelationReadOnly);

  // Once all three hold 0.3 the common value is shown through FormatNumber. The float 0.3f is not
  // exactly 0.3, so only the leading digits are checked.
  Set_node_correlation_with_parent(Node("c"), 0.3f);
  EXPECT_EQ(DescribeTreeSelection(tree, false).Correlation, FormatNumber(Corr("a")));
  EXPECT_EQ(FormatNumber(Corr("a")).find("0.3"), 0u);
}

TEST_F(DepValues, RefusedValueChangesNothing) {
  tree.SetCurrent(Item("a"));
  // 1.5 lies outside [-1, 1], so the edit is refused and flagged, and the node, the undo stack and
  // the Modified flag are all left unchanged.
  TApplyOutcome o = ApplyTreeCorrelation(dwb, tree, "1.5", false);
  EXPECT_FALSE(o.Applied);
  EXPECT_TRUE(o.Check.Invalid);
  EXPECT_EQ(o.Check.Hint, "Invalid value! Must be within [-1.0, 1.0] interval");
  EXPECT_FLOAT_EQ(Corr("a"), 0.3f);
  EXPECT_FALSE(dwb.Undo.CanUndo());
  EXPECT_FALSE(dwb.Modified);
  // A lone sign or separator is neither applied nor flagged, just as CheckDeprank treats
  // unfinished text.
  for (const char* text : {"-", "."}) {
    o = ApplyTreeCorrelation(dwb, tree, text, false);
    EXPECT_FALSE(o.Applied || o.Check.Invalid) << text;
  }
}

TEST_F(DepValues, RepeatedEntriesForOneNodeMergeIntoOneUndoStep) {
  tree.SetCurrent(Item("a"));
  // Two edits on the same current node merge into one undo step. One Undo therefore returns a to
  // 0.3 and leaves nothing else to undo.
  ASSERT_TRUE(ApplyTreeCorrelation(dwb, tree, "0.5", false).Applied);
  ASSERT_TRUE(ApplyTreeCorrelation(dwb, tree, "0.6", false).Applied);
  EXPECT_FLOAT_EQ(Corr("a"), 0.6f);
  // The item text shows the correlation with two decimals, in parentheses, before the name.
  EXPECT_EQ(tree.ItemText(Item("a")), "(0.60) a");
  EXPECT_TRUE(dwb.Modified);
  ASSERT_TRUE(dwb.Undo.Undo());
  EXPECT_FLOAT_EQ(Corr("a"), 0.3f);
  EXPECT_FALSE(dwb.Undo.CanUndo());

  // Another node starts its own step.
  ASSERT_TRUE(ApplyTreeCorrelation(dwb, tree, "0.1", false).Applied);
  // a now holds 0.1 as a step of its own. Switching to b starts a new step, so Undo reverts only b
  // and a keeps 0.1.
  tree.SetCurrent(Item("b"));
  ASSERT_TRUE(ApplyTreeCorrelation(dwb, tree, "0.2", false).Applied);
  ASSERT_TRUE(dwb.Undo.Undo());
  EXPECT_FLOAT_EQ(Corr("b"), 0.3f);
  EXPECT_FLOAT_EQ(Corr("a"), 0.1f);
}

TEST_F(DepValues, MarkedItemsGetOneUndoItemEach) {
  tree.SetCurrent(Item("a"));
  for (const char* n : {"b", "c"}) tree.SetMarked(Item(n), true);
  // One entry applied to a current item and two marked ones makes a single undo group of three
  // items, one per node. Undoing it gives each node its own former value, for example 0.5 for c.
  ASSERT_TRUE(ApplyTreeCorrelation(dwb, tree, "-0.25", false).Applied);
  for (const char* n : {"a", "b", "c"}) EXPECT_FLOAT_EQ(Corr(n), -0.25f) << n;
  ASSERT_NE(dwb.Undo.LastUndoGroup(), nullptr);
  EXPECT_EQ(dwb.Undo.LastUndoGroup()->Count(), 3u);
  ASSERT_TRUE(dwb.Undo.Undo());
  EXPECT_FLOAT_EQ(Corr("c"), 0.5f);
}

TEST_F(DepValues, CopulaIsStoredInEveryNodeAndShownBack) {
  const int clayton = 5;
  EXPECT_EQ(CopulaTitle(clayton), "Clayton - Lower Negative Clayton");
  // Every node of the current structure takes the type, the root included, and the model is marked
  // modified.
  StoreBivariateType(dwb, clayton);
  for (const char* n : {"r", "a", "b", "c"}) EXPECT_EQ(GetBivariateType(Node(n)), clayton) << n;
  EXPECT_EQ(ShownBivariateType(), clayton);
  EXPECT_TRUE(dwb.Modified);
  // One step gives every node its former type back, and takes it again.
  EXPECT_EQ(dwb.Undo.ActionCaption(true), "Copula Type");
  ASSERT_TRUE(dwb.Undo.Undo());
  for (const char* n : {"r", "a", "b", "c"}) EXPECT_EQ(GetBivariateType(Node(n)), 0) << n;
  ASSERT_TRUE(dwb.Undo.Redo());
  for (const char* n : {"r", "a", "b", "c"}) EXPECT_EQ(GetBivariateType(Node(n)), clayton) << n;
  // The same type again is no step.
  StoreBivariateType(dwb, clayton);
  // Storing the type already held pushes nothing, so this Undo removes the earlier Copula Type
  // step and the stack is then empty.
  ASSERT_TRUE(dwb.Undo.Undo());
  EXPECT_FALSE(dwb.Undo.CanUndo());
  // The box offers Minimum Information (2) in tree mode only.
  EXPECT_EQ(CopulaCodes(true).size(), 13u);
  // Outside tree mode the remaining codes are listed in ascending order.
  EXPECT_EQ(CopulaCodes(false), (std::vector<int>{0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
}

TEST_F(DepValues, StructureNamesAndRenames) {
  // s is named before r, yet StructureNames lists First (r) before Second (s).
  Variables({"s", "t"});
  AddRoot("s");
  AddUnder("s", "t");
  SetCurrentDependenceStructureRoot(Node("s"), "Second");
  SetCurrentDependenceStructureRoot(Node("r"), "First");
  std::vector<std::string> names = StructureNames();
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[0], "First");
  EXPECT_EQ(names[1], "Second");
  // A matrix hung directly below a tree node (as a file may hold it) is a
  // structure of its own: the name box finds it by its name.
  Variables({"m1", "m2", "m3"});
  ASSERT_TRUE(HangMatrix({"m1", "m2", "m3"}, "t"));
  // The hung matrix is named through its first member, m1.
  SetCurrentDependenceStructureRoot(Node("m1"), "Hung");
  // So is a D-vine hung below a latent node of a tree.
  Variables({"d1", "d2", "d3"});
  // l1 is created and attached under s before the D-vine of d1, d2 and d3 is hung below it.
  ASSERT_NE(AddNode("l1"), nullptr);
  ASSERT_TRUE(Attach("l1", "s"));
  ASSERT_TRUE(HangMatrix({"d1", "d2", "d3"}, "l1", DepDVine));
  SetCurrentDependenceStructureRoot(Node("d1"), "Latent");
  // r is made current again, so the rename checks below apply to the structure named First.
  SetCurrentDependenceStructureRoot(Node("r"), nullptr);
  // All four structures are listed, with the hung ones after the two trees.
  EXPECT_EQ(StructureNames(), (std::vector<std::string>{"First", "Second", "Hung", "Latent"}));
  EXPECT_NE(CheckStructureRename("second"), "");  // another structure's name
  // An empty result allows the name. Root is refused whatever its case.
  EXPECT_NE(CheckStructureRename("Root"), "");
  EXPECT_EQ(CheckStructureRename("first"), "");  // its own name in another case
  // A node's name would not name the structure: the engine finds the node.
  EXPECT_EQ(CheckStructureRename("R"), "A structure can not take the name of the variable \"R\".");
  EXPECT_EQ(CheckStructureRename("Third"), "");
  // The letters of every other name: none that would be stored as "?", no
  // quotes or signs, with the message the other editors give.
  const std::pair<const char*, const char*> refused[] = {
      {"\xd0\x96\xd0\xb0\xd1\x80\xd0\xb0",
       "(Name not changed!): A name cannot hold \"\xd0\x96\", \"\xd0\xb0\" or \"\xd1\x80\""},
      {"S'1", "(Name not changed!): A name cannot hold \"'\""},
      {"a\"b", "(Name not changed!): A name cannot hold \"\"\""},
      {"x/y", "(Name not changed!): A name cannot hold \"/\""},
      {"2nd", "(Name not changed!): A name cannot begin with a digit"}};
  // Each refused name gets exactly one message, and that message names each refused character
  // once, even when the character repeats.
  for (const auto& [name, message] : refused)
    EXPECT_EQ(CheckStructureRename(name), message) << name;
  EXPECT_EQ(CheckStructureRename("K\xc3\xa4lte_%2"), "");  // letters code page 437 holds
}

class DepMatrix : public DependenceTest {
 protected:
  // A correlation matrix of a, b, c, the whole model.
  void SetUp() override {
    DependenceTest::SetUp();
    Variables({"a", "b", "c"});
    // The type is set with nullptr for the whole model, and AddAllNodesToStructure puts a, b and c
    // into it. MatrixMembers then yields them in row order.
    SetDependenceType(nullptr, DepCorrelationMatrix);
    AddAllNodesToStructure();
    members = MatrixMembers();
  }
  // Node handles of the matrix members: index i is matrix row and column i+1.
  std::vector<void*> members;
};

TEST_F(DepMatrix, CellTextsAndColours) {
  // CorrUnavailable shows as BAD in the grid, but the edit box for it starts empty.
  EXPECT_EQ(MatrixCellText(CorrNotSet), "");
  EXPECT_EQ(MatrixCellText(CorrUnavailable), "BAD");
  EXPECT_EQ(MatrixCellText(0.25), "0.25");
  EXPECT_EQ(MatrixEditText(CorrUnavailable), "");
  // Above the diagonal a cell is Normal, or Red at 1.0. Below it the cell is Grey, or DarkRed at
  // -1.0. The diagonal is Grey, and an unset cell counts as Normal.
  struct Case {
    int row, column;
    double value;
    TCellColour colour;
  } cases[] = {{1, 2, 0.5, TCellColour::Normal}, {1, 2, 1.0, TCellColour::Red},
               {2, 1, 0.5, TCellColour::Grey},   {2, 1, -1.0, TCellColour::DarkRed},
               {2, 2, 1.0, TCellColour::Grey},   {1, 2, CorrNotSet, TCellColour::Normal}};
  for (const Case& c : cases)
    EXPECT_EQ(MatrixCellColour(c.row, c.column, c.value), c.colour) << c.row << c.column;
  // Only cells strictly above the diagonal and within the size given as the third argument are
  // editable, so (1,2) of 3 is editable but the diagonal, the cells below it and column 4 are not.
  EXPECT_TRUE(MatrixCellEditable(1, 2, 3));
  EXPECT_FALSE(MatrixCellEditable(2, 2, 3));
  EXPECT_FALSE(MatrixCellEditable(3, 1, 3));
  EXPECT_FALSE(MatrixCellEditable(1, 4, 3));
}

TEST_F(DepMatrix, EditsStoreMergeAndRefuse) {
  ASSERT_EQ(members.size(), 3u);
  void* a = members[0];
  void* b = members[1];
  // The starting a-b value is kept so that the merged undo can be checked against it.
  const double before = CMatrix_GetCell(a, b);
  // Storing a cell writes both (a,b) and (b,a), which keeps the matrix symmetric.
  EXPECT_TRUE(SetMatrixCellText(dwb, members, 1, 2, "0.4").Stored);
  EXPECT_FLOAT_EQ(static_cast<float>(CMatrix_GetCell(a, b)), 0.4f);
  EXPECT_FLOAT_EQ(static_cast<float>(CMatrix_GetCell(b, a)), 0.4f);
  // A second edit of the same cell merges with the first, so one Undo restores the starting value
  // and empties the stack.
  EXPECT_TRUE(SetMatrixCellText(dwb, members, 1, 2, "0.45").Stored);
  ASSERT_TRUE(dwb.Undo.Undo());
  EXPECT_FLOAT_EQ(static_cast<float>(CMatrix_GetCell(a, b)), static_cast<float>(before));
  EXPECT_FALSE(dwb.Undo.CanUndo());

  // A refused value keeps the old one.
  SetMatrixCellText(dwb, members, 1, 2, "0.4");
  // The bounds here are strict, unlike the tree's closed [-1, 1], so 1 itself is refused.
  TCellEditOutcome refused = SetMatrixCellText(dwb, members, 1, 2, "1");
  EXPECT_TRUE(refused.Refused);
  EXPECT_EQ(refused.Hint, "Invalid value! Must be bigger than -1.0 and smaller than 1.0");
  EXPECT_FLOAT_EQ(static_cast<float>(CMatrix_GetCell(a, b)), 0.4f);
  // Lone signs change nothing, an empty text clears the cell.
  EXPECT_FALSE(SetMatrixCellText(dwb, members, 1, 2, "-").Stored);
  // The cleared cell then reads back as empty text.
  EXPECT_TRUE(SetMatrixCellText(dwb, members, 1, 2, "").Stored);
  EXPECT_EQ(MatrixCellText(CMatrix_GetCell(a, b)), "");
  // The diagonal and below are not editable.
  EXPECT_FALSE(SetMatrixCellText(dwb, members, 2, 1, "0.1").Stored);
  EXPECT_FALSE(SetMatrixCellText(dwb, members, 2, 2, "0.1").Stored);
  // The address text names the row variable and then the column variable.
  EXPECT_EQ(MatrixAddressText(a, b, ""), "(a, b):");
}

// Verify also names the cells the matrix's copula cannot reach (the run
// solves the copula's canonical vine for the cells), and says that the
// normal copula reaches them.
TEST_F(DepMatrix, VerifyNamesCellsTheCopulaCannotReach) {
  // These values form a positive definite matrix, but under Clayton the (b, c) cell cannot be
  // reached. Verify still returns 1 and shows a warning.
  SetMatrixCellText(dwb, members, 1, 2, "0.9");
  SetMatrixCellText(dwb, members, 1, 3, "0.9");
  SetMatrixCellText(dwb, members, 2, 3, "0.65");
  // SetBivariateType with nullptr sets the copula for the whole model and is expected to return 1.
  ASSERT_EQ(SetBivariateType(nullptr, CopulaClayton), 1);
  TGridRect cell;
  EXPECT_EQ(VerifyMatrix(dwb, members, &cell), 1);
  const std::string said = f.prompt.shown.back().text;
  EXPECT_EQ(f.prompt.shown.back().kind, TMessageKind::Warning);
  EXPECT_EQ(said,
            "The matrix is positive definite, but the cells (b, c) can not be reached with the "
            "Clayton - Lower Negative Clayton copula. The normal copula reaches every cell.");
  // A copula the solve does not take is named as such, whatever the cells.
  ASSERT_EQ(SetBivariateType(nullptr, CopulaMinimumInformation), 1);
  EXPECT_EQ(VerifyMatrix(dwb, members, &cell), 1);
  EXPECT_EQ(f.prompt.shown.back().kind, TMessageKind::Warning);
  EXPECT_NE(f.prompt.shown.back().text.find("copula can not be used on a correlation matrix"),
            std::string::npos)
      << f.prompt.shown.back().text;
  // With the normal copula the same cells pass with the plain OK message.
  ASSERT_EQ(SetBivariateType(nullptr, CopulaNormal), 1);
  EXPECT_EQ(VerifyMatrix(dwb, members, &cell), 1);
  EXPECT_EQ(f.prompt.shown.back().text, "OK, the matrix is positive definite.");
}

TEST_F(DepMatrix, VerifyAndInitialize) {
  // Nothing set: Initialize asks nothing; Verify points at the first cell.
  EXPECT_FALSE(InitializeMatrix(dwb, members));
  EXPECT_TRUE(f.prompt.shown.empty());
  TGridRect cell;
  // Verify returns 0 and sets cell to the first unfilled cell, at row 1, column 2.
  EXPECT_EQ(VerifyMatrix(dwb, members, &cell), 0);
  EXPECT_EQ(f.prompt.shown.back().text, "Some matrix cells are still not filled or invalid.");
  EXPECT_EQ(cell.Top, 1);
  EXPECT_EQ(cell.Left, 2);

  // Three equal correlations of 0.2 give a positive definite matrix, so Verify returns 1.
  for (auto [r, c] : {std::pair{1, 2}, {1, 3}, {2, 3}})
    SetMatrixCellText(dwb, members, r, c, "0.2");
  EXPECT_EQ(VerifyMatrix(dwb, members, &cell), 1);
  EXPECT_EQ(f.prompt.shown.back().text, "OK, the matrix is positive definite.");

  // The determinant is 1 + 2(0.9)(0.9)(-0.9) − 3(0.81) = 1 − 1.458 − 2.43 = −2.888, so the matrix
  // is not positive definite.
  SetMatrixCellText(dwb, members, 1, 2, "0.9");
  SetMatrixCellText(dwb, members, 1, 3, "0.9");
  SetMatrixCellText(dwb, members, 2, 3, "-0.9");
  // Verify returns 2 and offers to initialise the matrix. Answering No leaves every cell as it
  // was.
  f.prompt.answers = {TAnswer::No};
  EXPECT_EQ(VerifyMatrix(dwb, members, &cell), 2);
  const std::string asked = f.prompt.shown.back().text;
  const std::string tail = " Would you like to initialise it?";
  EXPECT_EQ(asked.substr(asked.size() - tail.size()), tail);
  EXPECT_FLOAT_EQ(static_cast<float>(CMatrix_GetCell(members[0], members[1])), 0.9f);

  // Yes confirms the reset question, so Initialize returns true.
  f.prompt.answers = {TAnswer::Yes};
  EXPECT_TRUE(InitializeMatrix(dwb, members));
  EXPECT_EQ(f.prompt.shown.back().text, "Are you sure you want to reset all data in the matrix?");
}

}  // namespace
}  // namespace tesmira::wb
