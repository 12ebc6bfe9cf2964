/*
 * Switches the current dependence structure between a tree, a correlation matrix and the vine
 * types, and runs the vine commands. Convert drives each switch: it reads the method number,
 * checks whether the structure holds anything, and tries to swap back a saved structure of the
 * target type. If no swap happens, it asks before dropping a structure no direct conversion keeps,
 * then hands off to ConvertToMatrixOrCanonical, ConvertCanonicalToDVine, ConvertMatrixToVine or
 * DiscardVine. Engine runs that report progress go through RunLong, which publishes the object in
 * g_active so that the static VineConvertProgress can reach its panel and record a cancel.
 * matrixViewGuard_ links SetMatrixView with ShowMatrixCheckBoxClick, so the code's own changes of
 * the box trigger no conversion.
 */
#include "structure_conversion.h"

#include <algorithm>
#include <charconv>

#include "cp437.h"
#include "dependence_fill.h"
#include "dependence_tree.h"
#include "model_helpers.h"
#include "pairing_choices.h"
#include "tesmira/model_files.h"
#include "tesmira/objects.h"
#include "tesmira/structures.h"
#include "workbench.h"

namespace tesmira::wb {

namespace {

// The engine's progress callback carries no context, so VineConvertProgress finds its object here;
// RunLong saves the previous value and puts it back, so nested runs unwind in order.
TStructureConversion* g_active = nullptr;

// Both ranges rely on the order of the Dep constants: the vines run from DepCanonicalVine to
// DepUserVine, and the matrix comes just before them.
bool IsVineType(int type) { return type >= DepCanonicalVine && type <= DepUserVine; }
bool IsVineOrMatrixType(int type) { return type >= DepCorrelationMatrix && type <= DepUserVine; }

// The six conversions the engine performs directly.
bool IsDirect(int type, int kind) {
  // Example: D-vine to matrix, canonical to D-vine and matrix to D-vine are direct; matrix to user
  // vine, tree to anything, and D-vine to D-vine (type == kind) are not.
  const bool vines = (type == DepDVine || type == DepCanonicalVine) &&
                     (kind == DepCorrelationMatrix || kind == DepCanonicalVine || kind == DepDVine);
  const bool fromMatrix =
      type == DepCorrelationMatrix && (kind == DepCanonicalVine || kind == DepDVine);
  return type != kind && (vines || fromMatrix);
}

std::string EngineMessage() {
  // The buffer is zeroed first, so the text stays terminated even if the engine writes nothing.
  char text[256] = {};
  Vine_RetrieveErrorMessage(text);
  return Cp437ToUtf8(text);
}

bool ModelHasNodes() { return Get_TSMObjectsNumber(ObjDependenceNode) > 0; }

// The comparison is done in float precision, so a double that differs from CorrNotSet only below
// float precision still counts as not set.
bool IsNotSet(double value) { return static_cast<float>(value) == static_cast<float>(CorrNotSet); }

// The cells of a vine's matrix that no set value determines: the vine's
// members in its order, and for each pair of positions whether its cell
// depends on a value that was never set. A D-vine's pair (i, j) is given by
// the pairs within i..j; a canonical vine's pair (a, b) by the pairs of the
// members before a with a and with b, and by its own value.
struct TCellsNotSet {
  std::vector<void*> Members;
  std::vector<std::pair<int, int>> Cells;
};

// Members are gathered this way: for a D-vine, the chain from the root while each node has exactly
// one child, with the walk capped by the model's node count; for a canonical vine, the root and
// then its direct children. Any other type, or no root, gives an empty result.
TCellsNotSet CellsNotSet(int type) {
  TCellsNotSet out;
  void* root = GetCurrentDependenceStructureRoot();
  if (root == nullptr || (type != DepDVine && type != DepCanonicalVine)) return out;
  std::vector<void*>& m = out.Members;
  m.push_back(root);
  const auto limit = static_cast<std::size_t>(Get_TSMObjectsNumber(ObjDependenceNode));
  if (type == DepDVine) {
    for (std::vector<void*> next = ChildNodes(root); next.size() == 1 && m.size() <= limit;
         next = ChildNodes(next.front()))
      m.push_back(next.front());
  } else {
    for (void* child : ChildNodes(root)) m.push_back(child);
  }
  const int n = static_cast<int>(m.size());
  const auto node = [&m](int k) { return m[static_cast<std::size_t>(k)]; };
  // notSet[i][j], i < j: the pair's own value was never set.
  const auto size = static_cast<std::size_t>(n);
  // Only the upper triangle (i < j) is filled or read.
  std::vector<std::vector<bool>> notSet(size, std::vector<bool>(size));
  // A D-vine's pair (i, j) is read at member i, level j - i; a canonical pair at member j, level i
  // + 1. Example: D-vine pair (1, 3) comes from member 1 at level 2, and canonical pair (0, 2)
  // from member 2 at level 1.
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j)
      notSet[std::size_t(i)][std::size_t(j)] = IsNotSet(
          type == DepDVine ? Vine_GetCorrValue(node(i), j - i) : Vine_GetCorrValue(node(j), i + 1));
  // Accepts the pair in either order.
  const auto pairNotSet = [&notSet](int i, int j) {
    return notSet[std::size_t(std::min(i, j))][std::size_t(std::max(i, j))];
  };
  // Example: D-vine cell (0, 2) depends on pairs (0,1), (0,2) and (1,2); canonical cell (2, 3)
  // depends on (2,3), (0,2), (0,3), (1,2) and (1,3).
  for (int a = 0; a < n; ++a)
    for (int b = a + 1; b < n; ++b) {
      bool depends = pairNotSet(a, b);
      if (type == DepDVine) {
        for (int k = a; k < b && !depends; ++k)
          for (int l = k + 1; l <= b && !depends; ++l) depends = pairNotSet(k, l);
      } else {
        for (int k = 0; k < a && !depends; ++k) depends = pairNotSet(k, a) || pairNotSet(k, b);
      }
      // Cells holds positions into Members, with a < b.
      if (depends) out.Cells.emplace_back(a, b);
    }
  return out;
}

// The stored choices of the user-defined vine, all of them.
void DiscardPairingChoices(TWorkbench& wb) { TruncatePairingChoices(wb, -1); }

}  // namespace

// ---- the engine --------------------------------------------------------------------

int32_t TConversionEngine::MorvikToCMatrix(TVineProgressCallback callback, int16_t method,
                                           bool toCanonical) {
  // Each engine method passes its arguments straight to the engine function and returns its result
  // unchanged.
  return Vine_MorvikToCMatrix(callback, method, toCanonical);
}

int32_t TConversionEngine::MatrixToMorvik(TVineProgressCallback callback, int16_t method) {
  return CMatrix_toMorvik(callback, method);
}

bool TConversionEngine::CanonicalToCMatrix(bool toMorvik, TVineProgressCallback callback,
                                           int16_t method) {
  return CanVine_toCMatrix(toMorvik, callback, method);
}

bool TConversionEngine::VerifyMatrix(bool convert) { return CMatrix_Verify(convert); }

// ---- rules ---------------------------------------------------------------------------

int MethodNumberOfText(const std::string& text) {
  // Trims spaces and tabs and skips one leading '+'; from_chars must consume everything that is
  // left. Examples: " 3 " gives 3, "+2" gives 2, "3a", "" and an out-of-range number give 0, and
  // "-1" gives -1.
  std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return 0;
  std::size_t last = text.find_last_not_of(" \t");
  const char* begin = text.data() + first;
  const char* end = text.data() + last + 1;
  if (*begin == '+') ++begin;
  int value = 0;
  auto [ptr, ec] = std::from_chars(begin, end, value);
  return ec == std::errc() && ptr == end ? value : 0;
}

// Examples: 0 stays 0, -5 becomes 1, 7 becomes 4.
int ClampMethodNumber(int method) { return method == 0 ? 0 : std::clamp(method, 1, 4); }

bool UsesProgressWindow(int nodesInStructure, int method) {
  // Example: 10 nodes with method 0 clamps to 0, so no window; with method -2 it clamps to 1, so
  // the window is used.
  return nodesInStructure > 30 || ClampMethodNumber(method) == 1;
}

bool StructureHasContent() {
  if (GetCurrentDependenceStructureRoot() == nullptr || GetNumberOfNodesInStructure() <= 0)
    return false;
  const int type = GetDependenceType(nullptr);
  if (type == DepTree) return true;
  if (type == DepCorrelationMatrix) return !CheckMatrixCells(MatrixMembers(), true);
  // A user vine counts here too, since it is inside the IsVineType range.
  if (IsVineType(type)) return Vine_IsTranscended() >= 1;
  return false;
}

// ---- the state machine ---------------------------------------------------------------

TStructureConversion::TStructureConversion(TWorkbench& wb, IConversionPanel& panel)
    : wb_(wb), panel_(panel) {}

TStructureConversion::~TStructureConversion() {
  // Only cleared when it points here, so an object destroyed during another object's run leaves
  // that run's pointer alone.
  if (g_active == this) g_active = nullptr;
}

void TStructureConversion::SetMatrixView(bool checked) {
  // The guard is set only when the state really changes, because an unchanged box raises no click
  // that could consume it.
  if (panel_.MatrixViewChecked() == checked) return;
  matrixViewGuard_ = true;
  panel_.SetMatrixViewChecked(checked);
}

void TStructureConversion::ShowFailure(const char* text) {
  // With no dependence nodes in the model, no message is shown at all.
  if (!ModelHasNodes()) return;
  wb_.Prompt().Show(TMessageKind::Error, std::string(text) + "\n\r" + EngineMessage());
}

void TStructureConversion::Restore(int type, TStructureSwap savedType) {
  wb_.StructureSwapState = savedType;
  panel_.SyncDependenceButtons();
  SetMatrixView(type == DepCorrelationMatrix);
  // The combo index is type - 1, the inverse of the kind = index + 1 used by chkVinesTypeChange;
  // any type above the combo's items shows item 2.
  if (IsVineOrMatrixType(type)) panel_.SetVinesTypeIndex(std::min(type - 1, 2));
  panel_.RefreshView();
}

void TStructureConversion::ReadMethodNumber(int type, int kind) {
  const int number = MethodNumberOfText(panel_.CorrelationText());
  const bool dvineMatrix = (type == DepDVine && kind == DepCorrelationMatrix) ||
                           (type == DepCorrelationMatrix && kind == DepDVine);
  // A structure saved under another method must be computed again.
  if (number != method_ && dvineMatrix) {
    // Example: method_ is 2 and the edit now reads "3" when converting a D-vine to a matrix; the
    // saved structure is dropped, so it cannot be swapped back in.
    ReleaseSavedStructure();
    wb_.StructureSwapState = TStructureSwap::None;
  }
  method_ = number;
}

// Collects the non-latent nodes that have no parent and no children, in object order, and attaches
// each one to the one before it. Example: free A, B, C become A→B→C with A as root. Returns false,
// changing nothing, when there are none.
bool TStructureConversion::ChainFreeNodes() {
  std::vector<void*> free;
  for (int k = 1; k <= Get_TSMObjectsNumber(ObjDependenceNode); ++k) {
    void* q = Get_TSMObject(k, ObjDependenceNode);
    if (!IsLatentNode(q) && NodeParent(q) == nullptr && NodeChildCount(q) == 0) free.push_back(q);
  }
  if (free.empty()) return false;
  for (std::size_t k = 1; k < free.size(); ++k) {
    void* parent = free[k - 1];
    Process_dep_node(free[k], &parent, nullptr, DepNodeAttach);
  }
  SetCurrentDependenceStructureRoot(free.front(), nullptr);
  return true;
}

bool TStructureConversion::RunLong(bool withProgress,
                                   const std::function<bool(TVineProgressCallback)>& run) {
  // Reset here so that a cancel from an earlier run cannot fail this one.
  cancelled_ = false;
  // Without the window the engine gets no callback, so nothing can cancel.
  if (!withProgress) return run(nullptr);
  struct TScope {
    TStructureConversion* self;
    TStructureConversion* outer = g_active;
    explicit TScope(TStructureConversion* s) : self(s) {
      g_active = self;
      self->panel_.BeginLongConversion();
    }
    // Runs on every exit, including an exception from run, so the panel is always ended and
    // g_active restored.
    ~TScope() {
      self->panel_.EndLongConversion();
      g_active = outer;
    }
  } scope(this);
  // A cancelled run counts as failed even if the engine reports success.
  return run(&VineConvertProgress) && !cancelled_;
}

bool TStructureConversion::VineConvertProgress(int16_t percent, int32_t total) {
  TStructureConversion* self = g_active;
  if (self == nullptr) return true;
  // The engine's first report only opens the window; later reports are fed to ProgressFunc, and a
  // false answer both latches cancelled_ and stops the engine.
  if (percent == 1) {
    self->panel_.ShowProgressWindow();
    return true;
  }
  const bool go = self->panel_.ProgressFunc(percent, total);
  if (!go) self->cancelled_ = true;
  return go;
}

void TStructureConversion::DiscardVine(int kind) {
  SetMatrixView(false);
  SetDependenceType(nullptr, kind);
  Vine_InitVine();
  SetCurrentDependenceStructureRoot(nullptr, nullptr);
  // All stored choices are dropped (TruncatePairingChoices with -1).
  DiscardPairingChoices(wb_);
}

bool TStructureConversion::ConvertToMatrixOrCanonical(int type, int kind, bool content) {
  const bool toCanonical = kind == DepCanonicalVine;
  if (content && IsDirect(type, kind)) {
    // The engine converts a value never set as independence: the matrix
    // says instead that those cells are not set.
    const TCellsNotSet notSet = kind == DepCorrelationMatrix ? CellsNotSet(type) : TCellsNotSet{};
    bool ok = false;
    if (type == DepDVine) {
      const auto method = static_cast<int16_t>(ClampMethodNumber(method_));
      ok = RunLong(Vine_IsTranscended() >= 13, [&](TVineProgressCallback callback) {
        return engine_->MorvikToCMatrix(callback, method, toCanonical) == 1;
      });
    } else {
      // This path bypasses RunLong, so the flag is reset here, otherwise a stale cancel would hide
      // the failure message.
      cancelled_ = false;
      ok = engine_->CanonicalToCMatrix(false, nullptr, 0);
    }
    if (!ok) {
      if (!cancelled_) ShowFailure(toCanonical ? kVineFailure : kMatrixFailure);
      return false;
    }
    // Set only if the engine has not already changed the type.
    if (GetDependenceType(nullptr) != kind) SetDependenceType(nullptr, kind);
    for (auto [a, b] : notSet.Cells)
      CMatrix_SetCell(notSet.Members[std::size_t(a)], notSet.Members[std::size_t(b)], CorrNotSet);
    // Recording the source type lets a later conversion back to it swap in the original instead of
    // converting again.
    wb_.StructureSwapState = SwapOfType(type);
    return true;
  }
  if (toCanonical) {
    // An untranscended D-vine is an ordered list of members: it reads as a
    // canonical vine as it stands.
    SetDependenceType(nullptr, DepCanonicalVine);
    return true;
  }
  // Without content, or when no direct conversion exists, the result is an empty matrix; if
  // initialization fails, the previous type is put back.
  SetDependenceType(nullptr, DepCorrelationMatrix);
  if (!CMatrix_Initialize()) {
    ShowFailure(kMatrixFailure);
    if (type != DepCorrelationMatrix) SetDependenceType(nullptr, type);
    return false;
  }
  return true;
}

bool TStructureConversion::ConvertCanonicalToDVine() {
  const auto method = static_cast<int16_t>(ClampMethodNumber(method_));
  const bool ok = RunLong(UsesProgressWindow(GetNumberOfNodesInStructure(), method),
                          [&](TVineProgressCallback callback) {
                            return engine_->CanonicalToCMatrix(true, callback, method);
                          });
  if (!ok) {
    if (!cancelled_) ShowFailure(kVineFailure);
    return false;
  }
  if (GetDependenceType(nullptr) != DepDVine) SetDependenceType(nullptr, DepDVine);
  // Records the canonical vine as saved, so that it can be swapped back.
  wb_.StructureSwapState = TStructureSwap::CanonicalVine;
  return true;
}

bool TStructureConversion::ConvertMatrixToVine(int kind) {
  std::string message;
  TGridRect cell;
  // An incomplete matrix selects its first bad cell; a canonical target also needs the engine to
  // verify the matrix without converting it.
  if (!CheckMatrixCells(MatrixMembers(), false, &cell)) {
    panel_.SelectMatrixCell(cell.Top, cell.Left);
    message = kCellsMissing;
  } else if (kind == DepCanonicalVine && !engine_->VerifyMatrix(false)) {
    message = EngineMessage();
  }
  if (!message.empty()) {
    if (wb_.Prompt().Ask(TMessageKind::Confirmation, message + kEmptyVineQuestion, BtnYesNo) !=
        TAnswer::Yes)
      return false;
    // The user accepted an empty vine: the matrix and the vine are reset and all choices dropped,
    // and no swap state is recorded.
    CMatrix_Initialize();
    SetDependenceType(nullptr, kind);
    Vine_InitVine();
    DiscardPairingChoices(wb_);
    SetMatrixView(false);
    return true;
  }
  const int nodes = GetNumberOfNodesInStructure();
  const auto method = static_cast<int16_t>(ClampMethodNumber(method_));
  bool ok = false;
  if (kind == DepCanonicalVine) {
    cancelled_ = false;
    ok = engine_->VerifyMatrix(true);
  } else {
    ok = RunLong(UsesProgressWindow(nodes, method), [&](TVineProgressCallback callback) {
      return engine_->MatrixToMorvik(callback, method) == 1;
    });
  }
  if (!ok) {
    if (!cancelled_) ShowFailure(kVineFailure);
    return false;
  }
  SetMatrixView(false);
  if (GetDependenceType(nullptr) != kind) SetDependenceType(nullptr, kind);
  wb_.StructureSwapState = TStructureSwap::Matrix;
  return true;
}

bool TStructureConversion::ConvertDependenceStructure(int kind) {
  const bool done = Convert(kind);
  // The code's own changes of the box during the command were no clicks.
  matrixViewGuard_ = false;
  return done;
}

bool TStructureConversion::Convert(int kind) {
  const int type = GetDependenceType(nullptr);
  const TStructureSwap savedType = wb_.StructureSwapState;
  // Choosing the type already in place only refreshes the view.
  if (kind == type) {
    panel_.RefreshView();
    return true;
  }
  const bool direct = IsDirect(type, kind);
  ReadMethodNumber(type, kind);
  const bool content = StructureHasContent();
  bool swapped = false;
  if (content) {
    // If the saved structure is of the target type, it is swapped in. If the type did not change,
    // the swap is undone, and the saved state follows whatever type resulted.
    if (savedType != TStructureSwap::None && savedType == SwapOfType(kind) &&
        MatchAndSwapDepStructures(kind)) {
      if (GetDependenceType(nullptr) == kind) {
        wb_.StructureSwapState = SwapOfType(type);
        swapped = true;
      } else {
        MatchAndSwapDepStructures(type);
        wb_.StructureSwapState = SwapOfType(GetDependenceType(nullptr));
      }
    }
    // A direct conversion keeps the values, so only a non-direct conversion with content asks
    // before dropping; a "no" restores everything.
    if (!swapped && !direct &&
        wb_.Prompt().Ask(TMessageKind::Warning, kRemoveQuestion, BtnYesNo) != TAnswer::Yes) {
      Restore(type, savedType);
      return false;
    }
  } else if (kind == DepCorrelationMatrix && GetNumberOfNodesInStructure() <= 0) {
    if (!ChainFreeNodes()) {
      panel_.SetMatrixPanelEnabled(false);
      panel_.UpdateVineButtons();
      panel_.RefreshView();
      return false;
    }
  }

  bool ok = true;
  if (swapped) {
    // The saved structure of that type is back.
  } else if (kind == DepCorrelationMatrix || (type == DepDVine && kind == DepCanonicalVine)) {
    ok = ConvertToMatrixOrCanonical(type, kind, content);
  } else if (!IsVineType(kind)) {
    SetMatrixView(false);
    if (IsVineType(type)) Vine_InitVine();
    SetDependenceType(nullptr, kind);
    SetCurrentDependenceStructureRoot(nullptr, nullptr);
  } else if (type == DepCanonicalVine && kind == DepDVine && content) {
    ok = ConvertCanonicalToDVine();
  } else if (type == DepCorrelationMatrix && (kind == DepCanonicalVine || kind == DepDVine)) {
    ok = ConvertMatrixToVine(kind);
  } else {
    // The remaining cases, such as tree to D-vine, any type to user vine, or canonical to D-vine
    // without content, start an empty vine.
    DiscardVine(kind);
  }
  if (!ok) {
    Restore(type, savedType);
    return false;
  }
  // The history is cleared only after a conversion that went through.
  wb_.Undo.ClearHistory();
  SetModified(wb_, true);
  panel_.RefreshView();
  return true;
}

void TStructureConversion::chkVinesTypeChange(int shownBefore) {
  // No selection is treated as the first item; the chosen kind is index + 1.
  if (panel_.VinesTypeIndex() < 0) panel_.SetVinesTypeIndex(0);
  const int index = panel_.VinesTypeIndex();
  SetMatrixView(index == 0);
  // The guard is cleared at once because this handler runs the conversion itself.
  matrixViewGuard_ = false;
  const int type = GetDependenceType(nullptr);
  const bool structure = IsVineOrMatrixType(type) && GetNumberOfNodesInStructure() > 0;
  if (!structure && !panel_.MatrixViewChecked()) {
    panel_.RefreshView();
    return;
  }
  // Declined (or failed) for a tree: the hidden combo must not keep a choice
  // that was not made, or the next "The Vines" would convert at once.
  if (!ConvertDependenceStructure(index + 1) && !IsVineOrMatrixType(GetDependenceType(nullptr)) &&
      shownBefore >= 0) {
    panel_.SetVinesTypeIndex(shownBefore);
    SetMatrixView(shownBefore == 0);
    matrixViewGuard_ = false;
  }
}

void TStructureConversion::ShowMatrixCheckBoxClick() {
  // The guard swallows the one click that SetMatrixView caused.
  if (matrixViewGuard_) {
    matrixViewGuard_ = false;
    return;
  }
  if (panel_.MatrixViewChecked()) {
    ConvertDependenceStructure(DepCorrelationMatrix);
  } else {
    // The vine that was swapped out comes back, whatever the combo shows.
    const int saved = SwappedType(wb_.StructureSwapState);
    ConvertDependenceStructure(IsVineType(saved) ? saved : panel_.VinesTypeIndex() + 1);
  }
}

void TStructureConversion::butVineTranscendClick() {
  IDependenceTree& tree = wb_.Ui().DependenceTree();
  std::vector<TTreeItem> items = tree.Items();
  const int n = static_cast<int>(items.size());
  // Fewer than three tree items leaves everything unchanged.
  if (n < 3) return;
  wb_.Undo.ClearHistory();
  // Tree items are reparented only when the vine has no level yet.
  if (Vine_IsTranscended() < 1) ReparentTreeItems(wb_);
  Vine_InitVineLevels(2);
  matrixViewGuard_ = false;
  const int type = GetDependenceType(nullptr);
  if (type == DepCanonicalVine)
    Vine_SetCorrValue(tree.ItemNode(items.back()), n - 1, 0);
  else if (type == DepDVine)
    Vine_SetCorrValue(tree.ItemNode(items[1]), n - 1, 0);
  else if (type == DepUserVine)
    wb_.Ui().RebuildUserVineLevels();
  SetModified(wb_, true);
  panel_.RefreshView();
  wb_.Ui().RepaintVineView();
}

void TStructureConversion::butVineEraseClick() {
  const int type = GetDependenceType(nullptr);
  if (!IsVineOrMatrixType(type)) return;
  const bool matrix = type == DepCorrelationMatrix;
  // A vine transcended more than once loses only its higher levels (truncation and
  // reinitialization at 1); otherwise everything goes (at 0).
  const bool higherOnly = !matrix && Vine_IsTranscended() > 1;
  const char* what = matrix       ? "the current matrix?"
                     : higherOnly ? "transended levels?"
                                  : "initial vine structure?";
  if (wb_.Prompt().Ask(TMessageKind::Confirmation,
                       std::string("Are you sure you want to delete the ") + what,
                       BtnYesNo) != TAnswer::Yes)
    return;
  wb_.Undo.ClearHistory();
  TruncatePairingChoices(wb_, higherOnly ? 1 : 0);
  if (matrix) {
    // Erasing a matrix leaves an empty canonical vine.
    SetDependenceType(nullptr, DepCanonicalVine);
    panel_.SyncDependenceButtons();
  }
  Vine_InitVineLevels(higherOnly ? 1 : 0);
  ReleaseSavedStructure();
  wb_.StructureSwapState = TStructureSwap::None;
  if (!higherOnly) {
    void* root = GetCurrentDependenceStructureRoot();
    void* parent = root ? NodeParent(root) : nullptr;
    // A full erase also deletes a composite parent of the root and clears the root.
    if (parent && IsCompositeNode(parent)) {
      Delete_TSMObject(parent);
      SetCurrentDependenceStructureRoot(nullptr, nullptr);
    }
  }
  SetModified(wb_, true);
  panel_.RefreshView();
  wb_.Ui().RepaintVineView();
  panel_.DescribeSelection();
  panel_.UpdateVineButtons();
}

void TStructureConversion::AddNewVineButtonClick() {
  // Dropping the saved structure means no later conversion can swap it back in.
  ReleaseSavedStructure();
  wb_.StructureSwapState = TStructureSwap::None;
  panel_.RefreshView();
  panel_.UpdateVineButtons();
}

}  // namespace tesmira::wb
