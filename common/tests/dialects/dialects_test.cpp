// One file, three readers: Tesplore's and Tesvane's readers of comma-separated
// sample files and the workbench's reader of sample files (the engine's),
// each given the same file as other tools write it, agree on its names and
// values, or refuse it naming the same line, variable and cause. The files a
// run writes, and those earlier engines wrote (names in code page 437), give
// every program the same names.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../../../engine/tests/support/private_folder.h"
#include "cp437_text.h"
#include "fakes.h"
#include "fn/sample_data.h"
#include "ini_file.h"
#include "main_view.h"
#include "model_builder.h"
#include "quiet_hosts.h"
#include "sample_dialects.h"
#include "sample_text.h"
#include "sample_variables.h"
#include "tesmira/files.h"
#include "tesmira/model.h"
#include "tesmira/model_files.h"
#include "tesmira/objects.h"
#include "tesmira/simulation.h"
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

// The names the workbench's "Create From Sample File" offers, and those of
// the variables it makes of them (the model holds names in code page 437), in
// a model of its own.
struct TWorkbenchRead {
  std::vector<std::string> Offered, Made;
};

TWorkbenchRead ReadWithWorkbench(const std::string& path) {
  TWorkbenchRead read;
  EXPECT_TRUE(Init_data());
  tesmira::wb::test::FakeWorkbench f;
  const tesmira::wb::TSampleNameChoice ask = [&](const std::vector<std::string>& names,
                                                 std::vector<char>&) {
    read.Offered = names;
    return true;
  };
  const int made = tesmira::wb::CreateVariablesFromSampleFile(f.wb, path, ask);
  for (int i = 1; i <= made; ++i) {
    const auto* rv =
        static_cast<const TExtendedRandomVariable*>(Get_TSMObject(i, ObjRandomVariable));
    if (rv)
      read.Made.push_back(common::Cp437ToUtf8(std::string_view(
          reinterpret_cast<const char*>(rv->distribution.name + 1), rv->distribution.name[0])));
  }
  End_data();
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
  // A short folder: a sample file the workbench makes variables from keeps
  // its path in a field of 126 letters, which a long TMPDIR would pass.
  Dialects() : dir_(tesmira::test::MakeShortPrivateFolder("dialects_")) {}
  ~Dialects() override {
    if (!dir_.empty()) fs::remove_all(dir_);
  }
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
    ExpectOneReading(f, WriteFile(dir_ / ("random" + f.Extension), f.Text));
    if (HasFailure()) break;
  }
}

// The suite's own ".sam": the workbench, Tesplore and Tesvane (through its
// ".sae") read the same names and values; a remark after a name is no part
// of it, and a comma in a name parts no columns.
TEST_F(Dialects, TheSuitesSamReadsAlikeInEveryProgram) {
  const std::string sam = WriteFile(
      dir_ / "run.sam",
      "; made by the workbench\r\n2  ; Number of input variables\r\nLimite \xC3\xA9lastique (MPa)"
      "\r\nd'eau  ; the water\r\n1  ; Number of output variables\r\nCo\xC3\xBBt, total\r\n2    "
      ";* Number of samples per "
      "variable\r\n 2.1050000E+02\r\n 2.5000000E-01\r\n-1.0000000E+00\r\n 1.9825000E+02\r\n"
      " 7.5000000E-01\r\n 2.0000000E+00\r\n");
  const std::vector<std::string> names = {"Limite \xC3\xA9lastique (MPa)", "d'eau",
                                          "Co\xC3\xBBt, total"};
  const std::vector<std::vector<double>> columns = {{210.5, 198.25}, {0.25, 0.75}, {-1, 2}};
  EXPECT_EQ(ReadWithWorkbench(sam).Offered, names);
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

// The names a model holds (code page 437: accents, Greek letters) as every
// program reads them from the files a run writes, or an earlier engine
// wrote: Tesplore's readers of the ".sam" and the ".sae", Tesvane's of the
// ".sae" and of the ".sae" it converts from the ".sam", the workbench's
// "Create From Sample File", and the engine matching the model's names in
// the ".sam" it loads. The ".RVINFO" names the variables as they are named.
class RunNames : public Dialects {
 protected:
  // Model names, in code page 437: é 0x82, σ 0xE5, α 0xE0, ß 0xE1, µ 0xE6, Ω 0xEA;
  // the first of 32 letters, the most a name holds, and more bytes in UTF-8.
  const std::vector<std::string> inputs_ = {"Limite_\x82lastique_du_mat\x82riau_MPa", "\xE5_y",
                                            "\xE0\xE1_\xE6"};
  const std::string output_ = "R\x82sultat_\xEA";
  std::vector<TExtendedRandomVariable*> vars_;
  // As the files name the columns: in lower case (the run's lists), in UTF-8.
  const std::vector<std::string> columns_ = {"limite_\xC3\xA9lastique_du_mat\xC3\xA9riau_mpa",
                                             "\xCF\x83_y", "\xCE\xB1\xC3\x9F_\xC2\xB5",
                                             "r\xC3\xA9sultat_\xCE\xA9"};

  void BuildModel() {
    using example::AddVariable;
    vars_ = {AddVariable(inputs_[0], DistNormal, 200, 10),
             AddVariable(inputs_[1], DistUniform, 1, 2), AddVariable(inputs_[2], DistNormal, 0, 1)};
    for (auto* rv : vars_) ASSERT_NE(rv, nullptr);
    ASSERT_TRUE(example::Link(inputs_[0], inputs_[1], 0.3, CopulaNormal));
    ASSERT_TRUE(example::Link(inputs_[0], inputs_[2], -0.2, CopulaNormal));
    ASSERT_NE(example::AddFormula(output_, inputs_[0] + "*" + inputs_[1] + "+" + inputs_[2]),
              nullptr);
  }

  // Every program's names of the ".sam" and its ".sae" (which Tesvane's
  // conversion of the ".sam" replaces last).
  void ExpectColumnsEverywhere(const std::string& sam, const std::string& sae) {
    for (const std::string& file : {sam, sae}) {
      SCOPED_TRACE(file);
      const TRead plore = ReadWithTesplore(file);
      ASSERT_FALSE(plore.Refused) << plore.Refusal;
      EXPECT_EQ(plore.Names, columns_);
    }
    EXPECT_EQ(ReadWithTesvane(sae).Names, columns_);
    const TWorkbenchRead workbench = ReadWithWorkbench(sam);
    EXPECT_EQ(workbench.Offered, columns_);
    EXPECT_EQ(workbench.Made, columns_);
    // The engine finds each of the model's names in the file it loads.
    ASSERT_TRUE(Init_data());
    ASSERT_GT(LoadSampleFile(sam.c_str()), 0);
    for (const std::string& name : inputs_) {
      const TSampleList* list = Fetch_sample_data(0, name.c_str());
      ASSERT_NE(list, nullptr) << name;
      EXPECT_EQ(Sample_variable_exists(name.c_str(), list), &name - inputs_.data() + 1) << name;
    }
    const TSampleList* outputs = Fetch_sample_data(0, output_.c_str());
    ASSERT_NE(outputs, nullptr);
    EXPECT_EQ(Sample_variable_exists(output_.c_str(), outputs), 1);
    End_data();
    tesvane::test::TQuietReaderHost<> host;
    ASSERT_TRUE(tesvane::ConvertSamToSae(sam, host));
    EXPECT_EQ(ReadWithTesvane(fs::path(sam).replace_extension(".sae").string()).Names, columns_);
  }

  // The variables' names and descriptions of a ".RVINFO", read as the
  // suite reads a name.
  static std::vector<std::string> RvInfoNames(const std::string& path) {
    common::TIniFile ini(path);
    std::vector<std::string> names;
    const int count = std::stoi(ini.ReadString("General", "NumberOfRandomVariables", "0"));
    for (int i = 1; i <= count; ++i) {
      const std::string section = "RandomVariable" + std::to_string(i);
      for (const char* key : {"Name", "Description"})
        names.push_back(
            common::NameFromFile(ini.ReadString(section, key, ""), common::NameBytesOf(path)));
    }
    return names;
  }
  const std::vector<std::string> rvInfo_ = {"Limite_\xC3\xA9lastique_du_mat\xC3\xA9riau_MPa",
                                            "Yield stress \xC2\xB5",
                                            "\xCF\x83_y",
                                            "",
                                            "\xCE\xB1\xC3\x9F_\xC2\xB5",
                                            "Two lines<#BR#>\xCE\xB1 and \xC3\x9F"};
};

TEST_F(RunNames, ARunWritesUtf8NamesThatEveryProgramReadsAlike) {
  ASSERT_TRUE(Init_data());
  const std::string model = (dir_ / "model.tsm").string();
  ASSERT_TRUE(SetModelFileName(model.c_str()));
  BuildModel();
  // Descriptions as the ".RVINFO" carries them: one line, in UTF-8.
  example::SetName(vars_[0]->description, 100, "Yield stress \xE6");
  example::SetName(vars_[2]->description, 100, "Two lines\r\n\xE0 and \xE1");
  TRunRequest r = DefaultRunRequest;
  r.runs = 1;
  r.seed = 7;
  r.options = RunWriteInputs | RunWriteOutputs;
  ASSERT_EQ(Run_simul(&r), RunCompleted);
  r.options = RunWriteBinary;
  ASSERT_EQ(Run_simul(&r), RunCompleted);
  End_data();
  const std::string sam = (dir_ / "model.SAM").string(), sae = (dir_ / "model.sae").string();
  // The bytes: UTF-8, as other tools read a text file.
  std::ifstream saeText(sae, std::ios::binary);
  std::string line;
  std::getline(saeText, line);
  EXPECT_EQ(line,
            columns_[0] + ", " + columns_[1] + ", " + columns_[2] + ", " + columns_[3] + "\r");
  EXPECT_EQ(RvInfoNames((dir_ / "model.RVINFO").string()), rvInfo_);
  ExpectColumnsEverywhere(sam, sae);
}

// Files an earlier engine wrote, its names in code page 437, read as the
// same names.
TEST_F(RunNames, AnEarlierEnginesFilesReadAlike) {
  const std::string data = TESMIRA_DIALECT_DATA;
  for (const char* ext : {".sam", ".sae", ".RVINFO"})
    fs::copy_file(data + "/earlier_engine" + ext, dir_ / (std::string("earlier_engine") + ext));
  EXPECT_EQ(RvInfoNames((dir_ / "earlier_engine.RVINFO").string()), rvInfo_);
  ExpectColumnsEverywhere((dir_ / "earlier_engine.sam").string(),
                          (dir_ / "earlier_engine.sae").string());
}

}  // namespace
