// How far each copula family follows a rank correlation, and the one check
// of the values of trees and vines against it. The reach is a property of
// the family's row (TCopulaFamily::reach): Frank's conditional inverse turns
// into the comonotone copula once its parameter passes the cut-off, so a
// value past |r| = 0.98696 would be sampled as 1; every other family
// follows the whole interval. The correlation entry (CheckDepValue), the
// copula choice (CheckCopulaReach), the run's sampling plan and the solve
// of the matrices' canonical vines (SolverLimit) all ask CopulaReach.
#pragma once

#include <string>
#include <vector>

namespace tesmira {

// The largest |r| the copula's h and inverse follow; 1 for a code outside 0..12.
double CopulaReach(int copula);
// Whether an arc of the copula takes the value r: |r| within the reach, or
// r exactly -1 or 1, where every family's inverse is the countermonotone or
// comonotone copula (a vine refuses those ends for reasons of its own).
bool WithinCopulaReach(int copula, double r);

// "a–b" or "a–b | c, d": the pair of the members at the 1-based positions a
// and b of nodes given those at given.
std::string PairLabel(const std::vector<int>& nodes, int a, int b, const std::vector<int>& given);

// The first value of the tree or vine headed by root that lies past the
// reach of its copula: copula for every arc (-1: each tree node's own; a
// vine's is its root's), as a sentence naming the pair, the structure, the
// value and the copula's reach; empty when every value lies within it. The
// cells of a correlation matrix are reached by its solve instead: empty.
std::string ValuePastReach(int root, int copula);

}  // namespace tesmira
