// Where the values of correlation matrices and vines live in the dependence
// nodes: positions of a structure's nodes, vine slots, matrix cells, reading
// and writing a slot in either node layout, and the last-error text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "model/structure_cells.h"

namespace tesmira {

// ---- last-error text ------------------------------------------------------------
void ClearVineError();
void SetVineError(std::string_view text);
const std::string& VineError();

inline constexpr std::string_view MsgNoMemory = "Not enough memory to allocate conversion matrix. ";
inline constexpr std::string_view MsgNotMatrix =
    "The input structure is not a correlation matrix. ";
inline constexpr std::string_view MsgEmptyCells =
    "The input correlation matrix contains empty or invalid data cells. ";
inline constexpr std::string_view MsgNotPositiveDefinite =
    "The correlation matrix is found to be NOT positive definite. ";
inline constexpr std::string_view MsgNotVine = "The input structure is not a valid vine. ";

// ---- markers --------------------------------------------------------------------
// Slot values are singles (or int16 codes), so the markers compare with a tolerance.
bool IsCorrNotSet(double x);
bool IsCorrUnavailable(double x);

// ---- structures -----------------------------------------------------------------

// The nodes an initialisation touches: the current root and every node below
// it, or every node of the model when there is no current root or it has no
// children. In node-index order.
std::vector<int> CurrentStructureMembers();

// The roots to work on: the given root, or (given 0) every structure root of
// the model whose dependence type is type, in the order of the structure scan.
std::vector<int> StructureRootsOfType(int given, int type);

// The structure headed by root holds every linked member at a position of
// its own and at a matrix cell position of its own (correlation_matrix.cpp):
// false for a star whose members' table indexes meet the root's chain.
bool InMatrixForm(int root);

// The rank correlations of the cells of the matrix headed by root (n x n by
// position, 1 on the diagonal), read without changing anything; false for
// fewer than two members, a matrix not in matrix form or an empty or
// invalid cell. The copula solve's key: every caller reads the cells here.
bool MatrixRankCells(int root, std::vector<std::vector<double>>& rank);

// Sets every value slot after the child list of the given nodes to
// CorrNotSet (old design: the code -1), the state of a new matrix.
void MarkMatrixCellsNotSet(const std::vector<int>& members);

// The current structure is a vine (its root is a vine or a composite node).
bool CurrentIsVine();
// The current structure is a correlation matrix.
bool CurrentIsMatrix();

// ---- slots ------------------------------------------------------------------------

// Vine slot of (node, level), 0 when not addressable.
int VineSlot(int node, int level);
// Matrix cell of two different nodes: the holding node and slot; false when
// the cell cannot be addressed.
bool MatrixCell(int a, int b, int& holder, int& slot);
// (MatrixCellAt does the same with the nodes' matrix positions already known.)

}  // namespace tesmira
