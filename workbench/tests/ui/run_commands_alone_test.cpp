// The run commands built against fake roles, without a main window: their
// items go into the menus the menus' role gives, and what a run asks of the
// window goes to the roles they were handed.
#include <gtest/gtest.h>

#include <QMenu>
#include <functional>
#include <memory>

#include "fake_roles.h"
#include "run_commands.h"
#include "tesmira/model.h"
#include "test_application.h"

namespace tesmira::wb::test {
namespace {

class RunCommandsAlone : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApplication();
    ASSERT_TRUE(Init_data());
    host = std::make_unique<FakeRoles>();
    // The host's widget is their parent: they go with it.
    run = new TRunCommands({*host, *host, *host, *host, *host, *host, *host, *host}, host->f.wb,
                           QString());
  }
  void TearDown() override {
    host.reset();
    End_data();
  }

  std::unique_ptr<FakeRoles> host;
  TRunCommands* run = nullptr;
};

TEST_F(RunCommandsAlone, ItemsGoIntoTheMenusTheRoleGives) {
  const TRunItems& items = run->TestWidgets();
  EXPECT_TRUE(host->Menu(TWindowMenu::Run)->actions().contains(items.mitSimulate));
  EXPECT_TRUE(host->Menu(TWindowMenu::Model)->actions().contains(items.mitModelRun));
  EXPECT_TRUE(host->Menu(TWindowMenu::Report)->actions().contains(items.mitReportGen));
}

TEST_F(RunCommandsAlone, WhatARunAsksOfTheWindowGoesToTheRolesHanded) {
  const struct {
    const char* name;
    std::function<void(ISimulateHost&)> ask;
    std::vector<std::string> commands;
  } cases[] = {
      {"matrix view", [](ISimulateHost& h) { h.UncheckMatrixView(); }, {"uncheck matrix"}},
      {"save as", [](ISimulateHost& h) { h.SaveModelAs(); }, {"save as"}},
      {"variable list", [](ISimulateHost& h) { h.RepaintVariableList(); }, {"repaint"}},
  };
  for (const auto& c : cases) {
    host->commands.clear();
    c.ask(*run);
    EXPECT_EQ(host->commands, c.commands) << c.name;
  }
  host->panel = TPanel::Formulas;
  EXPECT_TRUE(run->FormulasPanelVisible());
  run->ShowVariablesPanel();
  EXPECT_EQ(host->panel, TPanel::Variables);
  EXPECT_FALSE(run->FormulasPanelVisible());
}

}  // namespace
}  // namespace tesmira::wb::test
