// A matrix or vine that loses a member keeps the value of every pair that
// remains (matrix cells and vine slots are addressed by position and child
// count, both of which the deletion changes); pairs new to each other start
// not set.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "vine_fixture.h"

namespace {

class MemberDeletion : public VineModelTest {
 protected:
  static void* X(int k) { return Fetch_dep_node(0, Name(k).c_str()); }
  static std::string Name(int k) {
    std::string name = "x";  // appended: GCC 12 at -O3 warns wrongly about "x" + string
    return name += std::to_string(k);
  }
  static void DeleteVariable(int k) {
    ASSERT_GT(
        Delete_extended_random_variable(Fetch_extended_random_variable(0, Name(k).c_str()), true),
        0);
  }
  static bool NotSet(double x) { return std::fabs(x - CorrNotSet) < 1e-9; }
  // A distinct value for the pair of variables a < b.
  static double PairValue(int a, int b) { return (a * 10 + b) / 100.0 * (a % 2 ? 1 : -1); }

  // Members x1..xn of type `type`: a star under x1 or a chain x1 - x2 - ...
  void Structure(int n, int type, bool chain) {
    AddVariables(n);
    SetDependenceType(nullptr, type);
    SetCurrentDependenceStructureRoot(X(1), "");
    for (int k = 2; k <= n; ++k) {
      void* parent = X(chain ? k - 1 : 1);
      int32_t position = 0;
      ASSERT_TRUE(Process_dep_node(X(k), &parent, &position, DepNodeAttach));
    }
    ASSERT_EQ(SetDependenceType(nullptr, type), 1);
  }
};

TEST_F(MemberDeletion, AMatrixKeepsEveryRemainingCell) {
  // The six-member matrix of the report: x3 goes, the other cells stay.
  MakeMatrix(6);
  const std::map<std::pair<int, int>, double> set = {{{1, 2}, 0.6},  {{1, 3}, 0.4},  {{1, 5}, -0.3},
                                                     {{1, 6}, -0.1}, {{2, 5}, -0.2}, {{5, 6}, 0.5}};
  for (const auto& [pair, value] : set)
    ASSERT_TRUE(CMatrix_SetCell(X(pair.first), X(pair.second), value));
  DeleteVariable(3);
  for (int a : {1, 2, 4, 5, 6})
    for (int b : {1, 2, 4, 5, 6}) {
      if (a >= b) continue;
      const double x = CMatrix_GetCell(X(a), X(b));
      const auto it = set.find({a, b});
      if (it == set.end())
        EXPECT_TRUE(NotSet(x)) << a << "," << b << ": " << x;
      else
        EXPECT_NEAR(x, it->second, 1e-6) << a << "," << b;
    }
}

TEST_F(MemberDeletion, StarsAndChainsLoseAnyMemberAndKeepTheRest) {
  // Every shape, every member deleted, then a second one: full matrices of
  // five members keep the cells of the members that remain.
  for (bool chain : {false, true})
    for (int first = 1; first <= 5; ++first) {
      TearDown();
      SetUp();
      Structure(5, DepCorrelationMatrix, chain);
      ASSERT_TRUE(CMatrix_Initialize());
      for (int a = 1; a <= 5; ++a)
        for (int b = a + 1; b <= 5; ++b) ASSERT_TRUE(CMatrix_SetCell(X(a), X(b), PairValue(a, b)));
      const int second = first == 2 ? 4 : 2;
      std::vector<int> left;
      for (int k = 1; k <= 5; ++k)
        if (k != first) left.push_back(k);
      for (int deleted : {first, second}) {
        if (deleted == second) std::erase(left, second);
        DeleteVariable(deleted);
        ASSERT_EQ(GetDependenceType(nullptr), DepCorrelationMatrix);
        ASSERT_EQ(GetNumberOfNodesInStructure(), static_cast<int>(left.size()))
            << chain << " " << first << " " << deleted;
        for (std::size_t i = 0; i < left.size(); ++i)
          for (std::size_t j = i + 1; j < left.size(); ++j)
            EXPECT_NEAR(CMatrix_GetCell(X(left[i]), X(left[j])), PairValue(left[i], left[j]), 1e-6)
                << (chain ? "chain" : "star") << ", x" << first << " and x" << deleted << " gone: x"
                << left[i] << ",x" << left[j];
      }
    }
}

TEST_F(MemberDeletion, AVineKeepsThePairsThatRemain) {
  // A D-vine x1..x5 and a canonical vine under x1 whose every slot holds the
  // value of its pair; the values after deleting a member, by the node's
  // position and level in the new structure (0: not set).
  auto fill = [&](int type) {
    for (int p = 1; p <= 5; ++p)
      for (int level = 1; level <= (type == DepDVine ? 5 - p : p - 1); ++level) {
        const int a = type == DepDVine ? p : level, b = type == DepDVine ? p + level : p;
        ASSERT_TRUE(Vine_SetCorrValue(X(p), level, PairValue(a, b) + level / 1000.0));
      }
  };
  struct Case {
    int type, deleted;
    std::vector<int> order;  // the members by position afterwards
    // expected (position, level) -> pair (a, b) and level it came from; 0 = not set
    std::vector<std::vector<std::tuple<int, int, int>>> values;
  };
  const std::vector<Case> cases = {
      // x3 goes from the middle of the chain: only the pairs beside it stay.
      {DepDVine,
       3,
       {1, 2, 4, 5},
       {{{1, 2, 1}, {0, 0, 0}, {0, 0, 0}}, {{0, 0, 0}, {0, 0, 0}}, {{4, 5, 1}}}},
      // The head goes: every pair of the rest stays.
      {DepDVine,
       1,
       {2, 3, 4, 5},
       {{{2, 3, 1}, {2, 4, 2}, {2, 5, 3}}, {{3, 4, 1}, {3, 5, 2}}, {{4, 5, 1}}}},
      // The last goes.
      {DepDVine,
       5,
       {1, 2, 3, 4},
       {{{1, 2, 1}, {1, 3, 2}, {1, 4, 3}}, {{2, 3, 1}, {2, 4, 2}}, {{3, 4, 1}}}},
      // x3 of the canonical vine: the later members keep what is given the
      // first two positions, and nothing that was given x3.
      {DepCanonicalVine,
       3,
       {1, 2, 4, 5},
       {{}, {{1, 2, 1}}, {{1, 4, 1}, {2, 4, 2}}, {{1, 5, 1}, {2, 5, 2}, {0, 0, 0}}}},
  };
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    Structure(5, c.type, c.type == DepDVine);
    fill(c.type);
    DeleteVariable(c.deleted);
    SetCurrentDependenceStructureRoot(X(c.order[0]), "");
    ASSERT_EQ(GetDependenceType(nullptr), c.type);
    for (std::size_t p = 0; p < c.values.size(); ++p) {
      const std::size_t position = p + 1;
      for (std::size_t l = 0; l < c.values[p].size(); ++l) {
        const auto [a, b, level] = c.values[p][l];
        const double x = Vine_GetCorrValue(X(c.order[position - 1]), static_cast<int>(l) + 1);
        const std::string where = "type " + std::to_string(c.type) + ", x" +
                                  std::to_string(c.deleted) + " gone, position " +
                                  std::to_string(position) + " level " + std::to_string(l + 1);
        if (a == 0)
          EXPECT_TRUE(NotSet(x)) << where << ": " << x;
        else
          EXPECT_NEAR(x, PairValue(a, b) + level / 1000.0, 1e-6) << where;
      }
    }
  }
}

}  // namespace
