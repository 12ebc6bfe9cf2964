/*
 * Tests the ZoziVor graph editor: the grammar of node and arc names, canonical arc naming, how the
 * graph follows the model's constants, and how mouse presses, drags and deletions change the
 * model, each as a single undo step. The Graph fixture gives a fresh model of type 3 with a graph
 * bound to the workbench, and its mouse helpers shift graph coordinates by the graph's origin
 * before calling the graph. Prompts are scripted through f.prompt.answers and recorded in
 * f.prompt.shown, so a test checks both the questions asked and the objects left. Tests call
 * SyncWithModel after changing the model directly, so that the graph shows the change.
 */
#include "zozivor_graph.h"

#include "undo_items.h"
#include "zozivor_fixture.h"

namespace tesmira::wb {
namespace {

using test::AddConstant;
using test::ZoziVorTest;
using Graph = ZoziVorTest;
using Strings = std::vector<std::string>;

// A node name is s or d followed by x (number -1) or a decimal number that fits an int. Bare
// letters, other letters, trailing characters, a sign and "s99999999999" are refused, while
// "d2147483647", the largest int, is accepted.
TEST(ZoziVorNames, NodeAndArcGrammar) {
  struct NodeCase {
    const char* name;
    bool ok;
    char kind;
    int number;
  };
  const NodeCase nodes[] = {
      {"s", false, 0, 0},
      {"d", false, 0, 0},
      {"sx1", false, 0, 0},
      {"s1x", false, 0, 0},
      {"q1", false, 0, 0},
      {"s-1", false, 0, 0},
      {"s99999999999", false, 0, 0},
      {"dx", true, 'd', -1},
      {"sx", true, 's', -1},
      {"s1", true, 's', 1},
      {"d12", true, 'd', 12},
      {"s150", true, 's', 150},
      {"d2147483647", true, 'd', 2147483647},
  };
  // kind and number are checked only for accepted names, since a refused name gives no guarantee
  // about the outputs.
  for (const NodeCase& c : nodes) {
    char kind = 0;
    int number = 0;
    EXPECT_EQ(ParseNodeName(c.name, kind, number), c.ok) << c.name;
    if (c.ok) {
      EXPECT_EQ(kind, c.kind) << c.name;
      EXPECT_EQ(number, c.number) << c.name;
    }
  }
  struct ArcCase {
    const char* name;
    bool ok;
    char letter;
    int first, second;
  };
  // An arc name is a number or x, one letter, then a number or x, where x reads as -1. Here c, l
  // and u are accepted and q is refused, and so is a node name such as "s1".
  const ArcCase arcs[] = {
      {"x1c2", false, 0, 0, 0},   {"c2", false, 0, 0, 0},    {"1c", false, 0, 0, 0},
      {"1q2", false, 0, 0, 0},    {"1c2x", false, 0, 0, 0},  {"s1", false, 0, 0, 0},
      {"1c2", true, 'c', 1, 2},   {"3cx", true, 'c', 3, -1}, {"xl12", true, 'l', -1, 12},
      {"10u7", true, 'u', 10, 7},
  };
  for (const ArcCase& c : arcs) {
    char letter = 0;
    int first = 0, second = 0;
    EXPECT_EQ(ParseArcName(c.name, letter, first, second), c.ok) << c.name;
    if (c.ok) {
      EXPECT_EQ(letter, c.letter) << c.name;
      EXPECT_EQ(first, c.first) << c.name;
      EXPECT_EQ(second, c.second) << c.name;
    }
  }
}

// The canonical name puts a supply node before a demand node, and between nodes of one kind the
// lower number first, with x counting as -1. So d5 and dx give "xc5", while s3 and dx give "3cx".
// The reversed name swaps the two numbers.
TEST(ZoziVorNames, CanonicalArcNames) {
  auto node = [](char kind, int number) {
    TGraphNode n;
    n.Kind = kind;
    n.Number = number;
    return n;
  };
  struct Case {
    TGraphNode a, b;
    const char* canonical;
    const char* reversed;
  };
  const Case cases[] = {
      {node('s', 1), node('d', 2), "1c2", "2c1"},  {node('d', 2), node('s', 1), "1c2", "2c1"},
      {node('d', 5), node('d', 3), "3c5", "5c3"},  {node('s', 3), node('s', 7), "3c7", "7c3"},
      {node('s', 3), node('d', -1), "3cx", "xc3"}, {node('d', 5), node('d', -1), "xc5", "5cx"},
  };
  for (const Case& c : cases) {
    TGraphEdge arc;
    // The arc points at these local copies, which live through the loop body, rather than at the
    // const entries of cases.
    TGraphNode a = c.a, b = c.b;
    arc.First = &a;
    arc.Second = &b;
    EXPECT_EQ(arc.ArcVariableName('c', false), c.canonical);
    EXPECT_EQ(arc.ArcVariableName('c', true), c.reversed);
  }
}

// Names that do not parse, such as "other", get no node. The formula "S3" still becomes node s3,
// and the constant 1c2 becomes the arc between s1 and d2.
TEST_F(Graph, SyncStacksNewNodesAndKeepsKnownPositions) {
  AddConstant("s1", 1);
  AddConstant("d2", 1);
  AddConstant("1c2", 0.1);
  AddConstant("other", 1);
  AddFormula("S3", "5");
  graph.SyncWithModel(false);
  // Variables from the last one up, then formulas; y counts every node name.
  ASSERT_EQ(NodeNames(), (Strings{"s3", "s1", "d2"}));
  // The stack starts at x 20 and steps 20 down: d2, the last variable, takes y 20, s1 takes 40 and
  // formula s3 takes 60.
  EXPECT_EQ(Node(2)->Y, 20);
  EXPECT_EQ(Node(1)->Y, 40);
  EXPECT_EQ(Node(3)->Y, 60);
  EXPECT_EQ(Node(3)->X, 20);
  ASSERT_EQ(ArcCount(), 1);
  EXPECT_FALSE(graph.WarningVisible());
  EXPECT_EQ(f.ui.views.back(), 0x20Cu);

  // A moved node keeps its place through later syncs. Only nodes new to the graph are stacked.
  Node(1)->X = 300;
  Node(1)->Y = 310;
  // The selection follows the element, so after the sync SelectedIndex still finds d2.
  graph.SelectedIndex = graph.IndexOf(Node(2));
  AddFormula("s4", "1");
  graph.SyncWithModel(false);
  EXPECT_EQ(Node(1)->X, 300);
  EXPECT_EQ(Node(1)->Y, 310);
  EXPECT_EQ(Node(3)->Y, 60);
  // s4 is the last formula: after the two variables' nodes.
  EXPECT_EQ(Node(4)->Y, 60);
  EXPECT_EQ(graph.SelectedIndex, graph.IndexOf(Node(2)));

  // Gone from the model, gone from the graph, with the arc that used it.
  Delete_TSMObject(Fetch_extended_random_variable(0, "d2"));
  graph.SyncWithModel(false);
  EXPECT_EQ(NodeNames(), (Strings{"s4", "s3", "s1"}));
  EXPECT_EQ(ArcCount(), 0);
  EXPECT_EQ(graph.SelectedIndex, -1);
  EXPECT_TRUE(graph.WarningVisible());  // 1c2 lost its node
  // A non-interactive sync only shows the warning and never asks.
  EXPECT_TRUE(f.prompt.shown.empty());
}

// Node 7 does not exist, so 1c7 and 1l7 (variables) and 1u7 (a formula) are all orphan arcs. The
// first sync has interactive false, so it only warns: three random variables stay and the model is
// not modified.
TEST_F(Graph, OrphanArcsAreAskedAboutOnlyInteractively) {
  AddConstant("s1", 1);
  AddConstant("1c7", 0.1);
  AddConstant("1l7", 0);
  AddFormula("1u7", "1");
  graph.SyncWithModel(false);
  EXPECT_TRUE(graph.WarningVisible());
  EXPECT_EQ(Get_TSMObjectsNumber(ObjRandomVariable), 3);
  EXPECT_FALSE(wb.Modified);

  // No to All keeps them all after one question.
  f.prompt.answers = {TAnswer::NoToAll};
  // No to All ends the questions after the first, which is about 1l7, and nothing is removed, so
  // no undo step is recorded.
  graph.SyncWithModel(true);
  ASSERT_EQ(f.prompt.shown.size(), 1u);
  EXPECT_EQ(f.prompt.shown[0].text,
            "Arc to nonexisting node was found (1l7).\n\rDo you wish to remove it?");
  EXPECT_EQ(f.prompt.shown[0].buttons, unsigned(BtnYes | BtnNo | BtnNoToAll | BtnYesToAll));
  EXPECT_FALSE(wb.Undo.CanUndo());

  // No, then Yes to All: the two others go in one undo group.
  f.prompt.shown.clear();
  // The answer No keeps 1l7, and Yes to All then removes 1c7 and the formula 1u7 without further
  // questions. That makes two questions, and one Undo restores both removals.
  f.prompt.answers = {TAnswer::No, TAnswer::YesToAll};
  graph.SyncWithModel(true);
  EXPECT_EQ(f.prompt.Texts().size(), 2u);
  EXPECT_EQ(Names(ObjRandomVariable), (Strings{"s1", "1l7"}));
  EXPECT_EQ(Names(ObjFormula), Strings{});
  EXPECT_TRUE(graph.WarningVisible());
  EXPECT_TRUE(wb.Modified);
  ASSERT_TRUE(wb.Undo.CanUndo());
  ASSERT_TRUE(wb.Undo.Undo());
  EXPECT_EQ(Names(ObjRandomVariable), (Strings{"s1", "1c7", "1l7"}));
  EXPECT_EQ(Names(ObjFormula), Strings{"1u7"});
  EXPECT_FALSE(wb.Undo.CanUndo());
}

// In an add mode a click makes a constant named by kind and the next free number. A supply node's
// value is 1, and the new node becomes selected.
TEST_F(Graph, ClickInAddModeCreatesANodeAsOneStep) {
  TGraphNode* s1 = PlaceNode(TGraphEditMode::AddSupply, {100, 120});
  ASSERT_NE(s1, nullptr);
  EXPECT_EQ(s1->NodeName(), "s1");
  EXPECT_EQ(s1->X, 100);
  EXPECT_EQ(s1->Y, 120);
  EXPECT_EQ(Value("s1"), 1.0);
  EXPECT_EQ(graph.SelectedIndex, graph.IndexOf(s1));
  EXPECT_TRUE(wb.Modified);
  EXPECT_EQ(wb.Undo.ActionCaption(true), "Add Zozivor Node");
  EXPECT_EQ(f.ui.views.back(), unsigned(ViewGraph));

  // A press, a drag and a release: one step with the final position.
  graph.SetEditMode(TGraphEditMode::AddDemand);
  // In an add mode the press does not place the node at once: it lands where the button is
  // released.
  Drag({300, 100}, {320, 140});
  EXPECT_EQ(NodeNames(), (Strings{"s1", "d2"}));
  EXPECT_EQ(Node(2)->X, 320);
  EXPECT_EQ(Node(2)->Y, 140);
  EXPECT_EQ(PlaceNode(TGraphEditMode::AddDx, {500, 500})->NodeName(), "dx");

  // The two undos remove dx and then d2, leaving only s1 in both the graph and the model.
  ASSERT_TRUE(wb.Undo.Undo());
  ASSERT_TRUE(wb.Undo.Undo());
  EXPECT_EQ(NodeNames(), Strings{"s1"});
  EXPECT_EQ(Names(ObjRandomVariable), Strings{"s1"});
  EXPECT_EQ(f.ui.panels.back(), TPanel::ZoziVor);
  // Redo puts d2 back at its final position, not at the point where the press started.
  ASSERT_TRUE(wb.Undo.Redo());
  EXPECT_EQ(NodeNames(), (Strings{"s1", "d2"}));
  EXPECT_EQ(Node(2)->X, 320);
  EXPECT_EQ(Names(ObjRandomVariable), (Strings{"s1", "d2"}));
}

TEST_F(Graph, DragBetweenNodesCreatesTheArcObjects) {
  PlaceNode(TGraphEditMode::AddSupply, {100, 100});
  PlaceNode(TGraphEditMode::AddDemand, {300, 100});
  graph.SetEditMode(TGraphEditMode::AddSupply);
  // A press near a node in an add mode starts an arc drag (state 2). In select mode the same press
  // starts a move (state 1).
  graph.MouseDown(Client({102, 98}), TMouseButton::Left);
  EXPECT_EQ(graph.DragState, 2);
  graph.MouseMove(Client({250, 130}));
  // While dragging, TargetIndex marks the node that would accept the arc, and it is cleared on
  // release.
  EXPECT_EQ(graph.TargetIndex, graph.IndexOf(Node(2)));
  graph.MouseUp(Client({250, 130}), TMouseButton::Left);
  // One arc makes three constants with the same pair of numbers: c with value 0.1, l with 0 and u
  // with 1. A single Undo removes all three.
  EXPECT_EQ(Names(ObjRandomVariable), (Strings{"s1", "d2", "1c2", "1l2", "1u2"}));
  EXPECT_EQ(Value("1c2"), 0.1);
  EXPECT_EQ(Value("1l2"), 0.0);
  EXPECT_EQ(Value("1u2"), 1.0);
  ASSERT_EQ(ArcCount(), 1);
  EXPECT_EQ(graph.TargetIndex, -1);
  EXPECT_EQ(wb.Undo.ActionCaption(true), "Add Zozivor Arc");
  ASSERT_TRUE(wb.Undo.Undo());
  EXPECT_EQ(Names(ObjRandomVariable), (Strings{"s1", "d2"}));
  EXPECT_EQ(ArcCount(), 0);
  ASSERT_TRUE(wb.Undo.Redo());
  EXPECT_EQ(Names(ObjRandomVariable), (Strings{"s1", "d2", "1c2", "1l2", "1u2"}));
  EXPECT_EQ(ArcCount(), 1);
}

TEST_F(Graph, RefusedArcsCreateNothing) {
  PlaceNode(TGraphEditMode::AddSupply, {100, 100});  // s1
  PlaceNode(TGraphEditMode::AddDemand, {300, 100});  // d2
  PlaceNode(TGraphEditMode::AddDemand, {300, 300});  // d3
  graph.SetEditMode(TGraphEditMode::AddSupply);
  Drag({100, 100}, {300, 100});  // s1 - d2
  // steps is the number of random variables after the one accepted arc. Each refused case below
  // must leave that count, the arc count and the modified flag unchanged.
  const int steps = Get_TSMObjectsNumber(ObjRandomVariable);
  // Cleared here so that each refused case can show it stays false.
  wb.Modified = false;
  struct Case {
    const char* what;
    TGraphPoint from, to;
  };
  // An arc needs two nodes that are not both demand nodes, and at most one arc joins a pair, in
  // either direction.
  const Case cases[] = {{"demand to demand", {300, 100}, {300, 300}},
                        {"onto the start node", {100, 100}, {104, 100}},
                        {"the same pair again", {100, 100}, {300, 100}},
                        {"the same pair reversed", {300, 100}, {100, 100}},
                        {"onto empty space far away", {100, 100}, {100, 100}}};
  for (const Case& c : cases) {
    graph.MouseDown(Client(c.from), TMouseButton::Left);
    graph.MouseMove(Client(c.to));
    EXPECT_EQ(graph.TargetIndex, -1) << c.what;
    graph.MouseUp(Client(c.to), TMouseButton::Left);
    EXPECT_EQ(ArcCount(), 1) << c.what;
    EXPECT_EQ(Get_TSMObjectsNumber(ObjRandomVariable), steps) << c.what;
    EXPECT_FALSE(wb.Modified) << c.what;
  }
  // The last undo step is still the first arc, so no refused case recorded anything.
  EXPECT_EQ(wb.Undo.ActionCaption(true), "Add Zozivor Arc");
}

TEST_F(Graph, ClicksSelectNodesAndArcs) {
  PlaceNode(TGraphEditMode::AddSupply, {100, 100});
  PlaceNode(TGraphEditMode::AddSupply, {200, 100});
  // With s2 moved onto s1, repeated clicks at the same point cycle through the nodes under it: 1,
  // 2, then 1 again.
  Node(2)->X = 100;  // s2 lies on s1
  graph.SetEditMode(TGraphEditMode::Select);
  graph.SelectedIndex = -1;
  for (int expected : {1, 2, 1}) {
    Click({101, 100});
    ASSERT_NE(graph.NodeAt(graph.SelectedIndex), nullptr);
    EXPECT_EQ(graph.NodeAt(graph.SelectedIndex)->Number, expected);
  }
  Node(2)->X = 100;
  Node(2)->Y = 300;

  // An arc s1(100,100) - d3(300,100).
  PlaceNode(TGraphEditMode::AddDemand, {300, 100});
  graph.SetEditMode(TGraphEditMode::AddSupply);
  Drag({300, 100}, {100, 100});
  ASSERT_EQ(ArcCount(), 1);
  graph.SetEditMode(TGraphEditMode::Select);
  // (200, 104) lies near the middle of the s1–d3 arc and away from both nodes, so the arc is
  // selected.
  Click({200, 104});
  EXPECT_NE(graph.EdgeAt(graph.SelectedIndex), nullptr);
  // Near its end the arc still passes close to the click, but the node within 14 pixels wins.
  Click({290, 104});  // within 14 pixels of d3
  ASSERT_NE(graph.NodeAt(graph.SelectedIndex), nullptr);
  EXPECT_EQ(graph.NodeAt(graph.SelectedIndex)->Number, 3);
  // Select mode takes the nearest element at any distance.
  graph.SelectedIndex = -1;
  // Far from every element, select mode still picks the nearest one, which is d3, and starts no
  // drag.
  Click({600, 150});
  EXPECT_EQ(graph.SelectedIndex, graph.IndexOf(Node(3)));
  EXPECT_EQ(graph.DragState, 0);
}

TEST_F(Graph, MovingANodeIsOneUndoStep) {
  PlaceNode(TGraphEditMode::AddSupply, {100, 100});
  graph.SetEditMode(TGraphEditMode::Select);
  wb.Modified = false;
  // A press on a node in select mode starts a move (state 1).
  graph.MouseDown(Client({100, 100}), TMouseButton::Left);
  EXPECT_EQ(graph.DragState, 1);
  graph.MouseMove(Client({150, 110}));
  graph.MouseMove(Client({180, 160}));
  // The two moves and the release record one step, holding the start (100, 100) and the end (180,
  // 160).
  graph.MouseUp(Client({180, 160}), TMouseButton::Right);  // any button ends it
  EXPECT_EQ(graph.DragState, 0);
  EXPECT_EQ(Node(1)->X, 180);
  EXPECT_EQ(Node(1)->Y, 160);
  EXPECT_TRUE(wb.Modified);
  EXPECT_EQ(wb.Undo.ActionCaption(true), "Move Zozivor Node");
  ASSERT_TRUE(wb.Undo.Undo());
  EXPECT_EQ(Node(1)->X, 100);
  EXPECT_EQ(Node(1)->Y, 100);
  EXPECT_EQ(wb.Undo.ActionCaption(true), "Add Zozivor Node");
  ASSERT_TRUE(wb.Undo.Redo());
  EXPECT_EQ(Node(1)->X, 180);

  // A click without a move records nothing; other buttons start nothing.
  Click({180, 160});
  graph.MouseDown(Client({180, 160}), TMouseButton::Right);
  EXPECT_EQ(graph.DragState, 0);
  EXPECT_EQ(wb.Undo.ActionCaption(true), "Move Zozivor Node");
  ASSERT_TRUE(wb.Undo.Undo());
  EXPECT_EQ(wb.Undo.ActionCaption(true), "Add Zozivor Node");
}

TEST_F(Graph, NodeLimits) {
  // Only one Dx node may exist, and a second one is refused with a message.
  PlaceNode(TGraphEditMode::AddDx, {50, 50});
  f.prompt.shown.clear();
  PlaceNode(TGraphEditMode::AddDx, {400, 400});
  EXPECT_EQ(f.prompt.Texts(), Strings{kDxExistsMessage});
  EXPECT_EQ(f.prompt.Texts()[0],
            "Zozivor model already contains Dx node.\n\rNew Dx node was not created.");
  EXPECT_EQ(graph.NodeCount(), 1);

  // Ninety-nine numbered nodes alternate between supply and demand on a grid of 40-pixel cells, 20
  // cells to a row, so with dx there are 100 nodes and no free number remains.
  for (int i = 1; i <= 99; ++i)
    PlaceNode(i % 2 ? TGraphEditMode::AddSupply : TGraphEditMode::AddDemand,
              {40 * (i % 20) + 100, 40 * (i / 20) + 100});
  EXPECT_EQ(graph.NodeCount(), 100);
  EXPECT_EQ(graph.NextFreeNodeNumber(), -1);
  f.prompt.shown.clear();
  PlaceNode(TGraphEditMode::AddSupply, {900, 900});
  EXPECT_EQ(f.prompt.Texts(),
            Strings{"Zozivor model can contain only 99 nodes.\n\rNew node was not created."});
  EXPECT_EQ(graph.NodeCount(), 100);
  EXPECT_EQ(Get_TSMObjectsNumber(ObjRandomVariable), 100);

  // Freed numbers come back, lowest first.
  for (int number : {7, 2}) {
    graph.SelectedIndex = graph.IndexOfNode(number, false);
    graph.DeleteSelected();
  }
  EXPECT_EQ(PlaceNode(TGraphEditMode::AddSupply, {900, 900})->NodeName(), "s2");
  EXPECT_EQ(PlaceNode(TGraphEditMode::AddDemand, {900, 950})->NodeName(), "d7");
}

TEST_F(Graph, DeletingANodeTakesItsArcsAndUndoBringsThemBack) {
  PlaceNode(TGraphEditMode::AddSupply, {100, 100});  // s1
  PlaceNode(TGraphEditMode::AddDemand, {300, 100});  // d2
  PlaceNode(TGraphEditMode::AddDemand, {300, 300});  // d3
  graph.SetEditMode(TGraphEditMode::AddSupply);
  Drag({100, 100}, {300, 100});
  // The user gave the supply and the cost their own values.
  Fetch_extended_random_variable(0, "s1")->distribution.u.params[0] = 50;
  Fetch_extended_random_variable(0, "1c2")->distribution.u.params[0] = 7.5;
  const Strings all = Names(ObjRandomVariable);

  // One arc: no question.
  graph.SelectedIndex = graph.IndexOf(Node(1));
  graph.DeleteSelected();
  EXPECT_TRUE(f.prompt.shown.empty());
  EXPECT_EQ(NodeNames(), (Strings{"d2", "d3"}));
  EXPECT_EQ(ArcCount(), 0);
  EXPECT_EQ(Names(ObjRandomVariable), (Strings{"d2", "d3"}));
  EXPECT_EQ(graph.SelectedIndex, -1);
  EXPECT_EQ(wb.Undo.ActionCaption(true), "Delete Zozivor Node");
  ASSERT_TRUE(wb.Undo.Undo());
  EXPECT_EQ(Names(ObjRandomVariable), all);
  EXPECT_EQ(Value("s1"), 50);
  EXPECT_EQ(Value("1c2"), 7.5);
  ASSERT_EQ(ArcCount(), 1);
  EXPECT_EQ(Node(1)->X, 100);

  // Two arcs: a question; No changes nothing, not even the modified flag.
  graph.SetEditMode(TGraphEditMode::AddSupply);
  // A second arc, from s1 to d3, makes the deletion below ask first.
  Drag({100, 100}, {300, 300});
  wb.Modified = false;
  f.prompt.answers = {TAnswer::No};
  graph.SelectedIndex = graph.IndexOf(Node(1));
  graph.DeleteSelected();
  EXPECT_EQ(f.prompt.Texts(), Strings{"Are you sure you want to delete node \"s1\"?"});
  EXPECT_EQ(ArcCount(), 2);
  EXPECT_EQ(graph.NodeCount(), 3);
  EXPECT_FALSE(wb.Modified);
  EXPECT_EQ(wb.Undo.ActionCaption(true), "Add Zozivor Arc");

  // An arc alone.
  graph.SetEditMode(TGraphEditMode::Select);
  // The click near the middle of the s1–d2 arc selects the arc, and deleting it removes its
  // constants, 1c2 among them.
  Click({200, 104});
  ASSERT_NE(graph.EdgeAt(graph.SelectedIndex), nullptr);
  graph.DeleteSelected();
  EXPECT_EQ(ArcCount(), 1);
  EXPECT_EQ(wb.Undo.ActionCaption(true), "Delete Zozivor Arc");
  EXPECT_EQ(Fetch_extended_random_variable(0, "1c2"), nullptr);
  ASSERT_TRUE(wb.Undo.Undo());
  EXPECT_EQ(Value("1c2"), 7.5);
}

TEST_F(Graph, LinkedElementsAreNotDeleted) {
  AddConstant("s5", 1);
  AddConstant("5c6", 0.1);
  // 7u8 names two nodes that never exist. It comes from the linked file and becomes a linked
  // orphan.
  AddConstant("7u8", 1);  // an arc without its nodes
  // The file keeps s5, 5c6 and 7u8. After Init_data the model's own d6, 5l6 and 5u6 are added and
  // the file is linked in, so the arc between 5 and 6 has objects from both sources.
  ASSERT_GT(WriteTSMFile(Path("link.tsm").c_str()), 0);
  ASSERT_TRUE(Init_data());
  SetHeaderModelType(3);
  AddConstant("d6", 1);
  AddConstant("5l6", 0);
  AddConstant("5u6", 1);
  ASSERT_GT(LoadTSMFile(Path("link.tsm").c_str(), TsmLink), 0);
  graph.SyncWithModel(false);
  ASSERT_EQ(graph.NodeCount(), 2);
  ASSERT_EQ(ArcCount(), 1);
  const std::size_t objects = Names(ObjRandomVariable).size();
  // s5 is linked and so is the arc's 5c6, while d6 is the model's own. d6 is still refused,
  // because one of its arcs is linked.
  graph.SelectedIndex = graph.IndexOf(Node(5));
  graph.DeleteSelected();
  graph.SelectedIndex = graph.IndexOf(graph.FindArc(Node(5), Node(6)));
  graph.DeleteSelected();
  graph.SelectedIndex = graph.IndexOf(Node(6));
  graph.DeleteSelected();
  EXPECT_EQ(f.prompt.Texts(),
            (Strings{"Variable or UDF representing selected object is linked from external "
                     "file.\n\rObject is read-only and can not be deleted.",
                     "Variable or UDF representing selected object is linked from external "
                     "file.\n\rObject is read-only and can not be deleted.",
                     "At least one of the arcs linked to selected node is represented by an "
                     "object belonging to a linked file.\n\rSelected object is read-only and "
                     "can not be deleted."}));
  // Every refusal leaves both the model and the graph's three elements, two nodes and one arc,
  // unchanged.
  EXPECT_EQ(Names(ObjRandomVariable).size(), objects);
  EXPECT_EQ(graph.Elements.size(), 3u);
  // The linked orphan shows the warning but is not offered for deletion.
  f.prompt.shown.clear();
  f.prompt.answers = {TAnswer::YesToAll};
  graph.SyncWithModel(true);
  EXPECT_TRUE(graph.WarningVisible());
  EXPECT_TRUE(f.prompt.shown.empty());
  EXPECT_NE(Fetch_extended_random_variable(0, "7u8"), nullptr);
  EXPECT_FALSE(wb.Undo.CanUndo());
}

// The model's s5 and 5c6 hide a linked file's: deleting the node (and its
// arc) lets the linked ones in at once, as Open would; Undo gives the
// model's own back in front of them, Redo takes them away again.
TEST_F(Graph, DeletingANodeLetsInTheLinkedOneItsNameHid) {
  // Written to the file to be linked: the values that the model's own objects will hide.
  AddConstant("s5", 2);
  AddConstant("d6", 3);
  AddConstant("5c6", 0.2);
  ASSERT_GT(WriteTSMFile(Path("hidden.tsm").c_str()), 0);
  ASSERT_TRUE(Init_data());
  SetHeaderModelType(3);
  AddConstant("s5", 1);
  AddConstant("5c6", 0.1);
  AddConstant("5l6", 0);
  AddConstant("5u6", 1);
  ASSERT_GT(LoadTSMFile(Path("hidden.tsm").c_str(), TsmLink), 0);
  auto linked = [](const char* name) {
    return IsLinkedTSMObject(
               Get_TSMObjectIndex(Fetch_extended_random_variable(0, name), ObjRandomVariable),
               ObjRandomVariable) > 0;
  };
  graph.SyncWithModel(false);
  ASSERT_EQ(graph.NodeCount(), 2);
  ASSERT_FALSE(linked("s5"));
  graph.SelectedIndex = graph.IndexOf(Node(5));
  graph.DeleteSelected();
  // Removing s5 also removes the model's 5c6, 5l6 and 5u6. After the sync the linked s5 and d6
  // make up the two nodes, joined by the linked 5c6.
  graph.SyncWithModel(false);
  EXPECT_EQ(Value("s5"), 2);
  EXPECT_TRUE(linked("s5"));
  EXPECT_EQ(Value("5c6"), 0.2);
  EXPECT_EQ(graph.NodeCount(), 2);
  ASSERT_TRUE(wb.Undo.Undo());
  graph.SyncWithModel(false);
  EXPECT_EQ(Value("s5"), 1);
  EXPECT_FALSE(linked("s5"));
  EXPECT_EQ(Value("5c6"), 0.1);
  EXPECT_EQ(Value("5l6"), 0);
  ASSERT_TRUE(wb.Undo.Redo());
  graph.SyncWithModel(false);
  EXPECT_EQ(Value("s5"), 2);
  EXPECT_EQ(Value("5c6"), 0.2);
  // 5l6 exists only in the model, so Redo removes it again and nothing from the linked file
  // replaces it.
  EXPECT_EQ(Fetch_extended_random_variable(0, "5l6"), nullptr);
}

TEST_F(Graph, AFullModelLeavesNoElementBehind) {
  PlaceNode(TGraphEditMode::AddSupply, {100, 100});
  PlaceNode(TGraphEditMode::AddDemand, {300, 100});
  // Room for two more variables: not enough for an arc.
  for (int i = Get_TSMObjectsNumber(ObjRandomVariable); i < MaxVariables - 2; ++i)
    AddConstant(std::string("v").append(std::to_string(i)), 0);
  wb.Modified = false;
  // Saved so the later refusal can show that no undo step was added.
  const std::string caption = wb.Undo.ActionCaption(true);
  graph.SetEditMode(TGraphEditMode::AddSupply);
  Drag({100, 100}, {300, 100});
  EXPECT_EQ(ArcCount(), 0);
  EXPECT_EQ(Fetch_extended_random_variable(0, "1c2"), nullptr);
  EXPECT_EQ(Get_TSMObjectsNumber(ObjRandomVariable), MaxVariables - 2);

  // These fill the model, so that placing a node fails in the engine.
  AddConstant("w1", 0);
  AddConstant("w2", 0);
  f.prompt.shown.clear();
  PlaceNode(TGraphEditMode::AddSupply, {500, 500});
  EXPECT_EQ(graph.NodeCount(), 2);
  // The failed placement leaves no selection, no drag in progress and no modification behind.
  EXPECT_EQ(graph.SelectedIndex, -1);
  EXPECT_EQ(graph.DragState, 0);
  EXPECT_FALSE(wb.Modified);
  EXPECT_EQ(wb.Undo.ActionCaption(true), caption);
  ASSERT_EQ(f.prompt.shown.size(), 1u);  // the engine's overflow warning
  EXPECT_NE(f.prompt.shown[0].text.find("Can`t create any more random variables"),
            std::string::npos);
}

}  // namespace
}  // namespace tesmira::wb
