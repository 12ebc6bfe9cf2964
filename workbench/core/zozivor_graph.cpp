/*
 * Keeps an editable graph of nodes and arcs that mirrors the model's objects. A node is one
 * Constant variable named by its kind letter and label. An arc is three objects whose names join
 * the two node labels with 'c', 'l' or 'u'. SyncWithModel rebuilds the elements from the object
 * names. The mouse handlers add nodes, draw arcs and move nodes, and MouseUp records each gesture
 * as one undo group. DeleteSelected removes an element together with its objects. Elements owns
 * every node and arc, and Extract keeps SelectedIndex and TargetIndex pointing at the same
 * elements.
 */
#include "zozivor_graph.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <random>

#include "ascii_text.h"
#include "cp437.h"
#include "linked_names.h"
#include "model_helpers.h"
#include "tesmira/model.h"
#include "tesmira/model_files.h"
#include "tesmira/objects.h"
#include "tesmira/short_string.h"
#include "undo_items.h"
#include "workbench.h"
#include "zozivor_undo.h"

namespace tesmira::wb {

const char* const kDxExistsMessage =
    "Zozivor model already contains Dx node.\n\rNew Dx node was not created.";
const char* const kTooManyNodesMessage =
    "Zozivor model can contain only 99 nodes.\n\rNew node was not created.";
const char* const kLinkedElementMessage =
    "Variable or UDF representing selected object is linked from external file.\n\r"
    "Object is read-only and can not be deleted.";
const char* const kLinkedArcMessage =
    "At least one of the arcs linked to selected node is represented by an object belonging "
    "to a linked file.\n\rSelected object is read-only and can not be deleted.";

// ---- the naming grammar ---------------------------------------------------------

namespace {

// A label: "x" (-1) or decimal digits whose value fits 32 bits.
bool ParseLabel(std::string_view text, int& number) {
  // "x" stands for number -1, the label of the one node AddDx mode creates.
  if (text == "x") {
    number = -1;
    return true;
  }
  // Only bare digits pass, so signs and spaces are refused before from_chars. from_chars then
  // refuses values beyond int, such as "99999999999".
  if (text.empty() ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
  return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

bool ParseNodeName(std::string_view name, char& kind, int& number) {
  // For example, "s12" gives kind 's' and 12, and "dx" gives 'd' and -1. A lone "s" and "x5" are
  // refused.
  if (name.size() < 2 || (name[0] != 's' && name[0] != 'd')) return false;
  if (!ParseLabel(name.substr(1), number)) return false;
  kind = name[0];
  return true;
}

// The first label is "x" or the longest run of leading digits. The next character must be c, l or
// u, and the rest is the second label. For example, "3c12" gives 3, 'c', 12 and "xl4" gives -1,
// 'l', 4. "3c" fails on its empty second label.
bool ParseArcName(std::string_view name, char& letter, int& first, int& second) {
  std::size_t end = 0;
  if (!name.empty() && name[0] == 'x') {
    end = 1;
  } else {
    while (end < name.size() && name[end] >= '0' && name[end] <= '9') ++end;
  }
  if (end == 0 || end >= name.size()) return false;
  const char l = name[end];
  if (l != 'c' && l != 'l' && l != 'u') return false;
  if (!ParseLabel(name.substr(0, end), first) || !ParseLabel(name.substr(end + 1), second))
    return false;
  letter = l;
  return true;
}

std::string NodeLabel(int number) { return number == -1 ? "x" : std::to_string(number); }

// ---- model objects ----------------------------------------------------------------

void* FindVariableOrFormula(const std::string& name, int* kind) {
  // Variables are searched before formulas, so a variable wins when both have the name. kind is
  // left untouched when nothing is found.
  if (TExtendedRandomVariable* rv = Fetch_extended_random_variable(0, name.c_str())) {
    if (kind) *kind = ObjRandomVariable;
    return rv;
  }
  if (TUdf* udf = Fetch_UDF(0, name.c_str())) {
    if (kind) *kind = ObjFormula;
    return udf;
  }
  return nullptr;
}

// Without an object of that name, the result stays default-constructed, which callers see as Kind
// 0.
TSavedObject SaveObject(const std::string& name) {
  TSavedObject saved;
  int kind = 0;
  void* object = FindVariableOrFormula(name, &kind);
  if (object == nullptr) return saved;
  saved.Kind = kind;
  saved.Position = ObjectPosition(object, kind);
  if (kind == ObjRandomVariable)
    saved.Variable = *static_cast<TExtendedRandomVariable*>(object);
  else
    saved.Formula = *static_cast<TUdf*>(object);
  return saved;
}

bool RestoreObject(const TSavedObject& saved) {
  // Creates the object again and moves it to its remembered list position. A full model shows the
  // overflow message for a variable. An unknown kind gives false.
  auto create = [&saved] {
    if (saved.Kind == ObjRandomVariable) {
      if (Create_TSMObject(ObjRandomVariable, &saved.Variable) <= 0) {
        RanvarOverflowMessage(false);
        return false;
      }
      // The new object is looked up by its saved name in order to move it.
      const std::string name(ShortStringView(saved.Variable.distribution.name));
      MoveToPosition(Fetch_extended_random_variable(0, name.c_str()), ObjRandomVariable,
                     saved.Position);
      return true;
    }
    if (saved.Kind == ObjFormula) {
      if (Create_TSMObject(ObjFormula, &saved.Formula) <= 0) return false;
      const std::string name(ShortStringView(saved.Formula.name));
      MoveToPosition(Fetch_UDF(0, name.c_str()), ObjFormula, saved.Position);
      return true;
    }
    return false;
  };
  // A linked object that came in when the name was freed goes back behind
  // the model's own, as a model opened again has it.
  return LinkedObjectHolds(SavedObjectName(saved)) ? WithLinksAside(1, create) : create();
}

std::string SavedObjectName(const TSavedObject& saved) {
  return std::string(saved.Kind == ObjRandomVariable
                         ? ShortStringView(saved.Variable.distribution.name)
                         : ShortStringView(saved.Formula.name));
}

void DeleteObjectNamed(const std::string& name) {
  if (void* object = FindVariableOrFormula(name)) Delete_TSMObject(object);
}

namespace {

// An object with index 0 or below counts as not linked.
bool IsLinkedObject(const std::string& name) {
  int kind = 0;
  void* object = FindVariableOrFormula(name, &kind);
  if (object == nullptr) return false;
  const int index = Get_TSMObjectIndex(object, kind);
  return index > 0 && IsLinkedTSMObject(index, kind) > 0;
}

// A Constant variable of that name and value; false when the model is full.
bool CreateConstant(const std::string& name, double value) {
  TExtendedRandomVariable rv;
  // The record is zeroed before Ran_var_init, and names longer than 32 characters are cut to 32.
  std::memset(&rv, 0, sizeof rv);
  Ran_var_init(&rv);
  SetShortString(rv.distribution.name, name.substr(0, 32));
  rv.distribution.distType = DistConstant;
  rv.distribution.u.params[0] = value;
  if (Create_TSMObject(ObjRandomVariable, &rv) > 0) return true;
  RanvarOverflowMessage(false);
  return false;
}

// No square root is taken, so callers compare against squared radii: FindNearest's threshold 100
// is a radius of 10.
double SquaredDistance(double ax, double ay, double bx, double by) {
  const double dx = ax - bx, dy = ay - by;
  return dx * dx + dy * dy;
}

// Same order as kValues in CreateModelObjects and as the entries of SaveObjects' array.
constexpr char kArcLetters[3] = {'c', 'l', 'u'};

}  // namespace

// ---- nodes --------------------------------------------------------------------

void TGraphNode::AssignFrom(const TGraphNode& other) {
  // Copies position, number and kind only.
  X = other.X;
  Y = other.Y;
  Number = other.Number;
  Kind = other.Kind;
}

// For example, kind 's' with number 7 gives "s7", and 'd' with -1 gives "dx".
std::string TGraphNode::NodeName() const { return std::string(1, Kind).append(NodeLabel(Number)); }

bool TGraphNode::CreateModelObjects(TGraph& graph) {
  // A node's object is a Constant with value 1.
  if (!CreateConstant(NodeName(), 1.0)) return false;
  graph.Workbench().Ui().UpdateView(ViewVariables);
  return true;
}

double TGraphNode::Distance(TGraphPoint p) const { return SquaredDistance(p.X, p.Y, X, Y); }

bool TGraphNode::IsLinked() const { return IsLinkedObject(NodeName()); }

// Asks first when the node has an object that is a formula, or when it has more than one arc. "No"
// leaves everything and returns false.
bool TGraphNode::DeleteFromModel(TGraph& graph, CurrentUndoGroup* group) {
  TWorkbench& wb = graph.Workbench();
  const std::string name = NodeName();
  int kind = 0;
  const bool hasObject = FindVariableOrFormula(name, &kind) != nullptr;
  if (hasObject && (kind == ObjFormula || graph.ForArcsOfNode(this, 0) > 1)) {
    const std::string text = "Are you sure you want to delete node \"" + name + "\"?";
    if (wb.Prompt().Ask(TMessageKind::Confirmation, text, BtnYesNo) != TAnswer::Yes) return false;
  }
  // self keeps the extracted node alive until return, so the arc deletions and the undo item can
  // still read *this.
  std::unique_ptr<TGraphElement> self = graph.Extract(this);
  graph.ForArcsOfNode(this, 1, group);
  // The node's object goes after its arcs' objects, so that undo, which runs
  // the other way, brings every object back to its place.
  const TSavedObject saved = SaveObject(name);
  if (hasObject) DeleteObjectNamed(name);
  wb.Ui().UpdateView(ViewVariables | ViewFormulas);
  // Without a group the deletion is not recorded.
  if (group) group->AddItem(std::make_unique<TUndoDualNode>(graph, UndoDelete, *this, saved));
  return true;
}

// ---- arcs ---------------------------------------------------------------------

std::string TGraphEdge::ArcVariableName(char letter, bool reversed) const {
  // Puts the lower number first between nodes of the same kind, and an 's' node before a 'd' node.
  // For example, First d3 and Second s5 give "5c3", while First s9 and Second d2 give "9c2".
  // reversed yields the other order, for objects named the other way round.
  bool swap = false;
  if (First && Second)
    swap = (First->Kind == Second->Kind && Second->Number < First->Number) ||
           (First->Kind == 'd' && Second->Kind == 's');
  if (reversed) swap = !swap;
  const TGraphNode* a = swap ? Second : First;
  const TGraphNode* b = swap ? First : Second;
  return (a ? a->Label() : std::string()) + letter + (b ? b->Label() : std::string());
}

bool TGraphEdge::CreateModelObjects(TGraph& graph) {
  // Starting values per letter: c 0.1, l 0.0, u 1.0.
  constexpr double kValues[3] = {0.1, 0.0, 1.0};
  for (int i = 0; i < 3; ++i) {
    if (!CreateConstant(ArcVariableName(kArcLetters[i], false), kValues[i])) {
      // An arc is all three objects or none.
      for (int k = 0; k < i; ++k) DeleteObjectNamed(ArcVariableName(kArcLetters[k], false));
      graph.Workbench().Ui().UpdateView(ViewVariables);
      return false;
    }
  }
  graph.Workbench().Ui().UpdateView(ViewVariables);
  return true;
}

// Squared perpendicular distance from p to the arc's line, plus 200. A node therefore wins over an
// arc when p is within about 14 units of it. Missing ends or zero length give values that never
// pass FindNearest's strict less-than.
double TGraphEdge::Distance(TGraphPoint p) const {
  if (First == nullptr || Second == nullptr) return 1e30 + 200;
  const double dx = static_cast<double>(Second->X) - First->X;
  const double dy = static_cast<double>(Second->Y) - First->Y;
  if (dx == 0 && dy == 0) return 1e30;
  const double length = dx * dx + dy * dy;
  const double cross =
      (p.X - static_cast<double>(First->X)) * dy - (p.Y - static_cast<double>(First->Y)) * dx;
  double d = cross * cross / length;
  const double a = First->Distance(p), b = Second->Distance(p);
  // Points beyond either end, or within 200 squared of an end, count as off the arc. For example,
  // an arc from (0,0) to (100,0) and p (50,5) give cross -500, d 25, a and b 2525, result 225.
  if (a > length || b > length || a < 200 || b < 200) d = 1e30;
  return d + 200;
}

bool TGraphEdge::IsLinked() const {
  for (char letter : kArcLetters) {
    std::string name = ArcVariableName(letter, false);
    // Each object is sought under the usual name first, then under the reversed one.
    if (FindVariableOrFormula(name) == nullptr) name = ArcVariableName(letter, true);
    if (IsLinkedObject(name)) return true;
  }
  return false;
}

std::array<TSavedObject, 3> TGraphEdge::SaveObjects() const {
  std::array<TSavedObject, 3> saved;
  for (std::size_t i = 0; i < 3; ++i) {
    std::string name = ArcVariableName(kArcLetters[i], false);
    // A letter with no object under either name leaves an empty entry.
    if (FindVariableOrFormula(name) == nullptr) name = ArcVariableName(kArcLetters[i], true);
    saved[i] = SaveObject(name);
  }
  return saved;
}

bool TGraphEdge::DeleteFromModel(TGraph& graph, CurrentUndoGroup* group) {
  const std::array<TSavedObject, 3> saved = SaveObjects();
  // Only objects that were found are deleted. The arc itself leaves Elements afterwards and stays
  // alive in self for the undo item.
  for (const TSavedObject& s : saved)
    if (s.Kind != 0) DeleteObjectNamed(SavedObjectName(s));
  graph.Workbench().Ui().UpdateView(ViewVariables | ViewFormulas);
  std::unique_ptr<TGraphElement> self = graph.Extract(this);
  if (group) group->AddItem(std::make_unique<TUndoDualArc>(graph, UndoDelete, *this, saved));
  return true;
}

// ---- the graph ------------------------------------------------------------------

TGraph::TGraph(TWorkbench& wb, IGraphView* view) : wb_(wb), view_(view ? view : &defaultView_) {
  // A fixed seed makes Random's sequence repeat from run to run. The shared engine lets copies of
  // the function draw from one sequence.
  Random = [engine = std::make_shared<std::mt19937>(20240601u)] {
    return std::uniform_real_distribution<double>(0.0, 1.0)(*engine);
  };
  CtrlHeld = [] { return false; };
}

TGraph::~TGraph() = default;

// A null view falls back to the built-in default view, so view_ is never null.
void TGraph::SetView(IGraphView* view) { view_ = view ? view : &defaultView_; }

void TGraph::Clear() {
  Elements.clear();
  SelectedIndex = -1;
  TargetIndex = -1;
  DragState = 0;
}

void TGraph::SetEditMode(TGraphEditMode mode) {
  EditMode = mode;
  view_->SetControlCursor(mode == TGraphEditMode::Select ? CursorDefault : CursorAddNode);
}

void TGraph::Redraw() { view_->Redraw(); }

// Stops at the first node with the number. With onlySeen, an unseen one gives -1 even if a later
// one matches.
int TGraph::IndexOfNode(int number, bool onlySeen) const {
  for (std::size_t i = 0; i < Elements.size(); ++i) {
    const TGraphElement* e = Elements[i].get();
    if (e->IsNode() && static_cast<const TGraphNode*>(e)->Number == number)
      return (!onlySeen || e->Seen) ? static_cast<int>(i) : -1;
  }
  return -1;
}

TGraphNode* TGraph::FindNode(int number, bool onlySeen) const {
  const int i = IndexOfNode(number, onlySeen);
  return i < 0 ? nullptr : NodeAt(i);
}

TGraphEdge* TGraph::FindArc(const TGraphNode* a, const TGraphNode* b) const {
  for (const auto& e : Elements) {
    if (e->IsNode()) continue;
    auto* arc = static_cast<TGraphEdge*>(e.get());
    // Either direction matches, comparing the nodes by address.
    if ((arc->First == a && arc->Second == b) || (arc->First == b && arc->Second == a)) return arc;
  }
  return nullptr;
}

int TGraph::IndexOf(const TGraphElement* element) const {
  for (std::size_t i = 0; i < Elements.size(); ++i)
    if (Elements[i].get() == element) return static_cast<int>(i);
  return -1;
}

int TGraph::NodeCount() const {
  return static_cast<int>(
      std::count_if(Elements.begin(), Elements.end(), [](const auto& e) { return e->IsNode(); }));
}

TGraphNode* TGraph::NodeAt(int index) const {
  if (index < 0 || index >= static_cast<int>(Elements.size())) return nullptr;
  TGraphElement* e = Elements[static_cast<std::size_t>(index)].get();
  return e->IsNode() ? static_cast<TGraphNode*>(e) : nullptr;
}

TGraphEdge* TGraph::EdgeAt(int index) const {
  if (index < 0 || index >= static_cast<int>(Elements.size())) return nullptr;
  TGraphElement* e = Elements[static_cast<std::size_t>(index)].get();
  return e->IsNode() ? nullptr : static_cast<TGraphEdge*>(e);
}

// Gives null when the element is not in the list. An index at the removed slot becomes -1, and one
// above it moves down: selected 5 becomes 4 after removing 2.
std::unique_ptr<TGraphElement> TGraph::Extract(const TGraphElement* element) {
  const int i = IndexOf(element);
  if (i < 0) return nullptr;
  std::unique_ptr<TGraphElement> out = std::move(Elements[static_cast<std::size_t>(i)]);
  Elements.erase(Elements.begin() + i);
  for (int* index : {&SelectedIndex, &TargetIndex}) {
    if (*index == i)
      *index = -1;
    else if (*index > i)
      --*index;
  }
  return out;
}

void TGraph::SyncWithModel(bool interactive) {
  // The selection follows its element through the insertions and removals.
  const TGraphElement* selected =
      SelectedIndex >= 0 && SelectedIndex < static_cast<int>(Elements.size())
          ? Elements[static_cast<std::size_t>(SelectedIndex)].get()
          : nullptr;
  // Everything starts unseen. Nodes, then arcs, are marked or added from the object names, and
  // whatever no name backs is dropped at the end.
  for (auto& e : Elements) e->Seen = false;
  TAnswer standing = TAnswer::None;
  std::unique_ptr<CurrentUndoGroup> group;
  warning_ = false;
  view_->SetWarningVisible(false);

  auto lowerName = [](int kind, int n) {
    char name[256] = {};
    // Names are lowercased first, so "S3" counts as a node.
    Get_TSMObjectName(kind, Get_TSMObject(n, kind), name);
    return common::LowerCaseAscii(name);
  };
  int y = 0;
  for (int kind : {ObjRandomVariable, ObjFormula}) {
    // Objects are walked from last to first. A new node goes to the front of Elements at x 20, and
    // each matched node name moves y down 20, existing ones included.
    for (int n = Get_TSMObjectsNumber(kind); n >= 1; --n) {
      char nodeKind = 0;
      int number = 0;
      if (!ParseNodeName(lowerName(kind, n), nodeKind, number)) continue;
      y += 20;
      if (TGraphNode* node = FindNode(number, false)) {
        // The first object found for a number sets the kind, so "s3" and "d3" together keep the
        // kind of whichever came first.
        if (!node->Seen) node->Kind = nodeKind;
        node->Seen = true;
        continue;
      }
      auto node = std::make_unique<TGraphNode>();
      node->X = 20;
      node->Y = y;
      node->FloatX = node->X;
      node->FloatY = node->Y;
      node->Number = number;
      node->Kind = nodeKind;
      node->Seen = true;
      Elements.insert(Elements.begin(), std::move(node));
    }
  }
  for (int kind : {ObjRandomVariable, ObjFormula}) {
    for (int n = Get_TSMObjectsNumber(kind); n >= 1; --n) {
      const std::string name = lowerName(kind, n);
      char letter = 0;
      int first = 0, second = 0;
      if (!ParseArcName(name, letter, first, second)) continue;
      // An arc counts only when both its end nodes were seen in this sync.
      TGraphNode* a = FindNode(first, true);
      TGraphNode* b = FindNode(second, true);
      if (a && b) {
        if (TGraphEdge* arc = FindArc(a, b)) {
          arc->Seen = true;
        } else {
          auto edge = std::make_unique<TGraphEdge>();
          edge->First = a;
          edge->Second = b;
          edge->Seen = true;
          Elements.insert(Elements.begin(), std::move(edge));
        }
        continue;
      }
      // A name for an arc with a missing end shows the warning and, when interactive, offers
      // deletion.
      warning_ = true;
      view_->SetWarningVisible(true);
      // Objects of linked files are read-only: not offered for deletion.
      if (!interactive || IsLinkedTSMObject(n, kind) > 0) continue;
      TAnswer answer = standing;
      // YesToAll and NoToAll stand for the remaining orphans without asking again.
      if (answer != TAnswer::YesToAll && answer != TAnswer::NoToAll) {
        answer = wb_.Prompt().Ask(TMessageKind::Confirmation,
                                  "Arc to nonexisting node was found (" + Cp437ToUtf8(name) +
                                      ").\n\rDo you wish to remove it?",
                                  BtnYes | BtnNo | BtnNoToAll | BtnYesToAll);
        if (answer == TAnswer::YesToAll || answer == TAnswer::NoToAll) standing = answer;
      }
      view_->ClearActiveControl();
      if (answer != TAnswer::Yes && answer != TAnswer::YesToAll) continue;
      // The group is made at the first deletion only, so a sync that deletes nothing pushes no
      // undo step.
      if (!group) group = std::make_unique<CurrentUndoGroup>(wb_.Undo);
      void* object = Get_TSMObject(n, kind);
      // The record and its index n are kept before deleting. Counting n down means a deletion does
      // not shift the indices still to be visited.
      if (kind == ObjRandomVariable)
        group->AddItem(std::make_unique<TUndoRanVar>(
            UndoDelete, n, *static_cast<TExtendedRandomVariable*>(object)));
      else
        group->AddItem(std::make_unique<TUndoUDF>(UndoDelete, n, *static_cast<TUdf*>(object)));
      Delete_TSMObject(object);
      SetModified(wb_, true);
    }
  }
  std::erase_if(Elements, [](const auto& e) { return !e->Seen; });
  // The selection is found again by address, and it is -1 when its element was dropped.
  SelectedIndex = selected ? IndexOf(selected) : -1;
  TargetIndex = -1;
  if (group) group->Push();
  Redraw();
  wb_.Ui().UpdateView(ViewGraph | ViewVariables | ViewFormulas);
}

// ---- scrolling ------------------------------------------------------------------

void TGraph::ComputeBounds() {
  TGraphRect r;
  for (const auto& e : Elements) {
    if (!e->IsNode()) continue;
    const auto* n = static_cast<const TGraphNode*>(e.get());
    r.Left = std::min(r.Left, n->X);
    r.Top = std::min(r.Top, n->Y);
    r.Right = std::max(r.Right, n->X);
    r.Bottom = std::max(r.Bottom, n->Y);
  }
  // Margins of 15 left and top and 30 right and bottom around the node positions.
  Bounds = {r.Left - 15, r.Top - 15, r.Right + 30, r.Bottom + 30};
}

void TGraph::UpdateScrollBars() {
  ComputeBounds();
  auto fit = [](int low, int high, int client, int& origin, TScrollBarState& bar) {
    // Content that fits the client turns scrolling off and puts the origin at the low edge. long
    // long keeps high minus low from overflowing.
    if (static_cast<long long>(high) - low < client) {
      origin = low;
      bar.Enabled = false;
      return;
    }
    // Bounds 0..1000, client 300 and origin 900 give origin 700.
    origin = std::clamp(origin, low, high - client);
    bar = {true, low, high, client, origin};
  };
  fit(Bounds.Left, Bounds.Right, ClientWidth, Origin.X, hBar_);
  fit(Bounds.Top, Bounds.Bottom, ClientHeight, Origin.Y, vBar_);
  view_->ScrollBarsChanged(hBar_, vBar_);
  Redraw();
}

void TGraph::ResizeCanvas(int width, int height) {
  ClientWidth = std::max(0, width);
  ClientHeight = std::max(0, height);
  UpdateScrollBars();
}

void TGraph::ScrollTo(bool horizontal, int position) {
  (horizontal ? Origin.X : Origin.Y) = position;
  (horizontal ? hBar_ : vBar_).Position = position;
  Redraw();
}

// ---- editing --------------------------------------------------------------------

TGraphPoint TGraph::ToGraphPoint(TGraphPoint client) const {
  return {client.X + Origin.X, client.Y + Origin.Y};
}

// kind 0 means any element, 1 nodes only and 2 arcs only. The result is -1 when nothing is below
// threshold. With strict less-than, the first in the rotated order wins ties: selected 3 of 5
// visits 4,0,1,2,3.
int TGraph::FindNearest(TGraphPoint p, int kind, double threshold) const {
  const int n = static_cast<int>(Elements.size());
  int best = -1;
  double bestDistance = threshold;
  // From just after the selection around the list, so that repeated clicks
  // step through elements that lie on top of each other.
  for (int k = 0; k < n; ++k) {
    const int i = (std::max(SelectedIndex, -1) + 1 + k) % n;
    const TGraphElement* e = Elements[static_cast<std::size_t>(i)].get();
    if ((kind == 1 && !e->IsNode()) || (kind == 2 && e->IsNode())) continue;
    const double d = e->Distance(p);
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return best;
}

// The lowest free number from 1, or -1 when every one up to kMaxNumberedNodes is taken. The Dx
// node's -1 is never considered.
int TGraph::NextFreeNodeNumber() const {
  for (int number = 1; number <= kMaxNumberedNodes; ++number)
    if (IndexOfNode(number, false) < 0) return number;
  return -1;
}

// mode 0 counts the node's arcs, 1 deletes each into group, and 2 returns 1 at the first linked
// arc, otherwise 0. Walking backwards lets deletions leave unvisited indices in place.
int TGraph::ForArcsOfNode(const TGraphNode* node, int mode, CurrentUndoGroup* group) {
  int count = 0;
  for (int i = static_cast<int>(Elements.size()) - 1; i >= 0; --i) {
    if (i >= static_cast<int>(Elements.size())) continue;
    TGraphEdge* arc = EdgeAt(i);
    if (arc == nullptr || (arc->First != node && arc->Second != node)) continue;
    if (mode == 0) ++count;
    if (mode == 1) arc->DeleteFromModel(*this, group);
    if (mode == 2 && arc->IsLinked()) return 1;
  }
  return count;
}

// DragState 1 moves a node, 2 draws an arc and 3 places a new node. In Select mode, the nearest
// element of any kind is selected, with no distance limit.
void TGraph::MouseDown(TGraphPoint client, TMouseButton button) {
  if (button != TMouseButton::Left) return;
  PressPoint = ToGraphPoint(client);
  moveRecorded_ = false;
  if (EditMode == TGraphEditMode::Select) {
    SelectedIndex = FindNearest(PressPoint, 0, 1e30);
    if (NodeAt(SelectedIndex)) DragState = 1;
    Redraw();
    return;
  }
  // In the add modes, a press within 10 units of a node starts an arc whose Second stays null
  // until release.
  SelectedIndex = FindNearest(PressPoint, 1, 100);
  if (TGraphNode* from = NodeAt(SelectedIndex)) {
    auto arc = std::make_unique<TGraphEdge>();
    arc->First = from;
    Elements.push_back(std::move(arc));
    TargetIndex = -1;
    DragState = 2;
    Redraw();
    return;
  }
  int number = -1;
  // The Dx node has number -1, and only one may exist.
  if (EditMode == TGraphEditMode::AddDx) {
    if (FindNode(-1, false)) {
      Redraw();
      wb_.Prompt().Show(TMessageKind::Information, kDxExistsMessage);
      return;
    }
  } else {
    number = NextFreeNodeNumber();
    if (number == -1) {
      Redraw();
      wb_.Prompt().Show(TMessageKind::Information, kTooManyNodesMessage);
      return;
    }
  }
  auto node = std::make_unique<TGraphNode>();
  node->X = PressPoint.X;
  node->Y = PressPoint.Y;
  node->FloatX = node->X;
  node->FloatY = node->Y;
  node->Number = number;
  // AddSupply gives 's', and every other add mode gives 'd'.
  node->Kind = EditMode == TGraphEditMode::AddSupply ? 's' : 'd';
  TGraphNode* raw = node.get();
  Elements.push_back(std::move(node));
  SelectedIndex = static_cast<int>(Elements.size()) - 1;
  // The undo item comes at release, so a node whose objects failed leaves no trace.
  if (!raw->CreateModelObjects(*this)) {
    // A full model: the node goes again, and nothing is recorded.
    Extract(raw);
    Redraw();
    return;
  }
  // Moving the new node before release belongs to its addition and is not recorded as a move.
  DragState = 3;
  SetModified(wb_, true);
  Redraw();
}

void TGraph::ApplyMove(TGraphPoint g) {
  TGraphNode* node = NodeAt(SelectedIndex);
  if (node == nullptr || g == PressPoint) return;
  // The first real move of a Select drag remembers the start for undo.
  if (DragState == 1 && !moveRecorded_) {
    moveRecorded_ = true;
    moveNumber_ = node->Number;
    moveFrom_ = {node->X, node->Y};
  }
  // Moves by the step since the last point: from press (10,10) to (13,8) shifts the node by
  // (3,-2), and PressPoint becomes (13,8).
  node->X += g.X - PressPoint.X;
  node->Y += g.Y - PressPoint.Y;
  node->FloatX = node->X;
  node->FloatY = node->Y;
  SetModified(wb_, true);
  PressPoint = g;
  view_->SetDragCursor(CursorMoveNode);
  Redraw();
}

void TGraph::MouseMove(TGraphPoint client) {
  const TGraphPoint g = ToGraphPoint(client);
  if (DragState == 0) {
    if (EditMode != TGraphEditMode::Select)
      view_->SetControlCursor(FindNearest(g, 1, 100) >= 0 ? CursorOverNode : CursorAddNode);
    return;
  }
  if (DragState == 1 || DragState == 3) {
    ApplyMove(g);
    return;
  }
  if (DragState != 2) return;
  // The arc being drawn is always the last element.
  TGraphEdge* arc = EdgeAt(static_cast<int>(Elements.size()) - 1);
  if (arc == nullptr || arc->Second != nullptr) return;
  PressPoint = g;
  TargetIndex = FindNearest(g, 1, 1e30);
  const TGraphNode* target = NodeAt(TargetIndex);
  // No target when there is none, when it is the start node, when the two are already joined, or
  // when both are 'd' nodes.
  if (target == nullptr || target == arc->First || FindArc(arc->First, target) ||
      (arc->First->Kind == 'd' && target->Kind == 'd'))
    TargetIndex = -1;
  view_->SetDragCursor(TargetIndex < 0 ? CursorArcNoTarget : CursorArcTarget);
  Redraw();
}

void TGraph::FinishDrag(CurrentUndoGroup& group) {
  if (DragState == 2) {
    TGraphEdge* arc = EdgeAt(static_cast<int>(Elements.size()) - 1);
    if (arc && arc->Second == nullptr) {
      TGraphNode* target = NodeAt(TargetIndex);
      if (target) arc->Second = target;
      // Without a target, or when the objects fail, the dangling arc is removed again.
      if (target && arc->CreateModelObjects(*this)) {
        group.AddItem(
            std::make_unique<TUndoDualArc>(*this, UndoAdd, *arc, std::array<TSavedObject, 3>{}));
        SetModified(wb_, true);
      } else {
        Extract(arc);
      }
    }
    TargetIndex = -1;
    Redraw();
  } else if (DragState == 3) {
    if (TGraphNode* node = NodeAt(SelectedIndex))
      group.AddItem(std::make_unique<TUndoDualNode>(*this, UndoAdd, *node, TSavedObject{}));
  } else if (DragState == 1 && moveRecorded_) {
    // A click without motion records no move.
    group.AddItem(std::make_unique<TUndoDualNodeMove>(*this, moveNumber_, moveFrom_));
  }
}

void TGraph::MouseUp(TGraphPoint, TMouseButton) {
  if (DragState <= 0) return;
  CurrentUndoGroup group(wb_.Undo);
  FinishDrag(group);
  DragState = 0;
  moveRecorded_ = false;
  view_->SetDragCursor(CursorDefault);
  UpdateScrollBars();
  // An empty group is discarded, so a plain click leaves no undo step.
  if (group.Count() > 0)
    group.Push();
  else
    group.Discard();
  wb_.Ui().UpdateView(ViewGraph);
}

void TGraph::DeleteSelected() {
  TGraphElement* element = SelectedIndex >= 0 && SelectedIndex < static_cast<int>(Elements.size())
                               ? Elements[static_cast<std::size_t>(SelectedIndex)].get()
                               : nullptr;
  if (element == nullptr) return;
  // Deletion is refused for a linked element and for a node with a linked arc. A declined
  // confirmation discards the group.
  if (element->IsLinked()) {
    wb_.Prompt().Show(TMessageKind::Information, kLinkedElementMessage);
    return;
  }
  if (element->IsNode() && ForArcsOfNode(static_cast<TGraphNode*>(element), 2) > 0) {
    wb_.Prompt().Show(TMessageKind::Information, kLinkedArcMessage);
    return;
  }
  CurrentUndoGroup group(wb_.Undo);
  if (!element->DeleteFromModel(*this, &group)) {
    group.Discard();
    return;
  }
  SelectedIndex = -1;
  SetModified(wb_, true);
  group.Push();
  // A linked object the deleted names hid comes in, as Open brings it.
  ShowHiddenLinkedObjects(wb_);
  wb_.Ui().UpdateView(ViewGraph);
  Redraw();
}

}  // namespace tesmira::wb
