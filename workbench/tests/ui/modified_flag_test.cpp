// The model's modified flag as a user meets it: a changed option that the
// model file stores, and undo and redo with their shortcuts, make the model
// differ from its file, so Save is offered and leaving asks.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include "dependence_panel.h"
#include "model_helpers.h"
#include "options_dialog.h"
#include "tesmira/model_files.h"
#include "window_fixture.h"

namespace tesmira::wb::test {
namespace {

const char* const kSaveQuestion =
    "The contents of the model file m.tsm has been changed. Do you want to save the file?";

class ModifiedFlagTest : public WindowTest {
 protected:
  // The window shown and active on a saved model of two variables.
  TFrmTesmiraMain& OpenModel() {
    model = WriteModel("m.tsm", {"a", "b"});
    EXPECT_TRUE(OpenActive());
    win->OpenGivenFile(model);
    EXPECT_FALSE(win->Workbench().Modified);
    return *win;
  }
  // Whether File > Open asked to save the model first (the question is
  // cancelled, so nothing else happens).
  bool OpenAsksToSave() {
    f.prompt.shown.clear();
    f.prompt.answers = {TAnswer::Cancel};
    win->OpenClick();
    f.prompt.answers.clear();
    for (const std::string& t : f.prompt.Texts())
      if (t == kSaveQuestion) return true;
    return false;
  }
  // A shortcut typed into the focused control.
  void Keys(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    if (!win->isActiveWindow()) {  // back from a dialog
      win->activateWindow();
      EXPECT_TRUE(QTest::qWaitForWindowActive(win.get()));
    }
    QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : win.get();
    QTest::keyClick(focus, key, modifiers);
  }

  // The toolbar's Save button (in the dependence tree Ctrl+S selects a
  // subtree).
  void ClickSave() {
    QTest::mouseClick(win->TestWidgets().tbMain->widgetForAction(win->TestWidgets().toolSave),
                      Qt::LeftButton);
  }

  std::string model;
};

TEST_F(ModifiedFlagTest, AChangedQuantileOptionIsAChangeOfTheModel) {
  // The display settings are the program's: whatever an earlier test left
  // there, this one starts from what Open gives and leaves them as found.
  const TDisplaySettings found = CurrentDisplaySettings();
  TFrmTesmiraMain& w = OpenModel();
  const int stored = CurrentDisplaySettings().quantperdistrib;
  const int changed = stored == 2 ? 1 : 2;
  EXPECT_FALSE(w.TestWidgets().toolSave->isEnabled());
  auto accept = [&](int quantiles) {
    QTimer::singleShot(0, [quantiles] {
      auto* o = qobject_cast<TFrmOptions*>(QApplication::activeModalWidget());
      ASSERT_NE(o, nullptr);
      o->cbxQuantiles->setCurrentIndex(quantiles);
      QTest::mouseClick(o->butOK, Qt::LeftButton);
    });
    w.TestWidgets().mitOptions->trigger();
  };
  // Accepting the stored value changes nothing.
  accept(stored);
  EXPECT_FALSE(w.Workbench().Modified);
  accept(changed);
  EXPECT_TRUE(w.Workbench().Modified);
  EXPECT_TRUE(w.TestWidgets().toolSave->isEnabled());
  EXPECT_TRUE(OpenAsksToSave());

  Keys(Qt::Key_S, Qt::ControlModifier);
  EXPECT_FALSE(w.Workbench().Modified);
  // The file keeps the value: it comes back whatever the program had.
  TDisplaySettings other = CurrentDisplaySettings();
  other.quantperdistrib = stored;
  SetCurrentDisplaySettings(other);
  Init_data();
  const bool opened = LoadTSMFile(model.c_str(), TsmOpen) > 0;
  const int reopened = CurrentDisplaySettings().quantperdistrib;
  SetCurrentDisplaySettings(found);
  ASSERT_TRUE(opened);
  EXPECT_EQ(reopened, changed);
}

// Ctrl+Z and Ctrl+Shift+Z work right after a dependence edit, with the Edit
// menu never opened; an undo after Save makes the model differ from its file.
TEST_F(ModifiedFlagTest, UndoAndRedoShortcutsAfterADependenceEditAndAfterSave) {
  TFrmTesmiraMain& w = OpenModel();
  auto* panel = w.findChild<TDependencePanel*>("panDep");
  ASSERT_NE(panel, nullptr);
  panel->TestWidgets().mitNewTree->trigger();
  ASSERT_EQ(panel->TestWidgets().listDepends->topLevelItemCount(), 2);
  panel->TestWidgets().listDepends->topLevelItem(0)->setSelected(true);
  panel->listDependsDblClick();
  ASSERT_EQ(panel->TestWidgets().treeDepends->topLevelItemCount(), 1);
  panel->TestWidgets().treeDepends->setFocus();
  Keys(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(panel->TestWidgets().treeDepends->topLevelItemCount(), 0);
  Keys(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_EQ(panel->TestWidgets().treeDepends->topLevelItemCount(), 1);

  ClickSave();
  ASSERT_FALSE(w.Workbench().Modified);
  EXPECT_FALSE(OpenAsksToSave());

  panel->TestWidgets().treeDepends->setFocus();
  Keys(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(panel->TestWidgets().treeDepends->topLevelItemCount(), 0);
  EXPECT_TRUE(w.Workbench().Modified);
  EXPECT_TRUE(w.TestWidgets().toolSave->isEnabled());
  EXPECT_TRUE(OpenAsksToSave());

  // Saved again, then redone: modified once more.
  ClickSave();
  ASSERT_FALSE(w.Workbench().Modified);
  panel->TestWidgets().treeDepends->setFocus();
  Keys(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(panel->TestWidgets().treeDepends->topLevelItemCount(), 1);
  EXPECT_TRUE(w.Workbench().Modified);
}

}  // namespace
}  // namespace tesmira::wb::test
