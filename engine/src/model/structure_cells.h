// Where the values of correlation matrices and vines live in their nodes:
// positions of a structure's members, matrix cells, reading and writing a
// slot in either node layout, and the values a structure keeps per pair when
// one of its members goes.
#pragma once

#include <vector>

namespace tesmira {

inline constexpr int TopSlot = 512;

// Number of linked nodes in the structure headed by root.
int LinkedNodesInStructure(int root);

// Positions 1..n of the structure headed by root, n the number of linked nodes
// in it: the root's (c-1)-th child when the root has that many children (a
// star), else the node reached by following the first child c-1 times (a
// chain); entries 0 where a position is empty.
std::vector<int> NodesByPosition(int root, int n);

// Matrix positions of every node 0..count (index 0 unused) under root: the
// place on the chain of first children, else the node's table index.
std::vector<int> MatrixPositions(int root);
// The holding node and slot of the matrix cell of nodes a and b at matrix
// positions pa and pb; false when the cell cannot be addressed.
bool MatrixCellAt(int a, int pa, int b, int pb, int& holder, int& slot);

// Slot s (1..512) of node i, as a correlation (V1 codes decoded).
double ReadSlot(int i, int s);
// Stores x in slot s of node i (V1: its int16 code); true when the slot did
// not already hold x (V2: the stored single compared with x as a double;
// V1: the stored code compared with the code of x).
bool WriteSlot(int i, int s, double x);
// Raw slot access for edge values: V1 the int16, V2 the single.
double ReadRawSlot(int i, int s);
void WriteRawSlot(int i, int s, double raw);

// The values of a correlation matrix, D-vine or canonical vine, each with the
// pair it belongs to (its two members and, in a vine, the members it is
// conditioned on). Matrix cells and vine slots are addressed by position and
// child count, so a structure that loses a member takes its values out first
// and puts them back by pair: a pair that still exists keeps its value, a
// pair new to the structure starts not set.
struct TStructureValues {
  struct TPairValue {
    std::vector<const void*> pair;  // the two members, then the conditioning set, each sorted
    double value = 0.0;
  };
  int type = 0;  // 0: nothing taken
  std::vector<TPairValue> values;
};

// The head of the matrix or vine that node i belongs to: up its parents to
// the node without one, below a composite node, or (a matrix) below a tree
// node.
int StructureHeadOf(int i);
// Whether node i heads a correlation matrix with members.
bool IsMatrixHead(int i);

// The values of the structure that node i belongs to (type 0 when it is no
// member of a matrix, D-vine or canonical vine with members).
TStructureValues TakeStructureValues(int i);
// Writes the values back into the structure headed by root.
void PutStructureValues(const TStructureValues& kept, int root);

}  // namespace tesmira
