#include "zozivor_panel.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <cstdint>
#include <fstream>
#include <iostream>

#include "list_editing.h"
#include "model_helpers.h"
#include "tesmira/model.h"
#include "undo_items.h"
#include "utilities.h"
#include "window_fixture.h"
#include "zozivor_fixture.h"

namespace tesmira::wb {
namespace {

using test::AddConstant;
using test::WindowTest;

class ZoziVorPanelTest : public WindowTest {
 protected:
  using test::ModelTest::Names;
  using WindowTest::Names;

  TZoziVorPanel& Start() {
    auto& w = Open();
    w.resize(900, 700);
    w.show();
    w.NewModelOfType(TModelKind::Zozivor);
    QCoreApplication::processEvents();
    panel = qobject_cast<TZoziVorPanel*>(w.PanelPage(TPanel::ZoziVor));
    EXPECT_NE(panel, nullptr);
    EXPECT_EQ(w.VisiblePanel(), TPanel::ZoziVor);
    return *panel;
  }
  TGraph& Graph() { return panel->Graph(); }
  TWorkbench& W() { return win->Workbench(); }
  // Control coordinates of a graph point.
  QPoint At(int x, int y) { return {x - Graph().Origin.X, y - Graph().Origin.Y}; }
  void Click(int x, int y) {
    QTest::mouseClick(panel->TestWidgets().Control, Qt::LeftButton, {}, At(x, y));
  }
  void Drag(QPoint from, QPoint to) {
    QTest::mousePress(panel->TestWidgets().Control, Qt::LeftButton, {}, At(from.x(), from.y()));
    QTest::mouseMove(panel->TestWidgets().Control, At(to.x(), to.y()));
    QTest::mouseRelease(panel->TestWidgets().Control, Qt::LeftButton, {}, At(to.x(), to.y()));
  }
  QColor Pixel(int x, int y) {
    const QPoint p = At(x, y);
    return panel->TestWidgets().Control->BackBuffer().pixelColor(p);
  }
  TGraphNode* Node(int number) { return Graph().FindNode(number, false); }
  // Supply node 1 at (100, 100), demand node 2 at (300, 100), an arc from 2 to 1,
  // node 1 selected in select mode.
  TZoziVorPanel& StartWithArc() {
    TZoziVorPanel& p = Start();
    p.TestWidgets().butDualAddSupply->trigger();
    Click(100, 100);
    p.TestWidgets().butDualAddDemand->trigger();
    Click(300, 100);
    Drag({300, 100}, {100, 100});
    p.TestWidgets().butDualSelect->trigger();
    Click(100, 100);
    return p;
  }

  TZoziVorPanel* panel = nullptr;
};

TEST_F(ZoziVorPanelTest, ToolbarModesMouseAndDrawing) {
  TZoziVorPanel& p = Start();
  EXPECT_FALSE(p.TestWidgets().butDualVerify->isVisible());
  EXPECT_TRUE(p.TestWidgets().butDualSelect->isChecked());

  p.TestWidgets().butDualAddSupply->trigger();
  EXPECT_EQ(Graph().EditMode, TGraphEditMode::AddSupply);
  Click(100, 100);
  p.TestWidgets().butDualAddDemand->trigger();
  Click(300, 100);
  p.TestWidgets().butDualAddSupply->trigger();
  Drag({100, 100}, {300, 100});
  EXPECT_EQ(Names(ObjRandomVariable), (std::vector<std::string>{"s1", "d2", "1c2", "1l2", "1u2"}));
  EXPECT_EQ(Names(win->TestWidgets().listVar).size(), 5u);
  EXPECT_EQ(W().Undo.ActionCaption(true), "Add Zozivor Arc");
  EXPECT_TRUE(W().Modified);

  // Drawing: the arc black, the selected node framed red.
  Graph().SelectedIndex = Graph().IndexOf(Node(2));
  Graph().Redraw();
  EXPECT_EQ(Pixel(200, 100), QColor(Qt::black));
  EXPECT_EQ(Pixel(200, 95), QColor(Qt::white));
  EXPECT_EQ(Pixel(290, 90), QColor(255, 0, 0));
  EXPECT_EQ(Pixel(90, 90), QColor(Qt::white));  // s1's frame
  EXPECT_EQ(Pixel(100, 100), QColor(Qt::black));

  // Select mode: a click on the arc's middle selects it and draws it red, 2 wide.
  p.TestWidgets().butDualSelect->trigger();
  Click(200, 103);
  ASSERT_NE(Graph().EdgeAt(Graph().SelectedIndex), nullptr);
  EXPECT_EQ(Pixel(200, 100), QColor(255, 0, 0));
  EXPECT_TRUE(Pixel(200, 101) == QColor(255, 0, 0) || Pixel(200, 99) == QColor(255, 0, 0));

  // The Dx node: afterwards its button is off and the mode shows as demand.
  p.TestWidgets().butDualAddDx->trigger();
  Click(500, 300);
  EXPECT_EQ(Node(-1)->NodeName(), "dx");
  EXPECT_FALSE(p.TestWidgets().butDualAddDx->isEnabled());
  EXPECT_TRUE(p.TestWidgets().butDualAddDemand->isChecked());
  EXPECT_EQ(Graph().EditMode, TGraphEditMode::AddDx);
  f.prompt.shown.clear();
  Click(600, 500);
  EXPECT_EQ(f.prompt.Texts(),
            std::vector<std::string>{
                "Zozivor model already contains Dx node.\n\rNew Dx node was not created."});
  // A press on a node starts an arc in that mode: s1 to the Dx node.
  Drag({100, 100}, {500, 300});
  EXPECT_NE(Fetch_extended_random_variable(0, "1cx"), nullptr);

  // A moved node is one step, undone from the Edit menu.
  p.TestWidgets().butDualSelect->trigger();
  Drag({300, 100}, {340, 180});
  EXPECT_EQ(Node(2)->X, 340);
  EXPECT_EQ(W().Undo.ActionCaption(true), "Move Zozivor Node");
  win->TestWidgets().mitUndo->trigger();
  EXPECT_EQ(Node(2)->X, 300);
}

TEST_F(ZoziVorPanelTest, DeleteKeyRemovesANodeWithOneArc) {
  StartWithArc();
  win->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(win.get()));
  // In the case description Delete edits the text and leaves the graph.
  QTest::mouseClick(win->TestWidgets().edModelDescription, Qt::LeftButton);
  ASSERT_EQ(QApplication::focusWidget(),
            static_cast<QWidget*>(win->TestWidgets().edModelDescription));
  QTest::keyClicks(win->TestWidgets().edModelDescription, "ab");
  QTest::keyClick(win->TestWidgets().edModelDescription, Qt::Key_Home);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
  EXPECT_EQ(win->TestWidgets().edModelDescription->text(), "b");
  EXPECT_EQ(Graph().NodeCount(), 2);
  // A click on the graph gives it the keys: a node with one arc goes
  // without a question.
  Click(100, 100);
  ASSERT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(panel->TestWidgets().Control));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
  EXPECT_EQ(Names(ObjRandomVariable), std::vector<std::string>{"d2"});
  EXPECT_TRUE(f.prompt.shown.empty());
  win->TestWidgets().mitUndo->trigger();
  EXPECT_EQ(Names(ObjRandomVariable), (std::vector<std::string>{"s1", "d2", "1c2", "1l2", "1u2"}));
  EXPECT_EQ(Graph().Elements.size(), 3u);
}

TEST_F(ZoziVorPanelTest, EditDeleteActsOnTheSelectedGraphItem) {
  StartWithArc();
  // Edit > Delete acts on the graph too, enabled only with a selection.
  auto* editing = win->findChild<TListEditing*>("ListEditing");
  ASSERT_NE(editing, nullptr);
  Graph().SelectedIndex = -1;
  emit win->TestWidgets().mnuEdit->aboutToShow();
  EXPECT_FALSE(editing->TestWidgets().mitDelete->isEnabled());
  Click(100, 100);
  emit win->TestWidgets().mnuEdit->aboutToShow();
  ASSERT_TRUE(editing->TestWidgets().mitDelete->isEnabled());
  editing->TestWidgets().mitDelete->trigger();
  EXPECT_EQ(Names(ObjRandomVariable), std::vector<std::string>{"d2"});
  win->TestWidgets().mitUndo->trigger();
  EXPECT_EQ(Graph().Elements.size(), 3u);
}

TEST_F(ZoziVorPanelTest, WarningRemovesArcsWithoutTheirNode) {
  TZoziVorPanel& p = StartWithArc();
  // "Warning" shows after a rebuild meets an arc without its node.
  AddConstant("1c9", 0.1);
  AddFormula("9u1", "2");
  win->UpdateView(ViewGraphRebuild);
  EXPECT_TRUE(p.TestWidgets().butDualVerify->isVisible());
  f.prompt.answers = {TAnswer::YesToAll};
  p.TestWidgets().butDualVerify->trigger();
  EXPECT_EQ(f.prompt.shown.size(), 1u);
  EXPECT_EQ(Fetch_extended_random_variable(0, "1c9"), nullptr);
  EXPECT_EQ(Fetch_UDF(0, "9u1"), nullptr);
  win->TestWidgets().mitUndo->trigger();
  EXPECT_NE(Fetch_extended_random_variable(0, "1c9"), nullptr);
  EXPECT_NE(Fetch_UDF(0, "9u1"), nullptr);
  // Undoing a variable's deletion showed its list; back to the graph.
  win->TestWidgets().toolDual->trigger();
  EXPECT_EQ(win->VisiblePanel(), TPanel::ZoziVor);
}

TEST_F(ZoziVorPanelTest, ArrangeNodesActsOnThisPanelOnly) {
  TZoziVorPanel& p = StartWithArc();
  // Edit > Arrange Nodes: on this panel only, every item.
  emit win->TestWidgets().mnuEdit->aboutToShow();
  EXPECT_TRUE(p.TestArrangeMenu()->menuAction()->isVisible());
  EXPECT_TRUE(p.TestArrangeMenu()->isEnabled());
  const int w = p.TestWidgets().Control->width(), h = p.TestWidgets().Control->height();
  for (QAction* item : p.TestWidgets().ArrangeItems) {
    item->trigger();
    for (const auto& e : Graph().Elements)
      if (e->IsNode()) {
        auto* n = static_cast<TGraphNode*>(e.get());
        EXPECT_GE(n->X, -100) << item->text().toStdString();
        EXPECT_LE(n->X, w) << item->text().toStdString();
        EXPECT_LE(n->Y, h) << item->text().toStdString();
      }
  }
  EXPECT_EQ(p.TestWidgets().ArrangeItems[0]->text(), "in Circle");
  p.TestWidgets().ArrangeItems[0]->trigger();
  EXPECT_EQ(Graph().NodeAt(Graph().IndexOf(Node(1)))->Y, h / 2);
  EXPECT_EQ(W().Undo.ActionCaption(true), "Move Zozivor Node");
  win->TestWidgets().toolVar->trigger();
  emit win->TestWidgets().mnuEdit->aboutToShow();
  EXPECT_FALSE(p.TestArrangeMenu()->menuAction()->isVisible());
  // Not on this panel: the key goes to the focused control, not the graph.
  QWidget* focus = QApplication::focusWidget();
  QTest::keyClick(focus ? focus : static_cast<QWidget*>(win.get()), Qt::Key_Delete);
  EXPECT_EQ(Graph().NodeCount(), 2);
  win->TestWidgets().toolDual->trigger();
}

TEST_F(ZoziVorPanelTest, ScrollBarsFollowAFarNode) {
  TZoziVorPanel& p = StartWithArc();
  // Scroll bars: a node far to the right makes the horizontal bar scroll.
  EXPECT_FALSE(p.TestWidgets().scrDualH->isEnabled());
  Node(2)->X = 3000;
  Graph().UpdateScrollBars();
  ASSERT_TRUE(p.TestWidgets().scrDualH->isEnabled());
  EXPECT_EQ(p.TestWidgets().scrDualH->minimum(), Graph().Bounds.Left);
  EXPECT_EQ(p.TestWidgets().scrDualH->maximum(), 3030 - p.TestWidgets().Control->width());
  EXPECT_EQ(p.TestWidgets().scrDualH->pageStep(), p.TestWidgets().Control->width());
  p.TestWidgets().scrDualH->setValue(1000);
  EXPECT_EQ(Graph().Origin.X, 1000);
  p.TestWidgets().scrDualV->setValue(5);  // disabled bars change nothing
  EXPECT_FALSE(p.TestWidgets().scrDualV->isEnabled());
  Click(3000, Node(2)->Y);
  EXPECT_EQ(Graph().SelectedIndex, Graph().IndexOf(Node(2)));
}

TEST_F(ZoziVorPanelTest, SaveWritesTheLayoutAndOpenReadsIt) {
  TZoziVorPanel& p = Start();
  p.TestWidgets().butDualAddSupply->trigger();
  Click(120, 80);
  p.TestWidgets().butDualAddDemand->trigger();
  Click(310, 220);
  const std::string model = Path("net.tsm");
  f.chooser.saveAnswers = {model};
  win->TestWidgets().mitSaveAs->trigger();
  EXPECT_FALSE(W().Modified);
  EXPECT_EQ(std::filesystem::file_size(Path("net.dnt")), 12u + 2 * 24);
  // File > Save writes the side file again with the model.
  p.TestWidgets().butDualSelect->trigger();
  Drag({310, 220}, {330, 240});
  emit win->TestWidgets().mnuFile->aboutToShow();
  ASSERT_TRUE(win->TestWidgets().mitSave->isEnabled());
  win->TestWidgets().mitSave->trigger();
  EXPECT_FALSE(W().Modified);
  const std::string bytes = [&] {
    std::ifstream in(Path("net.dnt"), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  ASSERT_EQ(bytes.size(), 12u + 2 * 24);
  EXPECT_EQ(bytes.substr(12 + 24 + 16, 4), std::string("\x4a\x01\0\0", 4));  // x = 330

  win->NewModelOfType(TModelKind::Zozivor);
  EXPECT_EQ(Graph().Elements.size(), 0u);
  win->OpenGivenFile(model);
  EXPECT_EQ(win->VisiblePanel(), TPanel::ZoziVor);
  ASSERT_EQ(Graph().NodeCount(), 2);
  EXPECT_EQ(Node(1)->X, 120);
  EXPECT_EQ(Node(1)->Y, 80);
  EXPECT_EQ(Node(2)->X, 330);
  EXPECT_EQ(Node(2)->Y, 240);
  EXPECT_FALSE(W().Modified);
  EXPECT_FALSE(W().Undo.CanUndo());

  // Without its side file the model opens in a circle, still unmodified.
  std::filesystem::remove(Path("net.dnt"));
  win->OpenGivenFile(model);
  EXPECT_EQ(Graph().NodeCount(), 2);
  EXPECT_EQ(Node(1)->X, p.TestWidgets().Control->width() - 60 - 30);
  EXPECT_FALSE(W().Modified);

  // A formula model writes none.
  win->NewModelOfType(TModelKind::Formula);
  AddVariable("a");
  f.chooser.saveAnswers = {Path("formula.tsm")};
  win->TestWidgets().mitSaveAs->trigger();
  EXPECT_TRUE(FileExists(Path("formula.tsm")));
  EXPECT_FALSE(FileExists(Path("formula.dnt")));
}

TEST_F(ZoziVorPanelTest, LargeNetworkSyncsAndRelaxesInBoundedWork) {
  TZoziVorPanel& p = Start();
  for (int n = 1; n <= 99; ++n)
    AddConstant(std::string(n <= 50 ? "s" : "d").append(std::to_string(n)), 1);
  int arcs = 0;
  for (int a = 1; a <= 50 && arcs < 300; ++a)
    for (int b = 51; b <= 99 && arcs < 300; b += 8, ++arcs)
      for (const char* letter : {"c", "l", "u"})
        AddConstant(std::to_string(a) + letter + std::to_string(b), 1);
  ASSERT_EQ(Get_TSMObjectsNumber(ObjRandomVariable), 999);
  // The engine's table look-ups of the sync and of 100 relax steps, each
  // redrawn: each object found by a few scans of the table, no more (the
  // times are printed by bench_workbench_large_models).
  const std::uint64_t objects = 999;
  const std::uint64_t t0 = GetTableScanSteps();
  Graph().SyncWithModel(false);
  const std::uint64_t sync = GetTableScanSteps() - t0;
  Graph().Redraw();
  const std::uint64_t t1 = GetTableScanSteps();
  p.TestWidgets().ArrangeItems[4]->trigger();  // 100 relax steps, each redrawn
  const std::uint64_t relax = GetTableScanSteps() - t1;
  EXPECT_EQ(Graph().NodeCount(), 99);
  EXPECT_EQ(static_cast<int>(Graph().Elements.size()) - 99, 300);
  std::cout << "[ work ] table look-ups: sync of 999 objects " << sync << "\n";
  EXPECT_LE(sync, 4 * objects * objects);
  // The relax moves the graph's own nodes and asks the engine nothing.
  EXPECT_EQ(relax, 0u);
}

}  // namespace
}  // namespace tesmira::wb
