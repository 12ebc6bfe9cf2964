// A canonical vine joined below a tree's node, and that node (or the vine's
// item) taken out of the tree by every gesture a user has: the Dependence
// menu, the popup, the Edit menu and the Delete key. The join goes with its
// composite node, a run writes no column for it, Undo gives back the model
// exactly as it was saved before, and Save then Open gives the model the
// window holds.
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTreeWidget>
#include <QtTest/QTest>
#include <fstream>
#include <functional>
#include <iterator>

#include "dependence_panel.h"
#include "dependence_tree.h"
#include "tesmira/vines.h"
#include "window_fixture.h"

namespace tesmira::wb::test {
namespace {

class JoinedVine : public WindowTest {
 protected:
  // top -> site -> (composite node) -> gauge -> catchments, and site -> other;
  // saved, then opened in the window with the tree shown.
  void OpenModel() {
    Init_data();
    for (const char* n :
         {"top", "site", "other", "gauge", "catchment_a", "catchment_b", "catchment_c"})
      AddVariable(n);
    SyncNodes();
    for (const char* c : {"catchment_a", "catchment_b", "catchment_c"})
      ASSERT_TRUE(Attach(c, "gauge"));
    SetCurrentDependenceStructureRoot(Node("gauge"), "rain");
    ASSERT_EQ(SetDependenceType(nullptr, DepCanonicalVine), 1);
    for (const auto& [c, level, r] : {std::tuple{"catchment_a", 1, 0.7},
                                      {"catchment_b", 1, 0.6},
                                      {"catchment_c", 1, 0.8},
                                      {"catchment_b", 2, 0.4},
                                      {"catchment_c", 2, 0.3},
                                      {"catchment_c", 3, 0.2}})
      ASSERT_TRUE(Vine_SetCorrValue(Node(c), level, r));
    ASSERT_TRUE(Attach("site", "top"));
    ASSERT_TRUE(Attach("other", "site"));
    Set_node_correlation_with_parent(Node("other"), 0.3f);
    SetCurrentDependenceStructureRoot(Node("top"), nullptr);
    ASSERT_EQ(SetDependenceType(Node("top"), DepTree), 1);
    ASSERT_TRUE(Attach("gauge", "site"));
    void* composite = NodeParent(Node("gauge"));
    ASSERT_TRUE(composite != nullptr && IsCompositeNode(composite));
    Set_node_correlation_with_parent(composite, 0.5f);
    SyncNodes();
    Mark_AllTSMObjectsSelected(true);
    model = Path("joined.tsm");
    ASSERT_GT(WriteTSMFile(model.c_str()), 0);
    Init_data();
    ASSERT_TRUE(OpenActive());
    win->OpenGivenFile(model);
    win->ChangePanel(TPanel::Dependence);
    panel = win->DependencePanel();
    QTest::mouseClick(panel->TestWidgets().chkDepTree, Qt::LeftButton);
    panel->FillDependenceView();
  }
  // The bytes the model saves as now (to a file of the test's own).
  std::string SavedForm() {
    Mark_AllTSMObjectsSelected(true);
    const std::string path = Path("form.tsm");
    EXPECT_GT(WriteTSMFile(path.c_str()), 0);
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static int CompositeNodes() {
    int n = 0;
    for (void* q : NodeTable()) n += IsCompositeNode(q) ? 1 : 0;
    return n;
  }
  // The names of a run's input columns.
  static std::vector<std::string> InputColumns() {
    SyncNodes();
    TRunRequest r = DefaultRunRequest;
    r.runs = 1;
    r.options = 0;
    EXPECT_EQ(Run_simul(&r), RunCompleted);
    const auto* d =
        static_cast<const TSampleData*>(Fetch_object(ObjSampleData, 0, nullptr, nullptr));
    std::vector<std::string> names;
    for (int i = 0; d != nullptr && i < d->inputs.count; ++i)
      names.emplace_back(reinterpret_cast<const char*>(d->inputs.entries[i].name) + 1,
                         d->inputs.entries[i].name[0]);
    return names;
  }
  QTreeWidgetItem* Item(const char* name) {
    return static_cast<QTreeWidgetItem*>(panel->Tree().FindItem(Node(name)));
  }
  void ClickLabel(const char* name) {
    QTreeWidgetItem* item = Item(name);
    ASSERT_NE(item, nullptr) << name;
    auto* tree = panel->TestWidgets().treeDepends;
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->LabelRect(item).center());
    ASSERT_EQ(tree->currentItem(), item) << name;
  }
  // A click on the action captioned so in the menu, once it has opened.
  static void Choose(QMenu* menu, const QString& caption) {
    emit menu->aboutToShow();
    for (QAction* a : menu->actions())
      if (a->text() == caption) {
        ASSERT_TRUE(a->isEnabled()) << caption.toStdString();
        a->trigger();
        return;
      }
    ADD_FAILURE() << "no " << caption.toStdString();
  }
  QMenu* MenuOf(QMenu* menu, const QString& title) {
    for (QAction* a : menu->actions())
      if (a->menu() != nullptr && a->text() == title) return a->menu();
    return nullptr;
  }

  std::string model;
  TDependencePanel* panel = nullptr;
};

// Every gesture takes the node (or the vine's item) out through the one
// command; the answer is the same for each.
TEST_F(JoinedVine, TheCompositeNodeGoesWithItsJoinAndUndoGivesItBack) {
  struct TGesture {
    const char* name;
    const char* item;  // clicked first
    std::function<void()> act;
  };
  const std::vector<TGesture> gestures = {
      {"Dependence > Tree > Remove Node", "site",
       [this] {
         QMenu* dependence = nullptr;
         for (QAction* a : win->menuBar()->actions())
           if (a->text() == "&Dependence") dependence = a->menu();
         ASSERT_NE(dependence, nullptr);
         emit dependence->aboutToShow();
         QMenu* tree = MenuOf(dependence, "Tree");
         ASSERT_NE(tree, nullptr);
         Choose(tree, "Remove Node");
       }},
      {"popup Remove Node", "site",
       [this] {
         auto* tree = panel->TestWidgets().treeDepends;
         emit tree->customContextMenuRequested(tree->LabelRect(Item("site")).center());
         QMenu* popup = panel->TestWidgets().popDepTree;
         Choose(popup, "Remove Node");
         popup->hide();
       }},
      {"Edit > Remove Node", "site",
       [this] {
         panel->UpdateEditItems();
         ASSERT_TRUE(panel->TestWidgets().mitEditRemoveNode->isEnabled());
         panel->TestWidgets().mitEditRemoveNode->trigger();
       }},
      {"Delete key", "site", [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete); }},
      {"popup Remove Subtree", "site",
       [this] {
         auto* tree = panel->TestWidgets().treeDepends;
         emit tree->customContextMenuRequested(tree->LabelRect(Item("site")).center());
         QMenu* popup = panel->TestWidgets().popDepTree;
         f.prompt.answers = {TAnswer::Yes};
         Choose(popup, "Remove Subtree");
         popup->hide();
       }},
      {"Delete key on the vine", "gauge",
       [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete); }},
  };
  for (const TGesture& g : gestures) {
    SCOPED_TRACE(g.name);
    OpenModel();
    ASSERT_EQ(CompositeNodes(), 1);
    const std::string before = SavedForm();
    ClickLabel(g.item);
    g.act();
    QApplication::processEvents();
    // The vine stands alone, whole; the composite node has gone with the join.
    EXPECT_EQ(CompositeNodes(), 0);
    EXPECT_EQ(NodeParent(Node("gauge")), nullptr);
    EXPECT_EQ(NodeChildCount(Node("gauge")), 3);
    SetCurrentDependenceStructureRoot(Node("gauge"), nullptr);
    EXPECT_NEAR(Vine_GetCorrValue(Node("catchment_b"), 2), 0.4, 1e-6);
    if (std::string(g.item) == "site") {
      EXPECT_EQ(ParentOf("site"), "");
    }
    for (const std::string& column : InputColumns())
      EXPECT_EQ(column.rfind("comp_node", 0), std::string::npos) << column;
    const std::string removed = SavedForm();
    // Undo gives back the model as it was saved before, composite node and all.
    win->TestWidgets().mitUndo->trigger();
    QApplication::processEvents();
    EXPECT_EQ(CompositeNodes(), 1);
    EXPECT_EQ(ParentOf("site"), "top");
    EXPECT_TRUE(SavedForm() == before) << Trees(true);
    // Redo takes it out again.
    win->TestWidgets().mitRedo->trigger();
    QApplication::processEvents();
    EXPECT_EQ(CompositeNodes(), 0);
    EXPECT_TRUE(SavedForm() == removed) << Trees(true);
    // Save then Open: the window holds what it saved.
    win->SaveClick();
    ASSERT_FALSE(win->Workbench().Modified);
    win->OpenGivenFile(model);
    EXPECT_EQ(CompositeNodes(), 0);
    EXPECT_TRUE(SavedForm() == removed);
    win.reset();
  }
}

}  // namespace
}  // namespace tesmira::wb::test
