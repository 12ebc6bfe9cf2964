// The link manager built against fake roles, without a main window: it hands
// itself to the links' role while it lives, and Add Link goes to the file
// commands' role.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <memory>

#include "fake_roles.h"
#include "link_manager.h"
#include "tesmira/model.h"
#include "test_application.h"

namespace tesmira::wb::test {
namespace {

class LinkManagerAlone : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApplication();
    ASSERT_TRUE(Init_data());
    ASSERT_TRUE(folder.isValid());
    host = std::make_unique<FakeRoles>();
    auto roles = host->Roles();
    links = std::make_unique<TFrmLink>(roles, folder.filePath("tesmira.ini"));
  }
  void TearDown() override {
    links.reset();
    host.reset();
    End_data();
  }

  QTemporaryDir folder;
  std::unique_ptr<FakeRoles> host;
  std::unique_ptr<TFrmLink> links;
};

TEST_F(LinkManagerAlone, HandsItselfToTheLinksRoleWhileItLives) {
  EXPECT_EQ(host->linkManager, links.get());
  links.reset();
  EXPECT_EQ(host->linkManager, nullptr);
}

TEST_F(LinkManagerAlone, AddLinkGoesToTheFileCommands) {
  links->show();
  host->commands.clear();
  QTest::mouseClick(links->TestWidgets().butVarAdd, Qt::LeftButton);
  EXPECT_EQ(host->commands, std::vector<std::string>{"link or merge"});
}

}  // namespace
}  // namespace tesmira::wb::test
