// Small questions and changes about the model that the windows share: the
// model type, unique names, the file names of file-based
// distributions, formula references, and the indices and captions of
// dependence nodes. They keep no state; they read and write the engine's
// model through its interface. Names and captions are code page 437 texts,
// as the engine keeps them.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "ascii_text.h"
#include "number_format.h"
#include "services.h"
#include "tesmira/records.h"
#include "tesmira/short_string.h"

namespace tesmira::wb {

class TWorkbench;

class EWorkbenchError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Which file a link means and in what state it is (TsmLinkMissing,
// TsmLinkPresent, TsmLinkUnreadable; -1 when there is no such link), as
// the engine answers it for Open (GetLinkedFileState): every reader of a
// link asks here and decides nowhere else where its file is. Stored is the
// name the link table keeps, Path the file Open reads for it (absolute,
// the engine's bytes), empty when it is missing. With kind 0 of link n,
// otherwise of the link object n of that kind comes from.
struct TLinkFile {
  int State = -1;
  std::string Stored;
  std::string Path;
  // The file to show and to open: Path when found, else the stored name.
  const std::string& Shown() const { return Path.empty() ? Stored : Path; }
};
TLinkFile LinkFile(int n, int kind = 0);

// Objects of a linked file belong to that file: the editors leave them as
// they are. The file (without folder, UTF-8) that the object comes from,
// empty for the model's own: a variable (kind 1) or formula (6) by its row
// (0-based); a dependence node when it or a node above it comes from one.
std::string LinkedFileOfRow(int kind, int row);
std::string LinkedFileOfNode(void* node);
// When the object comes from a linked file, says that it is read-only there
// and answers true: the caller changes nothing.
bool RefuseLinkedRow(TWorkbench& wb, int kind, int row);
bool RefuseLinkedNode(TWorkbench& wb, void* node);

// The five display settings as the engine keeps them for the model files.
TDisplaySettings CurrentDisplaySettings();
void SetCurrentDisplaySettings(const TDisplaySettings& settings);

// Numbers and correlations in the formats of the engine's display settings.
std::string FormatNumber(double value);
// A value never set (CorrNotSet) gives an empty text.
std::string FormatCorrelation(double value);

// Model type of the open model's file header: 1 FAULT TREE, 2 FORMULA, 3 ZOZIVOR.
int GetHeaderModelType();
void SetHeaderModelType(int type);

// The first random variable reads a sample file (type 12): 1, else -1.
int FirstSampleFileVariable();
bool IsSampleInputModel();

// The name of a model object of the kind as the directory gives it (a
// formula never named: the name the directory shows for it).
std::string ObjectName(int kind, const void* object);

// Kind 1: the position of the variable of that name among the variables;
// another kind raises EWorkbenchError "tsmName2Idx for unknown DT".
int VariableIndexByName(int kind, const std::string& name);
// A name no variable, formula or node has: the name's trailing number
// counted up (from 1 without one); an empty name starts from "V0" (kind 1) or
// "LATENT0" (kind 7).
std::string UniqueObjectName(const std::string& name, int kind);

bool IsFileBasedDistribution(int distType);
std::string GetDistributionFileName(const TExtendedRandomVariable& rv);
std::string GetProbabilityFileName(const TExtendedRandomVariable& rv);
// Stores the name, cut to the field: 253 characters for type 11, 126 otherwise.
void SetDistributionFileName(TExtendedRandomVariable& rv, const std::string& name);
// Linked variables' distribution files expanded against their linked file's folder.
void ResolveLinkedDistributionFiles(const TWorkbench& wb);
// The linked variable's (1-based index) distribution file made relative to the model file.
void RelativizeDistributionFile(const TWorkbench& wb, int index);
void RelativizeAllDistributionFiles(const TWorkbench& wb);

// The 1-based index of the formula named reference (searching from the last),
// or of a nameless formula shown as " " + text + description, in which case
// reference becomes that formula's name; 0 when none.
int ResolveFormulaReference(std::string& reference);
// One formula text a rename rewrote: the formula's 1-based position and
// name, its text before and after.
struct TFormulaTextChange {
  int Position = 0;
  std::string Name, Before, After;
};
// Rewrites the references to oldName in every formula but skipIndex; returns
// the message that names the formulas updated and those not updated (UTF-8),
// or an empty text. changes (may be null) receives every text rewritten, so
// that an undo gives back the texts as they were.
std::string RenameReferences(int skipIndex, const std::string& oldName, const std::string& newName,
                             std::vector<TFormulaTextChange>* changes = nullptr);
// Puts the texts back as they were before (or after) the rename; a formula
// is found at its position under its name, else by its name.
void RestoreFormulaTexts(const std::vector<TFormulaTextChange>& changes, bool before);

// Display index of a node whose name is not a variable's: the number of
// variables + 1 + such nodes before it; -1 when the node is not in the model.
int ExtraNodeIndex(void* node);
void* NthExtraNode(int n);
std::string DependenceNodeCaption(TWorkbench& wb, void* node, bool withCorrelation, bool withIndex);
// The tree item's text (UTF-8): the display name, prefixed with "(r) " for a
// node that has a parent.
std::string DepItemText(void* node, bool vineMode);
// A new dependence node object of that name (cut to 32 characters), or null.
void* CreateNamedDependenceNode(const std::string& name);
bool IsLatent(void* node);
// 1-based position of the node's first item in the tree's flat order; 0 when none.
int TreeIndexOfNode(IDependenceTree& tree, void* node);
// Moves the tree items of the current structure under their model parents'
// items, then attaches every item's node to its parent item's node.
void ReparentTreeItems(TWorkbench& wb);

// A cell of the correlation grid (one header row and column).
struct TGridRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
};
// Walks the upper triangle of the matrix of the given nodes: false at the
// first empty cell (wantEmpty false) or the first set cell (wantEmpty true),
// stored in cell when given; true when no such cell exists.
bool CheckMatrixCells(const std::vector<void*>& nodes, bool wantEmpty, TGridRect* cell = nullptr);

}  // namespace tesmira::wb
