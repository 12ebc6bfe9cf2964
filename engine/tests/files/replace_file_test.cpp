// A replaced file changes only when its new content is complete.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <cerrno>
#include <filesystem>
#include <string>

#include "busy_file.h"
#include "files/buffered_file.h"
#include "model_fixture.h"

namespace tesmira {
namespace {

namespace fs = std::filesystem;

using ReplaceFile = ModelFolderTest;

// Files in the folder other than the given ones (left-over temporary files).
int Strays(const fs::path& dir, std::initializer_list<const char*> known) {
  int n = 0;
  for (const auto& e : fs::directory_iterator(dir)) {
    bool listed = false;
    for (const char* k : known) listed = listed || e.path().filename() == k;
    n += listed ? 0 : 1;
  }
  return n;
}

TEST_F(ReplaceFile, NewContentArrivesOnCloseOnly) {
  WriteAll(Path("a.txt"), "old");
  fs::permissions(Path("a.txt"), fs::perms::owner_read | fs::perms::owner_write);
  {
    BufferedFile f;
    ASSERT_EQ(f.Replace(Path("a.txt")), 0);
    f.Write("new content", 11);
    ASSERT_TRUE(f.Flush());
    EXPECT_EQ(ReadAll(Path("a.txt")), "old");
    ASSERT_TRUE(f.Close());
  }
  EXPECT_EQ(ReadAll(Path("a.txt")), "new content");
  EXPECT_EQ(fs::status(Path("a.txt")).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  {
    BufferedFile f;  // given up half-way: the previous file stays
    ASSERT_EQ(f.Replace(Path("a.txt")), 0);
    f.Write("half", 4);
  }
  EXPECT_EQ(ReadAll(Path("a.txt")), "new content");
  EXPECT_EQ(Strays(dir_, {"a.txt"}), 0);
}

// Bytes written earlier are replaced in the file still being written,
// before it takes the target's place: by as many bytes, or by more, which
// move the later bytes back (over more than one buffer of them).
TEST_F(ReplaceFile, WrittenBytesAreReplacedBeforeTheFileIsInPlace) {
  const std::string path = Path("count.sam");
  WriteAll(path, "old");
  std::string body;
  for (int i = 0; body.size() < (3u << 20); ++i) body += std::to_string(i) + "\r\n";
  struct Case {
    std::size_t oldLength;
    std::string bytes;
  };
  for (const Case& c : {Case{2, "99"}, Case{6, "1234567    "}}) {
    SCOPED_TRACE(c.bytes);
    const std::string before = ReadAll(path);
    BufferedFile f;
    ASSERT_EQ(f.Replace(path), 0);
    ASSERT_TRUE(f.Write("12    ;*\r\n", 10));
    ASSERT_TRUE(f.Write(body.data(), body.size()));
    ASSERT_TRUE(f.ReplaceAt(0, c.oldLength, c.bytes));
    EXPECT_EQ(ReadAll(path), before);
    ASSERT_TRUE(f.Write("end", 3));
    ASSERT_TRUE(f.Close());
    const std::string expected =
        c.bytes + std::string("12    ;*\r\n").substr(c.oldLength) + body + "end";
    const std::string now = ReadAll(path);
    EXPECT_EQ(now.size(), expected.size());
    EXPECT_TRUE(now == expected) << now.substr(0, 40);
  }
}

TEST_F(ReplaceFile, ALinkKeepsPointingAtTheReplacedFile) {
  WriteAll(Path("real.txt"), "old");
  fs::create_symlink(Path("real.txt"), Path("link.txt"));
  BufferedFile f;
  ASSERT_EQ(f.Replace(Path("link.txt")), 0);
  f.Write("new", 3);
  ASSERT_TRUE(f.Close());
  EXPECT_TRUE(fs::is_symlink(Path("link.txt")));
  EXPECT_EQ(ReadAll(Path("real.txt")), "new");
  EXPECT_EQ(Strays(dir_, {"real.txt", "link.txt"}), 0);
}

TEST_F(ReplaceFile, ABusyFileIsNotReplaced) {
  BusyFile busy(dir_ / "busy");
  const std::string before = ReadAll(Path("busy"));
  BufferedFile f;
  EXPECT_EQ(f.Replace(Path("busy")), ETXTBSY);
  EXPECT_EQ(ReadAll(Path("busy")), before);
  EXPECT_EQ(Strays(dir_, {"busy"}), 0);
}

TEST_F(ReplaceFile, ADeviceIsWrittenInPlace) {
  if (!fs::exists("/dev/full")) GTEST_SKIP();
  fs::create_symlink("/dev/full", Path("full"));
  BufferedFile f;
  ASSERT_EQ(f.Replace(Path("full")), 0);
  f.Write("x", 1);
  EXPECT_FALSE(f.Close());  // the device's write failure is seen
  EXPECT_TRUE(fs::is_symlink(Path("full")));
}

// A writer killed half-way leaves neither a temporary nor a changed target.
TEST_F(ReplaceFile, AKilledWriterLeavesNothingBehind) {
  WriteAll(Path("x.sam"), "old");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    BufferedFile f;
    if (f.Replace(Path("x.sam")) != 0) ::_exit(1);
    const std::string block(1 << 20, '7');
    for (int k = 0; k < 4; ++k) f.Write(block.data(), block.size());
    f.Flush();
    ::raise(SIGKILL);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the child could not replace the file";
  EXPECT_EQ(ReadAll(Path("x.sam")), "old");
  EXPECT_EQ(Strays(dir_, {"x.sam"}), 0);
}

// A new file takes its mode from the process's umask, which the writer
// reads without changing it.
TEST_F(ReplaceFile, ANewFileFollowsTheUmask) {
  for (mode_t mask : {mode_t{022}, mode_t{077}}) {
    const mode_t before = ::umask(mask);
    BufferedFile f;
    const std::string name = Path("new" + std::to_string(mask));
    ASSERT_EQ(f.Replace(name), 0);
    f.Write("x", 1);
    ASSERT_TRUE(f.Close());
    EXPECT_EQ(::umask(before), mask);
    struct stat st {};
    ASSERT_EQ(::stat(name.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask) << mask;
  }
}

TEST_F(ReplaceFile, BytesReplacedInTheMiddle) {
  WriteAll(Path("b.txt"), "count=7;rest");
  ASSERT_TRUE(ReplaceFileBytes(Path("b.txt"), 6, 1, "12345"));
  EXPECT_EQ(ReadAll(Path("b.txt")), "count=12345;rest");
  EXPECT_FALSE(ReplaceFileBytes(Path("b.txt"), 100, 1, "x"));
  EXPECT_EQ(ReadAll(Path("b.txt")), "count=12345;rest");
  EXPECT_EQ(Strays(dir_, {"b.txt"}), 0);
}

}  // namespace
}  // namespace tesmira
