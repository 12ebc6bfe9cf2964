/*
 * Tests the workbench's list commands against a model set up by ModelTest. The commands covered
 * are drag reordering, column sorts with a remembered natural order, type-ahead, counters,
 * selection by value, clipboard blocks, renames under the name rule, adding, deleting and swapping
 * kinds with undo, batch creation, checks of distribution files and the launchers of outside
 * programs. The fixture's f.prompt is a fake prompt: answers are queued up front, and the messages
 * it showed are read back through Texts() and shown. wb carries the undo history and the Modified
 * flag. The commands take 0-based rows, while Get_TSMObject and Variable_exists count from 1.
 */
#include "list_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "cp437.h"
#include "dependence_tree.h"
#include "fake_starter.h"
#include "file_commands.h"
#include "formula_frame_core.h"
#include "launchers.h"
#include "model_fixture.h"
#include "model_helpers.h"
#include "name_rule.h"
#include "tesmira/distributions.h"
#include "tesmira/model.h"
#include "tesmira/structures.h"
#include "tesmira/vines.h"
#include "variable_frame_core.h"

namespace tesmira::wb {
namespace {

using test::ModelTest;

// Fixture for the model-based tests; it adds nothing to ModelTest.
class ListCommands : public ModelTest {};

// Turns row indexes into letters, 0 as 'A', so that an order can be compared as a word.
std::string Letters(const std::vector<int>& order) {
  std::string s;
  for (int i : order) s += static_cast<char>('A' + i);
  return s;
}

// Each case starts from rows A to F, marks the selected rows and drops them on the target row;
// afterwards the marks must sit on the moved items' new rows. For {0, 1} on row 3, A and B leave,
// C D E F remain, and A and B go in after D, giving CDABEF with marks on rows 2 and 3.
TEST(DragReorder, MovesSelectedItemsAroundTheTarget) {
  struct Case {
    std::vector<int> selected;
    int target;
    const char* order;
    const char* marks;
  };
  const Case cases[] = {
      {{0, 4}, 2, "BCAEDF", "001100"},
      {{4}, 2, "ABECDF", "001000"},
      {{0, 3, 4}, 2, "BCADEF", "001110"},
      {{0, 1}, 3, "CDABEF", "001100"},  // nearest first keeps their order
      {{1}, -1, "ACDEFB", "000001"},    // no highlighted item: the last
  };
  for (const Case& c : cases) {
    std::vector<int> order{0, 1, 2, 3, 4, 5};
    std::vector<char> marks(6, 0);
    for (int s : c.selected) marks[static_cast<std::size_t>(s)] = 1;
    DragReorder(order, marks, c.target);
    std::string m;
    for (char x : marks) m += x ? '1' : '0';
    EXPECT_EQ(Letters(order), c.order) << c.target;
    EXPECT_EQ(m, c.marks) << c.target;
  }
}

// This is the first DragReorder case run through the model. The objects themselves move and the
// returned marks follow them. The model is marked modified, but the drop leaves no undo step.
TEST_F(ListCommands, DropReordersTheModelAndMarksItModified) {
  for (const char* n : {"A", "B", "C", "D", "E", "F"}) AddVariable(n);
  std::vector<char> marks{1, 0, 0, 0, 1, 0};
  marks = DropOnList(wb, ObjRandomVariable, marks, 2, false);
  EXPECT_EQ(Names(ObjRandomVariable), (std::vector<std::string>{"B", "C", "A", "E", "D", "F"}));
  EXPECT_EQ(marks, (std::vector<char>{0, 0, 1, 1, 0, 0}));
  EXPECT_TRUE(wb.Modified);
  EXPECT_FALSE(wb.Undo.CanUndo());
}

TEST_F(ListCommands, SortMarksFlipAndNaturalOrderComesBack) {
  struct V {
    const char* name;
    int type;
    const char* description;
  };
  for (V v : {V{"c", DistNormal, "zeta"}, V{"A", DistUniform, "beta"}, V{"b", DistNormal, "Alpha"},
              V{"d", DistConstant, "alpha"}}) {
    TExtendedRandomVariable rv = Normal(v.name);
    rv.distribution.distType = static_cast<uint8_t>(v.type);
    SetShortString(rv.description, v.description);
    ASSERT_GT(Create_TSMObject(ObjRandomVariable, &rv), 0);
  }
  TListSortState state;
  // The first click on column 1 sorts by name ascending regardless of letter case ("A" before
  // "b"); a second click on the same column reverses the order.
  SortList(ObjRandomVariable, state, 1);
  EXPECT_EQ(Names(ObjRandomVariable), (std::vector<std::string>{"A", "b", "c", "d"}));
  EXPECT_EQ(SortedCaption("Name", 1, state), "Name <");
  SortList(ObjRandomVariable, state, 1);
  EXPECT_EQ(Names(ObjRandomVariable), (std::vector<std::string>{"d", "c", "b", "A"}));
  EXPECT_EQ(SortedCaption("Name", 1, state), "Name >");
  EXPECT_EQ(SortedCaption("Description", 3, state), "Description");
  // Another column keeps the direction (descending here).
  SortList(ObjRandomVariable, state, 3);
  // The descriptions run zeta, beta, then the two alphas, so c and A come first.
  EXPECT_EQ(Names(ObjRandomVariable), (std::vector<std::string>{"c", "A", "b", "d"}));
  // SortListBy sets the direction outright. Column 2 holds the type, and d's key names Constant,
  // so d, the only constant, comes first in ascending order.
  SortListBy(ObjRandomVariable, state, 2, true);
  EXPECT_TRUE(state.Ascending);
  EXPECT_EQ(Names(ObjRandomVariable), (std::vector<std::string>{"d", "b", "c", "A"}));
  EXPECT_NE(SortKey(ObjRandomVariable, 0, 2).find("Constant"), std::string::npos);
  // Column -1 brings back the creation order and clears the column; no sort ever marks the model
  // modified.
  SortList(ObjRandomVariable, state, -1);
  EXPECT_EQ(Names(ObjRandomVariable), (std::vector<std::string>{"c", "A", "b", "d"}));
  EXPECT_EQ(state.Column, -1);
  EXPECT_FALSE(wb.Modified);
}

// The natural order remembers objects, not where they lie in memory: a
// renamed object keeps its place, a deleted one and one made in its stead
// (at its address, as like as not) are told apart, nameless formulas by
// their texts; and another model starts unsorted.
TEST_F(ListCommands, NaturalOrderKeepsObjectsByIdentity) {
  // The first sort makes the state remember the creation order c, A, b, d before anything changes.
  // The undo and redo pairs then make A come back as a different record and be deleted again.
  for (const char* n : {"c", "A", "b", "d"}) AddVariable(n);
  TListSortState& vars = ListSortState(wb, ObjRandomVariable);
  SortList(ObjRandomVariable, vars, 1);
  ASSERT_EQ(Names(ObjRandomVariable), (std::vector<std::string>{"A", "b", "c", "d"}));
  ASSERT_TRUE(RenameListObject(wb, ObjRandomVariable, 1, "bee"));        // b
  ASSERT_TRUE(DeleteObjects(wb, ObjRandomVariable, {0}, false, false));  // A
  ASSERT_GE(AddObject(wb, ObjRandomVariable, DistNormal), 0);            // V1
  ASSERT_TRUE(wb.Undo.Undo());                                           // the add
  ASSERT_TRUE(wb.Undo.Undo());  // the delete: A is back, another record
  ASSERT_TRUE(wb.Undo.Redo());  // deleted again
  ASSERT_TRUE(wb.Undo.Redo());  // V1 again
  // Restoring keeps the renamed b ("bee") in its place and leaves out A, which was deleted again;
  // V1, being new, goes last.
  SortList(ObjRandomVariable, vars, -1);
  EXPECT_EQ(Names(ObjRandomVariable), (std::vector<std::string>{"c", "bee", "d", "V1"}));

  // Nameless formulas of the same text keep their order among the others.
  for (const char* text : {"1", "2", "1", "1"}) AddFormula(text[0] == '2' ? "z" : "", text);
  // The first of the three formulas with text "1" is given a description so that its place can be
  // followed through the sorts.
  SetShortString(static_cast<TUdf*>(Get_TSMObject(1, ObjFormula))->description, "first");
  auto descriptions = [] {
    std::string d;
    for (int i = 1; i <= Get_TSMObjectsNumber(ObjFormula); ++i)
      d.append(ShortStringView(static_cast<TUdf*>(Get_TSMObject(i, ObjFormula))->description))
          .append("|");
    return d;
  };
  TListSortState& formulas = ListSortState(wb, ObjFormula);
  // Sorting by description puts the three empty descriptions first and "first" after them;
  // restoring returns it to the top, with z still second.
  SortList(ObjFormula, formulas, 3);
  ASSERT_EQ(descriptions(), "|||first|");
  SortList(ObjFormula, formulas, -1);
  EXPECT_EQ(descriptions(), "first||||");
  EXPECT_EQ(Names(ObjFormula)[1], "z");

  // A new model: neither list sorted nor remembering the old objects.
  SortList(ObjRandomVariable, vars, 1);
  // The sort just before this makes the reset of Column and NaturalOrder by NewModel visible.
  ASSERT_TRUE(NewModel(wb));
  EXPECT_EQ(ListSortState(wb, ObjRandomVariable).Column, -1);
  EXPECT_TRUE(ListSortState(wb, ObjRandomVariable).NaturalOrder.empty());
  for (const char* n : {"d", "c"}) AddVariable(n);
  // With nothing remembered, restoring keeps the new variables in the order they were created.
  SortList(ObjRandomVariable, vars, -1);
  EXPECT_EQ(Names(ObjRandomVariable), (std::vector<std::string>{"d", "c"}));
}

// Matching ignores case and searches cyclically, starting from the start row itself. For "b" from
// row 3, "alpb" matches no row, so the search restarts with "b" alone: alps, alpha and Abba fail
// and beta at row 2 matches.
TEST(TypeAhead, ExtendsThenRestartsWithTheTypedLetter) {
  const std::vector<std::string> names{"alpha", "Abba", "beta", "alps"};
  std::string text;
  EXPECT_EQ(TypeAheadFind(names, text, "A", 0), 0);
  EXPECT_EQ(text, "a");
  EXPECT_EQ(TypeAheadFind(names, text, "l", 0), 0);
  EXPECT_EQ(TypeAheadFind(names, text, "p", 1), 3);  // cyclic from the start row
  EXPECT_EQ(text, "alp");
  EXPECT_EQ(TypeAheadFind(names, text, "b", 3), 2);  // "alpb" matches nothing: "b" alone
  EXPECT_EQ(text, "b");
  EXPECT_EQ(TypeAheadFind(names, text, "z", 0), -1);
}

// With a first argument of 1, the second argument is shown counted from one (2 shows as 3). With a
// first argument above 1, that count is shown between bars.
TEST(Counter, Texts) {
  EXPECT_EQ(CounterCaption(0, -1, 0), "none of 0 total");
  EXPECT_EQ(CounterCaption(0, -1, 7), "none of 7 total");
  EXPECT_EQ(CounterCaption(1, 2, 7), "3 of 7 total");
  EXPECT_EQ(CounterCaption(3, 0, 7), "|3| of 7 total");
}

// The rows are n1 (Normal), u1 (Uniform, "Same") and m1 (Normal, "same"). From row 0, column 1
// also picks m1, the other Normal, while column 0 picks only the row itself. From row 1, column 2
// picks u1 and m1, whose descriptions differ only in letter case.
TEST_F(ListCommands, SelectSameValueByColumn) {
  AddVariable("n1");
  TExtendedRandomVariable u = Normal("u1");
  u.distribution.distType = DistUniform;
  SetShortString(u.description, "Same");
  Create_TSMObject(ObjRandomVariable, &u);
  TExtendedRandomVariable n2 = Normal("m1");
  SetShortString(n2.description, "same");
  Create_TSMObject(ObjRandomVariable, &n2);
  EXPECT_EQ(SelectSameValue(ObjRandomVariable, 0, 1), (std::vector<char>{1, 0, 1}));
  EXPECT_EQ(SelectSameValue(ObjRandomVariable, 0, 0), (std::vector<char>{1, 0, 0}));
  EXPECT_EQ(SelectSameValue(ObjRandomVariable, 1, 2), (std::vector<char>{0, 1, 1}));
  EXPECT_EQ(SelectSameValue(ObjRandomVariable, 1, 3), (std::vector<char>{1, 1, 1}));
}

// The block is a four-byte count (3 here) followed by one 2176-byte record per object. Pasting
// into an emptied model gives fresh names: x becomes x1, y2 becomes y3, z becomes z1. The
// parameters travel with the records, as y3's first value 2 shows.
TEST_F(ListCommands, ClipboardBlockCopiesAndPastesWithFreshNames) {
  AddVariable("x", 1);
  AddVariable("y2", 2);
  AddVariable("z", 3);
  const std::string block = BuildClipboardBlock(ObjRandomVariable, {0, 1, 2});
  EXPECT_EQ(block.size(), 4u + 3u * 2176u);
  EXPECT_EQ(block.substr(0, 4), std::string("\x03\0\0\0", 4));
  ASSERT_TRUE(Init_data());
  const std::vector<int> rows = PasteClipboardBlock(wb, ObjRandomVariable, block, -1);
  EXPECT_EQ(rows, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(Names(ObjRandomVariable), (std::vector<std::string>{"x1", "y3", "z1"}));
  const double y3 = Fetch_extended_random_variable(0, "y3")->distribution.u.params[0];
  EXPECT_EQ(y3, 2);
  EXPECT_TRUE(wb.Modified);
  // Pasted at row 1 of the three: the next three take rows 1..3.
  EXPECT_EQ(PasteClipboardBlock(wb, ObjRandomVariable, block, 1), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(Names(ObjRandomVariable)[1], "x2");
  // One undo takes back the whole second paste and leaves the first three names as they were.
  ASSERT_TRUE(wb.Undo.Undo());
  EXPECT_EQ(Names(ObjRandomVariable), (std::vector<std::string>{"x1", "y3", "z1"}));
}

// A formula record is 403 bytes after the count. Pasting f while f still exists gives the copy a
// different name but the same text.
TEST_F(ListCommands, FormulaPasteClearsATakenName) {
  AddFormula("f", "1+2");
  const std::string block = BuildClipboardBlock(ObjFormula, {0});
  EXPECT_EQ(block.size(), 4u + 403u);
  ASSERT_EQ(PasteClipboardBlock(wb, ObjFormula, block, -1).size(), 1u);
  ASSERT_EQ(Get_TSMObjectsNumber(ObjFormula), 2);
  EXPECT_NE(Names(ObjFormula)[1], "f");
  EXPECT_EQ(ShortStringView(static_cast<TUdf*>(Get_TSMObject(2, ObjFormula))->text), "1+2");
}

// Each block must be refused as a whole. The faults are: one byte short; counts of 0, 1001 and 2
// against one record; the first byte of the name field set to 200; the byte after the 33-byte name
// field set to 16; byte 291 of the record set to 101; and a block of only two bytes. Neither the
// parse nor the paste may create objects or undo steps.
TEST_F(ListCommands, InvalidClipboardBlocksPasteNothing) {
  AddVariable("x");
  const std::string good = BuildClipboardBlock(ObjRandomVariable, {0});
  auto withCount = [&](uint32_t n) {
    std::string b = good;
    std::memcpy(b.data(), &n, 4);
    return b;
  };
  std::string longName = good;
  longName[4] = static_cast<char>(200);
  std::string badType = good;
  badType[4 + 33] = 16;
  std::string longDescription = good;
  longDescription[4 + 291] = static_cast<char>(101);
  const std::string blocks[] = {good.substr(0, good.size() - 1),
                                withCount(0),
                                withCount(1001),
                                withCount(2),
                                longName,
                                badType,
                                longDescription,
                                "ab"};
  ASSERT_TRUE(Init_data());
  for (const std::string& b : blocks) {
    EXPECT_FALSE(ParseClipboardBlock(ObjRandomVariable, b).has_value());
    EXPECT_TRUE(PasteClipboardBlock(wb, ObjRandomVariable, b, -1).empty());
  }
  EXPECT_EQ(Get_TSMObjectsNumber(ObjRandomVariable), 0);
  EXPECT_FALSE(wb.Undo.CanUndo());
}

TEST_F(ListCommands, RenameFormulas) {
  AddVariable("v");
  AddFormula("a", "1");
  AddFormula("g", "a+sin(a)+a(2)");
  AddFormula("MyRate", "2");
  // A clash with a variable: the warning, no undo step.
  EXPECT_FALSE(RenameListObject(wb, ObjFormula, 0, "v"));
  // A clash with a variable's name only warns: no undo step is made, and recording stays on.
  EXPECT_EQ(f.prompt.Texts().back(), "Function with name \"v\" already exists");
  EXPECT_FALSE(wb.Undo.CanUndo());
  EXPECT_TRUE(wb.Undo.Recording());
  // So is the name a nameless formula is shown by (the fourth: udf3).
  ASSERT_NE(AddFormula("", "4"), nullptr);
  EXPECT_FALSE(RenameListObject(wb, ObjFormula, 0, "udf3"));
  EXPECT_EQ(f.prompt.Texts().back(), "Function with name \"udf3\" already exists");
  EXPECT_FALSE(wb.Undo.CanUndo());
  // References follow; a call of a function named a stays.
  EXPECT_TRUE(RenameListObject(wb, ObjFormula, 0, "b"));
  // Every use of a as a name is replaced, including inside sin(a); the call a(2) is left as it
  // was.
  EXPECT_EQ(FormulaText("g"), "b+sin(b)+a(2)");
  EXPECT_EQ(f.prompt.Texts().back(), "Name reference was updated in UDF(s) named: \"g\".");
  // Undo gives back the name as it was written.
  EXPECT_TRUE(RenameListObject(wb, ObjFormula, 2, "Rate"));
  ASSERT_TRUE(wb.Undo.Undo());
  EXPECT_EQ(Names(ObjFormula)[2], "MyRate");
}

// A formula made from zeroed memory has an empty name. Naming it turns the blank into "_" and
// leaves no undo step.
TEST_F(ListCommands, NamingAnUnnamedFormulaLeavesNoUndoStep) {
  TUdf u;
  std::memset(&u, 0, sizeof u);
  ASSERT_GT(Create_TSMObject(ObjFormula, &u), 0);
  EXPECT_EQ(ShortStringView(static_cast<TUdf*>(Get_TSMObject(1, ObjFormula))->name), "");
  EXPECT_TRUE(RenameListObject(wb, ObjFormula, 0, "first one"));
  EXPECT_EQ(Names(ObjFormula)[0], "first_one");
  EXPECT_FALSE(wb.Undo.CanUndo());
  EXPECT_TRUE(wb.Undo.Recording());
}

// l1 and l2 are saved and then loaded as a link into a fresh model that has its own x and w.
// Renaming x to w clashes. Renaming it to y succeeds, but the linked formulas keep their text, and
// the message names them.
TEST_F(ListCommands, RenameVariableWarnsOnAClashAndNamesLinkedFormulas) {
  AddVariable("x");
  AddFormula("l1", "x*2");
  AddFormula("l2", "x+1");
  ASSERT_GT(WriteTSMFile(Path("link.tsm").c_str()), 0);
  ASSERT_TRUE(Init_data());
  AddVariable("x");
  AddVariable("w");
  ASSERT_GT(LoadTSMFile(Path("link.tsm").c_str(), TsmLink), 0);
  EXPECT_FALSE(RenameListObject(wb, ObjRandomVariable, 0, "w"));
  EXPECT_EQ(f.prompt.Texts().back(), "Random variable with name \"w\" already exists!");
  EXPECT_TRUE(RenameListObject(wb, ObjRandomVariable, 0, "y"));
  EXPECT_EQ(f.prompt.Texts().back(),
            "Name reference update failed in UDF(s) named: \"l1\", \"l2\" due to the linked "
            "status.");
  EXPECT_EQ(FormulaText("l1"), "x*2");
}

TEST_F(ListCommands, AddAndDeleteWithUndo) {
  EXPECT_EQ(NewVariableType(0, 0), DistUniform);
  EXPECT_EQ(NewVariableType(1, 3), DistConstant);
  EXPECT_EQ(NewVariableType(DistNormal, 3), DistNormal);
  // New variables are named V1, V2 and so on in the order they are added, and two new formulas
  // never share a name.
  EXPECT_EQ(AddObject(wb, ObjRandomVariable, DistUniform), 0);
  EXPECT_EQ(AddObject(wb, ObjRandomVariable, DistConstant), 1);
  EXPECT_EQ(Names(ObjRandomVariable), (std::vector<std::string>{"V1", "V2"}));
  EXPECT_EQ(Fetch_extended_random_variable(0, "V1")->distribution.distType, DistUniform);
  EXPECT_EQ(AddObject(wb, ObjFormula, 0), 0);
  EXPECT_EQ(AddObject(wb, ObjFormula, 0), 1);
  EXPECT_NE(Names(ObjFormula)[0], Names(ObjFormula)[1]);

  // The queued No declines the first delete. A single row is asked about by its name; several rows
  // get the plural question.
  f.prompt.answers = {TAnswer::No};
  EXPECT_FALSE(DeleteObjects(wb, ObjRandomVariable, {0}, true, false));
  EXPECT_EQ(f.prompt.Texts().back(), "Are you sure you want to delete random variable \"V1\"?");
  EXPECT_TRUE(DeleteObjects(wb, ObjRandomVariable, {0, 1}, true, false));
  EXPECT_EQ(f.prompt.Texts().back(), "Are you sure you want to delete selected random variables?");
  EXPECT_EQ(Get_TSMObjectsNumber(ObjRandomVariable), 0);
  EXPECT_EQ(wb.Undo.ActionCaption(true), "Delete Random Variable");
  // One undo step restores both deleted variables in their order.
  ASSERT_TRUE(wb.Undo.Undo());
  EXPECT_EQ(Names(ObjRandomVariable), (std::vector<std::string>{"V1", "V2"}));
  // Cut asks only for several formulas.
  const std::size_t asked = f.prompt.shown.size();
  EXPECT_TRUE(DeleteObjects(wb, ObjFormula, {1}, false, true));
  // No message was added, so cutting a single formula asked nothing.
  EXPECT_EQ(f.prompt.shown.size(), asked);
  EXPECT_EQ(wb.Undo.ActionCaption(true), "Cut UDF");
}

// Deleting a tree's root, or a node inside it, and undoing it gives every
// node back its children in their order: the structure keeps its shape (and
// the name that follows it).
TEST_F(ListCommands, UndoOfADeletedNodeGivesBackItsChildrenInOrder) {
  // flow has the children price, days and rate, and days has gauge and level, so both a root and
  // an inner node are deleted in turn.
  for (const char* n : {"flow", "price", "days", "rate", "gauge", "level"}) AddVariable(n);
  SyncNodes();
  for (const char* c : {"price", "days", "rate"}) ASSERT_TRUE(Attach(c, "flow"));
  for (const char* c : {"gauge", "level"}) ASSERT_TRUE(Attach(c, "days"));
  auto children = [](const char* parent) {
    std::vector<std::string> names;
    for (void* child : ChildNodes(Node(parent))) names.push_back(NodeObjectName(child));
    return names;
  };
  const std::vector<std::string> flow{"price", "days", "rate"}, days{"gauge", "level"};
  for (const char* deleted : {"flow", "days"}) {
    SCOPED_TRACE(deleted);
    // Variable_exists counts from 1, so 1 is taken off to get the row.
    const int row = Variable_exists(deleted) - 1;
    ASSERT_TRUE(DeleteObjects(wb, ObjRandomVariable, {row}, false, false));
    // In the first round the undo is followed by a redo; the second round's undo then checks that
    // an undo after a redo restores the tree as well.
    for (int round = 0; round < 2; ++round) {
      ASSERT_TRUE(wb.Undo.Undo());
      EXPECT_EQ(children("flow"), flow);
      EXPECT_EQ(children("days"), days);
      EXPECT_EQ(ParentOf("days"), "flow");
      if (round == 0) {
        ASSERT_TRUE(wb.Undo.Redo());
      }
    }
  }
}

TEST_F(ListCommands, SwapListKindTurnsConstantsAndFormulas) {
  AddFormula("k", "2.5");
  AddFormula("e", "x+1");
  TExtendedRandomVariable c = Normal("c");
  c.distribution.distType = DistConstant;
  c.distribution.u.params[0] = 4;
  Create_TSMObject(ObjRandomVariable, &c);
  // k, whose text is the number 2.5, becomes a constant variable with that value; e is not a
  // number and stays a formula.
  EXPECT_TRUE(SwapListKind(wb, ObjFormula, {0, 1}));
  EXPECT_EQ(Names(ObjFormula), (std::vector<std::string>{"e"}));  // not a number: stays
  ASSERT_NE(Fetch_extended_random_variable(0, "k"), nullptr);
  const double k = Fetch_extended_random_variable(0, "k")->distribution.u.params[0];
  EXPECT_EQ(k, 2.5);
  // The constant c becomes a formula whose text is its value, "4".
  EXPECT_TRUE(SwapListKind(wb, ObjRandomVariable, {0}));
  EXPECT_EQ(FormulaText("c"), "4");
  EXPECT_TRUE(wb.Modified);
}

TEST_F(ListCommands, BatchNamesAndLimit) {
  AddVariable("A1");
  // The star is filled with numbers that skip the taken A1, and a blank becomes "_".
  EXPECT_EQ(BatchNames("A*", 2), (std::vector<std::string>{"A2", "A3"}));
  EXPECT_EQ(BatchNames("A*B", 2), (std::vector<std::string>{"A1B1", "A2B1"}));
  EXPECT_EQ(BatchNames("my var", 1), (std::vector<std::string>{"my_var1"}));
  TExtendedRandomVariable source = Normal("s");
  EXPECT_EQ(BatchCreateVariables(wb, source, "A*B", 2), 2);
  EXPECT_EQ(Names(ObjRandomVariable), (std::vector<std::string>{"A1", "A1B1", "A2B1"}));
  // With 3 + 995 = 998 variables made, the batch limit comes out as 2.
  for (int i = 0; i < 995; ++i) AddVariable(std::string("n").append(std::to_string(i)));
  EXPECT_EQ(BatchCountLimit(), 2);
}

TEST_F(ListCommands, CreateFromDistributionFilesStoresRelativePaths) {
  wb.CurrentFileName = Path("m.tsm");
  std::filesystem::create_directories(dir_ / "d");
  // Variables are named after their files with 1 added, and the paths are stored relative to the
  // model's folder.
  EXPECT_EQ(CreateFromDistributionFiles(wb, {Path("d/q.DIS"), Path("r.dis")}), 2);
  EXPECT_EQ(Names(ObjRandomVariable), (std::vector<std::string>{"q1", "r1"}));
  TExtendedRandomVariable* q = Fetch_extended_random_variable(0, "q1");
  EXPECT_EQ(q->distribution.distType, DistFile100);
  EXPECT_EQ(GetDistributionFileName(*q), "d/q.DIS");
  // A single undo takes back every variable made from the files.
  ASSERT_TRUE(wb.Undo.Undo());
  EXPECT_EQ(Get_TSMObjectsNumber(ObjRandomVariable), 0);
}

struct FakeEditor : IVariableEditor {
  std::vector<int> shown;
  int browses = 0;
  void ShowVariable(int row) override { shown.push_back(row); }
  bool Browse() override {
    ++browses;
    return false;
  }
};

// Both stored files are missing, but a.dis and b.dis lie beside the model. The first question
// offers a's replacement with five buttons. YesToAll then relinks b without asking and lists it,
// and both names end up relative. The editor is shown row 0.
TEST_F(ListCommands, DistributionCheckRelinksWithYesToAll) {
  wb.CurrentFileName = Path("m.tsm");
  WriteText(Path("a.dis"), "1\n");
  WriteText(Path("b.dis"), "1\n");
  for (const char* n : {"a", "b"}) {
    TExtendedRandomVariable rv = Normal(n);
    rv.distribution.distType = DistFile100;
    SetDistributionFileName(rv, std::string("/gone/") + n + ".dis");
    Create_TSMObject(ObjRandomVariable, &rv);
  }
  FakeEditor editor;
  f.prompt.answers = {TAnswer::YesToAll};
  EXPECT_TRUE(CheckDistributionFiles(wb, editor, true, -1));
  const auto texts = f.prompt.Texts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0],
            "Random Variable check has failed for `a`:\n\r\"/gone/a.dis\" is not found.\n\r"
            "Do you want to use \"" +
                Path("a.dis") + "\" instead?");
  EXPECT_EQ(f.prompt.shown[0].buttons, unsigned(BtnYesNoCancel | BtnNoToAll | BtnYesToAll));
  EXPECT_EQ(texts[1], "Following files were automatically relinked:\n\r\n\r/gone/b.dis -> b.dis");
  EXPECT_EQ(GetDistributionFileName(*Fetch_extended_random_variable(0, "a")), "a.dis");
  EXPECT_EQ(GetDistributionFileName(*Fetch_extended_random_variable(0, "b")), "b.dis");
  EXPECT_EQ(editor.shown.front(), 0);
}

TEST_F(ListCommands, SilentDistributionCheckFailsOnAnyMissingFile) {
  wb.CurrentFileName = Path("m.tsm");
  WriteText(Path("a.dis"), "1\n");  // a replacement exists: still a failure
  TExtendedRandomVariable rv = Normal("a");
  rv.distribution.distType = DistFile100;
  SetDistributionFileName(rv, "/gone/a.dis");
  Create_TSMObject(ObjRandomVariable, &rv);
  FakeEditor editor;
  // A non-interactive check fails and shows one warning, without offering the file beside the
  // model; the stored name stays unchanged.
  EXPECT_FALSE(CheckDistributionFiles(wb, editor, false, -1));
  ASSERT_EQ(f.prompt.shown.size(), 1u);
  EXPECT_EQ(f.prompt.shown[0].kind, TMessageKind::Warning);
  EXPECT_TRUE(f.prompt.shown[0].text.ends_with(
      "Simulation is canceled\n\rPlease update the variable`s definition"));
  EXPECT_EQ(GetDistributionFileName(*Fetch_extended_random_variable(0, "a")), "/gone/a.dis");
  // Without file-based variables the interactive check reports OK.
  ASSERT_TRUE(Init_data());
  f.prompt.shown.clear();
  EXPECT_TRUE(CheckDistributionFiles(wb, editor, true, -1));
  EXPECT_EQ(f.prompt.Texts(), (std::vector<std::string>{"Random Variable check OK."}));
}

// The check finds a distribution file where the run reads it: in the model
// folder in any letter case, not in the current folder (the folder of the
// last file dialog), for files of 100, 1000 and 10000 quantiles alike.
TEST_F(ListCommands, DistributionCheckLooksWhereTheRunReads) {
  // q.dis lies only in the current folder, and R.DIS lies beside the model in a different letter
  // case. The No answers decline each offer. For each file type, q must be reported, r never, and
  // "OK" must never be shown.
  wb.CurrentFileName = Path("m.tsm");
  std::filesystem::create_directories(dir_ / "elsewhere");
  WriteText(Path("elsewhere/q.dis"), "1\n");
  WriteText(Path("R.DIS"), "1\n");
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir_ / "elsewhere");
  FakeEditor editor;
  for (int type : {int{DistFile100}, int{DistFile1000}, int{DistFile10000}}) {
    SCOPED_TRACE(type);
    ASSERT_TRUE(Init_data());
    ASSERT_TRUE(SetModelFileName(wb.CurrentFileName.c_str()));
    for (const char* name : {"q", "r"}) {
      TExtendedRandomVariable rv = Normal(name);
      rv.distribution.distType = static_cast<uint8_t>(type);
      SetDistributionFileName(rv, std::string(name) + ".dis");
      Create_TSMObject(ObjRandomVariable, &rv);
    }
    f.prompt.shown.clear();
    f.prompt.answers = {TAnswer::No, TAnswer::No};
    CheckDistributionFiles(wb, editor, true, -1);
    const std::vector<std::string> texts = f.prompt.Texts();
    ASSERT_FALSE(texts.empty());
    EXPECT_NE(texts.front().find("`q`"), std::string::npos) << texts.front();
    for (const std::string& t : texts) {
      EXPECT_EQ(t.find("`r`"), std::string::npos) << t;  // R.DIS is read
      EXPECT_NE(t, "Random Variable check OK.");
    }
  }
  // The current folder is set back so that later tests start where they did before.
  std::filesystem::current_path(before);
}

// The check says of a distribution file whose quantiles decrease what the
// run says (it samples the file as it stands): the file and the line.
TEST_F(ListCommands, DistributionCheckSaysWhereQuantilesDecrease) {
  wb.CurrentFileName = Path("m.tsm");
  ASSERT_TRUE(SetModelFileName(wb.CurrentFileName.c_str()));
  TExtendedRandomVariable rv = Normal("q");
  rv.distribution.distType = DistFile100;
  SetDistributionFileName(rv, "q.dis");
  Create_TSMObject(ObjRandomVariable, &rv);
  FakeEditor editor;
  for (int fallAt : {60, 0}) {
    std::string text;
    for (int i = 0; i <= 100; ++i)
      text += std::to_string(i) + "  " + std::to_string(i == fallAt ? -1 : i) + "\n";
    WriteText(Path("q.dis"), text);
    f.prompt.shown.clear();
    EXPECT_TRUE(CheckDistributionFiles(wb, editor, true, -1));
    const std::vector<std::string> texts = f.prompt.Texts();
    ASSERT_EQ(texts.size(), 1u);
    if (fallAt > 0) {
      EXPECT_EQ(texts[0],
                "Random Variable check has failed for `q`:\n\rDecreasing quantiles in the "
                "distribution file q.dis at line 61");
      EXPECT_EQ(f.prompt.shown[0].kind, TMessageKind::Warning);
    } else {
      EXPECT_EQ(texts[0], "Random Variable check OK.");
    }
  }
}

TEST_F(ListCommands, DistributionCheckAsksToSetAMissingName) {
  // A sample-file variable with no file name: the message shows an empty name between two spaces,
  // and answering Yes calls the editor's Browse once.
  TExtendedRandomVariable rv = Normal("s");
  rv.distribution.distType = DistSampleFile;
  Create_TSMObject(ObjRandomVariable, &rv);
  FakeEditor editor;
  f.prompt.answers = {TAnswer::Yes};
  CheckDistributionFiles(wb, editor, true, -1);
  EXPECT_EQ(f.prompt.Texts().front(),
            "Random Variable check has failed for `s`:\n\rSample file  is not specified.\n\rDo "
            "you want to set it now?");
  EXPECT_EQ(editor.browses, 1);
}

TEST_F(ListCommands, LaunchersFindTheSampleFilesInEitherCase) {
  std::filesystem::create_directories(dir_ / "a.tsm.d");
  const std::string model = Path("a.tsm.d/m.tsm");
  EXPECT_EQ(CurrentSampleFile(model), "");
  // The engine names its sample file ".SAM", the dialog ".sam".
  WriteText(Path("a.tsm.d/m.SAM"), "x");
  EXPECT_EQ(CurrentSampleFile(model), Path("a.tsm.d/m.SAM"));
  EXPECT_EQ(CurrentSampleFile(Path("a.tsm.d/m.tso")), Path("a.tsm.d/m.SAM"));
  WriteText(Path("a.tsm.d/m.sam"), "x");
  EXPECT_EQ(CurrentSampleFile(model), Path("a.tsm.d/m.sam"));  // the exact name first
  WriteText(Path("a.tsm.d/m.SAE"), "x");
  test::FakePrompt prompt;
  test::FakeStarter starter;
  // The sensitivity program gets the .SAE file next to the sample file, and the display program
  // gets the sample file itself; with both found, no message is shown.
  EXPECT_TRUE(LaunchSensitivityProgram(prompt, starter, "/p/", CurrentSampleFile(model)));
  EXPECT_TRUE(LaunchDisplayProgram(prompt, starter, "/p/", CurrentSampleFile(model)));
  EXPECT_EQ(starter.started, (std::vector<std::pair<std::string, std::vector<std::string>>>{
                                 {"/p/tesvane", {Path("a.tsm.d/m.SAE")}},
                                 {"/p/tesplore", {Path("a.tsm.d/m.sam")}}}));
  EXPECT_TRUE(prompt.Texts().empty());
}

// A missing program is reported; the user's sample file is never handed to
// the desktop's default application.
TEST_F(ListCommands, MissingProgramsAreReportedWithoutADesktopFallback) {
  test::FakePrompt prompt;
  test::FakeStarter starter;
  // With starting switched off in the fake, both launches report the program folder and open
  // nothing; the help launch fails with its own message.
  starter.startWorks = false;
  EXPECT_FALSE(LaunchDisplayProgram(prompt, starter, "/p/", Path("m.sam")));
  EXPECT_FALSE(LaunchSensitivityProgram(prompt, starter, "/p/", ""));
  EXPECT_TRUE(starter.opened.empty());
  EXPECT_EQ(prompt.Texts(),
            (std::vector<std::string>{
                "Display program was not found. Please move tesplore to\r\n/p/ folder\r\n",
                "Sensitivity Analysis program was not found. Please move tesvane to\r\n/p/ "
                "folder\r\n"}));
  EXPECT_FALSE(LoadHelpDocument(prompt, starter, Path(""), ContextHelpTopic(10)));
  EXPECT_EQ(prompt.Texts().back(),
            "TesmiraHelp.html file was not found or no application is installed to open it");
}

TEST_F(ListCommands, ProbabilisticInversionRunsItsScriptWithThreeArguments) {
  const std::string folder = Path("");
  const std::string sae = Path("m.sae");
  const std::string missing =
      "Probabilistic Inversion program was not found. Please move probinv_transient.vbs and "
      "ProbabilisticInversion.xls to\r\n" +
      folder + " folder\r\n";
  test::FakePrompt prompt;
  test::FakeStarter starter;
  // The fake's executable acts as the script host that runs the script.
  starter.executable = "/usr/bin/wscript";
  // No script: nothing is started or opened.
  EXPECT_FALSE(LaunchProbabilisticInversion(prompt, starter, folder, sae));
  EXPECT_TRUE(starter.started.empty());
  EXPECT_TRUE(starter.opened.empty());
  WriteText(Path("probinv_transient.vbs"), "x");
  EXPECT_TRUE(LaunchProbabilisticInversion(prompt, starter, folder, sae));
  // The host gets the script's path, the .sae file and the folder, in that order.
  EXPECT_EQ(starter.started,
            (std::vector<std::pair<std::string, std::vector<std::string>>>{
                {"/usr/bin/wscript", {Path("probinv_transient.vbs"), sae, folder}}}));
  // Without a script host the script is not handed to the desktop (whose
  // default application for it is an editor): the program was not found.
  starter.executable.clear();
  EXPECT_FALSE(LaunchProbabilisticInversion(prompt, starter, folder, sae));
  EXPECT_TRUE(starter.opened.empty());
  EXPECT_EQ(starter.started.size(), 1u);
  // Both failed launches, with no script and with no host, show the same not-found message.
  EXPECT_EQ(prompt.Texts(), (std::vector<std::string>{missing, missing}));
}

TEST_F(ListCommands, ThousandObjectsCostNoMoreThanAScanPerObject) {
  // The engine's table look-ups of sort, restore, a drag of half the list,
  // delete and undo, copy and paste, for n variables and n/2 formulas.
  auto work = [&](int n) {
    // Each run clears the undo history and the model so that the two runs' counts don't mix.
    wb.Undo.ClearHistory();
    EXPECT_TRUE(Init_data());
    for (int i = 0; i < n; ++i)
      AddVariable(std::string("v").append(std::to_string((i * 7919) % n)));
    for (int i = 0; i < n / 2; ++i) AddFormula(std::string("f").append(std::to_string(i)), "1");
    // Only the look-ups made after the setup are counted.
    const std::uint64_t before = GetTableScanSteps();
    TListSortState state;
    SortList(ObjRandomVariable, state, 1);
    SortList(ObjRandomVariable, state, -1);
    std::vector<char> marks(static_cast<std::size_t>(n), 0);
    for (int i = 0; i < n; i += 2) marks[static_cast<std::size_t>(i)] = 1;
    DropOnList(wb, ObjRandomVariable, marks, n / 2, false);
    std::vector<int> all(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) all[static_cast<std::size_t>(i)] = i;
    PasteClipboardBlock(wb, ObjFormula,
                        BuildClipboardBlock(ObjFormula, {all.begin(), all.begin() + n / 2}), -1);
    DeleteObjects(wb, ObjRandomVariable, all, false, false);
    wb.Undo.Undo();
    const std::string block = BuildClipboardBlock(ObjRandomVariable, all);
    EXPECT_TRUE(Init_data());
    EXPECT_EQ(PasteClipboardBlock(wb, ObjRandomVariable, block, -1).size(),
              static_cast<std::size_t>(n));
    return GetTableScanSteps() - before;
  };
  // With max(small, 1), a small run that counts nothing still leaves a bound above zero, and 17
  // allows one step beyond sixteen.
  const std::uint64_t small = work(250), large = work(1000);
  std::printf("table look-ups of the list commands, 250 -> 1000 objects: %llu -> %llu\n",
              static_cast<unsigned long long>(small), static_cast<unsigned long long>(large));
  // Four times the objects: at most sixteen times the look-ups.
  EXPECT_LE(large, 17 * std::max<std::uint64_t>(small, 1));
}

// Every way a user names an object takes the one rule: the list's rename,
// the editors' renames and the batch; the message names the refused letters
// and the model keeps its names (nothing that Save could not write back).
TEST_F(ListCommands, NamesWithRefusedLettersAreRefusedEverywhereTheyAreTyped) {
  // Each typed name is tried five ways: the list rename of a variable and of a formula,
  // RenameFormula (which returns -2), the variable editor's Rename (which returns -1) and a batch
  // (which makes 0 objects). Each way must give the same message.
  AddVariable("demand");
  AddFormula("profit", "demand*2");
  struct Case {
    const char* typed;
    const char* message;
  };
  const Case cases[] = {
      {"dem/and", "(Name not changed!): A name cannot hold \"/\""},
      {"dem\\and", "(Name not changed!): A name cannot hold \"\\\""},
      {"../x", "(Name not changed!): A name cannot hold \".\" or \"/\""},
      {"tab\tname/x\\y", "(Name not changed!): A name cannot hold tabs, \"/\" or \"\\\""},
      {"a\nb\x01", "(Name not changed!): A name cannot hold line breaks or control characters"},
      {"\xe6\x97\xa5\xe6\x9c\xac",
       "(Name not changed!): A name cannot hold \"\xe6\x97\xa5\" or "
       "\"\xe6\x9c\xac\""},
      // What a formula cannot read in a name: its operators, brackets and
      // commas, quotes and the other signs, and a digit first.
      {"q\"u'ote", "(Name not changed!): A name cannot hold \"\"\" or \"'\""},
      {"unit-cost+1", "(Name not changed!): A name cannot hold \"-\" or \"+\""},
      {"a*b^c(d)", "(Name not changed!): A name cannot hold \"*\", \"^\", \"(\" or \")\""},
      {"x.y,z[1]{2}",
       "(Name not changed!): A name cannot hold \".\", \",\", \"[\", \"]\", \"{\" or \"}\""},
      {"Co\xc3\xbbt?", "(Name not changed!): A name cannot hold \"?\""},
      {"2nd", "(Name not changed!): A name cannot begin with a digit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(RefusedNameMessage(c.typed), c.message);
    EXPECT_FALSE(RenameListObject(wb, ObjRandomVariable, 0, c.typed));
    EXPECT_EQ(f.prompt.Texts().back(), c.message);
    EXPECT_FALSE(RenameListObject(wb, ObjFormula, 0, c.typed));
    EXPECT_EQ(f.prompt.Texts().back(), c.message);
    std::string message;
    EXPECT_EQ(RenameFormula(wb, 0, c.typed, message), -2);
    EXPECT_EQ(message, c.message);
    TVariableFrameCore core;
    core.Show("", {0}, 0);
    EXPECT_EQ(core.Rename(wb, c.typed, message), -1);
    EXPECT_EQ(message, c.message);
    EXPECT_EQ(BatchCreateVariables(
                  wb, *static_cast<TExtendedRandomVariable*>(Get_TSMObject(1, ObjRandomVariable)),
                  std::string(c.typed) + "*", 2),
              0);
  }
  EXPECT_EQ(Names(ObjRandomVariable), std::vector<std::string>{"demand"});
  EXPECT_EQ(Names(ObjFormula), std::vector<std::string>{"profit"});
  EXPECT_FALSE(wb.Undo.CanUndo());
  // Letters of code page 437 are names' letters, "_", "%" and digits after
  // the first letter too.
  EXPECT_EQ(RefusedNameMessage("Co\xc3\xbbt_%2"), "");
  // The typed UTF-8 name is stored in its code page 437 form, as the expected bytes show.
  EXPECT_TRUE(RenameListObject(wb, ObjRandomVariable, 0, "Co\xc3\xbbt"));
  EXPECT_EQ(Names(ObjRandomVariable)[0], "Co\x96t");
}

// A name in any letters is one the formulas read: a rename reaches it in
// their texts, and the next rename reaches it again.
TEST_F(ListCommands, RenamesReachNamesInAnyLetters) {
  AddVariable(
      "gr\x94\xe1"
      "e");  // größe, stored in code page 437
  AddFormula("profit",
             "gr\x94\xe1"
             "e*2+gr\x94\xe1"
             "e2");
  AddVariable(
      "gr\x94\xe1"
      "e2");
  std::string message;
  // "gr..e2" in the text is left alone, since only the whole name is replaced; a second rename,
  // starting from the stored code page 437 form, finds the name again.
  ASSERT_TRUE(RenameListObject(wb, ObjRandomVariable, 0, "m\xc3\xa9nge"));  // ménge
  EXPECT_EQ(FormulaText("profit"),
            "m\x82nge*2+gr\x94\xe1"
            "e2");
  ASSERT_TRUE(RenameListObject(wb, ObjRandomVariable, 0, "amount"));
  EXPECT_EQ(FormulaText("profit"),
            "amount*2+gr\x94\xe1"
            "e2");
  // The formula text is turned back from code page 437 into UTF-8 before it is checked.
  EXPECT_TRUE(VerifyFormulaText(0, Cp437ToUtf8(FormulaText("profit")), message)) << message;
}

// A pasted block whose names break the rule is refused whole, with the
// message a typed name gets; blanks become "_" as they do when typed.
TEST_F(ListCommands, APastedNameTakesTheRule) {
  // The renamed lambda writes a 33-byte name field over the bytes that follow the four-byte count,
  // which is where the first record's name lies.
  AddVariable("price");
  AddFormula("profit", "price*2");
  const std::string good = BuildClipboardBlock(ObjRandomVariable, {0});
  auto renamed = [](const std::string& block, const char* name) {
    std::string b = block;
    unsigned char field[33] = {};
    SetShortString(field, name);
    std::memcpy(b.data() + 4, field, sizeof field);
    return b;
  };
  const struct {
    const char* name;
    const char* message;
  } refused[] = {{"pr/ce", "(Name not changed!): A name cannot hold \"/\""},
                 {"pr-ce", "(Name not changed!): A name cannot hold \"-\""},
                 {"9lives", "(Name not changed!): A name cannot begin with a digit"}};
  for (const auto& r : refused) {
    SCOPED_TRACE(r.name);
    // Pastes of both variables and formulas are refused with the message a typed name gets, and
    // nothing is added.
    EXPECT_TRUE(PasteClipboardBlock(wb, ObjRandomVariable, renamed(good, r.name), -1).empty());
    EXPECT_EQ(f.prompt.Texts().back(), r.message);
    EXPECT_TRUE(PasteClipboardBlock(wb, ObjFormula,
                                    renamed(BuildClipboardBlock(ObjFormula, {0}), r.name), -1)
                    .empty());
    EXPECT_EQ(f.prompt.Texts().back(), r.message);
  }
  EXPECT_EQ(Names(ObjRandomVariable), std::vector<std::string>{"price"});
  EXPECT_EQ(Names(ObjFormula), std::vector<std::string>{"profit"});
  EXPECT_FALSE(wb.Undo.CanUndo());

  const std::size_t shown = f.prompt.shown.size();
  // A blank in a pasted name becomes "_" without any message; the name may carry a number after
  // "unit_cost".
  ASSERT_EQ(PasteClipboardBlock(wb, ObjRandomVariable, renamed(good, "unit cost"), -1).size(), 1u);
  EXPECT_EQ(Names(ObjRandomVariable)[1].rfind("unit_cost", 0), 0u);
  EXPECT_EQ(f.prompt.shown.size(), shown);
}

// A variable made from a distribution file is named after the file: the
// letters no name may hold become "_".
TEST_F(ListCommands, VariablesNamedAfterFilesKeepTheRule) {
  // The tab and the line break in the file names become "_", and 1 is added to each name.
  EXPECT_EQ(CreateFromDistributionFiles(wb, {"/tmp/tab\tname.dis", "/tmp/line\nbreak.dis"}), 2);
  EXPECT_EQ(Names(ObjRandomVariable), (std::vector<std::string>{"tab_name1", "line_break1"}));
}

// A distribution file named in any letters: the record keeps the file's own
// bytes (so the run opens that file), the windows show its letters, and a
// name cut to the record's field loses whole letters only. A name stored by
// an older program in code page 437 still reads.
TEST_F(ListCommands, DistributionFileNamesKeepTheUsersBytes) {
  const std::string file = Path("Co\u00fbt \u6a21.dis");
  WriteText(file, "");
  ASSERT_EQ(CreateFromDistributionFiles(wb, {file}), 1);
  auto* rv = static_cast<TExtendedRandomVariable*>(Get_TSMObject(1, ObjRandomVariable));
  EXPECT_EQ(GetDistributionFileName(*rv), file);
  EXPECT_EQ(MixedTextToUtf8(GetDistributionFileName(*rv)), file);
  TExtendedRandomVariable copy = *rv;
  // 252 'x' followed by a two-byte letter: the letter is dropped whole and the 252 'x' remain.
  std::string longName(252, 'x');
  SetDistributionFileName(copy, longName + "\u00fb");
  EXPECT_EQ(GetDistributionFileName(copy), longName);
  // A name stored in code page 437 bytes comes back as UTF-8 text.
  SetDistributionFileName(copy, "Co\x96t.dis");
  EXPECT_EQ(MixedTextToUtf8(GetDistributionFileName(copy)), "Co\u00fbt.dis");
}

// A matrix whose head hangs directly below a tree node (as a file may hold
// it): deleting a member and Undo give every cell back, Redo takes the
// member's again; the tree keeps its own value.
TEST_F(ListCommands, UndoOfAMemberOfAMatrixHungBelowATreeNodeGivesItsCellsBack) {
  // w hangs below t with correlation 0.5, and the m1 to m3 matrix is hung below t as well.
  for (const char* n : {"t", "w", "m1", "m2", "m3"}) AddVariable(n);
  Update_TSMObjects(ObjDependenceNode);
  ASSERT_TRUE(Attach("w", "t"));
  ASSERT_TRUE(Set_node_correlation_with_parent(Node("w"), 0.5f));
  ASSERT_TRUE(HangMatrix({"m1", "m2", "m3"}, "t"));
  ASSERT_EQ(ParentOf("m1"), "t");
  const std::pair<const char*, const char*> pairs[] = {{"m1", "m2"}, {"m1", "m3"}, {"m2", "m3"}};
  const double values[] = {-0.1, -0.2, 0.3};
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(CMatrix_SetCell(Node(pairs[i].first), Node(pairs[i].second), values[i]));
  // The cells as kept (floats), 99 for a pair without its member.
  auto cells = [&] {
    std::vector<float> now;
    for (const auto& [a, b] : pairs)
      now.push_back(Node(a) && Node(b) ? static_cast<float>(CMatrix_GetCell(Node(a), Node(b)))
                                       : 99.0f);
    return now;
  };
  const std::vector<float> before = cells();
  ASSERT_EQ(before, (std::vector<float>{-0.1f, -0.2f, 0.3f}));
  // A member deleted or cut, and a node of the tree before the matrix's.
  const struct {
    const char* gone;
    bool cut;
    std::vector<float> after;
  } cases[] = {{"m2", false, {99.0f, -0.2f, 99.0f}},
               {"m2", true, {99.0f, -0.2f, 99.0f}},
               {"w", false, before}};
  // Each case deletes or cuts the given variable and checks the cells. An undo must give back the
  // cells, the matrix's parent links and w's correlation, and a redo must delete again. A final
  // undo leaves the model as it was for the next case.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.cut ? "cut " : "delete ") + c.gone);
    const int row = VariableIndexByName(ObjRandomVariable, c.gone) - 1;
    ASSERT_TRUE(DeleteObjects(wb, ObjRandomVariable, {row}, false, c.cut));
    EXPECT_EQ(cells(), c.after);
    ASSERT_TRUE(wb.Undo.Undo());
    EXPECT_EQ(cells(), before);
    EXPECT_EQ(ParentOf("m2"), "m1");
    EXPECT_EQ(ParentOf("m1"), "t");
    EXPECT_FLOAT_EQ(Get_node_correlation_with_parent(Node("w")), 0.5f);
    ASSERT_TRUE(wb.Undo.Redo());
    EXPECT_EQ(cells(), c.after);
    ASSERT_TRUE(wb.Undo.Undo());
  }
}

}  // namespace
}  // namespace tesmira::wb
