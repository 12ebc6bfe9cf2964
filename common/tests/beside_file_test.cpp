// A file written beside its target replaces it only when put in place, with
// an unnamed temporary and with the named one of file systems without them.
#include "beside_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace common {
namespace {

namespace fs = std::filesystem;
using TTemporary = TBesideFile::TTemporary;

class BesideFile : public ::testing::TestWithParam<TTemporary> {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("beside_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  static void Write(const TBesideFile& f, const std::string& text) {
    ASSERT_EQ(::write(f.Fd(), text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }
  // The names in the folder other than the given ones.
  std::vector<std::string> Others(std::initializer_list<const char*> known) const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) {
      const std::string name = e.path().filename().string();
      bool listed = false;
      for (const char* k : known) listed = listed || name == k;
      if (!listed) names.push_back(name);
    }
    return names;
  }

  fs::path dir_;
};

// Two saves at once through a symbolic link: each has a temporary of its own
// (unnamed, or under a fresh name beside the file the link names); the one
// given up leaves the target as it was, the one put in place replaces the
// file the link names, which keeps its permissions.
TEST_P(BesideFile, EachSaveHasItsOwnTemporaryAndReplacesTheLinkedFile) {
  std::ofstream(Path("t.ini"), std::ios::binary) << "old";
  ::chmod(Path("t.ini").c_str(), 0662);  // group write, which a umask takes away
  fs::create_symlink(Path("t.ini"), Path("link.ini"));
  TBesideFile first, second;
  ASSERT_TRUE(first.Open(Path("link.ini"), GetParam()));
  ASSERT_TRUE(second.Open(Path("link.ini"), GetParam()));
  EXPECT_EQ(first.Target(), fs::canonical(Path("t.ini")).string());
  const std::vector<std::string> temporaries = Others({"t.ini", "link.ini"});
  if (GetParam() == TTemporary::Unnamed) {
    EXPECT_TRUE(temporaries.empty()) << temporaries.front();
  } else {
    ASSERT_EQ(temporaries.size(), 2u);
    EXPECT_NE(temporaries[0], temporaries[1]);
    for (const std::string& t : temporaries) EXPECT_EQ(t.rfind(".t.ini.", 0), 0u) << t;
  }
  Write(first, "first");
  Write(second, "second");
  EXPECT_FALSE(second.Finish(false));
  EXPECT_EQ(second.Error(), 0);
  EXPECT_EQ(Read(Path("t.ini")), "old");
  EXPECT_TRUE(first.Finish(true));
  EXPECT_FALSE(first.IsOpen());
  EXPECT_EQ(Read(Path("t.ini")), "first");
  EXPECT_TRUE(fs::is_symlink(Path("link.ini")));
  struct stat st {};
  ASSERT_EQ(::stat(Path("t.ini").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0662u);
  EXPECT_TRUE(Others({"t.ini", "link.ini"}).empty());
}

// What cannot be opened or put in place says why, and leaves nothing behind.
TEST_P(BesideFile, FailuresTellTheirReasonAndLeaveNothing) {
  TBesideFile f;
  EXPECT_FALSE(f.Open(Path("no/t.txt"), GetParam()));
  EXPECT_EQ(f.Error(), ENOENT);
  fs::create_directories(Path("folder/x"));
  EXPECT_FALSE(f.Open(Path("folder"), GetParam()));
  EXPECT_EQ(f.Error(), EISDIR);
  // A folder that takes the target's name while the file is written.
  ASSERT_TRUE(f.Open(Path("late"), GetParam()));
  Write(f, "new");
  fs::create_directories(Path("late/x"));
  EXPECT_FALSE(f.Finish(true));
  EXPECT_NE(f.Error(), 0);
  EXPECT_TRUE(fs::is_directory(Path("late/x")));
  EXPECT_TRUE(Others({"folder", "late"}).empty());
}

// What the sync seam saw: for each call, whether it flushed a folder, the
// size of what it flushed and what the target held at that moment.
struct TSyncSeen {
  bool folder;
  off_t size;
  std::string target;
};
std::vector<TSyncSeen> g_seen;
std::string g_target;
int g_failWith = 0;  // errno of a failing flush of a file

int RecordSync(int fd) {
  struct stat st {};
  ::fstat(fd, &st);
  std::ifstream in(g_target, std::ios::binary);
  std::stringstream target;
  target << in.rdbuf();
  g_seen.push_back({S_ISDIR(st.st_mode), st.st_size, target.str()});
  if (g_failWith != 0 && !S_ISDIR(st.st_mode)) {
    errno = g_failWith;
    return -1;
  }
  return 0;
}

// A save reaches the disk in order: the new file's bytes are flushed while
// the target still holds the previous file, and the folder after the rename,
// so that a power loss leaves the old file or the whole new one. A flush
// that fails keeps the previous file; a save given up flushes nothing.
TEST_P(BesideFile, TheBytesAreOnTheDiskBeforeTheNameAndTheNameBeforeFinishReturns) {
  struct SeamGuard {
    TBesideFile::TSyncCall previous = TBesideFile::SetSyncCall(&RecordSync);
    ~SeamGuard() {
      TBesideFile::SetSyncCall(previous);
      g_failWith = 0;
    }
  } guard;
  g_target = Path("s.sam");
  std::ofstream(g_target, std::ios::binary) << "old";
  for (int failWith : {0, EIO}) {
    SCOPED_TRACE(failWith);
    g_seen.clear();
    g_failWith = failWith;
    TBesideFile f;
    ASSERT_TRUE(f.Open(g_target, GetParam()));
    Write(f, "new!");
    EXPECT_EQ(f.Finish(true), failWith == 0);
    ASSERT_FALSE(g_seen.empty());
    EXPECT_FALSE(g_seen[0].folder);
    EXPECT_EQ(g_seen[0].size, 4);
    EXPECT_EQ(g_seen[0].target, "old");
    if (failWith == 0) {
      ASSERT_EQ(g_seen.size(), 2u);
      EXPECT_TRUE(g_seen[1].folder);
      EXPECT_EQ(g_seen[1].target, "new!");
      EXPECT_EQ(Read(g_target), "new!");
      std::ofstream(g_target, std::ios::binary) << "old";
    } else {
      EXPECT_EQ(g_seen.size(), 1u);
      EXPECT_EQ(f.Error(), EIO);
      EXPECT_EQ(Read(g_target), "old");
    }
    EXPECT_TRUE(Others({"s.sam"}).empty());
  }
  g_seen.clear();
  TBesideFile abandoned;
  ASSERT_TRUE(abandoned.Open(g_target, GetParam()));
  Write(abandoned, "x");
  EXPECT_FALSE(abandoned.Finish(false));
  EXPECT_TRUE(g_seen.empty());
}

INSTANTIATE_TEST_SUITE_P(Temporaries, BesideFile,
                         ::testing::Values(TTemporary::Unnamed, TTemporary::Named),
                         [](const auto& info) {
                           return info.param == TTemporary::Unnamed ? "Unnamed" : "Named";
                         });

}  // namespace
}  // namespace common
