// The container's byte layout, the reader's codes at their limits, round
// trips and failed saves.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>

#include "files/model_container.h"
#include "files/sample_store.h"
#include "model_files_fixture.h"
#include "tesmira/files.h"

namespace {

using ContainerTest = ModelFilesTest;

// The file begins with the int32 header length, 462, followed by the header. The directory
// therefore starts at 4 + 462 = 466, which is also where the link table offset points, since there
// are no links. Entries are 23 bytes each, and data starts at 512. The variable's 2176 bytes end
// at 2688, where the formula's 403 bytes begin, giving 2688 + 403 = 3091 bytes in all.
TEST_F(ContainerTest, OneVariableAndOneFormulaGiveTheDocumentedLayout) {
  ASSERT_NE(AddVariable("x"), nullptr);
  ASSERT_NE(AddFormula("y", "2*x"), nullptr);
  const std::string path = Path("one.tsm");
  ASSERT_EQ(WriteTSMFile(path.c_str()), 2);
  const std::string b = ReadAll(path);
  ASSERT_EQ(b.size(), 3091u);
  EXPECT_EQ(At<int32_t>(b, 0), 462);
  EXPECT_EQ(At<double>(b, 4), 2.0);
  EXPECT_EQ(At<int32_t>(b, 4 + 8), ModelTypeFormula);
  // The model type text is stored with a leading length byte of 7.
  EXPECT_EQ(b.substr(4 + 12, 8), std::string("\x07"
                                             "FORMULA"));
  EXPECT_EQ(At<int32_t>(b, 4 + 146), 0);    // links
  EXPECT_EQ(At<int32_t>(b, 4 + 150), 466);  // link table
  EXPECT_EQ(At<int32_t>(b, 4 + 154), 256);
  EXPECT_EQ(At<int32_t>(b, 4 + 158), 2);
  EXPECT_EQ(At<int32_t>(b, 4 + 162), 23);
  EXPECT_EQ(At<int32_t>(b, 4 + 166), 466);     // directory
  // The per-kind counts are int16 slots from header byte 170. Slot 0 counts variables and slot 5,
  // at byte 180, counts formulas.
  EXPECT_EQ(At<int16_t>(b, 4 + 170), 1);       // variables
  EXPECT_EQ(At<int16_t>(b, 4 + 170 + 10), 1);  // formulas
  const int16_t display[5] = {0, 2, 0, 5, 2};
  // Sixteen int16 display slots start at header byte 202. Only the first five are set, and the
  // rest hold -777.
  for (int k = 0; k < 16; ++k)
    EXPECT_EQ(At<int16_t>(b, 4 + 202 + 2 * k), k < 5 ? display[k] : -777) << k;
  EXPECT_EQ(At<int32_t>(b, 4 + 330), 512);
  // The reserved spans on both sides of the first data offset are written as zeros.
  EXPECT_EQ(b.substr(4 + 234, 96), std::string(96, '\0'));
  EXPECT_EQ(b.substr(4 + 334, 128), std::string(128, '\0'));
  struct Expected {
    int kind, size, offset;
  };
  const Expected entries[2] = {{1, 2176, 512}, {6, 403, 2688}};
  for (int i = 0; i < 2; ++i) {
    // Entry i starts at 466 + 23 * i. Both entries are selected, unlinked, not duplicated and
    // marked as in memory.
    TTsmObjectEntry e = At<TTsmObjectEntry>(b, 466 + 23 * i);
    EXPECT_EQ(int{e.kind}, entries[i].kind);
    EXPECT_EQ(int{e.state}, TsmInMemory);
    EXPECT_EQ(int{e.link}, 0);
    EXPECT_EQ(int{e.size}, entries[i].size);
    EXPECT_EQ(int{e.offset}, entries[i].offset);
    EXPECT_EQ(int{e.memoryRef}, 0);
    EXPECT_EQ(int{e.selected}, 1);
    EXPECT_EQ(int{e.duplicate}, 0);
  }
  // Each data block is a byte-for-byte image of the record the store holds.
  EXPECT_EQ(std::memcmp(b.data() + 512, Fetch_extended_random_variable(1, nullptr), 2176), 0);
  EXPECT_EQ(std::memcmp(b.data() + 2688, Fetch_UDF(1, nullptr), 403), 0);
}

TEST_F(ContainerTest, ReaderCodesAtTheirLimits) {
  AddVariable("x");
  const std::string good = Path("good.tsm");
  ASSERT_EQ(WriteTSMFile(good.c_str()), 1);
  const std::string base = ReadAll(good);
  struct Case {
    const char* what;
    std::function<void(std::string&)> patch;
    int expected;
  };
  // Each case patches one field of a valid file. The header length is accepted from 232 to 924
  // inclusive, and any version below 3.0 loads. An entry count of 200, larger than the file holds,
  // reads as short rather than as implausible.
  const Case cases[] = {
      {"length 231", [](std::string& b) { Put<int32_t>(b, 0, 231); }, TsmReadImplausible},
      {"length 232", [](std::string& b) { Put<int32_t>(b, 0, 232); }, 1},
      {"length 924", [](std::string& b) { Put<int32_t>(b, 0, 924); }, 1},
      {"length 925", [](std::string& b) { Put<int32_t>(b, 0, 925); }, TsmReadImplausible},
      {"version 2.9", [](std::string& b) { Put<double>(b, 4, 2.9); }, 1},
      {"version 3.0", [](std::string& b) { Put<double>(b, 4, 3.0); }, TsmReadNewerVersion},
      {"321 links", [](std::string& b) { Put<int32_t>(b, 4 + 146, 321); }, TsmReadImplausible},
      {"50001 entries", [](std::string& b) { Put<int32_t>(b, 4 + 158, 50001); },
       TsmReadImplausible},
      {"truncated directory", [](std::string& b) { Put<int32_t>(b, 4 + 158, 200); }, TsmReadShort},
      {"truncated header", [](std::string& b) { b.resize(300); }, TsmReadShort},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = base;
    c.patch(bytes);
    const std::string path = Path("case.tsm");
    WriteAll(path, bytes);
    // Each case starts from an empty model, so a load that succeeded before cannot raise the
    // variable count.
    ASSERT_TRUE(Init_data());
    int32_t r = LoadTSMFile(path.c_str(), TsmOpen);
    EXPECT_EQ(r, c.expected);
    // Only the accepted cases load the single variable, so only they check it.
    if (c.expected == 1) {
      EXPECT_EQ(GetNumberOfRandomVariables(), 1);
    }
  }
  EXPECT_EQ(LoadTSMFile(Path("missing.tsm").c_str(), TsmOpen), TsmReadCannotOpen);
}

// With a header length of 400, only header bytes 0 to 399 are read. The five display settings sit
// at bytes 202 to 211 and are read: 1, 7, 3, 4, 5.
TEST_F(ContainerTest, AShortHeaderKeepsTheDefaultsAfterItsEnd) {
  AddVariable("x");
  const std::string path = Path("short.tsm");
  ASSERT_EQ(WriteTSMFile(path.c_str()), 1);
  std::string b = ReadAll(path);
  Put<int32_t>(b, 0, 400);
  Put<int32_t>(b, 4 + 400, 12345);  // inside the first data offset's bytes: not read
  for (int k = 0; k < 5; ++k)
    Put<int16_t>(b, 4 + 202 + 2 * k, static_cast<int16_t>(k == 1 ? 7 : k + 1));
  WriteAll(path, b);
  ASSERT_TRUE(Init_data());
  ASSERT_EQ(LoadTSMFile(path.c_str(), TsmOpen), 1);
  const TTsmFileHeader* h = CurrentFileHeader();
  // reserved2 begins at header byte 334, so index 66 is byte 400, the first one past the short
  // length. It keeps its default of 0, not the 12345 written there.
  EXPECT_EQ(int{h->reserved2[400 - 334]}, 0);
  int16_t settings[5];
  GetDisplaySettings(settings);
  EXPECT_EQ(settings[1], 2);  // fpformat clamped to 2
  // The fourth setting is read as written (k + 1 = 4), which shows the short header's fields are
  // taken up to its length.
  EXPECT_EQ(settings[3], 4);
}

TEST_F(ContainerTest, ProbingAFileChangesNothingInTheRunningModel) {
  AddVariable("x");
  const std::string path = Path("other.tsm");
  ASSERT_EQ(WriteTSMFile(path.c_str()), 1);
  std::string b = ReadAll(path);
  // Version 1.0 and display settings of all 1 make the probed file differ from the running model
  // in both respects.
  Put<double>(b, 4, 1.0);  // old node layout
  for (int k = 0; k < 5; ++k) Put<int16_t>(b, 4 + 202 + 2 * k, 1);
  WriteAll(path, b);
  ASSERT_TRUE(Init_data());
  int16_t before[5];
  GetDisplaySettings(before);
  void* header = nullptr;
  EXPECT_EQ(GetFileHeader(path.c_str(), &header), TsmKindModel);
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(double{static_cast<TTsmFileHeader*>(header)->designVersion}, 1.0);
  // The probe reports the file's old version but leaves the running model on the newer node layout
  // and its display settings unchanged.
  EXPECT_TRUE(IsNodeDesign2());
  int16_t settings[5];
  GetDisplaySettings(settings);
  EXPECT_EQ(settings[3], before[3]);
  EXPECT_EQ(GetFileHeader(Path("none.tsm").c_str(), &header), TsmKindUnknown);
  // A missing file gives TsmKindUnknown and sets the header pointer back to null.
  EXPECT_EQ(header, nullptr);
}

class RoundTrip : public ContainerTest, public ::testing::WithParamInterface<int> {};

// Parameter 0 builds the tree structure, 1 the matrix and 2 the vine. Each is written, loaded into
// an empty model and written again. Parent indices must survive, and the two files must match byte
// for byte.
TEST_P(RoundTrip, WriteReadWriteGivesTheSameBytes) {
  switch (GetParam()) {
    case 0: BuildTreeModel(); break;
    case 1: BuildMatrixModel(); break;
    default: BuildVineModel(); break;
  }
  const int nodes = GetNumberOfDepNodes(true);
  std::vector<int> parents;
  for (int i = 1; i <= nodes; ++i)
    parents.push_back(GetNode(i) ? static_cast<TDepNodeV2*>(GetNode(i))->parent : -1);
  const std::string first = Path("first.tsm"), second = Path("second.tsm");
  const int32_t written = WriteTSMFile(first.c_str());
  ASSERT_GT(written, 0);
  ASSERT_TRUE(Init_data());
  ASSERT_EQ(LoadTSMFile(first.c_str(), TsmOpen), written);
  ASSERT_EQ(GetNumberOfDepNodes(true), nodes);
  for (int i = 1; i <= nodes; ++i)
    EXPECT_EQ(int{static_cast<TDepNodeV2*>(GetNode(i))->parent}, parents[i - 1]);
  ASSERT_EQ(WriteTSMFile(second.c_str()), written);
  // Comparing with == keeps a mismatch from printing both binary files.
  EXPECT_TRUE(ReadAll(first) == ReadAll(second));
}

INSTANTIATE_TEST_SUITE_P(Structures, RoundTrip, ::testing::Values(0, 1, 2));

TEST_F(ContainerTest, AFailedSaveLeavesThePreviousFileAsItWas) {
  BuildTreeModel();
  const std::string path = Path("model.tsm");
  ASSERT_GT(WriteTSMFile(path.c_str()), 0);
  const std::string before = ReadAll(path);
  AddVariable("more");
  // A write fault is set at four points, from the very start up to 1 << 20. Each save must fail
  // with the device-full text and leave the old bytes in place. -1 turns the fault off again.
  for (int64_t fault : {int64_t{0}, int64_t{100}, int64_t{5000}, int64_t{1} << 20}) {
    tesmira::SetWriteFaultAfter(fault);
    EXPECT_EQ(WriteTSMFile(path.c_str()), TsmWriteFailed) << fault;
    tesmira::SetWriteFaultAfter(-1);
    EXPECT_EQ(WriteError(), "No space left on device") << fault;
    EXPECT_TRUE(ReadAll(path) == before) << fault;
  }
  // A file that another program holds locked is not replaced.
  {
    ASSERT_TRUE(Init_data());
    int other = ::open(path.c_str(), O_RDONLY);
    // Another descriptor holds an exclusive, non-blocking lock on the file, and that lock alone
    // makes the save refuse.
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    AddVariable("x");
    EXPECT_EQ(WriteTSMFile(path.c_str()), TsmWriteFailed);
    EXPECT_EQ(WriteError(), "the file is in use by another program");
    EXPECT_TRUE(ReadAll(path) == before);
    ::close(other);
    ASSERT_TRUE(Init_data());
    // Reloading the file and adding "more" again brings the model back to the state the later
    // checks expect.
    ASSERT_GT(LoadTSMFile(path.c_str(), TsmOpen), 0);
    AddVariable("more");
  }
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir_))
    files += e.is_regular_file() ? 1 : 0;
  // The directory held only model.tsm before the failed saves, so one regular file means no
  // temporary file was left behind.
  EXPECT_EQ(files, 1);  // no temporary file is left behind
  // Saved again, the model is whole and a shorter model leaves no stale bytes.
  ASSERT_GT(WriteTSMFile(path.c_str()), 0);
  EXPECT_EQ(WriteError(), "");
  ASSERT_TRUE(Delete_TSMObject(Fetch_extended_random_variable(0, "more")));
  // Deleting "more" makes this model shorter than the one just saved. Equality with before shows
  // the file was cut to its new length.
  ASSERT_GT(WriteTSMFile(path.c_str()), 0);
  EXPECT_TRUE(ReadAll(path) == before);
}

TEST_F(ContainerTest, DeletedLinkedAndUnselectedEntriesAreNotWritten) {
  AddVariable("a");
  void* b = AddVariable("b");
  AddVariable("c");
  AddFormula("f", "a");
  ASSERT_TRUE(Delete_TSMObject(b));
  ASSERT_EQ(Mark_TSMObjectSelected(2, ObjRandomVariable, false), 2);  // c
  const std::string path = Path("part.tsm");
  // b is deleted and c is unselected, so only a and f are written.
  EXPECT_EQ(WriteTSMFile(path.c_str()), 2);
  const std::string bytes = ReadAll(path);
  int sum = 0;
  for (int k = 0; k < 16; ++k) sum += At<int16_t>(bytes, 4 + 170 + 2 * k);
  // The sixteen per-kind counts must add up to the directory's entry count.
  EXPECT_EQ(sum, At<int32_t>(bytes, 4 + 158));
  // An empty model writes its header and reports no entries written.
  ASSERT_TRUE(Init_data());
  const std::string empty = Path("empty.tsm");
  EXPECT_EQ(WriteTSMFile(empty.c_str()), 0);
  // 466 bytes are the length word and the 462-byte header, with nothing after them.
  EXPECT_EQ(ReadAll(empty).size(), 466u);
}

TEST_F(ContainerTest, ExtractsHoldTheSelectionAndLeaveTheModelAsItWas) {
  AddVariable("a");
  AddVariable("b");
  const std::string model = Path("model.tsm");
  ASSERT_EQ(WriteTSMFile(model.c_str()), 2);
  Mark_AllTSMObjectsSelected(false);
  Mark_TSMObjectSelected(2, ObjRandomVariable, true);
  SetExtractState(1);
  // The refused save leaves model.tsm as it was.
  EXPECT_EQ(WriteTSMFile(model.c_str()), TsmWriteFailed);  // never into the model's own file
  EXPECT_EQ(WriteError(), "an extract is not written over its own model");
  SetExtractState(1);
  const std::string extract = Path("part.tsm");
  ASSERT_EQ(WriteTSMFile(extract.c_str()), 1);
  const std::string bytes = ReadAll(extract);
  // The extract's description names the model by its file stem, "model".
  EXPECT_EQ(bytes.substr(4 + 46, 32), "Extract file for the model model");
  EXPECT_EQ(CurrentFileHeader()->description[0], 0);
  char folder[256];
  ModelFolder(folder);
  // Writing the extract leaves the running model's description empty and its folder unchanged.
  EXPECT_EQ(std::string(folder) + "model.tsm", model);
  ASSERT_TRUE(Init_data());
  ASSERT_EQ(LoadTSMFile(extract.c_str(), TsmOpen), 1);
  EXPECT_EQ(Variable_exists("b"), 1);
}

TEST_F(ContainerTest, ImplausibleBlocksAreMarkedDeletedAndTheRestLoads) {
  AddVariable("a");
  AddVariable("b");
  AddFormula("f", "a+b");
  const std::string path = Path("bad.tsm");
  ASSERT_EQ(WriteTSMFile(path.c_str()), 3);
  const std::string base = ReadAll(path);
  struct Case {
    const char* what;
    int entry, field, value;
    const char* name;  // the name the damaged block still shows
  };
  // A directory entry holds the kind at byte 0, the size at byte 6 and the offset at byte 10. When
  // only the size is damaged, the offset still finds the record's name. When the offset or kind is
  // damaged, no name can be shown, so "" is reported.
  const Case cases[] = {
      {"size not the record's", 0, 6, 2000, "a"},  {"size past the end", 1, 6, 1 << 30, "b"},
      {"offset past the end", 1, 10, 1 << 30, ""}, {"negative offset", 0, 10, -8, ""},
      {"kind never stored", 0, 0, 3, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string b = base;
    if (c.field == 0)
      b[466 + 23 * c.entry] = static_cast<char>(c.value);
    else
      Put<int32_t>(b, 466 + 23 * c.entry + c.field, c.value);
    WriteAll(path, b);
    ASSERT_TRUE(Init_data());
    // The load still returns the directory's three entries. The damaged one is marked deleted and
    // listed as unread, and the other two load.
    EXPECT_EQ(LoadTSMFile(path.c_str(), TsmOpen), 3);
    EXPECT_EQ(GetNumberOfRandomVariables(), 1);
    EXPECT_EQ(GetNumberOfFormulas(), 1);
    EXPECT_EQ(int{Get_TSMObjectEntry(c.entry + 1)->state}, TsmDeleted);
    ASSERT_EQ(tesmira::UnreadObjects().size(), 1u);
    EXPECT_EQ(tesmira::UnreadObjects()[0].name, c.name);
  }

  // A file none of whose objects can be read is refused, and loads nothing.
  std::string b = base;
  // With all three sizes pointing past the end, nothing is readable. The load is refused and all
  // three objects are listed as unread.
  for (int i = 0; i < 3; ++i) Put<int32_t>(b, 466 + 23 * i + 6, 1 << 30);
  WriteAll(path, b);
  ASSERT_TRUE(Init_data());
  EXPECT_EQ(LoadTSMFile(path.c_str(), TsmOpen), TsmReadImplausible);
  EXPECT_EQ(Get_TSMObjectsNumber(0), 0);
  EXPECT_EQ(tesmira::UnreadObjects().size(), 3u);
}

// A variable or formula whose fields are outside their ranges is not loaded;
// a variable never given a distribution is, as the engine makes such ones.
TEST_F(ContainerTest, RecordsOutsideTheirRangesAreNotLoaded) {
  AddVariable("a");
  AddFormula("f", "2*a");
  const std::string path = Path("range.tsm");
  ASSERT_EQ(WriteTSMFile(path.c_str()), 2);
  const std::string base = ReadAll(path);
  // The data offsets of a and f are read from byte 10 of their directory entries.
  const std::size_t a = At<int32_t>(base, 466 + 10), f = At<int32_t>(base, 466 + 23 + 10);
  struct Case {
    const char* what;
    std::size_t at;
    unsigned char value;
    int variables, formulas;
    const char* unreadName;  // nullptr: everything loads
  };
  // The variable keeps its name length at byte 0, its distribution type at byte 33, its
  // description length at byte 291 and its discrete pair count at byte 194. A formula's name
  // length is at its byte 0, and 0xFF makes it 255. When a name's own length is out of range, it
  // is shown as "". A distribution type of 0 still loads.
  const Case cases[] = {
      {"a distribution type above 15", a + 33, 16, 0, 1, "a"},
      {"a variable's name longer than 32", a, 33, 0, 1, ""},
      {"a description longer than 100", a + 291, 101, 0, 1, "a"},
      {"too many discrete pairs", a + 33, DistDiscrete, 0, 1, "a"},
      {"a formula's name longer than 32", f, 0xFF, 1, 0, ""},
      {"a variable without a distribution", a + 33, 0, 1, 1, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string b = base;
    b[c.at] = static_cast<char>(c.value);
    // The discrete case also writes a pair count one past DiscretePairs, so only the count is out
    // of range.
    if (c.value == DistDiscrete) Put<int16_t>(b, a + 194, DiscretePairs + 1);
    WriteAll(path, b);
    ASSERT_TRUE(Init_data());
    EXPECT_EQ(LoadTSMFile(path.c_str(), TsmOpen), 2);
    EXPECT_EQ(GetNumberOfRandomVariables(), c.variables);
    EXPECT_EQ(GetNumberOfFormulas(), c.formulas);
    if (c.unreadName) {
      ASSERT_EQ(tesmira::UnreadObjects().size(), 1u);
      EXPECT_EQ(tesmira::UnreadObjects()[0].name, c.unreadName);
    } else {
      EXPECT_TRUE(tesmira::UnreadObjects().empty());
    }
  }
}

}  // namespace

namespace {

// Every kind of block is checked before the store takes it: a node, a
// variable or a formula whose values are outside their ranges, or whose name
// holds a path separator or a control character, is one of the objects the
// load could not read, and the rest of the file loads.
TEST_F(ContainerTest, EveryKindOfModelBlockIsChecked) {
  BuildTreeModel();
  const std::string path = Path("tree.tsm");
  const int entries = WriteTSMFile(path.c_str());
  ASSERT_EQ(entries, 10);
  const std::string base = ReadAll(path);
  // The data of the n-th entry (1-based) of a kind.
  auto block = [&](int kind, int n) -> std::size_t {
    for (int i = 0; i < entries; ++i)
      if (base[466 + 23 * i] == kind && --n == 0) return At<int32_t>(base, 466 + 23 * i + 10);
    ADD_FAILURE() << "no block " << n << " of kind " << kind;
    return 0;
  };
  // The first three node blocks carry the names a, b and c, as the expected names show.
  const std::size_t nodeB = block(ObjDependenceNode2, 2), nodeA = block(ObjDependenceNode2, 1);
  const std::size_t nodeC = block(ObjDependenceNode2, 3);
  struct Case {
    const char* what;
    std::function<void(std::string&)> damage;
    int kind;
    const char* name;  // the name the damaged block still shows
  };
  // Writes text over a length-prefixed name: first the length byte, then the characters.
  auto name = [](std::size_t at, const std::string& text) {
    return [at, text](std::string& b) {
      b[at] = static_cast<char>(text.size());
      b.replace(at + 1, text.size(), text);
    };
  };
  // Node fields are written at their offsets: the name at 37, a correlation double at 70, the
  // parent at 86, the copula type at 92, the structure type at 94, a child index at 112 and matrix
  // floats from 2624. A block filled with 0xFF has a name length of 255 and shows as "".
  const Case cases[] = {
      {"a node of 0xFF bytes",
       [&](std::string& b) { std::memset(b.data() + nodeB, 0xFF, sizeof(TDepNodeV2)); },
       ObjDependenceNode2, ""},
      {"a correlation above 1", [&](std::string& b) { Put<double>(b, nodeC + 70, 1.5); },
       ObjDependenceNode2, "c"},
      {"a correlation that is no number",
       [&](std::string& b) { Put<double>(b, nodeC + 70, std::nan("")); }, ObjDependenceNode2, "c"},
      {"a child index past the node table",
       [&](std::string& b) { Put<int16_t>(b, nodeA + 112, 1001); }, ObjDependenceNode2, "a"},
      {"a parent index below 0", [&](std::string& b) { Put<int16_t>(b, nodeB + 86, -1); },
       ObjDependenceNode2, "b"},
      {"the unused structure type -1", [&](std::string& b) { Put<int16_t>(b, nodeA + 94, -1); },
       ObjDependenceNode2, "a"},
      {"a copula type above 12", [&](std::string& b) { Put<int16_t>(b, nodeA + 92, 13); },
       ObjDependenceNode2, "a"},
      {"a matrix value that is no number",
       [&](std::string& b) { Put<float>(b, nodeA + 2624 + 4 * 7, std::nanf("")); },
       ObjDependenceNode2, "a"},
      {"a formula named ../x", name(block(ObjFormula, 1), "../x"), ObjFormula, "../x"},
      {"a variable named with a backslash", name(block(ObjRandomVariable, 4), "d\\e"),
       ObjRandomVariable, "d\\e"},
      {"a node named with a control character", name(nodeC + 37, "c\x01"), ObjDependenceNode2,
       "c\x01"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string b = base;
    c.damage(b);
    WriteAll(path, b);
    ASSERT_TRUE(Init_data());
    // One block stays unread, yet the load returns every entry, and one fewer object is stored.
    EXPECT_EQ(LoadTSMFile(path.c_str(), TsmOpen), entries);
    ASSERT_EQ(GetUnreadObjectsNumber(), 1);
    char shown[256];
    EXPECT_EQ(GetUnreadObject(1, shown), c.kind);
    EXPECT_EQ(std::string(shown), c.name);
    EXPECT_EQ(Get_TSMObjectsNumber(0), entries - 1);
    // What was read holds no value out of its range.
    for (int k = 1; k <= GetNumberOfDepNodes(true); ++k) {
      EXPECT_GE(GetDependenceType(GetNode(k)), DepCompositeNode);
      EXPECT_NE(GetDependenceType(GetNode(k)), -1);
    }
  }
  // The file as written reads whole.
  WriteAll(path, base);
  ASSERT_TRUE(Init_data());
  EXPECT_EQ(LoadTSMFile(path.c_str(), TsmOpen), entries);
  EXPECT_EQ(GetUnreadObjectsNumber(), 0);
  // With nothing unread, asking for the first unread object gives 0.
  EXPECT_EQ(GetUnreadObject(1, nullptr), 0);
  EXPECT_EQ(Get_TSMObjectsNumber(0), entries);
}

// A distribution file is named after its object: a name that leads out of
// the folder writes nothing there.
TEST_F(ContainerTest, ADistributionFileNeverLeavesItsFolder) {
  const std::string folder = Path("inner") + "/";
  std::filesystem::create_directories(folder);
  std::vector<std::string> messages;
  const std::vector<double> table = {1.0, 2.0, 3.0};
  // "../x" would lead out of folder. Nothing is written at Path("x.DIS"), and one message names
  // the full path it refused.
  tesmira::WriteDistributionFile(folder, "../x", ".DIS", table, messages);
  EXPECT_FALSE(std::filesystem::exists(Path("x.DIS")));
  EXPECT_EQ(messages,
            std::vector<std::string>{"Failed to create distribution file " + folder +
                                     "../x.DIS: the name holds a letter no file name may hold"});
  tesmira::WriteDistributionFile(folder, "x", ".DIS", table, messages);
  EXPECT_TRUE(std::filesystem::exists(folder + "x.DIS"));
  // Messages accumulate across calls. The valid name adds none, so the count stays at one.
  EXPECT_EQ(messages.size(), 1u);
}

}  // namespace
