// The variable frame built against fake roles, without a main window: what
// it shows comes from the lists' rows and signals, what it offers the bar
// from the commands' last jump, and where the focus went decides whether a
// refused cell is worth a warning.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSplitter>
#include <QTest>
#include <QVBoxLayout>
#include <cstring>

#include "fake_roles.h"
#include "tesmira/distributions.h"
#include "tesmira/model.h"
#include "tesmira/model_files.h"
#include "tesmira/objects.h"
#include "tesmira/short_string.h"
#include "test_application.h"
#include "variable_frame.h"

namespace tesmira::wb::test {
namespace {

class VariableFrameAlone : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApplication();
    ASSERT_TRUE(Init_data());
    AddNormalVariables({"x", "y"});
    if (HasFatalFailure()) return;
    host = std::make_unique<FakeRoles>();
    host->panel = TPanel::Variables;
    host->rowKind = ObjRandomVariable;
    auto* box = new QVBoxLayout(host.get());
    place = new QSplitter(host.get());
    box->addWidget(place);
    frame = new TRandomVariablesForm({*host, *host, *host, *host}, *place);
  }
  void TearDown() override {
    host.reset();
    End_data();
  }
  void Select(std::vector<int> rows) { host->Select(TObjectList::Variables, rows); }
  const TVariableFrameWidgets& Widgets() const { return frame->TestWidgets(); }

  std::unique_ptr<FakeRoles> host;
  QSplitter* place = nullptr;
  TRandomVariablesForm* frame = nullptr;
};

TEST_F(VariableFrameAlone, ShowsTheListsSelectionAndJoinsItsPlace) {
  EXPECT_EQ(place->indexOf(frame), 0);
  EXPECT_FALSE(frame->isEnabled());  // nothing selected yet
  Select({1});
  EXPECT_TRUE(frame->isEnabled());
  EXPECT_EQ(Widgets().edVarName->text(), "y");
  EXPECT_EQ(Widgets().lab7of9->text(), "2 of 2 total");
  // Another list's change is not the frame's.
  host->selected = {0};
  emit host->signals_.SelectionChanged(TObjectList::Formulas);
  EXPECT_EQ(Widgets().edVarName->text(), "y");
  // Rows read again from the model are shown again.
  emit host->signals_.RowsReset(TObjectList::Variables);
  EXPECT_EQ(Widgets().edVarName->text(), "x");
}

TEST_F(VariableFrameAlone, OffersTheBarItsButtonsAndSendsCommandsToTheRoles) {
  QSignalSpy offers(frame, &TRandomVariablesForm::BarButtonsChanged);
  host->jumped = true;
  host->jump.TargetKind = ObjRandomVariable;
  host->jump.TargetName = "X";  // a jump's target is found whatever its case
  Select({0});
  ASSERT_GE(offers.count(), 1);
  EXPECT_TRUE(frame->BarButtons.Back);
  EXPECT_TRUE(frame->BarButtons.Reset);
  Select({1});
  EXPECT_FALSE(frame->BarButtons.Back);
  Select({0, 1});
  EXPECT_FALSE(frame->BarButtons.Reset);  // Reset is one variable's

  Select({0});
  host->commands.clear();
  frame->ResetEditor();  // as the bar's Reset asks
  EXPECT_EQ(host->commands, std::vector<std::string>{"repaint"});
}

// A cell typed wrong and left: the frame warns, unless the focus went to the
// bar's Delete button (the variable is going) or stayed inside the frame.
TEST_F(VariableFrameAlone, ARefusedCellWarnsByWhereTheFocusWent) {
  auto* deleteButton = new QPushButton("Delete", host.get());
  auto* elsewhere = new QPushButton("Elsewhere", host.get());
  host->layout()->addWidget(deleteButton);
  host->layout()->addWidget(elsewhere);
  host->deleteButton = deleteButton;
  host->resize(900, 700);
  host->show();
  host->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
  Select({0});
  const struct {
    QWidget* to;
    bool warned;
  } cases[] = {{deleteButton, false}, {elsewhere, true}, {Widgets().cells[0][1], false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.to->objectName().toStdString() + " " + c.to->metaObject()->className());
    host->f.prompt.shown.clear();
    QLineEdit* cell = Widgets().cells[0][0];
    cell->setFocus();
    cell->selectAll();
    QTest::keyClicks(cell, "abc");
    c.to->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(host->f.prompt.shown.size(), c.warned ? 1u : 0u);
    if (c.warned) {
      EXPECT_EQ(host->f.prompt.shown[0].text,
                "The data for the variable \"x\" in the Parameters column is invalid and will be "
                "ignored!");
    }
  }
}

}  // namespace
}  // namespace tesmira::wb::test
