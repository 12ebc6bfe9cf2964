// The report-data interface over a simulated model.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "../simulation/simulation_fixture.h"
#include "model/sim_blocks.h"
#include "model_builder.h"
#include "tesmira/files.h"
#include "tesmira/model.h"
#include "tesmira/model_files.h"
#include "tesmira/objects.h"
#include "tesmira/report.h"
#include "tesmira/simulation.h"

using example::AddFormula;
using example::AddVariable;
using example::Link;

namespace {

// Reads a length-prefixed string: byte 0 holds the count and the characters follow. For example,
// {3, 'a', 'b', 'c'} gives "abc", and a count of 0 gives "".
std::string Text(const unsigned char* s) {
  return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
}

// Writes the length byte and then the characters, with no terminator. The length lives in one
// byte, so t must be under 256 characters and must fit the destination field.
void SetText(unsigned char* s, const std::string& t) {
  s[0] = static_cast<unsigned char>(t.size());
  std::memcpy(s + 1, t.data(), t.size());
}

// Each test builds its own model through the helpers, runs it, and then reads the results back
// through the Rep_* calls.
class ReportData : public SimulationTest {
 protected:
  // Three inputs (b uniform on 0..1), two formulas, rank correlation.
  void Simulate(int correlationKind, bool userQuantiles) {
    AddVariable("a", DistNormal, 0, 1);
    AddVariable("b", DistUniform, 0, 1);
    AddVariable("c", DistExponential, 1);
    // NameLookups and SummaryTableAndNames expect a rank correlation near the 0.5 asked for here
    // on a–b.
    ASSERT_TRUE(Link("a", "b", 0.5, CopulaNormal));
    ASSERT_TRUE(Link("a", "c", 0.3, CopulaNormal));
    AddFormula("f_one", "b");
    AddFormula("a_rather_long_name", "a+c");
    if (userQuantiles) {
      // Registers quantiles for f_one: k = 1 gives 0.25 and k = 2 gives 0.5. A last call with mode
      // 3, k = 0 and no value must also answer 1.
      for (int k = 1; k <= 2; ++k) {
        double x = 0.25 * k;
        ASSERT_EQ(Process_user_quantiles("f_one", &k, &x, 2), 1);
      }
      int32_t k = 0;
      ASSERT_EQ(Process_user_quantiles("f_one", &k, nullptr, 3), 1);
    }
    TRunRequest r = DefaultRunRequest;
    r.runs = 20;
    // The seed appears in section 3 as "Random Seed: 7".
    r.seed = 7;
    // With kind 2, section 17 is titled "Rank Correlation matrix" and has content. With kind 0 it
    // answers 0 because there is no correlation output.
    r.correlationKind = static_cast<uint8_t>(correlationKind);
    r.userQuantiles = userQuantiles ? 1 : 0;
    ASSERT_EQ(Run_simul(&r), RunCompleted);
  }

  // Row 0 asks for a lookup by name. selectedOutput only matters to section 22.
  static TRepObjectData Cell(int id, int row, int column, int selected = 0) {
    TRepObjectData d{};
    d.sectionId = static_cast<uint8_t>(id);
    d.row = row;
    d.column = column;
    d.selectedOutput = selected;
    return d;
  }
};

// Without a run, every section from 0 to 22 answers 0. Filling the record with 0xAB first shows
// that no byte of it is written.
TEST_F(ReportData, NoResultsLeaveTheRecordUntouched) {
  for (int id = 0; id <= 22; ++id) {
    TRepSectionInfo info;
    std::memset(&info, 0xAB, sizeof info);
    info.sectionId = static_cast<uint8_t>(id);
    TRepSectionInfo before = info;
    EXPECT_EQ(Rep_get_section_info(&info), 0) << id;
    EXPECT_EQ(std::memcmp(&info, &before, sizeof info), 0) << id;
  }
  EXPECT_EQ(Rep_get_section_info(nullptr), -1);
  EXPECT_EQ(Rep_get_table_info(nullptr), -1);
  EXPECT_EQ(Rep_get_object_data(nullptr), -1);
}

TEST_F(ReportData, SectionTreeAndSiblings) {
  Simulate(0, false);
  // Walking the tree by first child and next sibling from section 1.
  std::string walk;
  // A lambda cannot name itself, so it takes itself as self. It visits a section, then recurses
  // into its first child before moving to the next sibling, and stops when the next section is 0.
  auto visit = [&](auto& self, int id) -> void {
    for (; id != 0; id = Rep_get_next_section(id)) {
      TRepSectionInfo info{};
      info.sectionId = static_cast<uint8_t>(id);
      Rep_get_section_info(&info);
      walk += std::to_string(id) + " ";
      if (info.firstChild) self(self, info.firstChild);
    }
  };
  visit(visit, 1);
  // This pre-order walk gives 1..22 in order, so the sections are numbered in tree pre-order.
  EXPECT_EQ(walk, "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 ");

  TRepSectionInfo info{};
  info.sectionId = 11;
  EXPECT_EQ(Rep_get_section_info(&info), 1);
  EXPECT_EQ(info.count, 4);
  EXPECT_EQ(Text(info.title), "Simulaton Data And Results");
  EXPECT_EQ(info.titled, 1);
  EXPECT_EQ(info.kind, RepHeading);

  info = {};
  info.sectionId = 17;  // no correlations asked for
  // An empty section still fills in its title.
  EXPECT_EQ(Rep_get_section_info(&info), 0);
  EXPECT_EQ(Text(info.title), "Correlation matrix");
  info.sectionId = 21;
  EXPECT_EQ(Rep_get_section_info(&info), 0);
  info.sectionId = 23;
  // Section 23 is past the last section and answers -1.
  EXPECT_EQ(Rep_get_section_info(&info), -1);
  // Passing 131 gives 4, the same as section 3's next sibling in the walk above.
  EXPECT_EQ(Rep_get_next_section(128 + 3), 4);
}

TEST_F(ReportData, SummaryTableAndNames) {
  Simulate(2, true);
  TRepSectionInfo info{};
  info.sectionId = 17;
  EXPECT_EQ(Rep_get_section_info(&info), 1);
  EXPECT_EQ(Text(info.title), "Rank Correlation matrix");

  TRepTableInfo t{};
  t.sectionId = 4;
  ASSERT_EQ(Rep_get_table_info(&t), 1);
  // There is a header row plus one row for each of the two outputs.
  EXPECT_EQ(t.rows, 3);
  EXPECT_EQ(t.columns, 8);
  t.sectionId = 5;
  // Section 5 has no table.
  EXPECT_EQ(Rep_get_table_info(&t), -1);

  // clang-format off
  struct { int id, row, col; const char* text; } texts[] = {
      {3, 3, 1, "Random Seed: 7"},
      {15, 4, 1, "Output Options: Rank Correlation"},
      {15, 5, 1, "Quantile Options: 100 percentiles generated"},
      {4, 1, 1, "Variable  "}, {4, 1, 2, " 5%-quant."}, {4, 1, 5, "   Mean   "},
      {4, 1, 8, "Err.Factor"}, {4, 2, 1, "f_one     "}, {4, 3, 1, "a_rather_long_name"},
      {16, 1, 4, " 5% Perc"}, {18, 1, 1, " Nr."}, {18, 5, 1, "   1"}, {18, 1, 7, "    2"},
      {20, 1, 4, "perc. 0.01:"}, {20, 1, 102, "perc. 0.99:"},
      {22, 1, 2, " P^(X<=x) "},
  };
  // clang-format on
  for (const auto& c : texts) {
    // Each text cell must come back as RepCellText with character ' '. Names shorter than ten
    // characters are padded to ten, and longer names are kept whole.
    TRepObjectData d = Cell(c.id, c.row, c.col, 1);
    ASSERT_EQ(Rep_get_object_data(&d), 1) << c.id << " " << c.row << " " << c.col;
    EXPECT_EQ(d.cellKind, RepCellText);
    EXPECT_EQ(Text(d.text), c.text);
    EXPECT_EQ(d.character, ' ');
  }

  // The median of b, an output through f_one, is near 0.5 (1/sqrt(2000) ~ 0.02).
  TRepObjectData d = Cell(4, 2, 6);
  ASSERT_EQ(Rep_get_object_data(&d), 1);
  EXPECT_EQ(d.cellKind, RepCellStatistic);
  // With 20 runs the spread of a uniform median is about 0.065, which is why the tolerance is
  // 0.07.
  EXPECT_NEAR(d.number, 0.5, 0.07);

  // Row 1 of section 6: percentage headers 5..95.
  for (int c = 2; c <= 20; ++c) {
    // Column c holds the percentage 5 * (c - 1), so column 2 gives 5 and column 20 gives 95.
    d = Cell(6, 1, c);
    ASSERT_EQ(Rep_get_object_data(&d), 1);
    EXPECT_EQ(d.cellKind, RepCellPercentHeader);
    EXPECT_EQ(d.integer, 5 * (c - 1));
  }
  d = Cell(6, 4, 1);
  // Rows 2 and 3 are the two outputs, so row 4 is out of range.
  EXPECT_EQ(Rep_get_object_data(&d), 0) << "row beyond the outputs";

  // Correlation of a with b (rank 0.5 asked for).
  d = Cell(18, 2, 4);
  ASSERT_EQ(Rep_get_object_data(&d), 1);
  EXPECT_EQ(d.cellKind, RepCellCorrelation);
  EXPECT_NEAR(d.number, 0.5, 0.1);
}

// "variable_1" is a name of ten letters, the first ten of "variable_10":
// each name finds its own row, whichever comes first.
TEST_F(ReportData, NamesSharingTheirFirstTenLetters) {
  AddVariable("variable_1", DistUniform, 0, 1);
  AddVariable("variable_10", DistUniform, 100, 101);
  ASSERT_TRUE(Link("variable_1", "variable_10", 0.0, CopulaNormal));
  TRunRequest r = DefaultRunRequest;
  // Two runs are enough because only row lookups are checked.
  r.runs = 2;
  ASSERT_EQ(Run_simul(&r), RunCompleted);
  // The longer name is looked up first. A match on the first ten letters alone would send one of
  // the two names to the other's row (inputs sit at row k + 1).
  for (auto [name, row] : {std::pair{"variable_10", 3}, std::pair{"variable_1", 2}}) {
    TRepObjectData d = Cell(16, 0, 1);
    SetText(d.text, name);
    ASSERT_EQ(Rep_get_object_data(&d), 1) << name;
    EXPECT_EQ(d.row, row) << name;
  }
}

TEST_F(ReportData, NameLookups) {
  Simulate(2, true);
  // Section 16: an input k at row k + 1, an output k at n_in + k + 1.
  TRepObjectData d = Cell(16, 0, 1);
  SetText(d.text, "b");
  // b is input 2, so its row is 3. The name comes back padded to ten characters.
  ASSERT_EQ(Rep_get_object_data(&d), 1);
  EXPECT_EQ(d.row, 3);
  EXPECT_EQ(Text(d.text), "b         ");
  d = Cell(16, 0, 1);
  SetText(d.text, "f_one");
  ASSERT_EQ(Rep_get_object_data(&d), 1);
  // f_one is output 1 after 3 inputs: 3 + 1 + 1 = 5.
  EXPECT_EQ(d.row, 5);
  // Section 4 has outputs only: an input name leaves the row at 0.
  d = Cell(4, 0, 1);
  SetText(d.text, "a");
  EXPECT_EQ(Rep_get_object_data(&d), 0);
  EXPECT_EQ(d.row, 0);

  // Section 22 without a selected output and without a name.
  d = Cell(22, 1, 1, 0);
  // With neither a selected output nor a name there is nothing to report, so the call answers -1.
  EXPECT_EQ(Rep_get_object_data(&d), -1);
  d = Cell(22, 2, 2, 0);
  SetText(d.text, "f_one");
  // Looking up the name selects output 1. Row 2, column 2 holds the first quantile, 0.25.
  ASSERT_EQ(Rep_get_object_data(&d), 1);
  EXPECT_EQ(d.selectedOutput, 1);
  EXPECT_FLOAT_EQ(d.number, 0.25f);
  d = Cell(22, 3, 1, 1);
  ASSERT_EQ(Rep_get_object_data(&d), 1);
  EXPECT_EQ(d.cellKind, RepCellInteger);
  // Row 3 is the second registered quantile, and its column 1 holds k = 2.
  EXPECT_EQ(d.integer, 2);
  d = Cell(22, 4, 1, 1);
  EXPECT_EQ(Rep_get_object_data(&d), 0) << "beyond the two quantiles";

  TRepTableInfo t{};
  t.sectionId = 22;
  t.selectedOutput = 1;
  ASSERT_EQ(Rep_get_table_info(&t), 1);
  // One header row plus the two quantiles gives 3 rows.
  EXPECT_EQ(t.rows, 3);
  EXPECT_EQ(Text(t.header), "f_one :");
  // Output 2 has no quantiles, so it gives 0 rows and an empty header.
  t.selectedOutput = 2;  // no user quantiles
  ASSERT_EQ(Rep_get_table_info(&t), 1);
  EXPECT_EQ(t.rows, 0);
  EXPECT_EQ(Text(t.header), "");
}

// The model name's length byte comes from the output file: a damaged one is
// cut to the 8 characters its field holds, never read past the block's end.
TEST_F(ReportData, ModelNameLengthIsKeptToItsField) {
  Simulate(0, false);
  // This is the in-memory block the report reads, so the change below is seen without writing a
  // file.
  TSampleData* block = tesmira::SampleDataBlock();
  ASSERT_NE(block, nullptr);
  // 0xFF claims 255 characters, but only the 8 letters are expected back.
  block->modelName[0] = 0xFF;
  std::memcpy(block->modelName + 1, "abcdefgh", 8);
  TRepObjectData d = Cell(3, 1, 1);
  ASSERT_EQ(Rep_get_object_data(&d), 1);
  EXPECT_EQ(Text(d.text), "Input model file name: abcdefgh");
}

TEST_F(ReportData, AnOpenedOutputFileLeavesTheInputsPercentilesEmpty) {
  Simulate(2, false);
  // Right after the run every entry has its table: a, uniform b, c; f_one, sum.
  auto percentile = [](int row, int column) {
    TRepObjectData d = Cell(16, row, column);
    EXPECT_EQ(Rep_get_object_data(&d), 1) << row << " " << column;
    return d;
  };
  // Row 3 is input b and column 5 is its median.
  EXPECT_EQ(percentile(3, 5).cellKind, RepCellStatistic);
  EXPECT_NEAR(percentile(3, 5).number, 0.5, 0.07);  // the median of b
  // Row 5 is output f_one, saved here to compare after the reload.
  const double outputMedian = percentile(5, 5).number;
  const std::string output = Path("model.tso");
  ASSERT_GT(WriteTSOFile(output.c_str()), 0);

  // Results are cleared before the file is identified and opened, so every cell read afterwards
  // comes from the file.
  ASSERT_TRUE(Init_data());
  void* header = nullptr;
  ASSERT_EQ(GetFileHeader(output.c_str(), &header), TsmKindOutput);
  ASSERT_GT(LoadTSMFile(output.c_str(), TsmOpen), 0);
  // The output file holds the outputs' tables only: the inputs' percentile
  // cells are empty, their means stay, the outputs' percentiles are read back.
  for (int row = 2; row <= 4; ++row) {
    for (int column = 4; column <= 6; ++column)
      EXPECT_EQ(percentile(row, column).cellKind, RepCellNone) << row << " " << column;
    EXPECT_EQ(percentile(row, 2).cellKind, RepCellStatistic);
  }
  EXPECT_EQ(percentile(5, 5).cellKind, RepCellStatistic);
  // An exact match shows the stored percentile is read back unchanged.
  EXPECT_DOUBLE_EQ(percentile(5, 5).number, outputMedian);
  TRepObjectData d = Cell(4, 2, 6);
  ASSERT_EQ(Rep_get_object_data(&d), 1);
  EXPECT_EQ(d.cellKind, RepCellStatistic);
}

// A result block of an output file that cannot be read is reported, and its
// cells are empty; the other blocks keep their places.
TEST_F(ReportData, DamagedResultBlocksLeaveTheirCellsEmpty) {
  Simulate(2, false);
  const std::string output = Path("model.tso");
  ASSERT_GT(WriteTSOFile(output.c_str()), 0);
  // base is the intact file, and every case is built from a copy of it.
  const std::string base = ReadAll(output);
  auto int32At = [&](std::size_t at) {
    int32_t v = 0;
    std::memcpy(&v, base.data() + at, 4);
    return v;
  };
  // The entry count and the directory offset sit at fixed positions after the first 4 bytes.
  const int entries = int32At(4 + 158);
  const std::size_t directory = static_cast<std::size_t>(int32At(4 + 166));
  // Offset and size of the n-th block (1-based) of a kind.
  auto block = [&](int kind, int n) -> std::pair<std::size_t, std::size_t> {
    for (int i = 0; i < entries; ++i) {
      const std::size_t e = directory + 23 * static_cast<std::size_t>(i);
      if (base[e] == kind && --n == 0)
        return {static_cast<std::size_t>(int32At(e + 10)),
                static_cast<std::size_t>(int32At(e + 6))};
    }
    ADD_FAILURE() << "no block of kind " << kind;
    return {0, 0};
  };
  auto cell = [](int id, int row, int column) {
    TRepObjectData d = Cell(id, row, column);
    EXPECT_EQ(Rep_get_object_data(&d), 1) << id << " " << row << " " << column;
    return d;
  };
  // These are read from the intact run, so the damaged cases can show the second output and row
  // are untouched.
  const double secondOutputMedian = cell(20, 3, 53).number;
  const double secondCorrelation = cell(18, 3, 5).number;
  // The block's bytes are overwritten in place with the same length, so later blocks keep their
  // offsets.
  auto filled = [&](int kind) {
    std::string b = base;
    auto [at, size] = block(kind, 1);
    std::memset(b.data() + at, 0xFF, size);
    return b;
  };
  struct Case {
    const char* what;
    std::string bytes;
    int kind;
    std::function<void()> check;
  };
  const Case cases[] = {
      {"the sample data", filled(ObjSampleData), ObjSampleData,
       [&] {
         TRepSectionInfo info{};
         info.sectionId = 15;
         EXPECT_EQ(Rep_get_section_info(&info), 0);
       }},
      {"the first output's distribution", filled(ObjDistribution), ObjDistribution,
       [&] {
         // These are columns 2, 52 and 102.
         for (int column = 2; column <= 102; column += 50)
           EXPECT_EQ(cell(20, 2, column).cellKind, RepCellNone) << column;
         // Section 4 reads the same distribution block.
         EXPECT_EQ(cell(4, 2, 6).cellKind, RepCellNone);
         EXPECT_EQ(cell(20, 3, 53).cellKind, RepCellPercentile);
         EXPECT_EQ(cell(20, 3, 53).number, secondOutputMedian);
       }},
      {"the first correlation row", filled(ObjCorrelationData), ObjCorrelationData,
       [&] {
         EXPECT_EQ(cell(18, 2, 4).cellKind, RepCellNone);
         EXPECT_EQ(cell(18, 2, 7).cellKind, RepCellNone);
         EXPECT_EQ(cell(18, 3, 5).cellKind, RepCellCorrelation);
         EXPECT_EQ(cell(18, 3, 5).number, secondCorrelation);
       }},
      {"a file cut short in the sample results",
       base.substr(0, block(ObjSampleResults, 1).first + 100), ObjSampleResults,
       [&] {
         // Only the sample results are cut off, so the cells in section 4 column 6 that come from
         // the distribution still hold a statistic.
         EXPECT_EQ(cell(16, 2, 2).cellKind, RepCellNone);
         EXPECT_EQ(cell(16, 2, 3).cellKind, RepCellNone);
         EXPECT_EQ(cell(4, 2, 5).cellKind, RepCellNone);
         EXPECT_EQ(cell(4, 2, 6).cellKind, RepCellStatistic);
       }},
  };
  // Each case rewrites the same path and clears the results before loading. It then expects
  // exactly one unread block, of the damaged kind, before running its check.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteAll(output, c.bytes);
    ASSERT_TRUE(Init_data());
    ASSERT_GT(LoadTSMFile(output.c_str(), TsmOpen), 0);
    ASSERT_EQ(GetUnreadObjectsNumber(), 1);
    EXPECT_EQ(GetUnreadObject(1, nullptr), c.kind);
    c.check();
  }
}

}  // namespace
