// Generated round trips: random models built through the calls the windows
// make (lists, editors, the dependence panel) must come back the same after
// Save and Open, and every editing command followed by Undo must give back
// the model it started from, and Redo the changed one. A model is compared
// in a canonical form: names, types, parameters, every node's parent,
// children, correlation and copula, every vine's and matrix's cells, formula
// texts and links.
//
// CI runs a few hundred small models; TESMIRA_ROUND_TRIPS=<count> runs more,
// TESMIRA_ROUND_TRIP_SEED=<seed> starts elsewhere. A failure prints its seed
// and the smallest list of building steps that still shows it.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <sstream>

#include "cp437.h"
#include "dependence_edit.h"
#include "dependence_fill.h"
#include "dependence_menu.h"
#include "dependence_values.h"
#include "file_commands.h"
#include "formula_frame_core.h"
#include "formula_set.h"
#include "link_commands.h"
#include "linked_names.h"
#include "list_commands.h"
#include "model_fixture.h"
#include "model_helpers.h"
#include "tesmira/vines.h"
#include "variable_frame_core.h"
#include "vine_values.h"

namespace tesmira::wb::test {
namespace {

// A main window whose dependence view is refilled from the model whenever
// a command asks for it, as the window's UpdateView does.
struct RefillingUi : FakeUi {
  TMemoryDepTree mem;
  IDependenceTree& DependenceTree() override { return mem; }
  void UpdateView(unsigned mask) override {
    FakeUi::UpdateView(mask);
    if (mask & ViewDependence) Refill();
  }
  void Refill() { FillDependenceTree(mem, TFillOptions{}); }
};

std::string Name(int kind, const void* object) {
  char out[256] = {};
  Get_TSMObjectName(kind, object, out);
  return out;
}

std::string Hex(const void* data, std::size_t n) {
  static const char* digits = "0123456789abcdef";
  std::string s;
  const auto* p = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < n; ++i) s.append(1, digits[p[i] >> 4]).append(1, digits[p[i] & 15]);
  // Trailing zeros say nothing.
  while (s.size() > 2 && s.compare(s.size() - 2, 2, "00") == 0) s.resize(s.size() - 2);
  return s;
}

std::string Number(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.6g", v);
  return b;
}

// The file an object comes from ("" for the model's own).
std::string LinkOf(int n, int kind) {
  if (IsLinkedTSMObject(n, kind) <= 0) return "";
  char out[256] = {};
  GetLinkedFile(n, kind, out);
  std::string s = out;
  return s.substr(s.find_last_of("/\\") + 1);
}

// The file of link n, without its folder.
std::string LinkName(int n) {
  char out[256] = {};
  GetLinkedFile(n, 0, out);
  const std::string s = out;
  return s.substr(s.find_last_of("/\\") + 1);
}

// A variable's node in no structure, which no file keeps. A latent node has
// no variable to come back from: the view shows it as a root even without
// parent and children, and a file keeps it.
bool FreeNode(void* q) {
  return NodeParent(q) == nullptr && NodeChildCount(q) == 0 && !IsCompositeNode(q) &&
         !IsLatentNode(q);
}

// The model in a canonical text: what Save and Open, and Undo, must keep.
// The lines of the objects of a kind in list order, the model's own first:
// a file keeps linked objects after the model's own.
std::string ObjectLines(int kind) {
  std::string own, linked;
  for (int i = 1; i <= Get_TSMObjectsNumber(kind); ++i) {
    std::ostringstream o;
    if (kind == ObjRandomVariable) {
      auto* rv = static_cast<TExtendedRandomVariable*>(Get_TSMObject(i, kind));
      o << "var " << Name(kind, rv) << " type " << int(rv->distribution.distType) << " u "
        << Hex(&rv->distribution.u, sizeof rv->distribution.u) << " desc '"
        << ShortStringView(rv->description) << "'";
    } else {
      auto* f = static_cast<TUdf*>(Get_TSMObject(i, kind));
      o << "udf " << ShortStringView(f->name) << " = '" << ShortStringView(f->text) << "' desc '"
        << ShortStringView(f->description) << "'";
    }
    const std::string link = LinkOf(i, kind);
    (link.empty() ? own : linked) += o.str() + " link " + link + "\n";
  }
  return own + linked;
}

std::string Canonical() {
  std::ostringstream o;
  o << "header type " << GetModelType() << " '" << ShortStringView(CurrentFileHeader()->description)
    << "'\n";
  o << ObjectLines(ObjRandomVariable) << ObjectLines(ObjFormula);
  // Nodes by name; a free variable's node is no part of any structure and is
  // not saved.
  std::vector<std::string> nodes;
  std::vector<void*> roots, linkedRoots;
  for (int k = 1; k <= Get_TSMObjectsNumber(ObjDependenceNode); ++k) {
    void* q = Get_TSMObject(k, ObjDependenceNode);
    if (FreeNode(q)) continue;
    void* parent = NodeParent(q);
    std::string line = "node " + NodeObjectName(q) + " < " + NodeObjectName(parent);
    if (parent) line += " r " + Number(Get_node_correlation_with_parent(q));
    line += " cop " + std::to_string(GetBivariateType(q)) + " type " +
            std::to_string(GetDependenceType(q)) + (IsLatentNode(q) ? " latent" : "") + " (";
    // A tree's children are a sequence: the order the user sees.
    std::vector<std::string> children;
    for (void* c : ChildNodes(q)) children.push_back(NodeObjectName(c));
    for (const std::string& c : children) line += c + " ";
    nodes.push_back(line + ") link " + LinkOf(k, ObjDependenceNode));
    if (!parent && IsVineOrMatrix(q)) {
      // A file keeps a linked structure after the model's own, as its
      // objects.
      if (IsLinkedTSMObject(k, ObjDependenceNode) > 0)
        linkedRoots.push_back(q);
      else
        roots.push_back(q);
    }
  }
  std::sort(nodes.begin(), nodes.end());
  for (const std::string& n : nodes) o << n << "\n";
  // The cells of every vine and matrix.
  void* current = GetCurrentDependenceStructureRoot();
  roots.insert(roots.end(), linkedRoots.begin(), linkedRoots.end());
  for (void* root : roots) {
    SetCurrentDependenceStructureRoot(root, nullptr);
    std::vector<void*> members;
    for (int k = 1; k <= Get_TSMObjectsNumber(ObjDependenceNode); ++k) {
      void* q = Get_TSMObject(k, ObjDependenceNode);
      if (ThisNodeInStructure(q)) members.push_back(q);
    }
    std::sort(members.begin(), members.end(),
              [](void* a, void* b) { return NodeObjectName(a) < NodeObjectName(b); });
    o << "structure " << NodeObjectName(root) << " type " << GetDependenceType(root) << ":";
    const bool matrix = GetDependenceType(root) == DepCorrelationMatrix;
    for (std::size_t i = 0; i < members.size(); ++i) {
      if (matrix) {
        for (std::size_t j = i + 1; j < members.size(); ++j)
          o << " " << Number(CMatrix_GetCell(members[i], members[j]));
      } else {
        for (int level = 1; level < static_cast<int>(members.size()); ++level)
          o << " " << Number(Vine_GetCorrValue(members[i], level));
      }
    }
    o << "\n";
  }
  SetCurrentDependenceStructureRoot(current, nullptr);
  for (int n = 1; n <= GetLinkedFilesNumber(); ++n)
    o << "links " << n << " " << LinkName(n) << "\n";
  return o.str();
}

// ---- building steps --------------------------------------------------------------

enum class TStepKind {
  Variable,
  Formula,
  TreeChild,
  Latent,
  Copula,
  DVine,
  CanonicalVine,
  Matrix,
  Link,
  Description,
  Free,
  Relink,
  Unlink,
  Gone,
  MergeMember,
  Folder,
  LatentName
};

// One step of building a model; steps naming something that is not there
// are left out, so that any sub-list of steps still builds a model.
struct TStep {
  TStepKind Kind;
  std::vector<std::string> Names;  // what the step works on
  std::vector<double> Values;
  std::string Text;
};

std::string Describe(const TStep& s) {
  static const char* kinds[] = {
      "variable",       "formula", "tree child",   "latent",      "copula",     "D-vine",
      "canonical vine", "matrix",  "link",         "description", "free",       "relink",
      "unlink",         "gone",    "merge member", "folder",      "latent name"};
  std::string d = kinds[static_cast<int>(s.Kind)];
  for (const std::string& n : s.Names) (d += " ") += n;
  for (double v : s.Values) (d += " ") += Number(v);
  if (!s.Text.empty()) ((d += " '") += s.Text) += "'";
  return d;
}

class RoundTrip : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    BuildLinkedFile();
    Fresh();
  }

  // Models of their own with a tree, which generated models link. The
  // second one's names collide with the first one's (lk2) and with those the
  // generated models give their variables (V1 and v2 in any case, the long
  // name cut to 32 letters).
  void BuildLinkedFile() {
    linked2_ = Path("linked two.tsm");
    for (const char* n : {"lk2", "V1", "m1", "v2_x", "v3_long_name_of_thirty_two_lette"})
      AddVariable(n);
    SyncNodes();
    EXPECT_TRUE(Attach("V1", "lk2"));
    EXPECT_TRUE(Attach("m1", "lk2"));
    EXPECT_TRUE(Attach("v2_x", "V1"));
    EXPECT_TRUE(Attach("v3_long_name_of_thirty_two_lette", "m1"));
    Set_node_correlation_with_parent(Node("V1"), 0.35f);
    Set_node_correlation_with_parent(Node("m1"), 0.1f);
    Set_node_correlation_with_parent(Node("v2_x"), -0.4f);
    Set_node_correlation_with_parent(Node("v3_long_name_of_thirty_two_lette"), 0.2f);
    MarkObjectsForSave();
    EXPECT_GT(WriteTSMFile(linked2_.c_str()), 0);
    End_data();
    ASSERT_TRUE(Init_data());

    linked_ = Path("linked.tsm");
    for (const char* n : {"lk1", "lk2", "lk3"}) AddVariable(n);
    AddFormula("lkf", "lk1+lk2");
    SyncNodes();
    EXPECT_TRUE(Attach("lk2", "lk1"));
    EXPECT_TRUE(Attach("lk3", "lk1"));
    Set_node_correlation_with_parent(Node("lk2"), 0.4f);
    Set_node_correlation_with_parent(Node("lk3"), -0.25f);
    SetBivariateType(Node("lk3"), CopulaFrank);
    MarkObjectsForSave();
    EXPECT_GT(WriteTSMFile(linked_.c_str()), 0);

    // A copy of each elsewhere, for a link's file to be changed to.
    for (const char* name : {"linked", "linked two"}) WithCopy(name);
    WriteThirdFile({});
  }

  // The copy of a file in the folder ("<name> copy.tsm").
  void WithCopy(const std::string& name) {
    std::filesystem::copy_file(Path(name + ".tsm"), Path(name + " copy.tsm"),
                               std::filesystem::copy_options::overwrite_existing);
  }

  // The third file and its later version, built through the steps, with
  // their structures' members in the order given, and their copies: in the
  // folder when the order is ThirdFile's (none given), else in its
  // subfolder "o", so that the files the plans link most often are written
  // once.
  void WriteThirdFile(const std::vector<double>& order) {
    std::filesystem::create_directories(Path("o"));
    for (bool later : {false, true}) {
      Fresh();
      for (const TStep& s : ThirdFile(later, order)) Apply(s);
      MarkObjectsForSave();
      const std::string name =
          (order.empty() ? "" : "o/") + std::string(later ? "linked three v2" : "linked three");
      EXPECT_GT(WriteTSMFile(Path(name + ".tsm").c_str()), 0);
      WithCopy(name);
    }
    if (!order.empty()) thirdOrder_ = order;
  }
  // The file a link step links.
  std::string LinkedFile(const TStep& s) const {
    return Path((s.Values.empty() ? "" : "o/") + s.Names[0] + ".tsm");
  }

  // A file of plain variables of those names (the third file's and the
  // generated models'), which the plan chooses: linked before the third
  // file, it takes any of that file's structure members.
  void WriteFourthFile(const std::vector<std::string>& names) {
    End_data();
    ASSERT_TRUE(Init_data());
    for (const std::string& n : names) AddVariable(n, 3);
    MarkObjectsForSave();
    EXPECT_GT(WriteTSMFile(Path("linked four.tsm").c_str()), 0);
    WithCopy("linked four");
    fourthNames_ = names;
  }

  // A file whose names every other one shares: its tree's head and child
  // with the second file's (V1, v2_x), a member of its matrix with the first
  // file's tree child (lk3), of its canonical vine with that tree's head
  // (lk1), of its matrix with a name the generated models give (V2), its
  // formulas with the first file's (lkf) and the models' (f1). Its matrix,
  // D-vine and canonical vine have four members each, any of which the
  // generated models may take (TakenNames). The later version has one more
  // variable, another distribution for V1 and another copula for its tree.
  static std::vector<TStep> ThirdFile(bool later, const std::vector<double>& order) {
    std::vector<TStep> steps;
    for (const char* n : {"V1", "v2_x", "tr3", "ma", "lk3", "mc", "V2", "da", "db", "dc", "dd",
                          "ca", "cb", "cc", "lk1"})
      steps.push_back({TStepKind::Variable, {n}, {DistNormal, 1, 2}, ""});
    if (later) {
      steps[0].Values = {DistUniform, 0, 4};
      steps.push_back({TStepKind::Variable, {"ex"}, {DistConstant, 7}, ""});
    }
    steps.push_back({TStepKind::Formula, {"lkf"}, {}, "ma+da"});
    steps.push_back({TStepKind::Formula, {"f1"}, {}, "V1*3"});
    steps.push_back({TStepKind::TreeChild, {"V1", "v2_x"}, {0.3}, ""});
    steps.push_back({TStepKind::TreeChild, {"V1", "tr3"}, {-0.2}, ""});
    steps.push_back({TStepKind::Copula, {"V1"}, {later ? 3.0 : 2.0}, ""});
    steps.push_back(
        {TStepKind::Matrix, {"ma", "lk3", "mc", "V2"}, {0.1, -0.15, 0.2, 0.05, -0.1, 0.15}, ""});
    steps.push_back(
        {TStepKind::DVine, {"da", "db", "dc", "dd"}, {0.5, -0.3, 0.4, 0.2, -0.1, 0.3}, ""});
    steps.push_back({TStepKind::CanonicalVine,
                     {"ca", "cb", "cc", "lk1"},
                     {-0.4, 0.35, 0.25, 0.1, -0.2, 0.15},
                     ""});
    // order: for each structure, the place of each member.
    for (std::size_t k = 0; k < 3 && order.size() >= 4 * (k + 1); ++k) {
      TStep& structure = steps[steps.size() - 3 + k];
      const std::vector<std::string> members = structure.Names;
      for (std::size_t m = 0; m < 4; ++m)
        structure.Names[static_cast<std::size_t>(order[4 * k + m])] = members[m];
    }
    return steps;
  }
  // The members of the third file's structures and its tree's names, which a
  // generated model may give its own variables.
  static constexpr const char* TakenNames[] = {"ma", "lk3", "mc", "V2", "da",  "db",  "dc",
                                               "dd", "ca",  "cb", "cc", "lk1", "tr3", "v2_x"};

  void Fresh() {
    End_data();
    ASSERT_TRUE(Init_data());
    rwb.Undo.ClearHistory();
    rwb.CurrentFileName.clear();
    rwb.FileOpen = true;
    rwb.CurrentFileKind = 2;
    ui.Refill();
  }

  // What the user types for a stored name: blanks where it shows
  // underscores, UTF-8 letters, a long name whole.
  static std::string Typed(const std::string& stored) {
    std::string typed = Cp437ToUtf8(stored);
    std::replace(typed.begin(), typed.end(), '_', ' ');
    if (stored.size() == MaxNameLength) typed += " and more";
    return typed;
  }

  TTreeItem Item(const std::string& name) { return ui.mem.FindItem(Node(name.c_str())); }
  // Whether the node of that name, or its structure, is a linked file's:
  // those stay as the file has them.
  static bool Linked(const std::string& name) {
    void* q = Node(name.c_str());
    for (void* up = q; up != nullptr; up = NodeParent(up))
      for (int k = 1; k <= Get_TSMObjectsNumber(ObjDependenceNode); ++k)
        if (Get_TSMObject(k, ObjDependenceNode) == up &&
            IsLinkedTSMObject(k, ObjDependenceNode) > 0)
          return true;
    return false;
  }
  int ListIndex(const std::string& name) {
    std::vector<void*> list = ui.mem.ListNodes();
    auto it = std::find(list.begin(), list.end(), Node(name.c_str()));
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
  }
  static int Row(int kind, const std::string& name) {
    for (int i = 1; i <= Get_TSMObjectsNumber(kind); ++i)
      if (Name(kind, Get_TSMObject(i, kind)) == name) return i - 1;
    return -1;
  }
  static bool FreeNamed(const std::string& name) {
    void* q = Node(name.c_str());
    return q != nullptr && FreeNode(q);
  }

  // A chain (D-vine) or a star (canonical vine, matrix) of free nodes as the
  // vine panel makes it, with its cells.
  void Structure(const TStep& s) {
    for (const std::string& n : s.Names)
      if (!FreeNamed(n)) return;
    const bool chain = s.Kind == TStepKind::DVine;
    for (std::size_t k = 1; k < s.Names.size(); ++k) {
      void* parent = Node((chain ? s.Names[k - 1] : s.Names[0]).c_str());
      if (!Process_dep_node(Node(s.Names[k].c_str()), &parent, nullptr, DepNodeAttach)) return;
    }
    void* root = Node(s.Names[0].c_str());
    SetCurrentDependenceStructureRoot(root, nullptr);
    const int type = s.Kind == TStepKind::DVine           ? DepDVine
                     : s.Kind == TStepKind::CanonicalVine ? DepCanonicalVine
                                                          : DepCorrelationMatrix;
    ASSERT_EQ(SetDependenceType(nullptr, type), 1);
    std::size_t v = 0;
    if (type == DepCorrelationMatrix) {
      ASSERT_TRUE(CMatrix_Initialize());
      for (std::size_t i = 0; i < s.Names.size(); ++i)
        for (std::size_t j = i + 1; j < s.Names.size(); ++j)
          CMatrix_SetCell(Node(s.Names[i].c_str()), Node(s.Names[j].c_str()), s.Values[v++]);
    } else {
      for (int level = 1; level < static_cast<int>(s.Names.size()); ++level)
        for (std::size_t k = 0; k + level < s.Names.size() && v < s.Values.size(); ++k)
          Vine_SetCorrValue(Node(s.Names[chain ? k : k + level].c_str()), level, s.Values[v++]);
    }
    SetCurrentDependenceStructureRoot(nullptr, nullptr);
  }

  void Apply(const TStep& s) {
    ui.Refill();
    switch (s.Kind) {
      case TStepKind::Variable: {
        if (Object_exists(s.Names[0].c_str(), nullptr) != 0) return;
        const int row = AddObject(rwb, ObjRandomVariable, static_cast<int>(s.Values[0]));
        ASSERT_GE(row, 0);
        if (Name(ObjRandomVariable, Get_TSMObject(row + 1, ObjRandomVariable)) != s.Names[0]) {
          ASSERT_TRUE(RenameListObject(rwb, ObjRandomVariable, row, Typed(s.Names[0])))
              << s.Names[0];
        }
        TVariableFrameCore frame;
        frame.EditRecord =
            *static_cast<TExtendedRandomVariable*>(Get_TSMObject(row + 1, ObjRandomVariable));
        std::vector<std::string> cells;
        for (std::size_t k = 1; k < s.Values.size(); ++k) cells.push_back(Number(s.Values[k]));
        std::string message;
        frame.UpdateColumn(rwb, {row}, 1, cells, false, message);
        if (!s.Text.empty()) frame.SetDescription(rwb, {row}, s.Text);
        break;
      }
      case TStepKind::Formula: {
        if (Object_exists(s.Names[0].c_str(), nullptr) != 0) return;
        const int row = AddObject(rwb, ObjFormula, 0);
        ASSERT_GE(row, 0);
        ASSERT_TRUE(RenameListObject(rwb, ObjFormula, row, s.Names[0]));
        std::string message;
        CommitFormulaText(rwb, {row}, Cp437ToUtf8(s.Text), message);
        break;
      }
      case TStepKind::TreeChild: {
        // The panel: select the parent's item, add the child from the list,
        // type its correlation.
        TTreeItem parent = Item(s.Names[0]);
        const int child = ListIndex(s.Names[1]);
        if (child < 0 || Node(s.Names[0].c_str()) == nullptr) return;
        // A linked variable's free node may join the model's own tree, as
        // the panel lets it; a linked tree stays as its file has it.
        if (Linked(s.Names[0]) || (Linked(s.Names[1]) && !FreeNamed(s.Names[1]))) return;
        if (parent == nullptr) {
          // A parent in the list becomes a root first.
          const int p = ListIndex(s.Names[0]);
          if (p < 0 || !editor.AddFromList(0, p + 1)) return;
          parent = Item(s.Names[0]);
          if (parent == nullptr) return;
        }
        ui.mem.SetCurrent(parent);
        if (!editor.AddFromList(1, ListIndex(s.Names[1]) + 1)) return;
        if (TTreeItem item = Item(s.Names[1])) {
          ui.mem.SetCurrent(item);
          ApplyTreeCorrelation(rwb, ui.mem, Number(s.Values[0]), false);
        }
        break;
      }
      case TStepKind::Latent: {
        TTreeItem parent = Item(s.Names[0]);
        if (parent == nullptr || Linked(s.Names[0])) return;
        ui.mem.SetCurrent(parent);
        if (void* latent = editor.AddLatent()) {
          ui.mem.SetCurrent(ui.mem.FindItem(latent));
          ApplyTreeCorrelation(rwb, ui.mem, Number(s.Values[0]), false);
        }
        break;
      }
      case TStepKind::Copula: {
        void* node = Node(s.Names[0].c_str());
        if (node == nullptr || FreeNode(node) || Linked(s.Names[0])) return;
        void* root = node;
        Process_dep_node(node, &root, nullptr, DepNodeRoot);
        SetCurrentDependenceStructureRoot(root ? root : node, nullptr);
        StoreBivariateType(rwb, static_cast<int>(s.Values[0]));
        SetCurrentDependenceStructureRoot(nullptr, nullptr);
        break;
      }
      case TStepKind::DVine:
      case TStepKind::CanonicalVine:
      case TStepKind::Matrix: Structure(s); break;
      case TStepKind::Link: {
        const std::string file = LinkedFile(s);
        if (!std::filesystem::exists(file)) return;
        for (int n = 1; n <= GetLinkedFilesNumber(); ++n) {
          char name[256] = {};
          GetLinkedFile(n, 0, name);
          if (file == name) return;
        }
        TOpenDialog dialog;
        f.chooser.openAnswers = {{file}};
        std::string text;
        ASSERT_EQ(LoadModelFiles(rwb, dialog, LoadLink, text), 1) << f.prompt.Texts().back();
        break;
      }
      case TStepKind::Description: SetShortString(CurrentFileHeader()->description, s.Text); break;
      case TStepKind::Free: {
        // The model's own variable or formula renamed (to Text), deleted,
        // or cut and pasted back in its list: a linked object its name hid
        // comes in, and the pasted one takes another name.
        const int how = static_cast<int>(s.Values[0]);
        const int kind = how < 2 || how == 4 ? ObjRandomVariable : ObjFormula;
        const int row = Row(kind, s.Names[0]);
        if (row < 0 || IsLinkedTSMObject(row + 1, kind) > 0) return;
        if (how >= 4) {
          const std::string block = BuildClipboardBlock(kind, {row});
          DeleteObjects(rwb, kind, {row}, false, true);
          PasteClipboardBlock(rwb, kind, block, -1);
        } else if (how % 2 == 0) {
          RenameListObject(rwb, kind, row, s.Text);
        } else {
          DeleteObjects(rwb, kind, {row}, false, false);
        }
        break;
      }
      case TStepKind::Relink: {
        // "..." in the link manager for link k: its file changed to a copy
        // elsewhere (or back to the original) or to the third file's later
        // version (or back).
        const int k = static_cast<int>(s.Values[0]);
        if (k > GetLinkedFilesNumber()) return;
        // In the folder of the file linked now.
        char path[256] = {};
        GetLinkedFile(k, 0, path);
        std::string file = LinkName(k);
        file.resize(file.size() - 4);
        if (s.Names[0] == "copy")
          file = file.ends_with(" copy") ? file.substr(0, file.size() - 5) : file + " copy";
        else
          file = file.starts_with("linked three v2") ? "linked three" : "linked three v2";
        const std::string folder(path, std::strlen(path) - LinkName(k).size());
        f.chooser.openAnswers = {{folder + file + ".tsm"}};
        RelinkFile(rwb, k);
        f.chooser.openAnswers.clear();
        break;
      }
      case TStepKind::Unlink:
        if (static_cast<int>(s.Values[0]) <= GetLinkedFilesNumber())
          RemoveLinks(rwb, {static_cast<int>(s.Values[0])});
        break;
      case TStepKind::Gone: {
        // The file of link k moved to another folder, or removed, behind
        // the window's back; Build puts it back for the next model.
        const int k = static_cast<int>(s.Values[0]);
        if (k > GetLinkedFilesNumber()) return;
        char path[1024] = {};
        GetLinkedFile(k, 0, path);
        if (!std::filesystem::exists(path)) return;
        std::filesystem::create_directories(Path("away"));
        const std::string to =
            s.Names[0] == "move" ? Path("away/" + LinkName(k)) : std::string(path) + ".gone";
        std::filesystem::rename(path, to);
        gone_.emplace_back(path, to);
        // The user finds it gone when the model is opened again: its
        // objects were read before, and stay until then.
        SaveAndOpen();
        break;
      }
      case TStepKind::MergeMember: {
        // The variable selected in the list and merged, as the bar's Merge.
        const int row = Row(ObjRandomVariable, s.Names[0]);
        if (row >= 0 && IsLinkedTSMObject(row + 1, ObjRandomVariable) > 0)
          MergeLinkedRows(rwb, ObjRandomVariable, {row});
        break;
      }
      case TStepKind::Folder:
        modelFolder_ = s.Text;
        std::filesystem::create_directories(Path(modelFolder_));
        break;
      case TStepKind::LatentName: {
        // The latent node's label edited in the tree to a name a linked
        // file may hold.
        void* q = Node(s.Names[0].c_str());
        TTreeItem item = Item(s.Names[0]);
        if (q == nullptr || item == nullptr || !IsLatentNode(q) || Linked(s.Names[0])) return;
        ui.mem.SetCurrent(item);
        std::string message;
        editor.RenameLatent(item, s.Names[1], message);
        break;
      }
    }
    ui.Refill();
  }

  // Builds a fresh model from the steps.
  void Build(const std::vector<TStep>& steps) {
    // The linked files the steps choose.
    std::vector<double> order;
    for (const TStep& s : steps) {
      if (s.Kind != TStepKind::Link) continue;
      if (s.Names[0] == "linked three") order = s.Values;
      if (s.Names[0] == "linked four" &&
          !std::equal(s.Names.begin() + 1, s.Names.end(), fourthNames_.begin(), fourthNames_.end()))
        WriteFourthFile({s.Names.begin() + 1, s.Names.end()});
    }
    // The files an earlier model took away come back.
    for (auto it = gone_.rbegin(); it != gone_.rend(); ++it)
      std::filesystem::rename(it->second, it->first);
    gone_.clear();
    modelFolder_.clear();
    if (!order.empty() && order != thirdOrder_) WriteThirdFile(order);
    Fresh();
    clipboard_.clear();
    for (const TStep& s : steps) Apply(s);
  }

  // ---- the random plan ------------------------------------------------------------

  std::vector<TStep> Plan(std::mt19937& rng) {
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    auto corr = [&] { return (pick(39) - 19) * 0.05; };
    std::vector<TStep> steps;
    const int generated = 2 + pick(6);
    std::vector<std::string> names;
    for (int k = 0; k < generated; ++k) {
      // Names as the model stores them: blanks typed as such, letters outside
      // ASCII, capitals and names cut to 32 letters.
      const std::string n = std::to_string(k + 1);
      switch (pick(8)) {
        case 0: names.push_back("v" + n + "_x"); break;
        case 1: names.push_back("\x94l\xe1v" + n); break;
        case 2: names.push_back("V" + n); break;
        case 3:
          names.push_back(("v" + n + "_long_name_of_thirty_two_letters").substr(0, 32));
          break;
        default: names.push_back("v" + n); break;
      }
    }
    // Names of the third file's structure members and tree: a link after
    // the variable loses that member, one before it hides the variable.
    for (const char* n : TakenNames)
      if (pick(8) == 0 && std::find(names.begin(), names.end(), n) == names.end())
        names.push_back(n);
    const int variables = static_cast<int>(names.size());
    std::shuffle(names.begin(), names.end(), rng);
    for (const std::string& n : names) {
      TStep s{TStepKind::Variable, {n}, {}, pick(3) == 0 ? "about " + n : ""};
      switch (pick(7)) {
        case 0: s.Values = {DistNormal, double(pick(10)), 1.0 + pick(3)}; break;
        case 1: s.Values = {DistUniform, double(pick(5)), 6.0 + pick(5)}; break;
        case 2: s.Values = {DistConstant, double(pick(100))}; break;
        case 3: s.Values = {DistLogUniform, 1.0 + pick(3), 8.0 + pick(5)}; break;
        case 4: s.Values = {DistExponential, 0.5 + pick(3), double(pick(3))}; break;
        case 5: s.Values = {DistBeta, 2.0 + pick(3), 3.0, 0.0, 1.0 + pick(4)}; break;
        default: s.Values = {DistTriangular, 0.0, 1.0 + pick(3), 5.0 + pick(3)}; break;
      }
      steps.push_back(s);
    }
    // Formulas using variables and each other.
    const int formulas = pick(4);
    for (int k = 0; k < formulas; ++k) {
      std::string text = names[static_cast<std::size_t>(pick(variables))];
      text += pick(2) ? " * 2" : "+" + names[static_cast<std::size_t>(pick(variables))];
      if (k > 0 && pick(2)) text += " - f" + std::to_string(pick(k) + 1);
      steps.push_back({TStepKind::Formula, {"f" + std::to_string(k + 1)}, {}, text});
    }
    // Random trees, latent nodes and copulas.
    const int edges = pick(variables);
    for (int k = 0; k < edges; ++k) {
      const int a = pick(variables), b = pick(variables);
      if (a == b) continue;
      steps.push_back({TStepKind::TreeChild,
                       {names[static_cast<std::size_t>(a)], names[static_cast<std::size_t>(b)]},
                       {corr()},
                       ""});
    }
    // Latent nodes under a variable's node or under one another, and
    // variables' nodes under them.
    const int latents = pick(4) == 0 ? 1 + pick(3) : 0;
    for (int k = 0; k < latents; ++k) {
      const std::string parent = k > 0 && pick(2)
                                     ? "LATENT" + std::to_string(pick(k) + 1)
                                     : names[static_cast<std::size_t>(pick(variables))];
      steps.push_back({TStepKind::Latent, {parent}, {corr()}, ""});
      for (int c = pick(3); c > 0; --c)
        steps.push_back(
            {TStepKind::TreeChild,
             {"LATENT" + std::to_string(k + 1), names[static_cast<std::size_t>(pick(variables))]},
             {corr()},
             ""});
    }
    if (pick(3) == 0)
      steps.push_back({TStepKind::Copula,
                       {names[static_cast<std::size_t>(pick(variables))]},
                       {double(pick(4))},
                       ""});
    // One vine or matrix over free variables of its own.
    if (pick(2) == 0) {
      const TStepKind kinds[] = {TStepKind::DVine, TStepKind::CanonicalVine, TStepKind::Matrix};
      const TStepKind kind = kinds[pick(3)];
      const int members = 3 + pick(2);
      TStep s{kind, {}, {}, ""};
      for (int k = 0; k < members; ++k) {
        const std::string n = "w" + std::to_string(k + 1);
        steps.insert(steps.begin() + pick(static_cast<int>(steps.size()) + 1),
                     TStep{TStepKind::Variable, {n}, {DistNormal, 0.0, 1.0}, ""});
        s.Names.push_back(n);
      }
      // Matrix cells stay small, so that the matrix is positive definite.
      for (int k = 0; k < members * (members - 1) / 2; ++k)
        s.Values.push_back(kind == TStepKind::Matrix ? (pick(9) - 4) * 0.05 : corr());
      steps.push_back(s);
    }
    // Links of any of the files, in any order, before or after the objects
    // whose names they share.
    // The third file's structures have their members in any order; the
    // fourth file holds any of their names.
    for (const char* file : {"linked", "linked two", "linked three", "linked four"}) {
      if (pick(3) != 0) continue;
      TStep s{TStepKind::Link, {file}, {}, ""};
      if (s.Names[0] == "linked three" && pick(4) == 0) {
        for (int k = 0; k < 3; ++k) {
          std::vector<double> places = {0, 1, 2, 3};
          std::shuffle(places.begin(), places.end(), rng);
          s.Values.insert(s.Values.end(), places.begin(), places.end());
        }
      }
      if (s.Names[0] == "linked four") {
        for (const char* n : TakenNames)
          if (pick(4) == 0) s.Names.push_back(n);
        if (s.Names.size() == 1)
          s.Names.push_back(TakenNames[pick(static_cast<int>(std::size(TakenNames)))]);
      }
      steps.insert(steps.begin() + pick(static_cast<int>(steps.size()) + 1), s);
    }
    // A link's file changed (to a copy, or to the third file's other
    // version), or a link removed, after the first link: link k, of those
    // there are then.
    const auto firstLink = std::find_if(steps.begin(), steps.end(),
                                        [](const TStep& s) { return s.Kind == TStepKind::Link; });
    if (firstLink != steps.end()) {
      const int after = static_cast<int>(firstLink - steps.begin()) + 1;
      for (int k = pick(3); k > 0; --k) {
        TStep s{TStepKind::Relink, {pick(2) ? "copy" : "version"}, {double(1 + pick(3))}, ""};
        if (pick(3) == 0) s = {TStepKind::Unlink, {}, {double(1 + pick(3))}, ""};
        steps.insert(steps.begin() + after + pick(static_cast<int>(steps.size()) - after + 1), s);
      }
    }
    const auto linkNow = std::find_if(steps.begin(), steps.end(),
                                      [](const TStep& s) { return s.Kind == TStepKind::Link; });
    if (linkNow != steps.end()) {
      const int after = static_cast<int>(linkNow - steps.begin()) + 1;
      auto somewhere = [&] {
        return steps.begin() + after + pick(static_cast<int>(steps.size()) - after + 1);
      };
      // A linked file moved away or removed from disk between two commands.
      if (pick(3) == 0)
        steps.insert(somewhere(),
                     {TStepKind::Gone, {pick(2) ? "move" : "remove"}, {double(1 + pick(3))}, ""});
      // One member of a linked structure, or a linked tree's variable,
      // merged into the model alone.
      for (int k = pick(3) == 0 ? 1 + pick(2) : 0; k > 0; --k) {
        static const char* const linkedNames[] = {"lk1", "lk2", "lk3", "V1", "m1", "v2_x", "ma",
                                                  "mc",  "V2",  "da",  "db", "dd", "ca",   "cc"};
        steps.insert(somewhere(), {TStepKind::MergeMember,
                                   {linkedNames[pick(static_cast<int>(std::size(linkedNames)))]},
                                   {},
                                   ""});
      }
    }
    // A latent node named like a linked file's variable or node, before or
    // after that file is linked.
    if (latents > 0 && pick(2) == 0) {
      static const char* const met[] = {"lk1", "lk2", "V1", "m1", "ma", "da", "ca", "tr3"};
      steps.insert(steps.begin() + pick(static_cast<int>(steps.size()) + 1),
                   {TStepKind::LatentName,
                    {"LATENT" + std::to_string(1 + pick(latents)),
                     met[pick(static_cast<int>(std::size(met)))]},
                    {},
                    ""});
    }
    // The model saved in a folder whose name holds blanks, accents or
    // letters outside Latin.
    if (pick(3) == 0) {
      static const char* const folders[] = {
          "with blank/", "Mod\xc3\xa8le d'\xc3\xa9t\xc3\xa9 \xce\xa9/",
          "\xe6\xa8\xa1\xe5\x9e\x8b \xd1\x84\xd0\xb0\xd0\xb9\xd0\xbb/"};
      steps.insert(steps.begin(), {TStepKind::Folder, {}, {}, folders[pick(3)]});
    }
    if (pick(3) == 0)
      steps.push_back(
          {TStepKind::Description, {}, {}, pick(2) ? "Fall \x84 mit Leerzeichen" : "d"});
    // A name freed after the links, by a rename, a delete or a cut and
    // paste: the linked files share names with the model's variables (V1,
    // v2_x, v3_long...). 0, 1: a variable renamed, deleted; 2, 3: a
    // formula; 4, 5: a variable, a formula cut and pasted.
    if (pick(3) == 0) {
      const int how = pick(6);
      const std::string name = how < 2 || how == 4
                                   ? names[static_cast<std::size_t>(pick(variables))]
                                   : "f" + std::to_string(pick(std::max(formulas, 1)) + 1);
      steps.push_back({TStepKind::Free, {name}, {double(how)}, "freed " + std::to_string(how)});
    }
    return steps;
  }

  // Removes steps while the check still fails: the smallest model that shows
  // the fault.
  std::vector<TStep> Shrink(std::vector<TStep> steps,
                            const std::function<bool(const std::vector<TStep>&)>& fails) {
    for (bool again = true; again;) {
      again = false;
      for (std::size_t i = 0; i < steps.size(); ++i) {
        std::vector<TStep> fewer = steps;
        fewer.erase(fewer.begin() + static_cast<std::ptrdiff_t>(i));
        if (fails(fewer)) {
          steps = fewer;
          again = true;
          --i;
        }
      }
    }
    return steps;
  }

  static std::string Listing(const std::vector<TStep>& steps) {
    std::string text;
    for (const TStep& s : steps) ((text += "  ") += Describe(s)) += "\n";
    return text;
  }

  static int Count(const char* variable, int fallback) {
    const char* v = std::getenv(variable);
    return v && *v ? std::atoi(v) : fallback;
  }

  // Runs the check for each seed of the run; a failing seed's report (empty:
  // passed) is a failure, and the run ends after three.
  void ForEachSeed(const std::function<std::string(std::mt19937& rng)>& check) {
    const int count = Count("TESMIRA_ROUND_TRIPS", 300);
    const unsigned first = static_cast<unsigned>(Count("TESMIRA_ROUND_TRIP_SEED", 1));
    int failures = 0;
    for (unsigned seed = first; seed < first + static_cast<unsigned>(count); ++seed) {
      std::mt19937 rng(seed);
      const std::string report = check(rng);
      if (report.empty()) continue;
      ADD_FAILURE() << "seed " << seed << ": " << report;
      if (++failures == 3) break;
    }
  }

  // Save as the window does (the model named model.tsm).
  std::string ModelPath() const { return Path(modelFolder_ + "model.tsm"); }
  bool Save() {
    rwb.CurrentFileName = ModelPath();
    MarkObjectsForSave();
    return !SaveModelAs(rwb, false).empty();
  }

  // Save, then Open as the window does.
  std::string SaveAndOpen() {
    const std::string path = ModelPath();
    if (!Save()) return "<not saved>";
    TOpenDialog dialog;
    dialog.Files = {path};
    std::string text;
    if (LoadModelFiles(rwb, dialog, LoadListed, text) != 1) return "<not opened>";
    ui.Refill();
    return Canonical();
  }

  // ---- editing commands ---------------------------------------------------------------

  enum TCommandKind {
    CmdAddVariable,
    CmdAddFormula,
    CmdDeleteVariables,
    CmdDeleteFormulas,
    CmdCutVariables,
    CmdPasteVariables,
    CmdPasteFormulas,
    CmdRenameVariable,
    CmdRenameFormula,
    CmdFormulaText,
    CmdParameters,
    CmdDistributionType,
    CmdDescription,
    CmdCorrelation,
    CmdCopula,
    CmdTreeDrag,
    CmdAddFromList,
    CmdRemoveFromTree,
    CmdLatent,
    CmdVineValue,
    CmdMatrixCell,
    CmdSwapVariables,
    CmdSwapFormulas,
    CmdRenameLatent,
    CmdCount
  };
  // One editing command on named objects, so that it can be replayed on a
  // smaller model.
  struct TCommand {
    int Kind = 0;
    std::vector<std::string> Names;
    double Value = 0;
    std::string Text;
  };
  static std::string DescribeCommand(const TCommand& c) {
    static const char* kinds[] = {"add variable",
                                  "add formula",
                                  "delete variables",
                                  "delete formulas",
                                  "cut variables",
                                  "paste variables",
                                  "paste formulas",
                                  "rename variable",
                                  "rename formula",
                                  "formula text",
                                  "parameters",
                                  "distribution type",
                                  "description",
                                  "correlation",
                                  "copula",
                                  "tree drag",
                                  "add from list",
                                  "remove from tree",
                                  "latent node",
                                  "vine value",
                                  "matrix cell",
                                  "variables to formulas",
                                  "formulas to variables",
                                  "rename latent node"};
    std::string d = kinds[c.Kind];
    for (const std::string& n : c.Names) d += " " + n;
    d += " " + Number(c.Value);
    if (!c.Text.empty()) d += " '" + c.Text + "'";
    return d;
  }

  static std::vector<std::string> Own(int kind) {
    std::vector<std::string> names;
    for (int i = 1; i <= Get_TSMObjectsNumber(kind); ++i)
      if (IsLinkedTSMObject(i, kind) <= 0) names.push_back(Name(kind, Get_TSMObject(i, kind)));
    return names;
  }
  static std::vector<std::string> NodeNames(bool inStructure) {
    std::vector<std::string> names;
    for (int k = 1; k <= Get_TSMObjectsNumber(ObjDependenceNode); ++k) {
      void* q = Get_TSMObject(k, ObjDependenceNode);
      if (IsLinkedTSMObject(k, ObjDependenceNode) <= 0 && FreeNode(q) != inStructure)
        names.push_back(NodeObjectName(q));
    }
    return names;
  }

  TCommand RandomCommand(std::mt19937& rng) {
    auto pick = [&](int n) { return n <= 0 ? 0 : static_cast<int>(rng() % unsigned(n)); };
    auto any = [&](const std::vector<std::string>& v) {
      return v.empty() ? std::string("none") : v[static_cast<std::size_t>(pick(int(v.size())))];
    };
    auto some = [&](const std::vector<std::string>& v) {
      std::vector<std::string> out;
      for (const std::string& n : v)
        if (pick(3) == 0) out.push_back(n);
      if (out.empty()) out.push_back(any(v));
      return out;
    };
    const std::vector<std::string> vars = Own(ObjRandomVariable), fors = Own(ObjFormula);
    const std::vector<std::string> tree = NodeNames(true), free = NodeNames(false);
    TCommand c;
    c.Kind = pick(CmdCount);
    c.Value = (pick(39) - 19) * 0.05;
    switch (c.Kind) {
      case CmdAddVariable: c.Value = 1 + pick(4); break;
      case CmdDeleteVariables:
      case CmdCutVariables:
      case CmdPasteVariables: c.Names = some(vars); break;
      case CmdDeleteFormulas:
      case CmdPasteFormulas:
      case CmdSwapFormulas: c.Names = some(fors); break;
      case CmdSwapVariables: c.Names = some(vars); break;
      case CmdRenameVariable: c.Names = {any(vars), "renamed" + std::to_string(pick(3))}; break;
      case CmdRenameFormula: c.Names = {any(fors), "fn" + std::to_string(pick(3))}; break;
      case CmdFormulaText:
        c.Names = {any(fors)};
        c.Text = any(vars) + " / 4";
        break;
      case CmdParameters:
      case CmdDescription:
      case CmdDistributionType:
        c.Names = {any(vars)};
        c.Value = c.Kind == CmdDistributionType ? 1 + pick(4) : pick(5);
        c.Text = "changed";
        break;
      case CmdCorrelation:
      case CmdLatent: c.Names = {any(tree)}; break;
      case CmdCopula:
        c.Names = {any(tree)};
        c.Value = pick(4);
        break;
      case CmdTreeDrag: c.Names = {any(tree), any(tree)}; break;
      case CmdRenameLatent: {
        std::vector<std::string> latents;
        for (const std::string& n : tree)
          if (IsLatentNode(Node(n.c_str()))) latents.push_back(n);
        c.Names = {any(latents), pick(2) ? "hidden " + std::to_string(pick(3)) : "LATENT9"};
        break;
      }
      case CmdAddFromList: c.Names = {any(tree), any(free)}; break;
      case CmdRemoveFromTree:
        c.Names = {any(tree)};
        c.Value = pick(3);
        break;
      case CmdVineValue:
        c.Names = {any(tree)};
        c.Value = 1 + pick(3);
        break;
      case CmdMatrixCell: c.Names = {any(tree), any(tree)}; break;
      default: break;
    }
    return c;
  }

  // Runs the command as the window would.
  void Run(const TCommand& c) {
    auto row = [](int kind, const std::string& n) { return Row(kind, n); };
    auto rows = [&](int kind) {
      std::vector<int> r;
      for (const std::string& n : c.Names)
        if (row(kind, n) >= 0) r.push_back(row(kind, n));
      return r;
    };
    auto frame = [&](const std::string& n, TVariableFrameCore& fr) {
      const int r = row(ObjRandomVariable, n);
      if (r < 0) return -1;
      fr.EditRecord = *static_cast<TExtendedRandomVariable*>(Get_TSMObject(r + 1, 1));
      return r;
    };
    const std::string first = c.Names.empty() ? "" : c.Names[0];
    std::string message;
    TVariableFrameCore fr;
    switch (c.Kind) {
      case CmdAddVariable: AddObject(rwb, ObjRandomVariable, int(c.Value)); break;
      case CmdAddFormula: AddObject(rwb, ObjFormula, 0); break;
      case CmdSwapVariables: SwapListKind(rwb, ObjRandomVariable, rows(ObjRandomVariable)); break;
      case CmdSwapFormulas: SwapListKind(rwb, ObjFormula, rows(ObjFormula)); break;
      case CmdDeleteVariables: DeleteObjects(rwb, 1, rows(1), false, false); break;
      case CmdDeleteFormulas: DeleteObjects(rwb, ObjFormula, rows(ObjFormula), false, false); break;
      case CmdCutVariables:
        if (rows(1).empty()) break;
        clipboard_ = BuildClipboardBlock(ObjRandomVariable, rows(1));
        DeleteObjects(rwb, 1, rows(1), false, true);
        break;
      case CmdPasteVariables:
      case CmdPasteFormulas: {
        // The named objects copied, or what the last cut took.
        const int kind = c.Kind == CmdPasteVariables ? ObjRandomVariable : ObjFormula;
        const std::vector<int> r = rows(kind);
        if (!r.empty())
          PasteClipboardBlock(rwb, kind, BuildClipboardBlock(kind, r), r.front());
        else if (kind == ObjRandomVariable && !clipboard_.empty())
          PasteClipboardBlock(rwb, kind, clipboard_, -1);
        break;
      }
      case CmdRenameVariable:
        if (row(1, first) >= 0) RenameListObject(rwb, 1, row(1, first), c.Names[1]);
        break;
      case CmdRenameFormula:
        if (row(ObjFormula, first) >= 0)
          RenameListObject(rwb, ObjFormula, row(ObjFormula, first), c.Names[1]);
        break;
      case CmdFormulaText:
        if (row(ObjFormula, first) >= 0)
          CommitFormulaText(rwb, {row(ObjFormula, first)}, c.Text, message);
        break;
      case CmdParameters: {
        const int r = frame(first, fr);
        if (r >= 0)
          fr.UpdateColumn(rwb, {r}, 1, {Number(c.Value), Number(c.Value + 2), Number(c.Value + 4)},
                          false, message);
        break;
      }
      case CmdDistributionType: {
        const int r = frame(first, fr);
        if (r >= 0) fr.ChangeType(rwb, {r}, int(c.Value), false);
        break;
      }
      case CmdDescription: {
        const int r = frame(first, fr);
        if (r >= 0) fr.SetDescription(rwb, {r}, c.Text);
        break;
      }
      case CmdCorrelation:
        if (TTreeItem item = Item(first)) {
          ui.mem.SetCurrent(item);
          ApplyTreeCorrelation(rwb, ui.mem, Number(c.Value), false);
        }
        break;
      case CmdCopula: Apply({TStepKind::Copula, {first}, {c.Value}, ""}); break;
      case CmdTreeDrag: {
        TTreeItem item = Item(first), target = Item(c.Names[1]);
        if (!item || !target) break;
        ui.mem.SetCurrent(item);
        TDropRequest r;
        r.Source = TDropSource::Tree;
        r.Target = target;
        r.Flags = HitOnItem;
        editor.DropIntoTree(r);
        break;
      }
      case CmdAddFromList: {
        TTreeItem parent = Item(first);
        const int k = ListIndex(c.Names[1]);
        if (!parent || k < 0) break;
        ui.mem.SetCurrent(parent);
        editor.AddFromList(1, k + 1);
        break;
      }
      case CmdRemoveFromTree:
        if (TTreeItem item = Item(first)) {
          ui.mem.SetCurrent(item);
          editor.RemoveItemClick(int(c.Value));
        }
        break;
      case CmdLatent:
        if (TTreeItem item = Item(first)) {
          ui.mem.SetCurrent(item);
          editor.AddLatent();
        }
        break;
      case CmdRenameLatent:
        // The label edited in the tree.
        if (TTreeItem item = Item(first)) {
          ui.mem.SetCurrent(item);
          editor.RenameLatent(item, c.Names[1], message);
        }
        break;
      case CmdVineValue: {
        void* node = Node(first.c_str());
        if (node == nullptr || !IsVine(node)) break;
        void* root = node;
        Process_dep_node(node, &root, nullptr, DepNodeRoot);
        SetCurrentDependenceStructureRoot(root ? root : node, nullptr);
        // Only a cell the vine view shows a value in.
        const double v = Vine_GetCorrValue(node, int(c.Value));
        if (std::abs(v - CorrNotSet) < 1e-9 || std::abs(v - CorrUnavailable) < 1e-9 || v <= -1 ||
            v >= 1)
          break;
        ApplyVineCorrelation(rwb, {{node, int(c.Value)}}, Number(c.Value * 0.2));
        break;
      }
      case CmdMatrixCell: {
        void* node = Node(first.c_str());
        if (node == nullptr || GetDependenceType(node) != DepCorrelationMatrix) break;
        void* root = node;
        Process_dep_node(node, &root, nullptr, DepNodeRoot);
        SetCurrentDependenceStructureRoot(root ? root : node, nullptr);
        const std::vector<void*> members = MatrixMembers();
        auto at = [&](const std::string& n) {
          auto it = std::find(members.begin(), members.end(), Node(n.c_str()));
          return it == members.end() ? 0 : int(it - members.begin()) + 1;
        };
        const int a = at(first), b = at(c.Names[1]);
        if (a > 0 && b > 0) SetMatrixCellText(rwb, members, std::min(a, b), std::max(a, b), "0.05");
        break;
      }
      default: break;
    }
    ui.Refill();
  }

  // Naming a formula that had no name leaves no step on the history (so a
  // step before it that names the formula by its empty name is not undone).
  static bool NamesAFormulaFirst(const TCommand& c) {
    const int row = c.Kind == CmdRenameFormula ? Row(ObjFormula, c.Names[0]) : -1;
    return row >= 0 &&
           ShortStringView(static_cast<TUdf*>(Get_TSMObject(row + 1, ObjFormula))->name).empty();
  }
  // Commands whose repeated edit of one value joins the step before.
  static bool Folds(const TCommand& c) {
    return c.Kind == CmdCorrelation || c.Kind == CmdVineValue || c.Kind == CmdMatrixCell;
  }

  // What went wrong when the commands ran one after the other on the model
  // built by steps, or nothing: each must change the model with an undo step
  // (or none at all), and Undo after Undo must give back each model before,
  // Redo after Redo each model after.
  std::string UndoFault(const std::vector<TStep>& steps, const std::vector<TCommand>& commands) {
    Build(steps);
    rwb.Undo.ClearHistory();
    std::vector<std::string> states{Canonical()};
    for (const TCommand& c : commands) {
      if (NamesAFormulaFirst(c)) break;
      const TUndoItems* top = rwb.Undo.LastUndoGroup();
      Run(c);
      const std::string now = Canonical();
      if (rwb.Undo.LastUndoGroup() != top)
        states.push_back(now);
      else if (now != states.back() && Folds(c) && states.size() > 1)
        states.back() = now;
      else if (now != states.back())
        return DescribeCommand(c) + " changed the model without an undo step:\n" + now;
    }
    for (std::size_t i = states.size() - 1; i > 0; --i) {
      if (!rwb.Undo.Undo()) return "Undo failed";
      ui.Refill();
      const std::string undone = Canonical();
      if (undone != states[i - 1])
        return "Undo " + std::to_string(states.size() - i) +
               " did not give back the model:\nbefore:\n" + states[i - 1] + "after Undo:\n" +
               undone;
    }
    for (std::size_t i = 1; i < states.size(); ++i) {
      if (!rwb.Undo.Redo()) return "Redo failed";
      ui.Refill();
      const std::string redone = Canonical();
      if (redone != states[i])
        return "Redo " + std::to_string(i) + " did not give back the changed model:\nchanged:\n" +
               states[i] + "after Redo:\n" + redone;
    }
    return "";
  }

  RefillingUi ui;
  TWorkbench rwb{f.prompt, f.chooser, ui};
  TDepTreeEditor editor{rwb, ui.mem};
  std::string linked_, linked2_;
  std::vector<double> thirdOrder_;        // the order of the third file's members
  std::vector<std::string> fourthNames_;  // the fourth file's variables
  std::string clipboard_;                 // the block the last cut put on the clipboard
  std::vector<std::pair<std::string, std::string>> gone_;  // linked files taken away: from, to
  std::string modelFolder_;  // the folder the model is saved in, under Path()
};

// ---- Save and Open --------------------------------------------------------------------

TEST_F(RoundTrip, SaveThenOpenGivesTheSameModel) {
  ForEachSeed([&](std::mt19937& rng) -> std::string {
    auto fails = [&](const std::vector<TStep>& s) {
      Build(s);
      const std::string before = Canonical();
      return SaveAndOpen() != before;
    };
    const std::vector<TStep> steps = Plan(rng);
    if (!fails(steps)) return "";
    const std::vector<TStep> smallest = Shrink(steps, fails);
    Build(smallest);
    const std::string before = Canonical();
    return "Save and Open changed the model built by\n" + Listing(smallest) + "before:\n" + before +
           "after:\n" + SaveAndOpen();
  });
}

// The objects of a linked file belong to that file: every editor refuses to
// change them, naming the file, and the model stays what Save and Open give.
TEST_F(RoundTrip, LinkedObjectsAreReadOnlyInEveryEditor) {
  Build({{TStepKind::Variable, {"own"}, {DistNormal, 0, 1}, ""},
         {TStepKind::Formula, {"g"}, {}, "own+1"},
         {TStepKind::Link, {"linked"}, {}, ""}});
  const std::string before = Canonical();
  const std::vector<TCommand> commands = {{CmdDeleteVariables, {"lk2"}, 0, ""},
                                          {CmdDeleteFormulas, {"lkf"}, 0, ""},
                                          {CmdCutVariables, {"lk3"}, 0, ""},
                                          {CmdRenameVariable, {"lk1", "x1"}, 0, ""},
                                          {CmdRenameFormula, {"lkf", "fx"}, 0, ""},
                                          {CmdFormulaText, {"lkf"}, 0, "lk1 / 4"},
                                          {CmdParameters, {"lk1"}, 3, ""},
                                          {CmdDistributionType, {"lk2"}, 2, ""},
                                          {CmdDescription, {"lk3"}, 0, "changed"},
                                          {CmdCorrelation, {"lk2"}, 0.7, ""},
                                          {CmdCopula, {"lk1"}, 2, ""},
                                          {CmdTreeDrag, {"lk3", "lk2"}, 0, ""},
                                          {CmdAddFromList, {"lk2", "own"}, 0, ""},
                                          {CmdRemoveFromTree, {"lk3"}, 0, ""},
                                          {CmdRemoveFromTree, {"lk1"}, 1, ""},
                                          {CmdLatent, {"lk2"}, 0, ""},
                                          {CmdSwapVariables, {"lk1"}, 0, ""},
                                          {CmdSwapFormulas, {"lkf"}, 0, ""}};
  auto saysReadOnly = [&](std::size_t said) {
    return f.prompt.Texts().size() > said &&
           f.prompt.Texts().back().find("belongs to the linked file linked.tsm") !=
               std::string::npos;
  };
  for (const TCommand& c : commands) {
    SCOPED_TRACE(DescribeCommand(c));
    const std::size_t said = f.prompt.Texts().size();
    Run(c);
    EXPECT_EQ(Canonical(), before);
    // Deleting refuses linked objects as it always did; the rest say why.
    if (c.Kind != CmdDeleteVariables && c.Kind != CmdDeleteFormulas && c.Kind != CmdCutVariables &&
        c.Kind != CmdFormulaText && c.Kind != CmdSwapVariables && c.Kind != CmdSwapFormulas &&
        c.Kind != CmdCopula) {
      EXPECT_TRUE(saysReadOnly(said));
    }
  }
  // The copula of the linked tree, chosen in the panel.
  const std::size_t said = f.prompt.Texts().size();
  SetCurrentDependenceStructureRoot(Node("lk1"), nullptr);
  StoreBivariateType(rwb, 2);
  SetCurrentDependenceStructureRoot(nullptr, nullptr);
  EXPECT_TRUE(saysReadOnly(said));
  EXPECT_EQ(Canonical(), before);
  EXPECT_EQ(SaveAndOpen(), before);

  // Deleting the whole dependence structure from the model's own tree takes
  // the model's trees, not the linked file's.
  Build({{TStepKind::Variable, {"own"}, {DistNormal, 0, 1}, ""},
         {TStepKind::Variable, {"own2"}, {DistNormal, 0, 1}, ""},
         {TStepKind::TreeChild, {"own", "own2"}, {0.5}, ""},
         {TStepKind::Link, {"linked"}, {}, ""}});
  Run({CmdRemoveFromTree, {"own2"}, 2, ""});
  const std::string cleared = Canonical();
  EXPECT_EQ(cleared.find("node own2 < own"), std::string::npos) << cleared;
  EXPECT_NE(cleared.find("node lk2 < lk1 r 0.4"), std::string::npos) << cleared;
  EXPECT_EQ(SaveAndOpen(), cleared);

  // The linked tree's head refused by the model's own lk1: the list shows
  // the file's other nodes, which the model's tree does not take in (the
  // model would not keep them), alone or with an own node.
  Build({{TStepKind::Variable, {"own"}, {DistNormal, 0, 1}, ""},
         {TStepKind::Variable, {"own2"}, {DistNormal, 0, 1}, ""},
         {TStepKind::TreeChild, {"own", "own2"}, {0.5}, ""},
         {TStepKind::Variable, {"lk1"}, {DistNormal, 0, 1}, ""},
         {TStepKind::Variable, {"own3"}, {DistNormal, 0, 1}, ""},
         {TStepKind::Link, {"linked"}, {}, ""}});
  const std::string headless = Canonical();
  ASSERT_EQ(headless.find("node lk2 "), std::string::npos) << headless;
  const std::size_t said2 = f.prompt.Texts().size();
  Run({CmdAddFromList, {"own", "lk2"}, 0, ""});
  EXPECT_TRUE(saysReadOnly(said2));
  ui.mem.SetCurrent(Item("own"));
  ui.mem.SetListSelected(Node("lk3"), true);
  ui.mem.SetListSelected(Node("own3"), true);
  EXPECT_FALSE(editor.AddFromList(1, 0));
  EXPECT_EQ(Canonical(), headless);
  EXPECT_EQ(SaveAndOpen(), headless);
}

// Removing a link in the link manager gives the objects that its names hid
// (those of a later link) back at once, as opening the saved model does;
// a failed change of a link's file keeps the link as it was.
TEST_F(RoundTrip, RemovingOrRelinkingALinkShowsWhatOpenGives) {
  const std::vector<TStep> steps = {{TStepKind::Variable, {"own"}, {DistNormal, 0, 1}, ""},
                                    {TStepKind::Link, {"linked"}, {}, ""},
                                    {TStepKind::Link, {"linked two"}, {}, ""}};
  Build(steps);
  // lk2 of the second file was refused: the first one has that name.
  ASSERT_EQ(Canonical().find("node V1 < lk2"), std::string::npos);
  RemoveLinks(rwb, {1});
  ui.Refill();
  const std::string removed = Canonical();
  EXPECT_NE(removed.find("node V1 < lk2"), std::string::npos) << removed;
  EXPECT_EQ(SaveAndOpen(), removed);

  // "..." to a copy of the first file elsewhere: the copy takes the first
  // link's place, so that the name the two files share comes from it, in
  // the window and after Open.
  Build(steps);
  const std::string copy = Path("linked copy.tsm");
  std::filesystem::copy_file(linked_, copy, std::filesystem::copy_options::overwrite_existing);
  f.chooser.openAnswers = {{copy}};
  ASSERT_TRUE(RelinkFile(rwb, 1));
  ui.Refill();
  const std::string relinked = Canonical();
  char first[256] = {};
  GetLinkedFile(1, 0, first);
  EXPECT_EQ(std::string(first), copy);
  const std::size_t lk2 = relinked.find("var lk2 ");
  ASSERT_NE(lk2, std::string::npos) << relinked;
  EXPECT_TRUE(
      relinked.substr(lk2, relinked.find('\n', lk2) - lk2).ends_with("link linked copy.tsm"))
      << relinked;
  EXPECT_EQ(relinked.find("node V1 < lk2"), std::string::npos) << relinked;
  EXPECT_EQ(SaveAndOpen(), relinked);

  // "..." to a file that is no model, and with the linked file gone.
  Build(steps);
  const std::string before = Canonical();
  const std::string junk = Path("junk.tsm");
  std::FILE* out = std::fopen(junk.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  std::fputs("no model", out);
  std::fclose(out);
  for (bool oldGone : {false, true}) {
    SCOPED_TRACE(oldGone ? "linked file gone" : "linked file there");
    if (oldGone) std::rename(linked_.c_str(), (linked_ + ".away").c_str());
    const std::size_t said = f.prompt.Texts().size();
    f.chooser.openAnswers = {{junk}};
    EXPECT_FALSE(RelinkFile(rwb, 1));
    ui.Refill();
    EXPECT_EQ(Canonical(), before);
    char name[256] = {};
    GetLinkedFile(1, 0, name);
    EXPECT_EQ(std::string(name), linked_);
    EXPECT_GT(f.prompt.Texts().size(), said);
  }
  std::rename((linked_ + ".away").c_str(), linked_.c_str());

  // The model's own tree took in the node of a linked variable (mc, of the
  // second link, whose lk2 the first link refuses): changing either link's
  // file, removing the first link, or the window reading the links again
  // (after an undo step or a freed name) reads the second file again, and
  // the node stays in the model's tree with its correlation, as Open gives
  // it.
  const std::vector<TStep> taken = {{TStepKind::Variable, {"v1"}, {DistNormal, 0, 1}, ""},
                                    {TStepKind::Variable, {"v2"}, {DistNormal, 0, 1}, ""},
                                    {TStepKind::TreeChild, {"v1", "v2"}, {0.5}, ""},
                                    {TStepKind::Link, {"linked"}, {}, ""},
                                    {TStepKind::Link, {"linked four", "mc", "lk2"}, {}, ""},
                                    {TStepKind::TreeChild, {"v1", "mc"}, {0.3}, ""}};
  const std::vector<TStep> changes = {{TStepKind::Relink, {"copy"}, {1}, ""},
                                      {TStepKind::Relink, {"copy"}, {2}, ""},
                                      {TStepKind::Unlink, {}, {1}, ""},
                                      {TStepKind::Description, {}, {}, "read again"}};
  for (const TStep& change : changes) {
    SCOPED_TRACE(Describe(change));
    Build(taken);
    ASSERT_NE(Canonical().find("node mc < v1 r 0.3 "), std::string::npos) << Canonical();
    Apply(change);
    if (change.Kind == TStepKind::Description) ShowHiddenLinkedObjects(rwb);
    ui.Refill();
    const std::string changed = Canonical();
    EXPECT_NE(changed.find("node mc < v1 r 0.3 "), std::string::npos) << changed;
    EXPECT_EQ(SaveAndOpen(), changed);
  }
}

// Renaming, deleting or cutting the model's own variable or formula whose
// name hid an object of a linked file brings that object in at once, as
// opening the saved model does (the linked tree gets its node back, with the
// tree's head too when the hidden one was it; the save check reads the
// linked formula's names); Undo hides it again behind the model's own, Redo
// brings it back, and no node is listed twice on the way.
TEST_F(RoundTrip, AFreedNameLetsTheLinkedObjectItHidIn) {
  const std::vector<TStep> child = {{TStepKind::Variable, {"lk2"}, {DistNormal, 0, 1}, ""},
                                    {TStepKind::Formula, {"lkf"}, {}, "lk2*2"},
                                    {TStepKind::Link, {"linked"}, {}, ""}};
  // lk2 heads the second file's tree, linked first: the first file's lk2
  // stays hidden behind it.
  const std::vector<TStep> head = {{TStepKind::Variable, {"lk2"}, {DistNormal, 0, 1}, ""},
                                   {TStepKind::Variable, {"q"}, {DistNormal, 0, 1}, ""},
                                   {TStepKind::TreeChild, {"q", "lk2"}, {0.3}, ""},
                                   {TStepKind::Link, {"linked two"}, {}, ""},
                                   {TStepKind::Link, {"linked"}, {}, ""}};
  struct TCase {
    const std::vector<TStep>& Steps;
    TCommand Command;
    std::string Arrives;  // a line the freed name lets in
  };
  const std::vector<TCase> cases = {
      {child, {CmdRenameVariable, {"lk2", "yy"}, 0, ""}, "node lk2 < lk1 r 0.4"},
      {child, {CmdDeleteVariables, {"lk2"}, 0, ""}, "node lk2 < lk1 r 0.4"},
      {child, {CmdCutVariables, {"lk2"}, 0, ""}, "node lk2 < lk1 r 0.4"},
      {child, {CmdRenameFormula, {"lkf", "own_f"}, 0, ""}, "udf lkf = 'lk1+lk2'"},
      {child, {CmdDeleteFormulas, {"lkf"}, 0, ""}, "udf lkf = 'lk1+lk2'"},
      {head, {CmdRenameVariable, {"lk2", "yy"}, 0, ""}, "node lk2 <  cop 0 type 0 (V1 m1 )"},
      {head, {CmdDeleteVariables, {"lk2"}, 0, ""}, "node lk2 <  cop 0 type 0 (V1 m1 )"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(DescribeCommand(c.Command));
    Build(c.Steps);
    const std::string before = Canonical();
    ASSERT_EQ(before.find(c.Arrives), std::string::npos) << before;
    Run(c.Command);
    const std::string changed = Canonical();
    EXPECT_NE(changed.find(c.Arrives), std::string::npos) << changed;
    // What the window shows is what the save check reads.
    EXPECT_TRUE(CheckFormulaSet(rwb, false, true)) << f.prompt.Texts().back();
    EXPECT_EQ(SaveAndOpen(), changed);
    // Undo and Redo, twice over: no listing left behind by the links read
    // again may show a node of theirs a second time.
    EXPECT_EQ(UndoFault(c.Steps, {c.Command}), "");
    ASSERT_TRUE(rwb.Undo.Undo());
    ui.Refill();
    EXPECT_EQ(Canonical(), before);
    ASSERT_TRUE(rwb.Undo.Redo());
    ui.Refill();
    EXPECT_EQ(Canonical(), changed);
    EXPECT_EQ(SaveAndOpen(), changed);
  }
}

// Turning an object into the other kind never loses it: a variable becomes
// a formula, its name freed for the linked variable it hid, which then keeps
// the formula from becoming a variable again; a formula without a name of
// its own stays a formula.
TEST_F(RoundTrip, TurningAnObjectIntoTheOtherKindNeverLosesIt) {
  Build({{TStepKind::Variable, {"v2_x"}, {DistConstant, 10}, ""},
         {TStepKind::Link, {"linked two"}, {}, ""}});
  Run({CmdSwapVariables, {"v2_x"}, 0, ""});
  const std::string swapped = Canonical();
  EXPECT_NE(swapped.find("udf v2_x = '10'"), std::string::npos) << swapped;
  EXPECT_NE(swapped.find("node v2_x < V1 r -0.4"), std::string::npos) << swapped;
  EXPECT_EQ(SaveAndOpen(), swapped);
  const TUndoItems* top = rwb.Undo.LastUndoGroup();
  Run({CmdSwapFormulas, {"v2_x"}, 0, ""});
  EXPECT_EQ(Canonical(), swapped);
  EXPECT_EQ(rwb.Undo.LastUndoGroup(), top);

  // A pasted copy of a formula is left without a name of its own.
  Build({{TStepKind::Formula, {"f1"}, {}, ""}});
  Run({CmdPasteFormulas, {"f1"}, 0, ""});
  int row = -1;
  for (int i = 1; i <= Get_TSMObjectsNumber(ObjFormula); ++i)
    if (ShortStringView(static_cast<TUdf*>(Get_TSMObject(i, ObjFormula))->name).empty())
      row = i - 1;
  ASSERT_GE(row, 0);
  const std::string before = Canonical();
  EXPECT_FALSE(SwapListKind(rwb, ObjFormula, {row}));
  EXPECT_EQ(Canonical(), before);
}

// ---- Undo and Redo ---------------------------------------------------------------------

// Deleting the root of a tree, alone or with other variables, in the list:
// Undo gives back the tree with its correlations and copulas, Redo deletes
// again.
TEST_F(RoundTrip, UndoOfADeletedRootGivesTheTreeBack) {
  const std::vector<TStep> tree = {
      {TStepKind::Variable, {"V1"}, {DistNormal, 0, 1}, ""},
      {TStepKind::Variable, {"V2"}, {DistUniform, 0, 2}, ""},
      {TStepKind::Variable, {"V3"}, {DistNormal, 5, 1}, ""},
      {TStepKind::Variable, {"V4"}, {DistConstant, 3}, ""},
      {TStepKind::TreeChild, {"V1", "V2"}, {0.5}, ""},
      {TStepKind::TreeChild, {"V1", "V3"}, {0.3}, ""},
  };
  std::vector<TStep> deeper = tree;
  deeper.push_back({TStepKind::TreeChild, {"V3", "V4"}, {-0.2}, ""});
  deeper.push_back({TStepKind::Copula, {"V2"}, {CopulaNormal}, ""});
  const struct {
    const std::vector<TStep>& steps;
    TCommand command;
  } cases[] = {
      {tree, {CmdDeleteVariables, {"V1"}, 0, ""}},
      {tree, {CmdDeleteVariables, {"V1", "V2"}, 0, ""}},
      {tree, {CmdDeleteVariables, {"V1", "V4"}, 0, ""}},
      {tree, {CmdCutVariables, {"V1"}, 0, ""}},
      {deeper, {CmdDeleteVariables, {"V1"}, 0, ""}},
      {deeper, {CmdDeleteVariables, {"V3"}, 0, ""}},
      {deeper, {CmdDeleteVariables, {"V1", "V2", "V3"}, 0, ""}},
      {deeper, {CmdRemoveFromTree, {"V1"}, 0, ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(DescribeCommand(c.command));
    Build(c.steps);
    const std::string before = Canonical();
    ASSERT_NE(before.find("node V2 < V1 r 0.5"), std::string::npos) << before;
    EXPECT_EQ(UndoFault(c.steps, {c.command}), "");
    // Redo left the node out of the tree again.
    EXPECT_EQ(Canonical().find("node " + c.command.Names[0] + " "), std::string::npos);
  }
}

// Deleting members of a matrix or vine, alone or with free variables whose
// nodes come before them in the node table: Undo gives back the structure
// with its shape, its members' order and every value, Redo deletes again as
// the command did (no composite nodes, the remaining pairs' values kept).
TEST_F(RoundTrip, UndoOfADeletedStructureMemberGivesTheStructureBack) {
  auto model = [](TStepKind kind, std::vector<double> values) {
    std::vector<TStep> steps = {{TStepKind::Variable, {"v1"}, {DistNormal, 0, 1}, ""},
                                {TStepKind::Variable, {"w3"}, {DistNormal, 0, 1}, ""},
                                {TStepKind::Variable, {"w1"}, {DistNormal, 0, 1}, ""},
                                {TStepKind::Variable, {"w2"}, {DistNormal, 0, 1}, ""},
                                {TStepKind::Variable, {"w4"}, {DistNormal, 0, 1}, ""}};
    steps.push_back({kind, {"w1", "w2", "w3", "w4"}, std::move(values), ""});
    return steps;
  };
  const std::vector<double> cells = {0.15, 0.1, -0.15, -0.2, 0.2, 0.05};
  const std::vector<double> vine = {0.6, -0.3, 0.4, 0.2, -0.1, 0.3};
  const std::vector<TStep> matrix = model(TStepKind::Matrix, cells);
  const std::vector<TStep> canonical = model(TStepKind::CanonicalVine, vine);
  const std::vector<TStep> dvine = model(TStepKind::DVine, vine);
  const struct {
    const std::vector<TStep>& steps;
    TCommand command;
  } cases[] = {
      {matrix, {CmdDeleteVariables, {"w1"}, 0, ""}},
      {matrix, {CmdDeleteVariables, {"v1", "w2"}, 0, ""}},
      {matrix, {CmdDeleteVariables, {"w3", "v1", "w1"}, 0, ""}},
      {matrix, {CmdCutVariables, {"w1", "v1"}, 0, ""}},
      {matrix, {CmdSwapVariables, {"w2"}, 0, ""}},
      {matrix, {CmdDeleteVariables, {"v1"}, 0, ""}},
      {canonical, {CmdDeleteVariables, {"w1"}, 0, ""}},
      {canonical, {CmdDeleteVariables, {"w3", "v1"}, 0, ""}},
      {dvine, {CmdDeleteVariables, {"w2"}, 0, ""}},
      {dvine, {CmdDeleteVariables, {"w1", "w4"}, 0, ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Listing(c.steps) + DescribeCommand(c.command));
    EXPECT_EQ(UndoFault(c.steps, {c.command}), "");
    EXPECT_EQ(Canonical().find("COMP_NODE"), std::string::npos) << Canonical();
  }
}

// A model holds a structure merged from a linked file (Merge takes the whole
// structure of the member) and a vine of its own. Deleting members of both,
// or turning them into formulas, with names that free hidden linked objects:
// Undo gives the structures back in their order, as Save keeps them.
TEST_F(RoundTrip, UndoKeepsAMergedAndAnOwnStructureInTheirOrder) {
  auto normal = [](const char* name) {
    return TStep{TStepKind::Variable, {name}, {DistNormal, 0, 1}, ""};
  };
  const std::vector<TStep> star = {normal("w4"),
                                   normal("v2"),
                                   normal("v3_x"),
                                   normal("ca"),
                                   {TStepKind::Link, {"linked three"}, {}, ""},
                                   normal("w2"),
                                   {TStepKind::MergeMember, {"ma"}, {}, ""},
                                   normal("w3"),
                                   normal("w1"),
                                   {TStepKind::CanonicalVine,
                                    {"w1", "w2", "w3", "w4"},
                                    {-0.75, 0.8, 0.75, 0.05, 0.05, -0.75},
                                    ""}};
  const std::vector<TStep> chain = {
      normal("w2"),
      normal("lk3"),
      {TStepKind::Link, {"linked three"}, {}, ""},
      normal("w3"),
      normal("w1"),
      {TStepKind::MergeMember, {"da"}, {}, ""},
      {TStepKind::DVine, {"w1", "w2", "w3"}, {-0.95, -0.05, -0.55}, ""}};
  // The own vine's head comes before the merged matrix.
  const std::vector<TStep> vineFirst = {
      normal("w1"), {TStepKind::Link, {"linked three"}, {3, 1, 2, 0, 1, 2, 3, 0, 2, 0, 3, 1}, ""},
      normal("w2"), {TStepKind::MergeMember, {"V2"}, {}, ""},
      normal("w3"), {TStepKind::DVine, {"w1", "w2", "w3"}, {-0.45, 0.6, 0.4}, ""}};
  const struct {
    const std::vector<TStep>& steps;
    TCommand command;
  } cases[] = {
      {star, {CmdDeleteVariables, {"mc", "v3_x", "ca", "ma", "w3"}, 0, ""}},
      {chain, {CmdSwapVariables, {"lk3", "w1"}, 0, ""}},
      {vineFirst, {CmdSwapVariables, {"ma", "v4", "v3_x", "w2", "w3"}, 0, ""}},
      {vineFirst, {CmdDeleteVariables, {"w3", "ma", "w2"}, 0, ""}},
      {vineFirst, {CmdCutVariables, {"V2", "w1"}, 0, ""}},
      {vineFirst, {CmdDeleteVariables, {"lk3"}, 0, ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Listing(c.steps) + DescribeCommand(c.command));
    EXPECT_EQ(UndoFault(c.steps, {c.command}), "");
  }
}

// A pasted copy of a formula whose name is taken has no name and is shown by
// one that follows its place ("formula" first, then "udf1", ...): deleting
// the formula whose name the copy comes to show and Undo makes it again, and
// Redo deletes it again.
TEST_F(RoundTrip, UndoOfADeletedFormulaNamedLikeANamelessCopy) {
  const std::vector<TStep> steps = {{TStepKind::Variable, {"v1"}, {DistNormal, 0, 1}, ""},
                                    {TStepKind::Formula, {"a"}, {}, "v1 + 1"},
                                    {TStepKind::Formula, {"formula"}, {}, "2"}};
  const TCommand pasteACopy{CmdPasteFormulas, {"formula"}, 0, ""};
  const TCommand deleteA{CmdDeleteFormulas, {"a"}, 0, ""};
  const std::vector<std::vector<TCommand>> cases = {
      {pasteACopy, deleteA, {CmdDeleteFormulas, {"formula"}, 0, ""}},
      {pasteACopy, deleteA, {CmdSwapFormulas, {"formula"}, 0, ""}},
      {pasteACopy, {CmdRenameFormula, {"a", "udf1"}, 0, ""}, {CmdDeleteFormulas, {"udf1"}, 0, ""}},
  };
  for (const std::vector<TCommand>& commands : cases) {
    SCOPED_TRACE(DescribeCommand(commands.back()));
    EXPECT_EQ(UndoFault(steps, commands), "");
  }
  // A copy of b pasted in fifth place is shown as udf4, the name of the
  // third formula, which is then renamed: Undo gives the name back.
  std::vector<TStep> withUdf4 = steps;
  withUdf4.push_back({TStepKind::Formula, {"udf4"}, {}, "3"});
  withUdf4.push_back({TStepKind::Formula, {"b"}, {}, "4"});
  EXPECT_EQ(UndoFault(withUdf4, {{CmdPasteFormulas, {"b"}, 0, ""},
                                 {CmdRenameFormula, {"udf4", "fn1"}, 0, ""}}),
            "");
}

// One to three commands on a random model, each undone and redone.
TEST_F(RoundTrip, UndoAndRedoOfEveryEditingCommand) {
  ForEachSeed([&](std::mt19937& rng) -> std::string {
    const std::vector<TStep> steps = Plan(rng);
    Build(steps);
    std::vector<TCommand> commands(1 + rng() % 3);
    for (TCommand& c : commands) {
      c = RandomCommand(rng);
      Run(c);
    }
    auto fails = [&](const std::vector<TStep>& s, const std::vector<TCommand>& c) {
      return !UndoFault(s, c).empty();
    };
    if (!fails(steps, commands)) return "";
    const std::vector<TStep> smallest =
        Shrink(steps, [&](const std::vector<TStep>& s) { return fails(s, commands); });
    for (std::size_t i = commands.size(); i-- > 0;) {
      std::vector<TCommand> fewer = commands;
      fewer.erase(fewer.begin() + static_cast<std::ptrdiff_t>(i));
      if (fails(smallest, fewer)) commands = fewer;
    }
    std::string listed;
    for (const TCommand& c : commands) listed += "  " + DescribeCommand(c) + "\n";
    return "the commands\n" + listed + "on the model built by\n" + Listing(smallest) +
           UndoFault(smallest, commands);
  });
}

// A latent node left without parent and children, by edits, Undo and Redo,
// stays in the view as a root: Save keeps it and Open gives it back, twice.
TEST_F(RoundTrip, ALatentNodeLeftAloneIsSavedAsShown) {
  const std::vector<TStep> steps = {{TStepKind::Variable, {"V1"}, {DistNormal, 0, 1}, ""},
                                    {TStepKind::Variable, {"V2"}, {DistNormal, 0, 1}, ""},
                                    {TStepKind::Variable, {"V3"}, {DistNormal, 0, 1}, ""},
                                    {TStepKind::TreeChild, {"V1", "V2"}, {0.5}, ""},
                                    {TStepKind::Latent, {"V1"}, {0.3}, ""},
                                    {TStepKind::TreeChild, {"LATENT1", "V3"}, {-0.4}, ""}};
  const TCommand removeV3{CmdRemoveFromTree, {"V3"}, 0, ""};
  const TCommand removeV1{CmdRemoveFromTree, {"V1"}, 0, ""};
  const std::vector<std::vector<TCommand>> cases = {
      {removeV3, removeV1},
      {removeV3, {CmdDeleteVariables, {"V1"}, 0, ""}},
      {{CmdTreeDrag, {"V3", "V2"}, 0, ""}, {CmdCutVariables, {"V1"}, 0, ""}},
      {{CmdRenameLatent, {"LATENT1", "hidden"}, 0, ""}, removeV3, removeV1},
      {{CmdLatent, {"LATENT1"}, 0, ""}, removeV3, removeV1},
      // The latent node heads its own tree.
      {removeV1},
  };
  for (const std::vector<TCommand>& commands : cases) {
    std::string listed;
    for (const TCommand& c : commands) listed += DescribeCommand(c) + "; ";
    SCOPED_TRACE(listed);
    EXPECT_EQ(UndoFault(steps, commands), "");
    const std::string shown = Canonical();
    const std::string latent = commands.front().Kind == CmdRenameLatent ? "hidden" : "LATENT1";
    EXPECT_NE(shown.find("node " + latent + " <  cop 0 type -2 latent"), std::string::npos)
        << shown;
    EXPECT_NE(Item(latent), nullptr);
    EXPECT_EQ(SaveAndOpen(), shown);
    EXPECT_NE(Item(latent), nullptr);
    EXPECT_EQ(SaveAndOpen(), shown);
  }
}

// ---- Save between Undo and Redo, Merge, Extract, Paste into another model ------------

// Commands, Save, Undo, Save, Redo, Save: each Save leaves the history as it
// was, and the file opened at the end (and saved and opened once more)
// holds the model the last Redo gave.
TEST_F(RoundTrip, SavesBetweenUndoAndRedoKeepTheHistory) {
  ForEachSeed([&](std::mt19937& rng) -> std::string {
    // Without links: the commands would change a linked file's objects,
    // which its file keeps as they were.
    std::vector<TStep> steps = Plan(rng);
    std::erase_if(steps, [](const TStep& s) { return s.Kind == TStepKind::Link; });
    Build(steps);
    rwb.Undo.ClearHistory();
    std::vector<std::string> states{Canonical()};
    std::string ran;
    for (int k = 1 + static_cast<int>(rng() % 3); k > 0; --k) {
      const TUndoItems* top = rwb.Undo.LastUndoGroup();
      const TCommand c = RandomCommand(rng);
      if (NamesAFormulaFirst(c)) break;
      Run(c);
      ran += "  " + DescribeCommand(c) + "\n";
      // A repeated edit of one value joins the step before.
      if (rwb.Undo.LastUndoGroup() != top)
        states.push_back(Canonical());
      else if (Folds(c) && states.size() > 1)
        states.back() = Canonical();
    }
    if (!Save()) return "<not saved>";
    if (Canonical() != states.back())
      return "Save after\n" + ran + "changed the model:\n" + states.back() + "into:\n" +
             Canonical();
    if (states.size() > 1) {
      if (!rwb.Undo.Undo()) return "Undo after Save failed";
      ui.Refill();
      if (Canonical() != states[states.size() - 2])
        return "Undo after Save did not give back the model:\nbefore:\n" +
               states[states.size() - 2] + "after Undo:\n" + Canonical();
      if (!Save()) return "<not saved after Undo>";
      if (!rwb.Undo.Redo()) return "Redo after Save failed";
      ui.Refill();
      if (Canonical() != states.back())
        return "Redo after Save did not give back the model:\nchanged:\n" + states.back() +
               "after Redo:\n" + Canonical();
    }
    const std::string shown = Canonical();
    const std::string opened = SaveAndOpen();
    if (opened != shown)
      return "Save and Open after Undo and Redo of\n" + ran + "before:\n" + shown + "after:\n" +
             opened;
    const std::string again = SaveAndOpen();
    if (again != opened) return "a second Save and Open:\nfirst:\n" + opened + "second:\n" + again;
    return "";
  });
}

// The canonical lines without the files the objects come from, in order:
// what a merge must keep.
std::string WithoutLinks(const std::string& canonical) {
  std::istringstream in(canonical);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("links ")) continue;
    if (std::size_t at = line.rfind(" link "); at != std::string::npos) line.resize(at);
    lines.push_back(line);
  }
  std::sort(lines.begin(), lines.end());
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

// Merging every link makes the linked objects the model's own with their
// trees as they were, and the merged model comes back from Save and Open.
TEST_F(RoundTrip, MergedLinksKeepTheirObjects) {
  ForEachSeed([&](std::mt19937& rng) -> std::string {
    std::vector<TStep> steps = Plan(rng);
    steps.insert(steps.begin() + static_cast<std::ptrdiff_t>(rng() % (steps.size() + 1)),
                 TStep{TStepKind::Link, {rng() % 2 ? "linked" : "linked two"}, {}, ""});
    Build(steps);
    const std::string before = Canonical();
    std::vector<int> links;
    for (int n = 1; n <= GetLinkedFilesNumber(); ++n) links.push_back(n);
    MergeLinks(rwb, links);
    ui.Refill();
    const std::string merged = Canonical();
    if (GetLinkedFilesNumber() != 0) return "links left after Merge:\n" + merged;
    if (WithoutLinks(merged) != WithoutLinks(before))
      return "Merge changed the model built by\n" + Listing(steps) + "before:\n" + before +
             "after:\n" + merged;
    const std::string opened = SaveAndOpen();
    if (opened != merged)
      return "Save and Open after Merge:\nbefore:\n" + merged + "after:\n" + opened;
    return "";
  });
}

// A tree extracted to a file, opened as a model, is the tree the model
// shows below the extracted node, with the variables' records; the model
// keeps its own file.
TEST_F(RoundTrip, AnExtractedTreeOpensAsItWas) {
  ForEachSeed([&](std::mt19937& rng) -> std::string {
    Build(Plan(rng));
    if (!Save()) return "<not saved>";
    std::vector<void*> roots;
    for (int k = 1; k <= Get_TSMObjectsNumber(ObjDependenceNode); ++k) {
      void* q = Get_TSMObject(k, ObjDependenceNode);
      if (IsLinkedTSMObject(k, ObjDependenceNode) <= 0 && NodeChildCount(q) > 0 &&
          !IsVineOrMatrix(q) && !IsCompositeNode(q) && !Linked(NodeObjectName(q)) &&
          !NodeObjectName(q).empty())
        roots.push_back(q);
    }
    if (roots.empty()) return "";
    void* root = roots[rng() % roots.size()];
    const std::vector<void*> nodes = TreeExtractNodes({root});
    // What the extract must hold: each node's line, the root's without its parent.
    std::vector<std::string> expected;
    std::string variables;
    for (void* q : nodes) {
      std::string line = "node " + NodeObjectName(q) + " (";
      for (void* c : ChildNodes(q)) line += NodeObjectName(c) + " ";
      line += ")";
      if (q != root)
        line += " < " + NodeObjectName(NodeParent(q)) + " r " +
                Number(Get_node_correlation_with_parent(q));
      expected.push_back(line + " cop " + std::to_string(GetBivariateType(q)));
    }
    std::sort(expected.begin(), expected.end());
    // A linked variable whose node the tree took in comes back through the
    // extract's links, not as a record of its own.
    std::vector<std::string> wanted;
    for (int i = 1; i <= Get_TSMObjectsNumber(ObjRandomVariable); ++i) {
      if (IsLinkedTSMObject(i, ObjRandomVariable) > 0) continue;
      auto* rv = static_cast<TExtendedRandomVariable*>(Get_TSMObject(i, ObjRandomVariable));
      for (void* q : nodes)
        if (NodeObjectName(q) == Name(ObjRandomVariable, rv))
          wanted.push_back(Name(ObjRandomVariable, rv) + " " + Hex(rv, sizeof *rv));
    }
    std::sort(wanted.begin(), wanted.end());
    const std::string path = Path("extract.tsm");
    Mark_AllTSMObjectsSelected(false);
    MarkNodesForExtract(nodes);
    UnmarkFreeDependenceNodes();
    SetExtractState(1);
    if (WriteTSMFile(path.c_str()) <= 0) return "the extract was not written";
    // The model's own file: Save writes over it, not over the extract.
    if (!Save() || WriteTSMFile(ModelPath().c_str()) <= 0)
      return "the model could not be saved after the extract";
    Fresh();
    TOpenDialog dialog;
    dialog.Files = {path};
    std::string text;
    if (LoadModelFiles(rwb, dialog, LoadListed, text) != 1) return "<extract not opened>";
    std::vector<std::string> got, vars;
    for (int k = 1; k <= Get_TSMObjectsNumber(ObjDependenceNode); ++k) {
      // The extract keeps the model's links: their trees are no part of it.
      void* q = Get_TSMObject(k, ObjDependenceNode);
      if (FreeNode(q) || IsLinkedTSMObject(k, ObjDependenceNode) > 0) continue;
      std::string line = "node " + NodeObjectName(q) + " (";
      for (void* c : ChildNodes(q)) line += NodeObjectName(c) + " ";
      line += ")";
      if (NodeParent(q))
        line += " < " + NodeObjectName(NodeParent(q)) + " r " +
                Number(Get_node_correlation_with_parent(q));
      got.push_back(line + " cop " + std::to_string(GetBivariateType(q)));
    }
    std::sort(got.begin(), got.end());
    for (int i = 1; i <= Get_TSMObjectsNumber(ObjRandomVariable); ++i) {
      auto* rv = static_cast<TExtendedRandomVariable*>(Get_TSMObject(i, ObjRandomVariable));
      if (IsLinkedTSMObject(i, ObjRandomVariable) <= 0)
        vars.push_back(Name(ObjRandomVariable, rv) + " " + Hex(rv, sizeof *rv));
    }
    std::sort(vars.begin(), vars.end());
    if (got != expected || vars != wanted) {
      std::string report = "the extract of " + NodeObjectName(root) + " holds\n";
      for (const std::string& l : got) report += "  " + l + "\n";
      report += "instead of\n";
      for (const std::string& l : expected) report += "  " + l + "\n";
      return report + std::to_string(vars.size()) + " variables instead of " +
             std::to_string(wanted.size());
    }
    return "";
  });
}

// The model's own variables and formulas cut and pasted into a new model
// are the same records there, and Undo and Redo of the paste take them away
// and bring them back.
TEST_F(RoundTrip, CutAndPasteIntoAnotherModel) {
  ForEachSeed([&](std::mt19937& rng) -> std::string {
    Build(Plan(rng));
    std::string blocks[2], cut;
    const int kinds[2] = {ObjRandomVariable, ObjFormula};
    for (int k = 0; k < 2; ++k) {
      std::vector<int> rows;
      for (int i = 1; i <= Get_TSMObjectsNumber(kinds[k]); ++i)
        if (IsLinkedTSMObject(i, kinds[k]) <= 0) rows.push_back(i - 1);
      if (rows.empty()) continue;
      std::istringstream in(ObjectLines(kinds[k]));
      for (std::string line; std::getline(in, line);)
        if (line.ends_with(" link ")) cut += line + "\n";
      blocks[k] = BuildClipboardBlock(kinds[k], rows);
      DeleteObjects(rwb, kinds[k], rows, false, true);
    }
    // A model of linked objects alone has nothing of its own to cut.
    if (blocks[0].empty() && blocks[1].empty()) return "";
    Build({});
    for (int k = 0; k < 2; ++k)
      if (!blocks[k].empty()) PasteClipboardBlock(rwb, kinds[k], blocks[k], -1);
    ui.Refill();
    // A pasted variable takes a name of its own; its record is the one cut.
    auto records = [](const std::string& lines) {
      std::istringstream in(lines);
      std::string out;
      for (std::string line; std::getline(in, line);)
        out += (line.starts_with("var ") ? line.substr(line.find(" type ")) : line) + "\n";
      return out;
    };
    const std::string pasted = ObjectLines(ObjRandomVariable) + ObjectLines(ObjFormula);
    if (records(pasted) != records(cut))
      return "the pasted objects:\n" + pasted + "the cut ones:\n" + cut;
    const std::string model = Canonical();
    if (!rwb.Undo.Undo() || !rwb.Undo.Redo()) return "Undo and Redo of the paste failed";
    ui.Refill();
    if (Canonical() != model) return "Undo and Redo of the paste:\n" + Canonical();
    const std::string opened = SaveAndOpen();
    if (opened != model)
      return "Save and Open of the pasted objects:\n" + model + "after:\n" + opened;
    return "";
  });
}

// Renaming the model's latent node frees its name for the latent node of
// that name a linked file holds: it comes in at once, with the nodes below
// it, as opening the saved model brings it; Undo hides it again.
TEST_F(RoundTrip, ARenamedLatentNodeLetsTheLinkedOneItHidIn) {
  Build({{TStepKind::Variable, {"V7"}, {DistNormal, 0, 1}, ""},
         {TStepKind::Variable, {"V8"}, {DistNormal, 0, 1}, ""},
         {TStepKind::Variable, {"V9"}, {DistNormal, 0, 1}, ""},
         {TStepKind::TreeChild, {"V7", "V9"}, {0.5}, ""},
         {TStepKind::Latent, {"V7"}, {0.3}, ""},
         {TStepKind::TreeChild, {"LATENT1", "V8"}, {-0.4}, ""}});
  ASSERT_TRUE(Save());
  std::filesystem::copy_file(Path("model.tsm"), Path("latent linked.tsm"),
                             std::filesystem::copy_options::overwrite_existing);
  const std::vector<TStep> steps = {{TStepKind::Variable, {"own"}, {DistNormal, 0, 1}, ""},
                                    {TStepKind::Variable, {"own2"}, {DistNormal, 0, 1}, ""},
                                    {TStepKind::TreeChild, {"own", "own2"}, {0.1}, ""},
                                    {TStepKind::Latent, {"own"}, {0.2}, ""},
                                    {TStepKind::Link, {"latent linked"}, {}, ""}};
  const TCommand rename{CmdRenameLatent, {"LATENT1", "mine"}, 0, ""};
  Build(steps);
  const std::string before = Canonical();
  ASSERT_EQ(before.find("node V8 < LATENT1"), std::string::npos) << before;
  Run(rename);
  const std::string changed = Canonical();
  EXPECT_NE(changed.find("node V8 < LATENT1"), std::string::npos) << changed;
  EXPECT_NE(changed.find("node mine <"), std::string::npos) << changed;
  EXPECT_EQ(SaveAndOpen(), changed);
  EXPECT_EQ(UndoFault(steps, {rename}), "");
}

// Undo of a variable swapped to a formula, or of its node removed from the
// tree (alone or with its subtree), gives the root its child left alone its
// copula back: the model's own root and a linked file's node that the
// model's tree holds (which the links read again left as the file has it;
// the second file's lk1, refused, has every step read the links again),
// with a child of the model's own or of that file.
TEST_F(RoundTrip, UndoGivesALoneRootItsCopulaBack) {
  for (const char* child : {"v4", "V2"})
    for (bool linkedRoot : {false, true}) {
      if (!linkedRoot && child == std::string("V2")) continue;
      std::vector<TStep> steps = {{TStepKind::Variable, {"v4"}, {DistNormal, 0, 1}, ""}};
      if (linkedRoot) {
        steps.push_back({TStepKind::Link, {"linked four", "cb", "db", "lk1", "V2"}, {}, ""});
        steps.push_back({TStepKind::Link, {"linked"}, {}, ""});
      } else {
        steps.push_back({TStepKind::Variable, {"cb"}, {DistNormal, 0, 1}, ""});
      }
      steps.push_back({TStepKind::TreeChild, {"cb", child}, {-0.15}, ""});
      steps.push_back({TStepKind::Copula, {child}, {2}, ""});
      // A tree of the model's own to drag the child into.
      steps.push_back({TStepKind::Variable, {"x"}, {DistNormal, 0, 1}, ""});
      steps.push_back({TStepKind::Variable, {"y"}, {DistNormal, 0, 1}, ""});
      steps.push_back({TStepKind::TreeChild, {"x", "y"}, {0.3}, ""});
      for (const TCommand& c :
           {TCommand{CmdSwapVariables, {child}, 0, ""}, TCommand{CmdRemoveFromTree, {child}, 0, ""},
            TCommand{CmdRemoveFromTree, {child}, 1, ""},
            TCommand{CmdTreeDrag, {child, "x"}, 0, ""}}) {
        if (c.Kind == CmdSwapVariables && child != std::string("v4")) continue;
        SCOPED_TRACE(DescribeCommand(c) + (linkedRoot ? ", linked root" : ""));
        EXPECT_EQ(UndoFault(steps, {c}), "");
      }
    }
}

// A tree's node whose linked file was removed keeps the tree it heads: a
// delete or cut of its only child lifts the child's own children to it, and
// Redo does the same, as Save and Open keep it.
TEST_F(RoundTrip, RedoKeepsANodeWithoutItsFileThatHeadsATree) {
  const std::vector<TStep> steps = {{TStepKind::Variable, {"\x94l\xe1v3"}, {DistNormal, 0, 1}, ""},
                                    {TStepKind::Link, {"linked four", "cc", "tr3", "v2_x"}, {}, ""},
                                    {TStepKind::Variable, {"dc"}, {DistNormal, 0, 1}, ""},
                                    {TStepKind::TreeChild, {"cc", "\x94l\xe1v3"}, {0.9}, ""},
                                    {TStepKind::TreeChild, {"\x94l\xe1v3", "dc"}, {-0.8}, ""},
                                    {TStepKind::Unlink, {}, {1}, ""}};
  // Removed from the tree, its children are lifted to its parent.
  for (int kind : {CmdCutVariables, CmdDeleteVariables, CmdSwapVariables, CmdRemoveFromTree}) {
    const TCommand c{kind, {"\x94l\xe1v3"}, 0, ""};
    SCOPED_TRACE(DescribeCommand(c));
    EXPECT_EQ(UndoFault(steps, {c}), "");
    const std::string redone = Canonical();
    EXPECT_NE(redone.find("node dc < cc r -0.8"), std::string::npos) << redone;
    EXPECT_EQ(SaveAndOpen(), redone);
  }
}

// The model's tree holds a linked variable's node (dd below v3); one step
// deletes v3 and the model's db (in a tree of its own), whose name hid the
// linked db. Undo makes db again with the links set aside: dd's node, without its variable until
// the links are back, stays below v3.
TEST_F(RoundTrip, UndoKeepsALinkedVariablesNodeInTheModelsTree) {
  const std::vector<TStep> steps = {{TStepKind::Variable, {"v3"}, {DistNormal, 0, 1}, ""},
                                    {TStepKind::Variable, {"db"}, {DistNormal, 0, 1}, ""},
                                    {TStepKind::Link, {"linked four", "mc", "db", "dd"}, {}, ""},
                                    {TStepKind::Variable, {"x"}, {DistNormal, 0, 1}, ""},
                                    {TStepKind::TreeChild, {"v3", "dd"}, {0.5}, ""},
                                    {TStepKind::TreeChild, {"x", "db"}, {0.2}, ""}};
  for (int kind : {CmdDeleteVariables, CmdSwapVariables}) {
    const TCommand both{kind, {"v3", "db"}, 0, ""};
    SCOPED_TRACE(DescribeCommand(both));
    EXPECT_EQ(UndoFault(steps, {both}), "");
  }
}

// The model's tree holds a linked variable's node; the link then goes to a
// file whose D-vine has that name, which the model's node keeps out. A cut
// of the tree's other node lets the D-vine take it; Undo gives the model's
// tree back and the D-vine loses it again, as Open gives it. The linked
// node is the tree's head (db above v1) or its child (da below v3_x).
TEST_F(RoundTrip, UndoGivesBackTheModelsNodeALinkedStructureTook) {
  for (bool headLinked : {true, false}) {
    SCOPED_TRACE(headLinked);
    const char* linked = headLinked ? "db" : "da";
    const char* own = headLinked ? "v1" : "v3_x";
    const std::vector<TStep> steps = {
        {TStepKind::Link, {"linked four", "V2", linked, "dc"}, {}, ""},
        {TStepKind::Variable, {own}, {DistNormal, 0, 1}, ""},
        {TStepKind::TreeChild,
         {headLinked ? linked : own, headLinked ? own : linked},
         {headLinked ? -0.1 : 0.9},
         ""},
        {TStepKind::Relink, {"version"}, {1}, ""}};
    EXPECT_EQ(UndoFault(steps, {{CmdCutVariables, {own}, 0, ""}}), "");
    EXPECT_EQ(SaveAndOpen(), Canonical());
  }
}

// Removing the link whose dd the model's tree held leaves dd a tree's node
// without a variable; Undo of a removal of that tree gives it back as it
// was, not as a latent node, also when dd went with its only child.
TEST_F(RoundTrip, UndoGivesBackATreesNodeWhoseLinkWentAsItWas) {
  const std::vector<TStep> steps = {{TStepKind::Link, {"linked four", "dd"}, {}, ""},
                                    {TStepKind::Variable, {"v5"}, {DistNormal, 0, 1}, ""},
                                    {TStepKind::TreeChild, {"dd", "v5"}, {-0.9}, ""},
                                    {TStepKind::Unlink, {}, {1}, ""}};
  const std::vector<TCommand> commands = {{CmdRemoveFromTree, {"dd"}, 1, ""},
                                          {CmdRemoveFromTree, {"dd"}, 2, ""},
                                          // dd loses its only child and goes.
                                          {CmdRemoveFromTree, {"v5"}, 1, ""},
                                          {CmdDeleteVariables, {"v5"}, 0, ""},
                                          {CmdCutVariables, {"v5"}, 0, ""}};
  for (const TCommand& c : commands) {
    SCOPED_TRACE(DescribeCommand(c));
    EXPECT_EQ(UndoFault(steps, {c}), "");
  }
}

// The model's tree (copula 3) has a linked variable dc as its root, from the
// second file once the first is unlinked; that file's D-vine has a node dc
// too, which the model's node keeps out. A cut
// of the tree's children lets the D-vine take dc; Undo makes the model's dc
// again and gives it the tree's copula back.
TEST_F(RoundTrip, UndoGivesTheModelsRootALinkedStructureTookItsCopula) {
  const std::vector<TStep> steps = {
      {TStepKind::Link, {"linked four", "dc"}, {}, ""},
      {TStepKind::Variable, {"v2"}, {DistNormal, 0, 1}, ""},
      {TStepKind::Variable, {"v5"}, {DistNormal, 0, 1}, ""},
      {TStepKind::TreeChild, {"dc", "v5"}, {-0.85}, ""},
      {TStepKind::Link, {"linked three"}, {1, 2, 0, 3, 1, 2, 0, 3, 0, 1, 2, 3}, ""},
      {TStepKind::TreeChild, {"dc", "v2"}, {-0.65}, ""},
      {TStepKind::Copula, {"v2"}, {3}, ""},
      {TStepKind::Unlink, {}, {1}, ""}};
  EXPECT_EQ(UndoFault(steps, {{CmdCutVariables, {"v2", "v5"}, 0, ""}}), "");
}

// The model's tree V3 - cb - da holds two linked variables' nodes. Removing
// their link leaves cb and da without variables; da, without children too,
// goes at once, as Open leaves it out.
TEST_F(RoundTrip, RemovingALinkLeavesTheModelsTreeAsOpenGivesIt) {
  Build({{TStepKind::Link, {"linked four", "da", "cb", "cc"}, {}, ""},
         {TStepKind::Variable, {"V3"}, {DistNormal, 0, 1}, ""},
         {TStepKind::TreeChild, {"V3", "cb"}, {0.6}, ""},
         {TStepKind::TreeChild, {"cb", "da"}, {0.75}, ""},
         {TStepKind::Unlink, {}, {1}, ""}});
  const std::string shown = Canonical();
  EXPECT_EQ(shown.find("node da"), std::string::npos) << shown;
  EXPECT_EQ(SaveAndOpen(), shown);
}

// The model's tree ma - v4 holds a linked variable's node, whose name keeps
// the relinked file's matrix ma out. Returning the tree to the list lets the
// matrix in at once, as Open brings it; Undo and Redo follow.
TEST_F(RoundTrip, ATreeReturnedToTheListLetsInTheLinkedMatrixItKeptOut) {
  const std::vector<TStep> steps = {{TStepKind::Link, {"linked four", "ma"}, {}, ""},
                                    {TStepKind::Variable, {"v4"}, {DistNormal, 0, 1}, ""},
                                    {TStepKind::TreeChild, {"ma", "v4"}, {0.2}, ""},
                                    {TStepKind::Relink, {"version"}, {1}, ""}};
  const TCommand removeTree{CmdRemoveFromTree, {"v4"}, 2, ""};
  Build(steps);
  Run(removeTree);
  const std::string shown = Canonical();
  EXPECT_NE(shown.find("structure ma type 1"), std::string::npos) << shown;
  EXPECT_EQ(SaveAndOpen(), shown);
  EXPECT_EQ(UndoFault(steps, {removeTree, {CmdAddVariable, {}, 0, ""}}), "");
}

}  // namespace
}  // namespace tesmira::wb::test
