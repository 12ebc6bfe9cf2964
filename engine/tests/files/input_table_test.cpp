/*
 * Checks the input sample table built from a sample file and its probability file. A temporary
 * folder holds the model name, a sample file and a probability file. ReadSampleFileHeader fills
 * the file's input and output lists and hands the same reader on to Convert, which reads the
 * probabilities into cumulative values and writes them beside the sample file. Draw maps a uniform
 * number to a sample row and copies that row's values into the run entries the columns point to.
 * Delete removes the written table, and the later cases show that a missing probability file, or a
 * header without columns, builds nothing.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "files/input_table.h"
#include "files/sample_files.h"
#include "model/short_string.h"
#include "model/sim_blocks.h"
#include "tesmira/files.h"
#include "tesmira/model.h"

namespace tesmira {
namespace {

namespace fs = std::filesystem;

// A Sample File variable's record reading sample (with no probability file
// of its own).
TExtendedRandomVariable SampleFileVariable(const std::string& sample) {
  TExtendedRandomVariable rv{};
  rv.distribution.distType = DistSampleFile;
  SetShortString(rv.distribution.u.sample.sampleFile, 126, sample);
  return rv;
}

TEST(InputSampleTable, DrawsSamplesByCumulativeProbability) {
  Init_Model_data();
  fs::path dir =
      fs::temp_directory_path() / (std::string("tesmira_tpp_").append(std::to_string(::getpid())));
  fs::create_directories(dir);
  ASSERT_TRUE(SetModelFileName((dir / "model.tsm").string().c_str()));
  {
    std::ofstream sam(dir / "in.sam", std::ios::binary);
    // Two input columns a and b, no outputs, three samples (the text after ;* is not part of the
    // count), then the rows 1/10, 2/20 and 3.0E+00/30, all with CRLF line ends.
    sam << "2\r\na\r\nb\r\n0\r\n3    ;* n\r\n1\r\n10\r\n2\r\n20\r\n 3.0E+00 \r\n30\r\n";
    std::ofstream prb(dir / "in.prb", std::ios::binary);  // found without regard to case
    // The comma in 0,3 is read as a decimal point and the non-numeric line takes no place, so the
    // probabilities 0.2, 0.3 and 0.5 remain, as the cumulative values below show.
    prb << "0.2\r\n0,3\r\nnot a number\r\n0.5\r\n";
  }
  TSampleList fileIn, fileOut, runIn, runOut;
  TextLineReader reader;
  // The header read gives 3, the sample count.
  ASSERT_EQ(ReadSampleFileHeader((dir / "in.sam").string(), &fileIn, &fileOut, reader), 3);
  fileIn.entries[0].objectIndex = 2;  // column a feeds the run's entry 2
  fileIn.entries[1].objectIndex = 7;  // beyond the run's list: ignored
  ClearSampleList(runIn);
  ClearSampleList(runOut);
  // Only two run entries exist, so objectIndex 7 falls outside and column b feeds nothing, while
  // objectIndex 2 counts from 1 and lands in entries[1].
  runIn.count = 2;
  InputSampleTable& t = RunInputTable();
  std::string damage;
  // The probability file is found where the run and the Run dialog look.
  const std::string found = ProbabilityFileOf(SampleFileVariable("in.sam"));
  EXPECT_EQ(found, (dir / "in.prb").string());
  char exported[512] = {};
  const TExtendedRandomVariable in = SampleFileVariable("in.sam");
  // Returns the length of the path copied into the buffer, which is the same path
  // ProbabilityFileOf gives.
  EXPECT_EQ(FindProbabilityFile(&in, exported, sizeof exported),
            static_cast<int32_t>(found.size()));
  EXPECT_EQ(exported, found);
  ASSERT_TRUE(t.Convert(found, fileIn, fileOut, reader, 3, damage, "in.sam"));
  EXPECT_EQ(damage, "");
  EXPECT_EQ(t.Path(), (dir / "in.TPP").string());
  ASSERT_EQ(t.Cumulative().size(), 3u);
  EXPECT_FLOAT_EQ(t.Cumulative()[0], 0.2f);
  EXPECT_FLOAT_EQ(t.Cumulative()[1], 0.5f);
  // The last value is compared exactly, so the top of the table is 1.0 and no draw below 1 can
  // pass it.
  EXPECT_EQ(t.Cumulative()[2], 1.0f);
  // Three four-byte floats plus six further four-byte words.
  EXPECT_EQ(fs::file_size(dir / "in.TPP"), (6u + 3u) * 4u);
  // 0.1 is at most 0.2 and gives row 1, 0.3 lies past 0.2 but within 0.5 and gives row 2, and 0.99
  // gives row 3. Each draw puts column a's value into entries[1] and leaves entries[0] at 0.
  EXPECT_EQ(t.Draw(0.1, fileIn, fileOut, runIn, runOut, false), 1);
  EXPECT_EQ(EntryValue(runIn.entries[1]), 1.0);
  EXPECT_EQ(t.Draw(0.3, fileIn, fileOut, runIn, runOut, false), 2);
  EXPECT_EQ(EntryValue(runIn.entries[1]), 2.0);
  EXPECT_EQ(t.Draw(0.99, fileIn, fileOut, runIn, runOut, false), 3);
  EXPECT_EQ(EntryValue(runIn.entries[1]), 3.0);
  EXPECT_EQ(EntryValue(runIn.entries[0]), 0.0);
  t.Delete();
  EXPECT_FALSE(fs::exists(dir / "in.TPP"));
  // Without a probability file nothing is built.
  TextLineReader again;
  ReadSampleFileHeader((dir / "in.sam").string(), &fileIn, &fileOut, again);
  const std::string none = ProbabilityFileOf(SampleFileVariable((dir / "other.sam").string()));
  EXPECT_EQ(none, "");
  const TExtendedRandomVariable other = SampleFileVariable("other.sam");
  EXPECT_EQ(FindProbabilityFile(&other, exported, sizeof exported), 0);
  // An empty path makes Convert fail without reporting any damage.
  EXPECT_FALSE(t.Convert(none, fileIn, fileOut, again, 3, damage, "other.sam"));
  EXPECT_EQ(damage, "") << "a missing probability file is no damage";
  // A header of no columns and a huge sample count builds nothing.
  {
    std::ofstream sam(dir / "none.sam", std::ios::binary);
    sam << "0\r\n0\r\n2000000000    ;* n\r\n";
    std::ofstream prb(dir / "none.prb", std::ios::binary);
    prb << "1\r\n";
  }
  TextLineReader empty;
  // No columns and a count of 2000000000: Convert refuses, and the cumulative table stays empty.
  ASSERT_EQ(ReadSampleFileHeader((dir / "none.sam").string(), &fileIn, &fileOut, empty),
            2000000000);
  EXPECT_FALSE(t.Convert(ProbabilityFileOf(SampleFileVariable("none.sam")), fileIn, fileOut, empty,
                         2000000000, damage, "none.sam"));
  EXPECT_TRUE(t.Cumulative().empty());
  t.Delete();
  fs::remove_all(dir);
  End_model_data();
}

}  // namespace
}  // namespace tesmira
