// Which file a link means and in what state it is: one answer for Open, the
// link commands and Save, in a folder that was moved, with names in other
// letter case, damaged files and files another window holds.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "model_files_fixture.h"

namespace {

namespace fs = std::filesystem;

class LinkedFilesTest : public ModelFilesTest {
 protected:
  // A model file holding one variable, written as path.
  static void MakeFile(const std::string& path, const std::string& variable, double mean = 0) {
    EXPECT_TRUE(Init_data());
    AddVariable(variable, mean);
    EXPECT_EQ(WriteTSMFile(path.c_str()), 1);
    EXPECT_TRUE(Init_data());
  }
  static std::string Stored(int n) {
    char name[1024] = {};
    GetLinkedFile(n, 0, name);
    return name;
  }
  // The state of link n and the file it reads ("-" when none).
  static std::string State(int n) {
    char path[4096] = {};
    const int state = GetLinkedFileState(n, 0, path, sizeof path);
    return std::to_string(state) + " " + (path[0] ? fs::path(path).string() : "-");
  }
  static double MeanOf(const char* name) {
    auto* rv = Fetch_extended_random_variable(0, name);
    return rv ? rv->distribution.u.params[0] : -1;
  }
};

// A project folder moved between Save and Open: every link whose file moved
// with the model reads it beside the model, whatever the letter case of the
// stored name; a damaged file is told from a missing one. Save As into
// another folder writes the files the links read, so the copy opens with
// them all.
TEST_F(LinkedFilesTest, AMovedFolderKeepsItsLinksThroughSaveAs) {
  const fs::path old = Path("Проект old");
  fs::create_directories(old);
  MakeFile((old / "beta.tsm").string(), "b1", 7);
  MakeFile((old / "gamma.tsm").string(), "c1", 2);
  MakeFile((old / "damaged.tsm").string(), "d1", 3);
  MakeFile((old / "gone.tsm").string(), "g1", 4);
  AddVariable("own");
  ASSERT_EQ(LoadTSMFile((old / "beta.tsm").c_str(), TsmLink), 1);
  // Stored as a model made on another system gave it.
  ASSERT_EQ(LoadTSMFile((old / "gamma.tsm").c_str(), TsmLink), 1);
  ASSERT_EQ(LoadTSMFile((old / "damaged.tsm").c_str(), TsmLink), 1);
  ASSERT_EQ(LoadTSMFile((old / "gone.tsm").c_str(), TsmLink), 1);
  ASSERT_EQ(WriteTSMFile((old / "alpha.tsm").c_str()), 1);
  ASSERT_TRUE(Init_data());
  // The folder moves; gamma's file takes other letter case;
  // damaged.tsm is cut inside its header; gone.tsm is gone.
  const fs::path moved = Path("Modèle d'été");
  fs::rename(old, moved);
  fs::rename(moved / "gamma.tsm", moved / "GAMMA.tsm");
  fs::resize_file(moved / "damaged.tsm", 20);
  fs::remove(moved / "gone.tsm");
  ASSERT_EQ(LoadTSMFile((moved / "alpha.tsm").c_str(), TsmOpen), 1);
  ASSERT_EQ(GetLinkedFilesNumber(), 4);
  EXPECT_EQ(State(1), "1 " + (moved / "beta.tsm").string());
  EXPECT_EQ(State(2), "1 " + (moved / "GAMMA.tsm").string());
  EXPECT_EQ(State(3), "2 " + (moved / "damaged.tsm").string());
  EXPECT_EQ(State(4), "0 -");
  EXPECT_EQ(MeanOf("b1"), 7);
  EXPECT_EQ(MeanOf("c1"), 2);
  EXPECT_EQ(Variable_exists("d1"), 0);
  // An object's link answers as its file's.
  char path[4096] = {};
  EXPECT_EQ(GetLinkedFileState(Variable_exists("b1"), ObjRandomVariable, path, sizeof path),
            TsmLinkPresent);
  EXPECT_EQ(std::string(path), (moved / "beta.tsm").string());
  EXPECT_EQ(GetLinkedFileState(Variable_exists("own"), ObjRandomVariable, path, sizeof path), -1);
  EXPECT_EQ(GetLinkedFileState(5, 0, path, sizeof path), -1);

  const fs::path copy = Path("copy");
  fs::create_directories(copy);
  ASSERT_EQ(WriteTSMFile((copy / "alpha.tsm").c_str()), 1);
  EXPECT_EQ(Stored(1), (moved / "beta.tsm").string());
  EXPECT_EQ(Stored(4), (old / "gone.tsm").string());  // kept for when it comes back
  ASSERT_TRUE(Init_data());
  ASSERT_EQ(LoadTSMFile((copy / "alpha.tsm").c_str(), TsmOpen), 1);
  EXPECT_EQ(MeanOf("b1"), 7);
  EXPECT_EQ(MeanOf("c1"), 2);
  EXPECT_EQ(State(3), "2 " + (moved / "damaged.tsm").string());
  EXPECT_EQ(GetLinkedFilesNumber(), 4);
}

// A relative link name is the model's neighbour before the program's: with
// a file of that name in the current folder too, Open reads the one beside
// the model.
TEST_F(LinkedFilesTest, ARelativeNameIsLookedForBesideTheModelFirst) {
  const fs::path model = Path("model"), elsewhere = Path("elsewhere");
  fs::create_directories(model);
  fs::create_directories(elsewhere);
  MakeFile((model / "rel.tsm").string(), "r1", 1);
  MakeFile((elsewhere / "rel.tsm").string(), "r1", 5);
  // A link table that holds the bare name, as a model made by hand.
  AddVariable("own");
  ASSERT_EQ(LoadTSMFile((model / "rel.tsm").c_str(), TsmLink), 1);
  ASSERT_EQ(WriteTSMFile((model / "alpha.tsm").c_str()), 1);
  ASSERT_TRUE(Init_data());
  std::string bytes;
  {
    std::ifstream in(model / "alpha.tsm", std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  const std::size_t at = bytes.find((model / "rel.tsm").string());
  ASSERT_NE(at, std::string::npos);
  std::string record(256, '\0');
  record[0] = 7;
  record.replace(1, 7, "rel.tsm");
  bytes.replace(at - 1, 256, record);
  std::ofstream((model / "alpha.tsm"), std::ios::binary) << bytes;
  const fs::path before = fs::current_path();
  fs::current_path(elsewhere);
  const int opened = LoadTSMFile((model / "alpha.tsm").c_str(), TsmOpen);
  const std::string state = State(1);
  const double mean = MeanOf("r1");
  fs::current_path(before);
  ASSERT_EQ(opened, 1);
  EXPECT_EQ(state, "1 " + (model / "rel.tsm").string());
  EXPECT_EQ(mean, 1);
}

// A link keeps its file's whole path: a path the link table cannot hold is
// refused when the link is made, not cut inside a letter. A merge of the
// file a link reads under another name takes the link out first.
TEST_F(LinkedFilesTest, ALongPathIsRefusedAndAMergeTakesItsLinkOut) {
  fs::path deep = Path("");
  while (deep.string().size() < 260) deep /= "Глубокая папка";
  fs::create_directories(deep);
  const std::string longName = (deep / "beta.tsm").string();
  MakeFile(longName, "b1");
  AddVariable("own");
  EXPECT_EQ(LoadTSMFile(longName.c_str(), TsmLink), TsmReadCannotOpen);
  EXPECT_EQ(GetLinkedFilesNumber(), 0);
  EXPECT_EQ(Variable_exists("b1"), 0);

  const fs::path folder = Path("merge");
  fs::create_directories(folder);
  MakeFile((folder / "Beta.tsm").string(), "b1", 7);
  AddVariable("own");
  const std::string other = (folder / "." / "Beta.tsm").string();
  ASSERT_EQ(LoadTSMFile(other.c_str(), TsmLink), 1);
  ASSERT_EQ(LoadTSMFile((folder / "Beta.tsm").c_str(), TsmMerge), 1);
  EXPECT_EQ(GetLinkedFilesNumber(), 0);
  EXPECT_EQ(ScanDuplicateNames(), 0);
  EXPECT_EQ(IsLinkedTSMObject(Variable_exists("b1"), ObjRandomVariable), 0);
}

// A model another window holds (its lock) is not opened again, and never
// taken for the current folder's file of the same name: that would show one
// file's model under the other's name and save it over the first.
TEST_F(LinkedFilesTest, AModelHeldByAnotherWindowIsNotTakenForAnother) {
  const fs::path x = Path("X"), last = Path("last");
  fs::create_directories(x);
  fs::create_directories(last);
  MakeFile((x / "m.tsm").string(), "mine", 1);
  MakeFile((last / "m.tsm").string(), "other", 2);
  const std::string held = (x / "m.tsm").string();
  const int fd = ::open(held.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  const fs::path before = fs::current_path();
  fs::current_path(last);
  void* header = nullptr;
  const int kind = GetFileHeader(held.c_str(), &header);
  const int inUse = ModelFileInUse(held.c_str());
  const int opened = LoadTSMFile(held.c_str(), TsmOpen);
  const int other = Variable_exists("other");
  // A name that is not found still finds the bare name here.
  const int bare = GetFileHeader((Path("nowhere") + "/m.tsm").c_str(), &header);
  fs::current_path(before);
  ::close(fd);
  EXPECT_EQ(kind, TsmKindUnknown);
  EXPECT_EQ(inUse, 1);
  EXPECT_EQ(opened, TsmReadCannotOpen);
  EXPECT_EQ(other, 0);
  EXPECT_EQ(bare, TsmKindModel);
  EXPECT_EQ(ModelFileInUse(held.c_str()), 0);
  EXPECT_EQ(ModelFileInUse((x / "none.tsm").c_str()), 0);
}

}  // namespace
