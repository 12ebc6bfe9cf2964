#include "printed_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <set>
#include <string>

#include "test_support/full_disk.h"

namespace common {
namespace {
namespace printed {

namespace fs = std::filesystem;

// A small PDF file whose cross-reference lies where its "startxref" says.
std::string SmallPdf(std::size_t padding = 0) {
  std::string body =
      "%PDF-1.4\n1 0 obj\n<< /Type /Catalog >>\n" + std::string(padding, 'x') + "\nendobj\n";
  const std::size_t xref = body.size();
  return body + "xref\n0 2\n0000000000 65535 f \n0000000009 00000 n \ntrailer\n<< >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
}

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void Write(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

TEST(WholePdf, OnlyAWholeFileIsWhole) {
  const std::string pdf = SmallPdf();
  EXPECT_TRUE(WholePdf(pdf));
  EXPECT_TRUE(WholePdf(pdf.substr(0, pdf.size() - 1))) << "without its last line end";
  EXPECT_TRUE(WholePdf(pdf + "\r\n \n")) << "blanks after the end marker";
  // Cut at any byte short of its end marker.
  for (std::size_t n = 0; n + 1 < pdf.size(); ++n)
    EXPECT_FALSE(WholePdf(pdf.substr(0, n))) << "cut to " << n << " bytes";
  // Bytes lost inside: the cross-reference is not where it is said to be.
  std::string lost = pdf;
  lost.erase(20, 4);
  EXPECT_FALSE(WholePdf(lost));
  const struct {
    const char* what;
    std::string bytes;
  } others[] = {
      {"no header", "%PDX" + pdf.substr(4)},
      {"an offset past the marker",
       pdf.substr(0, pdf.rfind("startxref")) + "startxref\n99999\n%%EOF\n"},
      {"no offset", pdf.substr(0, pdf.rfind("startxref")) + "startxref\n%%EOF\n"},
      {"nothing but the marker", "%PDF-%%EOF"},
  };
  for (const auto& o : others) EXPECT_FALSE(WholePdf(o.bytes)) << o.what;
}

class PrintedFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("tesmira_printed_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.insert(e.path().filename().string());
    return names;
  }
  // Prints bytes into the temporary, as a printer writes its file.
  static std::function<void(const std::string&)> Printing(const std::string& bytes) {
    return [bytes](const std::string& temporary) {
      EXPECT_EQ(temporary.substr(temporary.size() - 4), ".pdf");
      std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
      out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    };
  }
  fs::path dir_;
};

TEST_F(PrintedFileTest, AWholeFileReplacesTheEarlierOne) {
  const std::string target = (dir_ / "plot.pdf").string();
  Write(target, "earlier");
  std::string error;
  ASSERT_TRUE(PrintReplacingFile(target, Printing(SmallPdf()), error)) << error;
  EXPECT_EQ(Read(target), SmallPdf());
  EXPECT_EQ(Names(), std::set<std::string>{"plot.pdf"}) << "the temporary is gone";
  // A new file, and a name without a folder (the working folder).
  const fs::path was = fs::current_path();
  fs::current_path(dir_);
  EXPECT_TRUE(PrintReplacingFile("new.pdf", Printing(SmallPdf(3)), error)) << error;
  fs::current_path(was);
  EXPECT_EQ(Read(dir_ / "new.pdf"), SmallPdf(3));
  EXPECT_EQ(Names(), (std::set<std::string>{"new.pdf", "plot.pdf"}));
}

TEST_F(PrintedFileTest, AFailedPrintIsSaidAndKeepsTheEarlierFile) {
  const std::string target = (dir_ / "plot.pdf").string();
  const std::string earlier = SmallPdf(1);
  const std::string pdf = SmallPdf(40000);
  const struct {
    const char* what;
    std::function<void(const std::string&)> print;
    std::string error;
  } cases[] = {
      {"nothing printed", [](const std::string&) {},
       "The file plot.pdf could not be printed: the printer left an incomplete file; the earlier "
       "file was kept."},
      {"a cut file", Printing(pdf.substr(0, 20000)),
       "The file plot.pdf could not be printed: the printer left an incomplete file; the earlier "
       "file was kept."},
  };
  for (const auto& c : cases) {
    Write(target, earlier);
    std::string error;
    EXPECT_FALSE(PrintReplacingFile(target, c.print, error)) << c.what;
    EXPECT_EQ(error, c.error) << c.what;
    EXPECT_EQ(Read(target), earlier) << c.what;
    EXPECT_EQ(Names(), std::set<std::string>{"plot.pdf"}) << c.what;
  }
  // A folder that is not there: nothing to keep.
  std::string error;
  EXPECT_FALSE(PrintReplacingFile((dir_ / "no" / "plot.pdf").string(), Printing(pdf), error));
  EXPECT_EQ(error, "The file plot.pdf could not be printed: No such file or directory.");
}

// A disk that fills at a random byte of the printed file (a file size limit:
// writes past it fail with EFBIG): the failure is said with its cause and
// the earlier file kept byte for byte. TESMIRA_FULL_DISK_SEED and
// TESMIRA_FULL_DISK_PRINTS set the first seed and how many run.
TEST_F(PrintedFileTest, ADiskThatFillsAtARandomByteKeepsTheEarlierFile) {
  const std::string target = (dir_ / "plot.pdf").string();
  test::ForEachFullDiskSeed(40, [&](uint64_t seed) {
    std::mt19937_64 rng(seed);
    const std::string earlier = SmallPdf(rng() % 5000);
    const std::string pdf = SmallPdf(rng() % 200000);
    const uint64_t limit = rng() % pdf.size();
    Write(target, earlier);
    std::string error;
    bool printed = true;
    {
      test::TFullDisk full(limit);
      EXPECT_TRUE(full.IsSet());
      printed = PrintReplacingFile(target, Printing(pdf), error);
    }
    EXPECT_FALSE(printed) << "seed " << seed;
    EXPECT_EQ(error,
              "The file plot.pdf could not be printed: File too large; the earlier file was kept.")
        << "seed " << seed << ", disk full at byte " << limit;
    EXPECT_EQ(Read(target), earlier) << "seed " << seed;
    EXPECT_EQ(Names(), std::set<std::string>{"plot.pdf"}) << "seed " << seed;
    return HasFailure();
  });
}

// A print that reached no printer says why, and with no printer at all how
// to print to a PDF file.
TEST(NothingPrinted, SaysWhy) {
  EXPECT_EQ(NothingPrintedText(false, ""),
            "Nothing was printed: no printer is set up on this computer. To print to a PDF file, "
            "choose \"Print to File (PDF)\" as the printer in the Print dialog.");
  EXPECT_EQ(NothingPrintedText(true, "Büro 2"),
            "Nothing was printed: the printer \"Büro 2\" could not be started.");
  EXPECT_EQ(NothingPrintedText(true, ""), "Nothing was printed: the printer could not be started.");
}

}  // namespace printed
}  // namespace
}  // namespace common
