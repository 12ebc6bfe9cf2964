// The conversions and vine commands from the main window: menus, pop-up
// keys and buttons, and a conversion cancelled from the progress window.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QtTest/QTest>

#include "dependence_fill.h"
#include "dependence_panel.h"
#include "pairing_choices.h"
#include "small_dialogs.h"
#include "window_fixture.h"

namespace tesmira::wb {
namespace {

// Fixture for the vine commands: each test starts with an active model opened, and the helpers
// build a four-node D-vine, open the dependence panel in vine mode and read a menu's captions or
// submenus.
class VineCommands : public test::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    // A fatal failure here makes gtest skip the test body, so no test runs against a window
    // without an active model.
    ASSERT_TRUE(OpenActive());
  }
  // The dependence panel in vine mode, after the model was built.
  TDependencePanel* ShowPanel() {
    // The panel is switched to before it is fetched, so the panel returned is the one on show.
    win->ChangePanel(TPanel::Dependence);
    TDependencePanel* panel = win->DependencePanel();
    // click() goes through the box's clicked signal, as a user's click would, rather than setting
    // its state quietly.
    panel->TestWidgets().chkDepVines->click();
    return panel;
  }
  // A D-vine a-b-c-d with every level set.
  void DVineOfFour() {
    for (const char* n : {"a", "b", "c", "d"}) AddVariable(n);
    // The new variables get their nodes here; Attach needs those nodes to exist.
    SyncNodes();
    ASSERT_TRUE(Attach("b", "a"));
    ASSERT_TRUE(Attach("c", "b"));
    ASSERT_TRUE(Attach("d", "c"));
    // With a as root and the chain a-b-c-d, the structure can then be typed as a D-vine; the call
    // reports 1 on success.
    SetCurrentDependenceStructureRoot(Node("a"), nullptr);
    ASSERT_EQ(SetDependenceType(nullptr, DepDVine), 1);
    for (const char* n : {"a", "b", "c"})
      for (int level = 1; level <= 3; ++level) Vine_SetCorrValue(Node(n), level, 0.1 * level);
    // Three filled levels make the vine count as transcended up to level 3.
    ASSERT_EQ(Vine_IsTranscended(), 3);
  }
  // Separators are left out, so the list holds only the captions, in menu order.
  static QStringList Captions(QMenu* menu) {
    QStringList c;
    for (QAction* a : menu->actions())
      if (!a->isSeparator()) c << a->text();
    return c;
  }
  // The caption must match exactly, mnemonic ampersand included ("&Add New"); a miss gives
  // nullptr, which the callers assert against.
  static QMenu* Submenu(QMenu* menu, const QString& caption) {
    for (QAction* a : menu->actions())
      if (a->text() == caption) return a->menu();
    return nullptr;
  }
};

TEST_F(VineCommands, MenusKeysAndButtonsReachTheCommands) {
  DVineOfFour();
  TDependencePanel* panel = ShowPanel();
  EXPECT_EQ(panel->TestWidgets().chkVinesType->currentIndex(), 2);
  EXPECT_FALSE(panel->TestWidgets().ShowMatrixCheckBox->isChecked());

  QMenu* addNew = Submenu(win->TestWidgets().mnuDependence, "&Add New");
  ASSERT_NE(addNew, nullptr);
  EXPECT_TRUE(Captions(addNew).contains("Canonical Vine"));
  EXPECT_TRUE(Captions(addNew).contains("D-vine"));
  QMenu* vine = Submenu(win->TestWidgets().mnuDependence, "Vine");
  ASSERT_NE(vine, nullptr);
  // The Vine menu's items are refreshed before their captions are read.
  panel->UpdateMenuItems();
  EXPECT_EQ(Captions(vine), (QStringList{"Transcend", "Erase", "Next"}));
  EXPECT_TRUE(vine->menuAction()->isVisible());
  EXPECT_EQ(panel->TestWidgets().mitNext->shortcut(), QKeySequence("Ctrl+T"));
  const struct {
    QAction* action;
    const char* caption;
    const char* key;
  } popup[] = {{panel->TestWidgets().mitCorrMatrixView, "Corr. Matrix View...", "F5"},
               {panel->TestWidgets().mitTranscend, "Transcend...", "F6"},
               {panel->TestWidgets().mitErase, "Erase...", "F7"}};
  for (const auto& p : popup) {
    EXPECT_EQ(p.action->text(), p.caption);
    EXPECT_EQ(p.action->shortcut(), QKeySequence(p.key));
    EXPECT_TRUE(panel->TestWidgets().popDepTree->actions().contains(p.action)) << p.caption;
  }
  // A transcended vine: Erase, not Transcend.
  EXPECT_TRUE(panel->TestWidgets().butVineErase->isEnabled());
  EXPECT_FALSE(panel->TestWidgets().butVineTranscend->isEnabled());
  EXPECT_TRUE(panel->TestWidgets().EraseVine->isEnabled());
  EXPECT_EQ(panel->TestWidgets().EraseVine->text(), "Erase");

  // F5: the D-vine shown as a matrix; the box again: the D-vine swapped back.
  const double top = Vine_GetCorrValue(Node("a"), 3);
  // The F-keys are sent to a widget inside the panel, so the panel's shortcuts receive them.
  panel->TestWidgets().edtDepRank->setFocus();
  QTest::keyClick(panel->TestWidgets().edtDepRank, Qt::Key_F5);
  EXPECT_EQ(GetDependenceType(nullptr), DepCorrelationMatrix);
  EXPECT_TRUE(panel->TestWidgets().ShowMatrixCheckBox->isChecked());
  EXPECT_TRUE(panel->TestWidgets().panDepMx->isVisible());
  panel->UpdateMenuItems();
  EXPECT_EQ(panel->TestWidgets().EraseVine->text(), "Erase matrix");
  ASSERT_TRUE(panel->TestWidgets().ShowMatrixCheckBox->isEnabled());
  // A real mouse click near the box's left edge, mid-height, so the swap runs through the box's
  // own handling.
  QTest::mouseClick(panel->TestWidgets().ShowMatrixCheckBox, Qt::LeftButton, {},
                    QPoint(4, panel->TestWidgets().ShowMatrixCheckBox->height() / 2));
  EXPECT_EQ(GetDependenceType(nullptr), DepDVine);
  EXPECT_FALSE(panel->TestWidgets().ShowMatrixCheckBox->isChecked());
  EXPECT_DOUBLE_EQ(Vine_GetCorrValue(Node("a"), 3), top);

  // F7 asks; the Erase button too; Yes leaves the first tree.
  f.prompt.answers = {TAnswer::No};
  QTest::keyClick(panel->TestWidgets().edtDepRank, Qt::Key_F7);
  EXPECT_EQ(f.prompt.shown.back().text, "Are you sure you want to delete the transended levels?");
  panel->TestWidgets().butVineErase->click();
  EXPECT_EQ(Vine_IsTranscended(), 1);
  // Now Transcend is offered: F6 builds the top tree again.
  panel->UpdateMenuItems();
  ASSERT_TRUE(panel->TestWidgets().TranscendVine->isEnabled());
  ASSERT_TRUE(panel->TestWidgets().butVineTranscend->isEnabled());
  QTest::keyClick(panel->TestWidgets().edtDepRank, Qt::Key_F6);
  EXPECT_EQ(Vine_IsTranscended(), 3);
  // Vine > Erase, and Vine > Transcend.
  panel->TestWidgets().EraseVine->trigger();
  EXPECT_EQ(Vine_IsTranscended(), 1);
  panel->UpdateMenuItems();
  panel->TestWidgets().TranscendVine->trigger();
  EXPECT_EQ(Vine_IsTranscended(), 3);

  // The type combo converts; "Add New" forgets the structure kept for the way back.
  panel->TestWidgets().chkVinesType->setCurrentIndex(1);
  // setCurrentIndex does not emit activated, which Qt sends only for user choices, so it is
  // emitted here by hand.
  emit panel->TestWidgets().chkVinesType->activated(1);
  EXPECT_EQ(GetDependenceType(nullptr), DepCanonicalVine);
  // DVine here records the structure kept for the way back from the canonical vine.
  EXPECT_EQ(win->Workbench().StructureSwapState, TStructureSwap::DVine);
  ASSERT_TRUE(panel->TestWidgets().AddNewVineButton->isVisible());
  panel->TestWidgets().AddNewVineButton->click();
  EXPECT_EQ(win->Workbench().StructureSwapState, TStructureSwap::None);

  // Add New > Canonical Vine: an empty canonical vine in vine mode.
  panel->TestWidgets().mitNewCanonicalVine->trigger();
  EXPECT_EQ(panel->TestWidgets().chkVinesType->currentIndex(), 1);
  EXPECT_EQ(GetDependenceType(nullptr), DepCanonicalVine);

  // Add New > D-vine: an empty D-vine in vine mode.
  panel->TestWidgets().mitNewDvine->trigger();
  EXPECT_TRUE(panel->TestWidgets().chkDepVines->isChecked());
  EXPECT_EQ(panel->TestWidgets().chkVinesType->currentIndex(), 2);
  EXPECT_EQ(GetCurrentDependenceStructureRoot(), nullptr);
  EXPECT_EQ(GetDependenceType(nullptr), DepDVine);
  EXPECT_EQ(win->Workbench().StructureSwapState, TStructureSwap::None);
}

// "Add New" needs something to build from: a free node or a structure's root.
TEST_F(VineCommands, AddNewWaitsForANodeToBuildFrom) {
  TDependencePanel* panel = ShowPanel();
  panel->UpdateMenuItems();
  emit win->TestWidgets().mnuDependence->aboutToShow();
  EXPECT_FALSE(panel->TestWidgets().AddNewVineButton->isEnabled());
  EXPECT_FALSE(panel->TestWidgets().mitNewDvine->isEnabled());
  AddVariable("a");
  SyncNodes();
  panel->UpdateMenuItems();
  emit win->TestWidgets().mnuDependence->aboutToShow();
  EXPECT_TRUE(panel->TestWidgets().AddNewVineButton->isEnabled());
  EXPECT_TRUE(panel->TestWidgets().mitNewDvine->isEnabled());
}

TEST_F(VineCommands, CancelFromTheProgressWindowChangesNothing) {
  // v1 to v31, each pair set to 0.2, gives 31 * 30 / 2 = 465 cells to check after the cancel.
  for (int k = 1; k <= 31; ++k) AddVariable(std::string("v").append(std::to_string(k)));
  SyncNodes();
  SetDependenceType(nullptr, DepCorrelationMatrix);
  AddAllNodesToStructure();
  const std::vector<void*> m = MatrixMembers();
  ASSERT_EQ(m.size(), 31u);
  for (std::size_t i = 0; i < m.size(); ++i)
    for (std::size_t j = i + 1; j < m.size(); ++j) CMatrix_SetCell(m[i], m[j], 0.2);
  TDependencePanel* panel = ShowPanel();
  ASSERT_TRUE(panel->TestWidgets().ShowMatrixCheckBox->isChecked());
  AddPairingChoice(win->Workbench(), 1, 1, 1);
  // Cleared so the check below shows that the cancelled conversion marked nothing as modified.
  win->Workbench().Modified = false;

  bool hiddenMeanwhile = false;
  QString caption;
  // Runs once the event loop turns, while the conversion started below waits on its progress
  // window. An ASSERT inside the lambda leaves only the lambda.
  QTimer::singleShot(0, [&] {
    TVineToMatrixModal* t = panel->ConversionPanel().Transform;
    ASSERT_NE(t, nullptr);
    // During the conversion the main window should be hidden, with the progress window showing in
    // its place.
    hiddenMeanwhile = !win->isVisible() && t->isVisible();
    caption = t->windowTitle();
    t->CancelButton->click();
  });
  panel->TestWidgets().chkVinesType->setCurrentIndex(2);
  // Index 2 asks for a D-vine, converting the matrix shown above.
  emit panel->TestWidgets().chkVinesType->activated(2);

  EXPECT_TRUE(hiddenMeanwhile);
  EXPECT_EQ(caption, "Transform in progress, please wait...");
  EXPECT_TRUE(win->isVisible());
  EXPECT_FALSE(panel->ConversionPanel().Transform->isVisible());
  EXPECT_EQ(GetDependenceType(nullptr), DepCorrelationMatrix);
  // After the cancel every one of the 465 cells still holds 0.2, within 1e-6.
  for (std::size_t i = 0; i < m.size(); ++i)
    for (std::size_t j = i + 1; j < m.size(); ++j)
      ASSERT_NEAR(CMatrix_GetCell(m[i], m[j]), 0.2, 1e-6);
  EXPECT_TRUE(win->Workbench().Undo.CanUndo());
  EXPECT_FALSE(win->Workbench().Modified);
  EXPECT_TRUE(panel->TestWidgets().ShowMatrixCheckBox->isChecked());
  // The combo is back at index 0, not at the 2 chosen above.
  EXPECT_EQ(panel->TestWidgets().chkVinesType->currentIndex(), 0);
  // A cancel shows no prompt of any kind.
  EXPECT_TRUE(f.prompt.shown.empty());
}

}  // namespace
}  // namespace tesmira::wb
