// Dependence nodes and structures in the store, the current structure,
// structure names and saved structures.
//
// A node argument is a pointer to one of the store's node records (a
// TDepNodeV2* or a TDepNodeV1* by the design flag) or NULL ("none"); a
// pointer that is not in the node table fails quietly with the neutral result.
#pragma once

#include <stdbool.h>
#include <stdint.h>

#include "tesmira/api.h"
#include "tesmira/records.h"

#ifdef __cplusplus
extern "C" {
#endif

// 256-bit set: bit (type AND 255) for every structure type of the model.
typedef struct TDependenceTypeSet {
  uint8_t bits[32];
} TDependenceTypeSet;

#ifdef __cplusplus
}  // extern "C"
TESMIRA_RAW_RECORD(TDependenceTypeSet);
static_assert(sizeof(TDependenceTypeSet) == 32);
#endif

// Process_dep_node operations.
enum {
  DepNodeAttach = 0,
  DepNodeDetach = 1,
  DepNodeCount = 2,
  DepNodeChild = 3,
  DepNodeParent = 4,
  DepNodeRoot = 5,
  DepNodeIsParent = 6,
  DepNodeIsChild = 7
};

// ---- nodes, links, types ----------------------------------------------------

// Adds a node (a copy of record, or a blank node for NULL) as the last one;
// in merge mode its parent and child indexes are shifted by the node count
// at the time merge mode began. The node's 1-based index with *out (may be
// NULL) the engine's node; 0 when there is no model, the table is full or
// memory is exhausted. *size (may be NULL) := 6720 or 1108 by the design flag.
TESMIRA_API int32_t Create_dep_node(const void* record, void** out, int32_t* size);
// Copies record over the node of the same variable name (the record may be
// the engine's own) and renames it to newName when given; with TDepNodeV1
// nodes the children's parent names follow. The node's index with *out the
// node; 0 when no node has the record's name; minus the index of the object
// that already holds newName.
TESMIRA_API int32_t Update_dep_node(const void* record, void** out, const char* newName);
// Deletes a node and frees it: its children move to its parent, a matrix
// loses its row and column, later indexes move down by one. The index it
// had; 0 when it is not one of the store's nodes. (With TDepNodeV1 nodes a
// vine or matrix head below a tree node is only cut loose and kept.)
TESMIRA_API int32_t Delete_dep_node(void* node);
// Moves a TDepNodeV2 node to place index (1-based) of the node table; the
// nodes between move up or down by one, links and matrix cells follow. The
// new index; 0 for an unknown node, a place outside the table or TDepNodeV1.
TESMIRA_API int32_t Move_dep_node(void* node, int32_t index);
// The node of index (1-based; 0 with a name looks the name up as Node_exists
// does; a negative index counts from the end); NULL when there is none.
TESMIRA_API void* Fetch_dep_node(int32_t index, const char* name);
// One DepNode* operation on a node; *inoutNode and *inoutInt (either may be
// NULL) carry its other node and number:
//   DepNodeAttach: makes node a child of *inoutNode at position *inoutInt
//     (0: last); false when that would close a loop or the list is full;
//   DepNodeDetach: cuts node from its parent, which it returns;
//   DepNodeCount: *inoutInt := the number of children;
//   DepNodeChild: *inoutNode := child *inoutInt (1-based), false if none;
//   DepNodeParent, DepNodeRoot: the parent or the structure's root into
//     *inoutNode and its index into *inoutInt; DepNodeParent false for none;
//   DepNodeIsParent, DepNodeIsChild: whether *inoutNode is node's parent,
//     or its child.
// False also when node is not one of the store's nodes.
TESMIRA_API bool Process_dep_node(void* node, void** inoutNode, int32_t* inoutInt,
                                  int32_t operation);
// Makes the structures consistent with the variables: deletes nodes that
// have no reason to exist, gives every variable a node, rebuilds the child
// lists from the parent indexes (design 2) and cuts links that close a
// loop. The number of nodes added, deleted or changed.
TESMIRA_API int32_t Update_dep_structure(void);

// The dependence type (Dep*) of node, or with NULL of the current structure.
TESMIRA_API int32_t GetDependenceType(void* node);
// Sets dependence type 0..4 on the structure of node (NULL: the current
// one) and, when that is the current structure, as the current type; a
// TDepNodeV1 structure also changes copulas the new type cannot take. 1
// done, 0 without a model, -1 for another type (DepLatentNode is set on the
// one design-2 node and still gives -1).
TESMIRA_API int32_t SetDependenceType(void* node, int32_t type);
// The copula (Copula*, 0..12) of node; with NULL that of the first node of
// a tree, vine or matrix; 0 when there is none.
TESMIRA_API int32_t GetBivariateType(void* node);
// Sets copula 0..12 on node (-1 when it is not a tree, vine or matrix node)
// or, with NULL, on every such node (1, or 0 for a model without nodes);
// -1 for another code.
TESMIRA_API int32_t SetBivariateType(void* node, int32_t copula);
// The rank correlation of node with its parent; 0 for an unknown node.
TESMIRA_API double Get_node_correlation_with_parent(void* node);
// Sets the rank correlation of node with its parent; false for an unknown node.
TESMIRA_API bool Set_node_correlation_with_parent(void* node, float value);
// out: >= 256 bytes, the node's variable name (empty for none).
TESMIRA_API void GetDepNodeName(void* node, char* out);
// Sets the node's variable name (cut to 32 characters); an unknown node is
// left alone. No clash is checked: Update_dep_node renames with the check.
TESMIRA_API void SetDepNodeName(void* node, const char* name);
// Stores the drawing order stamp of a design-2 node; false for a TDepNodeV1
// or an unknown node.
TESMIRA_API bool SetDepNodeOrder(void* node, int16_t order);
// Whether node (NULL: the current root) is of a vine type (the current root
// also when composite).
TESMIRA_API bool IsVine(void* node);
// As IsVine, with correlation matrices counted too.
TESMIRA_API bool IsVineOrMatrix(void* node);
// Whether node (NULL: the current root) is a composite node.
TESMIRA_API bool IsCompositeNode(void* node);
// Whether node is a latent node (false for NULL or an unknown node).
TESMIRA_API bool IsLatentNode(void* node);
// Fills out with the set of the dependence types of the model's structures.
TESMIRA_API void GetModelDependenceTypes(TDependenceTypeSet* out);
// Whether value fits the current structure (trees [-1, 1], vines and
// matrices (-1, 1) as their nodes keep it, a single), and in a tree or vine
// the reach of its copula (Frank's ends at |r| = 0.98696; a tree also takes
// -1 and 1); message: >= 256 bytes, the reason, empty when accepted.
TESMIRA_API bool CheckDepValue(char* message, double value);
// Whether every value of the tree or vine headed by root (NULL: the current
// structure) lies within the reach of copula (-1: each node's own), as
// CheckDepValue takes it; a correlation matrix is solved for its copula
// instead (CMatrix_VerifyForCopula) and passes. message: NULL or >= 256
// bytes, the sentence naming the first value past the reach (UTF-8 dash
// between the pair's names), empty when none is.
TESMIRA_API bool CheckCopulaReach(void* root, int32_t copula, char* message);
// Merge mode on: nodes created from records (a merged file's) have their
// indexes shifted past the nodes present now. Off: no shift.
TESMIRA_API void SetMergeMode(bool on);
// The workbench's choice, kept by the engine, of showing vines hung below
// tree nodes in the tree view.
TESMIRA_API bool GetExposedVinesInTrees(void);
// Sets the choice GetExposedVinesInTrees returns.
TESMIRA_API void SetExposedVinesInTrees(bool flag);
// The engine's OldDiagonalBandMode flag, set by the simulation dialog.
TESMIRA_API void SetOldDiagonalBandMode(bool on);
// The flag SetOldDiagonalBandMode sets (false at start).
TESMIRA_API bool GetOldDiagonalBandMode(void);
// Titles of dependence types -3..4 and copula types 0..12 (out >= 256 bytes;
// empty outside the range; result false there).
TESMIRA_API bool GetDependenceTypeTitle(int32_t type, char* out);
// See GetDependenceTypeTitle.
TESMIRA_API bool GetCopulaTitle(int32_t copula, char* out);

// ---- current structure, names, saved structure ------------------------------

// Makes node's structure (or, with NULL, the structure of that name) the
// current one; NULL and an empty name clear it. Returns the previous
// current root.
TESMIRA_API void* SetCurrentDependenceStructureRoot(void* node, const char* name);
// The current structure's root node; NULL when none is current.
TESMIRA_API void* GetCurrentDependenceStructureRoot(void);
// Walks the model's structures: makes the next one after the last returned
// current (from the first again after the last) and returns its root; NULL
// when the model has none.
TESMIRA_API void* GetNextDepStructure(void);
// The number of nodes linked into the current structure (0 when none is current).
TESMIRA_API int32_t GetNumberOfNodesInStructure(void);
// Whether node is linked into the current structure.
TESMIRA_API bool ThisNodeInStructure(void* node);
// typeText, copulaText: >= 256 bytes each. 1, or 0 for an unknown type.
TESMIRA_API int32_t GetDependenceStrings(void* node, char* typeText, char* copulaText);
// Exchanges the structures with the copy saved before the last conversion
// (undoing it, or redoing it when called again) and sets type on the
// current structure; false when there is no saved copy or it no longer fits
// the nodes.
TESMIRA_API bool MatchAndSwapDepStructures(int32_t type);
// Frees the saved copy of the structures.
TESMIRA_API void ReleaseSavedStructure(void);
