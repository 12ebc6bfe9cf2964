// The ZoziVor panel built against fake roles, without a main window: its
// Arrange Nodes goes into the Edit menu the menus' role gives and shows on
// its own panel only, an arrangement asks the views' role for the Save
// button, and its graph role follows the panel shown.
#include <gtest/gtest.h>

#include <QMenu>
#include <memory>

#include "fake_roles.h"
#include "tesmira/model.h"
#include "test_application.h"
#include "zozivor_panel.h"

namespace tesmira::wb::test {
namespace {

class ZoziVorPanelAlone : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApplication();
    ASSERT_TRUE(Init_data());
    host = std::make_unique<FakeRoles>();
    auto roles = host->Roles();
    panel = std::make_unique<TZoziVorPanel>(roles);
  }
  void TearDown() override {
    panel.reset();
    host.reset();
    End_data();
  }
  QMenu* Edit() const { return host->Menu(TWindowMenu::Edit); }

  std::unique_ptr<FakeRoles> host;
  std::unique_ptr<TZoziVorPanel> panel;
};

TEST_F(ZoziVorPanelAlone, ArrangeNodesSitsInTheEditMenuAndShowsOnItsPanelOnly) {
  QMenu* arrange = panel->TestArrangeMenu();
  ASSERT_TRUE(Edit()->actions().contains(arrange->menuAction()));
  for (const auto& [shown, visible] :
       {std::pair{TPanel::ZoziVor, true}, {TPanel::Variables, false}}) {
    host->panel = shown;
    emit Edit()->aboutToShow();
    EXPECT_EQ(arrange->menuAction()->isVisible(), visible) << static_cast<int>(shown);
    EXPECT_EQ(panel->GraphRole().GraphShown(), visible);
  }
}

TEST_F(ZoziVorPanelAlone, AnArrangementAsksTheViewsForTheSaveButton) {
  host->commands.clear();
  panel->TestArrangeMenu()->actions().front()->trigger();
  EXPECT_EQ(host->commands, std::vector<std::string>{"save button"});
}

}  // namespace
}  // namespace tesmira::wb::test
