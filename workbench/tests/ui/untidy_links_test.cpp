// Links in the states a real folder gets into, through the window's own
// Link, Manage Links..., list edits, Save and Open: a linked file gone from
// disk. What the window shows after each command is what Save and Open give.
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <filesystem>
#include <functional>
#include <map>

#include "link_manager.h"
#include "list_editing.h"
#include "window_fixture.h"

namespace tesmira::wb::test {
namespace {

class UntidyLinks : public WindowTest {
 protected:
  // A model file built by build, written as name; the engine is left empty.
  std::string Write(const std::string& name, const std::function<void()>& build) {
    Init_data();
    build();
    SyncNodes();
    MarkObjectsForSave();
    const std::string path = Path(name);
    EXPECT_GT(WriteTSMFile(path.c_str()), 0);
    Init_data();
    return path;
  }
  static void Tree(const char* child, const char* parent, float r) {
    ASSERT_TRUE(Attach(child, parent)) << child;
    Set_node_correlation_with_parent(Node(child), r);
  }
  // beta: z and b1 (mean 7; 9 in beta_v2), tree z / (0.40) b1; gamma: b1
  // (mean 0) and c1, tree b1 / (0.60) c1; third: t1.
  void WriteFiles() {
    for (const auto& [name, mean] : {std::pair{"beta.tsm", 7.0}, {"beta_v2.tsm", 9.0}})
      files[name] = Write(name, [mean] {
        AddVariable("z", 1);
        AddVariable("b1", mean);
        SyncNodes();
        Tree("b1", "z", 0.4f);
      });
    files["gamma.tsm"] = Write("gamma.tsm", [] {
      AddVariable("b1");
      AddVariable("c1", 2);
      SyncNodes();
      Tree("c1", "b1", 0.6f);
    });
    files["third.tsm"] = Write("third.tsm", [] { AddVariable("t1", 3); });
  }
  // Model alpha in the window: own x, y, z, tree x / (0.50) y, (-0.30) z,
  // formula gb = z+b1; the files linked through File > Link in that order
  // and saved as alpha.tsm; then the third file is removed from disk and
  // alpha opened again.
  TFrmTesmiraMain& OpenAlpha(const std::vector<std::string>& links) {
    WriteFiles();
    auto& w = Open();
    w.show();
    w.NewModelOfType(TModelKind::Formula);
    for (const char* n : {"x", "y", "z"}) AddVariable(n);
    SyncNodes();
    Tree("y", "x", 0.5f);
    Tree("z", "x", -0.3f);
    AddFormula("gb", "z+b1");
    w.UpdateView(ViewVariables | ViewFormulas | ViewDependence);
    for (const std::string& l : links) {
      f.chooser.openAnswers = {{files[l]}};
      w.LinkOrMergeClick(true);
    }
    f.chooser.saveAnswers = {Path("alpha.tsm")};
    w.SaveAsClick();
    EXPECT_FALSE(w.Workbench().Modified);
    std::filesystem::remove(files["third.tsm"]);
    w.OpenGivenFile(Path("alpha.tsm"));
    EXPECT_EQ(GetLinkedFilesNumber(), static_cast<int>(links.size()));
    f.prompt.shown.clear();
    return w;
  }
  // The model as the window holds it: each variable with the file it comes
  // from and its mean, the trees with their correlations, the links.
  static std::string Shown() {
    std::string out;
    for (int n = 1; n <= Get_TSMObjectsNumber(ObjRandomVariable); ++n) {
      auto* rv = static_cast<TExtendedRandomVariable*>(Get_TSMObject(n, ObjRandomVariable));
      char name[256] = {}, file[1024] = {};
      Get_TSMObjectName(ObjRandomVariable, rv, name);
      GetLinkedFile(n, ObjRandomVariable, file);
      out += std::string(name) + "@" + std::filesystem::path(file).filename().string() + "(" +
             std::to_string(static_cast<int>(rv->distribution.u.params[0])) + ") ";
    }
    out += "| " + Trees(true) + "| links";
    for (int n = 1; n <= GetLinkedFilesNumber(); ++n) {
      char file[1024] = {};
      GetLinkedFile(n, 0, file);
      out += " " + std::filesystem::path(file).filename().string();
    }
    return out;
  }
  // Save, then Open of the saved file: what it gives.
  std::string SaveThenOpen(TFrmTesmiraMain& w) {
    w.SaveClick();
    EXPECT_FALSE(w.Workbench().Modified);
    const std::string saved = w.Workbench().CurrentFileName;
    f.chooser.openAnswers = {{saved}};
    w.OpenClick();
    EXPECT_EQ(w.Workbench().CurrentFileName, saved);
    return Shown();
  }
  // Clicks the link manager's row of that file.
  static void ClickLink(TFrmLink& link, const QString& file) {
    QTreeWidget* list = link.TestWidgets().listLink;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
      if (list->topLevelItem(i)->text(0) == file) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->topLevelItem(i)).center());
        return;
      }
    ADD_FAILURE() << "no link " << file.toStdString();
  }
  bool Said(const std::string& part) const {
    for (const std::string& t : f.prompt.Texts())
      if (t.find(part) != std::string::npos) return true;
    return false;
  }

  std::map<std::string, std::string> files;
};

// With the third link's file gone, the link manager's "..." and Remove on
// beta read the links after it again: gamma's b1 and its tree come in where
// beta's b1 hid them, or beta_v2's b1 takes beta's place before gamma's, in
// the window as after Save and Open; the missing link stays.
TEST_F(UntidyLinks, AMissingLinkedFileLeavesTheOthersReadAgain) {
  const struct {
    const char* command;
    const char* b1;  // b1 as the window shows it afterwards
    bool gammaTree;
  } cases[] = {{"relink", "b1@beta_v2.tsm(9)", false}, {"remove", "b1@gamma.tsm(0)", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    auto& w = OpenAlpha({"beta.tsm", "gamma.tsm", "third.tsm"});
    ASSERT_NE(Shown().find("b1@beta.tsm(7)"), std::string::npos) << Shown();
    TFrmLink link(w, settings);
    w.ManageLinksClick();
    ASSERT_EQ(link.TestWidgets().listLink->topLevelItemCount(), 3);
    EXPECT_FALSE(link.TestWidgets().listLink->topLevelItem(2)->icon(0).isNull());
    ClickLink(link, "beta.tsm");
    if (std::string(c.command) == "relink") {
      f.chooser.openAnswers = {{files["beta_v2.tsm"]}};
      QTest::mouseClick(link.TestWidgets().butBrowse, Qt::LeftButton);
    } else {
      f.prompt.answers = {TAnswer::Yes};
      QTest::mouseClick(link.TestWidgets().butRemove, Qt::LeftButton);
    }
    const std::string shown = Shown();
    EXPECT_NE(shown.find(c.b1), std::string::npos) << shown;
    EXPECT_EQ(shown.find("c1<b1") != std::string::npos, c.gammaTree) << shown;
    EXPECT_NE(shown.find("third.tsm"), std::string::npos) << shown;
    // The manager lists the missing file still, with its sign.
    link.FillLinkList();
    bool signed_ = false;
    for (int i = 0; i < link.TestWidgets().listLink->topLevelItemCount(); ++i)
      if (link.TestWidgets().listLink->topLevelItem(i)->text(0) == "third.tsm")
        signed_ = !link.TestWidgets().listLink->topLevelItem(i)->icon(0).isNull();
    EXPECT_TRUE(signed_);
    w.ManageLinksClick();
    EXPECT_EQ(SaveThenOpen(w), shown);
  }
}

// With beta and the missing third file linked, the model's own z renamed
// (F2), deleted or cut in the list lets beta's z in at once with its tree
// z / (0.40) b1; the formula reads it, so Save warns of nothing, and Open
// gives the same model.
TEST_F(UntidyLinks, AFreedNameLetsTheLinkedObjectInBesideAMissingFile) {
  for (const char* command : {"rename", "delete", "cut"}) {
    SCOPED_TRACE(command);
    auto& w = OpenAlpha({"beta.tsm", "third.tsm"});
    ASSERT_EQ(Shown().find("z@beta.tsm"), std::string::npos) << Shown();
    QTableView* list = w.TestWidgets().listVar;
    w.ChangePanel(TPanel::Variables);
    ClickRow(list, "z");
    list->setFocus();
    if (std::string(command) == "rename") {
      QTest::keyClick(list, Qt::Key_F2);
      QLineEdit* ed = w.TestWidgets().edInplace;
      ASSERT_TRUE(ed->isVisible());
      ed->selectAll();
      QTest::keyClicks(ed, "yy");
      QTest::keyClick(ed, Qt::Key_Return);
    } else if (std::string(command) == "delete") {
      f.prompt.answers = {TAnswer::Yes};
      QTest::keyClick(list, Qt::Key_Delete);
    } else {
      w.findChild<TListEditing*>("ListEditing")->TestWidgets().mitCut->trigger();
    }
    const std::string shown = Shown();
    EXPECT_NE(shown.find("z@beta.tsm(1)"), std::string::npos) << shown;
    EXPECT_NE(shown.find("b1<z r 0.4"), std::string::npos) << shown;
    f.prompt.shown.clear();
    EXPECT_EQ(SaveThenOpen(w), shown);
    EXPECT_FALSE(Said("Can`t interpret")) << testing::PrintToString(f.prompt.Texts());
  }
}

}  // namespace
}  // namespace tesmira::wb::test
