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

#include "fakes.h"
#include "formula_frame.h"
#include "hand_over_windows.h"
#include "host_commands.h"
#include "host_lists.h"
#include "host_window.h"
#include "tesmira/model.h"
#include "tesmira/model_files.h"
#include "tesmira/objects.h"
#include "tesmira/short_string.h"
#include "test_application.h"

namespace tesmira::wb::test {
namespace {

// The roles the formula frame uses, played by a plain widget.
class FakeFrameHost : public QWidget,
                      public IHostWindow,
                      public IObjectLists,
                      public IListCommands {
 public:
  FakeWorkbench f;
  TWorkbenchSettings settings;
  std::string programDir = "/nowhere/";
  std::vector<int> selected;
  int current = -1;
  TListSignals signals_;
  std::vector<std::string> commands;
  TNavEntry jump;
  bool jumped = false;

  QWidget* DialogParent() override { return this; }
  void AddShortcut(QAction* action) override { addAction(action); }
  void WatchWindowEvents(QObject* filter) override { installEventFilter(filter); }
  std::unique_ptr<TPellianWindows> MakeHandOver() override { return nullptr; }
  bool HoldsWidget(const QWidget* widget) const override { return isAncestorOf(widget); }
  QRect FrameRect() const override { return frameGeometry(); }
  QRect MenuBarRect() const override { return {}; }
  TWorkbench& Workbench() override { return f.wb; }
  const TWorkbenchSettings& Settings() const override { return settings; }
  TWorkbenchSettings& MutableSettings() override { return settings; }
  const std::string& ProgramDir() const override { return programDir; }

  std::vector<int> SelectedRows(TObjectList) const override { return selected; }
  int CurrentRow(TObjectList) const override { return current; }
  int RowCount(TObjectList) const override { return Get_TSMObjectsNumber(ObjFormula); }
  TListSignals& ListSignals() override { return signals_; }
  void RepaintList(TObjectList) override { commands.push_back("repaint"); }
  bool IsListView(TObjectList, const QWidget*) const override { return false; }
  void SyncSelection(bool) override {}
  void Navigate(TNavigate) override {}

  void AddToList() override { commands.push_back("add"); }
  void DeleteFromList() override { commands.push_back("delete"); }
  void JumpBack() override { commands.push_back("back"); }
  void JumpToDefinition(TObjectList, int) override { commands.push_back("definition"); }
  void JumpToVariable(int, int) override { commands.push_back("variable"); }
  const TNavEntry* LastJump() const override { return jumped ? &jump : nullptr; }
  bool IsDeleteButton(const QWidget*) const override { return false; }
  void VerifyAll() override { commands.push_back("verify all"); }
  void HelpTopic() override { commands.push_back("help"); }
  bool DistributionFilesPresent() override { return true; }
};

class FormulaFrameAlone : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApplication();
    ASSERT_TRUE(Init_data());
    for (const char* name : {"f", "g"}) {
      TUdf udf;
      std::memset(&udf, 0, sizeof udf);
      SetShortString(udf.name, name);
      ASSERT_GT(Create_TSMObject(ObjFormula, &udf), 0);
    }
    host = std::make_unique<FakeFrameHost>();
    place = new QSplitter(host.get());
    frame = new TFormula(*host, *place);
  }
  void TearDown() override {
    host.reset();
    End_data();
  }
  // Selects rows of the fake list and says so, as the window does.
  void Select(std::vector<int> rows) {
    host->selected = rows;
    host->current = rows.empty() ? -1 : rows.back();
    emit host->signals_.SelectionChanged(TObjectList::Formulas);
  }

  std::unique_ptr<FakeFrameHost> host;
  QSplitter* place = nullptr;
  TFormula* frame = nullptr;
};

TEST_F(FormulaFrameAlone, ShowsTheListsSelectionAndJoinsItsPlace) {
  EXPECT_EQ(place->indexOf(frame), 0);
  EXPECT_FALSE(frame->isEnabled());  // nothing selected yet
  Select({1});
  EXPECT_TRUE(frame->isEnabled());
  EXPECT_EQ(frame->edForName->text(), "g");
  EXPECT_EQ(frame->lab7of9->text(), "2 of 2 total");
  // Another list's change is not the frame's.
  host->selected = {0};
  emit host->signals_.SelectionChanged(TObjectList::Variables);
  EXPECT_EQ(frame->edForName->text(), "g");
}

TEST_F(FormulaFrameAlone, TellsTheBarOfItsButtonsAndSendsCommandsToTheRoles) {
  QSignalSpy offers(frame, &TFormula::BarButtonsChanged);
  host->jumped = true;
  host->jump.TargetKind = ObjFormula;
  host->jump.TargetName = "f";
  Select({0});
  ASSERT_GE(offers.count(), 1);
  EXPECT_TRUE(frame->BarButtons.Back);
  EXPECT_TRUE(frame->BarButtons.Delete);
  Select({1});
  EXPECT_FALSE(frame->BarButtons.Back);

  QTest::mouseClick(frame->butVerifyAll, Qt::LeftButton);
  EXPECT_EQ(host->commands, std::vector<std::string>{"verify all"});
}

}  // namespace
}  // namespace tesmira::wb::test
