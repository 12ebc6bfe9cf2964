// The formula frame built against fake roles, without a main window: what it
// shows comes from the lists' rows and signals, and its commands go to the
// roles it was handed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSplitter>
#include <QTest>
#include <cstring>

#include "fake_roles.h"
#include "formula_frame.h"
#include "tesmira/model.h"
#include "tesmira/model_files.h"
#include "tesmira/objects.h"
#include "tesmira/short_string.h"
#include "test_application.h"

namespace tesmira::wb::test {
namespace {

// Each case gets fresh model data with two formulas, f and g, and one FakeRoles host that plays
// all five roles the frame is built with. The frame sits in a splitter owned by the host.
class FormulaFrameAlone : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApplication();
    // Init_data must succeed before any object is created; End_data in TearDown pairs with it.
    ASSERT_TRUE(Init_data());
    for (const char* name : {"f", "g"}) {
      TUdf udf;
      // Zeroed so that every field except the name starts empty.
      std::memset(&udf, 0, sizeof udf);
      SetShortString(udf.name, name);
      // A result of zero or less fails the setup.
      ASSERT_GT(Create_TSMObject(ObjFormula, &udf), 0);
    }
    host = std::make_unique<FakeRoles>();
    host->panel = TPanel::Formulas;
    place = new QSplitter(host.get());
    frame = new TFormula({*host, *host, *host, *host, *host}, *place);
  }
  void TearDown() override {
    // The host goes first, and the splitter and frame with it, before End_data drops the model
    // data they show.
    host.reset();
    End_data();
  }
  // Marks the given rows of the formulas list as selected through the fake host.
  void Select(std::vector<int> rows) { host->Select(TObjectList::Formulas, rows); }

  std::unique_ptr<FakeRoles> host;
  QSplitter* place = nullptr;
  TFormula* frame = nullptr;
};

TEST_F(FormulaFrameAlone, ShowsTheListsSelectionAndJoinsItsPlace) {
  EXPECT_EQ(place->indexOf(frame), 0);
  EXPECT_FALSE(frame->isEnabled());  // nothing selected yet
  Select({1});
  EXPECT_TRUE(frame->isEnabled());
  EXPECT_EQ(frame->TestWidgets().edForName->text(), "g");
  // Row 1 is the second of the two formulas, hence "2 of 2 total".
  EXPECT_EQ(frame->TestWidgets().lab7of9->text(), "2 of 2 total");
  // Another list's change is not the frame's.
  host->selected = {0};
  // The host's selection now reads row 0, but the signal names the variables list, so the frame
  // keeps showing g.
  emit host->signals_.SelectionChanged(TObjectList::Variables);
  EXPECT_EQ(frame->TestWidgets().edForName->text(), "g");
}

TEST_F(FormulaFrameAlone, TellsTheBarOfItsButtonsAndSendsCommandsToTheRoles) {
  QSignalSpy offers(frame, &TFormula::BarButtonsChanged);
  // A stored jump whose target is formula f makes the frame offer Back while f is selected;
  // selecting g withdraws it.
  host->jumped = true;
  host->jump.TargetKind = ObjFormula;
  host->jump.TargetName = "f";
  Select({0});
  ASSERT_GE(offers.count(), 1);
  EXPECT_TRUE(frame->BarButtons.Back);
  EXPECT_TRUE(frame->BarButtons.Delete);
  Select({1});
  EXPECT_FALSE(frame->BarButtons.Back);

  QTest::mouseClick(frame->TestWidgets().butVerifyAll, Qt::LeftButton);
  EXPECT_EQ(host->commands, std::vector<std::string>{"verify all"});
}

}  // namespace
}  // namespace tesmira::wb::test
