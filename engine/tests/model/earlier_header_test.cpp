// A program built against the engine's header as it was before the copula
// refusal's calls were renamed keeps working with today's libtesmira.so: its
// length query (NULL, 0) is safe and its text names the refused cells.
#include <gtest/gtest.h>

#include <string>

#include "model_builder.h"
#include "tesmira/model.h"
#include "tesmira/structures.h"
#include "tesmira/vines.h"

extern "C" int32_t EarlierCallerReadsTheRefusal(char* out, int32_t size);

namespace {

class EarlierHeader : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(Init_Model_data(), nullptr); }
  void TearDown() override { End_model_data(); }

  // x1 tied to x2 at 0.9 and to x3 at 0.6: the Clayton copula cannot tie x2
  // and x3 as loosely as 0.235 (the normal copula can), nor at 0.2 (the
  // matrix of the normal copula's correlations, 2 sin(pi r / 6), is then not
  // positive definite, while the rank correlations' matrix is).
  static void ClaytonMatrix(double cell) {
    for (const char* v : {"x1", "x2", "x3"})
      ASSERT_TRUE(example::AddVariable(v, DistUniform, 0, 1));
    ASSERT_TRUE(example::Link("x1", "x2", 0.0, CopulaClayton));
    ASSERT_TRUE(example::Link("x1", "x3", 0.0, CopulaClayton));
    SetCurrentDependenceStructureRoot(example::Node("x1"), "");
    ASSERT_EQ(SetDependenceType(nullptr, DepCorrelationMatrix), 1);
    for (const char* v : {"x1", "x2", "x3"})
      ASSERT_EQ(SetBivariateType(example::Node(v), CopulaClayton), 1);
    ASSERT_TRUE(CMatrix_Initialize());
    ASSERT_TRUE(CMatrix_SetCell(example::Node("x1"), example::Node("x2"), 0.9));
    ASSERT_TRUE(CMatrix_SetCell(example::Node("x1"), example::Node("x3"), 0.6));
    ASSERT_TRUE(CMatrix_SetCell(example::Node("x2"), example::Node("x3"), cell));
  }
};

TEST_F(EarlierHeader, ACallerOfTheFirstRefusalCallReadsTheRefusalsText) {
  const struct {
    double cell;
    int32_t check;
    const char* text;
  } cases[] = {
      {0.5, CopulaCheckVerified, ""},
      {0.235, CopulaCheckUnreachable,
       "The cells (x2, x3) of the correlation matrix `x1|x2|x3` can not be reached with the "
       "Clayton - Lower Negative Clayton copula. "},
      {0.2, CopulaCheckNeitherReaches,
       "The cells (x2, x3) of the correlation matrix `x1|x2|x3` can not be reached with the "
       "Clayton - Lower Negative Clayton copula, nor with the normal copula, whose matrix of "
       "these cells is not positive definite. "},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.cell);
    End_model_data();
    ASSERT_NE(Init_Model_data(), nullptr);
    ClaytonMatrix(k.cell);
    char text[512] = {};
    EXPECT_EQ(EarlierCallerReadsTheRefusal(text, sizeof text), k.check);
    EXPECT_STREQ(text, k.text);
  }
}

}  // namespace
