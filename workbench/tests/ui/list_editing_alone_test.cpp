// The list editing built against fake roles and two plain tables, without a
// main window: its Edit menu items go into the menu the menus' role gives and
// follow the table's selection, and each command goes where the roles say
// (the line edit with the focus, the ZoziVor graph, the model's list).
#include <gtest/gtest.h>

#include <QMenu>
#include <QTableView>
#include <cstring>

#include "fake_roles.h"
#include "list_editing.h"
#include "object_list_model.h"
#include "tesmira/distributions.h"
#include "tesmira/model.h"
#include "tesmira/model_files.h"
#include "tesmira/objects.h"
#include "tesmira/short_string.h"
#include "test_application.h"

namespace tesmira::wb::test {
namespace {

class ListEditingAlone : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApplication();
    ASSERT_TRUE(Init_data());
    AddNormalVariables({"x", "y", "z"});
    if (HasFatalFailure()) return;
    host = std::make_unique<FakeRoles>();
    host->f.wb.FileOpen = true;
    host->panel = TPanel::Variables;
    host->rowKind = ObjRandomVariable;
    for (auto [view, kind] : {std::pair{&variables, ObjRandomVariable}, {&formulas, ObjFormula}}) {
      *view = new QTableView(host.get());
      auto* model = new TObjectListModel(kind, *view);
      model->Rebuild();
      (*view)->setModel(model);
      (*view)->setSelectionBehavior(QAbstractItemView::SelectRows);
    }
    editing = std::make_unique<TListEditing>(
        TListEditingHost{*host, *host, *host, *host, *host, *host, *host, *host},
        TListTables{variables, formulas});
  }
  void TearDown() override {
    editing.reset();
    host.reset();
    End_data();
  }
  QMenu& Edit() const { return *host->Menu(TWindowMenu::Edit); }
  // The Edit menu's item of that text, brought up to date as the menu shows.
  QAction* Item(const QString& text) const {
    emit Edit().aboutToShow();
    for (QAction* a : Edit().actions())
      if (a->text() == text) return a;
    ADD_FAILURE() << "no Edit menu item " << text.toStdString();
    return nullptr;
  }

  std::unique_ptr<FakeRoles> host;
  QTableView *variables = nullptr, *formulas = nullptr;
  std::unique_ptr<TListEditing> editing;
};

TEST_F(ListEditingAlone, TheEditMenuFollowsTheTablesSelectionAndTheGraph) {
  QStringList texts;
  for (QAction* a : Edit().actions())
    if (!a->isSeparator()) texts << a->text();
  EXPECT_EQ(texts, QStringList({"Cut", "Copy", "Paste", "Delete", "Select All", "Invert Selection",
                                "Restore Last Valid Values", "Options..."}));
  ASSERT_NE(Item("Copy"), nullptr);
  EXPECT_FALSE(Item("Copy")->isEnabled());
  EXPECT_FALSE(Item("Delete")->isEnabled());
  const int updates = host->editItemsUpdates;
  variables->selectRow(1);
  EXPECT_TRUE(Item("Copy")->isEnabled());
  EXPECT_TRUE(Item("Delete")->isEnabled());
  // The dependence panel's items are brought up to date with the list's.
  EXPECT_GT(host->editItemsUpdates, updates);

  // On the ZoziVor panel Delete is the graph's: the list keeps its rows.
  host->panel = TPanel::ZoziVor;
  host->graphShown = host->graphSelection = true;
  ASSERT_NE(Item("Delete"), nullptr);
  EXPECT_TRUE(Item("Delete")->isEnabled());
  host->commands.clear();
  Item("Delete")->trigger();
  EXPECT_EQ(host->commands, std::vector<std::string>{"delete graph selection"});
  EXPECT_EQ(Get_TSMObjectsNumber(ObjRandomVariable), 3);
}

TEST_F(ListEditingAlone, CutAndCopyGoToTheFocusedLineEditBeforeTheList) {
  variables->selectRow(1);
  const struct {
    bool lineFocused;
    const char* item;
    std::string command;
    int variablesLeft;
  } cases[] = {
      {true, "Cut", "line cut", 3},    // the line edit's text is cut, not the variable
      {true, "Copy", "line copy", 3},  //
      {false, "Cut", "line cut", 2},   // no line edit has the focus: the list's
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    host->lineFocused = c.lineFocused;
    host->commands.clear();
    ASSERT_NE(Item(c.item), nullptr);
    Item(c.item)->trigger();
    ASSERT_FALSE(host->commands.empty());
    EXPECT_EQ(host->commands.front(), c.command);
    EXPECT_EQ(Get_TSMObjectsNumber(ObjRandomVariable), c.variablesLeft);
    if (c.variablesLeft == 2) {
      EXPECT_EQ(Fetch_extended_random_variable(0, "y"), nullptr);
    }
  }
}

}  // namespace
}  // namespace tesmira::wb::test
