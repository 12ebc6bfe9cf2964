/*
 * Drives the dependence panel through its tree, list, matrix grid, slider, label editor and menus,
 * both alone over a workbench of its own and inside the main window, checking the engine's model
 * after each gesture and that undo takes it back. The DepPanel fixture builds four variables where
 * a is the root of a tree with b (0.35) and c (0.30) as children and d stays free. It then shows
 * the panel over PanelUi, whose DependenceTree points at that panel, so the undo items act on the
 * tree being drawn. Drops are sent as enter, move and drop events to the tree's viewport; marks
 * and edits are sent as mouse and key clicks.
 */
#include "dependence_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSlider>
#include <QTableView>
#include <QtTest/QTest>
#include <algorithm>

#include "ini_file.h"
#include "window_fixture.h"

namespace tesmira::wb {
namespace {

// The window's tree for the undo items is the panel's.
struct PanelUi : test::FakeUi {
  // Set right after the panel is built; until then DependenceTree would dereference a null panel.
  TDependencePanel* panel = nullptr;
  IDependenceTree& DependenceTree() override { return panel->Tree(); }
};

// A panel over its own workbench, whose tree the undo items use.
struct PanelUiOwner {
  // ui is declared before wb and wb before panel, so the members are built in that order and wb is
  // handed a ui that already exists; the panel, built last in the body, is destroyed first.
  explicit PanelUiOwner(test::FakeWorkbench& f) : wb(f.prompt, f.chooser, ui) {
    panel = std::make_unique<TDependencePanel>(wb, ui);
    ui.panel = panel.get();
  }
  TDependencePanel& Panel() { return *panel; }
  PanelUi ui;
  TWorkbench wb;
  std::unique_ptr<TDependencePanel> panel;
};

class DepPanel : public test::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    for (const char* n : {"a", "b", "c", "d"}) AddVariable(n);
    SyncNodes();
    Mark_AllTSMObjectsSelected(false);
    // Attach takes the child first and then its parent: b and c hang under a, while d stays free
    // and so appears in the list of available nodes.
    ASSERT_TRUE(Attach("b", "a"));
    ASSERT_TRUE(Attach("c", "a"));
    Set_node_correlation_with_parent(Node("b"), 0.35f);
    Set_node_correlation_with_parent(Node("c"), 0.3f);
    // a becomes the current structure, so FillDependenceView draws this tree.
    SetCurrentDependenceStructureRoot(Node("a"), nullptr);
    panel = std::make_unique<TDependencePanel>(pwb, pui);
    pui.panel = panel.get();
    panel->resize(700, 500);
    panel->show();
    panel->FillDependenceView();
  }
  void TearDown() override {
    panel.reset();
    WindowTest::TearDown();
  }
  QTreeWidgetItem* Item(const char* name) {
    return static_cast<QTreeWidgetItem*>(panel->Tree().FindItem(Node(name)));
  }
  // A point horizontally centred on the node's label, moved dx pixels sideways, and vertically
  // centred on its row.
  QPoint LabelPoint(const char* name, int dx = 0) {
    QRect r = panel->TestWidgets().treeDepends->LabelRect(Item(name));
    return QPoint(r.left() + r.width() / 2 + dx, r.center().y());
  }
  // A drop from one of the panel's controls, sent to the tree's viewport.
  void SendDrop(const char* source, QPoint at, Qt::KeyboardModifiers mods = {}) {
    QMimeData data;
    // The payload names the control the drag began in, "list" or "tree"; the tests send one or the
    // other for adding a listed node or moving a tree node.
    data.setData(kDepDragMime, source);
    QWidget* vp = panel->TestWidgets().treeDepends->viewport();
    // The enter makes the viewport the drag's current target.
    QDragEnterEvent enter(at, Qt::MoveAction, &data, Qt::LeftButton, mods);
    QApplication::sendEvent(vp, &enter);
    // The move comes before the drop, so the tree places the drop and picks the cursor that
    // LastCursor later reports.
    QDragMoveEvent move(at, Qt::MoveAction, &data, Qt::LeftButton, mods);
    QApplication::sendEvent(vp, &move);
    QDropEvent drop(QPointF(at), Qt::MoveAction, &data, Qt::LeftButton, mods);
    QApplication::sendEvent(vp, &drop);
  }
  // Empty space 30 pixels under c, the last row, at x 20; a drop there hits no item.
  QPoint Below() {
    QTreeWidget* t = panel->TestWidgets().treeDepends;
    QRect last = t->visualItemRect(Item("c"));
    return QPoint(20, last.bottom() + 30);
  }
  // Narrowed to float, so EXPECT_FLOAT_EQ can compare it with literals such as 0.35f.
  float Corr(const char* n) {
    return static_cast<float>(Get_node_correlation_with_parent(Node(n)));
  }

  PanelUi pui;
  // Built after pui and from the base fixture's f, which exists before any member of this class.
  TWorkbench pwb{f.prompt, f.chooser, pui};
  // Another name for pwb, used by the undo checks.
  TWorkbench& wb = pwb;
  std::unique_ptr<TDependencePanel> panel;
};

TEST_F(DepPanel, FillShowsTreeListAndTexts) {
  EXPECT_EQ(panel->TestWidgets().treeDepends->topLevelItemCount(), 1);
  // Labels show the correlation with two decimals before the name, so 0.3 reads "(0.30) c".
  EXPECT_EQ(Item("b")->text(0), "(0.35) b");
  EXPECT_EQ(Item("c")->text(0), "(0.30) c");
  // Only d is outside the tree, so the list holds one row, with its name in column 1.
  ASSERT_EQ(panel->TestWidgets().listDepends->topLevelItemCount(), 1);
  EXPECT_EQ(panel->TestWidgets().listDepends->topLevelItem(0)->text(1), "d");
  EXPECT_EQ(panel->TestWidgets().listDepends->headerItem()->text(1), "Available nodes");
  EXPECT_FALSE(panel->TestWidgets().panDepHelp->isVisible());
  EXPECT_TRUE(panel->TestWidgets().treeDepends->rootIsDecorated() == false);
  EXPECT_EQ(panel->TestWidgets().treeDepends->indentation(), 19);
  EXPECT_EQ(panel->TestWidgets().LabelCurrentDepType->text(), "Dependence Tree");

  // Without nodes: nothing listed, the help shows.
  for (const char* n : {"a", "b", "c", "d"}) Delete_TSMObject(Fetch_extended_random_variable(0, n));
  // With every variable gone, the fill leaves both views empty and puts the help text in the
  // message label.
  panel->FillDependenceView();
  EXPECT_EQ(panel->TestWidgets().treeDepends->topLevelItemCount(), 0);
  EXPECT_EQ(panel->TestWidgets().listDepends->topLevelItemCount(), 0);
  EXPECT_EQ(panel->TestWidgets().labDepMessage->text().toStdString(),
            "Before working with a dependence structure, you have to create at least two random "
            "variables.");
}

TEST_F(DepPanel, DropsFromTheListAndWithinTheTree) {
  panel->TestWidgets().listDepends->topLevelItem(0)->setSelected(true);
  // d, selected in the list and dropped below the last row, becomes a second root: two top-level
  // items, no parent, and nothing left to list.
  SendDrop("list", Below());
  EXPECT_EQ(panel->TestWidgets().treeDepends->topLevelItemCount(), 2);
  EXPECT_EQ(ParentOf("d"), "");
  EXPECT_EQ(panel->TestWidgets().listDepends->topLevelItemCount(), 0);

  // c dropped on d's label: a child of d; the drag-over chose the child cursor.
  panel->Tree().SetCurrent(Item("c"));
  SendDrop("tree", LabelPoint("d"));
  EXPECT_EQ(panel->TestWidgets().treeDepends->LastCursor, 5);
  EXPECT_EQ(ParentOf("c"), "d");
  EXPECT_EQ(Item("c")->parent(), Item("d"));
  // One undo takes the whole drop back, and c returns under a.
  ASSERT_TRUE(wb.Undo.Undo());
  EXPECT_EQ(ParentOf("c"), "a");

  // The left part of a root's label: the root becomes the dropped node's child.
  panel->Tree().SetCurrent(Item("d"));
  QRect label = panel->TestWidgets().treeDepends->LabelRect(Item("a"));
  // Two pixels inside the left edge of a's label, with d current.
  SendDrop("tree", QPoint(label.left() + 2, label.center().y()));
  EXPECT_EQ(ParentOf("a"), "d");
  EXPECT_EQ(panel->TestWidgets().treeDepends->LastCursor, 13);
}

TEST_F(DepPanel, MarksWithModifiersAndTheRubberBand) {
  QWidget* vp = panel->TestWidgets().treeDepends->viewport();
  // A plain click makes a current; the two Control clicks then toggle c's mark on and off.
  QTest::mouseClick(vp, Qt::LeftButton, {}, LabelPoint("a"));
  EXPECT_EQ(panel->TestWidgets().treeDepends->currentItem(), Item("a"));
  QTest::mouseClick(vp, Qt::LeftButton, Qt::ControlModifier, LabelPoint("c"));
  EXPECT_TRUE(Item("c")->isSelected());
  QTest::mouseClick(vp, Qt::LeftButton, Qt::ControlModifier, LabelPoint("c"));
  EXPECT_FALSE(Item("c")->isSelected());
  // Shift marks the range from the current a down to c, b included, and the name box lists the
  // marked names, each followed by "; ".
  QTest::mouseClick(vp, Qt::LeftButton, Qt::ShiftModifier, LabelPoint("c"));
  for (const char* n : {"a", "b", "c"}) EXPECT_TRUE(Item(n)->isSelected()) << n;
  EXPECT_EQ(panel->TestWidgets().edDepName->text(), "a; b; c; ");

  // A plain click keeps only the clicked item.
  QTest::mouseClick(vp, Qt::LeftButton, {}, LabelPoint("b"));
  EXPECT_FALSE(panel->Editor().HasMultipleSelection());

  // The band from empty space marks what it covers and ends at the release.
  QPoint start = Below();
  // The press lands below every row, so it starts a band rather than a drag; the move is sent as
  // an event that carries the held left button.
  QTest::mousePress(vp, Qt::LeftButton, {}, start);
  QMouseEvent move(QEvent::MouseMove, QPointF(LabelPoint("b")), vp->mapToGlobal(LabelPoint("b")),
                   Qt::NoButton, Qt::LeftButton, {});
  QApplication::sendEvent(vp, &move);
  // The band from below c up to b's row covers b and c but not a above them.
  EXPECT_TRUE(Item("b")->isSelected());
  EXPECT_TRUE(Item("c")->isSelected());
  EXPECT_FALSE(Item("a")->isSelected());
  QTest::mouseRelease(vp, Qt::LeftButton, {}, LabelPoint("b"));
  // The viewport's first widget child is taken as the band; after the release it is hidden, not
  // gone.
  auto* band = vp->findChild<QWidget*>();
  ASSERT_NE(band, nullptr);
  EXPECT_FALSE(band->isVisible());
}

TEST_F(DepPanel, CorrelationEditRefusesAndMerges) {
  panel->Tree().SetCurrent(Item("b"));
  // treeDependsChange loads the current item's correlation into the edit box as FormatNumber
  // prints it.
  panel->treeDependsChange();
  EXPECT_EQ(panel->TestWidgets().edtDepRank->text().toStdString(), FormatNumber(Corr("b")));
  panel->TestWidgets().edtDepRank->setText("1.5");
  // Marked as modified the way typing would mark it, before the exit handler is called directly.
  panel->TestWidgets().edtDepRank->setModified(true);
  panel->OnEdtDepRankExit();
  EXPECT_EQ(panel->TestWidgets().edtDepRank->toolTip(),
            "Invalid value! Must be within [-1.0, 1.0] interval");
  // A value outside [-1, 1] leaves both the correlation and the undo history as they were, and
  // puts the reason in the tooltip.
  EXPECT_FLOAT_EQ(Corr("b"), 0.35f);
  EXPECT_FALSE(wb.Undo.CanUndo());

  for (const char* v : {"0.5", "0.6"}) {
    panel->TestWidgets().edtDepRank->setText(v);
    panel->TestWidgets().edtDepRank->setModified(true);
    panel->OnEdtDepRankExit();
  }
  // Two accepted edits of the same node in a row form one undo step, so one Undo goes from 0.6
  // back to the first 0.35.
  EXPECT_FLOAT_EQ(Corr("b"), 0.6f);
  EXPECT_EQ(Item("b")->text(0), "(0.60) b");
  ASSERT_TRUE(wb.Undo.Undo());
  EXPECT_FLOAT_EQ(Corr("b"), 0.35f);
}

TEST_F(DepPanel, SliderOpensAtTheNearestStepAndStores) {
  QWidget* vp = panel->TestWidgets().treeDepends->viewport();
  // A middle click on b's label opens the slider popup at b's correlation.
  QTest::mouseClick(vp, Qt::MiddleButton, {}, LabelPoint("b"));
  TFrmDepSliderPopup* s = panel->TestWidgets().slider;
  ASSERT_TRUE(s->isVisible());
  EXPECT_EQ(s->track->value(), 7);  // 0.35 x 20
  EXPECT_EQ(s->size(), QSize(157, 26));
  EXPECT_EQ(s->track->minimum(), -20);
  EXPECT_EQ(s->track->tickInterval(), 2);
  // The track value v stores v/20, so 10 gives 0.5 and 12 gives 0.6.
  s->track->setValue(10);
  EXPECT_FLOAT_EQ(Corr("b"), 0.5f);
  s->track->setValue(12);
  EXPECT_FLOAT_EQ(Corr("b"), 0.6f);
  // Both slider moves undo as one step back to 0.35, and nothing else is left to undo.
  ASSERT_TRUE(wb.Undo.Undo());
  EXPECT_FLOAT_EQ(Corr("b"), 0.35f);
  EXPECT_FALSE(wb.Undo.CanUndo());
  // A context-menu event on the track, the kind a right click sends, closes the popup.
  QContextMenuEvent right(QContextMenuEvent::Mouse, QPoint(5, 5),
                          s->track->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(s->track, &right);
  EXPECT_FALSE(s->isVisible());
}

TEST_F(DepPanel, LabelEditsRenameAndSetTheCorrelation) {
  // Key clicks reach the focused tree only once the panel's window is active.
  panel->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(panel.get()));
  TDepTreeWidget* t = panel->TestWidgets().treeDepends;
  auto labelEditor = [t] { return qobject_cast<QLineEdit*>(t->itemWidget(t->currentItem(), 0)); };
  panel->Tree().SetCurrent(Item("b"));
  // With b current, a latent variable is added as LATENT1, which is then made current for the
  // rename.
  panel->TestWidgets().butAddLatent->click();
  panel->Tree().SetCurrent(Item("LATENT1"));
  panel->treeDependsChange();
  t->setFocus();

  // F2: the editor starts from the node's name; Enter renames the node.
  QTest::keyClick(t, Qt::Key_F2);
  EXPECT_EQ(panel->DepEditMode, TDepEditMode::Name);
  QLineEdit* e = labelEditor();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->text(), "LATENT1");
  // The typed name replaces all of "LATENT1" instead of adding to it, so the editor opens with its
  // text selected.
  QTest::keyClicks(e, "hidden");
  QTest::keyClick(e, Qt::Key_Return);
  QApplication::processEvents();  // the editor commits after the key
  EXPECT_EQ(panel->DepEditMode, TDepEditMode::None);
  EXPECT_EQ(labelEditor(), nullptr);
  ASSERT_NE(Node("hidden"), nullptr);
  EXPECT_TRUE(Item("hidden")->text(0).endsWith(" hidden"));
  // Undoing the rename brings the old name back and frees "hidden".
  ASSERT_TRUE(wb.Undo.Undo());
  EXPECT_NE(Node("LATENT1"), nullptr);
  EXPECT_EQ(Node("hidden"), nullptr);

  // F3: the editor starts from the correlation; Escape drops the entry,
  // Enter applies it, and the label keeps the item's own text.
  panel->Tree().SetCurrent(Item("b"));
  panel->treeDependsChange();
  t->setFocus();
  struct Case {
    Qt::Key end;
    float corr;
  };
  // Each round types 0.5 over the shown 0.35; Escape leaves b at 0.35, and Return stores 0.5.
  for (Case c : {Case{Qt::Key_Escape, 0.35f}, Case{Qt::Key_Return, 0.5f}}) {
    QTest::keyClick(t, Qt::Key_F3);
    EXPECT_EQ(panel->DepEditMode, TDepEditMode::Correlation);
    e = labelEditor();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->text().toStdString(), FormatNumber(Corr("b")));
    QTest::keyClicks(e, "0.5");
    QTest::keyClick(e, c.end);
    QApplication::processEvents();
    EXPECT_EQ(panel->DepEditMode, TDepEditMode::None);
    EXPECT_FLOAT_EQ(Corr("b"), c.corr);
    t->setFocus();
  }
  EXPECT_EQ(Item("b")->text(0), "(0.50) b");
  // Only the Return edit is undone, back to 0.35.
  ASSERT_TRUE(wb.Undo.Undo());
  EXPECT_FLOAT_EQ(Corr("b"), 0.35f);

  // With marks the keys start nothing, and a click on the selected item
  // only clears the marks; without them it opens the slider.
  QWidget* vp = t->viewport();
  // A Shift click from b to c marks both, while b stays current.
  QTest::mouseClick(vp, Qt::LeftButton, Qt::ShiftModifier, LabelPoint("c"));
  ASSERT_TRUE(panel->Editor().HasMultipleSelection());
  ASSERT_EQ(t->currentItem(), Item("b"));
  QTest::keyClick(t, Qt::Key_F2);
  EXPECT_EQ(panel->DepEditMode, TDepEditMode::None);
  EXPECT_EQ(labelEditor(), nullptr);
  // The first plain click on b only clears the marks; the second, on a b that is current and
  // unmarked, opens the slider at 7, that is 0.35 x 20.
  QTest::mouseClick(vp, Qt::LeftButton, {}, LabelPoint("b"));
  EXPECT_FALSE(panel->Editor().HasMultipleSelection());
  EXPECT_FALSE(panel->TestWidgets().slider->isVisible());
  QTest::mouseClick(vp, Qt::LeftButton, {}, LabelPoint("b"));
  ASSERT_TRUE(panel->TestWidgets().slider->isVisible());
  EXPECT_EQ(panel->TestWidgets().slider->track->value(), 7);
  EXPECT_EQ(labelEditor(), nullptr);
  panel->TestWidgets().slider->hide();
}

TEST_F(DepPanel, MatrixGridEditsAndColours) {
  // Free every node, then a new correlation matrix of all four.
  for (const char* n : {"b", "c"}) {
    void* none = nullptr;
    // Detaching b and c leaves all four nodes free, so the new matrix takes all of them.
    Process_dep_node(Node(n), &none, nullptr, DepNodeDetach);
  }
  // The header's buttons keep their places when the type's name changes.
  const int vinesButton = panel->TestWidgets().chkDepVines->x();
  panel->NewCorrelationMatrixClick();
  EXPECT_TRUE(panel->TestWidgets().panDepMx->isVisible());
  QApplication::processEvents();
  EXPECT_EQ(panel->TestWidgets().LabelCurrentDepType->toolTip(), "Correlation Matrix");
  EXPECT_EQ(panel->TestWidgets().chkDepVines->x(), vinesButton);
  TDepMatrixModel* m = panel->TestWidgets().gridModel;
  ASSERT_EQ(m->rowCount(), 4);
  EXPECT_EQ(panel->TestWidgets().listDepends->headerItem()->text(1), "Matrix nodes");
  EXPECT_EQ(panel->TestWidgets().listDepends->topLevelItem(0)->text(0), "1");
  // Only cells above the diagonal are editable: (1,0) lies below it, (1,1) lies on it and (0,1)
  // lies above it.
  EXPECT_FALSE(m->flags(m->index(1, 0)) & Qt::ItemIsEditable);
  EXPECT_FALSE(m->flags(m->index(1, 1)) & Qt::ItemIsEditable);
  EXPECT_TRUE(m->flags(m->index(0, 1)) & Qt::ItemIsEditable);

  EXPECT_TRUE(m->setData(m->index(0, 1), "0.4", Qt::EditRole));
  EXPECT_EQ(m->index(1, 0).data().toString(), "0.40");  // the mirror cell
  EXPECT_EQ(m->index(1, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(128, 128, 128));
  EXPECT_EQ(m->index(0, 2).data().toString(), "");  // not set
  // 1.5 is refused, so the cell keeps 0.40 and the address label shows the bounds.
  EXPECT_FALSE(m->setData(m->index(0, 1), "1.5", Qt::EditRole));
  EXPECT_EQ(m->index(0, 1).data().toString(), "0.40");
  EXPECT_EQ(m->index(0, 1).data(Qt::ForegroundRole).value<QColor>(), QColor(128, 0, 0));
  EXPECT_EQ(panel->TestWidgets().labDepMxAdress->text(),
            "Invalid value! Must be bigger than -1.0 and smaller than 1.0");

  f.prompt.answers = {};
  // With no answers queued the prompt only shows its message; the grid then moves to (0,2), the
  // first empty cell when rows are read in order, and the hint is cleared.
  panel->TestWidgets().butMxVerify->click();
  EXPECT_EQ(f.prompt.shown.back().text, "Some matrix cells are still not filled or invalid.");
  EXPECT_EQ(panel->TestWidgets().gridDepends->currentIndex(), m->index(0, 2));
  EXPECT_FALSE(panel->TestWidgets().labDepMxAdress->text().startsWith("Invalid value!"));

  // Initialize clears a refused edit's hint too.
  EXPECT_FALSE(m->setData(m->index(0, 1), "1.5", Qt::EditRole));
  ASSERT_TRUE(panel->TestWidgets().labDepMxAdress->text().startsWith("Invalid value!"));
  f.prompt.answers = {TAnswer::Yes};
  // Initialize asks first, and the queued Yes lets it go ahead.
  panel->TestWidgets().butMxInit->click();
  EXPECT_FALSE(panel->TestWidgets().labDepMxAdress->text().startsWith("Invalid value!"));
}

TEST_F(DepPanel, CopulaNameBoxAndSorting) {
  const int clayton = 5;
  // The copula type is picked by its item data through findData, not by its row.
  panel->TestWidgets().cbxBivariateType->setCurrentIndex(
      panel->TestWidgets().cbxBivariateType->findData(clayton));
  // The stored type reaches every node of the tree, a, b and c; d is outside it.
  panel->StoreBivariateType();
  for (const char* n : {"a", "b", "c"}) EXPECT_EQ(GetBivariateType(Node(n)), clayton);
  panel->TestWidgets().cbxBivariateType->setCurrentIndex(0);
  // With the box moved to row 0, ShowBivariateType reselects the stored type.
  panel->ShowBivariateType();
  EXPECT_EQ(panel->TestWidgets().cbxBivariateType->currentData().toInt(), clayton);

  // Renaming: "r" stays "r", another structure's name is refused.
  panel->mitDepRenameClick(TDepEditMode::Name);
  panel->TestWidgets().chkVinesName->lineEdit()->clear();
  QTest::keyClicks(panel->TestWidgets().chkVinesName->lineEdit(), "r");
  EXPECT_EQ(panel->TestWidgets().chkVinesName->currentText(), "r");
  QTest::keyClick(panel->TestWidgets().chkVinesName->lineEdit(), Qt::Key_Return);
  EXPECT_EQ(StructureNames().front(), "r");
  panel->mitDepRenameClick(TDepEditMode::Name);
  panel->TestWidgets().chkVinesName->lineEdit()->setText("ROOT");
  // The change handler is called directly with the refused name; the stored name stays "r" and the
  // tooltip gives the reason.
  panel->chkVinesNameChange("ROOT");
  EXPECT_EQ(StructureNames().front(), "r");
  EXPECT_FALSE(panel->TestWidgets().chkVinesName->toolTip().isEmpty());
  // The mode is reset by hand before the sorts.
  panel->DepEditMode = TDepEditMode::None;

  // Sorts: descending, then directory order.
  panel->OnDepSort(TDepTreeSort::Descending);
  // Descending puts c before b under a; NotSorted brings back the order in which they were
  // attached.
  EXPECT_EQ(Item("a")->child(0), Item("c"));
  EXPECT_TRUE(panel->TestWidgets().mitSortDescending->isChecked());
  panel->OnDepSort(TDepTreeSort::NotSorted);
  EXPECT_EQ(Item("a")->child(0), Item("b"));
}

TEST_F(DepPanel, MenuCommandsCarryTheirShortcuts) {
  QMenu menu;
  // The shortcuts are read once BuildMenu has filled a menu.
  panel->BuildMenu(&menu);
  EXPECT_EQ(panel->TestWidgets().mitDepRename->shortcut(), QKeySequence("F2"));
  EXPECT_EQ(panel->TestWidgets().mitDepSetCorrelation->shortcut(), QKeySequence("F3"));
  EXPECT_EQ(panel->TestWidgets().mitChangeCopulaType->shortcut(), QKeySequence("F4"));
  EXPECT_EQ(panel->TestWidgets().mitInitMatrix->shortcut(), QKeySequence("F8"));
  EXPECT_EQ(panel->TestWidgets().mitVerifyMatrix->shortcut(), QKeySequence("F9"));
  EXPECT_EQ(panel->TestWidgets().mitNewTree->shortcut(), QKeySequence("Ctrl+E"));
  EXPECT_EQ(panel->TestWidgets().mitNext->shortcut(), QKeySequence("Ctrl+T"));
  EXPECT_EQ(panel->TestWidgets().mitSelectAll->shortcut(), QKeySequence("Ctrl+A"));
  // F3 in the tree enters the correlation mode for a node with a parent.
  panel->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(panel.get()));
  panel->Tree().SetCurrent(Item("b"));
  panel->treeDependsChange();
  panel->TestWidgets().treeDepends->setFocus();
  QTest::keyClick(panel->TestWidgets().treeDepends, Qt::Key_F3);
  EXPECT_EQ(panel->DepEditMode, TDepEditMode::Correlation);

  // Tree > Remove Subtree asks, and the latent variable comes with its name.
  panel->Tree().SetCurrent(Item("c"));
  // The latent variable goes under c, the current item.
  panel->TestWidgets().butAddLatent->click();
  ASSERT_NE(Node("LATENT1"), nullptr);
  EXPECT_EQ(ParentOf("LATENT1"), "c");
  panel->Tree().SetCurrent(Item("c"));
  // No to the question leaves the subtree in place, with c still under a.
  f.prompt.answers = {TAnswer::No};
  panel->TestWidgets().mitRemoveSubtree->trigger();
  EXPECT_EQ(f.prompt.shown.back().text, "Are you sure you want to delete the whole subtree?");
  EXPECT_EQ(ParentOf("c"), "a");
  // Select All marks every item, the latent one included.
  panel->TestWidgets().mitSelectAll->trigger();
  EXPECT_TRUE(Item("LATENT1")->isSelected());
}

using DepWindow = test::WindowTest;

TEST_F(DepWindow, TheDependenceMenuReachesThePanel) {
  TFrmTesmiraMain& w = Open();
  for (const char* n : {"a", "b"}) AddVariable(n);
  SyncNodes();
  // With two variables the Dependence menu shows, and its captions are compared in menu order.
  EXPECT_TRUE(w.TestWidgets().mnuDependence->menuAction()->isVisible());
  QStringList captions;
  for (QAction* a : w.TestWidgets().mnuDependence->actions()) captions << a->text();
  // The Run commands add Export (with the belief net) at the end.
  EXPECT_EQ(captions, (QStringList{"&Add New", "Rename...", "Set Correlation...", "Tree", "Vine",
                                   "Next", "Export"}));
  auto* panel = w.findChild<TDependencePanel*>("panDep");
  ASSERT_NE(panel, nullptr);
  // New Tree switches the window to the dependence panel with both variables listed as available.
  panel->TestWidgets().mitNewTree->trigger();
  EXPECT_EQ(w.VisiblePanel(), TPanel::Dependence);
  EXPECT_EQ(panel->TestWidgets().listDepends->topLevelItemCount(), 2);
  // A double-click on a list item adds it to the tree; undo goes through the
  // window's tree.
  panel->TestWidgets().listDepends->topLevelItem(0)->setSelected(true);
  // The handler is called directly; the selected list item becomes the tree's only root.
  panel->listDependsDblClick();
  EXPECT_EQ(panel->TestWidgets().treeDepends->topLevelItemCount(), 1);
  EXPECT_EQ(&w.DependenceTree() == nullptr, false);
  // The window's undo reaches the panel's tree: the node leaves the tree and both are listed
  // again.
  ASSERT_TRUE(w.Workbench().Undo.Undo());
  EXPECT_EQ(panel->TestWidgets().treeDepends->topLevelItemCount(), 0);
  EXPECT_EQ(panel->TestWidgets().listDepends->topLevelItemCount(), 2);
}

// Counts the cells a view asks its model for.
class TCountingProxy : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;
  // mutable because data is const; only display requests are counted, the role a painted cell asks
  // for its text.
  mutable int Requests = 0;
  QVariant data(const QModelIndex& index, int role) const override {
    if (role == Qt::DisplayRole) ++Requests;
    return QIdentityProxyModel::data(index, role);
  }
};

TEST_F(DepWindow, AThousandMatrixMembersOpenAndScroll) {
  for (int k = 0; k < 1000; ++k) AddVariable(std::string("v").append(std::to_string(k)));
  SyncNodes();
  // A panel over a workbench of its own, without the main window.
  PanelUiOwner owner(f);
  TDependencePanel& p = owner.Panel();
  p.resize(800, 600);
  p.show();
  p.NewCorrelationMatrixClick();
  // The engine hangs at most 256 members under a matrix's root; the grid
  // itself is shown over all 1000 nodes.
  EXPECT_EQ(p.TestWidgets().gridModel->rowCount(), 257);
  std::vector<void*> all;
  for (int k = 1; k <= 1000; ++k) all.push_back(Get_TSMObject(k, ObjDependenceNode));
  // The grid asks only for the cells it shows: a window's worth of the
  // million cells, when opened and after a scroll to the far corner.
  TCountingProxy proxy;
  // The proxy sits between the view and the grid's model so every display request is counted;
  // SetMembers then widens the grid to 1000 by 1000.
  proxy.setSourceModel(p.TestWidgets().gridModel);
  p.TestWidgets().gridDepends->setModel(&proxy);
  p.TestWidgets().gridModel->SetMembers(all);
  // grab paints the view off screen, which makes it fetch the cells it shows.
  p.TestWidgets().gridDepends->grab();
  const int open = proxy.Requests;
  ASSERT_EQ(proxy.rowCount(), 1000);
  proxy.Requests = 0;
  p.TestWidgets().gridDepends->scrollTo(proxy.index(999, 999));
  p.TestWidgets().gridDepends->grab();
  const int scroll = proxy.Requests;
  const QSize viewport = p.TestWidgets().gridDepends->viewport()->size();
  // Visible rows plus two for partly shown ones: a 500-pixel viewport with 30-pixel rows gives
  // 500/30 + 2 = 18; max keeps a zero size from dividing.
  const int rows = viewport.height() / std::max(1, p.TestWidgets().gridDepends->rowHeight(0)) + 2;
  const int columns =
      viewport.width() / std::max(1, p.TestWidgets().gridDepends->columnWidth(0)) + 2;
  std::printf("matrix of 1000: %d cells asked when opened, %d after a scroll (%d x %d shown)\n",
              open, scroll, rows, columns);
  EXPECT_GT(scroll, 0);
  // The bound allows four requests per visible cell, far fewer than the million cells of the grid.
  EXPECT_LE(open, 4 * rows * columns);
  EXPECT_LE(scroll, 4 * rows * columns);
  // The grid gets its own model back before the local proxy is destroyed.
  p.TestWidgets().gridDepends->setModel(p.TestWidgets().gridModel);
}

TEST_F(DepWindow, TreeSortRoundTripsThroughTheSettingsFile) {
  auto panelOf = [](TFrmTesmiraMain& w) { return w.findChild<TDependencePanel*>("panDep"); };
  EXPECT_EQ(panelOf(Open())->DepTreeSort,
            TDepTreeSort::NotSorted);  // not sorted without a stored order
  // Stored as 0 ascending, 1 descending, 2 not sorted, and read back so.
  auto choice = [](TDependencePanel* p, int stored) {
    return stored == 0   ? p->TestWidgets().mitSortAscending
           : stored == 1 ? p->TestWidgets().mitSortDescending
                         : p->TestWidgets().mitNotSorted;
  };
  for (int stored : {0, 1, 2}) {
    SCOPED_TRACE(stored);
    choice(panelOf(*win), stored)->trigger();
    // Destroying the window writes its settings; the default of -1 makes a missing key fail the
    // check.
    win.reset();
    EXPECT_EQ(common::TIniFile(settings.toStdString()).ReadInteger("DepWindow", "TreeSort", -1),
              stored);
    // A new window reads the order back; UpdateMenuItems has to run before the matching item shows
    // as checked.
    TDependencePanel* again = panelOf(Open());
    EXPECT_EQ(static_cast<int>(again->DepTreeSort), stored);
    again->UpdateMenuItems();
    EXPECT_TRUE(choice(again, stored)->isChecked());
  }
}

TEST_F(DepPanel, ListedNameAndNextSelectTheStructure) {
  AddVariable("e");
  SyncNodes();
  // e under d makes a second structure with root d, so the name box lists two.
  ASSERT_TRUE(Attach("e", "d"));
  panel->FillDependenceView();
  ASSERT_EQ(panel->TestWidgets().chkVinesName->count(), 2);
  const QString second = panel->TestWidgets().chkVinesName->itemText(1);
  // The name is given in lower case; the structure is still found, and the box shows its stored
  // spelling.
  panel->chkVinesNameChange(second.toLower());
  EXPECT_EQ(GetCurrentDependenceStructureRoot(), Node("d"));
  EXPECT_EQ(panel->TestWidgets().chkVinesName->currentText(), second);
  // Next moves from d's structure back to a's, which shows as a tree.
  panel->NextVineClick();
  EXPECT_EQ(GetCurrentDependenceStructureRoot(), Node("a"));
  EXPECT_TRUE(panel->TestWidgets().chkDepTree->isChecked());
}

TEST_F(DepPanel, DeleteKeyRemovesTheNodeOrTheSubtree) {
  panel->Tree().SetCurrent(Item("b"));
  // Delete on b, which is not the first item, detaches only b, and b joins d in the list.
  QTest::keyClick(panel->TestWidgets().treeDepends, Qt::Key_Delete);
  EXPECT_EQ(ParentOf("b"), "");
  EXPECT_EQ(panel->TestWidgets().listDepends->topLevelItemCount(), 2);
  // On the first item the whole subtree goes, after the question.
  panel->Tree().SetCurrent(Item("a"));
  // On a, the first item, the question comes before the whole tree goes.
  QTest::keyClick(panel->TestWidgets().treeDepends, Qt::Key_Delete);
  EXPECT_EQ(f.prompt.shown.back().text, "Are you sure you want to delete the whole subtree?");
  EXPECT_EQ(panel->TestWidgets().treeDepends->topLevelItemCount(), 0);
}

}  // namespace
}  // namespace tesmira::wb
