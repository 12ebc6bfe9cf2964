/*
 * Maps the names of a model's input and output variables onto a min-cost flow network, then solves
 * that network once per sample. Bind reads each name as a supply or demand node, or as the lower
 * bound, capacity or cost of an arc. Setup then rewrites the sample lists: every model quantity
 * becomes an input, and the outputs become each arc's flow and marginal plus the optimum.
 * LoadSample and Solve copy each sample's values into the node and arc tables and run the solver.
 * All of this goes through one static network, so the calls must come in the order SetupZoziVor,
 * then SolveZoziVorSample for each sample, then EndZoziVor.
 */
#include "zozivor/network.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ascii_text.h"
#include "model/short_string.h"
#include "model/sim_blocks.h"

namespace tesmira {
namespace {

// A node or arc-end name keeps at most this many characters. Longer names are cut, so two names
// that agree in their first 10 characters become the same node.
constexpr std::size_t kNodeNameLength = 10;

bool IsNodeType(char c) { return c == 'S' || c == 's' || c == 'D' || c == 'd'; }
bool IsSupply(char c) { return c == 'S' || c == 's'; }
bool IsDemand(char c) { return c == 'D' || c == 'd'; }

// 1-based position of the separator letter (the later of its first upper-
// and lower-case occurrence), 0 when it does not split the name.
std::size_t SeparatorAt(std::string_view name, char upper) {
  // Example: "aLb" has its 'L' at index 1 and no 'l', so p = 2. That is neither 1 nor the size of
  // 3, so the name splits into "a" and "b".
  std::size_t a = name.find(upper);
  std::size_t b = name.find(static_cast<char>(upper + 32));
  std::size_t p = 0;
  if (a != std::string_view::npos) p = a + 1;
  if (b != std::string_view::npos) p = std::max(p, b + 1);
  if (p <= 1 || p >= name.size()) return 0;
  return p;
}

void Append(std::string& out, std::string_view text) {
  out.append(text);
  out += "\r\n";
}

}  // namespace

// Node and arc tables are indexed from 1 throughout. Index 0 is a placeholder, so the count of
// entries is also the index of the last one.
ZoziVorNetwork::ZoziVorNetwork() { tables_.Clear(); }
ZoziVorNetwork::~ZoziVorNetwork() = default;

// Linear search by name alone, whatever the type. Returns 0 when no node has that name, which is
// safe because no real node sits at 0.
int ZoziVorNetwork::FindNode(std::string_view name) const {
  for (int v = 1; v <= tables_.NodeCount(); ++v)
    if (tables_.nodes[static_cast<std::size_t>(v)].name == name) return v;
  return 0;
}

// binding is k for the k-th input and -k for the k-th output. The same sign rule is decoded in
// BoundValue, Bind and MarkArcParameterEntries.
void ZoziVorNetwork::AddName(std::string_view name, int16_t binding) {
  if (name == "FORMULA" || name == "formula") return;
  auto& nodes = tables_.nodes;
  // A name counts as a node when it starts with S/s/D/d and its second character is not C, L or U
  // in either case. So "Sx" is a supply node "x", while "SLx" is read as an arc below.
  if (!name.empty() && IsNodeType(name[0]) &&
      (name.size() < 2 || std::string_view("CLUclu").find(name[1]) == std::string_view::npos)) {
    std::string_view nodeName = name.substr(1, kNodeNameLength);
    for (int v = 1; v <= tables_.NodeCount(); ++v) {
      ZoziVorNode& node = nodes[static_cast<std::size_t>(v)];
      // A node of the same type and name that is already listed only takes the newer binding, so a
      // duplicate name does not add a second node.
      if (node.type == name[0] && node.name == nodeName) {
        node.binding = binding;
        return;
      }
    }
    ZoziVorNode node;
    node.name = std::string(nodeName);
    node.type = name[0];
    node.binding = binding;
    nodes.push_back(std::move(node));
    return;
  }
  // The separators are tried in the order L, U, C. A name holding both an L and a U therefore
  // splits at the L and binds the lower bound.
  char letter = 'L';
  std::size_t p = SeparatorAt(name, 'L');
  if (p == 0) {
    letter = 'U';
    p = SeparatorAt(name, 'U');
  }
  if (p == 0) {
    letter = 'C';
    p = SeparatorAt(name, 'C');
  }
  if (p == 0) return;
  int ends[2];
  std::string_view parts[2] = {name.substr(0, std::min(p - 1, kNodeNameLength)),
                               name.substr(p, kNodeNameLength)};
  for (int i = 0; i < 2; ++i) {
    ends[i] = FindNode(parts[i]);
    // An arc end that names no listed node creates an untyped node with no binding. Such a node is
    // skipped when Solve sums supplies and demands.
    if (ends[i] == 0) {
      ZoziVorNode node;
      node.name = std::string(parts[i]);
      nodes.push_back(std::move(node));
      ends[i] = tables_.NodeCount();
    }
  }
  // Lower, upper and cost names for the same ordered pair all fill one arc. The pair b→a remains a
  // different arc from a→b.
  ZoziVorArc* arc = nullptr;
  for (int a = 1; a <= tables_.ArcCount(); ++a) {
    ZoziVorArc& x = tables_.arcs[static_cast<std::size_t>(a)];
    if (x.from == ends[0] && x.to == ends[1]) {
      arc = &x;
      break;
    }
  }
  if (arc == nullptr) {
    ZoziVorArc x;
    x.from = static_cast<int16_t>(ends[0]);
    x.to = static_cast<int16_t>(ends[1]);
    tables_.arcs.push_back(x);
    arc = &tables_.arcs.back();
  }
  (letter == 'L'   ? arc->lowerBinding
   : letter == 'U' ? arc->upperBinding
                   : arc->costBinding) = binding;
}

// Rebuilds the tables from scratch on each call. Input names are read before output names, so an
// output that names the same node or arc part overrides the input's binding.
void ZoziVorNetwork::Bind(const TSampleList& inputs, const TSampleList& outputs) {
  tables_.Clear();
  modelInputs_ = std::clamp<int>(inputs.count, 0, MaxSampleListEntries);
  modelOutputs_ = std::clamp<int>(outputs.count, 0, MaxSampleListEntries);
  // Reading stops at the limit, and the counts are kept as read. Setup can then refuse a model
  // that reached the limit instead of silently using a truncated network.
  auto full = [&] {
    return tables_.NodeCount() >= ZoziVorReadLimit || tables_.ArcCount() >= ZoziVorReadLimit;
  };
  for (int k = 1; k <= modelInputs_ && !full(); ++k)
    AddName(ShortStringView(inputs.entries[k - 1].name), static_cast<int16_t>(k));
  for (int k = 1; k <= modelOutputs_ && !full(); ++k)
    AddName(ShortStringView(outputs.entries[k - 1].name), static_cast<int16_t>(-k));
  readNodes_ = tables_.NodeCount();
  readArcs_ = tables_.ArcCount();

  // Only arcs whose cost is an input stay, in their order; the others are
  // named, so that their flows are not taken for zero.
  std::vector<ZoziVorArc> kept(1);
  dropped_.clear();
  for (int a = 1; a <= tables_.ArcCount(); ++a) {
    const ZoziVorArc& arc = tables_.arcs[static_cast<std::size_t>(a)];
    if (arc.costBinding > 0) {
      kept.push_back(arc);
      continue;
    }
    dropped_ += (dropped_.empty() ? "" : ", ") + ArcLabel(arc) +
                (arc.costBinding < 0 ? " (its cost is a formula)" : " (it has no cost)");
  }
  if (!dropped_.empty())
    dropped_ =
        "Left out of the network, as only a random variable can be an arc's cost: " + dropped_;
  tables_.arcs = std::move(kept);

  // The demand node of the input named "dx" takes up the difference of the sums.
  dxNode_ = 0;
  dxPosition_ = -1;
  // Only the first demand node bound to a variable named "dx" (in any case) is chosen. Its
  // position is taken in the combined list that Setup builds, where the outputs follow the inputs.
  for (int v = 1; v <= tables_.NodeCount() && dxNode_ == 0; ++v) {
    const ZoziVorNode& node = tables_.nodes[static_cast<std::size_t>(v)];
    if (!IsDemand(node.type) || node.binding == 0) continue;
    const TSampleListEntry& e =
        node.binding > 0 ? inputs.entries[node.binding - 1] : outputs.entries[-node.binding - 1];
    if (common::LowerCaseAscii(ShortStringView(e.name)) == "dx") {
      dxNode_ = v;
      dxPosition_ = node.binding > 0 ? node.binding - 1 : modelInputs_ - node.binding - 1;
    }
  }
}

// Must come before any Solve. On failure it frees the solver tables and ends the trace, and leaves
// the caller's lists unchanged.
bool ZoziVorNetwork::Setup(TSampleList& inputs, TSampleList& outputs, int64_t iteration,
                           const std::string& tracePath, std::string& message) {
  message.clear();
  infeasible_ = 0;
  solver_.ClearError();
  solver_.AllocateSolverTables();
  Bind(inputs, outputs);

  tracePath_ = tracePath;
  traceFailed_ = false;
  trace_.clear();
  traceFile_.reset();
  if (!tracePath_.empty()) {
    // Written beside and renamed over the old trace when the run ends, like
    // every other file of a run: never truncated in place.
    traceFile_ = std::make_unique<BufferedFile>();
    if (traceFile_->Replace(tracePath_) != 0) {
      traceFile_.reset();
      traceFailed_ = true;
    } else {
      traceFile_->Write("Start ZoziVor\r\n", 15);
    }
  }

  // These are the counts as read by Bind, not after arcs without an input cost were dropped, so
  // the limit applies to everything named.
  if (readNodes_ >= ZoziVorReadLimit || readArcs_ >= ZoziVorReadLimit) {
    solver_.SetError(ZoziVorTooLarge,
                     "The number of nodes is too large. The maximal number is 800.");
    message = FormatError(iteration);
  } else if (modelInputs_ + modelOutputs_ > MaxSampleListEntries ||
             OutputCount() > MaxSampleListEntries) {
    // The network's lists hold 1000 entries each.
    message = "Too many input & output variables";
  }
  if (!message.empty()) {
    solver_.FreeSolverTables();
    End();
    return false;
  }

  // The network's lists: every model quantity is an input.
  TSampleList in = inputs;
  // The outputs are appended after the inputs. That is what makes an output binding -k resolve to
  // position modelInputs_ + k - 1 in BoundValue.
  for (int k = 0; k < modelOutputs_; ++k) in.entries[modelInputs_ + k] = outputs.entries[k];
  in.count = static_cast<int16_t>(modelInputs_ + modelOutputs_);
  TSampleList out;
  ClearSampleList(out);
  int k = 0;
  // Two outputs per kept arc, named from+"F"+to and from+"M"+to, in arc order. Solve writes flow
  // and marginal to positions 2a-2 and 2a in this same order, with "opt" last.
  for (int a = 1; a <= tables_.ArcCount(); ++a) {
    const ZoziVorArc& arc = tables_.arcs[static_cast<std::size_t>(a)];
    const std::string& from = tables_.nodes[static_cast<std::size_t>(arc.from)].name;
    const std::string& to = tables_.nodes[static_cast<std::size_t>(arc.to)].name;
    for (const char* letter : {"F", "M"}) {
      TSampleListEntry& e = out.entries[k++];
      SetShortString(e.name, from + letter + to);
      e.objectIndex = static_cast<int16_t>(a);
    }
  }
  SetShortString(out.entries[k++].name, "opt");
  out.count = static_cast<int16_t>(k);
  inputs = in;
  outputs = out;
  // A size estimate for one sample's trace text. trace_ is cleared after every sample, so this
  // capacity is reused from sample to sample.
  trace_.reserve(
      static_cast<std::size_t>(200 + 180 * tables_.ArcCount() + 50 * tables_.NodeCount()));
  return true;
}

// Example with 3 inputs: binding 2 reads inputs[1], and binding -2 (the second output) reads
// inputs[3 - (-2) - 1] = inputs[4].
double ZoziVorNetwork::BoundValue(const double* inputs, int16_t binding) const {
  return binding > 0 ? inputs[binding - 1] : inputs[modelInputs_ - binding - 1];
}

std::string ZoziVorNetwork::ArcLabel(const ZoziVorArc& arc) const {
  return tables_.nodes[static_cast<std::size_t>(arc.from)].name + "–" +
         tables_.nodes[static_cast<std::size_t>(arc.to)].name;
}

namespace {

bool Holds(double x) { return std::fabs(x) < kZoziVorLargest; }

std::string NumberText(double x) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", x);
  return text;
}

}  // namespace

// Needs the node values set by Solve for this sample, including the dx adjustment, because they
// enter the bound for unbounded arcs.
bool ZoziVorNetwork::LoadSample(const double* inputs, std::string& message) {
  auto refuse = [&](const std::string& what, double x) {
    message = "Zozivor: the " + what + " " + NumberText(x) +
              " is past the numbers the network holds exactly (" + NumberText(kZoziVorLargest) +
              ")";
    return false;
  };
  // What an unbounded arc carries at most unless it closes a cycle of
  // negative cost: every supply and lower bound once.
  double most = 0;
  for (int v = 1; v <= tables_.NodeCount(); ++v) {
    const ZoziVorNode& node = tables_.nodes[static_cast<std::size_t>(v)];
    if (!Holds(node.value)) return refuse("supply or demand of the node " + node.name, node.value);
    most += std::fabs(node.value);
  }
  unbounded_.clear();
  for (int a = 1; a <= tables_.ArcCount(); ++a) {
    ZoziVorArc& arc = tables_.arcs[static_cast<std::size_t>(a)];
    const double lower = arc.lowerBinding ? BoundValue(inputs, arc.lowerBinding) : 0.0;
    // An arc with no upper-bound variable gets capacity 1, not an unbounded one.
    const double upper = arc.upperBinding ? BoundValue(inputs, arc.upperBinding) : 1.0;
    const double cost = BoundValue(inputs, arc.costBinding);
    if (!Holds(lower)) return refuse("lower bound of the arc " + ArcLabel(arc), lower);
    if (!Holds(cost)) return refuse("cost of the arc " + ArcLabel(arc), cost);
    // A capacity at or above the largest held number marks the arc as unbounded, and it gets the
    // derived capacity below. A capacity at or below the negative of that number is refused.
    if (upper >= kZoziVorLargest) {
      unbounded_.push_back(a);
    } else if (!Holds(upper)) {
      return refuse("capacity of the arc " + ArcLabel(arc), upper);
    }
    most += std::fabs(lower);
    arc.lower = RoundReal48(lower);
    arc.upper = RoundReal48(upper);
    arc.cost = RoundReal48(cost);
  }
  // An unbounded arc that stays below it carries what it would carry
  // unbounded (the bound is not binding); one that reaches it is refused.
  unboundedCapacity_ = std::floor(most) + 1.0;
  if (!unbounded_.empty() && !Holds(unboundedCapacity_))
    return refuse("sum of the supplies and lower bounds that the unbounded arc " +
                      ArcLabel(tables_.arcs[static_cast<std::size_t>(unbounded_.front())]) +
                      " could carry,",
                  unboundedCapacity_);
  for (int a : unbounded_) tables_.arcs[static_cast<std::size_t>(a)].upper = unboundedCapacity_;
  return true;
}

// inputs is the combined input-and-output array laid out by Setup. When a dx node absorbs an
// imbalance, its entry is changed here in place.
bool ZoziVorNetwork::Solve(double* inputs, double* outputs, int64_t sample, std::string& message) {
  solver_.ClearError();
  std::string* trace = traceFile_ ? &trace_ : nullptr;
  if (trace) {
    trace_ += "\r\nIteration ";
    Append(trace_, std::to_string(sample));
  }

  // Supplies and demands are whole numbers (halves to even).
  double supplies = 0, demands = 0;
  for (int v = 1; v <= tables_.NodeCount(); ++v) {
    ZoziVorNode& node = tables_.nodes[static_cast<std::size_t>(v)];
    if (node.binding == 0 || !IsNodeType(node.type)) continue;
    // std::nearbyint rounds in the current rounding mode, which by default sends halves to even.
    // For example, 2.5 becomes 2 and 3.5 becomes 4.
    node.value = RoundReal48(std::nearbyint(BoundValue(inputs, node.binding)));
    (IsSupply(node.type) ? supplies : demands) += node.value;
  }
  int code = 0;
  const char* text = "";
  if (supplies < 0) {
    code = -1;
    text = "supplies is negative";
  } else if (demands < 0) {
    code = -2;
    text = "demands is negative";
  } else if (supplies != demands) {
    // Example: supplies sum to 10 and demands, including a dx value of 2, sum to 7. The difference
    // of 3 raises dx to 5, so both sums then equal 10.
    if (dxNode_ != 0) {
      double difference = supplies - demands;
      ZoziVorNode& dx = tables_.nodes[static_cast<std::size_t>(dxNode_)];
      dx.value = RoundReal48(dx.value + difference);
      inputs[dxPosition_] += difference;
    } else {
      code = -3;
      text = "demands is not equal to sum of supplies. Create dx demand node! ";
    }
  }

  bool solved = false;
  std::string refused;
  // A refusal from LoadSample is recorded as code 1 only to skip the solver. Its text is reported
  // through refused.
  if (code == 0 && !LoadSample(inputs, refused)) code = 1;
  if (code == 0) {
    solver_.BuildNetworkProblem(tables_, trace);
    if (solver_.ErrorCode() == 0) solver_.Solve();
    int result = solver_.ErrorCode();
    // An infeasible result is still written out and counted in infeasible_; only other solver
    // errors leave the outputs unwritten.
    if (result == 0 || result == ZoziVorInfeasible) {
      double total = solver_.ComputeSolution(tables_, trace);
      for (int a = 1; a <= tables_.ArcCount(); ++a) {
        const ZoziVorArc& arc = tables_.arcs[static_cast<std::size_t>(a)];
        outputs[2 * a - 2] = arc.flow;
        outputs[2 * a - 1] = arc.marginal;
      }
      outputs[2 * tables_.ArcCount()] = total;
      if (result == ZoziVorInfeasible) ++infeasible_;
      solver_.ClearError();
      solved = true;
      // An unbounded arc filled to the capacity that stands for unbounded.
      for (int a : unbounded_)
        if (result == 0 &&
            tables_.arcs[static_cast<std::size_t>(a)].flow >= unboundedCapacity_ - 0.5) {
          refused = "Zozivor: the arc " + ArcLabel(tables_.arcs[static_cast<std::size_t>(a)]) +
                    ", whose capacity is unbounded, would carry more than every supply and "
                    "lower bound together: it closes a cycle of negative cost; iteration " +
                    std::to_string(sample);
          break;
        }
    }
  }

  // Only one message is kept, in this order: a refusal first, then a negative or unbalanced sum,
  // then a solver error.
  if (!refused.empty()) {
    message = refused;
  } else if (code < 0) {
    message = "Zozivor error " + std::to_string(code) + ": Sum of " + text;
  } else if (!solved) {
    message = FormatError(sample);
  }
  // The trace goes out after every sample, including failed ones, so the file shows the iteration
  // where a run stopped.
  if (traceFile_) {
    traceFile_->Write(trace_.data(), trace_.size());
    trace_.clear();
  }
  return message.empty();
}

// Marks the positions bound to arc lower bounds, capacities and costs; node bindings are not
// marked. The positions are 1-based in the combined list: input k gives k and output k gives
// modelInputs_ + k. Positions not below size are skipped.
int ZoziVorNetwork::MarkArcParameterEntries(uint8_t* flags, int size) const {
  auto mark = [&](int16_t binding) {
    if (binding == 0) return;
    int position = binding > 0 ? binding : modelInputs_ - binding;
    if (position < size) flags[position] = 1;
  };
  for (int a = 1; a <= tables_.ArcCount(); ++a) {
    const ZoziVorArc& arc = tables_.arcs[static_cast<std::size_t>(a)];
    mark(arc.lowerBinding);
    mark(arc.upperBinding);
    mark(arc.costBinding);
  }
  return tables_.ArcCount();
}

std::string ZoziVorNetwork::FormatError(int64_t iteration) const {
  if (solver_.ErrorCode() == 0) return {};
  return "ZoziVor Error " + std::to_string(solver_.ErrorCode()) + "\r\n\r\n" + solver_.ErrorText() +
         "; iteration " + std::to_string(iteration);
}

// Returns false when the trace could not be opened in Setup or could not be closed here. Setup's
// failure path calls this after freeing the tables itself.
bool ZoziVorNetwork::End() {
  solver_.FreeSolverTables();
  bool ok = !traceFailed_;
  if (traceFile_) ok = traceFile_->Close() && ok;
  traceFailed_ = false;
  traceFile_.reset();
  trace_.clear();
  trace_.shrink_to_fit();
  return ok;
}

// One function-local static instance backs every free function below. Its tables and trace
// therefore persist between calls and are shared by all of them.
ZoziVorNetwork& RunZoziVorNetwork() {
  static ZoziVorNetwork network;
  return network;
}

bool SetupZoziVor(TSampleList& inputs, TSampleList& outputs, int64_t iteration,
                  const std::string& tracePath, std::string& message) {
  return RunZoziVorNetwork().Setup(inputs, outputs, iteration, tracePath, message);
}

int MarkArcParameterEntries(uint8_t* flags, int size) {
  return RunZoziVorNetwork().MarkArcParameterEntries(flags, size);
}

bool SolveZoziVorSample(double* inputs, double* outputs, int64_t sample, std::string& message) {
  return RunZoziVorNetwork().Solve(inputs, outputs, sample, message);
}

// The close result from End is discarded, so a trace write failure is not reported through
// message.
void EndZoziVor(std::string& message) {
  RunZoziVorNetwork().End();
  message.clear();
}

}  // namespace tesmira
