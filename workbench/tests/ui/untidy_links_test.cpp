// Links in the states a real folder gets into, through the window's own
// Link, Manage Links..., list edits, Save and Open: a linked file gone from
// disk. What the window shows after each command is what Save and Open give.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "ascii_text.h"
#include "buttons_bar.h"
#include "cp437.h"
#include "dependence_panel.h"
#include "dependence_tree.h"
#include "dependence_values.h"
#include "inplace_name_editor.h"
#include "link_manager.h"
#include "linked_names.h"
#include "list_editing.h"
#include "navigation.h"
#include "tesmira/vines.h"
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
  // (mean 0) and c1, tree b1 / (0.60) c1; delta: d1, d2 and c1 (mean 5);
  // third: t1. In the folder given (ending in "/"), or the test's.
  void WriteFiles(const std::string& folder = "") {
    files["delta.tsm"] = Write(folder + "delta.tsm", [] {
      for (const char* n : {"d1", "d2"}) AddVariable(n, 4);
      AddVariable("c1", 5);
    });
    for (const auto& [name, mean] : {std::pair{"beta.tsm", 7.0}, {"beta_v2.tsm", 9.0}})
      files[name] = Write(folder + name, [mean] {
        AddVariable("z", 1);
        AddVariable("b1", mean);
        SyncNodes();
        Tree("b1", "z", 0.4f);
      });
    files["gamma.tsm"] = Write(folder + "gamma.tsm", [] {
      AddVariable("b1");
      AddVariable("c1", 2);
      SyncNodes();
      Tree("c1", "b1", 0.6f);
    });
    files["third.tsm"] = Write(folder + "third.tsm", [] { AddVariable("t1", 3); });
  }
  // The files written, and a new model in the window with own x, y, z and
  // the tree x / (0.50) y, (-0.30) z.
  TFrmTesmiraMain& NewAlpha(const std::string& folder = "") {
    WriteFiles(folder);
    auto& w = Open();
    w.show();
    w.NewModelOfType(TModelKind::Formula);
    for (const char* n : {"x", "y", "z"}) AddVariable(n);
    SyncNodes();
    Tree("y", "x", 0.5f);
    Tree("z", "x", -0.3f);
    return w;
  }
  // Model alpha in the window: own x, y, z, tree x / (0.50) y, (-0.30) z,
  // formula gb = z+b1; the files linked through File > Link in that order
  // and saved as alpha.tsm; then the third file is removed from disk and
  // alpha opened again.
  TFrmTesmiraMain& OpenAlpha(const std::vector<std::string>& links) {
    auto& w = NewAlpha();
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
  // from and its mean (the model's own first, as a file keeps them), the
  // tree edges with their correlations (sorted: a file keeps the model's
  // own nodes first too), the links.
  static std::string Shown() {
    std::string own, linked;
    for (int n = 1; n <= Get_TSMObjectsNumber(ObjRandomVariable); ++n) {
      auto* rv = static_cast<TExtendedRandomVariable*>(Get_TSMObject(n, ObjRandomVariable));
      char name[256] = {}, file[1024] = {};
      Get_TSMObjectName(ObjRandomVariable, rv, name);
      GetLinkedFile(n, ObjRandomVariable, file);
      (file[0] ? linked : own) +=
          std::string(name) + "@" + std::filesystem::path(file).filename().string() + "(" +
          std::to_string(static_cast<int>(rv->distribution.u.params[0])) + ") ";
    }
    std::istringstream edges(Trees(true));
    std::vector<std::string> tokens;
    for (std::string t; edges >> t;) {
      if (t == "r" && !tokens.empty() && edges >> t)
        t = tokens.back() + " r " + t, tokens.pop_back();
      tokens.push_back(t);
    }
    std::sort(tokens.begin(), tokens.end());
    std::string out = own + linked + "|";
    for (const std::string& t : tokens) out += " " + t;
    out += " | links";
    for (int n = 1; n <= GetLinkedFilesNumber(); ++n) {
      char file[1024] = {};
      GetLinkedFile(n, 0, file);
      out += " " + std::filesystem::path(file).filename().string();
    }
    return out;
  }
  // Model alpha as OpenAlpha makes it, saved in the folder (ending in "/")
  // beside its linked files; untidy then changes the folder before alpha,
  // at the path it gives, is opened again.
  TFrmTesmiraMain& OpenUntidyAlpha(const std::vector<std::string>& links, const std::string& folder,
                                   const std::function<std::string()>& untidy) {
    std::filesystem::create_directories(Path(folder));
    auto& w = NewAlpha(folder);
    AddFormula("gb", "z+b1");
    w.UpdateView(ViewVariables | ViewFormulas | ViewDependence);
    for (const std::string& l : links) {
      f.chooser.openAnswers = {{files[l]}};
      w.LinkOrMergeClick(true);
    }
    f.chooser.saveAnswers = {Path(folder + "alpha.tsm")};
    // Without b1 in any linked file the formula is saved as it stands.
    f.prompt.answers = {TAnswer::No};
    w.SaveAsClick();
    f.prompt.answers.clear();
    EXPECT_FALSE(w.Workbench().Modified) << testing::PrintToString(f.prompt.Texts());
    f.prompt.shown.clear();
    w.OpenGivenFile(untidy());
    EXPECT_EQ(GetLinkedFilesNumber(), static_cast<int>(links.size()));
    return w;
  }
  // The link manager's rows: each file's name, "!" after it when marked.
  std::string Marks(TFrmTesmiraMain& w) {
    TFrmLink link(w.PanelRoles(), settings);
    std::string out;
    QTreeWidget* list = link.TestWidgets().listLink;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
      out += " " + list->topLevelItem(i)->text(0).toStdString() +
             (list->topLevelItem(i)->icon(0).isNull() ? "" : "!");
    return out;
  }
  // F2 on the model's own z in the variables list, renamed yy.
  static void RenameZ(TFrmTesmiraMain& w) {
    QTableView* list = w.TestWidgets().listVar;
    w.ChangePanel(TPanel::Variables);
    ClickRow(list, "z");
    list->setFocus();
    QTest::keyClick(list, Qt::Key_F2);
    QLineEdit* ed = w.TestWidgets().edInplace;
    ASSERT_TRUE(ed->isVisible());
    ed->selectAll();
    QTest::keyClicks(ed, "yy");
    QTest::keyClick(ed, Qt::Key_Return);
  }

  // Save, then Open of the saved file: what it gives.
  std::string SaveThenOpen(TFrmTesmiraMain& w) {
    w.SaveClick();
    EXPECT_FALSE(w.Workbench().Modified) << testing::PrintToString(f.prompt.Texts());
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

  // A 4-member matrix m1..m4 (or a D-vine v1..v4) built as the vine panel
  // makes it, with cells 0.1, 0.2, ... in the order of the pairs.
  static void Structure(const std::vector<const char*>& members, int type, double start = 0.1) {
    for (std::size_t k = 1; k < members.size(); ++k)
      ASSERT_TRUE(Attach(members[k], type == DepDVine ? members[k - 1] : members[0]));
    SetCurrentDependenceStructureRoot(Node(members[0]), nullptr);
    ASSERT_EQ(SetDependenceType(nullptr, type), 1);
    double v = start;
    if (type == DepCorrelationMatrix) {
      ASSERT_TRUE(CMatrix_Initialize());
      for (std::size_t i = 0; i < members.size(); ++i)
        for (std::size_t j = i + 1; j < members.size(); ++j, v += 0.02)
          CMatrix_SetCell(Node(members[i]), Node(members[j]), v);
    } else {
      for (int level = 1; level < static_cast<int>(members.size()); ++level)
        for (std::size_t k = 0; k + level < members.size(); ++k, v += 0.05)
          Vine_SetCorrValue(Node(members[k]), level, v);
    }
    SetCurrentDependenceStructureRoot(nullptr, nullptr);
  }

  // Every cell of the matrix of m1 and the vine of v1: "a-b value" for each
  // pair of members, the vine's by level.
  static std::string Cells() {
    std::string out;
    const char* m[] = {"m1", "m2", "m3", "m4"};
    if (void* root = Node("m1")) {
      SetCurrentDependenceStructureRoot(root, nullptr);
      for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j) {
          char cell[64];
          std::snprintf(cell, sizeof cell, "%s-%s %.3g ", m[i], m[j],
                        CMatrix_GetCell(Node(m[i]), Node(m[j])));
          out += cell;
        }
    }
    const char* v[] = {"v1", "v2", "v3", "v4"};
    if (void* root = Node("v1")) {
      SetCurrentDependenceStructureRoot(root, nullptr);
      for (int level = 1; level < 4; ++level)
        for (int k = 0; k + level < 4; ++k) {
          char cell[64];
          std::snprintf(cell, sizeof cell, "%s/%d %.3g ", v[k], level,
                        Vine_GetCorrValue(Node(v[k]), level));
          out += cell;
        }
    }
    SetCurrentDependenceStructureRoot(nullptr, nullptr);
    return out;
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
    const char* links;
  } cases[] = {{"relink", "b1@beta_v2.tsm(9)", false, "| links beta_v2.tsm gamma.tsm third.tsm"},
               {"remove", "b1@gamma.tsm(0)", true, "| links gamma.tsm third.tsm"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    auto& w = OpenAlpha({"beta.tsm", "gamma.tsm", "third.tsm"});
    ASSERT_NE(Shown().find("b1@beta.tsm(7)"), std::string::npos) << Shown();
    TFrmLink link(w.PanelRoles(), settings);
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
    EXPECT_TRUE(shown.ends_with(c.links)) << shown;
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

// One member of a linked matrix or vine selected in the list and merged
// (the bar's Merge, or File > Merge Selected Objects): it takes its node and
// its place in the structure along, so that the window's matrix and vine
// keep every cell after Save and Open; a merge that leaves a link with no
// object removes it and says so.
TEST_F(UntidyLinks, AMergedMemberKeepsItsStructure) {
  for (const char* member : {"m3", "v2"})
    for (bool menu : {false, true}) {
      SCOPED_TRACE(std::string(member) + (menu ? " menu" : " button"));
      const std::string structures = Write("structures.tsm", [] {
        for (const char* n : {"m1", "m2", "m3", "m4", "v1", "v2", "v3", "v4"}) AddVariable(n);
        SyncNodes();
        Structure({"m1", "m2", "m3", "m4"}, DepCorrelationMatrix);
        Structure({"v1", "v2", "v3", "v4"}, DepDVine);
      });
      const std::string single = Write("single.tsm", [] { AddVariable("s1"); });
      auto& w = Open();
      w.show();
      w.NewModelOfType(TModelKind::Formula);
      AddVariable("own");
      w.UpdateView(ViewVariables);
      for (const std::string& l : {structures, single}) {
        f.chooser.openAnswers = {{l}};
        w.LinkOrMergeClick(true);
      }
      f.chooser.saveAnswers = {Path("model.tsm")};
      w.SaveAsClick();
      std::filesystem::remove(single);
      w.OpenGivenFile(Path("model.tsm"));
      const std::string cells = Cells();
      ASSERT_NE(cells.find("m3-m4 0.2 "), std::string::npos) << cells;
      f.prompt.shown.clear();

      w.ChangePanel(TPanel::Variables);
      ClickRow(w.TestWidgets().listVar, member);
      if (menu)
        w.TestWidgets().mitMergeSel->trigger();
      else
        QTest::mouseClick(w.TestWidgets().formButtonsBar->findChild<QPushButton*>("butMerge"),
                          Qt::LeftButton);
      EXPECT_EQ(Shown().find(std::string(member) + "@structures.tsm"), std::string::npos);
      EXPECT_EQ(Cells(), cells);
      // The missing file's link had no object: the merge removed it.
      EXPECT_EQ(GetLinkedFilesNumber(), 1);
      EXPECT_TRUE(Said("single.tsm (its file is missing)"))
          << testing::PrintToString(f.prompt.Texts());
      const std::string shown = Shown();
      EXPECT_EQ(SaveThenOpen(w), shown);
      EXPECT_EQ(Cells(), cells);
    }
}

// A latent node under x renamed b1 in the dependence tree (its button, F2,
// the name, Enter), then gamma.tsm linked, which holds the variable b1 with
// the tree b1 / (0.60) c1: the window shows what Open of the saved model
// gives, and the user is told what became of the latent node.
TEST_F(UntidyLinks, ALinkThatMeetsALatentNode) {
  auto& w = NewAlpha();
  w.UpdateView(ViewVariables | ViewDependence);
  w.ChangePanel(TPanel::Dependence);
  TDependencePanel* panel = w.DependencePanel();
  TDepTreeWidget* t = panel->TestWidgets().treeDepends;
  auto click = [&](void* node) {
    auto* item = static_cast<QTreeWidgetItem*>(panel->Tree().FindItem(node));
    ASSERT_NE(item, nullptr);
    t->scrollToItem(item);
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualItemRect(item).center());
  };
  click(Node("x"));
  QTest::mouseClick(panel->TestWidgets().butAddLatent, Qt::LeftButton);
  ASSERT_NE(Node("LATENT1"), nullptr);
  click(Node("LATENT1"));
  QTest::keyClick(t, Qt::Key_F2);
  auto* edit = qobject_cast<QLineEdit*>(t->itemWidget(t->currentItem(), 0));
  ASSERT_NE(edit, nullptr);
  edit->selectAll();
  QTest::keyClicks(edit, "b1");
  QTest::keyClick(edit, Qt::Key_Return);
  QApplication::processEvents();
  ASSERT_NE(Node("b1"), nullptr);
  // The structure, named by its members, is named anew.
  EXPECT_EQ(panel->TestWidgets().chkVinesName->currentText().toStdString(), "x|y|z|b1");
  f.prompt.shown.clear();
  f.chooser.openAnswers = {{files["gamma.tsm"]}};
  w.LinkOrMergeClick(true);
  const std::string shown = Shown();
  EXPECT_NE(shown.find("| b1 c1<b1 r 0.6 x y<x r 0.5 z<x r -0.3 |"), std::string::npos) << shown;
  EXPECT_TRUE(Said("The latent node b1 has the name of a variable of gamma.tsm"))
      << testing::PrintToString(f.prompt.Texts());
  // Ctrl+Z right after: the rename of the latent node is not undone over
  // gamma's b1, which keeps its name and tree.
  f.prompt.shown.clear();
  w.TestWidgets().toolVar->trigger();
  QTest::keyClick(w.TestWidgets().listVar, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Node("LATENT1"), nullptr);
  EXPECT_EQ(Shown(), shown);
  EXPECT_TRUE(Said("now comes from the linked file gamma.tsm"))
      << testing::PrintToString(f.prompt.Texts());
  f.chooser.saveAnswers = {Path("alpha.tsm")};
  w.SaveAsClick();
  f.chooser.openAnswers = {{Path("alpha.tsm")}};
  w.OpenClick();
  EXPECT_EQ(Shown(), shown);
}

// The folder as users leave it: two linked files gone, a project folder
// moved, a linked file's name in other letter case, a linked file cut
// inside its header. After Open the link manager marks exactly the links
// whose files Open did not read; renaming the model's own z lets beta's z
// in, keeps every link in its place, and Save then Open gives what the
// window shows. A damaged file is named at Open.
TEST_F(UntidyLinks, EveryReaderTakesTheFileOpenRead) {
  namespace fs = std::filesystem;
  const struct {
    const char* name;
    std::vector<std::string> links;
    const char* marks;  // the link manager after Open
  } cases[] = {
      {"two missing", {"beta.tsm", "gamma.tsm", "delta.tsm"}, " beta.tsm gamma.tsm! delta.tsm!"},
      {"moved", {"beta.tsm", "delta.tsm"}, " beta.tsm delta.tsm"},
      {"other case", {"beta.tsm", "delta.tsm"}, " Beta.TSM delta.tsm"},
      {"damaged", {"beta.tsm", "delta.tsm"}, " beta.tsm delta.tsm!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string kase = c.name;
    const std::string folder = "Проект " + kase + "/";
    const fs::path backup = Path("backup " + kase);
    auto& w = OpenUntidyAlpha(c.links, folder, [&] {
      fs::create_directories(backup);
      for (const std::string& l : c.links) fs::copy_file(Path(folder + l), backup / l);
      if (kase == "two missing") {
        fs::remove(Path(folder + "gamma.tsm"));
        fs::remove(Path(folder + "delta.tsm"));
      } else if (kase == "moved") {
        fs::rename(Path(folder), Path("Modèle d'été/"));
        return Path("Modèle d'été/alpha.tsm");
      } else if (kase == "other case") {
        fs::rename(Path(folder + "beta.tsm"), Path(folder + "Beta.TSM"));
      } else {
        fs::resize_file(Path(folder + "delta.tsm"), 20);
      }
      return Path(folder + "alpha.tsm");
    });
    EXPECT_EQ(Marks(w), c.marks);
    EXPECT_EQ(Said("delta.tsm") && Said("could not be read"), kase == "damaged")
        << testing::PrintToString(f.prompt.Texts());
    const std::string links = Shown().substr(Shown().find("| links"));
    RenameZ(w);
    const std::string shown = Shown();
    EXPECT_NE(shown.find("z@beta.tsm(1)"), std::string::npos) << shown;
    EXPECT_NE(shown.find("b1@beta.tsm(7)"), std::string::npos) << shown;
    EXPECT_TRUE(shown.ends_with(links)) << shown;
    f.prompt.shown.clear();
    EXPECT_EQ(SaveThenOpen(w), shown);
    EXPECT_FALSE(Said("Can`t interpret")) << testing::PrintToString(f.prompt.Texts());
    if (kase == "two missing" || kase == "damaged") {
      // The files back: each link still reads its own file, beta's b1
      // before gamma's and delta's.
      for (const std::string& l : c.links)
        fs::copy_file(backup / l, Path(folder + l), fs::copy_options::overwrite_existing);
      w.OpenGivenFile(Path(folder + "alpha.tsm"));
      EXPECT_NE(Shown().find("b1@beta.tsm(7)"), std::string::npos) << Shown();
      EXPECT_NE(Shown().find("d1@delta.tsm(4)"), std::string::npos) << Shown();
    }
  }
}

// A project folder moved between Save and Open: Edit of a linked object,
// the relink dialog, File > Merge of a linked file and Save As into another
// folder each take the file Open read beside the model.
TEST_F(UntidyLinks, AMovedFolderKeepsEveryLink) {
  namespace fs = std::filesystem;
  auto& w = OpenUntidyAlpha({"beta.tsm", "delta.tsm"}, "old/", [&] {
    fs::rename(Path("old"), Path("Модель 模型 Ω"));
    return Path("Модель 模型 Ω/alpha.tsm");
  });
  const std::string moved = Path("Модель 模型 Ω/");
  EXPECT_EQ(LinkedFileOf(ObjRandomVariable, Variable_exists("b1")), moved + "beta.tsm");
  {
    TFrmLink link(w.PanelRoles(), settings);
    w.ManageLinksClick();
    ClickLink(link, "beta.tsm");
    f.chooser.openAnswers = {{}};  // the dialog cancelled
    QTest::mouseClick(link.TestWidgets().butBrowse, Qt::LeftButton);
    EXPECT_EQ(fs::path(f.chooser.lastOptions.InitialFolder), fs::path(moved));
    w.ManageLinksClick();
  }
  // Extract of a linked variable says that the extract links its file.
  f.prompt.shown.clear();
  w.ChangePanel(TPanel::Variables);
  ClickRow(w.TestWidgets().listVar, "b1");
  w.FileMenuClick();
  f.chooser.saveAnswers = {Path("extract.tsm")};
  w.TestWidgets().mitExtract->trigger();
  EXPECT_TRUE(Said("holds no copy of them but links their files"))
      << testing::PrintToString(f.prompt.Texts());
  EXPECT_TRUE(Said("beta.tsm"));
  EXPECT_EQ(w.Workbench().CurrentFileName, moved + "alpha.tsm");
  const std::string shown = Shown();
  f.chooser.saveAnswers = {Path("copy.tsm")};
  w.SaveAsClick();
  fs::remove_all(Path("old"));
  f.chooser.openAnswers = {{Path("copy.tsm")}};
  w.OpenClick();
  EXPECT_EQ(Shown(), shown);
  // Merging the file delta's link reads makes its objects the model's own.
  f.prompt.shown.clear();
  f.chooser.openAnswers = {{moved + "delta.tsm"}};
  w.LinkOrMergeClick(false);
  for (const char* own : {"d1@(4)", "d2@(4)", "c1@(5)"})
    EXPECT_NE(Shown().find(own), std::string::npos) << Shown();
  EXPECT_EQ(GetLinkedFilesNumber(), 1);
}

// A file whose path the link table cannot hold (a deep folder of Cyrillic
// names, past 255 bytes) is refused when linked, naming the limit.
TEST_F(UntidyLinks, ALinkPastTheLimitIsRefused) {
  namespace fs = std::filesystem;
  std::string deep;
  while (Path(deep).size() < 270) deep += "Очень длинная папка/";
  fs::create_directories(Path(deep));
  auto& w = NewAlpha(deep);
  w.UpdateView(ViewVariables);
  f.chooser.openAnswers = {{files["gamma.tsm"]}};
  w.LinkOrMergeClick(true);
  EXPECT_EQ(GetLinkedFilesNumber(), 0);
  EXPECT_EQ(Variable_exists("c1"), 0);
  EXPECT_TRUE(Said("at most 255 bytes")) << testing::PrintToString(f.prompt.Texts());
}

// A project folder moved into a deep folder of Cyrillic names, so that its
// linked files' paths pass 255 bytes: Save As into a folder below it keeps
// the links by names relative to the saved model, and the copy opens with
// them; Save As into a folder from which no name that fits finds them saves
// the model all the same and names each link it cannot keep, and the limit.
TEST_F(UntidyLinks, ALinkPastTheLimitIsKeptOrNamedOnSave) {
  namespace fs = std::filesystem;
  // Past 255 bytes even as a name relative to the test's folder.
  std::string deep;
  while (deep.size() < 260) deep += "Очень длинная папка/";
  fs::create_directories(Path(deep));
  auto& w = OpenUntidyAlpha({"beta.tsm", "delta.tsm"}, "p/", [&] {
    fs::rename(Path("p"), Path(deep + "p"));
    return Path(deep + "p/alpha.tsm");
  });
  const std::string shown = Shown();
  ASSERT_NE(shown.find("b1@beta.tsm(7)"), std::string::npos) << shown;
  const struct {
    std::string folder;
    bool kept;
  } cases[] = {{deep + "p/копия/", true}, {"short/", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    fs::create_directories(Path(c.folder));
    f.prompt.shown.clear();
    w.ChangePanel(TPanel::Variables);
    f.chooser.saveAnswers = {Path(c.folder + "alpha.tsm")};
    w.SaveAsClick();
    EXPECT_FALSE(w.Workbench().Modified);
    EXPECT_EQ(w.Workbench().CurrentFileName, Path(c.folder + "alpha.tsm"));
    for (const char* part : {"beta.tsm", "delta.tsm", "at most 255 bytes"})
      EXPECT_EQ(Said(part), !c.kept) << part << testing::PrintToString(f.prompt.Texts());
    f.chooser.openAnswers = {{Path(c.folder + "alpha.tsm")}};
    w.OpenClick();
    EXPECT_EQ(Shown() == shown, c.kept) << Shown();
  }
}

// A model another window holds is not opened in a second one, even with a
// model of the same name in the current folder: that one is never shown
// under the held file's name.
TEST_F(UntidyLinks, ASecondWindowDoesNotOpenAHeldModel) {
  namespace fs = std::filesystem;
  fs::create_directories(Path("X"));
  fs::create_directories(Path("last"));
  Write("X/m.tsm", [] { AddVariable("mine"); });
  Write("last/m.tsm", [] { AddVariable("other"); });
  auto& w = Open();
  w.show();
  const int held = ::open(Path("X/m.tsm").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
  fs::current_path(Path("last"));
  w.OpenGivenFile(Path("X/m.tsm"));
  fs::current_path(Path(""));
  ::close(held);
  EXPECT_TRUE(Said("is open in another window")) << testing::PrintToString(f.prompt.Texts());
  EXPECT_NE(w.Workbench().CurrentFileName, Path("X/m.tsm"));
  EXPECT_EQ(Variable_exists("other"), 0);
}

// Untidy folders drawn from seeds: a model linking one to four of beta,
// gamma, delta and third in any order, saved; then each linked file left
// as it was, removed, cut inside its header or renamed in other letter
// case, and the project folder kept, renamed, or moved into a folder whose
// Cyrillic name brings the links' paths near or past 255 bytes. Open, then
// link-changing steps through the window: F2 on an own variable, Delete,
// a relink and a Remove in the link manager, Ctrl+Z. After Open and after
// each step the link manager marks exactly the links whose files are gone
// or damaged; the linked objects are those Open gives, each name from the
// first link in order whose file holds it and is read; and Save then Open
// gives what the window shows. At the end the files come back and each
// link still reads its own file in its place. TESMIRA_UNTIDY_FOLDERS sets
// the number of folders, TESMIRA_UNTIDY_FOLDER_SEED the first seed.
TEST_F(UntidyLinks, UntidyFoldersGiveOneAnswer) {
  namespace fs = std::filesystem;
  auto count = [](const char* variable, int fallback) {
    const char* v = std::getenv(variable);
    return v && *v ? std::atoi(v) : fallback;
  };
  const int folders = count("TESMIRA_UNTIDY_FOLDERS", 8);
  const unsigned first = static_cast<unsigned>(count("TESMIRA_UNTIDY_FOLDER_SEED", 1));
  const std::map<std::string, std::vector<std::string>> held = {{"beta.tsm", {"z", "b1"}},
                                                                {"beta_v2.tsm", {"z", "b1"}},
                                                                {"gamma.tsm", {"b1", "c1"}},
                                                                {"delta.tsm", {"d1", "d2", "c1"}},
                                                                {"third.tsm", {"t1"}}};
  for (unsigned seed = first; seed < first + static_cast<unsigned>(folders) && !HasFailure();
       ++seed) {
    std::mt19937 rng(seed);
    auto pick = [&rng](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
    QGuiApplication::clipboard()->clear();
    const std::string folder = "seed " + std::to_string(seed) + " Проект/";
    std::vector<std::string> links = {"beta.tsm", "gamma.tsm", "delta.tsm", "third.tsm"};
    std::shuffle(links.begin(), links.end(), rng);
    links.resize(1 + pick(links.size()) / 2 + pick(3));
    // What became of each file: "" as it was, "missing", "damaged", "case".
    std::map<std::string, std::string> fate;
    std::string where = folder, steps = "seed " + std::to_string(seed) + ":";
    const fs::path backup = Path("backup " + std::to_string(seed));
    auto& w = OpenUntidyAlpha(links, folder, [&] {
      fs::create_directories(backup);
      for (const auto& [name, names] : held) fs::copy_file(Path(folder + name), backup / name);
      for (const std::string& l : links) {
        const char* fates[] = {"", "missing", "damaged", "case"};
        fate[l] = fates[pick(4)];
        steps += " " + l + ":" + (fate[l].empty() ? "kept" : fate[l]);
        if (fate[l] == "missing") fs::remove(Path(folder + l));
        if (fate[l] == "damaged") fs::resize_file(Path(folder + l), 4 + pick(200));
        if (fate[l] == "case") {
          std::string upper = l;
          for (char& ch : upper) ch = static_cast<char>(std::toupper(ch));
          fs::rename(Path(folder + l), Path(folder + upper));
        }
      }
      switch (pick(3)) {
        case 0: break;
        case 1: where = "seed " + std::to_string(seed) + " Modèle d'été/"; break;
        default: {
          // Deep enough that a link's path comes near or past 255 bytes.
          where.clear();
          while (Path(where).size() < 200 + pick(80)) where += "Длинная папка/";
          fs::create_directories(Path(where));
          where += "moved " + std::to_string(seed) + "/";
        }
      }
      if (where != folder) {
        fs::rename(Path(folder), Path(where));
        steps += " moved " + std::to_string(Path(where).size()) + " bytes";
      }
      return Path(where + "alpha.tsm");
    });
    // The links' files from the disk's side: read or not.
    auto gone = [&](const std::string& name) {
      return fate[name] == "missing" || fate[name] == "damaged";
    };
    auto linkNames = [] {
      std::vector<std::string> names;
      for (int n = 1; n <= GetLinkedFilesNumber(); ++n) {
        char file[1024] = {};
        GetLinkedFile(n, 0, file);
        names.push_back(common::LowerCaseAscii(fs::path(file).filename().string()));
      }
      return names;
    };
    // The link manager's marks as the disk has them, in link order.
    auto expectedMarks = [&] {
      std::string out;
      for (const std::string& l : linkNames()) {
        std::string shown = l;
        if (fate[l] == "case")
          for (char& ch : shown) ch = static_cast<char>(std::toupper(ch));
        out += " " + shown + (gone(l) ? "!" : "");
      }
      return out;
    };
    // The linked objects Open gives: each name from the first link in
    // order whose file is read and holds it, unless the model holds it.
    auto expectedLinked = [&] {
      std::set<std::string> own, taken, out;
      for (int n = 1; n <= Get_TSMObjectsNumber(ObjRandomVariable); ++n)
        if (IsLinkedTSMObject(n, ObjRandomVariable) == 0) {
          char name[256] = {};
          Get_TSMObjectName(ObjRandomVariable, Get_TSMObject(n, ObjRandomVariable), name);
          own.insert(name);
        }
      for (const std::string& l : linkNames()) {
        if (gone(l)) continue;
        for (const std::string& v : held.at(l))
          if (!own.count(v) && taken.insert(v).second) out.insert(v + "@" + l);
      }
      return out;
    };
    auto actualLinked = [] {
      std::set<std::string> out;
      for (int n = 1; n <= Get_TSMObjectsNumber(ObjRandomVariable); ++n) {
        char name[256] = {}, file[1024] = {};
        GetLinkedFile(n, ObjRandomVariable, file);
        if (file[0] == 0) continue;
        Get_TSMObjectName(ObjRandomVariable, Get_TSMObject(n, ObjRandomVariable), name);
        out.insert(std::string(name) + "@" +
                   common::LowerCaseAscii(fs::path(file).filename().string()));
      }
      return out;
    };
    // The links in their order, as the steps leave them: a relink keeps the
    // place, a removal takes the link out.
    std::vector<std::string> order = links;
    auto check = [&](const std::string& when) {
      EXPECT_EQ(linkNames(), order) << steps << " " << when;
      EXPECT_EQ(Marks(w), expectedMarks()) << steps << " " << when;
      EXPECT_EQ(actualLinked(), expectedLinked()) << steps << " " << when;
      const std::string shown = Shown();
      // A formula whose variable no read file holds is left as it is.
      f.prompt.answers = {TAnswer::No};
      EXPECT_EQ(SaveThenOpen(w), shown) << steps << " " << when;
      f.prompt.answers.clear();
      EXPECT_EQ(Marks(w), expectedMarks()) << steps << " " << when << " after Open";
    };
    check("after Open");
    QTableView* list = w.TestWidgets().listVar;
    for (int step = 0; step < 4 && !HasFailure(); ++step) {
      f.prompt.answers.clear();
      switch (pick(5)) {
        case 0:
        case 1: {
          w.ChangePanel(TPanel::Variables);
          std::vector<std::string> own;
          for (const std::string& n : Names(list))
            if (IsLinkedTSMObject(Variable_exists(n.c_str()), ObjRandomVariable) == 0)
              own.push_back(n);
          if (own.empty()) break;
          const std::string name = own[pick(own.size())];
          ClickRow(list, QString::fromStdString(name));
          list->setFocus();
          if (rng() % 2) {
            steps += " rename " + name;
            QTest::keyClick(list, Qt::Key_F2);
            QLineEdit* ed = w.TestWidgets().edInplace;
            if (!ed->isVisible()) break;
            ed->selectAll();
            QTest::keyClicks(ed, "r" + QString::number(step));
            QTest::keyClick(ed, Qt::Key_Return);
          } else {
            steps += " delete " + name;
            f.prompt.answers = {TAnswer::Yes};
            QTest::keyClick(list, Qt::Key_Delete);
          }
          break;
        }
        case 2: {
          TFrmLink link(w.PanelRoles(), settings);
          w.ManageLinksClick();
          QTreeWidget* rows = link.TestWidgets().listLink;
          if (rows->topLevelItemCount() > 0) {
            const int row =
                static_cast<int>(pick(static_cast<std::size_t>(rows->topLevelItemCount())));
            const QString file = rows->topLevelItem(row)->text(0);
            ClickLink(link, file);
            if (rng() % 2 && linkNames()[static_cast<std::size_t>(row)] == "beta.tsm") {
              steps += " relink beta";
              const std::string to = Path(where + "beta_v2.tsm");
              f.prompt.shown.clear();
              f.chooser.openAnswers = {{to}};
              QTest::mouseClick(link.TestWidgets().butBrowse, Qt::LeftButton);
              // A path the link table cannot hold is refused, the link kept.
              if (to.size() <= TsmLinkNameBytes)
                order[static_cast<std::size_t>(row)] = "beta_v2.tsm";
              else
                EXPECT_TRUE(Said("at most 255 bytes")) << steps;
            } else {
              steps += " remove " + file.toStdString();
              f.prompt.answers = {TAnswer::Yes};
              QTest::mouseClick(link.TestWidgets().butRemove, Qt::LeftButton);
              order.erase(order.begin() + row);
            }
          }
          w.ManageLinksClick();
          break;
        }
        default:
          steps += " undo";
          w.TestWidgets().toolVar->trigger();
          QTest::keyClick(list, Qt::Key_Z, Qt::ControlModifier);
          break;
      }
      QApplication::processEvents();
      check("step " + std::to_string(step));
    }
    // The files back as they were: every link reads its own file in its
    // place.
    f.prompt.answers = {TAnswer::No};
    w.SaveClick();
    for (const auto& [name, names] : held) {
      std::error_code ec;
      for (const char* form : {"", "upper"}) {
        std::string file = name;
        if (*form)
          for (char& ch : file) ch = static_cast<char>(std::toupper(ch));
        fs::remove(Path(where + file), ec);
      }
      fs::copy_file(backup / name, Path(where + name), fs::copy_options::overwrite_existing);
    }
    fate.clear();
    w.OpenGivenFile(Path(where + "alpha.tsm"));
    EXPECT_EQ(linkNames(), order) << steps << " files back";
    EXPECT_EQ(Marks(w), expectedMarks()) << steps << " files back";
    EXPECT_EQ(actualLinked(), expectedLinked()) << steps << " files back";
  }
}

// A walk of edits in any order, as a user makes them, in a model that links
// a file with a matrix m1..m4 and a D-vine v1..v4, a file whose s1 the
// model's own s1 hides and a file gone from disk (and, on some walks, an own
// m2 that hides the matrix's m2): a structure chosen in the name box, the
// tree and vine buttons, Ctrl+X, Edit > Cut, Delete, F2, Ctrl+V, Ctrl+Z, a relink and a
// Remove in the link manager, the bar's Merge of one linked member. Any
// re-read of the links makes their nodes anew. After each step the grid, when
// shown, holds the current matrix's members and no cell reads "BAD", and the
// name box names the current structure. TESMIRA_GRID_WALKS sets the number
// of walks, TESMIRA_GRID_WALK_SEED the first seed.
TEST_F(UntidyLinks, TheDependenceGridFollowsTheCurrentStructure) {
  auto count = [](const char* variable, int fallback) {
    const char* v = std::getenv(variable);
    return v && *v ? std::atoi(v) : fallback;
  };
  const int walks = count("TESMIRA_GRID_WALKS", 10);
  const unsigned first = static_cast<unsigned>(count("TESMIRA_GRID_WALK_SEED", 1));
  for (unsigned seed = first; seed < first + static_cast<unsigned>(walks) && !HasFailure();
       ++seed) {
    std::mt19937 rng(seed);
    // A walk starts with nothing to paste, whatever the walk before it cut.
    QGuiApplication::clipboard()->clear();
    auto pick = [&rng](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
    for (const auto& [name, start] : {std::pair{"structures.tsm", 0.1}, {"structures_v2.tsm", 0.3}})
      files[name] = Write(name, [start = start] {
        for (const char* n : {"m1", "m2", "m3", "m4", "v1", "v2", "v3", "v4"}) AddVariable(n);
        SyncNodes();
        Structure({"m1", "m2", "m3", "m4"}, DepCorrelationMatrix, start);
        Structure({"v1", "v2", "v3", "v4"}, DepDVine, start);
      });
    files["single.tsm"] = Write("single.tsm", [] { AddVariable("s1"); });
    files["gone.tsm"] = Write("gone.tsm", [] { AddVariable("g1"); });
    ASSERT_TRUE(OpenActive());
    TFrmTesmiraMain& w = *win;
    w.NewModelOfType(TModelKind::Formula);
    for (const char* n : {"own1", "own2", "s1", "o1", "o2", "o3", "t1", "t2", "t3"}) AddVariable(n);
    if (rng() % 2) AddVariable("m2");
    SyncNodes();
    Structure({"o1", "o2", "o3"}, DepCorrelationMatrix);
    Tree("t2", "t1", 0.3f);
    Tree("t3", "t1", -0.2f);
    w.UpdateView(ViewVariables | ViewDependence);
    for (const char* l : {"structures.tsm", "single.tsm", "gone.tsm"}) {
      f.chooser.openAnswers = {{files[l]}};
      w.LinkOrMergeClick(true);
    }
    f.chooser.saveAnswers = {Path("model.tsm")};
    w.SaveAsClick();
    std::filesystem::remove(files["gone.tsm"]);
    w.OpenGivenFile(Path("model.tsm"));
    ASSERT_EQ(GetLinkedFilesNumber(), 3);

    const TDepPanelWidgets& pw = w.DependencePanel()->TestWidgets();
    QTableView* list = w.TestWidgets().listVar;
    auto* editing = w.findChild<TListEditing*>("ListEditing");
    std::string steps = "seed " + std::to_string(seed) + ":";
    auto clickVariable = [&](bool linkedOnly) {
      w.TestWidgets().toolVar->trigger();
      std::vector<std::string> names;
      for (const std::string& n : Names(list))
        if (!linkedOnly || n[0] == 'm' || n[0] == 'v') names.push_back(n);
      if (names.empty()) return std::string();
      const std::string name = names[pick(names.size())];
      ClickRow(list, QString::fromStdString(name));
      list->setFocus();
      return name;
    };
    auto manager = [&](const std::function<void(TFrmLink&)>& act) {
      TFrmLink link(w.PanelRoles(), settings);
      w.ManageLinksClick();
      act(link);
      w.ManageLinksClick();
    };
    for (int step = 0; step < 14; ++step) {
      f.prompt.answers.clear();
      void* const rootBefore = GetCurrentDependenceStructureRoot();
      const bool liveBefore = rootBefore && Get_TSMObjectIndex(rootBefore, ObjDependenceNode) > 0;
      bool removed = false;
      switch (pick(11)) {
        case 0:
        case 1: {  // a structure typed into the name box, then Return
          w.TestWidgets().toolDep->trigger();
          if (pw.chkVinesName->count() == 0) break;
          const QString name = pw.chkVinesName->itemText(
              static_cast<int>(pick(static_cast<std::size_t>(pw.chkVinesName->count()))));
          QLineEdit* edit = pw.chkVinesName->lineEdit();
          QTest::mouseClick(edit, Qt::LeftButton);
          QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
          QTest::keyClicks(edit, name);
          QTest::keyClick(edit, Qt::Key_Return);
          steps += " choose " + name.toStdString();
          break;
        }
        case 2: {
          const bool vines = rng() % 2;
          w.TestWidgets().toolDep->trigger();
          QTest::mouseClick(vines ? pw.chkDepVines : pw.chkDepTree, Qt::LeftButton);
          steps += vines ? " vines" : " tree";
          break;
        }
        case 3: {
          const bool menu = rng() % 2;
          steps += " cut" + std::string(menu ? "(menu) " : " ") + clickVariable(false);
          if (menu)
            editing->TestWidgets().mitCut->trigger();
          else
            QTest::keyClick(list, Qt::Key_X, Qt::ControlModifier);
          break;
        }
        case 4:
          steps += " delete " + clickVariable(false);
          QTest::keyClick(list, Qt::Key_Delete);
          break;
        case 5: {
          steps += " rename " + clickVariable(false);
          QTest::keyClick(list, Qt::Key_F2);
          QLineEdit* ed = w.TestWidgets().edInplace;
          if (!ed->isVisible()) break;
          ed->selectAll();
          QTest::keyClicks(ed, "r" + QString::number(step));
          QTest::keyClick(ed, Qt::Key_Return);
          break;
        }
        case 6:
          steps += " paste at " + clickVariable(false);
          QTest::keyClick(list, Qt::Key_V, Qt::ControlModifier);
          break;
        case 7:
          steps += " undo";
          w.TestWidgets().toolVar->trigger();
          QTest::keyClick(list, Qt::Key_Z, Qt::ControlModifier);
          break;
        case 8:
          steps += " relink";
          manager([&](TFrmLink& link) {
            for (const auto& [from, to] : {std::pair{"structures.tsm", "structures_v2.tsm"},
                                           {"structures_v2.tsm", "structures.tsm"}}) {
              const auto items = link.TestWidgets().listLink->findItems(from, Qt::MatchExactly);
              if (items.empty()) continue;
              ClickLink(link, from);
              f.chooser.openAnswers = {{files[to]}};
              QTest::mouseClick(link.TestWidgets().butBrowse, Qt::LeftButton);
              break;
            }
          });
          break;
        case 9:
          manager([&](TFrmLink& link) {
            QTreeWidget* links = link.TestWidgets().listLink;
            if (links->topLevelItemCount() == 0) return;
            const QString file = links
                                     ->topLevelItem(static_cast<int>(pick(
                                         static_cast<std::size_t>(links->topLevelItemCount()))))
                                     ->text(0);
            steps += " remove " + file.toStdString();
            ClickLink(link, file);
            QTest::mouseClick(link.TestWidgets().butRemove, Qt::LeftButton);
            removed = true;
          });
          break;
        case 10: {
          const std::string name = clickVariable(true);
          if (name.empty()) break;
          steps += " merge " + name;
          QTest::mouseClick(w.TestWidgets().formButtonsBar->findChild<QPushButton*>("butMerge"),
                            Qt::LeftButton);
          break;
        }
      }
      QApplication::processEvents();
      // The dependence panel as the user comes back to it.
      w.TestWidgets().toolDep->trigger();
      void* root = GetCurrentDependenceStructureRoot();
      const bool live = root && Get_TSMObjectIndex(root, ObjDependenceNode) > 0;
      if (!pw.panDepMx->isHidden()) {
        const TDepMatrixModel* grid = pw.gridModel;
        std::string bad;
        for (int r = 0; r < grid->rowCount(); ++r)
          for (int c = 0; c < grid->columnCount(); ++c)
            if (grid->index(r, c).data().toString() == "BAD")
              bad += " " + std::to_string(r + 1) + "," + std::to_string(c + 1);
        EXPECT_EQ(bad, "") << steps;
        ASSERT_TRUE(live) << steps;
        EXPECT_EQ(GetDependenceType(nullptr), DepCorrelationMatrix) << steps;
        // A matrix left without members offers the free nodes for a new one.
        if (GetNumberOfNodesInStructure() > 0) {
          EXPECT_EQ(grid->rowCount(), GetNumberOfNodesInStructure()) << steps;
          for (void* member : grid->Members()) {
            EXPECT_EQ(NodeRoot(member), root) << steps;
          }
        }
      }
      // A structure that went with a removed file leaves another current,
      // as long as the model holds one.
      if (removed && liveBefore && !StructureNames().empty()) {
        EXPECT_TRUE(live) << steps;
      }
      // The current structure is given by its root, never by a member.
      if (live) {
        EXPECT_EQ(NodeParent(root), nullptr) << steps;
      }
      if (live && NodeChildCount(root) > 0) {
        char name[256] = {};
        Get_TSMObjectName(ObjRootDependenceNode, root, name);
        EXPECT_EQ(pw.chkVinesName->currentText().toStdString(), Cp437ToUtf8(name)) << steps;
      }
      if (HasFailure()) break;
    }
  }
}

}  // namespace
}  // namespace tesmira::wb::test
