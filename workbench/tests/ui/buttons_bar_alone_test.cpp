// The button bar built against fake roles, without a main window: which
// buttons it shows comes from the editor frame's offer, and each button's
// command goes to the role it was handed.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <memory>

#include "buttons_bar.h"
#include "fake_roles.h"
#include "tesmira/model.h"
#include "test_application.h"

namespace tesmira::wb::test {
namespace {

class ButtonsBarAlone : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApplication();
    ASSERT_TRUE(Init_data());
    host = std::make_unique<FakeRoles>();
    bar = new TButtonsBar({*host, *host, *host, *host, *host}, host.get());
    host->deleteButton = Buttons().butDel;
  }
  void TearDown() override {
    host.reset();
    End_data();
  }
  const TBarWidgets& Buttons() const { return bar->TestWidgets(); }
  // The buttons of the shared places and the commands the bar shows.
  QStringList Shown() const {
    QStringList shown;
    const TBarWidgets& b = Buttons();
    for (QPushButton* button : {b.butBack, b.butEdit, b.butMerge, b.butDefault, b.butAdd, b.butDel})
      if (button->isVisibleTo(bar)) shown << button->text() + (button->isEnabled() ? "" : " (off)");
    return shown;
  }
  // Clicks the button and gives the commands it sent.
  std::vector<std::string> Click(QPushButton* button) {
    host->commands.clear();
    QTest::mouseClick(button, Qt::LeftButton);
    return host->commands;
  }

  std::unique_ptr<FakeRoles> host;
  TButtonsBar* bar = nullptr;
};

TEST_F(ButtonsBarAlone, ShowsOneButtonOfEachSharedPlaceAsTheEditorOffers) {
  const struct {
    TPanel panel;
    TBarButtons offer;
    QStringList shown;
  } cases[] = {
      {TPanel::Variables, {}, {"&Add", "&Delete"}},
      {TPanel::Variables, {.Reset = true}, {"&Reset", "&Add", "&Delete"}},
      // Back goes before Edit, Merge before Reset.
      {TPanel::Formulas,
       {.Back = true, .Edit = true, .Merge = true, .Reset = true, .Delete = false},
       {"&Back", "&Merge", "&Add", "&Delete (off)"}},
      {TPanel::Formulas,
       {.Edit = true, .Merge = true, .Delete = false},
       {"&Edit", "&Merge", "&Add", "&Delete (off)"}},
  };
  host->show();
  for (const auto& c : cases) {
    host->panel = c.panel;
    host->barButtons = c.offer;
    bar->Refresh();
    EXPECT_EQ(Shown(), c.shown) << Shown().join(", ").toStdString();
  }
  // Another panel's offer is not the bar's: it keeps what it showed.
  host->panel = TPanel::Dependence;
  host->barButtons = {.Back = true};
  bar->Refresh();
  EXPECT_EQ(Shown(), cases[3].shown);
}

TEST_F(ButtonsBarAlone, SendsEachButtonsCommandToItsRole) {
  using Commands = std::vector<std::string>;
  host->barButtons = {.Back = true, .Edit = true, .Merge = true, .Reset = true};
  bar->Refresh();
  const TBarWidgets& b = Buttons();
  EXPECT_EQ(Click(b.Nav[0]), Commands{"first"});
  EXPECT_EQ(Click(b.Nav[1]), Commands{"previous"});
  EXPECT_EQ(Click(b.Nav[2]), Commands{"next"});
  EXPECT_EQ(Click(b.Nav[3]), Commands{"last"});
  EXPECT_EQ(Click(b.butAdd), (Commands{"add", "focus editor"}));
  EXPECT_EQ(Click(b.butDel), Commands{"delete"});
  EXPECT_EQ(Click(b.butBack), Commands{"back"});
  EXPECT_EQ(Click(b.butMerge), Commands{"merge"});
  EXPECT_EQ(Click(b.butDefault), Commands{"reset"});
  // Edit opens the current row's definition when it is selected, else the
  // first selected row's; the formula list's on the formula panel.
  host->selected = {2, 4};
  host->current = 4;
  EXPECT_EQ(Click(b.butEdit), Commands{"definition 4"});
  host->current = 0;
  EXPECT_EQ(Click(b.butEdit), Commands{"definition 2"});
  host->panel = TPanel::Formulas;
  EXPECT_EQ(Click(b.butEdit), Commands{"formula definition 2"});
  host->selected.clear();
  host->current = -1;
  EXPECT_EQ(Click(b.butEdit), Commands{});
  // The formula editor has no Reset.
  EXPECT_EQ(Click(b.butDefault), Commands{});
}

TEST_F(ButtonsBarAlone, KnowsItsDeleteButton) {
  EXPECT_TRUE(bar->IsDeleteButton(Buttons().butDel));
  EXPECT_FALSE(bar->IsDeleteButton(Buttons().butAdd));
  EXPECT_FALSE(bar->IsDeleteButton(nullptr));
}

}  // namespace
}  // namespace tesmira::wb::test
