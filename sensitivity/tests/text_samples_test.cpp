// The comma-separated reader and the .sam converter.
#include "text_samples.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <map>
#include <random>

#include "beside_file.h"
#include "full_disk.h"
#include "hostile_names.h"
#include "test_support.h"

namespace tesvane {
namespace {

using test::ReadText;
using test::TTempDir;
using test::TTestHost;
using test::WriteText;

TEST(SplitNamesLine, BlanksCommasAndQuotes) {
  using V = std::vector<std::string>;
  const std::pair<const char*, V> cases[] = {
      {"a, b ,c", {"a", "b", "c"}},
      // Names in single-byte letters (Latin-1) read as the same letters.
      {"Limite \xE9lastique, b", {"Limite \xC3\xA9lastique", "b"}},
      {"a,,b, ", {"a", "b"}},
      {"\"x,y\", 'p,q' , z", {"x,y", "p,q", "z"}},
      // A quote inside a name is a letter of it: the names after it stay.
      {"Taux_d'_int\xC3\xA9r\xC3\xAAt, b, c", {"Taux_d'_int\xC3\xA9r\xC3\xAAt", "b", "c"}},
      {"a\"b, c'd\", e", {"a\"b", "c'd\"", "e"}},
      // Two quotes inside a quoted name stand for one.
      {"\"a\"\"b,c\", 'it''s', d", {"a\"b,c", "it's", "d"}},
      // A quote never closed, and text after a closing quote.
      {"'open, b", {"'open", "b"}},
      {"\"x\"y , z", {"xy", "z"}},
  };
  for (const auto& [line, names] : cases)
    EXPECT_EQ(SplitNamesLine(line, common::TNameBytes::Latin1), names) << line;
}

TEST(SplitCommaText, CommasBlanksAndQuotedFields) {
  std::vector<std::string_view> f;
  std::deque<std::string> scratch;
  SplitCommaText(" 1.2345E+02, -3.0000E-01,  4.5000E+00", f, scratch);
  EXPECT_EQ(f, (std::vector<std::string_view>{"1.2345E+02", "-3.0000E-01", "4.5000E+00"}));
  SplitCommaText("1 2", f, scratch);
  EXPECT_EQ(f, (std::vector<std::string_view>{"1", "2"}));
  SplitCommaText("1,,2,", f, scratch);
  EXPECT_EQ(f, (std::vector<std::string_view>{"1", "", "2", ""}));
  SplitCommaText("\"a \"\"b\"\", c\",d", f, scratch);
  EXPECT_EQ(f, (std::vector<std::string_view>{"a \"b\", c", "d"}));
}

TEST(ParseSampleValue, CLocaleAndFiniteOnly) {
  double v = 0;
  EXPECT_TRUE(ParseSampleValue("1.5E+02", v));
  EXPECT_EQ(v, 150.0);
  EXPECT_TRUE(ParseSampleValue("+2", v));
  EXPECT_EQ(v, 2.0);
  EXPECT_FALSE(ParseSampleValue("1,5", v));
  EXPECT_FALSE(ParseSampleValue("abc", v));
  EXPECT_FALSE(ParseSampleValue("nan", v));
  EXPECT_FALSE(ParseSampleValue("inf", v));
  EXPECT_FALSE(ParseSampleValue("", v));
  EXPECT_FALSE(ParseSampleValue("+-1", v));
}

class ReadTextSamplesTest : public ::testing::Test {
 protected:
  TTempDir dir;
  TTestHost host;
};

TEST_F(ReadTextSamplesTest, ReadsNamesValuesBoundsAndDistinctCounts) {
  const std::string path = dir.File("data.sae");
  WriteText(path,
            "a, b ,c\r\n"
            " 1.0000E+00,  2.0000E+00, 3\r\n"
            "2 5 6 99\r\n"  // blanks separate; the extra field is ignored
            "3, x, 7\r\n"   // not a number: the row is dropped whole
            "4, 1, 8\n"
            "5\r\n"  // too few fields
            "1.0, 3, 9");
  TFileData store;
  store.FileName = path;
  ASSERT_TRUE(ReadTextSamples(store, nullptr, host));
  EXPECT_EQ(store.Names, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(store.VarCount, 3);
  ASSERT_EQ(store.SampleCount, 4);
  EXPECT_EQ(store.Samples[0], (std::vector<double>{1, 2, 4, 1}));
  EXPECT_EQ(store.Samples[1], (std::vector<double>{2, 5, 1, 3}));
  EXPECT_EQ(store.Samples[2], (std::vector<double>{3, 6, 8, 9}));
  EXPECT_EQ(store.MinValues,
            (std::vector<double>{1, 1, 3}));  // the dropped row's 3 and 7 do not count
  EXPECT_EQ(store.MaxValues, (std::vector<double>{4, 5, 9}));
  // Texts: "1.0000E+00", "2", "4", "1.0" are four values.
  EXPECT_EQ(store.DistinctCounts, (std::vector<int32_t>{4, 4, 4}));
  EXPECT_EQ(store.Variables[1].Name, "b");
  // The row left out is counted and its first field that is no number named.
  EXPECT_EQ(store.LeftOut.Rows, 1);
  EXPECT_EQ(store.LeftOut.FirstLine, 4);
  EXPECT_EQ(LeftOutText(store.LeftOut),
            "1 row left out: a value is not a number (the first in line 4, where \"b\" is not a "
            "number)");
  EXPECT_EQ(store.Variables[2].Id, 2);
  EXPECT_EQ(store.Variables[2].VarType, 2);
  EXPECT_EQ(host.Statuses.front(), "Loading samples");
  EXPECT_EQ(host.Statuses.back(), "Ready to perform calculations");
}

// Names with quotes, commas, accented capitals and letters outside Latin,
// alike but for one letter: every name read whole, every column under its
// own name, and nothing to say of the rows.
TEST_F(ReadTextSamplesTest, HostileNamesEachReadWithItsOwnColumn) {
  for (uint64_t seed : common::test::HostileNameSeeds(30)) {
    const auto set = common::test::HostileNames(seed, {static_cast<int>(2 + seed % 40)});
    SCOPED_TRACE(set.Describe);
    const std::string path = dir.File("hostile.sae");
    ASSERT_TRUE(common::test::WriteHostileSampleFile(path, set.Names, 5));
    TFileData store;
    store.FileName = path;
    host.Messages.clear();
    ASSERT_TRUE(ReadTextSamples(store, nullptr, host));
    EXPECT_EQ(store.Names, set.Names);
    ASSERT_EQ(store.SampleCount, 5);
    for (size_t k = 0; k < set.Names.size(); ++k)
      for (int r = 0; r < 5; ++r) {
        const double want = common::test::HostileValue(static_cast<int>(k), r);
        EXPECT_NEAR(store.Samples[k][static_cast<size_t>(r)], want, 1e-8 * std::abs(want))
            << set.Names[k];
      }
    EXPECT_TRUE(host.Messages.empty());
  }
}

// Rows of another number of values than the names line are said, with the
// file and the first such line; the load goes on as before.
TEST_F(ReadTextSamplesTest, RowsOfAnotherLengthAreSaid) {
  const std::string path = dir.File("odd.sae");
  WriteText(path, "a, b, c\n1, 2, 3\n4, 5\n\n6, 7, 8, 9\n1 2 3\n");
  TFileData store;
  store.FileName = path;
  ASSERT_TRUE(ReadTextSamples(store, nullptr, host));
  EXPECT_EQ(store.SampleCount, 3);
  ASSERT_EQ(host.Messages.size(), 1u);
  EXPECT_EQ(host.Messages[0], "Line 3 of the file " + path +
                                  " holds 2 values, its first line 3 names; 1 more lines hold "
                                  "another number of values.\r\nLines without a value of every "
                                  "variable read were left out; values past the last name were "
                                  "ignored.");
  // A comma that ends every line, the names line's too, adds no value.
  WriteText(path, "a, b, c,\n1, 2, 3,\n4, 5, 6 ,\n7,8,9, ,\n");
  host.Messages.clear();
  ASSERT_TRUE(ReadTextSamples(store, nullptr, host));
  EXPECT_EQ(store.SampleCount, 3);
  EXPECT_TRUE(host.Messages.empty()) << (host.Messages.empty() ? "" : host.Messages[0]);
}

TEST_F(ReadTextSamplesTest, DistinctCountingStopsAtTwentyOne) {
  const std::string path = dir.File("many.sae");
  std::string text = "x, d\r\n";
  for (int i = 0; i < 100; ++i) text += std::to_string(i) + ", " + std::to_string(i % 3) + "\r\n";
  WriteText(path, text);
  TFileData store;
  store.FileName = path;
  ASSERT_TRUE(ReadTextSamples(store, nullptr, host));
  EXPECT_EQ(store.DistinctCounts, (std::vector<int32_t>{21, 3}));
  EXPECT_GT(store.MinValues[0], -1);
}

TEST_F(ReadTextSamplesTest, GivenSelectionPicksColumnsInItsOrder) {
  const std::string path = dir.File("sel.csv");
  WriteText(path, "a,b,c\n1,2,3\n4,5,6\n7,8\n");
  TFileData store;
  store.FileName = path;
  TIntList sel;
  sel.Items = {2, 0};
  ASSERT_TRUE(ReadTextSamples(store, VariableSelector(&sel, {}), host));
  EXPECT_EQ(store.Names, (std::vector<std::string>{"c", "a"}));
  EXPECT_EQ(store.Samples[0], (std::vector<double>{3, 6}));  // row 3 has no column 2
  EXPECT_EQ(store.Samples[1], (std::vector<double>{1, 4}));
  // A short row that holds every column read is kept, and is not said to
  // be left out.
  host.Messages.clear();
  sel.Items = {0, 1};
  ASSERT_TRUE(ReadTextSamples(store, VariableSelector(&sel, {}), host));
  EXPECT_EQ(store.SampleCount, 3);
  ASSERT_EQ(host.Messages.size(), 1u);
  EXPECT_EQ(host.Messages[0].find("fewer values"), std::string::npos) << host.Messages[0];
}

TEST_F(ReadTextSamplesTest, MissingFileIsFalseAndUnusableFilesRaiseLeavingTheStore) {
  TFileData store;
  store.FileName = dir.File("none.sae");
  EXPECT_FALSE(ReadTextSamples(store, nullptr, host));

  TFileData loaded;
  loaded.FileName = dir.File("good.sae");
  WriteText(loaded.FileName, "a,b\n1,2\n3,4\n");
  ASSERT_TRUE(ReadTextSamples(loaded, nullptr, host));
  for (const char* bad : {"", "a,b\n", "a,b\nx,y\n", ",,\n1,2\n"}) {
    TFileData copy = loaded;
    copy.FileName = dir.File("bad.sae");
    WriteText(copy.FileName, bad);
    EXPECT_THROW(ReadTextSamples(copy, nullptr, host), ESensitivityError) << bad;
    EXPECT_EQ(copy.Samples, loaded.Samples);
    EXPECT_EQ(copy.Names, loaded.Names);
  }
}

// A load the user stops raises ELoadCancelled wherever it stands and stores
// nothing: the store keeps the file loaded before, and the reader asks no
// more once it was told to stop.
TEST_F(ReadTextSamplesTest, ACancelledLoadStoresNothing) {
  TFileData store;
  store.FileName = dir.File("before.sae");
  WriteText(store.FileName, "a,b\n1,2\n3,4\n");
  ASSERT_TRUE(ReadTextSamples(store, nullptr, host));
  const TFileData before = store;
  std::string text = "x,y,z\n";
  for (int i = 0; i < 60000; ++i)
    text += std::to_string(i) + "," + std::to_string(i % 7) + "," + std::to_string(-i) + "\n";
  WriteText(dir.File("big.sae"), text);
  for (int ask : {0, 1, 3}) {
    SCOPED_TRACE(ask);
    TTestHost cancelling;
    cancelling.CancelAtAsk = ask;
    TFileData target = store;
    target.FileName = dir.File("big.sae");
    EXPECT_THROW(ReadTextSamples(target, nullptr, cancelling), ELoadCancelled);
    EXPECT_EQ(cancelling.Asked, ask + 1);
    EXPECT_EQ(target.SampleCount, before.SampleCount);
    EXPECT_EQ(target.Samples, before.Samples);
    EXPECT_EQ(target.Names, before.Names);
  }
  // Asked and not stopped, the same file loads whole.
  TFileData whole;
  whole.FileName = dir.File("big.sae");
  ASSERT_TRUE(ReadTextSamples(whole, nullptr, host));
  EXPECT_EQ(whole.SampleCount, 60000);
}

TEST_F(ReadTextSamplesTest, ManyNamesAreOfferedAndTheFirstOnesKept) {
  // 100 000 names on a 200 KB names line and one row of samples (the time
  // this takes is measured by bench_sensitivity_wide_names).
  std::string names, values;
  for (int k = 0; k < 100000; ++k) {
    names += k ? ",v" : "v";
    values += k ? ",1" : "1";
  }
  const std::string path = dir.File("wide.sae");
  WriteText(path, names + "\n" + values + "\n");
  TFileData store;
  store.FileName = path;
  ASSERT_TRUE(ReadTextSamples(store, VariableSelector(nullptr, host.Choice(false)), host));
  EXPECT_EQ(host.PickerCount, 100000);
  EXPECT_EQ(store.VarCount, MaxImportVariables);
  EXPECT_EQ(store.SampleCount, 1);
}

TEST(ConvertSamToSae, ConvertsAnEngineSampleFile) {
  TTempDir dir;
  TTestHost host;
  const std::string sam = dir.File("model.sam");
  WriteText(
      sam,
      "; a remark\r\n"
      "2  ; Number of input variables (array of names goes next)\r\n"
      "a\r\nb\r\n"
      "1  ; Number of output variables (array of names goes next)\r\n"
      "y\r\n"
      "2    ;* Number of samples per variable\r\n"
      " 1.0000E+00\r\n 2.0000E+00\r\n-3.0000E+00\r\n 4.0000E+00\r\n 5.0000E+00\r\n 6.0000E+00\r\n");
  ASSERT_TRUE(ConvertSamToSae(sam, host));
  EXPECT_EQ(ReadText(dir.File("model.sae")),
            "a, b, y\r\n 1.0000E+00,  2.0000E+00, -3.0000E+00\r\n 4.0000E+00,  5.0000E+00,  "
            "6.0000E+00\r\n");
  EXPECT_TRUE(host.Errors.empty());
}

// Names as every reader of the suite reads a ".sam" (an earlier engine's
// code page 437, a remark after a name) written to the ".sae" in UTF-8,
// quoted where its names line would otherwise part or unquote them.
TEST(ConvertSamToSae, NamesReadAsEveryReaderReadsThem) {
  TTempDir dir;
  TTestHost host;
  const std::string sam = dir.File("model.sam");
  WriteText(sam,
            "3  ; Number of input variables (array of names goes next)\r\n"
            "Limite \x82lastique  ; remark\r\nCo\xC3\xBBt, total\r\n\"q\"\r\n"
            "0  ; Number of output variables\r\n1    ;* Number of samples per variable\r\n"
            "1\r\n2\r\n3\r\n");
  ASSERT_TRUE(ConvertSamToSae(sam, host));
  const std::string sae = dir.File("model.sae");
  EXPECT_EQ(ReadText(sae),
            "Limite \xC3\xA9lastique, \"Co\xC3\xBBt, total\", \"\"\"q\"\"\", \r\n1, 2, 3\r\n");
  EXPECT_EQ(ReadNamesLine(sae),
            (std::vector<std::string>{"Limite \xC3\xA9lastique", "Co\xC3\xBBt, total", "\"q\""}));
}

TEST(ConvertSamToSae, NoOutputsEndsTheNamesLineInACommaAndBackupsRotate) {
  TTempDir dir;
  TTestHost host;
  const std::string sam = dir.File("m.sam");
  WriteText(sam,
            "; remark\n1  ; Number of input variables (array of names goes next)\nx\n"
            "0  ; Number of output variables\n3    ;* Number of samples per variable\n1\n2\n");
  ASSERT_TRUE(ConvertSamToSae(sam, host));
  // The file ends before the third sample: conversion stops there.
  EXPECT_EQ(ReadText(dir.File("m.sae")), "x, \r\n1\r\n2\r\n");
  WriteText(dir.File("m.sae"), "first");
  ASSERT_TRUE(ConvertSamToSae(sam, host));
  EXPECT_EQ(ReadText(dir.File("m_bak.sae")), "first");
  WriteText(dir.File("m.sae"), "second");
  ASSERT_TRUE(ConvertSamToSae(sam, host));
  EXPECT_EQ(ReadText(dir.File("m_bak.sae")), "second");
}

// A ".sae" that is a symbolic link keeps pointing at its file, which gets the
// new samples; the backup holds the old ones.
TEST(ConvertSamToSae, ALinkedSaeStaysALink) {
  TTempDir dir;
  TTestHost host;
  const std::string sam = dir.File("m.sam");
  WriteText(sam,
            "; remark\n1  ; Number of input variables (array of names goes next)\nx\n"
            "0  ; Number of output variables\n2    ;* Number of samples per variable\n1\n2\n");
  WriteText(dir.File("real.sae"), "old");
  std::filesystem::create_symlink(dir.File("real.sae"), dir.File("m.sae"));
  ASSERT_TRUE(ConvertSamToSae(sam, host));
  EXPECT_TRUE(std::filesystem::is_symlink(dir.File("m.sae")));
  EXPECT_EQ(ReadText(dir.File("real.sae")), "x, \r\n1\r\n2\r\n");
  EXPECT_EQ(ReadText(dir.File("m_bak.sae")), "old");
}

// The files of a folder and their bytes.
std::map<std::string, std::string> Listing(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    files[e.path().filename().string()] = ReadText(e.path().string());
  return files;
}

// A ".sam" of count samples of one input, about 12 bytes a sample in the
// ".sae".
std::string OneInputSam(int count) {
  std::string text = "1  ; inputs\nx\n0  ; outputs\n" + std::to_string(count) + "    ;* samples\n";
  for (int k = 0; k < count; ++k) text += " 1.2345E+02\n";
  return text;
}

// The conversion on a disk that fills at a random byte of the new ".sae"
// (a file size limit: writes past it fail with EFBIG), over an earlier
// ".sae" and an earlier backup: the failure is said with its cause, and
// both earlier files stay byte for byte with nothing beside them. The files
// are large enough to be written a megabyte at a time as well as at the
// end. TESMIRA_FULL_DISK_SEED and TESMIRA_FULL_DISK_PRINTS set the first
// seed and how many conversions run.
TEST(ConvertSamToSae, AFullDiskKeepsTheEarlierFiles) {
  TTempDir dir;
  TTestHost host;
  const std::string sam = dir.File("big.sam");
  WriteText(sam, OneInputSam(200000));  // about 2.4 MB of ".sae"
  WriteText(dir.File("big.sae"), "previous");
  WriteText(dir.File("big_bak.sae"), "older");
  const std::map<std::string, std::string> earlier = Listing(dir.File(""));
  const uint64_t size = 200000 * 13 + 4;
  common::test::ForEachFullDiskSeed(3, [&](uint64_t seed) {
    std::mt19937_64 rng(seed);
    // Half the seeds fill the disk in the first megabyte, half anywhere.
    const uint64_t limit = rng() % (seed % 2 ? size : (1u << 20));
    host.Errors.clear();
    bool converted = true;
    EXPECT_TRUE(
        common::test::WriteOnFullDisk(limit, [&] { converted = ConvertSamToSae(sam, host); }));
    EXPECT_FALSE(converted) << "seed " << seed;
    EXPECT_EQ(host.Errors, std::vector<std::string>{"Error writing output file " +
                                                    dir.File("big.sae") + ": File too large"})
        << "seed " << seed << ", disk full at byte " << limit;
    EXPECT_TRUE(Listing(dir.File("")) == earlier) << "seed " << seed;
    return ::testing::Test::HasFailure();
  });
}

// The disk fills when the new ".sae" is put in place, after the earlier one
// got its second name for the backup (its flush to the disk fails): the
// failure is said with its cause, and the earlier ".sae" and backup stay
// byte for byte with nothing beside them, a ".sae" reached through a
// symbolic link too.
TEST(ConvertSamToSae, AFailureWhenTheNewFileIsPutInPlaceKeepsTheEarlierFiles) {
  for (const bool linked : {false, true}) {
    SCOPED_TRACE(linked ? "linked" : "plain");
    TTempDir dir;
    TTestHost host;
    const std::string sam = dir.File("m.sam");
    WriteText(sam, OneInputSam(50));
    WriteText(dir.File(linked ? "real.sae" : "m.sae"), "previous");
    if (linked) std::filesystem::create_symlink(dir.File("real.sae"), dir.File("m.sae"));
    WriteText(dir.File("m_bak.sae"), "older");
    const std::map<std::string, std::string> earlier = Listing(dir.File(""));
    const auto sync = common::TBesideFile::SetSyncCall([](int) {
      errno = ENOSPC;
      return -1;
    });
    const bool converted = ConvertSamToSae(sam, host);
    common::TBesideFile::SetSyncCall(sync);
    EXPECT_FALSE(converted);
    EXPECT_EQ(host.Errors,
              std::vector<std::string>{"Error writing output file " + dir.File("m.sae") +
                                       ": No space left on device"});
    EXPECT_TRUE(Listing(dir.File("")) == earlier);
    EXPECT_EQ(std::filesystem::is_symlink(dir.File("m.sae")), linked);
  }
}

// A backup that cannot take the earlier ".sae" (a folder holds its name):
// the new ".sae" is in place, and the message says where the earlier one
// was kept.
TEST(ConvertSamToSae, ABackupThatCannotBeNamedSaysWhereTheEarlierFileIs) {
  TTempDir dir;
  TTestHost host;
  const std::string sam = dir.File("m.sam");
  WriteText(sam, OneInputSam(2));
  WriteText(dir.File("m.sae"), "previous");
  std::filesystem::create_directories(dir.File("m_bak.sae/inside"));
  EXPECT_FALSE(ConvertSamToSae(sam, host));
  EXPECT_EQ(ReadText(dir.File("m.sae")), "x, \r\n 1.2345E+02\r\n 1.2345E+02\r\n");
  ASSERT_EQ(host.Errors.size(), 1u);
  const std::string& error = host.Errors[0];
  const std::string prefix = "Cannot rename ";
  const std::size_t to = error.find(" to " + dir.File("m_bak.sae") + ": ");
  ASSERT_TRUE(error.starts_with(prefix) && to != std::string::npos) << error;
  EXPECT_EQ(ReadText(error.substr(prefix.size(), to - prefix.size())), "previous");
  EXPECT_TRUE(std::filesystem::is_directory(dir.File("m_bak.sae/inside")));
}

TEST(ConvertSamToSae, MissingFileShowsTheMessage) {
  TTempDir dir;
  TTestHost host;
  const std::string sam = dir.File("none.sam");
  EXPECT_FALSE(ConvertSamToSae(sam, host));
  ASSERT_EQ(host.Messages.size(), 1u);
  EXPECT_EQ(host.Messages[0], "Error, file " + sam + " does not exists!");
}

TEST(ConvertSamToSae, ConvertedFileReadsBack) {
  TTempDir dir;
  TTestHost host;
  const std::string sam = dir.File("r.sam");
  WriteText(
      sam,
      "2  ; Number of input variables (array of names goes next)\r\np\r\nq\r\n"
      "0  ; Number of output variables\r\n"
      "3    ;* Number of samples per variable\r\n"
      " 1.2345E+02\r\n-1.2346E-04\r\n 0.0000E+00\r\n 1.0000E+05\r\n 1.234E+150\r\n 2.500E-150\r\n");
  ASSERT_TRUE(ConvertSamToSae(sam, host));
  TFileData store;
  store.FileName = dir.File("r.sae");
  ASSERT_TRUE(ReadTextSamples(store, nullptr, host));
  EXPECT_EQ(store.Names, (std::vector<std::string>{"p", "q"}));
  EXPECT_EQ(store.Samples[0], (std::vector<double>{123.45, 0.0, 1.234e150}));
  EXPECT_EQ(store.Samples[1], (std::vector<double>{-1.2346e-4, 1e5, 2.5e-150}));
}

}  // namespace
}  // namespace tesvane

#include "csv_text.h"

namespace tesvane {
namespace {

TEST(CsvText, QuotesSeparatorsQuotesAndLineBreaks) {
  EXPECT_EQ(CsvField("plain"), "plain");
  EXPECT_EQ(CsvField("a,b"), "\"a,b\"");
  EXPECT_EQ(CsvField("say \"hi\""), "\"say \"\"hi\"\"\"");
  EXPECT_EQ(CsvField("a;b", ';'), "\"a;b\"");
  EXPECT_EQ(CsvField("a;b"), "a;b");
  EXPECT_EQ(CsvLine({"x", "1,5", "two\nlines"}), "x,\"1,5\",\"two\nlines\"\r\n");
  // Read back by the comma-text splitter.
  std::vector<std::string_view> fields;
  std::deque<std::string> scratch;
  SplitCommaText("\"say \"\"hi\"\"\",\"a,b\"", fields, scratch);
  EXPECT_EQ(fields, (std::vector<std::string_view>{"say \"hi\"", "a,b"}));
}

TEST_F(ReadTextSamplesTest, ReadsAFileOfSeveralPiecesWithProgressFromTheStart) {
  // Over 4 MB (the reader's piece), every line end, a CR LF split by the
  // first piece's end, and a byte order mark.
  constexpr size_t Piece = size_t{4} << 20;
  std::string text =
      "\xEF\xBB\xBF"
      "a, b\r\n";
  const char* ends[] = {"\r\n", "\n", "\r"};
  int64_t rows = 0;
  auto add = [&](const std::string& end) {
    text += std::to_string(rows) + ", " + std::to_string(rows % 7) + end;
    ++rows;
  };
  while (text.size() < Piece - 40) add(ends[rows % 3]);
  std::string row = std::to_string(rows) + ", " + std::to_string(rows % 7);
  text += row + std::string(Piece - 1 - text.size() - row.size(), ' ') + "\r\n";
  ASSERT_EQ(text[Piece - 1], '\r');
  ++rows;
  while (text.size() < Piece + Piece / 8) add(ends[rows % 3]);
  const std::string path = dir.File("large.sae");
  WriteText(path, text);
  TFileData store;
  store.FileName = path;
  ASSERT_TRUE(ReadTextSamples(store, nullptr, host));
  EXPECT_EQ(store.Names, (std::vector<std::string>{"a", "b"}));
  ASSERT_EQ(store.SampleCount, rows);
  for (int64_t i = 0; i < rows; ++i) {
    ASSERT_EQ(store.Samples[0][static_cast<size_t>(i)], static_cast<double>(i));
    ASSERT_EQ(store.Samples[1][static_cast<size_t>(i)], static_cast<double>(i % 7));
  }
  EXPECT_EQ(store.MaxValues[0], static_cast<double>(rows - 1));
  // Progress from 0 before any row, to 100, and the window kept alive.
  ASSERT_FALSE(host.Progress.empty());
  EXPECT_EQ(host.Progress.front(), 0);
  EXPECT_EQ(host.Progress.back(), 100);
  EXPECT_TRUE(std::is_sorted(host.Progress.begin(), host.Progress.end()));
  EXPECT_GT(host.Progress.size(), 50u);
  EXPECT_GE(host.Processed, 2);  // at the start and after the second piece
  EXPECT_EQ(host.Statuses.front(), "Loading samples");
}

TEST_F(ReadTextSamplesTest, ThePickerComesAfterTheNamesLine) {
  std::string names, row;
  for (int k = 0; k < MaxImportVariables + 1; ++k) {
    names += (k ? ", v" : "v") + std::to_string(k);
    row += (k ? ", " : "") + std::to_string(k);
  }
  const std::string path = dir.File("wide.sae");
  WriteText(path, names + "\r\n" + row + "\r\n" + row + "\r\n");
  host.ConfirmPicker = true;
  host.PickedIds = {MaxImportVariables, 0};
  TFileData store;
  store.FileName = path;
  ASSERT_TRUE(ReadTextSamples(store, VariableSelector(nullptr, host.Choice(true)), host));
  EXPECT_EQ(host.PickerShown, 1);
  EXPECT_EQ(host.ProgressAtPicker, 1u);  // the bar at 0, no row read yet
  EXPECT_EQ(store.Names, (std::vector<std::string>{"v69", "v0"}));
  EXPECT_EQ(store.Samples[0], (std::vector<double>{69, 69}));
}

}  // namespace
}  // namespace tesvane
