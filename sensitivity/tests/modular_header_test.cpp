// The modular sample header reader.
#include "modular_header.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "test_support.h"

namespace tesvane {
namespace {

using test::TTempDir;
using test::TTestHost;
using test::WriteText;

// Writes each float as its four IEEE bytes, least significant first, whatever the host byte order.
// For example 1.0f (0x3F800000) becomes 00 00 80 3F.
void WriteSingles(const std::string& path, const std::vector<float>& values) {
  std::string bytes(values.size() * 4, '\0');
  for (size_t i = 0; i < values.size(); ++i) {
    uint32_t u;
    std::memcpy(&u, &values[i], 4);
    for (int b = 0; b < 4; ++b)
      bytes[4 * i + static_cast<size_t>(b)] = static_cast<char>((u >> (8 * b)) & 0xFF);
  }
  WriteText(path, bytes);
}

// Builds one random_variable element whose description is "about " followed by the name, and whose
// is_functional is always 1.
std::string Variable(const std::string& name, int type, const std::string& file) {
  return "<random_variable><name>" + name + "</name><description>about " + name +
         "</description><is_functional>1</is_functional><type>" + std::to_string(type) +
         "</type><binary_sample_filename>" + file + "</binary_sample_filename></random_variable>";
}

// Read writes the header as set.samhdr in the temporary folder and loads it into the shared store.
// Binary files named in the header are therefore looked up relative to that folder.
class ModularHeaderTest : public ::testing::Test {
 protected:
  TTempDir dir;
  TTestHost host;
  TFileData store;

  bool Read(const std::string& header) {
    store.FileName = dir.File("set.samhdr");
    WriteText(store.FileName, header);
    return ReadModularSampleHeader(store, nullptr, host);
  }
};

// Both headers must give the same store: one has an XML declaration and a named root, the other a
// bare arbitrary root. The unknown <other/> element is passed over, and "B.BIN" finds the file
// written as b.bin.
TEST_F(ModularHeaderTest, ReadsWithOrWithoutDeclarationAndAnyRootName) {
  WriteSingles(dir.File("a.bin"), {0, 1, 1, 2});
  WriteSingles(dir.File("b.bin"), {-1.5f, 2.5f, 0.25f, 4});
  const std::string body = "<number_of_samples> 4 </number_of_samples>" +
                           Variable("A", 1, "a.bin") + "<other/>" + Variable("B", 0, "B.BIN");
  for (const std::string& header :
       {"<?xml version=\"1.0\"?>\n<pellian_modular_sample_header version=\"1\">" + body +
            "</pellian_modular_sample_header>",
        "<anything>" + body + "</anything>"}) {
    ASSERT_TRUE(Read(header));
    EXPECT_EQ(store.SampleCount, 4);
    EXPECT_EQ(store.VarCount, 2);
    EXPECT_EQ(store.Names, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(store.Variables[0].Description, "about A");
    EXPECT_EQ(store.Variables[0].IsFunctional, 1);
    EXPECT_EQ(store.Variables[1].VarType, 0);
    EXPECT_EQ(store.Samples[1], (std::vector<double>{-1.5, 2.5, 0.25, 4}));
    // A, of type 1, gets its count of 3 distinct values (0, 1, 2). B, of type 0, gets 21 although
    // it holds four distinct values.
    EXPECT_EQ(store.DistinctCounts, (std::vector<int32_t>{3, 21}));
    EXPECT_EQ(store.MinValues[1], -1.5);
    EXPECT_EQ(store.MaxValues[1], 4);
  }
}

TEST_F(ModularHeaderTest, WrongRecordCountStopsTheLoad) {
  WriteSingles(dir.File("a.bin"), {1, 2, 3});
  try {
    Read("<h><number_of_samples>4</number_of_samples>" + Variable("A", 0, "a.bin") + "</h>");
    FAIL();
  } catch (const ESensitivityError& e) {
    // rfind with start position 0 matches only at the start, so this checks that the message
    // begins with that text.
    EXPECT_EQ(
        std::string(e.what()).rfind(
            "The size of the array passed in must equal the number of records in the file", 0),
        0u);
  }
}

TEST_F(ModularHeaderTest, SeventyThousandSamplesInBlocks) {
  std::vector<float> values(70000);
  for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<float>(i) * 0.5f;
  WriteSingles(dir.File("big.bin"), values);
  std::vector<float> buffer(70000);
  ReadBinarySingles(buffer.data(), 69999, dir.File("big.bin"));
  EXPECT_EQ(buffer, values);
  ASSERT_TRUE(Read("<h><number_of_samples>70000</number_of_samples>" + Variable("V", 0, "big.bin") +
                   "</h>"));
  // The last sample, 69999 × 0.5 = 34999.5, shows that reading in blocks reaches the end of the
  // file.
  EXPECT_EQ(store.Samples[0][69999], 34999.5);
}

TEST_F(ModularHeaderTest, ACancelledLoadStoresNothing) {
  WriteSingles(dir.File("a.bin"), {1, 2, 3});
  ASSERT_TRUE(
      Read("<h><number_of_samples>3</number_of_samples>" + Variable("A", 0, "a.bin") + "</h>"));
  // A snapshot of the store after a good three-sample load, against which each cancelled load is
  // compared.
  const TFileData before = store;
  WriteSingles(dir.File("b.bin"), {4, 5});
  for (int ask : {0, 1}) {
    host.CancelAtAsk = ask;
    // Asked is reset so that CancelAtAsk counts from the start of this load. CancelAtAsk values 0
    // and 1 cancel at different points of a load that has two variables.
    host.Asked = 0;
    EXPECT_THROW(Read("<h><number_of_samples>2</number_of_samples>" + Variable("B", 0, "b.bin") +
                      Variable("C", 0, "b.bin") + "</h>"),
                 ELoadCancelled)
        << ask;
    // Whichever point the load was cancelled at, the earlier names, samples and count must remain.
    EXPECT_EQ(store.Samples, before.Samples);
    EXPECT_EQ(store.Names, before.Names);
    EXPECT_EQ(store.SampleCount, 3);
  }
}

TEST_F(ModularHeaderTest, RefusesBrokenHeadersAndKeepsTheStore) {
  WriteSingles(dir.File("a.bin"), {1, 2});
  // The headers, in order, are: not well-formed, no sample count, a non-numeric count, a zero
  // count, no variable, a variable without a binary file, and a file that does not exist.
  const std::vector<std::string> broken = {
      "<h><number_of_samples>2</number_of_samples>",  // not well-formed
      "<h>" + Variable("A", 0, "a.bin") + "</h>",     // no count
      "<h><number_of_samples>x</number_of_samples>" + Variable("A", 0, "a.bin") + "</h>",
      "<h><number_of_samples>0</number_of_samples>" + Variable("A", 0, "a.bin") + "</h>",
      "<h><number_of_samples>2</number_of_samples></h>",  // no variable
      "<h><number_of_samples>2</number_of_samples><random_variable><name>A</name></"
      "random_variable></h>",
      "<h><number_of_samples>2</number_of_samples>" + Variable("A", 0, "missing.bin") + "</h>",
  };
  for (const auto& header : broken) {
    // Each case starts from a store marked "kept", so that any partial write by a refused header
    // would show.
    store = TFileData();
    store.FileName = "kept";
    store.Names = {"kept"};
    EXPECT_THROW(Read(header), ESensitivityError) << header;
    EXPECT_EQ(store.Names, (std::vector<std::string>{"kept"}));
  }
}

// A header names files in its folder or below it, their names in any case;
// a name that leads elsewhere is refused, and the current folder is not
// searched, so that a header from elsewhere reads no other file.
TEST_F(ModularHeaderTest, BinaryFilesComeFromTheHeadersFolderOnly) {
  std::filesystem::create_directories(dir.File("sub/deeper"));
  WriteSingles(dir.File("sub/deeper/in.bin"), {1, 2});
  WriteSingles(dir.File("a.bin"), {3, 4});
  // The header always lies in sub, so names are resolved against sub, never against the temporary
  // folder above it.
  auto read = [&](const std::string& file) {
    store = TFileData();
    store.FileName = dir.File("sub/set.samhdr");
    WriteText(store.FileName,
              "<h><number_of_samples>2</number_of_samples>" + Variable("A", 0, file) + "</h>");
    return ReadModularSampleHeader(store, nullptr, host);
  };
  // A backslash separator and an upper-case name both still reach sub/deeper/in.bin.
  ASSERT_TRUE(read("deeper\\IN.BIN"));
  EXPECT_EQ(store.Samples[0], (std::vector<double>{1, 2}));
  // Another tool names them by absolute path: one in the folder is read.
  ASSERT_TRUE(read(dir.File("sub/deeper/in.bin")));
  EXPECT_EQ(store.Samples[0], (std::vector<double>{1, 2}));
  const struct {
    std::string name, why;
  } outside[] = {{"../a.bin", "climbs above the folder of the header"},
                 {"..\\a.bin", "climbs above the folder of the header"},
                 {"deeper/../../a.bin", "climbs above the folder of the header"},
                 {dir.File("a.bin"), "is an absolute path outside the folder of the header"},
                 {"C:\\data\\a.bin", "names a drive, not a file in the folder of the header"}};
  // Every refusal message must contain the name, the header's path and the reason, joined by the
  // words shown here.
  for (const auto& o : outside) {
    try {
      read(o.name);
      ADD_FAILURE() << o.name;
    } catch (const ESensitivityError& e) {
      EXPECT_NE(std::string(e.what()).find(o.name + " named in " + dir.File("sub/set.samhdr") +
                                           " " + o.why),
                std::string::npos)
          << e.what();
    }
  }
  // "a.bin" lies in the current folder, not in the header's.
  const std::filesystem::path cwd = std::filesystem::current_path();
  // a.bin exists in the new current folder but not in sub, so the load must still fail. The old
  // folder is restored afterwards so that other tests see it.
  std::filesystem::current_path(dir.Path());
  EXPECT_THROW(read("a.bin"), ESensitivityError);
  std::filesystem::current_path(cwd);
}

}  // namespace
}  // namespace tesvane
