// Variables and formulas through the exported store functions: lookups,
// fetches, create, update, rename and delete with their return conventions.
#include <string>
#include <vector>

#include "model/store.h"
#include "model_fixture.h"

namespace {

using StoreTest = ModelTest;

// Returns the name of the variable at 1-based position k.
std::string VarName(int k) { return ModelTest::NameOf(GetRanVar(k)->distribution.name); }

TEST_F(StoreTest, CreateReturnsIndexOrMinusTheHolder) {
  for (const char* name : {"a", "b", "c"}) AddVariable(name);
  TExtendedRandomVariable rv = NormalVariable("B", 5.0);
  TExtendedRandomVariable* out = nullptr;
  int32_t size = 0;
  // b already holds the name, case apart, at index 2. So create returns -2, points out at the
  // holder, reports the record size 2176, and writes nothing.
  EXPECT_EQ(Create_extended_random_variable(&rv, &out, &size), -2);
  EXPECT_EQ(out, GetRanVar(2));
  EXPECT_EQ(size, 2176);
  EXPECT_EQ(GetNumberOfRandomVariables(), 3);
  EXPECT_EQ(double(GetRanVar(2)->distribution.u.params[0]), 0.0);  // unchanged
  // A null record creates nothing and returns 0.
  EXPECT_EQ(Create_extended_random_variable(nullptr, &out, &size), 0);
}

TEST_F(StoreTest, TableHoldsAThousandVariables) {
  for (int k = 1; k <= 1000; ++k)
    ASSERT_EQ(AddVariable(std::string("v").append(std::to_string(k))), k);
  TExtendedRandomVariable rv = NormalVariable("one_too_many");
  // out starts non-null so the test can see create clear it on failure.
  TExtendedRandomVariable* out = reinterpret_cast<TExtendedRandomVariable*>(&rv);
  int32_t size = 0;
  // The 1001st variable is refused: create returns 0, sets out to null, and the count stays at
  // 1000.
  EXPECT_EQ(Create_extended_random_variable(&rv, &out, &size), 0);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(GetNumberOfRandomVariables(), 1000);
}

TEST_F(StoreTest, NamesCountOnTheirFirst32CharactersWithoutCase) {
  std::string long40(40, 'q');
  long40.replace(0, 4, "Long");
  TExtendedRandomVariable rv = NormalVariable("x");
  // A length byte of 32 stores only the first 32 of the 40 characters.
  rv.distribution.name[0] = 32;
  std::memcpy(rv.distribution.name + 1, long40.data(), 32);
  TExtendedRandomVariable* out = nullptr;
  int32_t size = 0;
  ASSERT_EQ(Create_extended_random_variable(&rv, &out, &size), 1);
  // The 40-character name matches because lookup compares only 32 characters. A 31-character
  // prefix does not match.
  EXPECT_EQ(Variable_exists(long40.c_str()), 1);  // compared as its first 32 characters
  std::string upper = long40;
  upper[0] = 'l';
  upper[1] = 'O';
  // Changing the case of the first two letters still matches.
  EXPECT_EQ(Variable_exists(upper.c_str()), 1);
  EXPECT_EQ(Variable_exists(long40.substr(0, 31).c_str()), 0);
  // A rename to a 40-character name stores 32 characters.
  AddVariable("short");
  TExtendedRandomVariable copy = *GetRanVar(2);
  std::string renamed = "R" + std::string(39, 'z');
  // Update returns the variable's index, 2, and cuts the new name to 32 characters.
  ASSERT_EQ(Update_extended_random_variable(&copy, &out, renamed.c_str(), false), 2);
  EXPECT_EQ(VarName(2), renamed.substr(0, 32));
}

// The work counter that callers read through GetTableScanSteps: a name look-up
// counts the entries it passes, all of them when the name is missing.
TEST_F(StoreTest, LookUpsCountTheEntriesTheyPass) {
  for (const char* name : {"a", "b", "c", "d"}) AddVariable(name);
  const uint64_t t0 = GetTableScanSteps();
  // A missing name passes all four entries.
  EXPECT_EQ(Variable_exists("zz"), 0);
  EXPECT_EQ(GetTableScanSteps() - t0, 4u);
  const uint64_t t1 = GetTableScanSteps();
  // C is found at index 3 after passing a and b, a count of 2.
  EXPECT_EQ(Variable_exists("C"), 3);
  EXPECT_EQ(GetTableScanSteps() - t1, 2u);
  // The exported counter reads the same value as tesmira::TableScanSteps.
  EXPECT_EQ(GetTableScanSteps(), tesmira::TableScanSteps);
}

TEST_F(StoreTest, FetchByIndexNameAndFromTheEnd) {
  for (const char* name : {"a", "b", "x"}) AddVariable(name);
  // A negative index counts from the end, and index 0 looks up the name without regard to case. A
  // positive index wins over the name: (2, x) gives variable 2 though x is at 3.
  struct Case {
    int32_t index;
    const char* name;
    int expected;  // 0: none
  } cases[] = {{-1, "", 3}, {-3, "", 1}, {-4, "", 0},    {0, "x", 3},
               {0, "X", 3}, {0, "", 0},  {0, "nope", 0}, {2, "", 2},
               {2, "x", 2}, {4, "", 0},  {1001, "", 0},  {0, nullptr, 0}};
  for (const Case& c : cases) {
    // Each case must give the expected variable's address, or null when expected is 0. Indexes -4,
    // 4 and 1001 lie outside the table, and with index 0 a null or empty name finds nothing.
    TExtendedRandomVariable* rv = Fetch_extended_random_variable(c.index, c.name);
    EXPECT_EQ(rv, c.expected ? GetRanVar(c.expected) : nullptr)
        << c.index << " " << (c.name ? c.name : "null");
  }
  // GetRanVar counts from 1, so with three variables 0 and 4 give null. No node exists before
  // Update_dep_structure.
  EXPECT_EQ(GetRanVar(0), nullptr);
  EXPECT_EQ(GetRanVar(4), nullptr);
  EXPECT_EQ(GetNode(1), nullptr);
}

TEST_F(StoreTest, RenameWithPropagationRenamesTheNode) {
  AddVariable("a");
  AddVariable("other");
  ASSERT_EQ(Update_dep_structure(), 2);  // one node per variable
  TExtendedRandomVariable copy = *GetRanVar(1);
  TExtendedRandomVariable* out = nullptr;
  // With propagation set to true, the node named a is renamed b as well.
  ASSERT_EQ(Update_extended_random_variable(&copy, &out, "b", true), 1);
  EXPECT_EQ(VarName(1), "b");
  EXPECT_EQ(Node_exists("b"), 1);
  EXPECT_EQ(Node_exists("a"), 0);
  // Without propagation the node keeps its name.
  copy = *GetRanVar(1);
  ASSERT_EQ(Update_extended_random_variable(&copy, &out, "c", false), 1);
  EXPECT_EQ(Node_exists("b"), 1);
}

TEST_F(StoreTest, RenameClashes) {
  AddVariable("a");
  AddVariable("b");
  AddFormula("f1");
  AddFormula("f2");
  TExtendedRandomVariable copy = *GetRanVar(1);
  TExtendedRandomVariable* out = nullptr;
  // A clash returns minus the index of the object holding the name, in either table: B and f2 are
  // held at 2, F1 at 1.
  struct Case {
    const char* newName;
    int expected;
  } cases[] = {
      {"B", -2},   // another variable
      {"f2", -2},  // a formula with another index
      {"F1", -1},  // a formula with the same index is still another object
      {"A", 1},    // the variable's own name in another case
      {"", 1},     // no rename
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh copy of variable 1.
    copy = *GetRanVar(1);
    EXPECT_EQ(Update_extended_random_variable(&copy, &out, c.newName, false), c.expected)
        << c.newName;
  }
  // The A case stored the new case, and the empty name that followed left it unchanged.
  EXPECT_EQ(VarName(1), "A");
  // Unknown old name.
  TExtendedRandomVariable ghost = NormalVariable("ghost");
  // A record that is not in the table returns 0, whether or not a new name is given.
  EXPECT_EQ(Update_extended_random_variable(&ghost, &out, "z", false), 0);
  EXPECT_EQ(Update_extended_random_variable(&ghost, &out, "", false), 0);
}

TEST_F(StoreTest, UpdateCopiesTheWholeRecord) {
  AddVariable("a");
  TExtendedRandomVariable edited = *GetRanVar(1);
  edited.distribution.u.params[1] = 7.0;
  edited.representation = 3;
  TExtendedRandomVariable* out = nullptr;
  // An empty new name keeps the old name while every field is copied, parameters and
  // representation alike.
  ASSERT_EQ(Update_extended_random_variable(&edited, &out, "", false), 1);
  EXPECT_EQ(double(out->distribution.u.params[1]), 7.0);
  EXPECT_EQ(out->representation, 3);
}

TEST_F(StoreTest, DeleteClosesTheGap) {
  for (const char* name : {"v1", "v2", "v3", "v4", "v5"}) AddVariable(name);
  TExtendedRandomVariable* third = GetRanVar(3);
  // Delete returns the index it removed, and later records move down one place. The record that
  // was third is now at 2 with the same address.
  EXPECT_EQ(Delete_extended_random_variable(GetRanVar(2), false), 2);
  EXPECT_EQ(GetNumberOfRandomVariables(), 4);
  EXPECT_EQ(GetRanVar(2), third);
  EXPECT_EQ(VarName(4), "v5");
  EXPECT_EQ(GetRanVar(5), nullptr);
  // The slot freed at the old end is cleared.
  EXPECT_EQ(tesmira::Model()->vars[5], nullptr);
  TExtendedRandomVariable stranger = NormalVariable("v1");
  // Deletion finds a record by its address, so a copy named v1 matches nothing.
  EXPECT_EQ(Delete_extended_random_variable(&stranger, false), 0);
  EXPECT_EQ(Delete_extended_random_variable(nullptr, true), 0);
}

TEST_F(StoreTest, DeleteWithNodeRemovesTheVariablesNode) {
  for (const char* name : {"a", "b", "c"}) AddVariable(name);
  Update_dep_structure();
  ASSERT_EQ(GetNumberOfDepNodes(true), 3);
  // Passing true removes b's node too, and c's node moves from 3 to 2.
  EXPECT_EQ(Delete_extended_random_variable(GetRanVar(2), true), 2);
  EXPECT_EQ(GetNumberOfDepNodes(true), 2);
  EXPECT_EQ(Node_exists("b"), 0);
  EXPECT_EQ(Node_exists("c"), 2);
}

TEST_F(StoreTest, FormulasCreateFetchAndDefaultNames) {
  // Nameless formulas are numbered from 1 as they are added.
  EXPECT_EQ(AddFormula("", "1+1"), 1);
  EXPECT_EQ(AddFormula("", "2"), 2);
  EXPECT_EQ(AddFormula("total", "3"), 3);
  TUdf dup = Formula("TOTAL");
  TUdf* out = nullptr;
  int32_t size = 0;
  // TOTAL clashes with total at 3, so create returns -3. out points at GetUDF(2), since GetUDF
  // counts from 0, and the record size is 403.
  EXPECT_EQ(Create_UDF(&dup, &out, &size), -3);
  EXPECT_EQ(out, GetUDF(2));
  EXPECT_EQ(size, 403);
  EXPECT_EQ(GetNumberOfFormulas(), 3);
  // Empty names are not a clash: a formula without a name has a default one.
  struct Case {
    // The first nameless formula answers to formula and the second to udf1, in any case. udf2 is
    // no name because the third formula is named total, and an empty or null name finds nothing.
    const char* name;
    int expected;
  } cases[] = {{"formula", 1}, {"FORMULA", 1}, {"udf1", 2}, {"udf2", 0},
               {"total", 3},   {"", 0},        {nullptr, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(UDF_exists(c.name), c.expected) << (c.name ? c.name : "null");
  // Fetch_UDF counts from 1 and takes -1 as the last. GetUDF counts from 0 and gives null outside
  // 0..2.
  EXPECT_EQ(GetUDF(0), Fetch_UDF(1, ""));
  EXPECT_EQ(GetUDF(2), Fetch_UDF(-1, ""));
  EXPECT_EQ(GetUDF(3), nullptr);
  EXPECT_EQ(GetUDF(-1), nullptr);
  EXPECT_EQ(Fetch_UDF(0, "udf1"), GetUDF(1));
  EXPECT_EQ(Fetch_UDF(1002, ""), nullptr);
  // FormulaDisplayName counts from 1, so the second formula shows as udf1.
  EXPECT_EQ(tesmira::FormulaDisplayName(2), "udf1");
}

TEST_F(StoreTest, AFormulasOwnNameComesBeforeANamelessOnesShownName) {
  // The nameless formula is shown as "formula" and "udf1" by its place: a
  // formula of that very name (made again by an undo) is made and found.
  EXPECT_EQ(AddFormula("", "1"), 1);
  EXPECT_EQ(AddFormula("formula", "2"), 2);
  EXPECT_EQ(AddFormula("udf1", "3"), 3);
  // The formula whose own name is formula wins over the nameless one shown that way.
  EXPECT_EQ(UDF_exists("formula"), 2);
  EXPECT_EQ(Fetch_UDF(0, "udf1"), GetUDF(2));
  EXPECT_EQ(UDF_exists("FORMULA"), 2);
  TUdf named = Formula("udf1");
  // Creating another udf1 clashes with the own name of formula 3.
  EXPECT_EQ(Create_UDF(&named, nullptr, nullptr), -3);
}

TEST_F(StoreTest, FormulaTableHoldsAThousand) {
  for (int k = 1; k <= 1000; ++k)
    ASSERT_EQ(AddFormula(std::string("f").append(std::to_string(k))), k);
  // The 1001st formula is refused, and the slot past the last index, 999, stays null.
  EXPECT_EQ(AddFormula("extra"), 0);
  EXPECT_EQ(tesmira::Model()->formulas[1000], nullptr);
}

TEST_F(StoreTest, FormulaUpdateAndDelete) {
  AddFormula("f", "1");
  AddFormula("", "2");
  AddFormula("g", "3");
  AddVariable("x");
  TUdf edited = *GetUDF(0);
  // The text is length-prefixed: one character, 9.
  edited.text[0] = 1;
  edited.text[1] = '9';
  TUdf* out = nullptr;
  // edited is a copy that is not in the table, so it is found by its name, f.
  EXPECT_EQ(Update_UDF(&edited, &out, ""), 1);
  EXPECT_EQ(out->text[1], '9');
  // x is variable 1, so the result is -1; G is formula 3, so -3; F is the formula's own name, so
  // 1.
  EXPECT_EQ(Update_UDF(&edited, &out, "x"), -1);  // a variable's name
  EXPECT_EQ(Update_UDF(&edited, &out, "G"), -3);  // another formula
  EXPECT_EQ(Update_UDF(&edited, &out, "F"), 1);   // its own name
  // A formula without a name is found by its address.
  EXPECT_EQ(Update_UDF(GetUDF(1), &out, "named"), 2);
  EXPECT_EQ(UDF_exists("named"), 2);
  TUdf ghost = Formula("ghost");
  EXPECT_EQ(Update_UDF(&ghost, &out, ""), 0);
  TUdf* third = GetUDF(2);
  // Delete returns 2, and the third formula moves to position 1 with its address kept.
  EXPECT_EQ(Delete_UDF(GetUDF(1)), 2);
  EXPECT_EQ(GetUDF(1), third);
  EXPECT_EQ(GetNumberOfFormulas(), 2);
  EXPECT_EQ(Delete_UDF(&ghost), 0);
}

TEST_F(StoreTest, ObjectExistsSearchesVariablesFormulasThenNodes) {
  AddVariable("v");
  AddFormula("shared");
  TDepNodeV2* rec = NewDepNodeV2();
  SetName(rec->varName, "shared");
  void* node = nullptr;
  int32_t size = 0;
  // A node named shared makes that name both a formula's and a node's.
  ASSERT_EQ(Create_dep_node(rec, &node, &size), 1);
  Free_record(rec);
  // Kind 0 searches everything and reports the kind of the first match: 1 for v, 6 for shared. A
  // nonzero kind limits the search and comes back unchanged, so v with 6 and shared with 1 both
  // fail.
  struct Case {
    const char* name;
    int32_t kindIn;
    int expected;
    int32_t kindOut;
  } cases[] = {
      {"shared", 0, 1, 6}, {"SHARED", 7, 1, 7}, {"shared", 16, 1, 16}, {"shared", 1, 0, 1},
      {"v", 0, 1, 1},      {"v", 6, 0, 6},      {"none", 3, 0, 3},     {"shared", 6, 1, 6},
  };
  for (const Case& c : cases) {
    int32_t kind = c.kindIn;
    EXPECT_EQ(Object_exists(c.name, &kind), c.expected) << c.name << " " << c.kindIn;
    EXPECT_EQ(kind, c.kindOut) << c.name << " " << c.kindIn;
  }
}

TEST_F(StoreTest, NodeCountLeavesOutCompositeNodes) {
  AddVariable("a");
  Update_dep_structure();
  void* node = nullptr;
  int32_t size = 0;
  ASSERT_EQ(Create_dep_node(nullptr, &node, &size), 2);
  // The new node is made composite by hand.
  static_cast<TDepNodeV2*>(node)->depType = DepCompositeNode;
  // With true the composite node is counted; with false it is left out.
  EXPECT_EQ(GetNumberOfDepNodes(true), 2);
  EXPECT_EQ(GetNumberOfDepNodes(false), 1);
  // Under design 1.0, false counts both nodes.
  Set_model_dep_type(1.0);  // the old design has no composite nodes to leave out
  EXPECT_EQ(GetNumberOfDepNodes(false), 2);
  Set_model_dep_type(2.0);
}

TEST_F(StoreTest, RemoveSpaces) {
  char out[256];
  // Every blank is removed, and a null source gives an empty string.
  RemoveSpacesFS(" a b  c ", out);
  EXPECT_STREQ(out, "abc");
  RemoveSpacesFS(nullptr, out);
  EXPECT_STREQ(out, "");
}

TEST_F(StoreTest, ModelWithInputSamplesLooksAtTheFirstNode) {
  EXPECT_FALSE(IsModelWithInputSamples());
  AddVariable("s");
  Update_dep_structure();
  // A single node of a normal variable is not enough to make this true.
  EXPECT_FALSE(IsModelWithInputSamples());
  // Changing the first node's variable to DistSampleFile turns the answer true.
  GetRanVar(1)->distribution.distType = DistSampleFile;
  EXPECT_TRUE(IsModelWithInputSamples());
  End_model_data();
  EXPECT_FALSE(IsModelWithInputSamples());
  // The model is made again so the fixture has one to end.
  Init_Model_data();
}

int g_initCalls = 0;
int g_releaseCalls = 0;
bool g_modelAliveAtRelease = false;

TEST_F(StoreTest, HooksRunAtInitAndRelease) {
  // The init hook counts its calls in a global.
  tesmira::RegisterModelInitHook([] { ++g_initCalls; });
  // static keeps a single hook object, which is registered twice below.
  static const tesmira::ModelHook release = [] {
    ++g_releaseCalls;
    // Records whether the model still exists while its nodes are already gone at release.
    g_modelAliveAtRelease = tesmira::Model() != nullptr && tesmira::NodeCount() == 0;
  };
  tesmira::RegisterModelReleaseHook(release);
  tesmira::RegisterModelReleaseHook(release);  // once only
  AddVariable("a");
  Update_dep_structure();
  int before = g_releaseCalls;
  End_model_data();
  // A hook registered twice runs once per release.
  EXPECT_EQ(g_releaseCalls, before + 1);
  EXPECT_TRUE(g_modelAliveAtRelease);
  int inits = g_initCalls;
  Init_Model_data();
  EXPECT_EQ(g_initCalls, inits + 1);
}

TEST_F(StoreTest, RunDataIsKeptBesideTheRecords) {
  AddVariable("a");
  TExtendedRandomVariable* rv = GetRanVar(1);
  // The 101 doubles are freed by the store, not by the test.
  auto* table = static_cast<double*>(std::malloc(101 * sizeof(double)));
  tesmira::SetVariableQuantiles(rv, table);
  rv->readingFile = 1;
  EXPECT_EQ(tesmira::VariableQuantiles(rv), table);
  // After the reset the table pointer is null and readingFile is back to 0.
  tesmira::ResetRunData(false);  // frees the table
  EXPECT_EQ(tesmira::VariableQuantiles(rv), nullptr);
  EXPECT_EQ(rv->readingFile, 0);
  // A table still set when the model ends is freed with it (checked by the sanitizer).
  tesmira::SetVariableQuantiles(rv, static_cast<double*>(std::malloc(8)));
}

}  // namespace

// One rule for names, whichever exported function a name comes through: a
// control character or a path separator is refused, and nothing changes.
TEST_F(StoreTest, NamesWithRefusedLettersAreNeverStored) {
  AddVariable("demand");
  AddFormula("profit", "demand*2");
  ASSERT_GT(Create_dep_node(nullptr, nullptr, nullptr), 0);
  void* node = GetNode(1);
  SetDepNodeName(node, "demand");
  // The refused names hold slashes, a backslash, a dot-dot path, a tab, a newline, a bell and DEL.
  const char* refused[] = {"dem/and",     "dem\\and", "../x",   "tab\tname",
                           "line\nbreak", "bell\x07", "del\x7f"};
  for (const char* name : refused) {
    SCOPED_TRACE(testing::PrintToString(std::string(name)));
    TExtendedRandomVariable rv = NormalVariable(name);
    TExtendedRandomVariable* out = nullptr;
    // Each creating or renaming call refuses with 0. The setters that return nothing are checked
    // through the names after the loop.
    EXPECT_EQ(Create_extended_random_variable(&rv, &out, nullptr), 0);
    TUdf f = Formula(name, "1");
    EXPECT_EQ(Create_UDF(&f, nullptr, nullptr), 0);
    TExtendedRandomVariable copy = *GetRanVar(1);
    EXPECT_EQ(Update_extended_random_variable(&copy, &out, name, true), 0);
    TUdf fc = *GetUDF(0);
    EXPECT_EQ(Update_UDF(&fc, nullptr, name), 0);
    EXPECT_EQ(Update_dep_node(node, nullptr, name), 0);
    SetDepNodeName(node, name);
    SetCurrentDependenceStructureRoot(node, name);
    TDepNodeV2 n{};
    n.recordSize = sizeof n;
    SetName(n.varName, name);
    EXPECT_EQ(Create_dep_node(&n, nullptr, nullptr), 0);
  }
  // Nothing was added: there is still one variable, one formula and one node, each with its old
  // name, and the structure name is still empty.
  EXPECT_EQ(GetNumberOfRandomVariables(), 1);
  EXPECT_EQ(GetNumberOfFormulas(), 1);
  EXPECT_EQ(GetNumberOfDepNodes(true), 1);
  EXPECT_EQ(VarName(1), "demand");
  EXPECT_EQ(NameOf(GetUDF(0)->name), "profit");
  char shown[256] = {};
  GetDepNodeName(node, shown);
  EXPECT_STREQ(shown, "demand");
  EXPECT_EQ(NameOf(static_cast<TDepNodeV2*>(node)->structName), "");
  // Letters of any code page 437 byte above 127 are names' letters.
  EXPECT_GT(AddVariable("Co\x96t"), 0);
}
