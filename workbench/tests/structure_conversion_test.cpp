// Switching structures between matrix and vines over the engine, with a
// scripted panel: swap-back, the method number, the progress rule, the
// questions and the refused, failed and cancelled conversions; Transcend and
// Erase.
#include "structure_conversion.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "dependence_fill.h"
#include "dependence_fixture.h"
#include "pairing_choices.h"
#include "tesmira/files.h"
#include "tesmira/simulation.h"
#include "undo_items.h"

namespace tesmira::wb {
namespace {

// The getters return what a test stores and the setters store what the conversion sets, so tests
// can read back how a conversion left the view. The counters record how often each notice arrived.
struct ScriptedPanel : IConversionPanel {
  bool matrixView = false;
  int typeIndex = 1;
  std::string correlation;
  std::vector<std::pair<int, int>> selectedCells;
  bool matrixPanelEnabled = true;
  int refreshes = 0, syncs = 0, vineButtonUpdates = 0, descriptions = 0;
  int longConversions = 0, windowsShown = 0, steps = 0;
  // True between BeginLongConversion and EndLongConversion; ShowProgressWindow checks it, so the
  // window must come after the long phase begins.
  bool inLong = false;
  // Answers ProgressFunc: false from this call on (1-based; 0 never).
  int cancelAtStep = 0;

  bool MatrixViewChecked() override { return matrixView; }
  void SetMatrixViewChecked(bool checked) override { matrixView = checked; }
  int VinesTypeIndex() override { return typeIndex; }
  void SetVinesTypeIndex(int index) override { typeIndex = index; }
  std::string CorrelationText() override { return correlation; }
  void SelectMatrixCell(int row, int column) override { selectedCells.emplace_back(row, column); }
  void SetMatrixPanelEnabled(bool enabled) override { matrixPanelEnabled = enabled; }
  void SyncDependenceButtons() override { ++syncs; }
  void UpdateVineButtons() override { ++vineButtonUpdates; }
  void RefreshView() override { ++refreshes; }
  void DescribeSelection() override { ++descriptions; }
  void BeginLongConversion() override {
    ++longConversions;
    inLong = true;
  }
  void ShowProgressWindow() override {
    EXPECT_TRUE(inLong);
    ++windowsShown;
  }
  bool ProgressFunc(int, int) override {
    ++steps;
    // With cancelAtStep 3, calls 1 and 2 answer true and call 3 and later answer false; with 0,
    // every call answers true.
    return cancelAtStep == 0 || steps < cancelAtStep;
  }
  void EndLongConversion() override { inLong = false; }
};

// Records the method numbers the conversions receive and fails them.
struct RecordingEngine : TConversionEngine {
  std::vector<int> methods;
  // Records the method number and returns 0, which the tests expect to fail the conversion.
  int32_t MatrixToMorvik(TVineProgressCallback, int16_t method) override {
    methods.push_back(method);
    return 0;
  }
};

class StructureConversion : public test::DependenceTest {
 protected:
  ScriptedPanel panel;
  // panel is declared before conv, so members initialised in declaration order give conv a panel
  // that already exists.
  TStructureConversion conv{dwb, panel};

  // A D-vine a-b-c-d transcended to its top tree, the current structure.
  void DVineOfFour() {
    Variables({"a", "b", "c", "d"});
    ASSERT_TRUE(Attach("b", "a"));
    ASSERT_TRUE(Attach("c", "b"));
    ASSERT_TRUE(Attach("d", "c"));
    SetCurrentDependenceStructureRoot(Node("a"), nullptr);
    ASSERT_EQ(SetDependenceType(nullptr, DepDVine), 1);
    // Row j holds the level values of names[j]. a gets three levels, b two and c one, since the
    // loop stops at 3 - j, so the first-level values are 0.5, 0.4 and 0.6.
    const double values[][3] = {{0.5, 0.3, 0.1}, {0.4, -0.2, 0}, {0.6, 0, 0}};
    const char* names[] = {"a", "b", "c"};
    for (int j = 0; j < 3; ++j)
      for (int level = 1; level <= 3 - j; ++level)
        ASSERT_TRUE(Vine_SetCorrValue(Node(names[j]), level, values[j][level - 1]));
    ASSERT_EQ(Vine_IsTranscended(), 3);
    // Index 2 is the D-vine entry that the failure test expects the panel to return to.
    panel.typeIndex = 2;
  }
  // A whole-model matrix of n nodes with every cell above the diagonal set
  // to value (0.1 keeps it positive definite), except one left empty.
  std::vector<void*> Matrix(int n, double value = 0.1, bool leaveOneEmpty = false) {
    // The variables are named v1 to vn. With leaveOneEmpty, the pair of zero-based members 1 and 2
    // stays unset, which the panel later selects as cell (2, 3).
    for (int k = 1; k <= n; ++k) AddVariable(std::string("v").append(std::to_string(k)));
    SyncNodes();
    SetDependenceType(nullptr, DepCorrelationMatrix);
    AddAllNodesToStructure();
    std::vector<void*> m = MatrixMembers();
    EXPECT_EQ(static_cast<int>(m.size()), n);
    for (std::size_t i = 0; i < m.size(); ++i)
      for (std::size_t j = i + 1; j < m.size(); ++j)
        if (!(leaveOneEmpty && i == 1 && j == 2)) CMatrix_SetCell(m[i], m[j], value);
    panel.matrixView = true;
    panel.typeIndex = 0;
    return m;
  }
  // Every level value of the D-vine a, b, c.
  static std::vector<double> DVineValues() {
    std::vector<double> v;
    for (const char* n : {"a", "b", "c"})
      for (int level = 1; level <= 3; ++level) v.push_back(Vine_GetCorrValue(Node(n), level));
    return v;
  }
  // An undo step of its own, to see whether the history survives.
  void PushUndoStep() {
    // The pairing choice puts a step on the undo history, so a later CanUndo tells whether a
    // conversion cleared the history.
    AddPairingChoice(dwb, 1, 1, 1);
    ASSERT_TRUE(dwb.Undo.CanUndo());
  }
};

TEST(StructureConversionRules, MethodNumberAndProgressRule) {
  const struct {
    const char* text;
    int method;
  } texts[] = {{"2", 2}, {"7", 7}, {"0.5", 0}, {"", 0}, {" 3 ", 3}, {"N/A", 0}, {"2x", 0}};
  // Only whole numbers, with surrounding spaces allowed, give a method number; fractions, empty
  // text and trailing letters give 0.
  for (const auto& t : texts) EXPECT_EQ(MethodNumberOfText(t.text), t.method) << t.text;
  // 7 is held to 4 and -2 raised to 1, while 0 stays 0.
  EXPECT_EQ(ClampMethodNumber(7), 4);
  EXPECT_EQ(ClampMethodNumber(-2), 1);
  EXPECT_EQ(ClampMethodNumber(0), 0);
  // The window is used above 30 nodes, or when the clamped method is 1: 3 does not qualify, while
  // -5 clamps to 1 and does.
  EXPECT_FALSE(UsesProgressWindow(30, 0));
  EXPECT_FALSE(UsesProgressWindow(30, 3));
  EXPECT_TRUE(UsesProgressWindow(31, 0));
  EXPECT_TRUE(UsesProgressWindow(30, 1));
  EXPECT_TRUE(UsesProgressWindow(2, -5));  // clamped to 1
}

TEST_F(StructureConversion, DVineToMatrixAndBackSwapsTheDVineIn) {
  DVineOfFour();
  const std::vector<double> before = DVineValues();
  PushUndoStep();
  // The user checks "Matrix view".
  panel.matrixView = true;
  // Checking the box converts the D-vine to a matrix, keeps the D-vine for swapping back, clears
  // the undo history and marks the model modified. The first-level values of a and c reappear as
  // the a-b and c-d cells.
  conv.ShowMatrixCheckBoxClick();
  EXPECT_EQ(GetDependenceType(nullptr), DepCorrelationMatrix);
  EXPECT_EQ(dwb.StructureSwapState, TStructureSwap::DVine);
  EXPECT_FALSE(dwb.Undo.CanUndo());
  EXPECT_TRUE(dwb.Modified);
  const std::vector<void*> m = MatrixMembers();
  ASSERT_EQ(m.size(), 4u);
  EXPECT_NEAR(CMatrix_GetCell(Node("a"), Node("b")), 0.5, 1e-6);
  EXPECT_NEAR(CMatrix_GetCell(Node("c"), Node("d")), 0.6, 1e-6);
  // Unchecked again: the saved D-vine comes back as it was, not a
  // conversion of the matrix.
  panel.matrixView = false;
  conv.ShowMatrixCheckBoxClick();
  EXPECT_EQ(GetDependenceType(nullptr), DepDVine);
  EXPECT_EQ(dwb.StructureSwapState, TStructureSwap::Matrix);
  EXPECT_EQ(DVineValues(), before);
  EXPECT_TRUE(f.prompt.shown.empty());
}

// Fails every conversion of a D-vine.
struct FailingEngine : TConversionEngine {
  int32_t MorvikToCMatrix(TVineProgressCallback, int16_t, bool) override { return 0; }
};

TEST_F(StructureConversion, FailedDVineConversionsSayWhichAndKeepTheDVine) {
  DVineOfFour();
  const std::vector<double> before = DVineValues();
  FailingEngine engine;
  conv.SetEngine(&engine);
  PushUndoStep();
  const struct {
    int kind;
    const char* text;
  } cases[] = {{DepCorrelationMatrix, "Failure while initializing the matrix.\n\r"},
               {DepCanonicalVine, "Failure while converting the vine.\n\r"}};
  // The panel is set to the target before each call. After the failure it must be back on the
  // D-vine, unchecked at index 2, with the same values, the undo step kept and nothing saved for
  // swapping.
  for (const auto& c : cases) {
    panel.matrixView = c.kind == DepCorrelationMatrix;
    panel.typeIndex = c.kind - 1;
    EXPECT_FALSE(conv.ConvertDependenceStructure(c.kind));
    ASSERT_FALSE(f.prompt.shown.empty());
    EXPECT_EQ(f.prompt.shown.back().text.rfind(c.text, 0), 0u) << f.prompt.shown.back().text;
    EXPECT_EQ(f.prompt.shown.back().kind, TMessageKind::Error);
    EXPECT_EQ(GetDependenceType(nullptr), DepDVine);
    EXPECT_FALSE(panel.matrixView);
    EXPECT_EQ(panel.typeIndex, 2);
  }
  EXPECT_EQ(DVineValues(), before);
  EXPECT_TRUE(dwb.Undo.CanUndo());
  EXPECT_EQ(dwb.StructureSwapState, TStructureSwap::None);
}

// A D-vine shown as a matrix and then converted to a canonical vine keeps
// its chain of members. A member added onto the first one, as onto a
// star's root, joins at the end of the chain; the former last member keeps
// its values, and the vine runs.
TEST_F(StructureConversion, CanonicalVineKeptAsAChainGrowsAtItsEnd) {
  DVineOfFour();
  // Clayton copulas on the D-vine, which is then shown as a matrix and switched to a canonical
  // vine through the type combo.
  ASSERT_EQ(SetBivariateType(nullptr, CopulaClayton), 1);
  panel.matrixView = true;
  conv.ShowMatrixCheckBoxClick();
  ASSERT_EQ(GetDependenceType(nullptr), DepCorrelationMatrix);
  panel.matrixView = false;
  panel.typeIndex = 1;
  conv.chkVinesTypeChange();
  ASSERT_EQ(GetDependenceType(nullptr), DepCanonicalVine);
  TFillOptions o;
  o.VineMode = editor.VineMode = true;
  editor.VineType = DepCanonicalVine;
  AddVariable("e");
  SyncNodes();
  FillDependenceTree(tree, o);
  ASSERT_EQ(Shape(), "a(b(c(d)))");
  const double last[] = {Vine_GetCorrValue(Node("d"), 1), Vine_GetCorrValue(Node("d"), 2),
                         Vine_GetCorrValue(Node("d"), 3)};
  tree.SetCurrent(Item("a"));
  const std::vector<void*> list = tree.ListNodes();
  const auto at = std::find(list.begin(), list.end(), Node("e"));
  ASSERT_NE(at, list.end());
  // The list position is one-based, hence the + 1.
  ASSERT_TRUE(editor.AddFromList(1, static_cast<int>(at - list.begin()) + 1));
  FillDependenceTree(tree, o);
  EXPECT_EQ(Shape(), "a(b(c(d(e))))");
  EXPECT_EQ(GetDependenceType(Node("e")), DepCanonicalVine);
  for (int level = 1; level <= 3; ++level)
    EXPECT_NEAR(Vine_GetCorrValue(Node("d"), level), last[level - 1], 1e-6) << level;
  // Two undo and redo passes: each time e leaves and returns, while d's three levels stay as they
  // were.
  for (int pass = 0; pass < 2; ++pass) {
    ASSERT_TRUE(dwb.Undo.Undo());
    FillDependenceTree(tree, o);
    EXPECT_EQ(Shape(), "a(b(c(d)))");
    for (int level = 1; level <= 3; ++level)
      EXPECT_NEAR(Vine_GetCorrValue(Node("d"), level), last[level - 1], 1e-6) << "undo " << level;
    ASSERT_TRUE(dwb.Undo.Redo());
    FillDependenceTree(tree, o);
    EXPECT_EQ(Shape(), "a(b(c(d(e))))");
    for (int level = 1; level <= 3; ++level)
      EXPECT_NEAR(Vine_GetCorrValue(Node("d"), level), last[level - 1], 1e-6) << "redo " << level;
  }
  for (int level = 1; level <= 4; ++level) ASSERT_TRUE(Vine_SetCorrValue(Node("e"), level, 0.2));
  // With e's four levels set and no current root, a two-run simulation of the saved model must
  // complete.
  SetCurrentDependenceStructureRoot(nullptr, nullptr);
  ASSERT_TRUE(SetModelFileName(Path("model.tsm").c_str()));
  TRunRequest r = DefaultRunRequest;
  r.runs = 2;
  // The message is a length-prefixed string: byte 0 holds the length and the text starts at byte
  // 1.
  EXPECT_EQ(Run_simul(&r), RunCompleted)
      << std::string(reinterpret_cast<const char*>(r.message + 1), r.message[0]);
}

TEST_F(StructureConversion, TypeComboWithoutAStructureOnlyRefreshes) {
  Variables({"a", "b", "c"});
  SetCurrentDependenceStructureRoot(nullptr, nullptr);
  SetDependenceType(nullptr, DepCanonicalVine);
  panel.typeIndex = 2;
  // With no current structure root, index 2 changes no type and only refreshes the view once.
  conv.chkVinesTypeChange();
  EXPECT_EQ(GetDependenceType(nullptr), DepCanonicalVine);
  EXPECT_EQ(GetCurrentDependenceStructureRoot(), nullptr);
  EXPECT_FALSE(panel.matrixView);
  EXPECT_EQ(panel.refreshes, 1);
  // "Correlation matrix" checks the box and makes a matrix of the free nodes.
  panel.typeIndex = 0;
  conv.chkVinesTypeChange();
  EXPECT_TRUE(panel.matrixView);
  EXPECT_EQ(GetDependenceType(nullptr), DepCorrelationMatrix);
  EXPECT_EQ(MatrixMembers().size(), 3u);
}

TEST_F(StructureConversion, MethodNumberFromTheCorrelationEdit) {
  RecordingEngine engine;
  conv.SetEngine(&engine);
  const std::vector<void*> m = Matrix(3);
  PushUndoStep();
  for (const char* text : {"2", "7", "0.5"}) {
    panel.correlation = text;
    panel.typeIndex = 2;
    // "2" passes through, "7" is held to 4 and "0.5" gives 0, as the recorded methods show.
    EXPECT_FALSE(conv.ConvertDependenceStructure(DepDVine));
  }
  EXPECT_EQ(engine.methods, (std::vector<int>{2, 4, 0}));
  // Each failure said so and left the matrix, its view and the history.
  EXPECT_EQ(f.prompt.shown.size(), 3u);
  EXPECT_EQ(f.prompt.shown[0].text.rfind("Failure while converting the vine.\n\r", 0), 0u);
  EXPECT_EQ(GetDependenceType(nullptr), DepCorrelationMatrix);
  EXPECT_TRUE(panel.matrixView);
  EXPECT_EQ(panel.typeIndex, 0);
  EXPECT_TRUE(dwb.Undo.CanUndo());
  // No failed attempt leaves the model marked modified.
  EXPECT_FALSE(dwb.Modified);
}

TEST_F(StructureConversion, MatrixToDVineUsesTheProgressWindowBeyondThirtyNodes) {
  const struct {
    int nodes;
    const char* edit;
    bool window;
  } cases[] = {{30, "", false}, {31, "", true}, {6, "1", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.nodes);
    // End_data and Init_data give each row an empty model, and the panel is reset so its counters
    // start at 0.
    End_data();
    ASSERT_TRUE(Init_data());
    panel = ScriptedPanel{};
    panel.correlation = c.edit;
    Matrix(c.nodes);
    EXPECT_TRUE(conv.ConvertDependenceStructure(DepDVine));
    EXPECT_EQ(GetDependenceType(nullptr), DepDVine);
    // 30 nodes with an empty edit stay below the window, while 31 nodes, or 6 nodes with method
    // "1", open it exactly once. inLong being false afterwards shows that EndLongConversion ran.
    EXPECT_EQ(panel.longConversions, c.window ? 1 : 0);
    EXPECT_EQ(panel.windowsShown, c.window ? 1 : 0);
    EXPECT_FALSE(panel.inLong);
  }
}

TEST_F(StructureConversion, CancelledMatrixToDVineChangesNothing) {
  const std::vector<void*> m = Matrix(31, 0.2);
  PushUndoStep();
  // The third progress call refuses, so the conversion must stop there.
  panel.cancelAtStep = 3;
  EXPECT_FALSE(conv.ConvertDependenceStructure(DepDVine));
  EXPECT_TRUE(conv.Cancelled());
  EXPECT_EQ(panel.steps, 3);
  EXPECT_EQ(GetDependenceType(nullptr), DepCorrelationMatrix);
  // Every cell above the diagonal must still hold 0.2.
  for (std::size_t i = 0; i < m.size(); ++i)
    for (std::size_t j = i + 1; j < m.size(); ++j)
      ASSERT_NEAR(CMatrix_GetCell(m[i], m[j]), 0.2, 1e-6) << i << "," << j;
  EXPECT_TRUE(dwb.Undo.CanUndo());
  EXPECT_FALSE(dwb.Modified);
  EXPECT_TRUE(panel.matrixView);
  EXPECT_EQ(panel.typeIndex, 0);
  EXPECT_EQ(dwb.StructureSwapState, TStructureSwap::None);
  EXPECT_TRUE(f.prompt.shown.empty());  // a cancel is no failure
  // Without a cancel the same conversion goes through.
  panel.cancelAtStep = 0;
  // The same matrix, with no cancel, converts and is kept for swapping back.
  EXPECT_TRUE(conv.ConvertDependenceStructure(DepDVine));
  EXPECT_EQ(GetDependenceType(nullptr), DepDVine);
  EXPECT_FALSE(panel.matrixView);
  EXPECT_EQ(dwb.StructureSwapState, TStructureSwap::Matrix);
}

TEST_F(StructureConversion, CancelStopsTheEngineAtOnce) {
  // 150 nodes give enough progress calls for a refusal at the twentieth to come mid-conversion.
  Matrix(150, 0.05);
  // The engine asks for no further step after the refusal and returns.
  struct CountingPanel : ScriptedPanel {
    int stepsAfterRefusal = 0;
    bool refused = false;
    // Counts calls that arrive after the first false answer; the test expects none.
    bool ProgressFunc(int p, int t) override {
      if (refused) ++stepsAfterRefusal;
      const bool go = ScriptedPanel::ProgressFunc(p, t);
      if (!go) refused = true;
      return go;
    }
  } counting;
  counting.cancelAtStep = 20;
  counting.matrixView = true;
  counting.typeIndex = 0;
  // A second conversion object over the counting panel, since conv is bound to the fixture's
  // panel.
  TStructureConversion c(dwb, counting);
  EXPECT_FALSE(c.ConvertDependenceStructure(DepDVine));
  EXPECT_TRUE(counting.refused);
  EXPECT_EQ(counting.steps, 20);
  EXPECT_EQ(counting.stepsAfterRefusal, 0);
  EXPECT_EQ(GetDependenceType(nullptr), DepCorrelationMatrix);
}

TEST_F(StructureConversion, TreeToCanonicalAsksBeforeRemovingIt) {
  Variables({"a", "b", "c"});
  ASSERT_TRUE(Attach("b", "a"));
  ASSERT_TRUE(Attach("c", "a"));
  SetCurrentDependenceStructureRoot(Node("a"), nullptr);
  PushUndoStep();
  // The scripted No refuses the warning, so the tree, its parent links and the undo step stay.
  f.prompt.answers = {TAnswer::No};
  EXPECT_FALSE(conv.ConvertDependenceStructure(DepCanonicalVine));
  ASSERT_EQ(f.prompt.shown.size(), 1u);
  EXPECT_EQ(f.prompt.shown[0].text,
            "Current dependence structure will be removed.\n\rDo you wish to continue?");
  EXPECT_EQ(f.prompt.shown[0].kind, TMessageKind::Warning);
  EXPECT_EQ(GetDependenceType(Node("a")), DepTree);
  EXPECT_EQ(ParentOf("b"), "a");
  EXPECT_TRUE(dwb.Undo.CanUndo());

  f.prompt.answers = {TAnswer::Yes};
  // After Yes, the tree is gone: the current root is cleared, as are the undo history and the
  // pairing choices.
  EXPECT_TRUE(conv.ConvertDependenceStructure(DepCanonicalVine));
  EXPECT_EQ(GetDependenceType(Node("a")), DepCanonicalVine);
  EXPECT_EQ(GetCurrentDependenceStructureRoot(), nullptr);
  EXPECT_FALSE(dwb.Undo.CanUndo());
  EXPECT_TRUE(dwb.PairingChoices.empty());
}

TEST_F(StructureConversion, IncompleteMatrixToCanonicalOffersTheEmptyVine) {
  // The empty cell between v2 and v3 makes the conversion ask. On No, it selects that cell,
  // one-based, and keeps the matrix and its view.
  const std::vector<void*> m = Matrix(4, 0.1, true);
  panel.typeIndex = 1;
  f.prompt.answers = {TAnswer::No};
  EXPECT_FALSE(conv.ConvertDependenceStructure(DepCanonicalVine));
  EXPECT_EQ(f.prompt.Texts(), std::vector<std::string>{"Some matrix cells are still not filled or "
                                                       "invalid. Convert to the empty vine?"});
  EXPECT_EQ(panel.selectedCells, (std::vector<std::pair<int, int>>{{2, 3}}));
  EXPECT_EQ(GetDependenceType(nullptr), DepCorrelationMatrix);
  EXPECT_TRUE(panel.matrixView);
  EXPECT_EQ(panel.typeIndex, 0);
  EXPECT_NEAR(CMatrix_GetCell(m[0], m[1]), 0.1, 1e-6);

  f.prompt.answers = {TAnswer::Yes};
  EXPECT_TRUE(conv.ConvertDependenceStructure(DepCanonicalVine));
  EXPECT_EQ(GetDependenceType(nullptr), DepCanonicalVine);
  EXPECT_FALSE(panel.matrixView);
  // Yes gives an empty canonical vine with no transcended levels.
  EXPECT_LE(Vine_IsTranscended(), 0);
}

TEST_F(StructureConversion, InvalidMatrixToCanonicalGivesTheEngineMessage) {
  const std::vector<void*> m = Matrix(3, 0.9);
  // With 0.9, 0.9 and -0.9 the matrix is invalid, so the question carries the engine's message
  // before it.
  CMatrix_SetCell(m[1], m[2], -0.9);  // not positive definite
  f.prompt.answers = {TAnswer::No};
  EXPECT_FALSE(conv.ConvertDependenceStructure(DepCanonicalVine));
  ASSERT_EQ(f.prompt.shown.size(), 1u);
  const std::string& text = f.prompt.shown[0].text;
  EXPECT_GT(text.size(), std::string(" Convert to the empty vine?").size());
  // 27 is the length of " Convert to the empty vine?", and the size check before it ensures that
  // some text comes first.
  EXPECT_EQ(text.substr(text.size() - 27), " Convert to the empty vine?");
  EXPECT_EQ(GetDependenceType(nullptr), DepCorrelationMatrix);
}

TEST_F(StructureConversion, NewMatrixChainsTheFreeNodes) {
  Variables({"a", "b", "c"});
  SetCurrentDependenceStructureRoot(nullptr, nullptr);
  SetDependenceType(nullptr, DepCanonicalVine);
  ASSERT_EQ(GetDependenceType(nullptr), DepCanonicalVine);
  // With no root, the free nodes are chained in the order a, b, c, and a becomes the current root.
  EXPECT_TRUE(conv.ConvertDependenceStructure(DepCorrelationMatrix));
  EXPECT_EQ(ParentOf("b"), "a");
  EXPECT_EQ(ParentOf("c"), "b");
  EXPECT_EQ(GetCurrentDependenceStructureRoot(), Node("a"));
  EXPECT_EQ(GetDependenceType(nullptr), DepCorrelationMatrix);
}

TEST_F(StructureConversion, TranscendBuildsTheTopTree) {
  Variables({"a", "b", "c", "d"});
  AddRoot("a");
  AddUnder("a", "b");
  SetCurrentDependenceStructureRoot(Node("a"), nullptr);
  SetDependenceType(nullptr, DepDVine);
  PushUndoStep();
  // Two items: nothing happens.
  conv.butVineTranscendClick();
  EXPECT_EQ(Vine_IsTranscended(), 0);
  EXPECT_TRUE(dwb.Undo.CanUndo());
  EXPECT_EQ(panel.refreshes, 0);

  AddUnder("b", "c");
  AddUnder("c", "d");
  SetDependenceType(nullptr, DepDVine);
  // Four items give three transcended levels. The click clears the undo history and repaints the
  // vine once.
  conv.butVineTranscendClick();
  EXPECT_EQ(Vine_IsTranscended(), 3);
  EXPECT_FALSE(dwb.Undo.CanUndo());
  EXPECT_EQ(ui.vineRepaints, 1);
}

TEST_F(StructureConversion, EraseQuestionsAndWhatGoes) {
  DVineOfFour();
  AddPairingChoice(dwb, 1, 2, 1);
  AddPairingChoice(dwb, 2, 1, 0);
  f.prompt.answers = {TAnswer::No};
  // No keeps all three levels and the history.
  conv.butVineEraseClick();
  EXPECT_EQ(f.prompt.shown.back().text, "Are you sure you want to delete the transended levels?");
  EXPECT_EQ(Vine_IsTranscended(), 3);
  EXPECT_TRUE(dwb.Undo.CanUndo());

  // Yes: the first tree stays, the higher ones and the choices go.
  conv.butVineEraseClick();
  EXPECT_EQ(Vine_IsTranscended(), 1);
  EXPECT_NEAR(Vine_GetCorrValue(Node("a"), 1), 0.5, 1e-6);
  EXPECT_NEAR(Vine_GetCorrValue(Node("c"), 1), 0.6, 1e-6);
  EXPECT_TRUE(dwb.PairingChoices.empty());
  EXPECT_EQ(panel.descriptions, 1);

  // A vine left with only its first tree gets the other question and loses that tree too.
  conv.butVineEraseClick();
  EXPECT_EQ(f.prompt.shown.back().text,
            "Are you sure you want to delete the initial vine structure?");
  EXPECT_LE(Vine_IsTranscended(), 0);
}

TEST_F(StructureConversion, EraseMatrixLeavesAnEmptyCanonicalVine) {
  Matrix(3);
  // Erasing a matrix leaves an empty canonical vine and syncs the dependence buttons once.
  conv.butVineEraseClick();
  EXPECT_EQ(f.prompt.shown.back().text, "Are you sure you want to delete the the current matrix?");
  EXPECT_EQ(GetDependenceType(nullptr), DepCanonicalVine);
  EXPECT_EQ(panel.syncs, 1);
}

}  // namespace
}  // namespace tesmira::wb
