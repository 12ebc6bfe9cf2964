/*
 * Unit tests for the ut helpers: delimited-field splitting and its blank-delimiter error,
 * trimming, lowercasing, case-insensitive comparison and integer formatting, the path-name
 * helpers, file reading with its error messages, command-line tokenizing, and reading the version
 * marker from programs and plain files. The file and version tests write into a temporary
 * directory named after the process id and remove it at the end. Several tests use Linux /proc
 * entries (this process's memory and executable).
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "ut/command_line.h"
#include "ut/exception.h"
#include "ut/file.h"
#include "ut/strings.h"
#include "ut/version.h"

namespace {

// One input text, its delimiter and the non-empty fields expected from it, in order.
struct FieldCase {
  const char* text;
  const char* delimiter;
  std::vector<std::string> fields;
};

TEST(UtStrings, DelimitedFields) {
  // Leading, doubled and trailing delimiters give no empty fields. A multi-character delimiter
  // only splits where it matches whole, so "a-b" with "--" is one field. Spaces inside a field are
  // kept.
  const FieldCase cases[] = {
      {"", ",", {}},
      {",,,", ",", {}},
      {",a,,b,", ",", {"a", "b"}},
      {"a--b", "--", {"a", "b"}},
      {"a-b", "--", {"a-b"}},
      {"x, y ,z", ",", {"x", " y ", "z"}},
      {"abc", ",", {"abc"}},
  };
  for (const FieldCase& c : cases) {
    ut::String s(c.text);
    SCOPED_TRACE(std::string("text '") + c.text + "'");
    ASSERT_EQ(s.count_delimited_fields(c.delimiter), static_cast<int>(c.fields.size()));
    for (std::size_t i = 0; i < c.fields.size(); ++i) {
      ut::String field("unchanged");
      ASSERT_TRUE(s.delimited_field(c.delimiter, static_cast<int>(i), field));
      EXPECT_EQ(field, c.fields[i]);
    }
    // Asking for the field at index count must fail and leave the output string as it was.
    ut::String out("unchanged");
    EXPECT_FALSE(s.delimited_field(c.delimiter, static_cast<int>(c.fields.size()), out));
    EXPECT_EQ(out, "unchanged");
  }
}

TEST(UtStrings, BlankDelimiterThrows) {
  ut::String s("a,b");
  ut::String out;
  // Runs once for each of the two calls. Both must throw the same message and, as asserted, both
  // report count_delimited_fields as the function name.
  for (int which = 0; which < 2; ++which) {
    try {
      if (which == 0) {
        s.count_delimited_fields("");
      } else {
        s.delimited_field("", 0, out);
      }
      // Reached only when the call returned instead of throwing.
      FAIL() << "no exception";
    } catch (const ut::Exception& e) {
      EXPECT_EQ(e.message(), "Delimiter string cannot be blank");
      EXPECT_EQ(e.function_name(), "String::count_delimited_fields");
    }
  }
}

TEST(UtStrings, TrimLowerCompare) {
  // Space, tab, CR, LF, VT and FF are stripped at both ends; the inner space stays.
  ut::String s(" \t\r\n\v\fab c\t \r\n");
  s.trim();
  EXPECT_EQ(s, "ab c");
  ut::String blanks(" \t \t");
  blanks.trim();
  EXPECT_EQ(blanks, "");
  // Only ASCII letters are lowered; the byte 0xC4 must come through unchanged.
  ut::String mixed("SaM.Hdr-\xC4");
  mixed.to_lower();
  EXPECT_EQ(mixed, "sam.hdr-\xC4");
  EXPECT_EQ(ut::compare_nocase("SAM", "sam"), 0);
  EXPECT_LT(ut::compare_nocase("abc", "ABD"), 0);
  EXPECT_GT(ut::compare_nocase("abcd", "ABC"), 0);
  // A null char pointer builds an empty string.
  EXPECT_EQ(ut::String(static_cast<const char*>(nullptr)), "");
  EXPECT_EQ(ut::int_to_string(-1234), "-1234");
  EXPECT_EQ(ut::int_to_string(0), "0");
}

TEST(UtFile, PathHelpers) {
  // Backslash and slash both end a directory; false drops the extension ("run.sam" gives "run").
  EXPECT_EQ(ut::file_name("C:\\data\\run.sam", true), "run.sam");
  EXPECT_EQ(ut::file_name("C:\\data\\run.sam", false), "run");
  EXPECT_EQ(ut::file_name("run.sam", true), "run.sam");
  EXPECT_EQ(ut::file_name("/home/u/run.sam", true), "run.sam");
  EXPECT_EQ(ut::file_name("x", false), "x");
  EXPECT_EQ(ut::file_name("C:\\data\\run", false), "run");
  EXPECT_EQ(ut::file_extension("C:\\data\\run.SAM"), "SAM");
  EXPECT_EQ(ut::file_extension("C:\\data\\run"), "");
  // The extension is whatever follows the last dot anywhere in the path, even one inside a
  // directory name.
  EXPECT_EQ(ut::file_extension("C:\\x.y\\run"), "y\\run");
  EXPECT_EQ(ut::long_path_name("C:\\a"), "\\\\?\\C:\\a");
  EXPECT_EQ(ut::long_path_name("\\\\?\\C:\\a"), "\\\\?\\C:\\a");
}

TEST(UtFile, ReadsInPiecesAndReportsErrors) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("ut_file_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  fs::path big = dir / "big.bin";
  // 300000 bytes of the pattern i*7, zero bytes included, so the read must be binary and large.
  std::string content(300000, '\0');
  for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7);
  std::ofstream(big, std::ios::binary) << content;

  ut::File f(big.string());
  EXPECT_EQ(f.Size(), content.size());
  // Ten spare bytes: ReadBuf must return the file's size and leave the tail as 'x'.
  std::string buf(content.size() + 10, 'x');
  EXPECT_EQ(f.ReadBuf(buf.data(), buf.size()), content.size());
  EXPECT_EQ(buf.substr(0, content.size()), content);
  EXPECT_EQ(buf.substr(content.size()), std::string(10, 'x'));

  try {
    ut::File missing((dir / "no such.sae").string());
    FAIL() << "opened a missing file";
  } catch (const ut::Exception& e) {
    // The message names only the file, not its directory, followed by the system's error text.
    EXPECT_EQ(e.message(), "Could not open file \"no such.sae\" - No such file or directory");
    EXPECT_EQ(e.function_name(), "File::File");
  }
  try {
    ut::File folder(dir.string());
    FAIL() << "opened a folder as a file";
  } catch (const ut::Exception& e) {
    EXPECT_EQ(e.message(),
              "Could not open file \"" + dir.filename().string() + "\" - Is a directory");
  }
  // A file that opens but cannot be read where it starts (the process's own
  // memory, whose first page is never mapped).
  try {
    ut::File unreadable("/proc/self/mem");
    char c;
    unreadable.ReadBuf(&c, 1);
    FAIL() << "read an unreadable file";
  } catch (const ut::Exception& e) {
    EXPECT_EQ(e.message(), "Error reading from file \"mem\" - Input/output error");
    EXPECT_EQ(e.function_name(), "File::ReadBuf");
  }
  fs::remove_all(dir);
}

struct TokenCase {
  const char* line;
  bool balanced;
  std::vector<std::string> tokens;
};

TEST(UtCommandLine, Tokenizer) {
  // Quotes group spaces, are removed, and join adjacent text ("ab\"c d\"e" is one token). Empty
  // quotes between words add nothing, but at the start they give an empty token. A blank line
  // gives one empty token. An unbalanced quote returns false with no tokens. A newline does not
  // separate tokens.
  const TokenCase cases[] = {
      {"tesplore   \trun.sam", true, {"tesplore", "run.sam"}},
      {"tesplore \"C:\\My Data\\run.sam\"", true, {"tesplore", "C:\\My Data\\run.sam"}},
      {"tesplore \"run.sam", false, {}},
      {"a \"\" b", true, {"a", "b"}},
      {"a b ", true, {"a", "b"}},
      {"ab\"c d\"e", true, {"abc de"}},
      {"\"\" x", true, {"", "x"}},
      {"", true, {""}},
      {" \t ", true, {""}},
      {"-loadmodularsample x.samhdr", true, {"-loadmodularsample", "x.samhdr"}},
      {"a\nb c", true, {"a\nb", "c"}},
  };
  for (const TokenCase& c : cases) {
    SCOPED_TRACE(c.line);
    // The stale entry shows the vector is replaced, not appended to.
    ut::StringVector tokens{"stale"};
    EXPECT_EQ(ut::tokenize_command_line(c.line, tokens), c.balanced);
    ASSERT_EQ(tokens.size(), c.tokens.size());
    for (std::size_t i = 0; i < tokens.size(); ++i) EXPECT_EQ(tokens[i], c.tokens[i]);
  }
}

TEST(UtVersion, ReadsTheMarker) {
  namespace fs = std::filesystem;
  // This test program carries the display program's version.
  EXPECT_STREQ(ut::program_version_text(), "2.3.0.0");
  int major = -1, minor = -1;
  // /proc/self/exe is this test program, which must carry version 2.3.
  ASSERT_TRUE(ut::get_file_version("/proc/self/exe", major, minor));
  EXPECT_EQ(major, 2);
  EXPECT_EQ(minor, 3);

  fs::path dir = fs::temp_directory_path() / ("ut_version_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // A marker after more than one read chunk, preceded by a marker without a version.
  std::string bytes(1 << 20, 'z');
  bytes.replace(100, 30, std::string(ut::kVersionMarker) + "x.y");
  // A NUL ends the version; only its first two numbers, 4 and 17, come back.
  bytes += std::string(ut::kVersionMarker) + "4.17.2.9" + std::string(1, '\0') + "tail";
  std::ofstream(dir / "prog", std::ios::binary) << bytes;
  ASSERT_TRUE(ut::get_file_version((dir / "prog").string(), major, minor));
  EXPECT_EQ(major, 4);
  EXPECT_EQ(minor, 17);

  std::ofstream(dir / "plain", std::ios::binary) << "no version here";
  // The sentinel -7 shows that a failed lookup, on a file without a marker or a missing file,
  // leaves both outputs untouched.
  major = minor = -7;
  EXPECT_FALSE(ut::get_file_version((dir / "plain").string(), major, minor));
  EXPECT_FALSE(ut::get_file_version((dir / "missing").string(), major, minor));
  EXPECT_EQ(major, -7);
  EXPECT_EQ(minor, -7);
  fs::remove_all(dir);
}

}  // namespace
