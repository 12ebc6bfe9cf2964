/*
 * Checks the workbench's model helpers against the fixture's engine model, which SetUp starts
 * afresh and TearDown ends, so no object outlives its case. Each case builds variables, formulas
 * and dependence nodes through the fixture's helpers, calls a helper, and checks its result
 * together with the state it leaves in the model, the fake workbench wb or its fake interface.
 */
#include "model_helpers.h"

#include "model_fixture.h"
#include "workbench.h"

namespace tesmira::wb {
namespace {

using test::ModelTest;
using Helpers = ModelTest;

// For output and sample files the call only clears Modified, even when asked to set it, and leaves
// ReportAvailable and the save button alone; the count of 2 comes from the two model-file calls,
// including the one that sets nothing.
TEST_F(Helpers, SetModifiedWithAnOutputOrSampleFileOnlyClears) {
  for (int kind : {FileKindOutputFile, FileKindSampleFile}) {
    wb.CurrentFileKind = kind;
    wb.Modified = true;
    wb.ReportAvailable = true;
    SetModified(wb, true, true);
    EXPECT_FALSE(wb.Modified);
    EXPECT_TRUE(wb.ReportAvailable);
  }
  EXPECT_EQ(f.ui.saveButtonUpdates, 0);
  wb.CurrentFileKind = FileKindModelFile;
  SetModified(wb, true);
  EXPECT_TRUE(wb.Modified);
  EXPECT_FALSE(wb.ReportAvailable);
  SetModified(wb, false, true);  // force changes nothing
  EXPECT_FALSE(wb.Modified);
  EXPECT_EQ(f.ui.saveButtonUpdates, 2);
}

// Trailing digits are read as a count and raised until the name is free: Var12 gives Var13, X
// gives X1, f and f0 both give f2 as f1 is taken, A0099 gives A100, and twenty nines carry to a 1
// and twenty zeros.
TEST_F(Helpers, UniqueNamesCountUpTheTrailingNumber) {
  AddVariable("Var12");
  AddVariable("X");
  AddNode("LATENT1");
  AddNode("LATENT2");
  AddFormula("f1", "1");
  // A name of the full 32 letters (and one whose copy 9 exists) keeps its
  // number within them, never coming back as itself.
  const std::string full(32, 'n');
  AddVariable(full);
  AddVariable(std::string(31, 'm') + "9");
  AddVariable(std::string(31, 'm') + "0");
  struct {
    std::string name;
    int kind;
    std::string unique;
  } cases[] = {
      {"", 7, "LATENT3"},
      {"", 1, "V1"},
      {"Var12", 1, "Var13"},
      {"X", 1, "X1"},
      {"f", 6, "f2"},
      {"f0", 6, "f2"},
      {"A0099", 1, "A100"},
      {"B99999999999999999999", 1, "B100000000000000000000"},
      {full, 1, std::string(31, 'n') + "1"},
      {std::string(31, 'm') + "9", 1, std::string(30, 'm') + "10"},
  };
  // At the 32-letter limit the number takes the place of letters: 31 m's and a 9 become 30 m's and
  // 10.
  for (auto& c : cases) EXPECT_EQ(UniqueObjectName(c.name, c.kind), c.unique) << c.name;
}

// Only the first variable decides: a sample-file variable in second place gives -1, and once
// swapped to the front it gives its 1-based index 1.
TEST_F(Helpers, SampleFileInputLooksAtTheFirstVariableOnly) {
  TExtendedRandomVariable first = Normal("a"), second = Normal("b");
  second.distribution.distType = DistSampleFile;
  Create_TSMObject(ObjRandomVariable, &first);
  Create_TSMObject(ObjRandomVariable, &second);
  EXPECT_EQ(FirstSampleFileVariable(), -1);
  EXPECT_FALSE(IsSampleInputModel());
  Swap_TSMObjects(1, 2, ObjRandomVariable);
  EXPECT_EQ(FirstSampleFileVariable(), 1);
  EXPECT_TRUE(IsSampleInputModel());
}

// The lookup ignores case, so B finds b at index 2, and a kind other than 1 throws EWorkbenchError
// instead of returning a miss.
TEST_F(Helpers, VariableIndexByNameKnowsOnlyVariables) {
  AddVariable("a");
  AddVariable("b");
  EXPECT_EQ(VariableIndexByName(1, "B"), 2);
  try {
    VariableIndexByName(6, "b");
    ADD_FAILURE() << "no exception";
  } catch (const EWorkbenchError& e) {
    EXPECT_STREQ(e.what(), "tsmName2Idx for unknown DT");
  }
}

// The name is cut to its field so the fields after it keep their bytes: 253 letters here, leaving
// samplePosition and readingFile intact at offsets 288 to 290, and 126 letters for a sample-file
// distribution, whose probability file name stays as set.
TEST_F(Helpers, DistributionFileNamesStayInTheirField) {
  TExtendedRandomVariable rv = Normal("q");
  rv.distribution.distType = DistFile100;
  rv.samplePosition = 0x0302;
  rv.readingFile = 0x04;
  const std::string longName(300, 'n');
  SetDistributionFileName(rv, longName);
  const auto* bytes = reinterpret_cast<const unsigned char*>(&rv);
  EXPECT_EQ(bytes[288], 0x02);
  EXPECT_EQ(bytes[289], 0x03);
  EXPECT_EQ(bytes[290], 0x04);
  EXPECT_EQ(GetDistributionFileName(rv), longName.substr(0, 253));
  EXPECT_EQ(GetProbabilityFileName(rv), "");

  rv.distribution.distType = DistSampleFile;
  SetShortString(rv.distribution.u.sample.probabilityFile, "p.prb");
  SetDistributionFileName(rv, longName);
  EXPECT_EQ(GetDistributionFileName(rv), longName.substr(0, 126));
  EXPECT_EQ(GetProbabilityFileName(rv), "p.prb");
}

// Extra nodes are counted after the variable nodes made by SyncNodes, so L1 and L2 are 3 and 4. A
// caption prefixes either the correlation with the parent to two decimals or the node's 1-based
// index.
TEST_F(Helpers, NodeIndicesAndCaptions) {
  AddVariable("A");
  AddVariable("B");
  SyncNodes();
  void* l1 = AddNode("L1");
  void* l2 = AddNode("L2");
  ASSERT_TRUE(l1 && l2);
  EXPECT_EQ(ExtraNodeIndex(l1), 3);
  EXPECT_EQ(ExtraNodeIndex(l2), 4);
  EXPECT_EQ(ExtraNodeIndex(nullptr), -1);
  EXPECT_EQ(NthExtraNode(2), l2);
  EXPECT_EQ(NthExtraNode(3), nullptr);

  ASSERT_TRUE(Attach("B", "A"));
  ASSERT_TRUE(Set_node_correlation_with_parent(Node("B"), 0.3f));
  EXPECT_EQ(DependenceNodeCaption(wb, Node("B"), true, false), "(0.30) B");
  EXPECT_EQ(DependenceNodeCaption(wb, Node("B"), false, true), "2. B");
  EXPECT_EQ(DependenceNodeCaption(wb, l2, false, true), "4. L2");
  EXPECT_EQ(DependenceNodeCaption(wb, Node("A"), false, false), "A");
  EXPECT_FALSE(ShowsStructureName(Node("A")));  // a tree, not a vine or matrix
}

// With the flag false the check fails at the first blank cell and reports it as column and row: x1
// and x2 at (2,1), then x2 and x3 at (3,2). With it true the blank matrix passes, but the partly
// filled one fails at (2,1).
TEST_F(Helpers, MatrixCells) {
  for (const char* n : {"x1", "x2", "x3"}) AddVariable(n);
  SyncNodes();
  SetDependenceType(nullptr, DepCorrelationMatrix);
  SetCurrentDependenceStructureRoot(GetNode(1), "");
  AddAllNodesToStructure();
  SyncNodes();
  ASSERT_TRUE(CMatrix_Initialize());
  std::vector<void*> nodes = {Node("x1"), Node("x2"), Node("x3")};
  EXPECT_TRUE(CheckMatrixCells({nodes[0]}, false));
  EXPECT_TRUE(CheckMatrixCells({nodes[0]}, true));
  EXPECT_TRUE(CheckMatrixCells(nodes, true));  // still blank
  TGridRect cell;
  EXPECT_FALSE(CheckMatrixCells(nodes, false, &cell));
  EXPECT_EQ(std::tie(cell.Left, cell.Top, cell.Right, cell.Bottom), std::make_tuple(2, 1, 2, 1));
  ASSERT_TRUE(CMatrix_SetCell(nodes[0], nodes[1], 0.3));
  ASSERT_TRUE(CMatrix_SetCell(nodes[0], nodes[2], 0.1));
  EXPECT_FALSE(CheckMatrixCells(nodes, false, &cell));
  EXPECT_EQ(std::tie(cell.Left, cell.Top), std::make_tuple(3, 2));
  EXPECT_FALSE(CheckMatrixCells(nodes, true, &cell));
  EXPECT_EQ(std::tie(cell.Left, cell.Top), std::make_tuple(2, 1));
  ASSERT_TRUE(CMatrix_SetCell(nodes[1], nodes[2], -0.2));
  EXPECT_TRUE(CheckMatrixCells(nodes, false));
}

// Names match ignoring case; a nameless formula is matched by its text followed by its
// description, also ignoring case, and that match empties the reference. No match gives 0.
TEST_F(Helpers, FormulaReferences) {
  AddFormula("g", "x+1");
  AddFormula("", "a*b");
  TUdf* nameless = static_cast<TUdf*>(Get_TSMObject(2, ObjFormula));
  ASSERT_NE(nameless, nullptr);
  SetShortString(nameless->description, " product");
  std::string ref = "G";
  EXPECT_EQ(ResolveFormulaReference(ref), 1);
  ref = " A*B product";
  EXPECT_EQ(ResolveFormulaReference(ref), 2);
  EXPECT_EQ(ref, "");
  ref = "h";
  EXPECT_EQ(ResolveFormulaReference(ref), 0);
}

// Only whole-word uses of x change, so x1 stays and sin(x) is rewritten, and the formula whose
// index is passed, self, is skipped. The linked lf is named but not changed, and so is far, whose
// 86 uses would grow its 171 letters to 343.
TEST_F(Helpers, RenameReferencesRewritesOwnFormulasAndNamesLinkedOnes) {
  // A linked file with a formula that refers to x.
  AddVariable("x");
  AddFormula("lf", "x*2");
  ASSERT_GT(WriteTSMFile(Path("link.tsm").c_str()), 0);
  // An empty model, so that x and lf come back only through the file linked below.
  ASSERT_TRUE(Init_data());
  AddVariable("x1");
  AddFormula("own", "x+sin(x)+x1");
  AddFormula("self", "x");
  std::string far;
  for (int i = 0; i < 85; ++i) far += "x+";
  AddFormula("far", far + "x");
  ASSERT_GT(LoadTSMFile(Path("link.tsm").c_str(), TsmLink), 0);

  const int self = UDF_exists("self");
  EXPECT_EQ(RenameReferences(self, "x", "yyy"),
            "Name reference was updated in UDF(s) named: \"own\", but NOT for \"far\", \"lf\" due "
            "to the linked status.");
  EXPECT_EQ(FormulaText("own"), "yyy+sin(yyy)+x1");
  EXPECT_EQ(FormulaText("self"), "x");
  EXPECT_EQ(FormulaText("lf"), "x*2");
  EXPECT_EQ(FormulaText("far"), far + "x");  // unchanged: the rewrite would not fit
  // A name used nowhere gives an empty message; with index 0 no formula is skipped, and only own
  // holds yyy.
  EXPECT_EQ(RenameReferences(0, "zz", "q"), "");
  EXPECT_EQ(RenameReferences(0, "yyy", "x"),
            "Name reference was updated in UDF(s) named: \"own\".");
}

TEST_F(Helpers, ReparentTreeItemsFollowsTheModel) {
  for (const char* n : {"a", "b", "c"}) AddVariable(n);
  SyncNodes();
  ASSERT_TRUE(Attach("b", "a"));
  ASSERT_TRUE(Attach("c", "b"));
  SetCurrentDependenceStructureRoot(Node("a"), "");
  test::FakeTree& tree = f.ui.tree;
  tree.AddTopLevelItem("c", Node("c"));
  tree.AddTopLevelItem("b", Node("b"));
  ReparentTreeItems(wb);
  // b had no item parent: its parent a gets an item first, as its first sibling.
  ASSERT_EQ(tree.items.size(), 3u);
  EXPECT_EQ(tree.items[0]->node, Node("a"));
  EXPECT_EQ(tree.ItemOf(Node("b"))->parent, tree.ItemOf(Node("a")));
  EXPECT_EQ(tree.ItemOf(Node("c"))->parent, tree.ItemOf(Node("b")));
  EXPECT_EQ(ParentOf("b"), "a");
  EXPECT_EQ(ParentOf("c"), "b");
  // Item positions count from 1 in tree order, so c, below a and b, is third; a null node gives 0.
  EXPECT_EQ(TreeIndexOfNode(tree, Node("c")), 3);
  EXPECT_EQ(TreeIndexOfNode(tree, nullptr), 0);
}

// The settings ask for e form, width 10 and three significant digits, so pi's 9 letters get one
// leading space; correlations use fixed form with their own single decimal, and -0.25 rounds away
// from zero.
TEST_F(Helpers, HeaderModelTypeAndDisplaySettings) {
  SetHeaderModelType(ModelTypeZoziVor);
  EXPECT_EQ(GetHeaderModelType(), ModelTypeZoziVor);
  SetHeaderModelType(ModelTypeFormula);
  EXPECT_EQ(GetHeaderModelType(), ModelTypeFormula);
  TDisplaySettings s{2, 0, 10, 3, 1};
  SetCurrentDisplaySettings(s);
  TDisplaySettings r = CurrentDisplaySettings();
  EXPECT_EQ(std::tie(r.quantperdistrib, r.fpformat, r.fpwidth, r.fpprecision, r.fpprecisionCMX),
            std::make_tuple(2, 0, 10, 3, 1));
  EXPECT_EQ(FormatNumber(3.14159), " 3.14E+000");
  EXPECT_EQ(FormatCorrelation(-0.25), "-0.3");
  // Restores the defaults so later cases format with them.
  SetCurrentDisplaySettings(TDisplaySettings{});
}

}  // namespace
}  // namespace tesmira::wb
