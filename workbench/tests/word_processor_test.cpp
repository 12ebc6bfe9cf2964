// The reports as a word processor shows them: the RTF report and the office
// document, converted to PDF by the word processor on the PATH, keep the
// columns of every structure picture, and the office document's table of
// contents gives each heading's page. One model holds a tree, a canonical
// vine, a D-vine and a matrix, so that the word processor starts only a few
// times (conversions are batched); it runs with a settings folder of the
// test's own, so that tests running side by side do not meet.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "file_url.h"
#include "office_writer.h"
#include "report_fixture.h"
#include "tesmira/objects.h"
#include "tesmira/structures.h"
#include "tesmira/vines.h"

namespace tesmira::wb {
namespace {
namespace fs = std::filesystem;
using example::Link;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string OnPath(const char* name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');)
    if (!dir.empty() && fs::exists(fs::path(dir) / name)) return (fs::path(dir) / name).string();
  return std::string();
}

// A word of a PDF page as pdftotext places it.
struct TPdfWord {
  int page = 0;
  double x = 0, y = 0;
  std::string text;
};
// The words of one printed line, left to right.
struct TPdfLine {
  int page = 0;
  double y = 0;
  std::vector<TPdfWord> words;
  std::string Text() const {
    std::string s;
    for (const TPdfWord& w : words) s += (s.empty() ? "" : " ") + w.text;
    return s;
  }
};

// A word for the shell: in single quotes, each quote of its own closed,
// escaped and opened again.
std::string Quoted(const std::string& word) {
  std::string q = "'";
  for (char c : word) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

std::string XmlText(std::string s) {
  const std::pair<const char*, const char*> entities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
  for (const auto& [from, to] : entities)
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + 1))
      s.replace(at, std::string(from).size(), to);
  return s;
}

std::vector<TPdfLine> PdfLines(const std::string& pdf) {
  const std::string bbox = pdf + ".html";
  const std::string command = "pdftotext -bbox " + Quoted(pdf) + " " + Quoted(bbox);
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  const std::string html = ReadFile(bbox);
  std::vector<TPdfLine> lines;
  std::vector<TPdfWord> words;
  int page = 0;
  auto attribute = [&](size_t at, const char* name) {
    const size_t v = html.find(std::string(name) + "=\"", at) + std::string(name).size() + 2;
    return std::stod(html.substr(v, html.find('"', v) - v));
  };
  for (size_t at = html.find('<'); at != std::string::npos; at = html.find('<', at + 1)) {
    if (html.compare(at, 6, "<page ") == 0) ++page;
    if (html.compare(at, 6, "<word ") != 0) continue;
    const size_t text = html.find('>', at) + 1;
    const size_t end = html.find("</word>", text);
    words.push_back(TPdfWord{page, attribute(at, "xMin"), attribute(at, "yMin"),
                             XmlText(html.substr(text, end - text))});
  }
  // The word processor may emit a line's words apart (a column of a picture
  // after the next line's start): a line is the words at one height of a page.
  std::stable_sort(words.begin(), words.end(), [](const TPdfWord& a, const TPdfWord& b) {
    return a.page != b.page ? a.page < b.page : a.y < b.y;
  });
  for (const TPdfWord& w : words) {
    if (lines.empty() || lines.back().page != w.page || std::fabs(lines.back().y - w.y) > 1.0)
      lines.push_back(TPdfLine{w.page, w.y, {}});
    lines.back().words.push_back(w);
  }
  for (TPdfLine& l : lines)
    std::sort(l.words.begin(), l.words.end(),
              [](const TPdfWord& a, const TPdfWord& b) { return a.x < b.x; });
  return lines;
}

// The lines of the structure pictures in the plain-text report (whose
// columns are right): after each structure's type, copula and an empty line,
// up to the next empty line; a matrix's legend is text, its grid the picture.
std::vector<std::string> PictureLines(const std::vector<std::string>& report) {
  std::vector<std::string> out;
  // An empty line, or a page's end.
  auto blank = [](const std::string& l) { return l.find_first_not_of(" \f") == std::string::npos; };
  for (size_t i = 0; i < report.size(); ++i) {
    if (report[i].rfind("Dependence structure type:", 0) != 0) continue;
    while (i < report.size() && !blank(report[i])) ++i;
    ++i;
    if (i < report.size() && report[i] == "Legend: ") i += 4;
    for (; i < report.size() && !blank(report[i]); ++i) out.push_back(report[i]);
  }
  return out;
}

// Each picture line found in order among the printed lines, with every word
// where its character column puts it: x = left + column * advance, one
// advance for the whole document (a fixed-pitch font), close to 0.6 em.
void ExpectColumnsKept(const std::vector<std::string>& picture, const std::vector<TPdfLine>& pdf,
                       double fontSize, const std::string& document) {
  struct TPlaced {
    double column, x;
    std::string where;
  };
  std::vector<TPlaced> placed;
  size_t from = 0;
  for (const std::string& line : picture) {
    std::vector<std::pair<double, std::string>> words;  // column, text
    size_t column = 0;
    for (size_t i = 0; i < line.size();) {
      if (line[i] == ' ') {
        ++i;
        ++column;
        continue;
      }
      const size_t end = std::min(line.find(' ', i), line.size());
      const std::string text = line.substr(i, end - i);
      words.emplace_back(static_cast<double>(column), text);
      column += Chars(text);
      i = end;
    }
    std::string joined;
    for (const auto& w : words) joined += (joined.empty() ? "" : " ") + w.second;
    size_t k = from;
    while (k < pdf.size() && pdf[k].Text() != joined) ++k;
    ASSERT_LT(k, pdf.size()) << document << ": no printed line \"" << joined << "\"";
    ASSERT_EQ(pdf[k].words.size(), words.size()) << document << ": " << joined;
    for (size_t i = 0; i < words.size(); ++i)
      placed.push_back({words[i].first, pdf[k].words[i].x, line});
    from = k + 1;
  }
  ASSERT_GE(placed.size(), 10u);
  // Least squares of x over the column.
  double n = 0, sc = 0, sx = 0, scc = 0, scx = 0;
  for (const TPlaced& p : placed) {
    n += 1;
    sc += p.column;
    sx += p.x;
    scc += p.column * p.column;
    scx += p.column * p.x;
  }
  const double advance = (n * scx - sc * sx) / (n * scc - sc * sc);
  const double left = (sx - advance * sc) / n;
  EXPECT_NEAR(advance, 0.6 * fontSize, 0.03 * fontSize) << document;
  for (const TPlaced& p : placed)
    EXPECT_NEAR(p.x, left + p.column * advance, 0.2 * advance)
        << document << ": column " << p.column << " of \"" << p.where << "\"";
}

class WordProcessor : public ReportWriter {
 protected:
  void SetUp() override {
    ReportWriter::SetUp();
    program_ = OnPath("soffice");
    if (program_.empty()) program_ = OnPath("libreoffice");
    if (program_.empty() || OnPath("pdftotext").empty()) {
      // CI installs both (scripts/install-deps): there the tests must run.
      if (std::getenv("CI")) FAIL() << "no word processor or pdftotext on the PATH";
      GTEST_SKIP() << "no word processor or pdftotext on the PATH";
    }
  }

  // A tree (three levels), a D-vine, a canonical vine and a matrix.
  void BuildModel() {
    for (const char* v :
         {"root", "left", "right", "leaf", "d1", "d2", "d3", "c1", "c2", "c3", "m1", "m2", "m3"})
      AddVariable(v);
    ASSERT_TRUE(Link("root", "left", 0.3, CopulaNormal));
    ASSERT_TRUE(Link("root", "right", 0.5, CopulaNormal));
    ASSERT_TRUE(Link("left", "leaf", -0.25, CopulaNormal));
    auto structure = [](std::vector<const char*> names, bool chain, int type) {
      SetCurrentDependenceStructureRoot(nullptr, "");
      for (size_t k = 1; k < names.size(); ++k)
        ASSERT_TRUE(Link(chain ? names[k - 1] : names[0], names[k], 0.0, CopulaNormal));
      SetCurrentDependenceStructureRoot(Node(names[0]), "");
      ASSERT_EQ(SetDependenceType(nullptr, type), 1);
    };
    structure({"d1", "d2", "d3"}, true, DepDVine);
    ASSERT_TRUE(Vine_SetCorrValue(Node("d1"), 1, 0.6));
    ASSERT_TRUE(Vine_SetCorrValue(Node("d2"), 1, 0.45));
    ASSERT_TRUE(Vine_SetCorrValue(Node("d1"), 2, 0.3));
    structure({"c1", "c2", "c3"}, false, DepCanonicalVine);
    ASSERT_TRUE(Vine_SetCorrValue(Node("c2"), 1, 0.7));
    ASSERT_TRUE(Vine_SetCorrValue(Node("c3"), 1, -0.4));
    ASSERT_TRUE(Vine_SetCorrValue(Node("c3"), 2, 0.2));
    structure({"m1", "m2", "m3"}, false, DepCorrelationMatrix);
    ASSERT_TRUE(CMatrix_Initialize());
    ASSERT_TRUE(CMatrix_SetCell(Node("m1"), Node("m2"), 0.5));
    ASSERT_TRUE(CMatrix_SetCell(Node("m1"), Node("m3"), 0.25));
    ASSERT_TRUE(CMatrix_SetCell(Node("m2"), Node("m3"), 0.125));
    SetCurrentDependenceStructureRoot(nullptr, "");
    SyncNodes();
    AddFormula("f", "root+leaf+d3+c3+m3");
    TRunRequest r = DefaultRunRequest;
    r.runs = 2;
    r.seed = 5;
    r.correlationKind = 2;
    ASSERT_EQ(Run_simul(&r), RunCompleted);
  }

  // Converts the files to PDF in one start of the word processor.
  void ConvertToPdf(const std::vector<std::string>& files) {
    std::string command =
        Quoted(program_) + " " + Quoted("-env:UserInstallation=" + test::FileUrl(Path("profile"))) +
        " --headless --norestore --convert-to pdf --outdir " + Quoted(Path("pdf"));
    for (const std::string& f : files) command += " " + Quoted(f);
    command += " >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }

  std::string program_;
};

// Both documents, through the word processor: the pictures keep their columns
// (its import neither widens nor merges their blanks, and it sets them in a
// fixed-pitch font), and the office document's table of contents holds each
// heading with the page it is printed on.
TEST_F(WordProcessor, PicturesKeepTheirColumnsAndTheContentsTheirPages) {
  BuildModel();
  MemoryTarget plain, rich, office;
  GenerateReport(0, 0, plain, Context());
  const std::vector<std::string> picture = PictureLines(plain.lines);
  // Every kind of picture is there: the tree's levels, both vines, the matrix.
  const char* const kinds[] = {"\u2502 \u2514\u2500(-0.25) leaf", "d1      d2      d3",
                               "\u2514\u2500(-0.40) c3", "\u25021.00\u25020.50\u25020.25\u2502"};
  for (const char* kind : kinds) {
    bool found = false;
    for (const std::string& l : picture) found = found || l.find(kind) != std::string::npos;
    EXPECT_TRUE(found) << kind;
  }

  GenerateReport(1, 0, rich, Context());
  const std::string rtf = Path("pictures.rtf");
  std::ofstream(rtf, std::ios::binary) << rich.rtf;
  TReportContext c = Context();
  c.documentFolder = Path("");
  c.convertDocument = [this](const std::string& file) {
    return ConvertWithWordProcessor(file, TConversionRun{Path("profile"), {}});
  };
  std::string odt;
  c.officeDocument = &odt;
  GenerateReport(2, 0, office, c);
  ASSERT_EQ(odt, Path("model-report.odt"));
  EXPECT_FALSE(fs::exists(Path("model-report.rtf")));  // the intermediate file
  // The document stores the pictures' blanks as blanks (runs of them), not as
  // non-breaking ones.
  const std::string content = Path("content.xml");
  ASSERT_EQ(std::system(("unzip -p " + Quoted(odt) + " content.xml > " + Quoted(content)).c_str()),
            0);
  const std::string xml = ReadFile(content);
  EXPECT_NE(xml.find("<text:s text:c=\"2\"/>"), std::string::npos);
  EXPECT_EQ(xml.find("\u00a0"), std::string::npos);

  ConvertToPdf({rtf, odt});
  const double size = DefaultStyleFont(StyleLinedraw).size;
  ExpectColumnsKept(picture, PdfLines(Path("pdf/pictures.pdf")), size, "RTF report");
  const std::vector<TPdfLine> lines = PdfLines(Path("pdf/model-report.pdf"));
  ExpectColumnsKept(picture, lines, size, "office document");

  // The contents: each entry "N. Title ...... page" names the page on which
  // its heading stands.
  size_t at = 0;
  while (at < lines.size() && lines[at].Text() != "CONTENTS") ++at;
  ASSERT_LT(at, lines.size());
  int entries = 0;
  for (size_t k = at + 1; k < lines.size(); ++k) {
    std::string text = lines[k].Text();
    if (text.empty() || text[0] < '0' || text[0] > '9') break;
    const size_t digits = text.find_last_not_of("0123456789") + 1;
    if (digits == 0 || digits == text.size()) break;
    const int page = std::stoi(text.substr(digits));
    const std::string title = text.substr(0, text.find_last_not_of(". ", digits - 1) + 1);
    ++entries;
    size_t h = k + 1;
    while (h < lines.size() && lines[h].Text() != title) ++h;
    ASSERT_LT(h, lines.size()) << "no heading " << title;
    EXPECT_EQ(lines[h].page, page) << title;
  }
  EXPECT_GE(entries, 5);
  EXPECT_GT(lines.back().page, 1);  // the pages differ, so the numbers are checked
}

}  // namespace
}  // namespace tesmira::wb
