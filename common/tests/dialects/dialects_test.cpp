// One file, three readers: Tesplore's and Tesvane's readers of comma-separated
// sample files and the workbench's reader of sample files (the engine's),
// each given the same file as other tools write it, agree on its names and
// values, or refuse it naming the same line, variable and cause.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fn/sample_data.h"
#include "quiet_hosts.h"
#include "sample_dialects.h"
#include "sample_text.h"
#include "tesmira/objects.h"
#include "text_samples.h"
#include "ut/exception.h"

namespace {

namespace fs = std::filesystem;

// A picker that is never asked: the files have fewer than 20 columns.
class TNoPicker : public fn::RandVarPicker {
 public:
  bool PickVariables(const std::vector<std::unique_ptr<fn::CTesploreVar>>&, std::uint32_t,
                     ut::SizeTSet&) override {
    return false;
  }
};

struct TRead {
  bool Refused = false;
  std::string Refusal;  // the message
  std::vector<std::string> Names;
  std::vector<std::vector<double>> Columns;
};

TRead ReadWithTesplore(const std::string& path) {
  fn::SampleData set(new TNoPicker);  // the set owns its picker
  TRead read;
  try {
    set.SetFile(path, fn::SampleFileTypeOf(path));
  } catch (const ut::Exception& e) {
    read.Refused = true;
    read.Refusal = e.message();
    return read;
  }
  for (std::size_t k = 0; k < set.NumVariables(); ++k) {
    read.Names.push_back(set.GetVariable(k).GetName());
    const auto& samples = set.GetVariable(k).GetSamples();
    read.Columns.emplace_back(samples.begin(), samples.end());
  }
  return read;
}

struct TTesvaneRead : TRead {
  tesvane::TLeftOutRows LeftOut;
};

TTesvaneRead ReadWithTesvane(const std::string& path) {
  tesvane::TFileData store;
  store.FileName = path;
  tesvane::test::TQuietReaderHost<> host;
  TTesvaneRead read;
  try {
    if (!tesvane::ReadTextSamples(store, nullptr, host)) {
      read.Refused = true;
      return read;
    }
  } catch (const tesvane::ESensitivityError& e) {
    read.Refused = true;
    read.Refusal = e.what();
    return read;
  }
  read.Names = store.Names;
  read.Columns = store.Samples;
  read.LeftOut = store.LeftOut;
  return read;
}

std::string WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
  return path.string();
}

// What the workbench says of a comma-separated file: refused at its first
// line, a table of values being no sample file of its layout.
void ExpectWorkbenchRefusesTheTable(const std::string& path) {
  char cause[256] = {};
  EXPECT_EQ(LoadSampleFileHeaderFault(path.c_str(), cause, sizeof cause), -1);
  EXPECT_STREQ(cause, "a count of input variables was expected, not comma-separated values");
}

// Tesplore refuses the first field that is no number; Tesvane leaves its row
// out and names it: the same line, variable and cause.
void ExpectOneReading(const common::test::TDialectFile& f, const std::string& path) {
  SCOPED_TRACE(f.Describe);
  const TRead plore = ReadWithTesplore(path);
  const TTesvaneRead vane = ReadWithTesvane(path);
  ASSERT_FALSE(vane.Refused) << vane.Refusal;
  EXPECT_EQ(vane.Names, f.Names);
  EXPECT_EQ(vane.Columns, f.Columns);
  EXPECT_EQ(vane.LeftOut.Rows, f.LeftOutRows);
  if (f.LeftOutRows == 0) {
    ASSERT_FALSE(plore.Refused) << plore.Refusal;
    EXPECT_EQ(plore.Names, f.Names);
    EXPECT_EQ(plore.Columns, f.Columns);
  } else {
    EXPECT_EQ(vane.LeftOut.FirstLine, f.FirstLine);
    EXPECT_EQ(vane.LeftOut.FirstName, f.FirstName);
    EXPECT_EQ(vane.LeftOut.FirstCause, f.FirstCause);
    EXPECT_TRUE(plore.Refused);
    EXPECT_EQ(plore.Refusal, "Sample " + std::to_string(f.FirstLine - 1) + " of variable \"" +
                                 f.FirstName + "\" " + f.FirstCause + " (line " +
                                 std::to_string(f.FirstLine) + " of the file).");
  }
  ExpectWorkbenchRefusesTheTable(path);
}

class Dialects : public ::testing::Test {
 protected:
  Dialects() : dir_(fs::temp_directory_path() / ("dialects_" + std::to_string(::getpid()))) {
    fs::create_directories(dir_);
  }
  ~Dialects() override { fs::remove_all(dir_); }
  fs::path dir_;
};

// The corpus: small files as the tools write them, and what each holds.
TEST_F(Dialects, TheCorpusReadsAlikeInEveryProgram) {
  const std::string e = "Limite \xC3\xA9lastique (MPa)";
  struct Case {
    const char* file;
    std::vector<std::string> names;
    std::vector<std::vector<double>> columns;
    int64_t leftOut;
    int64_t firstLine;
    std::string firstName, firstCause;
  };
  const std::string taux = "Taux d'int\xC3\xA9r\xC3\xAAt";
  const Case cases[] = {
      {"pandas_default.csv", {e, taux}, {{210.5, 205}, {0.25, 0.125}}, 2, 3, e, "is missing"},
      {"pandas_quote_all.csv", {e, taux}, {{210.5, 198.25}, {0.25, 0.75}}, 1, 3, e, "is missing"},
      {"pandas_na_rep.csv", {"a", "b c"}, {{2.5}, {3.5}}, 1, 2, "b c", "is missing"},
      {"pandas_index.csv", {e, "b"}, {{210.5, 198.25}, {1, 2}}, 0, 0, "", ""},
      {"spreadsheet_utf8_bom.csv", {e, "x"}, {{210.5, 205}, {1, 3}}, 1, 3, "x", "is missing"},
      {"spreadsheet_latin1.csv", {e, "\xC3\x84nderung"}, {{210.5, 198.25}, {1, 2}}, 0, 0, "", ""},
      {"r_write_csv.csv", {e, "d'eau"}, {{198.25}, {0.5}}, 1, 2, "d'eau", "is missing"},
      {"letters.csv", {"a", "b"}, {{1, 5}, {2, 6}}, 1, 3, "b", "is not a number"},
  };
  for (const Case& c : cases) {
    common::test::TDialectFile f;
    f.Names = c.names;
    f.Columns = c.columns;
    f.LeftOutRows = c.leftOut;
    f.FirstLine = c.firstLine;
    f.FirstName = c.firstName;
    f.FirstCause = c.firstCause;
    f.Describe = c.file;
    ExpectOneReading(f, std::string(TESMIRA_DIALECT_DATA) + "/" + c.file);
  }
}

// Random files in every dialect (TESMIRA_DIALECT_SEED, TESMIRA_DIALECT_SEEDS).
TEST_F(Dialects, RandomFilesReadAlikeInEveryProgram) {
  for (uint64_t seed : common::test::DialectSeeds(200)) {
    const common::test::TDialectFile f = common::test::RandomDialectFile(seed);
    ExpectOneReading(f, WriteFile(dir_ / "random.csv", f.Text));
    if (HasFailure()) break;
  }
}

// The suite's own ".sam": the workbench, Tesplore and Tesvane (through its
// ".sae") read the same names and values.
TEST_F(Dialects, TheSuitesSamReadsAlikeInEveryProgram) {
  const std::string sam = WriteFile(
      dir_ / "run.sam",
      "; made by the workbench\r\n2  ; Number of input variables\r\nLimite \xC3\xA9lastique (MPa)"
      "\r\nd'eau\r\n1  ; Number of output variables\r\nY\r\n2    ;* Number of samples per "
      "variable\r\n 2.1050000E+02\r\n 2.5000000E-01\r\n-1.0000000E+00\r\n 1.9825000E+02\r\n"
      " 7.5000000E-01\r\n 2.0000000E+00\r\n");
  const std::vector<std::string> names = {"Limite \xC3\xA9lastique (MPa)", "d'eau", "Y"};
  const std::vector<std::vector<double>> columns = {{210.5, 198.25}, {0.25, 0.75}, {-1, 2}};
  TSampleList inputs, outputs;
  ASSERT_EQ(LoadSampleFileHeader(sam.c_str(), &inputs, &outputs), 2);
  std::vector<std::string> workbench;
  for (const TSampleList* list : {&inputs, &outputs})
    for (int i = 0; i < list->count; ++i)
      workbench.push_back(common::NameFromFile(std::string(
          reinterpret_cast<const char*>(list->entries[i].name + 1), list->entries[i].name[0])));
  EXPECT_EQ(workbench, names);
  const TRead plore = ReadWithTesplore(sam);
  ASSERT_FALSE(plore.Refused) << plore.Refusal;
  EXPECT_EQ(plore.Names, names);
  EXPECT_EQ(plore.Columns, columns);
  tesvane::test::TQuietReaderHost<> host;
  ASSERT_TRUE(tesvane::ConvertSamToSae(sam, host));
  const TTesvaneRead vane = ReadWithTesvane((dir_ / "run.sae").string());
  EXPECT_EQ(vane.Names, names);
  EXPECT_EQ(vane.Columns, columns);
}

}  // namespace
