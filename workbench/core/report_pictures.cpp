// Pictures of the model's dependence structures in the report: trees (with
// latent and composite nodes), correlation matrices, D-vines and canonical
// vines, drawn with the box characters of code page 437.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "dependence_tree.h"
#include "model_helpers.h"
#include "report_writer.h"
#include "tesmira/model.h"
#include "tesmira/model_files.h"
#include "tesmira/objects.h"
#include "tesmira/structures.h"
#include "tesmira/vines.h"

namespace tesmira::wb {
namespace {

constexpr char kVertical = '\xB3', kTee = '\xC3', kCorner = '\xC0';

// Root writes the bare name. First adds a bar line above its tee, Last uses the corner, and Middle
// uses a plain tee.
enum class TDraw { Root, First, Middle, Last };

std::string NodeName(void* node) {
  char name[256] = {};
  Get_TSMObjectName(ObjDependenceNode, node, name);
  return name;
}

// Asks for the count, then fetches children by 1-based index, reading at most 1000. A failed count
// gives none, and failed or null children are skipped.
std::vector<void*> Children(void* node) {
  std::vector<void*> out;
  int32_t count = 0;
  if (!Process_dep_node(node, nullptr, &count, DepNodeCount)) return out;
  for (int32_t k = 1; k <= count && k <= 1000; ++k) {
    void* child = nullptr;
    int32_t index = k;
    if (Process_dep_node(node, &child, &index, DepNodeChild) && child) out.push_back(child);
  }
  return out;
}

bool HasParent(void* node) {
  void* parent = nullptr;
  int32_t index = 0;
  return Process_dep_node(node, &parent, &index, DepNodeParent) && parent != nullptr;
}

// A correlation as the pictures show it: "not set" and tiny values as 0.
std::string CorrelationText(double value) {
  // CorrNotSet and magnitudes below 6e-5, such as -0.00005, print as 0.
  if (value == CorrNotSet || std::fabs(value) < 6e-5) value = 0;
  return FormatCorrelation(value);
}

// RepeatedChar gives nothing for a negative count, so a text already wider than width comes back
// whole, not cut.
std::string PadRight(const std::string& s, int width) {
  return s + RepeatedChar(' ', width - static_cast<int>(s.size()));
}

// Centred with the odd blank on the left.
std::string Centre(const std::string& s, int width) {
  // "ab" in width 5 gives d=3, with two blanks on the left and one on the right.
  const int d = width - static_cast<int>(s.size());
  if (d <= 0) return s;
  return RepeatedChar(' ', (d + 1) / 2) + s + RepeatedChar(' ', d / 2);
}

// Name shown after a node's value: a composite node shows the structure
// name of its first child that is the root of a vine or matrix.
std::string LabelName(void* node) {
  if (IsCompositeNode(node)) {
    for (void* c : Children(node)) {
      if (ShowsStructureName(c)) {
        char name[256] = {};
        Get_object_name(ObjRootDependenceNode, c, name);
        return name;
      }
    }
  }
  return NodeName(node);
}

class TPictureWriter {
 public:
  explicit TPictureWriter(TReporter& w) : w_(w) {}

  // prefix carries the bars of ancestors that have later siblings. A non-root line is
  // "(correlation) label" after a tee or corner. A node that is neither root nor last, and that
  // has children, ends its subtree with a bar line so the sibling below stays joined. Recursion
  // stops below depth 1000.
  void Tree(void* node, const std::string& prefix, TDraw mode, int depth) {
    if (depth > 1000) return;
    if (mode == TDraw::Root) {
      w_.WritePictureLine(prefix + NodeName(node));
    } else {
      const std::string label =
          std::string("(").append(CorrelationText(Get_node_correlation_with_parent(node))) + ") " +
          LabelName(node);
      if (mode == TDraw::First) w_.WritePictureLine(prefix + kVertical);
      w_.WritePictureLine(prefix + (mode == TDraw::Last ? kCorner : kTee) + kReportHorizontal +
                          label);
    }
    // A vine's own nodes are drawn in its picture, not in the tree.
    std::vector<void*> children;
    // Below a vine or matrix root only composite children are drawn.
    for (void* c : Children(node))
      if (!IsVineOrMatrix(node) || IsCompositeNode(c)) children.push_back(c);
    // After a root or a last child no sibling follows, so the column below it is blank; otherwise
    // a bar continues it.
    const bool open = mode == TDraw::Root || mode == TDraw::Last;
    const std::string inner = prefix + (open ? std::string("  ") : std::string(1, kVertical) + " ");
    for (size_t i = 0; i < children.size(); ++i) {
      // A single child is Last, so it gets a corner and no bar line above it.
      const TDraw m = i + 1 == children.size() ? TDraw::Last
                      : i == 0                 ? TDraw::First
                                               : TDraw::Middle;
      Tree(children[i], inner, m, depth + 1);
    }
    if (!children.empty() && !open) w_.WritePictureLine(prefix + kVertical);
  }

  // Puts the root first, then its children, so the first `variables` nodes are labelled I1.. and
  // the rest O1... A legend maps labels to names. Cell (row j, column c) is
  // CMatrix_GetCell(nodes[c], nodes[j]), right-aligned. Every column is as wide as the widest
  // label or value, at least 3 for "Nr.".
  void Matrix(void* root, int variables) {
    std::vector<void*> nodes{root};
    for (void* c : Children(root)) nodes.push_back(c);
    const int n = static_cast<int>(nodes.size());
    std::vector<std::string> labels;
    std::string legend;
    for (int k = 0; k < n; ++k) {
      labels.push_back(k < variables ? std::string("I").append(std::to_string(k + 1))
                                     : std::string("O").append(std::to_string(k - variables + 1)));
      legend += std::string(k ? "," : "") + " " + labels.back() + " : " + NodeName(nodes[k]);
    }
    // The legend is text that may wrap; the grid below keeps its columns.
    w_.WriteLine("Legend: ", 0);
    w_.WriteLine("", 0);
    w_.WriteLine(legend, 0);
    w_.WriteLine("", 0);
    std::vector<std::vector<std::string>> values(static_cast<size_t>(n));
    size_t width = 3;  // "Nr."
    for (const auto& l : labels) width = std::max(width, l.size());
    for (int j = 0; j < n; ++j)
      for (int c = 0; c < n; ++c) {
        values[j].push_back(CorrelationText(CMatrix_GetCell(nodes[c], nodes[j])));
        width = std::max(width, values[j].back().size());
      }
    const int w = static_cast<int>(width);
    auto border = [&](char left, char junction, char right) {
      std::string line(1, left);
      // n+1 columns: the label column plus one per node.
      for (int c = 0; c <= n; ++c)
        line += RepeatedChar(kReportHorizontal, w) + (c < n ? junction : right);
      w_.WritePictureLine(line);
    };
    auto label = [&](const std::string& s) { return kVertical + PadRight(s, w); };
    border('\xDA', '\xC2', '\xBF');
    std::string header = label("Nr.");
    for (const auto& l : labels) header += label(l);
    w_.WritePictureLine(header + kVertical);
    border('\xC3', '\xC5', '\xB4');
    for (int j = 0; j < n; ++j) {
      std::string row = label(labels[j]);
      for (const auto& v : values[j])
        row += kVertical + RepeatedChar(' ', w - static_cast<int>(v.size())) + v;
      w_.WritePictureLine(row + kVertical);
    }
    border('\xC0', '\xC1', '\xD9');
    w_.WriteLine("", 0);
  }

  // Follows the chain of first children from the root, up to 1000 steps. Level j pairs chain[i]
  // with chain[i+j], and the value is read from chain[i] at level j, for every i with i+j <= n.
  void DVine(void* root) {
    std::vector<void*> chain{root};
    for (int k = 0; k < 1000; ++k) {
      const auto c = Children(chain.back());
      if (c.empty()) break;
      chain.push_back(c.front());
    }
    const int n = static_cast<int>(chain.size()) - 1;
    // Widths use levels 1..t. The lines drawn are t+1 when t > 1, otherwise t, and never more than
    // n.
    const int t = Vine_IsTranscended();
    size_t width = 0;
    for (int j = 1; j <= std::max(t, 0); ++j)
      for (int i = 0; i + j <= n; ++i)
        width = std::max(width, CorrelationText(Vine_GetCorrValue(chain[i], j)).size());
    const int w = static_cast<int>(width);
    const int lines = std::min(t > 1 ? t + 1 : t, n);
    std::string names;
    for (void* node : chain) names += PadRight(NodeName(node), w + 4);
    w_.WritePictureLine(names);
    for (int j = 1; j <= lines; ++j) {
      // Each bracket is w+4 wide, like each padded name, so shifting level j by (j-1) half cells
      // puts its brackets under the gaps of the level above.
      std::string line = std::string(" ").append(RepeatedChar(' ', (w + 4) * (j - 1) / 2));
      for (int i = 0; i + j <= n; ++i)
        line += std::string(1, kCorner) + kReportHorizontal +
                Centre(CorrelationText(Vine_GetCorrValue(chain[i], j)), w) + kReportHorizontal +
                '\xD9';
      w_.WritePictureLine(line);
    }
    // Unset pairs are gathered at every level up to n, including levels not drawn. The given nodes
    // are the chain members strictly between the pair, so i=0, j=3 gives "A-D | B, C".
    std::vector<std::string> unset;
    for (int j = 1; j <= n; ++j)
      for (int i = 0; i + j <= n; ++i)
        if (NotSet(Vine_GetCorrValue(chain[i], j))) {
          std::vector<void*> given(chain.begin() + i + 1, chain.begin() + i + j);
          unset.push_back(PairLabel(chain[i], chain[i + j], given));
        }
    unset_ = std::move(unset);
  }

  // Uses the root and its children when there is more than one child, otherwise the chain of first
  // children. Level l pairs nodes[l-1] with each nodes[j], j >= l, given nodes[0..l-2]. The value
  // is read from nodes[j] at level l.
  void CanonicalVine(void* root) {
    std::vector<void*> nodes{root};
    const auto rootChildren = Children(root);
    if (rootChildren.size() > 1) {
      nodes.insert(nodes.end(), rootChildren.begin(), rootChildren.end());
    } else {
      for (int k = 0; k < 1000; ++k) {
        const auto c = Children(nodes.back());
        if (c.empty()) break;
        nodes.push_back(c.front());
      }
    }
    const int m = static_cast<int>(nodes.size()) - 1;
    const int t = Vine_IsTranscended();
    auto label = [&](int j, int l) {
      return std::string("(").append(CorrelationText(Vine_GetCorrValue(nodes[j], l))) + ") " +
             NodeName(nodes[j]);
    };
    // widest[l] is the widest label at level l, so the entries of a level line up across rows;
    // index 0 stays unused.
    std::vector<size_t> widest(static_cast<size_t>(std::max(t, 0) + 1), 0);
    for (int l = 1; l <= t; ++l)
      for (int j = l; j <= m; ++j) widest[l] = std::max(widest[l], label(j, l).size());
    for (int j = 0; j <= m; ++j) {
      std::string line;
      // Row j has one entry per level up to min(j, t), with corners on the last row and tees above
      // it.
      const int entries = std::min(j, std::max(t, 0));
      for (int l = 1; l <= entries; ++l) {
        if (l > 1) line += "  ";
        line += std::string(1, j == m ? kCorner : kTee) + kReportHorizontal +
                PadRight(label(j, l), static_cast<int>(widest[l]));
      }
      // The condition "name|earlier names, nearest first" follows on every row but the last when t
      // > 1, otherwise only on rows without entries.
      if (j < m && (t > 1 || entries == 0)) {
        std::string condition = NodeName(nodes[j]) + "|";
        for (int e = j - 1; e >= 0; --e) condition += NodeName(nodes[e]) + (e > 0 ? "," : "");
        line += (entries > 0 ? "  " : "") + condition;
      }
      w_.WritePictureLine(line);
    }
    std::vector<std::string> unset;
    for (int l = 1; l <= m; ++l)
      for (int j = l; j <= m; ++j)
        if (NotSet(Vine_GetCorrValue(nodes[j], l))) {
          std::vector<void*> given(nodes.begin(), nodes.begin() + l - 1);
          unset.push_back(PairLabel(nodes[l - 1], nodes[j], given));
        }
    unset_ = std::move(unset);
  }

  // The pairs of the last vine drawn that have no value (the run samples
  // them as independent; the picture shows them as 0), said in a line of
  // text below the picture.
  void WriteUnsetPairs() {
    if (unset_.empty()) return;
    std::string text = "No value set, sampled as independent: ";
    // Names at most 8 pairs, so 11 unset pairs give eight names and " and 3 more".
    for (std::size_t k = 0; k < unset_.size() && k < 8; ++k) text += (k ? "; " : "") + unset_[k];
    if (unset_.size() > 8) text += " and " + std::to_string(unset_.size() - 8) + " more";
    // Matrix never fills the list, and clearing it here keeps a matrix from repeating the pairs of
    // the vine before it.
    unset_.clear();
    w_.WriteLine(text, 0);
  }

 private:
  // Compared as float, so any value that rounds to the same float as CorrNotSet or CorrUnavailable
  // counts as unset.
  static bool NotSet(double value) {
    return static_cast<float>(value) == static_cast<float>(CorrNotSet) ||
           static_cast<float>(value) == static_cast<float>(CorrUnavailable);
  }

  static std::string PairLabel(void* a, void* b, const std::vector<void*>& given) {
    std::string text = NodeName(a) + "-" + NodeName(b);
    for (std::size_t g = 0; g < given.size(); ++g) text += (g ? ", " : " | ") + NodeName(given[g]);
    return text;
  }

  TReporter& w_;
  std::vector<std::string> unset_;
};

}  // namespace

// Makes two passes over dependence nodes 1..nNodes_. The first pass handles each node that
// ShowsStructureName: it writes the type and copula lines and a picture chosen by
// GetDependenceType (1 matrix, 2 canonical vine, 3 D-vine), then the unset pairs. The second pass
// draws a tree for each parentless node that qualifies.
void TReporter::WriteDependenceStructures() {
  TPictureWriter pictures(*this);
  std::vector<void*> nodes;
  for (int k = 1; k <= nNodes_; ++k)
    if (void* node = Get_TSMObject(k, ObjDependenceNode)) nodes.push_back(node);
  for (void* node : nodes) {
    if (!ShowsStructureName(node)) continue;
    char type[256] = {}, copula[256] = {};
    GetDependenceStrings(node, type, copula);
    WriteBlank(1);
    WriteLine("", 0);
    WriteLine(type, 0);
    if (copula[0]) WriteLine(copula, 0);
    WriteBlank(1);
    SelectStyle(105);
    // The root in force before is returned here and restored once the picture is drawn.
    void* previous = SetCurrentDependenceStructureRoot(node, "");
    switch (GetDependenceType(node)) {
      case 1: pictures.Matrix(node, nVariables_); break;
      case 2: pictures.CanonicalVine(node); break;
      case 3: pictures.DVine(node); break;
      default: break;
    }
    SetCurrentDependenceStructureRoot(previous, "");
    ReleaseStyle();
    pictures.WriteUnsetPairs();
  }
  for (void* node : nodes) {
    if (HasParent(node)) continue;
    const size_t children = Children(node).size();
    const int type = GetDependenceType(node);
    const bool composite = IsCompositeNode(node);
    // A composite root needs at least two children. Any other root needs type 0 or -2 and at least
    // one child.
    if (!(composite ? children >= 2 : (type == 0 || type == -2) && children >= 1)) continue;
    WriteBlank(1);
    WriteLine("", 0);
    WriteLine("Dependence structure type: Dependence Tree", 0);
    if (composite) {
      char title[256] = {};
      GetCopulaTitle(GetBivariateType(node), title);
      // The whole line is cut to 100 bytes.
      WriteLine(("Bivariate type: " + std::string(title) + " ... Tree name: " + NodeName(node))
                    .substr(0, 100),
                0);
    } else {
      char typeText[256] = {}, copula[256] = {};
      GetDependenceStrings(node, typeText, copula);
      WriteLine(copula, 0);
    }
    WriteBlank(1);
    SelectStyle(105);
    pictures.Tree(node, " ", TDraw::Root, 0);
    ReleaseStyle();
  }
}

}  // namespace tesmira::wb
