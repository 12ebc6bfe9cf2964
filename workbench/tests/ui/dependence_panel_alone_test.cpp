// The dependence panel built against fake roles, without a main window: its
// Edit menu items follow the panel the views' role shows, and its matrix
// role leaves a disabled "Matrix view" box as it is.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QMenu>
#include <memory>

#include "dependence_panel.h"
#include "fake_roles.h"
#include "tesmira/model.h"
#include "test_application.h"

namespace tesmira::wb::test {
namespace {

class DependencePanelAlone : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApplication();
    ASSERT_TRUE(Init_data());
    host = std::make_unique<FakeRoles>();
    panel = std::make_unique<TDependencePanel>(host->f.wb, *host);
    panel->AddEditMenuItems(host->Menu(TWindowMenu::Edit));
  }
  void TearDown() override {
    panel.reset();
    host.reset();
    End_data();
  }

  std::unique_ptr<FakeRoles> host;
  std::unique_ptr<TDependencePanel> panel;
};

TEST_F(DependencePanelAlone, EditItemsShowOnlyWhileTheViewsShowTheDependencePanel) {
  const QList<QAction*> items = host->Menu(TWindowMenu::Edit)->actions();
  ASSERT_FALSE(items.isEmpty());
  for (const auto& [shown, visible] : {std::pair{TPanel::Dependence, true},
                                       {TPanel::Variables, false},
                                       {TPanel::ZoziVor, false}}) {
    host->panel = shown;
    panel->EditsRole().UpdateEditItems();
    for (QAction* item : items) {
      if (item->isSeparator()) continue;
      EXPECT_EQ(item->isVisible(), visible) << item->text().toStdString();
    }
  }
}

TEST_F(DependencePanelAlone, TheMatrixRoleLeavesADisabledBoxAsItIs) {
  QCheckBox* box = panel->TestWidgets().ShowMatrixCheckBox;
  ASSERT_NE(box, nullptr);
  box->setEnabled(true);
  box->setChecked(true);
  panel->MatrixRole().UncheckMatrixView();
  EXPECT_FALSE(box->isChecked());
  box->setChecked(true);
  box->setEnabled(false);
  panel->MatrixRole().UncheckMatrixView();
  EXPECT_TRUE(box->isChecked());
}

}  // namespace
}  // namespace tesmira::wb::test
