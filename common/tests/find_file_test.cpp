// The one rule for finding a file whose name may differ in letter case, and
// the rule that keeps a header's companion files in its folder.
#include "find_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace common {
namespace {

namespace fs = std::filesystem;

TEST(SameNameNoCase, FoldsTheLettersOfLatinGreekAndCyrillicOnly) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  const Case cases[] = {
      {"MODEL.DIS", "model.dis", true},
      {"MODEL.DIS", "model.di", false},
      {"\xC3\x84RGER.DIS", "\xC3\xA4rger.dis", true},  // Ärger, ärger
      {"\xC3\x84", "\xC3\xA5", false},                 // Ä, å
      {"\xC5\xB8", "\xC3\xBF", true},                  // Ÿ, ÿ
      {"\xC5\x81\xC3\x93"
       "D\xC5\xB9",
       "\xC5\x82\xC3\xB3"
       "d\xC5\xBA",
       true},                                          // ŁÓDŹ, łódź
      {"\xC4\xB2SSEL", "\xC4\xB3ssel", true},          // ĲSSEL, ĳssel
      {"\xCE\xA6\xCE\x8E", "\xCF\x86\xCF\x8D", true},  // ΦΎ, φύ
      {"\xCE\xA3\xCE\xA3", "\xCF\x83\xCF\x82", true},  // ΣΣ, σς (final sigma)
      {"\xD0\x81\xD0\x96", "\xD1\x91\xD0\xB6", true},  // ЁЖ, ёж
      {"\xD3\x90", "\xD3\x91", true},                  // Ӑ, ӑ
      {"stra\xC3\x9F"
       "e",
       "STRASSE", false},                      // ß is not "ss"
      {"\xC4\xB0", "i", false},                // İ is not i
      {"caf\xC3\xA9", "cafe\xCC\x81", false},  // é, e + accent: no normalisation
      {"\x82", "\x82", true},                  // code page 437 bytes: exactly
      {"\x82", "\x90", false},                 // é, É of code page 437
      {"\xC3", "\xC3", true},                  // a cut sequence matches itself
      {"\xC3", "\xC3\x84", false},
      {"\xC0\x81", "\x01", false},  // an overlong form is no letter
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SameNameNoCase(c.a, c.b), c.same) << c.a << " / " << c.b;
    EXPECT_EQ(SameNameNoCase(c.b, c.a), c.same) << c.b << " / " << c.a;
  }
}

class FindFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("find_file_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "sub");
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  void Touch(const std::string& name) const { std::ofstream(Path(name)) << name; }

  fs::path dir_;
};

TEST_F(FindFile, ExactFirstThenRegularFilesOfTheFolderWithoutRegardToCase) {
  Touch("Data.bin");
  Touch("DATA.bin");
  Touch("model.DIS");
  Touch("\xC3\xA4rger.dis");  // ärger.dis
  fs::create_directories(dir_ / "TABLE.DIS");
  fs::create_symlink(Path("model.DIS"), Path("sub/Linked.DIS"));
  struct Case {
    std::string asked, found;
  };
  const Case cases[] = {
      {Path("Data.bin"), Path("Data.bin")},  // the exact name wins
      {Path("data.BIN"), Path("DATA.bin")},  // else the first in byte order
      {Path("MODEL.dis"), Path("model.DIS")},
      {Path("\xC3\x84RGER.DIS"), Path("\xC3\xA4rger.dis")},
      {Path("sub/linked.dis"), Path("sub/Linked.DIS")},  // a link to a file is a file
      {Path("table.dis"), ""},                           // a folder is not
      {Path("SUB/linked.dis"), ""},                      // the folder is spelled as it is
      {Path("sub/model.dis"), ""},                       // no other folder is searched
      {Path("none.dis"), ""},
      {Path("no/such/folder.dis"), ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(FindFileNoCase(c.asked), c.found) << c.asked;
}

TEST(StaysInsideFolder, RefusesRootsDrivesAndClimbingAboveTheFolder) {
  struct Case {
    const char* name;
    bool inside;
  };
  const Case cases[] = {
      {"a.bin", true},
      {"sub/a.bin", true},
      {"sub\\a.bin", true},
      {"./a.bin", true},
      {"sub/../a.bin", true},
      {"../a.bin", false},
      {"..\\a.bin", false},
      {"sub/../../a.bin", false},
      {"/etc/passwd", false},
      {"\\\\server\\a", false},
      {"C:\\data\\a.bin", false},
      {"c:a.bin", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(StaysInsideFolder(c.name), c.inside) << c.name;
}

// A header from another tool names its files by absolute path: one in the
// header's folder or below it is found, through a link to the folder too;
// one elsewhere is refused with the reason.
TEST(FileInHeaderFolder, AbsolutePathsInsideAreFoundAndTheRestSaysWhy) {
  const fs::path base = fs::temp_directory_path() / ("find_file_abs_" + std::to_string(getpid()));
  fs::create_directories(base / "h" / "sub");
  std::ofstream(base / "h" / "sub" / "A.bin") << "x";
  std::ofstream(base / "other.bin") << "x";
  std::error_code ec;
  fs::create_directory_symlink(base / "h", base / "link", ec);
  const std::string header = (base / "h" / "set.samhdr").string();
  const std::string inside = (base / "h" / "sub" / "A.bin").string();
  EXPECT_EQ(FileInHeaderFolder(header, inside).Path, inside);
  EXPECT_EQ(FileInHeaderFolder(header, (base / "h" / "sub" / "a.bin").string()).Path, inside);
  EXPECT_EQ(FileInHeaderFolder(header, "sub\\a.bin").Path, inside);
  if (!ec) {
    const TFileInFolder viaLink =
        FileInHeaderFolder((base / "link" / "set.samhdr").string(), inside);
    EXPECT_EQ(viaLink.Path, inside) << viaLink.Fault;
  }
  const std::pair<std::string, std::string> refused[] = {
      {(base / "other.bin").string(), "is an absolute path outside the folder of the header"},
      {(base / "h" / ".." / "other.bin").string(),
       "is an absolute path outside the folder of the header"},
      {"../other.bin", "climbs above the folder of the header"},
      {"D:\\h\\sub\\A.bin", "names a drive, not a file in the folder of the header"},
  };
  for (const auto& [name, why] : refused) {
    const TFileInFolder f = FileInHeaderFolder(header, name);
    EXPECT_EQ(f.Path, "") << name;
    EXPECT_EQ(f.Fault, why) << name;
  }
  fs::remove_all(base);
}

}  // namespace
}  // namespace common
