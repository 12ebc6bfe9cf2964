// The button bar under the variable and formula editors: its commands and
// which button of each shared place the shown editor offers.
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <filesystem>

#include "buttons_bar.h"
#include "formula_frame.h"
#include "tesmira/model_files.h"
#include "variable_frame.h"
#include "window_fixture.h"

namespace tesmira::wb::test {
namespace {

class ButtonsBarTest : public WindowTest {
 protected:
  // A model of its own variables and formulas that links a file of one
  // variable and one formula beside it in folder (ending in "/"); the
  // variable panel is shown.
  TFrmTesmiraMain& OpenLinkingModel(const std::string& folder = "") {
    if (!folder.empty()) std::filesystem::create_directories(Path(folder));
    const std::string linked = WriteModel(folder + "ext.tsm", {"ext_a"}, {{"ext_f", "ext_a*2"}});
    const std::string own = WriteModel(folder + "m2.tsm", {"a", "b"}, {{"f", "a+b"}});
    auto& w = Open();
    w.show();
    w.OpenGivenFile(own);
    f.chooser.openAnswers = {{linked}};
    w.LinkOrMergeClick(true);
    w.ChangePanel(TPanel::Variables);
    bar = qobject_cast<TButtonsBar*>(w.TestWidgets().formButtonsBar);
    return w;
  }
  // The visible buttons of the shared places and of the commands.
  QStringList Shown() const {
    QStringList shown;
    for (QPushButton* b :
         {bar->TestWidgets().butBack, bar->TestWidgets().butEdit, bar->TestWidgets().butMerge,
          bar->TestWidgets().butDefault, bar->TestWidgets().butAdd, bar->TestWidgets().butDel})
      if (b->isVisible()) shown << b->text() + (b->isEnabled() ? "" : " (off)");
    return shown;
  }

  TButtonsBar* bar = nullptr;
};

TEST_F(ButtonsBarTest, SharedPlacesFollowTheShownObject) {
  auto& w = OpenLinkingModel();
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(GetLinkedFilesNumber(), 1);
  const struct {
    TPanel panel;
    const char* name;
    QStringList shown;
  } cases[] = {
      {TPanel::Variables, "a", {"&Reset", "&Add", "&Delete"}},
      {TPanel::Variables, "ext_a", {"&Edit", "&Merge", "&Add", "&Delete (off)"}},
      {TPanel::Formulas, "f", {"&Add", "&Delete"}},
      {TPanel::Formulas, "ext_f", {"&Edit", "&Merge", "&Add", "&Delete (off)"}},
  };
  for (const auto& c : cases) {
    w.ChangePanel(c.panel);
    ClickRow(c.panel == TPanel::Variables ? w.TestWidgets().listVar : w.TestWidgets().listFor,
             c.name);
    EXPECT_EQ(Shown(), c.shown) << c.name;
  }
}

// Edit opens the linked file that holds the object, after Yes to saving
// the changed model, whatever letters the folder's name holds; Back returns.
TEST_F(ButtonsBarTest, EditOpensTheLinkedFileInAnyFolder) {
  for (const std::string folder :
       {"", "Mod\u00e8le d'\u00e9t\u00e9 \u03a9/", "\u6a21\u578b \u0444/"}) {
    SCOPED_TRACE(folder);
    auto& w = OpenLinkingModel(folder);
    ASSERT_TRUE(w.Workbench().Modified);
    f.prompt.shown.clear();
    f.prompt.answers = {TAnswer::Yes};
    ClickRow(w.TestWidgets().listVar, "ext_a");
    const QModelIndex row = w.TestWidgets().listVar->selectionModel()->selectedRows().value(0);
    EXPECT_EQ(row.siblingAtColumn(4).data().toString().toStdString(), "ext.tsm");
    QTest::mouseClick(bar->TestWidgets().butEdit, Qt::LeftButton);
    EXPECT_EQ(w.Workbench().CurrentFileName, Path(folder + "ext.tsm"))
        << testing::PrintToString(f.prompt.Texts());
    EXPECT_EQ(Shown(), QStringList({"&Back", "&Reset", "&Add", "&Delete"}));
    QTest::mouseClick(bar->TestWidgets().butBack, Qt::LeftButton);
    EXPECT_EQ(w.Workbench().CurrentFileName, Path(folder + "m2.tsm"));
    EXPECT_EQ(GetLinkedFilesNumber(), 1);
  }
}

TEST_F(ButtonsBarTest, AddDeleteMergeAndResetAct) {
  auto& w = OpenLinkingModel();
  auto* frame = w.findChild<TRandomVariablesForm*>();
  ASSERT_NE(frame, nullptr);
  const int variables = Get_TSMObjectsNumber(ObjRandomVariable);

  // Add: a new variable, its name edit focused; Delete takes it again.
  QTest::mouseClick(bar->TestWidgets().butAdd, Qt::LeftButton);
  EXPECT_EQ(Get_TSMObjectsNumber(ObjRandomVariable), variables + 1);
  EXPECT_EQ(w.focusWidget(), frame->TestWidgets().edVarName);
  QTest::mouseClick(bar->TestWidgets().butDel, Qt::LeftButton);
  EXPECT_EQ(Get_TSMObjectsNumber(ObjRandomVariable), variables);

  // Reset: the type's default parameters and no description.
  ClickRow(w.TestWidgets().listVar, "a");
  frame->TestWidgets().memVarDescription->setText("kept?");
  emit frame->TestWidgets().memVarDescription->editingFinished();
  QTest::mouseClick(bar->TestWidgets().butDefault, Qt::LeftButton);
  EXPECT_EQ(frame->TestWidgets().memVarDescription->text(), "");

  // Merge: the linked variable becomes the model's own.
  ClickRow(w.TestWidgets().listVar, "ext_a");
  const int row = w.TestWidgets().listVar->selectionModel()->selectedRows().front().row();
  ASSERT_GT(IsLinkedTSMObject(row + 1, ObjRandomVariable), 0);
  QTest::mouseClick(bar->TestWidgets().butMerge, Qt::LeftButton);
  EXPECT_EQ(IsLinkedTSMObject(row + 1, ObjRandomVariable), 0);

  // Add on the formula panel focuses the formula text.
  w.ChangePanel(TPanel::Formulas);
  auto* formulas = w.findChild<TFormula*>();
  ASSERT_NE(formulas, nullptr);
  const int count = Get_TSMObjectsNumber(ObjFormula);
  QTest::mouseClick(bar->TestWidgets().butAdd, Qt::LeftButton);
  EXPECT_EQ(Get_TSMObjectsNumber(ObjFormula), count + 1);
  EXPECT_EQ(w.focusWidget(), formulas->TestWidgets().richFormula);
}

}  // namespace
}  // namespace tesmira::wb::test
