// The workbench-wide state that the main window, the file commands, the undo
// items and the model helpers share, with the services of the windows. It
// holds the undo history, which reaches it through IUndoOwner only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dialog_folders.h"
#include "services.h"
#include "undo.h"

namespace tesmira::wb {

// Kinds of the open file, as the file probe reports them.
enum TFileKind {
  FileKindNone = 0,
  FileKindLegacyUnreadable = 1,
  FileKindModelFile = 2,
  FileKindOutputFile = 3,
  FileKindSampleFile = 4,
  FileKindLegacyModel = 5,
};

// The dependence structure the engine keeps aside while a converted form of
// it is current (MatchAndSwapDepStructures swaps the two back,
// ReleaseSavedStructure drops the kept one), by the kept structure's type:
// the values are the dependence types' (DepCorrelationMatrix .. DepUserVine).
enum class TStructureSwap : int {
  None = 0,           // nothing is kept aside
  Matrix = 1,         // a correlation matrix (converted to a vine; for a run, to canonical vines)
  CanonicalVine = 2,  // a canonical vine (converted to a D-vine or a matrix)
  DVine = 3,          // a D-vine (converted to a matrix or a canonical vine, also for a run)
  UserVine = 4,       // a user-defined vine (swapped out for the structure kept before it)
};
// The swap state that keeps a structure of dependence type `type` (a tree: none).
constexpr TStructureSwap SwapOfType(int type) { return static_cast<TStructureSwap>(type); }
// The dependence type of the structure kept aside (0 when none).
constexpr int SwappedType(TStructureSwap swap) { return static_cast<int>(swap); }
// Whether the structure kept aside is a vine (canonical, D- or user-defined).
constexpr bool KeepsVine(TStructureSwap swap) {
  return swap >= TStructureSwap::CanonicalVine && swap <= TStructureSwap::UserVine;
}

class TSavedDescriptions;

// A list's sort state: the sort column (-1 none), its direction and the
// objects in the order from before the first sort, each by its identity
// (ObjectIdentity, list_order.h), never by its address.
struct TListSortState {
  int Column = -1;
  bool Ascending = true;
  std::vector<std::string> NaturalOrder;
};

// One choice made while building a user-defined vine: for a node of a vine
// level that could be paired in several ways, the partner picked. The
// choices are changed through pairing_choices.h, each change an undo step.
struct TPairingChoice {
  int32_t level = 0;
  int32_t node = 0;    // 1-based number of the node within the level
  int32_t choice = 0;  // the partner picked
  bool operator==(const TPairingChoice&) const = default;
};

using TPairingChoices = std::vector<TPairingChoice>;

class TWorkbench;

// The workbench as the window hands it to its panels: the open model's
// state, the prompt, the chooser and the undo history, and the whole
// workbench for the core's commands, which take it (the conversion). It has
// no face of the window: the core's commands call that (TWorkbench::Ui()),
// a panel asks the roles it is handed. Only TWorkbench derives from it, so
// every one is a TWorkbench's part, which the conversion relies on.
class TPanelWorkbench {
 public:
  TPanelWorkbench(const TPanelWorkbench&) = delete;
  TPanelWorkbench& operator=(const TPanelWorkbench&) = delete;

  IPrompt& Prompt() { return prompt_; }
  // The windows' chooser, starting where the user works (TDialogFolders).
  IFileChooser& Chooser() { return chooser_; }
  const std::string& LastDialogFolder() const { return chooser_.LastFolder(); }

  std::string CurrentFileName;  // full path of the model file; empty for a new model
  bool Modified = false;
  bool FileOpen = false;
  int CurrentFileKind = FileKindNone;
  // The model was opened from a file with objects that could not be read:
  // the model is not a copy of the file, and saving over the file asks first.
  bool CurrentFileDamaged = false;
  bool ReportAvailable = false;
  // While set, the next press in the variable list shows the pressed item
  // instead of starting a drag.
  bool PendingListClick = false;
  TStructureSwap StructureSwapState = TStructureSwap::None;
  int NodeOrderCounter = 0;
  // Called after every successful model write with the file name (the
  // ZoziVor graph's layout writer); false reports a failed write, with why
  // telling the reason.
  std::function<bool(const std::string& fileName, std::string& why)> AfterSaveHook;

  // The descriptions saved around a simulation while its dialog is shown.
  const TSavedDescriptions* ShownDescriptions = nullptr;
  // The sort states of the variable list [0] and the formula list [1]; they
  // belong to the model shown: a new or opened model starts unsorted.
  std::array<TListSortState, 2> ListSort{};
  TUndo Undo;
  TPairingChoices PairingChoices;
  // While an undo group applies, the view refreshes its items ask for
  // through UpdateViewOnce gather here and run once after the last item.
  bool HoldingViews = false;
  unsigned HeldViews = 0;

  // The whole workbench, for the core's commands.
  operator TWorkbench&();
  operator const TWorkbench&() const;

 protected:
  TPanelWorkbench(IPrompt& prompt, IFileChooser& chooser, IUndoOwner* undoOwner)
      : Undo(undoOwner), prompt_(prompt), chooser_(chooser, [this] { return CurrentFileName; }) {}
  ~TPanelWorkbench() = default;

 private:
  IPrompt& prompt_;
  TDialogFolders chooser_;
};

class TWorkbench final : private IUndoOwner, public TPanelWorkbench {
 public:
  TWorkbench(IPrompt& prompt, IFileChooser& chooser, IWorkbenchUi& ui)
      : TPanelWorkbench(prompt, chooser, this), ui_(ui) {}
  ~TWorkbench() override = default;

  // The window's face, which the core's commands call.
  IWorkbenchUi& Ui() { return ui_; }

 private:
  void UndoStarting() override;
  bool ApplyUndoGroup(TUndoItems& group, bool undo) override;
  void UndoApplied() override;

  IWorkbenchUi& ui_;
};

inline TPanelWorkbench::operator TWorkbench&() { return static_cast<TWorkbench&>(*this); }
inline TPanelWorkbench::operator const TWorkbench&() const {
  return static_cast<const TWorkbench&>(*this);
}

// The view refresh of mask: at once, or, while an undo group applies, once
// for the whole group (one refresh of the lists for a batch of a thousand).
void UpdateViewOnce(TWorkbench& wb, unsigned mask);

// Marks the model changed or saved. With an output or sample file open it
// only clears the modified flag; a change clears the report flag. force has
// no effect.
void SetModified(TWorkbench& wb, bool modified, bool force = false);

// Shows the engine's warning that no more random variables fit through the
// workbench's prompt (the engine itself shows no boxes).
void InstallOverflowWarning(TWorkbench& wb);
void RemoveOverflowWarning();

}  // namespace tesmira::wb
