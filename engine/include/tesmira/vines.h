// Correlation matrices and vines stored in the dependence nodes, and the
// conversion between rank and product-moment correlations.
//
// A node argument is a pointer to one of the store's node records (a
// TDepNodeV2* or a TDepNodeV1* by the design flag). Every operation works on
// the current dependence structure (SetCurrentDependenceStructureRoot).
// Failures are reported by the result and leave one engine-wide last-error
// text, read with Vine_RetrieveErrorMessage.
#pragma once

#include <stdbool.h>
#include <stdint.h>

#include "tesmira/api.h"
#include "tesmira/records.h"

#ifdef __cplusplus
extern "C" {
#endif

// Progress of a vine or matrix conversion: percent of the work done (of
// total, 100); returning false asks the conversion to stop.
typedef bool (*TVineProgressCallback)(int16_t percent, int32_t total);

#ifdef __cplusplus
}  // extern "C"
#endif

// ---- rank and product-moment correlation ---------------------------------

// Table lookup between a rank correlation and the product-moment value
// (rankToProduct true) or back (false). Values outside [-1, 1] come back
// unchanged.
TESMIRA_API double Vine_Rank2prod_corr(bool rankToProduct, double x);

// ---- correlation matrices ---------------------------------------------------

// Current dependence type 1 only: rebuilds the store's structures and marks
// every cell of the matrix nodes as not set.
TESMIRA_API bool CMatrix_Initialize(void);
// Checks the current matrix (or every matrix of the model) for empty cells and
// positive definiteness; with convert, rebuilds each as a canonical vine.
TESMIRA_API bool CMatrix_Verify(bool convert);
// CMatrix_Verify that also holds each matrix of another copula than the
// normal one to its cells: its canonical vine is solved for the copula (so
// that, converted, every pair reaches its cell's rank correlation, the
// first tree's pairs as the solve found them). 1: every matrix verified (and
// with convert rewritten); 0: a failure of CMatrix_Verify; 2: every matrix
// verified but the copulas of some cannot have cells (nothing is
// converted; CMatrix_GetRefusedMatrix and CMatrix_GetRefusedCell give the
// matrices, their copulas and the cells, for the caller to word). A copula
// that is not solved for a matrix (minimum information) has none of its
// cells, at any size. With normalInstead such a matrix is checked and
// converted with the normal copula instead (its saved copy keeps the user's
// copula) and the result is 1. 3: as 2, but the normal copula does not
// reach the cells of some such matrix either (its matrix is not positive
// definite): the run cannot have them.
TESMIRA_API int32_t CMatrix_VerifyForCopula(bool convert, bool normalInstead);
// The results of CMatrix_VerifyForCopula by name.
enum {
  CopulaCheckFailed = 0,
  CopulaCheckVerified = 1,
  CopulaCheckUnreachable = 2,
  CopulaCheckNeitherReaches = 3
};
// Solves, into the engine's cache of solutions, the canonical vine of every
// correlation matrix of the model that CMatrix_VerifyForCopula would solve
// (another copula than the normal one, every cell set, positive definite)
// and whose solution is not cached yet, and has the cache keep the
// solutions of all of them, however many, so that the verification and
// the run that follow find them there. The callback (may be NULL) receives
// the percent done of all of them (of total 100), on the calling thread;
// false stops the solve soon, leaving the cache without the unfinished
// matrix. Reads the model and changes nothing in it, so it may run on a
// thread of its own while nothing changes the model. Results below.
TESMIRA_API int32_t CMatrix_SolveMatrixCopulas(TVineProgressCallback callback);
enum {
  CopulaSolveFailed = -1,  // the solve failed (out of memory): Vine_RetrieveErrorMessage says why
  CopulaSolveStopped = 0,  // the callback stopped it
  CopulaSolveDone = 1      // every matrix solved (or nothing to solve)
};
// CMatrix_SolveMatrixCopulas as callers first had it: 1 done (or nothing to
// solve), 0 stopped by the callback or failed (Vine_RetrieveErrorMessage
// then says why). New callers take CMatrix_SolveMatrixCopulas, which tells
// a failure from a stop.
TESMIRA_API int32_t CMatrix_SolveCopulas(TVineProgressCallback callback);
// The matrices the last CMatrix_VerifyForCopula refused (result 2 or 3), in
// the order it met them, and those whose cells' values the solve could find
// only less accurately (CellInaccurate cells alone; they do not refuse the
// run, so they may come with result 1).
TESMIRA_API int32_t CMatrix_CopulaRefusalCount(void);
// Refused matrix k (0-based): its root node, its copula type, the number of
// its refused cells, and whether the normal copula reaches its cells (its
// matrix is positive definite). Any out pointer may be NULL. False when
// there is no matrix k.
TESMIRA_API bool CMatrix_GetRefusedMatrix(int32_t k, void** root, int32_t* copula, int32_t* cells,
                                          bool* normalReaches);
// The last refusal of CMatrix_VerifyForCopula as one English text (empty
// when it refused nothing): for each refused matrix the cells its copula
// cannot have, at most six named, names as stored. Copies at most size - 1
// bytes and a terminating zero into text and returns the whole length, so
// (NULL, 0) asks for the length alone. The words are the engine's; callers
// that word their own take CMatrix_GetRefusedMatrix and
// CMatrix_GetRefusedCell.
TESMIRA_API int32_t CMatrix_GetCopulaRefusal(char* text, int32_t size);
// Refused cell c (0-based) of matrix k: the two members' nodes (the first
// the earlier in the matrix) and why (below). False when there is no such cell.
TESMIRA_API bool CMatrix_GetRefusedCell(int32_t k, int32_t c, void** a, void** b, int32_t* why);
enum {
  CellOutOfReach = 0,   // no pair value of the copula reaches the cell
  CellNotSolvable = 1,  // the copula is not solved for a matrix (every cell)
  CellInaccurate = 2    // the solve could not find the cell's value to 0.001 (it runs)
};
// 1.0 on the diagonal; CorrUnavailable when the cell cannot be addressed.
TESMIRA_API double CMatrix_GetCell(void* nodeA, void* nodeB);
// Stores x (-1 < x < 1) in an addressable cell off the diagonal.
TESMIRA_API bool CMatrix_SetCell(void* nodeA, void* nodeB, double x);
// Makes every other node a child of the current root (a star for a new matrix).
TESMIRA_API void AddAllNodesToStructure(void);

// ---- vines -------------------------------------------------------------------

// Clears the current vine: updates the structures, then unlinks its nodes
// and clears their values and levels. False, with the last-error text set,
// when the current structure is no vine.
TESMIRA_API bool Vine_InitVine(void);
// level 0 acts as Vine_InitVine; otherwise keeps only the first level levels.
TESMIRA_API bool Vine_InitVineLevels(int32_t level);
// -1 unless the current structure is a valid vine; else its highest level set.
TESMIRA_API int32_t Vine_IsTranscended(void);
// The same as Vine_IsTranscended.
TESMIRA_API int32_t Vine_MaxTranscended(void);
// Whether the current structure is a vine with consistent levels and every
// value set strictly inside (-1, 1).
TESMIRA_API bool Vine_VerifyVine(void);
// The (conditional) rank correlation of node's edge at level (1-based) of
// the current vine; CorrUnavailable when the node or level has no edge.
TESMIRA_API double Vine_GetCorrValue(void* node, int32_t level);
// Stores x (-1 < x < 1) at node's edge of level; level 1 also sets the
// node's correlation with its parent, and the node's highest level set rises
// to level. False for another x or when there is no such edge.
TESMIRA_API bool Vine_SetCorrValue(void* node, int32_t level, double x);
// The pairing choice a user-defined vine stores for node's edge at level
// (0..65535); -1 when there is none or the slot holds a correlation.
TESMIRA_API int32_t Vine_GetEdgeValue(void* node, int32_t level);
// Stores the pairing choice of Vine_GetEdgeValue; false when the slot
// holds a correlation or does not exist.
TESMIRA_API bool Vine_SetEdgeValue(void* node, int32_t level, int16_t value);
// out: >= 256 bytes, the last-error text (code page 437, as every text of
// the interface, model.h; names in it as stored).
TESMIRA_API void Vine_RetrieveErrorMessage(char* out);
// Clears the current structure, then counts the vines of the model that have
// at most one level.
TESMIRA_API int32_t Vine_CheckNotTranscended(void);

// ---- conversions ---------------------------------------------------------------
// Each works on the current structure, or on every structure of its source
// type when there is none; method 1..4 selects how partial correlations are
// evaluated (1 plain recursion, exponential in the node count; 2..4
// memoised; 0 means 3). The callback (may be NULL) receives the percent done
// and cancels by returning false; a cancelled or failed structure is left as
// it was. The structures are saved once before the first one is rewritten.

// A D-vine into a correlation matrix (or, with toCanonical, a canonical
// vine); 1 done, 0 failed or cancelled.
TESMIRA_API int32_t Vine_MorvikToCMatrix(TVineProgressCallback callback, int16_t method,
                                         bool toCanonical);
// A D-vine into a canonical vine: Vine_MorvikToCMatrix with toCanonical.
TESMIRA_API int32_t Vine_MorvikToCanonical(TVineProgressCallback callback, int16_t method);
// A correlation matrix into a D-vine; 1 done, 0 failed or cancelled.
TESMIRA_API int32_t CMatrix_toMorvik(TVineProgressCallback callback, int16_t method);
// A canonical vine into a correlation matrix (or, with toMorvik, a D-vine).
TESMIRA_API bool CanVine_toCMatrix(bool toMorvik, TVineProgressCallback callback, int16_t method);
