/*
 * Checks free helper functions one by one with tables of inputs and expected results: which texts
 * count as missing, number parsing that always uses a point whatever the C locale, clamping, text
 * and file-name helpers, unique file names, and paths taken relative to or resolved from a model
 * file. Tests that need real files each create their own folder under the system temp folder and
 * remove it on exit.
 */
#include "utilities.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <clocale>
#include <filesystem>
#include <fstream>

namespace tesmira::wb {
namespace {

namespace fs = std::filesystem;

// A fresh folder under the test's temporary folder.
struct TempFolder {
  fs::path path;
  TempFolder() {
    // The process id and the test name keep parallel runs and separate tests out of each other's
    // folders; the folder is emptied first in case an earlier run left it.
    path = fs::temp_directory_path() /
           ("wbcore_" + std::to_string(getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~TempFolder() { fs::remove_all(path); }
  std::string File(const std::string& name) const { return (path / name).generic_string(); }
  // Writes one character, so the file exists with a size of 1.
  void Touch(const std::string& name) const { std::ofstream(path / name) << "x"; }
};

TEST(Utilities, MissingTexts) {
  struct {
    const char* text;
    bool missing;
  } cases[] = {{"", true},  {"N/A", true}, {"+", true},    {",", true},  {"-", true},
               {".", true}, {"..", false}, {"n/a", false}, {"0", false}, {"-.", false}};
  for (auto& c : cases) EXPECT_EQ(IsMissingText(c.text), c.missing) << '"' << c.text << '"';
}

TEST(Utilities, NumbersUseAPointWhateverTheLocale) {
  struct {
    const char* text;
    bool ok;
    double value;
  } cases[] = {{"1.5", true, 1.5},
               {" -2.25e-3 ", true, -2.25e-3},
               {"+7", true, 7},
               {".5", true, 0.5},
               {"1,5", false, 0},
               {"abc", false, 0},
               {"1.5x", false, 0},
               {".", false, 0},
               {"N/A", false, 0},
               {"", false, 0},
               // What other programs write for a value they could not
               // compute is no number a cell or a formula takes.
               {"nan", false, 0},
               {"NaN", false, 0},
               {"inf", false, 0},
               {"-Infinity", false, 0},
               {"1e400", false, 0}};
  // In de_DE.UTF-8 the C library's decimal separator is a comma, yet "1,5" must still fail and
  // "1.5" succeed; a missing locale is reported as a failure, not skipped.
  for (const char* locale : {"C", "de_DE.UTF-8"}) {
    const char* set = std::setlocale(LC_ALL, locale);
    if (set == nullptr && std::string(locale) != "C") {
      ADD_FAILURE() << "locale " << locale << " is not installed";
      continue;
    }
    for (auto& c : cases) {
      // Preset to 42, so each failed parse is also checked to leave the output untouched.
      double number = 42;
      EXPECT_EQ(TryParseNumber(number, c.text), c.ok) << locale << " " << c.text;
      EXPECT_EQ(number, c.ok ? c.value : 42) << locale << " " << c.text;
    }
  }
  // Puts the C locale back so later tests in the process do not parse under de_DE.
  std::setlocale(LC_ALL, "C");
}

TEST(Utilities, ClampAndRange) {
  EXPECT_EQ(ClampInt(-5, 0, 10), 0);
  EXPECT_EQ(ClampInt(50, 0, 10), 10);
  // With min 10 above max 0 the result is 10, the minimum.
  EXPECT_EQ(ClampInt(5, 10, 0), 10);  // min wins over an empty range
  // The fallback 10 is returned when the value lies outside 1..65534: both 0 and 70000 do, 3 does
  // not.
  EXPECT_EQ(InRangeOr(0, 10, 1, 65534), 10);
  EXPECT_EQ(InRangeOr(70000, 10, 1, 65534), 10);
  EXPECT_EQ(InRangeOr(3, 10, 1, 65534), 3);
}

TEST(Utilities, TextHelpers) {
  std::string edit = "my var name";
  EXPECT_EQ(EditBlanksToUnderscores(edit), "my_var_name");
  EXPECT_EQ(edit, "my_var_name");
  // A total of zero reads "0 total", a selection of zero out of 5 reads "none".
  EXPECT_EQ(CounterLabelText(0, 0), "0 total");
  EXPECT_EQ(CounterLabelText(0, 5), "none");
  EXPECT_EQ(CounterLabelText(2, 5), "2 of 5 total");
  EXPECT_EQ(RepeatChar('-', 3), "---");
  EXPECT_EQ(RepeatChar('-', -1), "");
  // The dot in the folder "b.c" is not taken for an extension, so ".tsm" is appended; in
  // "model.old.tsm" only the last part is replaced.
  EXPECT_EQ(ChangeFileExt("a/b.c/model", ".tsm"), "a/b.c/model.tsm");
  EXPECT_EQ(ChangeFileExt("a/model.old.tsm", ".sam"), "a/model.old.sam");
  EXPECT_EQ(ExtractFileName("C:\\x\\y.tsm"), "y.tsm");
  // The folder comes back with forward slashes and a trailing slash.
  EXPECT_EQ(ExtractFileFolder("C:\\x\\y.tsm"), "C:/x/");
}

// Only another document's extension is replaced: dots in a name stay.
TEST(Utilities, DocumentFileNameKeepsEveryLetterOfAName) {
  const struct {
    const char* chosen;
    const char* written;
  } cases[] = {{"a/Bericht 14.12.2026", "a/Bericht 14.12.2026.rep"},
               {"Modell v2.1", "Modell v2.1.rep"},
               {"a.b/report", "a.b/report.rep"},
               {"r.docx", "r.rep"},
               {"r.RTF", "r.rep"},
               {"r.Rep", "r.Rep"},
               {"r.TXT", "r.TXT"},
               {"r.", "r.rep"}};
  // "docx" and "RTF" are replaced by "rep"; "Rep" stays since it matches in another case, "TXT"
  // stays since txt is allowed, and "r." gets "rep" after its dot.
  for (const auto& c : cases)
    EXPECT_EQ(DocumentFileName(c.chosen, "rep", {"txt"}), c.written) << c.chosen;
  EXPECT_EQ(DocumentFileName("r.txt", "rtf"), "r.rtf");
  EXPECT_EQ(DocumentFileName("Stand 3.5", "odt"), "Stand 3.5.odt");
}

TEST(Utilities, UniqueFileNameCountsUp) {
  TempFolder dir;
  std::string base = dir.File("run");
  // With no file yet the base name itself is returned with its extension.
  EXPECT_EQ(UniqueFileName(base, ".sam", true), base + ".sam");
  dir.Touch("run.sam");
  dir.Touch("run1.sam");
  dir.Touch("run2.sam");
  dir.Touch("run3.sae");  // another extension does not count
  // run, run1 and run2 with ".sam" are taken, so the count reaches 3; run3.sae does not block it.
  EXPECT_EQ(UniqueFileName(base, ".sam", true), base + "3.sam");
  // false returns the name without the extension.
  EXPECT_EQ(UniqueFileName(base, ".sam", false), base + "3");
}

TEST(Utilities, UniqueFileNameStopsAt999) {
  TempFolder dir;
  for (int n = 0; n <= 999; ++n)
    dir.Touch(std::string("b").append((n ? std::to_string(n) : std::string())) + ".x");
  // b.x and b1.x to b999.x all exist, and the result is still b999.x: the count goes no higher.
  EXPECT_EQ(UniqueFileName(dir.File("b"), ".x", true), dir.File("b999.x"));
}

TEST(Utilities, PathsRelativeToTheModel) {
  EXPECT_EQ(RelativeToModel("/data/m/input.sam", "", "/data/m/model.tsm"), "input.sam");
  EXPECT_EQ(RelativeToModel("/data/other/in.sam", "", "/data/m/model.tsm"), "../other/in.sam");
  // A given second path is used as the base instead of the model's: link.tsm's folder /data/m
  // makes "sub/in.sam".
  EXPECT_EQ(RelativeToModel("/data/m/sub/in.sam", "/data/m/link.tsm", "/x/y.tsm"), "sub/in.sam");
  EXPECT_EQ(RelativeToModel("/data/in.sam", "", ""), "/data/in.sam");
  EXPECT_EQ(RelativeToModel("in.sam", "", "/data/m/model.tsm"), "in.sam");
}

TEST(Utilities, AbsolutePathsLeaveTheCurrentFolder) {
  fs::path before = fs::current_path();
  EXPECT_EQ(AbsoluteFromModel("in.sam", "/data/links", "/data/m/model.tsm"), "/data/links/in.sam");
  // Backslashes become slashes and ".." is resolved against the model's folder:
  // /data/m/../q/in.sam gives /data/q/in.sam.
  EXPECT_EQ(AbsoluteFromModel("..\\q\\in.sam", "", "/data/m/model.tsm"), "/data/q/in.sam");
  EXPECT_EQ(AbsoluteFromModel("/abs/in.sam", "/data", ""), "/abs/in.sam");
  // With neither folder given the current folder is the base, and the next check confirms it was
  // not changed.
  EXPECT_EQ(AbsoluteFromModel("in.sam", "", ""),
            (before / "in.sam").lexically_normal().generic_string());
  EXPECT_EQ(fs::current_path(), before);
  EXPECT_EQ(AbsolutePath("d/../m.tsm"), (before / "m.tsm").generic_string());
  EXPECT_EQ(AbsolutePath("/x/./y/../m.tsm"), "/x/m.tsm");
  EXPECT_EQ(AbsolutePath(""), "");
}

TEST(Utilities, DerivedFilesAreFoundWhateverTheCaseOfTheirName) {
  TempFolder dir;
  EXPECT_EQ(FindDerivedFile(dir.File("m.sam")), "");
  dir.Touch("m.SAM");
  EXPECT_EQ(FindDerivedFile(dir.File("m.sam")), dir.File("m.SAM"));
  EXPECT_EQ(FindDerivedFile(dir.File("M.Sam")), dir.File("m.SAM"));
  dir.Touch("m.sam");
  // Once both spellings exist, the exact name is returned ahead of the one differing in case.
  EXPECT_EQ(FindDerivedFile(dir.File("m.sam")), dir.File("m.sam"));  // the exact name first
  EXPECT_EQ(FindDerivedFile(dir.File("m.dnt")), "");
}

}  // namespace
}  // namespace tesmira::wb
