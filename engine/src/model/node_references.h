// Node references in blocks of node records that leave the store.
//
// In the store a node names its parent and its children by node-table index.
// In a block of node records (a model file, a linked file, a legacy
// dependence file) they are places among the block's nodes, counted from 1 in
// the order of the block: a block keeps its links whatever nodes were left out
// of it and wherever it is read in, after whatever nodes the store holds. The
// cells of a correlation matrix whose nodes are off the chain of first
// children are addressed by the same numbers, so they move with them.
#pragma once

#include <functional>
#include <vector>

namespace tesmira {

// Copies of the records of the nodes `written` (table indexes, in the order
// of the block) with their references turned into places in that list. A
// reference to a node not in the list is dropped: the parent becomes none, a
// child leaves the list and the node's values after the list move with it.
// When that order would leave a matrix cell without an address, the members
// that take their chain's places go to the end of `written`, or failing
// that, the nodes on the matrices' chains of first children go first.
std::vector<std::vector<unsigned char>> NodeRecordsForBlock(std::vector<int>& written);

// After nodes were created from a block's records, the block's k-th node
// (k = 1..n) at table index at[k], 0 when it was not created: turns the
// references of the created nodes, which are places in the block, into table
// indexes, dropping those to nodes that were not created. A block written
// before places were used holds the table indexes of the store it came from,
// from which free nodes were left out; it shows by parent and child
// references that contradict each other, and is read by the order of those
// indexes when that gives links that agree. lostTypes[k], when given, is
// the structure type of the block's k-th node that was not created: a vine
// that loses a member that way, and what hung below such a member of a
// matrix or vine, are left as free nodes.
void ResolveBlockNodeReferences(const std::vector<int>& at, const std::vector<int>& lostTypes = {});

// Whether two members of the matrix headed by root claim one matrix
// position: a member off the chain of first children whose table index a
// place on the chain takes.
bool MatrixPlacesClash(int root);
// Moves the nodes on the chain of first children of the matrix headed by
// root to the front of the table (places 1, 2, ...); links follow, the cells
// that matrices address by number do not (the caller keeps them by pair).
void MoveMatrixChainToFront(int root);

// The heads of the correlation matrices that node i takes no part in.
std::vector<void*> MatricesWithout(int i);
// After node `removed` left the table and the nodes after it moved down by
// one: the cells of the matrices headed by `roots` move to the places that
// their nodes' new numbers give them.
void RenumberMatrixCells(const std::vector<void*>& roots, int removed);

// Where cell (a, b) of a correlation matrix lives: a and b are table
// indexes, pa and pb their matrix positions (the place on the chain of first
// children from the root, else the node's number). number(i) is a node's
// number, nodeOf(n) the table index of number n (0 for none), childCount(i)
// a node's child count. holder is a table index, slot 1..512; false when the
// cell cannot be addressed.
struct MatrixNumbering {
  std::function<int(int)> number;
  std::function<int(int)> nodeOf;
  std::function<int(int)> childCount;
};
bool MatrixCellPlace(int a, int pa, int b, int pb, const MatrixNumbering& numbering, int& holder,
                     int& slot);
// The numbering by table index.
const MatrixNumbering& TableNumbering();

}  // namespace tesmira
