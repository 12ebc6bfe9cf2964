// Generated models saved and opened again through the exported interface, as
// a library caller does: mark every object, unmark the free dependence nodes,
// WriteTSMFile, Init_data, LoadTSMFile. The model that comes back must be the
// one that was saved (names, types, parameters, formulas, links, every linked
// node's parent, correlation and copula, the kind and cells of every
// structure), whether it links a file with structures of its own or not,
// and with two linked files that share names linked in either order.
//
// Each model is made from a seed; a failure prints the seed and the smallest
// model that still fails. TESMIRA_ROUND_TRIP_MODELS sets how many models run
// (default 300), TESMIRA_ROUND_TRIP_SEED the first seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "env_count.h"
#include "model_fixture.h"
#include "tesmira/distributions.h"
#include "tesmira/model.h"
#include "tesmira/model_files.h"
#include "tesmira/objects.h"
#include "tesmira/short_string.h"
#include "tesmira/structures.h"
#include "tesmira/vines.h"

namespace {

using tesmira::SetShortString;
using tesmira::ShortStringView;

// ---- the models ---------------------------------------------------------------

struct VarSpec {
  std::string name;
  int type = DistNormal;
  double p[4] = {};
};

struct FormulaSpec {
  std::string name, text;
};

// A tree (kind DepTree: parent[k] is the place of node k's parent, -1 for
// the root, with its correlation and copula) or a matrix or vine on nodes
// (values[k] holds the levels of node k, or, for a matrix, the cells of node
// k with the nodes after it).
struct StructureSpec {
  int kind = DepTree;
  std::vector<std::string> nodes;
  std::vector<int> parent;
  std::vector<double> correlation;
  std::vector<int> copula;
  std::vector<std::vector<double>> values;
  std::string title;
};

struct FileSpec {
  std::vector<VarSpec> vars;  // in the order they are created
  std::vector<FormulaSpec> formulas;
  std::vector<StructureSpec> structures;  // in the order they are built
  // Heads of a matrix or vine hung below a tree node (through a composite node).
  std::vector<std::pair<std::string, std::string>> hangs;
};

// A tree root without a variable: a latent node.
bool IsLatentName(const std::string& name) { return name.find("LAT") != std::string::npos; }

struct ModelSpec {
  FileSpec host;
  bool linked = false;
  FileSpec link;
  bool linked2 = false;  // a second linked file
  FileSpec link2;
  bool secondFirst = false;  // the second file linked before the first
  bool linkFirst = false;    // linked before the host's own objects are made
  // The header fields the model keeps: case description, model type and the
  // display settings.
  std::string description;
  int modelType = 2;
  int16_t display[5] = {0, 2, 0, 5, 2};
  // The linked file (1, or 2 for the second) gone from disk once the model
  // is saved, and the folder the model and its links lie in (under the
  // test's, blanks, accents and non-Latin letters in its name).
  int gone = 0;
  std::string folder;
  // An edit of the model opened again with a linked file missing (1, or 2
  // for the second, removed or moved away): the model's own object `target`
  // names (among those whose names hide a linked object's, when it is below
  // 50 and there are any) renamed, deleted, or cut and pasted back; or the
  // other link's file changed to a copy elsewhere, or the other link
  // removed. The links whose files are there are then read again in their
  // order, the missing one keeping its entry and its place, as the
  // workbench does after such an edit.
  int missing = 0;
  bool movedAway = false;
  enum Edit { NoEdit, Rename, Delete, Cut, RelinkOther, RemoveOther };
  int edit = NoEdit;
  int target = 0;
};

// A small deterministic generator (the same models on every platform).
class Rng {
 public:
  explicit Rng(uint64_t seed) : s_(seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull) {}
  uint64_t Next() {
    s_ += 0x9E3779B97F4A7C15ull;
    uint64_t z = s_;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  int Int(int lo, int hi) {
    return lo + static_cast<int>(Next() % static_cast<uint64_t>(hi - lo + 1));
  }
  bool Chance(int percent) { return Int(1, 100) <= percent; }
  // A correlation on a grid of 0.05 inside (-1, 1), never 0.
  double Correlation() {
    int k = Int(-18, 17);
    if (k >= 0) ++k;
    return k * 0.05;
  }

 private:
  uint64_t s_;
};

VarSpec RandomVariable(Rng& rng, const std::string& name) {
  VarSpec v;
  v.name = name;
  switch (rng.Int(0, 5)) {
    case 0: v = {name, DistNormal, {rng.Int(-50, 50) * 1.0, rng.Int(1, 20) * 0.5, 0, 0}}; break;
    case 1: {
      double a = rng.Int(-20, 20);
      v = {name, DistUniform, {a, a + rng.Int(1, 30), 0, 0}};
      break;
    }
    case 2: v = {name, DistLogNormal, {rng.Int(50, 300) * 1.0, rng.Int(2, 5) * 1.0, 0, 0}}; break;
    case 3: v = {name, DistExponential, {rng.Int(1, 9) * 0.1, 0, 0, 0}}; break;
    case 4: v = {name, DistGamma, {rng.Int(1, 5) * 1.0, rng.Int(1, 9) * 0.1, 0, 0}}; break;
    default: v = {name, DistWeibull, {0, rng.Int(5, 30) * 0.1, rng.Int(5, 40) * 1.0, 0}}; break;
  }
  return v;
}

// How a file names its variables. The names of two files collide when they
// share a style and a prefix: the same letters, letters that differ only in
// case, or names that differ only beyond the 32 letters a name keeps.
struct NameStyle {
  std::string prefix;  // before every name
  int kind = 0;        // 0 plain, 1 with blanks, 2 letters outside ASCII, 3 longer than 32
  bool upper = false;  // the same names in capitals
  char tail = 'a';     // the letter after the 32 kept (kind 3)
};

std::string VariableName(const NameStyle& st, int k) {
  std::string n = st.prefix;
  switch (st.kind) {
    case 1: n += "v " + std::to_string(k) + " x"; break;
    // Code page 437: o-umlaut and the sharp s.
    case 2: n += "\x94l\xe1v" + std::to_string(k); break;
    case 3: {
      n += "v" + std::to_string(k);
      n += std::string(32 - std::min<std::size_t>(n.size(), 32), '_') + st.tail + "z";
      break;
    }
    default: n += "v" + std::to_string(k); break;
  }
  if (st.upper)
    for (char& c : n) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return n;
}

// A file's objects: names in the file's style, structures on disjoint sets
// of variables, variables outside any structure anywhere. Formulas and
// structure titles have a prefix of their own.
FileSpec RandomFile(Rng& rng, const std::string& prefix, int maxVars, const NameStyle& style = {}) {
  FileSpec f;
  const int n = rng.Int(1, maxVars);
  for (int k = 0; k < n; ++k) f.vars.push_back(RandomVariable(rng, VariableName(style, k + 1)));
  for (int k = n - 1; k > 0; --k)
    std::swap(f.vars[static_cast<std::size_t>(k)], f.vars[static_cast<std::size_t>(rng.Int(0, k))]);
  const int formulas = rng.Int(0, 3);
  for (int k = 0; k < formulas; ++k) {
    std::string text = f.vars[static_cast<std::size_t>(rng.Int(0, n - 1))].name;
    text += k > 0 && rng.Chance(50) ? "*" + prefix + "f" + std::to_string(k) : "+1";
    f.formulas.push_back({prefix + "f" + std::to_string(k + 1), text});
  }
  // Nodes not yet in a structure, in a random order.
  std::vector<std::string> free;
  for (const VarSpec& v : f.vars) free.push_back(v.name);
  for (int k = static_cast<int>(free.size()) - 1; k > 0; --k)
    std::swap(free[static_cast<std::size_t>(k)], free[static_cast<std::size_t>(rng.Int(0, k))]);
  auto take = [&](int count) {
    std::vector<std::string> nodes(free.end() - count, free.end());
    free.resize(free.size() - static_cast<std::size_t>(count));
    return nodes;
  };
  int titles = 0;
  // Some files leave most variables outside any structure.
  const int attempts = rng.Int(1, 5);
  for (int tries = 0; tries < attempts && free.size() >= 2; ++tries) {
    StructureSpec s;
    const int kind = rng.Int(0, 5);  // trees twice as often
    const int room = static_cast<int>(free.size());
    if (kind <= 2) {
      s.kind = DepTree;
      s.nodes = take(rng.Int(2, std::min(room, 6)));
      if (rng.Chance(20)) s.nodes.insert(s.nodes.begin(), prefix + "LAT" + std::to_string(tries));
      for (std::size_t k = 0; k < s.nodes.size(); ++k) {
        s.parent.push_back(k == 0 ? -1 : rng.Int(0, static_cast<int>(k) - 1));
        s.correlation.push_back(k == 0 ? 0.0 : rng.Correlation());
        s.copula.push_back(rng.Int(0, 12));
      }
    } else {
      if (room < 3) continue;
      s.kind = kind == 3 ? DepCorrelationMatrix : kind == 4 ? DepCanonicalVine : DepDVine;
      s.nodes = take(rng.Int(3, std::min(room, 5)));
      s.copula.push_back(s.kind == DepCorrelationMatrix ? CopulaNormal : rng.Int(0, 12));
      const int m = static_cast<int>(s.nodes.size());
      s.values.resize(static_cast<std::size_t>(m));
      for (int k = 0; k < m; ++k) {
        // D-vine: node k carries levels 1..m-1-k; canonical vine: child k
        // carries levels 1..k; matrix: the cells of node k with k+1..m-1.
        int levels = s.kind == DepDVine ? m - 1 - k : s.kind == DepCanonicalVine ? k : m - 1 - k;
        for (int l = 0; l < levels; ++l)
          s.values[static_cast<std::size_t>(k)].push_back(
              s.kind == DepCorrelationMatrix ? rng.Int(-6, 6) * 0.05 : rng.Correlation());
      }
      s.title = prefix + "s" + std::to_string(++titles);
    }
    f.structures.push_back(std::move(s));
  }
  std::vector<std::string> treeNodes;
  for (const StructureSpec& st : f.structures)
    if (st.kind == DepTree) treeNodes.insert(treeNodes.end(), st.nodes.begin(), st.nodes.end());
  for (const StructureSpec& st : f.structures)
    if (st.kind != DepTree && !treeNodes.empty() && rng.Chance(35))
      f.hangs.emplace_back(
          st.nodes.front(),
          treeNodes[static_cast<std::size_t>(rng.Int(0, static_cast<int>(treeNodes.size()) - 1))]);
  return f;
}

ModelSpec RandomModel(uint64_t seed) {
  Rng rng(seed);
  ModelSpec m;
  NameStyle own;
  own.kind = rng.Int(0, 6) < 3 ? 0 : rng.Int(1, 3);
  m.host = RandomFile(rng, "", 9, own);
  m.linked = rng.Chance(50);
  // A linked file names its variables apart from the model's, or like them
  // (the same letters, in capitals, or alike in the 32 letters kept).
  auto linkStyle = [&](const std::string& prefix) {
    NameStyle st = own;
    st.tail = 'b';
    if (rng.Chance(40)) {
      st.prefix = prefix;
    } else {
      st.upper = own.kind != 2 && rng.Chance(30);
    }
    return st;
  };
  if (m.linked) m.link = RandomFile(rng, "L_", 7, linkStyle("L_"));
  m.linked2 = m.linked && rng.Chance(30);
  if (m.linked2) {
    NameStyle st = linkStyle("M_");
    // Alike the first linked file's names, or the model's.
    if (rng.Chance(50) && !m.link.vars.empty()) st = linkStyle("L_"), st.tail = 'c';
    m.link2 = RandomFile(rng, "M_", 5, st);
  }
  m.linkFirst = rng.Chance(50);
  if (rng.Chance(50)) {
    const std::string texts[] = {"Case: \x84rger mit Leerzeichen", "a", std::string(100, 'd')};
    m.description = texts[rng.Int(0, 2)];
  }
  m.modelType = rng.Int(1, 3);
  // Settings that are all 0 are those of a file that never stored any.
  for (int16_t& d : m.display) d = static_cast<int16_t>(rng.Int(0, 2));
  m.display[3] = static_cast<int16_t>(rng.Int(1, 9));
  // Drawn last, so that the models of the seeds before it stay as they were.
  m.secondFirst = m.linked2 && rng.Chance(50);
  if (m.linked && rng.Chance(25)) m.gone = m.linked2 && rng.Chance(50) ? 2 : 1;
  if (rng.Chance(30)) {
    const char* folders[] = {"with blank/", "Mod\xc3\xa8le d'\xc3\xa9t\xc3\xa9 \xce\xa9/",
                             "\xe6\xa8\xa1\xe5\x9e\x8b \xd1\x84\xd0\xb0\xd0\xb9\xd0\xbb/"};
    m.folder = folders[rng.Int(0, 2)];
  }
  if (m.linked && rng.Chance(40)) {
    m.missing = m.linked2 && rng.Chance(50) ? 2 : 1;
    m.movedAway = rng.Chance(50);
    m.edit = rng.Int(ModelSpec::Rename, m.linked2 ? ModelSpec::RemoveOther : ModelSpec::Cut);
    m.target = rng.Int(0, 99);
  }
  return m;
}

std::string Describe(const ModelSpec& m) {
  std::ostringstream out;
  auto file = [&](const char* title, const FileSpec& f) {
    out << title << ":\n  variables:";
    for (const VarSpec& v : f.vars) out << " " << v.name << "(type " << v.type << ")";
    out << "\n";
    for (const FormulaSpec& x : f.formulas)
      out << "  formula " << x.name << " = " << x.text << "\n";
    for (const StructureSpec& s : f.structures) {
      out << "  structure kind " << s.kind << " '" << s.title << "':";
      for (std::size_t k = 0; k < s.nodes.size(); ++k) {
        out << " " << s.nodes[k];
        if (s.kind == DepTree && s.parent[k] >= 0)
          out << "<-" << s.nodes[static_cast<std::size_t>(s.parent[k])] << "(" << s.correlation[k]
              << ",c" << s.copula[k] << ")";
        if (s.kind != DepTree)
          for (double x : s.values[k]) out << (&x == s.values[k].data() ? "[" : ",") << x;
        if (s.kind != DepTree && !s.values[k].empty()) out << "]";
      }
      out << "\n";
    }
    for (const auto& [head, below] : f.hangs)
      out << "  " << head << " hung below " << below << "\n";
  };
  out << "header: type " << m.modelType << " description '" << m.description << "' display";
  for (int16_t d : m.display) out << " " << d;
  out << "\n";
  if (!m.folder.empty()) out << "in folder '" << m.folder << "'\n";
  if (m.gone > 0) out << "link " << m.gone << "'s file gone after the save\n";
  if (m.missing > 0) {
    static const char* const edits[] = {"nothing",       "a rename",           "a delete",
                                        "a cut & paste", "the other relinked", "the other removed"};
    out << "link " << m.missing << "'s file " << (m.movedAway ? "moved away" : "removed")
        << " before " << edits[m.edit] << " (target " << m.target << ")\n";
  }
  file("model", m.host);
  if (m.linked) file(m.linkFirst ? "linked first" : "linked after", m.link);
  if (m.linked2)
    file(m.secondFirst ? "second link, linked before the first" : "second link", m.link2);
  return out.str();
}

// ---- building through the exported interface ---------------------------------

// What failed while building, empty when nothing did.
std::string g_buildError;

void Check(bool ok, const std::string& what) {
  if (!ok && g_buildError.empty()) g_buildError = what;
}

void AddVariable(const VarSpec& v) {
  TExtendedRandomVariable rv;
  std::memset(&rv, 0, sizeof rv);
  Ran_var_init(&rv);
  SetShortString(rv.distribution.name, v.name);
  rv.distribution.distType = static_cast<uint8_t>(v.type);
  rv.representation = 1;
  Process_extended_random_variable(&rv, SetDistributionDefaultsOp);
  std::memcpy(rv.distribution.u.params, v.p, sizeof v.p);
  Check(Create_TSMObject(ObjRandomVariable, &rv) > 0, "creating " + v.name);
}

void* Node(const std::string& name) { return Fetch_dep_node(0, name.c_str()); }

void Attach(const std::string& parent, const std::string& child) {
  void* target = Node(parent);
  int32_t position = 0;
  Check(Process_dep_node(Node(child), &target, &position, DepNodeAttach),
        "attaching " + child + " to " + parent);
}

// Builds a file's objects; false (with g_buildError) when a step fails.
bool Build(const FileSpec& f) {
  g_buildError.clear();
  for (const VarSpec& v : f.vars) AddVariable(v);
  for (const FormulaSpec& x : f.formulas) {
    TUdf u;
    std::memset(&u, 0, sizeof u);
    SetShortString(u.name, x.name);
    SetShortString(u.text, x.text);
    Check(Create_TSMObject(ObjFormula, &u) > 0, "creating " + x.name);
  }
  Update_TSMObjects(ObjDependenceNode);
  for (const StructureSpec& s : f.structures) {
    SetCurrentDependenceStructureRoot(nullptr, "");
    const std::size_t m = s.nodes.size();
    if (s.kind == DepTree && IsLatentName(s.nodes.front())) {
      TDepNodeV2* record = NewDepNodeV2();
      SetShortString(record->varName, s.nodes.front());
      Check(Create_TSMObject(ObjDependenceNode, record) > 0, "creating " + s.nodes.front());
      Free_record(record);
      SetDependenceType(Node(s.nodes.front()), DepLatentNode);
      Check(IsLatentNode(Node(s.nodes.front())), s.nodes.front() + " latent");
    }
    if (s.kind == DepTree) {
      for (std::size_t k = 1; k < m; ++k) {
        Attach(s.nodes[static_cast<std::size_t>(s.parent[k])], s.nodes[k]);
        Set_node_correlation_with_parent(Node(s.nodes[k]), static_cast<float>(s.correlation[k]));
      }
      for (std::size_t k = 0; k < m; ++k) SetBivariateType(Node(s.nodes[k]), s.copula[k]);
      continue;
    }
    // Linked as tree arcs (a chain for the D-vine, a star otherwise), then typed.
    for (std::size_t k = 1; k < m; ++k)
      Attach(s.kind == DepDVine ? s.nodes[k - 1] : s.nodes[0], s.nodes[k]);
    SetCurrentDependenceStructureRoot(Node(s.nodes[0]), s.title.c_str());
    SetDependenceType(nullptr, s.kind);
    for (const std::string& n : s.nodes) SetBivariateType(Node(n), s.copula[0]);
    if (s.kind == DepCorrelationMatrix) {
      Check(CMatrix_Initialize(), "CMatrix_Initialize");
      for (std::size_t k = 0; k < m; ++k)
        for (std::size_t j = 0; j < s.values[k].size(); ++j)
          Check(CMatrix_SetCell(Node(s.nodes[k]), Node(s.nodes[k + 1 + j]), s.values[k][j]),
                "a cell of " + s.nodes[k]);
    } else {
      for (std::size_t k = 0; k < m; ++k)
        for (std::size_t l = 0; l < s.values[k].size(); ++l)
          Check(Vine_SetCorrValue(Node(s.nodes[k]), static_cast<int32_t>(l + 1), s.values[k][l]),
                "a level of " + s.nodes[k]);
    }
  }
  for (const auto& [head, below] : f.hangs) {
    SetCurrentDependenceStructureRoot(nullptr, "");
    Attach(below, head);
  }
  SetCurrentDependenceStructureRoot(nullptr, "");
  return g_buildError.empty();
}

// The file without the objects whose names the model holds already (a
// linked file's, made before them): the user cannot make those, nor the
// structures on them.
FileSpec WithoutTakenNames(const FileSpec& f) {
  auto taken = [](const std::string& name) {
    const std::string stored = name.substr(0, MaxNameLength);
    return Object_exists(stored.c_str(), nullptr) != 0 || Node(stored) != nullptr;
  };
  FileSpec out = f;
  out.vars.clear();
  for (const VarSpec& v : f.vars)
    if (!taken(v.name)) out.vars.push_back(v);
  out.structures.clear();
  std::vector<std::string> gone;
  for (const StructureSpec& st : f.structures) {
    const bool keep = std::none_of(st.nodes.begin(), st.nodes.end(), taken);
    if (keep) out.structures.push_back(st);
    if (!keep && st.kind != DepTree) gone.push_back(st.nodes.front());
    if (!keep && st.kind == DepTree) gone.insert(gone.end(), st.nodes.begin(), st.nodes.end());
  }
  out.hangs.clear();
  for (const auto& h : f.hangs)
    if (std::find(gone.begin(), gone.end(), h.first) == gone.end() &&
        std::find(gone.begin(), gone.end(), h.second) == gone.end())
      out.hangs.push_back(h);
  return out;
}

bool IsFreeNode(void* node) {
  void* other = nullptr;
  int32_t n = 0;
  Process_dep_node(node, &other, &n, DepNodeCount);
  return n == 0 && !Process_dep_node(node, &other, &n, DepNodeParent);
}

// Saving as the workbench does: every object, less the free nodes.
int32_t Save(const std::string& path) {
  Mark_AllTSMObjectsSelected(true);
  for (int n = 1; n <= Get_TSMObjectsNumber(ObjDependenceNode); ++n)
    if (IsFreeNode(Get_TSMObject(n, ObjDependenceNode)))
      Mark_TSMObjectSelected(n, ObjDependenceNode, false);
  return WriteTSMFile(path.c_str());
}

// ---- the canonical form -----------------------------------------------------------

std::string NodeName(void* node) {
  char name[256] = {};
  GetDepNodeName(node, name);
  return name;
}

std::string Number(double x) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", std::fabs(x) < 5e-7 ? 0.0 : x);
  return text;
}

std::vector<void*> Children(void* node) {
  std::vector<void*> list;
  int32_t count = 0;
  void* other = nullptr;
  Process_dep_node(node, &other, &count, DepNodeCount);
  for (int32_t k = 1; k <= count; ++k) {
    int32_t at = k;
    void* child = nullptr;
    if (Process_dep_node(node, &child, &at, DepNodeChild)) list.push_back(child);
  }
  return list;
}

void* Parent(void* node) {
  void* parent = nullptr;
  int32_t index = 0;
  return Process_dep_node(node, &parent, &index, DepNodeParent) ? parent : nullptr;
}

// What a user sees of the model, in an order that does not depend on where
// the store keeps its objects; free nodes are left out (they are not saved).
std::string Canonical() {
  std::ostringstream out;
  const TTsmFileHeader* header = CurrentFileHeader();
  int16_t display[5] = {};
  GetDisplaySettings(display);
  out << "header type " << GetModelType() << " '" << ShortStringView(header->description)
      << "' display";
  for (int16_t d : display) out << " " << d;
  out << "\n";
  // The model's own objects come first when it is opened, those of its
  // linked files after them; the order within each is kept.
  std::vector<std::pair<int, std::string>> lines;
  for (int n = 1; n <= Get_TSMObjectsNumber(ObjRandomVariable); ++n) {
    const auto* rv =
        static_cast<const TExtendedRandomVariable*>(Get_TSMObject(n, ObjRandomVariable));
    std::ostringstream line;
    const int link = IsLinkedTSMObject(n, ObjRandomVariable);
    line << "var " << ShortStringView(rv->distribution.name) << " link " << link << " type "
         << int{rv->distribution.distType};
    double params[4];
    std::memcpy(params, rv->distribution.u.params, sizeof params);
    for (double p : params) line << " " << Number(p);
    lines.emplace_back(link, line.str());
  }
  for (int n = 1; n <= Get_TSMObjectsNumber(ObjFormula); ++n) {
    const auto* u = static_cast<const TUdf*>(Get_TSMObject(n, ObjFormula));
    const int link = IsLinkedTSMObject(n, ObjFormula);
    lines.emplace_back(link, "formula " + std::string(ShortStringView(u->name)) + " link " +
                                 std::to_string(link) + " = " +
                                 std::string(ShortStringView(u->text)));
  }
  std::stable_sort(lines.begin(), lines.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& line : lines) out << line.second << "\n";
  for (int n = 1; n <= GetLinkedFilesNumber(); ++n) {
    char name[256] = {};
    GetLinkedFile(n, 0, name);
    out << "link " << n << " " << name << "\n";
  }
  // A tree's children are a sequence: the order the user sees, in the
  // model's own trees and in a linked file's.
  std::vector<std::string> nodes;
  for (int k = 1; k <= GetNumberOfDepNodes(true); ++k) {
    void* node = GetNode(k);
    if (IsFreeNode(node)) continue;
    std::ostringstream line;
    void* parent = Parent(node);
    line << "node " << NodeName(node) << " parent " << (parent ? NodeName(parent) : "-") << " type "
         << GetDependenceType(node) << " copula " << GetBivariateType(node);
    if (parent) line << " rank " << Number(Get_node_correlation_with_parent(node));
    line << " children";
    std::vector<std::string> children;
    for (void* c : Children(node)) children.push_back(NodeName(c));
    for (const std::string& c : children) line << " " << c;
    if (!parent) {
      const auto* v2 = static_cast<const TDepNodeV2*>(node);
      line << " title " << ShortStringView(v2->structName);
    }
    nodes.push_back(line.str());
  }
  std::sort(nodes.begin(), nodes.end());
  for (const std::string& line : nodes) out << line << "\n";
  // The cells of every matrix and vine, hung below a node or not, by the
  // names of their nodes.
  std::vector<std::string> cells;
  void* current = GetCurrentDependenceStructureRoot();
  for (int k = 1; k <= GetNumberOfDepNodes(true); ++k) {
    void* root = GetNode(k);
    const int type = GetDependenceType(root);
    // A head has no parent, or hangs below a tree node or a composite one.
    if ((Parent(root) && GetDependenceType(Parent(root)) >= DepCorrelationMatrix) ||
        Children(root).empty() || type < DepCorrelationMatrix)
      continue;
    SetCurrentDependenceStructureRoot(root, "");
    std::vector<void*> members;
    for (int j = 1; j <= GetNumberOfDepNodes(true); ++j)
      if (ThisNodeInStructure(GetNode(j))) members.push_back(GetNode(j));
    std::sort(members.begin(), members.end(),
              [](void* a, void* b) { return NodeName(a) < NodeName(b); });
    for (void* a : members) {
      std::ostringstream line;
      line << "cells of " << NodeName(root) << ": " << NodeName(a);
      if (type == DepCorrelationMatrix) {
        for (void* b : members)
          if (NodeName(a) < NodeName(b))
            line << " " << NodeName(b) << "=" << Number(CMatrix_GetCell(a, b));
      } else {
        for (int l = 1; l < static_cast<int>(members.size()); ++l)
          line << " " << Number(Vine_GetCorrValue(a, l));
      }
      cells.push_back(line.str());
    }
  }
  SetCurrentDependenceStructureRoot(current, "");
  std::sort(cells.begin(), cells.end());
  for (const std::string& line : cells) out << line << "\n";
  return out.str();
}

// ---- one round trip ------------------------------------------------------------------

struct Outcome {
  bool ok = true;
  bool built = true;  // false: the model could not be made, nothing was saved
  std::string what;
};

class GeneratedRoundTrip : public ModelFolderTest {
 protected:
  void SetUp() override {
    ModelFolderTest::SetUp();
    // Every save is synced to disk: in memory when the machine has such a
    // folder, hundreds of saves take no time.
    std::error_code ec;
    const std::filesystem::path memory = "/dev/shm";
    if (std::filesystem::is_directory(memory, ec)) {
      std::filesystem::path dir = memory / dir_.filename();
      std::filesystem::create_directories(dir, ec);
      if (!ec) {
        std::filesystem::remove_all(dir_, ec);
        dir_ = dir;
      }
    }
    ASSERT_TRUE(Init_data());
  }
  void TearDown() override {
    End_data();
    ModelFolderTest::TearDown();
  }

  // Builds the model, saves it, opens it again and compares.
  Outcome Run(const ModelSpec& m) {
    Outcome o;
    std::filesystem::create_directories(Path(m.folder));
    const std::string host = Path(m.folder + "model.tsm"), linked = Path(m.folder + "linked.tsm"),
                      linked2 = Path(m.folder + "linked 2.tsm");
    auto fail = [&](const std::string& what) {
      o.ok = false;
      o.what = what;
      return o;
    };
    auto unbuilt = [&](const std::string& what) {
      o.built = false;
      return fail(what);
    };
    if (m.linked) {
      if (!Init_data()) return fail("Init_data");
      if (!Build(m.link)) return unbuilt("building the linked file: " + g_buildError);
      Update_TSMObjects(ObjDependenceNode);
      if (Save(linked) <= 0) return fail("writing the linked file");
    }
    if (m.linked2) {
      if (!Init_data()) return fail("Init_data");
      if (!Build(m.link2)) return unbuilt("building the second linked file: " + g_buildError);
      Update_TSMObjects(ObjDependenceNode);
      if (Save(linked2) <= 0) return fail("writing the second linked file");
    }
    if (!Init_data()) return fail("Init_data");
    auto link = [&] {
      auto first = [&] { return !m.linked || LoadTSMFile(linked.c_str(), TsmLink) > 0; };
      auto second = [&] { return !m.linked2 || LoadTSMFile(linked2.c_str(), TsmLink) > 0; };
      return m.secondFirst ? second() && first() : first() && second();
    };
    if (m.linkFirst && !link()) return fail("linking");
    if (!Build(m.linkFirst ? WithoutTakenNames(m.host) : m.host))
      return unbuilt("building the model: " + g_buildError);
    if (!m.linkFirst && !link()) return fail("linking");
    TTsmFileHeader header = *CurrentFileHeader();
    SetShortString(header.description, m.description);
    header.modelType = m.modelType;
    SetFileHeader(&header);
    SetDisplaySettings(m.display);
    // The directory learns the nodes the store made (composite nodes), as
    // the workbench has it do after each edit of a structure.
    Update_TSMObjects(ObjDependenceNode);
    const std::string before = Canonical();
    // A model whose objects are all linked ones writes and reads 0 of its own.
    if (Save(host) < 0) return fail("writing the model");
    if (!Init_data()) return fail("Init_data");
    if (LoadTSMFile(host.c_str(), TsmOpen) < 0) return fail("opening the model");
    const std::string after = Canonical();
    if (before != after) return fail("before:\n" + before + "after:\n" + after);
    // Saved again as it was opened, it opens the same once more.
    if (Save(host) < 0 || !Init_data() || LoadTSMFile(host.c_str(), TsmOpen) < 0)
      return fail("saving the opened model again");
    const std::string again = Canonical();
    if (again != before) return fail("before:\n" + before + "after a second save:\n" + again);
    if (m.gone > 0) {
      // Opened with a linked file gone, the model keeps the link, brings the
      // other file's objects, and saved so it opens the same again.
      const int links = GetLinkedFilesNumber();
      std::filesystem::remove(m.gone == 1 ? linked : linked2);
      if (!Init_data() || LoadTSMFile(host.c_str(), TsmOpen) < 0)
        return fail("opening the model with a linked file gone");
      const std::string without = Canonical();
      if (GetLinkedFilesNumber() != links)
        return fail("a link whose file is gone was dropped:\n" + without);
      if (Save(host) < 0 || !Init_data() || LoadTSMFile(host.c_str(), TsmOpen) < 0)
        return fail("saving the model with a linked file gone");
      if (Canonical() != without)
        return fail("with a linked file gone, before:\n" + without + "after:\n" + Canonical());
    }
    if (m.missing > 0) {
      // The file taken away (to a folder beside the model's, or out of
      // reach) once the model was saved: the user finds it missing when
      // the model is opened again, then edits.
      const std::string file = m.missing == 1 ? linked : linked2;
      const std::string aside =
          m.movedAway ? Path(m.folder + "away/" + FileName(file)) : Path("out of reach.tsm");
      std::filesystem::create_directories(std::filesystem::path(aside).parent_path());
      if (std::filesystem::exists(file)) std::filesystem::rename(file, aside);
      if (!Init_data() || LoadTSMFile(host.c_str(), TsmOpen) < 0)
        return fail("opening the model with a linked file missing");
      std::vector<std::string> links = LinkNames();
      if (const std::string why = EditWithAFileMissing(m, links); !why.empty()) return fail(why);
      if (LinkNames() != links)
        return fail("the links after the edit:\n" + Lines(LinkNames()) + "instead of:\n" +
                    Lines(links));
      Update_TSMObjects(ObjDependenceNode);
      const std::string edited = Canonical();
      if (Save(host) < 0 || !Init_data() || LoadTSMFile(host.c_str(), TsmOpen) < 0)
        return fail("saving the model edited with a linked file missing");
      if (Canonical() != edited)
        return fail("edited with a linked file missing, before:\n" + edited + "after:\n" +
                    Canonical());
      if (std::filesystem::exists(aside)) std::filesystem::rename(aside, file);
    }
    return o;
  }

  static std::string FileName(const std::string& path) {
    return std::filesystem::path(path).filename().string();
  }

  static std::string LinkName(int n) {
    char name[256] = {};
    GetLinkedFile(n, 0, name);
    return name;
  }

  static std::vector<std::string> LinkNames() {
    std::vector<std::string> names;
    for (int n = 1; n <= GetLinkedFilesNumber(); ++n) names.push_back(LinkName(n));
    return names;
  }

  static std::string Lines(const std::vector<std::string>& list) {
    std::string text;
    for (const std::string& line : list) text += "  " + line + "\n";
    return text;
  }

  // The links from `first` on read again in their order, as the workbench
  // reads them after an edit that frees or takes a name: a link whose file
  // is missing or unreadable (GetLinkedFileState) brings no objects and
  // could not be linked again, so it keeps its entry and, once the others
  // are back, its place; the kept links go to their places from the last
  // back, so that no move pushes one already placed.
  static void ReadLinksAgain(int first) {
    std::vector<std::string> files;
    std::vector<std::pair<std::string, int>> kept;
    std::vector<int> present;
    for (int n = first; n <= GetLinkedFilesNumber(); ++n) {
      if (GetLinkedFileState(n, 0, nullptr, 0) == TsmLinkPresent) {
        files.push_back(LinkName(n));
        present.push_back(n);
      } else {
        kept.emplace_back(LinkName(n), n);
      }
    }
    for (auto it = present.rbegin(); it != present.rend(); ++it) UnlinkTSMFile(*it);
    for (const std::string& file : files) LoadTSMFile(file.c_str(), TsmLink);
    for (std::size_t k = kept.size(); k-- > 0;)
      MoveLinkedFile(first + static_cast<int>(k), std::min(kept[k].second, GetLinkedFilesNumber()));
  }

  // A name as the store compares it: its first 32 letters, A-Z in any case.
  static std::string Key(const std::string& name) {
    std::string key = name.substr(0, MaxNameLength);
    for (char& c : key)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return key;
  }

  // The edit of m on the model opened with a linked file missing; `links`
  // becomes the links the edit must leave. What failed, empty when nothing
  // did.
  std::string EditWithAFileMissing(const ModelSpec& m, std::vector<std::string>& links) {
    if (m.edit == ModelSpec::RelinkOther || m.edit == ModelSpec::RemoveOther) {
      int other = 0;
      for (int n = 1; n <= GetLinkedFilesNumber() && other == 0; ++n)
        if (std::filesystem::exists(LinkName(n))) other = n;
      if (other == 0) return "";
      const std::string name = LinkName(other);
      if (m.edit == ModelSpec::RemoveOther) {
        if (UnlinkTSMFile(other) < 0) return "removing link " + std::to_string(other);
        links.erase(links.begin() + other - 1);
        ReadLinksAgain(other);
        return "";
      }
      // The same file in another folder takes the old one's place.
      const std::string copy = Path(m.folder + "copy/" + FileName(name));
      std::filesystem::create_directories(std::filesystem::path(copy).parent_path());
      std::filesystem::copy_file(name, copy, std::filesystem::copy_options::overwrite_existing);
      std::vector<std::string> later(links.begin() + other, links.end());
      for (int n = GetLinkedFilesNumber(); n > other; --n)
        if (std::filesystem::exists(LinkName(n))) UnlinkTSMFile(n);
      if (UnlinkTSMFile(other) < 0 || LoadTSMFile(copy.c_str(), TsmLink) <= 0)
        return "changing link " + std::to_string(other) + " to " + copy;
      links[static_cast<std::size_t>(other - 1)] = copy;
      // The later links: those whose files are there read again after it,
      // the missing ones back in their places.
      for (const std::string& file : later)
        if (std::filesystem::exists(file)) LoadTSMFile(file.c_str(), TsmLink);
      for (std::size_t k = 0; k < links.size(); ++k)
        for (int n = 1; n <= GetLinkedFilesNumber(); ++n)
          if (LinkName(n) == links[k] && !std::filesystem::exists(links[k])) {
            MoveLinkedFile(n, std::min(static_cast<int>(k) + 1, GetLinkedFilesNumber()));
            break;
          }
      return "";
    }
    // The model's own objects; first those whose names hide a linked
    // object's (of a file that is there).
    std::vector<std::string> hiding;
    for (const auto& [file, spec] : {std::make_pair(1, &m.link), std::make_pair(2, &m.link2)}) {
      if (file == m.missing || (file == 2 && !m.linked2) || !m.linked) continue;
      for (const VarSpec& v : spec->vars) hiding.push_back(Key(v.name));
      for (const FormulaSpec& x : spec->formulas) hiding.push_back(Key(x.name));
    }
    std::vector<std::pair<int, std::string>> own, hidden;
    for (int kind : {static_cast<int>(ObjRandomVariable), static_cast<int>(ObjFormula)})
      for (int n = 1; n <= Get_TSMObjectsNumber(kind); ++n) {
        if (IsLinkedTSMObject(n, kind) > 0) continue;
        char name[256] = {};
        Get_TSMObjectName(kind, Get_TSMObject(n, kind), name);
        own.emplace_back(kind, name);
        if (std::find(hiding.begin(), hiding.end(), Key(name)) != hiding.end())
          hidden.emplace_back(kind, name);
      }
    if (own.empty()) return "";
    const auto& pool = m.target < 50 && !hidden.empty() ? hidden : own;
    const auto [kind, name] = pool[static_cast<std::size_t>(m.target) % pool.size()];
    void* object = kind == ObjRandomVariable
                       ? static_cast<void*>(Fetch_extended_random_variable(0, name.c_str()))
                       : static_cast<void*>(Fetch_UDF(0, name.c_str()));
    if (object == nullptr) return "no own object " + name;
    if (m.edit == ModelSpec::Rename) {
      const std::string to = "yy" + std::to_string(m.target);
      TExtendedRandomVariable* variable = nullptr;
      TUdf* formula = nullptr;
      const int32_t renamed =
          kind == ObjRandomVariable
              ? Update_extended_random_variable(static_cast<TExtendedRandomVariable*>(object),
                                                &variable, to.c_str(), true)
              : Update_UDF(static_cast<TUdf*>(object), &formula, to.c_str());
      if (renamed <= 0) return "renaming " + name + " to " + to;
      ReadLinksAgain(1);
      return "";
    }
    // Deleted, or cut: its record kept, and pasted back once the links are
    // read again, under another name when a linked object came in with its
    // name.
    TExtendedRandomVariable variable{};
    TUdf formula{};
    if (kind == ObjRandomVariable)
      variable = *static_cast<TExtendedRandomVariable*>(object);
    else
      formula = *static_cast<TUdf*>(object);
    if (!Delete_TSMObject(object)) return "deleting " + name;
    ReadLinksAgain(1);
    if (m.edit != ModelSpec::Cut) return "";
    const std::string pasted =
        Object_exists(name.c_str(), nullptr) != 0 ? name.substr(0, 29) + "_p" : name;
    if (kind == ObjRandomVariable) {
      SetShortString(variable.distribution.name, pasted);
      if (Create_TSMObject(ObjRandomVariable, &variable) <= 0) return "pasting " + pasted;
    } else {
      SetShortString(formula.name, pasted);
      if (Create_TSMObject(ObjFormula, &formula) <= 0) return "pasting " + pasted;
    }
    return "";
  }

  // The smallest model made by leaving parts out that still fails.
  ModelSpec Shrink(ModelSpec m) {
    std::vector<std::function<bool(ModelSpec&, int)>> cuts = {
        [](ModelSpec& s, int) {
          if (!s.linked) return false;
          s.linked = s.linked2;
          s.link = s.link2;
          s.linked2 = false;
          s.secondFirst = false;
          s.gone = s.gone == 2 ? 1 : 0;
          s.missing = s.missing == 2 ? 1 : 0;
          if (s.missing == 0) s.edit = ModelSpec::NoEdit;
          return true;
        },
        [](ModelSpec& s, int) {
          if (!s.linked2) return false;
          s.linked2 = false;
          s.secondFirst = false;
          if (s.gone == 2) s.gone = 0;
          if (s.missing == 2) s.missing = 0, s.edit = ModelSpec::NoEdit;
          return true;
        },
        [](ModelSpec& s, int) {
          if (s.missing == 0) return false;
          s.missing = 0;
          s.edit = ModelSpec::NoEdit;
          return true;
        },
        [](ModelSpec& s, int) {
          if (s.gone == 0 && s.folder.empty()) return false;
          s.gone = 0;
          s.folder.clear();
          return true;
        },
        [](ModelSpec& s, int) {
          if (s.description.empty()) return false;
          s.description.clear();
          return true;
        },
        [](ModelSpec& s, int k) { return CutFile(s.host, k); },
        [](ModelSpec& s, int k) { return s.linked && CutFile(s.link, k); },
        [](ModelSpec& s, int k) { return s.linked2 && CutFile(s.link2, k); },
    };
    for (bool smaller = true; smaller;) {
      smaller = false;
      for (auto& cut : cuts)
        for (int k = 0; k < 64; ++k) {
          ModelSpec t = m;
          if (!cut(t, k)) continue;
          const Outcome o = Run(t);
          if (!o.ok && o.built) {
            m = t;
            smaller = true;
          }
        }
    }
    return m;
  }

  // Leaves out the k-th part of a file that can go: a structure, a formula,
  // the last node of a structure, a variable outside every structure.
  static bool CutFile(FileSpec& f, int k) {
    auto erase = [](auto& list, int at) { list.erase(list.begin() + at); };
    const int h = static_cast<int>(f.hangs.size());
    if (k < h) return erase(f.hangs, k), true;
    k -= h;
    const int s = static_cast<int>(f.structures.size());
    if (k < s) return erase(f.structures, k), true;
    k -= s;
    const int fo = static_cast<int>(f.formulas.size());
    if (k < fo) return erase(f.formulas, k), true;
    k -= fo;
    if (k < s) {
      StructureSpec& st = f.structures[static_cast<std::size_t>(k)];
      const int m = static_cast<int>(st.nodes.size());
      if (m <= (st.kind == DepTree ? 2 : 3)) return false;
      if (st.kind == DepTree) {
        for (int j = 0; j < m - 1; ++j)
          if (st.parent[static_cast<std::size_t>(j)] == m - 1) return false;
        st.parent.pop_back();
        st.correlation.pop_back();
        st.copula.pop_back();
      } else {
        st.values.pop_back();
        for (int j = 0; j < m - 1; ++j)
          if (st.kind != DepCanonicalVine && !st.values[static_cast<std::size_t>(j)].empty())
            st.values[static_cast<std::size_t>(j)].pop_back();
      }
      st.nodes.pop_back();
      return true;
    }
    k -= s;
    for (std::size_t v = 0; v < f.vars.size(); ++v) {
      bool used = false;
      for (const StructureSpec& st : f.structures)
        for (const std::string& n : st.nodes) used = used || n == f.vars[v].name;
      for (const FormulaSpec& x : f.formulas)
        used = used || x.text.find(f.vars[v].name) != std::string::npos;
      if (used || f.vars.size() == 1) continue;
      if (k-- == 0) return erase(f.vars, static_cast<int>(v)), true;
    }
    return false;
  }
};

TEST_F(GeneratedRoundTrip, ModelsComeBackAsSaved) {
  tesmira::test::ForEachSeed(
      "TESMIRA_ROUND_TRIP_SEED", "TESMIRA_ROUND_TRIP_MODELS", 300, [&](uint64_t seed) {
        const ModelSpec m = RandomModel(seed);
        const Outcome o = Run(m);
        if (o.ok) return false;
        const ModelSpec small = Shrink(m);
        ADD_FAILURE() << "seed " << seed << " (TESMIRA_ROUND_TRIP_SEED=" << seed
                      << " TESMIRA_ROUND_TRIP_MODELS=1): " << o.what
                      << "\nsmallest failing model:\n"
                      << Describe(small) << Run(small).what;
        return true;
      });
}

// A linked matrix or vine one of whose members the model's own variable
// refuses by name: the matrix keeps the cells of its other members as the
// file has them, but for the members its tree hangs below the refused one,
// which are left free, as a vine's nodes are (its levels are conditioned on
// that member); after Link and after Save and Open alike, whatever the
// order in which the file made its variables (which numbers its nodes and
// shapes its matrix) and whether the model has a node of its own.
TEST_F(GeneratedRoundTrip, LinkedStructuresLosingAMemberByName) {
  const double cells[4][4] = {{0, 0.1, 0.2, 0.3}, {0, 0, 0.4, 0.5}, {0, 0, 0, 0.6}, {}};
  for (int kind : {DepCorrelationMatrix, DepCanonicalVine, DepDVine})
    for (int refused = 0; refused < 4; ++refused) {
      // The order the file makes its variables in shapes a matrix: every
      // order, every other one with a node of the model's own before the
      // file's; a vine in one order, with and without.
      std::vector<int> made = {0, 1, 2, 3};
      int orders = 0;
      do {
        for (bool own : {false, true}) {
          if (kind == DepCorrelationMatrix && own != (orders % 2 == 0)) continue;
          std::string order;
          for (int k : made) order += " v" + std::to_string(k);
          SCOPED_TRACE("kind " + std::to_string(kind) + ", v" + std::to_string(refused) +
                       " refused, made" + order + (own ? ", w before" : ""));
          ModelSpec m;
          m.linked = true;
          StructureSpec s;
          s.kind = kind;
          s.title = "S";
          s.copula = {kind == DepCorrelationMatrix ? CopulaNormal : CopulaFrank};
          for (int k = 0; k < 4; ++k) {
            s.nodes.push_back("v" + std::to_string(k));
            s.values.emplace_back();
            const int levels = kind == DepCanonicalVine ? k : 3 - k;
            for (int l = 0; l < levels; ++l)
              s.values.back().push_back(kind == DepCorrelationMatrix ? cells[k][k + 1 + l]
                                                                     : 0.1 * (k + l + 1));
          }
          for (int k : made) m.link.vars.push_back({s.nodes[k], DistNormal, {0, 1, 0, 0}});
          m.link.structures.push_back(s);
          m.host.vars = {{s.nodes[refused], DistUniform, {0, 1, 0, 0}}};
          if (own) {
            // A node of the model's own, made before the file's are read.
            m.host.vars.insert(m.host.vars.begin(), {"w", DistUniform, {0, 1, 0, 0}});
            m.host.vars.push_back({"x", DistUniform, {0, 1, 0, 0}});
            StructureSpec tree;
            tree.nodes = {"w", "x"};
            tree.parent = {-1, 0};
            tree.correlation = {0, 0.5};
            tree.copula = {CopulaNormal, CopulaNormal};
            m.host.structures.push_back(tree);
          }
          const Outcome o = Run(m);
          ASSERT_TRUE(o.ok) << o.what;
          // The file's own tree: the members below the refused one are cut
          // off with it.
          std::vector<bool> below(4, false);
          ASSERT_TRUE(Init_data());
          ASSERT_GT(LoadTSMFile(Path("linked.tsm").c_str(), TsmOpen), 0);
          for (int k = 0; k < 4; ++k)
            for (void* p = Node(s.nodes[static_cast<std::size_t>(k)]); p; p = Parent(p))
              below[static_cast<std::size_t>(k)] =
                  below[static_cast<std::size_t>(k)] || NodeName(p) == s.nodes[refused];
          ASSERT_TRUE(Init_data());
          ASSERT_GT(LoadTSMFile(Path("model.tsm").c_str(), TsmOpen), 0);
          // The model's own variable has no part in the file's structure.
          void* mine = Node(s.nodes[static_cast<std::size_t>(refused)]);
          EXPECT_TRUE(mine == nullptr || IsFreeNode(mine));
          for (int k = 0; k < 4; ++k) {
            if (k == refused) continue;
            if (kind != DepCorrelationMatrix || below[static_cast<std::size_t>(k)]) {
              EXPECT_TRUE(IsFreeNode(Node(s.nodes[static_cast<std::size_t>(k)]))) << k;
            }
          }
          for (int a = 0; a < 4; ++a)
            for (int b = a + 1; b < 4; ++b) {
              if (kind != DepCorrelationMatrix || below[static_cast<std::size_t>(a)] ||
                  below[static_cast<std::size_t>(b)])
                continue;
              SetCurrentDependenceStructureRoot(Node("v0"), "");
              EXPECT_NEAR(CMatrix_GetCell(Node(s.nodes[static_cast<std::size_t>(a)]),
                                          Node(s.nodes[static_cast<std::size_t>(b)])),
                          cells[a][b], 1e-6)
                  << a << " " << b;
            }
          if (own) {
            EXPECT_NEAR(Get_node_correlation_with_parent(Node("x")), 0.5, 1e-6);
          }
        }
        ++orders;
      } while (kind == DepCorrelationMatrix && std::next_permutation(made.begin(), made.end()));
    }
}

// A matrix hung below a tree node addresses the cells of its members off its
// chain by their places in the node table: a node before them that goes
// (the tree node itself, a node of another structure) moves those places,
// and the cells move with them, before Save and after Open alike; a member
// that goes leaves the others' pairs their values.
TEST_F(GeneratedRoundTrip, MatrixBelowATreeNodeKeepsItsCellsWhenANodeBeforeItGoes) {
  struct Case {
    const char* gone;
    std::vector<std::string> cells;
  };
  const std::vector<std::string> all = {"cells of m1: m1 m2=-0.1 m3=-0.2\n",
                                        "cells of m1: m2 m3=0.3\n"};
  // A member of the matrix: the pair that stays keeps its value.
  const Case cases[] = {{"t", all}, {"w", all}, {"x", all}, {"m2", {"cells of m1: m1 m3=-0.2\n"}}};
  for (const auto& [gone, cells] : cases) {
    SCOPED_TRACE(std::string(gone) + " deleted");
    FileSpec f;
    // Made before the matrix's members: their nodes come first in the table.
    for (const char* name : {"w", "x", "t", "m1", "m2", "m3"})
      f.vars.push_back({name, DistNormal, {0, 1, 0, 0}});
    StructureSpec tree;
    tree.nodes = {"w", "x"};
    tree.parent = {-1, 0};
    tree.correlation = {0, 0.5};
    tree.copula = {CopulaNormal, CopulaNormal};
    tree.title = "T";
    StructureSpec matrix;
    matrix.kind = DepCorrelationMatrix;
    matrix.nodes = {"m1", "m2", "m3"};
    matrix.values = {{-0.1, -0.2}, {0.3}, {}};
    matrix.copula = {CopulaNormal};
    matrix.title = "M";
    f.structures = {tree, matrix};
    f.hangs = {{"m1", "t"}};
    ASSERT_TRUE(Init_data());
    ASSERT_TRUE(Build(f)) << g_buildError;
    Update_TSMObjects(ObjDependenceNode);
    ASSERT_TRUE(Delete_TSMObject(Fetch_extended_random_variable(0, gone)));
    Update_TSMObjects(ObjDependenceNode);
    const std::string edited = Canonical();
    for (const std::string& line : cells)
      EXPECT_NE(edited.find(line), std::string::npos) << line << "in:\n" << edited;
    const std::string file = Path("hung.tsm");
    ASSERT_GT(Save(file), 0);
    ASSERT_TRUE(Init_data());
    ASSERT_GE(LoadTSMFile(file.c_str(), TsmOpen), 0);
    EXPECT_EQ(Canonical(), edited);
  }
}

}  // namespace
