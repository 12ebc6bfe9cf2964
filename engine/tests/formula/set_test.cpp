// Evaluation of a whole formula set over the samples of a run.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "fake_environment.h"

namespace tesmira::formula {
namespace {

using fake::SetRun;

// a is listed before b yet reads b, so Prepare must order b first: b=2, then a=2+1=3. Outputs stay
// in listed order, so Output(0) is a and Output(1) is b.
TEST(FormulaSet, FormulasAreEvaluatedAfterTheFormulasTheyNeed) {
  SetRun run;
  run.env.formulas = {{"a", "b+1"}, {"b", "2"}};
  ASSERT_TRUE(run.Prepare()) << run.message;
  ASSERT_TRUE(run.Sample({}));
  EXPECT_EQ(run.Output(0), 3);
  EXPECT_EQ(run.Output(1), 2);

  // Also among formulas that are not the first: c needs d, d needs e.
  SetRun chain;
  // With x=4 the chain runs e=4, d=5, c=10, t=10. With x=1 it gives e=1, d=2, c=4, t=4, so the
  // order holds from sample to sample.
  chain.env.formulas = {{"t", "c"}, {"c", "d*2"}, {"d", "e+1"}, {"e", "x"}};
  chain.inputs = {"x"};
  ASSERT_TRUE(chain.Prepare()) << chain.message;
  ASSERT_TRUE(chain.Sample({4}));
  EXPECT_EQ(chain.Output(0), 10);
  ASSERT_TRUE(chain.Sample({1}));
  EXPECT_EQ(chain.Output(0), 4);
}

// The key indexes are 0 for a, 1 for ab and 2 for x_1. a1 matches no key because names are matched
// whole, and ab is not read as a.
TEST(FormulaSet, ReferencesAreWholeNames) {
  std::vector<std::string> keys = {"a", "ab", "x_1"};
  auto refs = FindReferences("ab+a1+a*x_1+prev(a)+prev(x_1)", keys);
  std::vector<std::pair<int, bool>> got;
  // Each reference is reduced to its key index and its ordering flag, which is false for the names
  // inside prev.
  for (auto r : refs) got.push_back({r.formula, r.ordering});
  // References come grouped by key in the keys' order, with the plain use of a and of x_1 before
  // their prev use.
  std::vector<std::pair<int, bool>> expected = {
      {0, true}, {0, false}, {1, true}, {2, true}, {2, false}};
  EXPECT_EQ(got, expected);
}

TEST(FormulaSet, CircularAndSelfContainingDefinitions) {
  SetRun circular;
  // a and b need each other, and the message names the cycle from the formula where it starts.
  circular.env.formulas = {{"t", "1"}, {"a", "b"}, {"b", "a"}};
  EXPECT_FALSE(circular.Prepare());
  EXPECT_EQ(circular.message, "Circular redirection: a -> b");

  SetRun three;
  // b is outside the cycle a -> c -> a, so the message leaves it out.
  three.env.formulas = {{"t", "1"}, {"a", "c+1"}, {"b", "2"}, {"c", "a"}};
  EXPECT_FALSE(three.Prepare());
  EXPECT_EQ(three.message, "Circular redirection: a -> c");

  SetRun self;
  self.env.formulas = {{"t", "1"}, {"a", "a+1"}};
  EXPECT_FALSE(self.Prepare());
  // The self-reference message starts with a blank, unlike the circular one, and the comparison is
  // exact.
  EXPECT_EQ(self.message, " Self-containing definition: a");

  // Inside prev a formula may name itself, blanks or not.
  SetRun prev;
  prev.env.formulas = {{"t", "1"}, {"a", "prev( a )+1"}};
  EXPECT_TRUE(prev.Prepare()) << prev.message;
}

// The first formula is the target, yet a formula that names it (outside
// prev) takes its value of the same sample.
TEST(FormulaSet, FormulasThatUseTheFirstFormula) {
  SetRun run;
  // revenue is output 0. net reads its value of the same sample, while before reads only its value
  // from the sample before.
  run.env.formulas = {{"revenue", "x*2"}, {"net", "revenue - 1"}, {"before", "prev(revenue)"}};
  run.inputs = {"x"};
  ASSERT_TRUE(run.Prepare()) << run.message;
  // x=3: revenue 6, net 6-1=5, and before 0 because no sample came before.
  ASSERT_TRUE(run.Sample({3}));
  EXPECT_EQ(run.Output(0), 6);
  EXPECT_EQ(run.Output(1), 5);
  EXPECT_EQ(run.Output(2), 0);
  // x=4: revenue 8, net 7, and before 6 from the previous sample.
  ASSERT_TRUE(run.Sample({4}));
  EXPECT_EQ(run.Output(0), 8);
  EXPECT_EQ(run.Output(1), 7);
  EXPECT_EQ(run.Output(2), 6);

  // Each case pairs the formulas in order with the message Prepare must give. A cycle through the
  // first formula is refused like any other.
  const struct {
    std::vector<std::pair<std::string, std::string>> formulas;
    const char* message;
  } circles[] = {
      {{{"revenue", "net+1"}, {"net", "revenue*2"}}, "Circular redirection: revenue -> net"},
      {{{"t", "c"}, {"a", "t+1"}, {"c", "a"}}, "Circular redirection: t -> a -> c"},
      {{{"revenue", "revenue+1"}, {"net", "2"}}, " Self-containing definition: revenue"},
  };
  // A fresh SetRun per case, so no state from an earlier case reaches Prepare.
  for (const auto& c : circles) {
    SetRun circle;
    for (const auto& [name, text] : c.formulas) circle.env.formulas.push_back({name, text});
    EXPECT_FALSE(circle.Prepare());
    EXPECT_EQ(circle.message, c.message);
  }
}

TEST(FormulaSet, ConditionRejectsSamples) {
  SetRun run;
  // The condition formula is found by its name without regard to case, and a value of 0 rejects
  // the sample.
  run.env.formulas = {{"y", "x*2"}, {"Condition", "x-1"}};
  run.inputs = {"x"};
  ASSERT_TRUE(run.Prepare()) << run.message;
  bool accepted = false;
  // x=3: the condition is 2, the sample is accepted, and y=6.
  ASSERT_TRUE(run.Sample({3}, &accepted));
  EXPECT_TRUE(accepted);
  EXPECT_EQ(run.Output(0), 6);
  // x=1: the condition is 0, the sample is rejected, and every output of the rejected sample reads
  // 0, the condition's own included.
  ASSERT_TRUE(run.Sample({1}, &accepted));
  EXPECT_FALSE(accepted);
  EXPECT_EQ(run.Output(0), 0);
  EXPECT_EQ(run.Output(1), 0);
  // x=2 shows that a rejection does not carry over to the next sample: y=4.
  ASSERT_TRUE(run.Sample({2}, &accepted));
  EXPECT_TRUE(accepted);
  EXPECT_EQ(run.Output(0), 4);

  // The condition formula may be the first formula.
  SetRun first;
  // Here the condition is output 0, and x=1 still rejects.
  first.env.formulas = {{"condition", "x-1"}, {"y", "x"}};
  first.inputs = {"x"};
  ASSERT_TRUE(first.Prepare()) << first.message;
  ASSERT_TRUE(first.Sample({1}, &accepted));
  EXPECT_FALSE(accepted);
}

TEST(FormulaSet, Condition0TurnsADivisionByZeroIntoARejection) {
  SetRun plain;
  plain.env.formulas = {{"t", "1"}, {"y", "1/x"}};
  plain.inputs = {"x"};
  ASSERT_TRUE(plain.Prepare()) << plain.message;
  // Without a condition0 formula a division by zero fails the sample. The message names the text,
  // the formula's number counted from 1, and its name.
  EXPECT_FALSE(plain.Sample({0}));
  EXPECT_EQ(plain.message, "Division by zero \"1/x\" in udf # 2 y : `1/x`");

  SetRun run;
  // A CONDITION0 formula, in any case, turns that error into a rejected sample, and Sample still
  // returns true.
  run.env.formulas = {{"t", "1"}, {"y", "1/x"}, {"CONDITION0", "1"}};
  run.inputs = {"x"};
  ASSERT_TRUE(run.Prepare()) << run.message;
  bool accepted = true;
  ASSERT_TRUE(run.Sample({0}, &accepted)) << run.message;
  EXPECT_FALSE(accepted);
  ASSERT_TRUE(run.Sample({4}, &accepted));
  EXPECT_TRUE(accepted);
  // x=4: y=1/4=0.25, read as output 1.
  EXPECT_EQ(run.Output(1), 0.25);

  // A later formula named condition is the condition formula; the division
  // still rejects.
  SetRun both;
  // Condition0 guards the division, while the later condition formula still decides by its value.
  both.env.formulas = {{"t", "1"}, {"y", "1/x"}, {"Condition0", "1"}, {"condition", "x-2"}};
  both.inputs = {"x"};
  ASSERT_TRUE(both.Prepare()) << both.message;
  // x=0: the division rejects.
  ASSERT_TRUE(both.Sample({0}, &accepted)) << both.message;
  EXPECT_FALSE(accepted);
  // x=2: the condition x-2=0 rejects.
  ASSERT_TRUE(both.Sample({2}, &accepted));
  EXPECT_FALSE(accepted);
  // x=4: there is no division by zero and the condition is 2, so the sample is accepted.
  ASSERT_TRUE(both.Sample({4}, &accepted));
  EXPECT_TRUE(accepted);

  // The first formula is still evaluated in a sample rejected that way, and
  // its value is then 0: prev reads 0 in the next sample.
  SetRun target;
  // t is 8 when x=1 and divides by zero when x=0.
  target.env.formulas = {{"t", "x*0+7+1/x"}, {"condition0", "1"}, {"p", "prev(t)"}};
  target.inputs = {"x"};
  ASSERT_TRUE(target.Prepare()) << target.message;
  // For samples x=1, 0, 1: first p=prev(t)=0, then the rejected sample reads 0, then p reads the
  // rejected sample's t, which is 0.
  const double x[3] = {1, 0, 1};
  const double prevT[3] = {0, 8, 0};
  for (int s = 0; s < 3; ++s) {
    ASSERT_TRUE(target.Sample({x[s]}, &accepted)) << target.message;
    EXPECT_EQ(accepted, x[s] != 0);
    // A rejected sample's outputs are all 0, so prevT is compared only for accepted samples.
    EXPECT_EQ(target.Output(2), accepted ? prevT[s] : 0) << s;
  }
}

TEST(FormulaSet, PreviousSampleValues) {
  SetRun run;
  // prev0(k) in a formula gives that formula's prev the value k in the first sample: b starts from
  // 5, c from 0, e from v.
  run.env.formulas = {{"t", "1"},          {"a", "prev(a)+1"}, {"b", "prev(b)+1+0*prev0(5)"},
                      {"c", "prev0(0)+x"}, {"d", "prev(b)"},   {"e", "prev(e)+0*prev0(v)"}};
  run.inputs = {"x", "v"};
  run.env.variables = {{"v", 10}};
  ASSERT_TRUE(run.Prepare()) << run.message;
  // Traced: a counts 1, 2, 3; b runs 6, 7, 8 from 5; c adds x as 0+2, 2+3, 5+4; d is prev(b) at 5,
  // 6, 7; e stays 10.
  const double expected[3][6] = {{1, 1, 6, 2, 5, 10}, {1, 2, 7, 5, 6, 10}, {1, 3, 8, 9, 7, 10}};
  const double x[3] = {2, 3, 4};
  for (int s = 0; s < 3; ++s) {
    // The sample sets v to 1, yet e holds 10, the value of v in env.variables.
    ASSERT_TRUE(run.Sample({x[s], 1}));
    for (int k = 0; k < 6; ++k)
      EXPECT_EQ(run.Output(k), expected[s][k]) << "sample " << s << " output " << k;
  }
}

TEST(FormulaSet, VaryRepeatsTheSampleForTheAccumulators) {
  SetRun run;
  // vary{start,end,step} repeats the sample over its values, and sum and prod gather a formula's
  // value over the repeats.
  run.env.formulas = {{"s", "sum(vary{1,3,1})"},   {"p", "prod(vary{1,4,1})"},
                      {"h", "sum(vary{0,1,0.5})"}, {"n", "sum(vary{3,1,0-1})"},
                      {"last", "vary{1,3,1}"},     {"plain", "sum(x)+prod(x)"}};
  run.inputs = {"x"};
  ASSERT_TRUE(run.Prepare()) << run.message;
  for (int s = 0; s < 2; ++s) {
    // Both samples give the same results, so the accumulators start again with each sample.
    ASSERT_TRUE(run.Sample({5})) << run.message;
    // The repetitions end with the shortest vary (three values).
    EXPECT_EQ(run.Output(0), 6);
    // prod stops at three repeats, 1*2*3=6, not 24.
    EXPECT_EQ(run.Output(1), 6);
    // 0+0.5+1=1.5.
    EXPECT_EQ(run.Output(2), 1.5);
    // A negative step counts down: 3+2+1=6.
    EXPECT_EQ(run.Output(3), 6);
    // Without an accumulator, vary gives its value from the last repeat, 3.
    EXPECT_EQ(run.Output(4), 3);
  }
  SetRun prod;
  prod.env.formulas = {{"p", "prod(vary{1,4,1})"}};
  ASSERT_TRUE(prod.Prepare());
  ASSERT_TRUE(prod.Sample({}));
  // Alone, the same prod runs all four values: 1*2*3*4=24.
  EXPECT_EQ(prod.Output(0), 24);
  // Without vary a sample is evaluated once: sum(x) and prod(x) are x.
  SetRun plain;
  plain.env.formulas = {{"plain", "sum(x)+prod(x)"}};
  plain.inputs = {"x"};
  ASSERT_TRUE(plain.Prepare());
  ASSERT_TRUE(plain.Sample({5}));
  // x=5: sum(5)+prod(5)=10.
  EXPECT_EQ(plain.Output(0), 10);
}

TEST(FormulaSet, VaryAlwaysEnds) {
  SetRun nan;
  // The end of the range is the input x.
  nan.env.formulas = {{"s", "sum(vary{0,x,1})"}};
  nan.inputs = {"x"};
  ASSERT_TRUE(nan.Prepare());
  // With x NaN the sample still completes and the sum is 0, not an endless repetition.
  ASSERT_TRUE(nan.Sample({std::nan("")}));
  EXPECT_EQ(nan.Output(0), 0);

  SetRun endless;
  // 1e12 repetitions would pass the limit of 1000000, so Sample fails with the message below
  // instead of running them.
  endless.env.formulas = {{"s", "sum(vary{0,1e12,1})"}};
  ASSERT_TRUE(endless.Prepare());
  EXPECT_FALSE(endless.Sample({}));
  EXPECT_EQ(endless.message, "The \"VARY\" function repeats a sample more than 1000000 times");
}

TEST(FormulaSet, NoFormulas) {
  SetRun run;
  run.inputs = {"x"};
  // Without formulas Prepare succeeds with no outputs, and each sample still succeeds.
  ASSERT_TRUE(run.Prepare());
  EXPECT_EQ(run.program.OutputCount(), 0);
  EXPECT_TRUE(run.Sample({1}));
}

TEST(FormulaSet, DefaultNamesAndOutputs) {
  SetRun run;
  // Nameless formulas take default names by place: the first is formula, the later ones udf with
  // their place minus one. Named has no text and makes no output.
  run.env.formulas = {{"", "udf1+udf2"}, {"", "2"}, {"", "prev(Formula)*0+3"}, {"Named", ""}};
  ASSERT_TRUE(run.Prepare()) << run.message;
  ASSERT_EQ(run.program.OutputCount(), 3);
  EXPECT_EQ(run.program.OutputName(0), "formula");
  EXPECT_EQ(run.program.OutputName(1), "udf1");
  EXPECT_EQ(run.program.OutputName(2), "udf2");
  // OutputFormula for output 2 gives 3.
  EXPECT_EQ(run.program.OutputFormula(2), 3);
  ASSERT_TRUE(run.Sample({}));
  // Output 0 is udf1+udf2=2+3=5. Inside prev, Formula names the first formula in another case.
  EXPECT_EQ(run.Output(0), 5);
  EXPECT_EQ(run.Output(2), 3);
  // The first pass puts 1 in every output.
  SetRun fresh;
  // fresh is prepared but never sampled.
  fresh.env.formulas = run.env.formulas;
  ASSERT_TRUE(fresh.Prepare());
  EXPECT_EQ(fresh.Output(0), 1);
}

class TableFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The random seed and the fixture's address give each run and each instance its own folder.
    dir_ = std::filesystem::temp_directory_path() /
           ("tesmira_formula_tables_" +
            std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
            std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    // The error_code form keeps a failed removal from throwing in TearDown.
    std::filesystem::remove_all(dir_, ec);
  }
  void Write(const std::string& name, const std::string& content) {
    // Binary mode writes the \r\n line ends exactly as given.
    std::ofstream(dir_ / name, std::ios::binary) << content;
  }
  std::filesystem::path dir_;
};

TEST_F(TableFiles, ADisFileIsAFunction) {
  // Labels 0..4 over quantiles; the value is the label of the last quantile
  // not above x, divided by rows - 1.
  Write("TAB.DIS", "0 1.0\r\n1 2.0\r\n2 3.0\r\n3 4.0\r\n4 5.0\r\n");
  SetRun run;
  // This folder ends with a slash. The file is TAB.DIS while the formula calls Tab, so case does
  // not matter.
  run.env.folder = dir_.string() + "/";
  run.env.formulas = {{"p", "Tab(x)"}};
  run.inputs = {"x"};
  ASSERT_TRUE(run.Prepare()) << run.message;
  // Traced over five rows: 2.5 passes quantile 2.0 of label 1, giving 1/4=0.25; 4 gives 3/4=0.75;
  // 9 lies past the last and gives 1; 0.5 below the first and NaN give 0.
  const double cases[][2] = {{0.5, 0}, {1, 0}, {2.5, 0.25}, {4, 0.75}, {9, 1}, {std::nan(""), 0}};
  for (auto& c : cases) {
    ASSERT_TRUE(run.Sample({c[0]}));
    EXPECT_EQ(run.Output(0), c[1]) << c[0];
  }
  // A table name is a function name: with an empty bracket it lacks its argument.
  SetRun empty;
  // This folder has no trailing slash.
  empty.env.folder = dir_.string();
  empty.env.formulas = {{"p", "tab()"}};
  EXPECT_FALSE(empty.Prepare());
  EXPECT_EQ(empty.message, "No argument for function \"tab()\"");
}

TEST_F(TableFiles, FilesThatAreNoTables) {
  // The cases are a single row, a value that is not a number, 10002 rows in big, and the file
  // none, which does not exist.
  Write("one.DIS", "0 1.0\n");
  Write("bad.DIS", "0 1.0\n1 x\n");
  std::string big;
  for (int i = 0; i <= 10001; ++i) big += std::to_string(i) + " " + std::to_string(i) + "\n";
  Write("big.DIS", big);
  for (const char* name : {"one", "bad", "big", "none"}) {
    SetRun run;
    run.env.folder = dir_.string();
    run.env.formulas = {{"p", std::string(name) + "(1)"}};
    // Each case fails Prepare, because its name is then not a known function.
    EXPECT_FALSE(run.Prepare()) << name;
    EXPECT_EQ(run.message, "Incorrect function name \"" + std::string(name) + "(1)\"");
  }
}

}  // namespace
}  // namespace tesmira::formula
