#include <gtest/gtest.h>

#include "report_fixture.h"
#include "rtf_reader.h"
#include "tesmira/objects.h"
#include "tesmira/structures.h"
#include "tesmira/vines.h"

namespace tesmira::wb {
namespace {

class ReportPictures : public ReportWriter {
 protected:
  std::vector<std::string> Report() {
    MemoryTarget t;
    GenerateReport(0, 0, t, Context());
    return t.lines;
  }
  static int Find(const std::vector<std::string>& lines, const std::string& text) {
    for (size_t i = 0; i < lines.size(); ++i)
      if (lines[i] == text) return static_cast<int>(i);
    return -1;
  }
  void Run() {
    TRunRequest r = DefaultRunRequest;
    r.runs = 2;
    r.seed = 5;
    r.correlationKind = 2;
    ASSERT_EQ(Run_simul(&r), RunCompleted);
  }
  void BuildTree() {
    for (const char* v : {"R", "A", "B"}) {
      AddVariable(v);
      AddNode(v);
    }
    ASSERT_TRUE(example::Link("R", "A", 0.3, CopulaNormal));
    ASSERT_TRUE(example::Link("R", "B", 0.5, CopulaNormal));
    AddFormula("f", "R+A+B");
    Run();
  }
  // The D-vine x1 - x2 - x3 (normal copula) with x1, x3 | x2 as given.
  void DVineOfThree(double top) {
    for (const char* x : {"x1", "x2", "x3"}) AddVariable(x);
    ASSERT_TRUE(example::Link("x1", "x2", 0.0, CopulaNormal));
    ASSERT_TRUE(example::Link("x2", "x3", 0.0, CopulaNormal));
    SetCurrentDependenceStructureRoot(Node("x1"), "");
    ASSERT_EQ(SetDependenceType(nullptr, DepDVine), 1);
    ASSERT_TRUE(Vine_SetCorrValue(Node("x1"), 1, 0.6));
    ASSERT_TRUE(Vine_SetCorrValue(Node("x2"), 1, 0.45));
    ASSERT_TRUE(Vine_SetCorrValue(Node("x1"), 2, top));
    SetCurrentDependenceStructureRoot(nullptr, "");
  }
  std::string RtfReport() {
    MemoryTarget t;
    GenerateReport(1, 0, t, Context());
    return t.rtf;
  }
};

const char* const kTreeLines[] = {"   \u2502", "   \u251c\u2500(0.30) A",
                                  "   \u2514\u2500(0.50) B"};

TEST_F(ReportPictures, TreeWithTwoChildren) {
  BuildTree();
  const auto lines = Report();
  const int root = Find(lines, " R");
  ASSERT_GT(root, 0);
  EXPECT_EQ(lines[root + 1], "   \u2502");
  EXPECT_EQ(lines[root + 2], "   \u251c\u2500(0.30) A");
  EXPECT_EQ(lines[root + 3], "   \u2514\u2500(0.50) B");
  EXPECT_EQ(lines[root - 3], "Dependence structure type: Dependence Tree");
}

TEST_F(ReportPictures, MatrixWithLegendAndGrid) {
  for (const char* v : {"x", "y", "z"}) {
    AddVariable(v);
    AddNode(v);
  }
  SetDependenceType(nullptr, 1);
  SetCurrentDependenceStructureRoot(Node("x"), "");
  AddAllNodesToStructure();
  ASSERT_TRUE(CMatrix_Initialize());
  ASSERT_TRUE(CMatrix_SetCell(Node("x"), Node("y"), 0.5));
  ASSERT_TRUE(CMatrix_SetCell(Node("x"), Node("z"), 0.25));
  ASSERT_TRUE(CMatrix_SetCell(Node("y"), Node("z"), 0.125));
  AddFormula("f", "x+y");
  Run();
  const auto lines = Report();
  const int legend = Find(lines, "Legend: ");
  ASSERT_GT(legend, 0);
  EXPECT_EQ(lines[legend + 2], " I1 : x, I2 : y, I3 : z");
  // Cells of four characters: the labels left-aligned, values to the right.
  EXPECT_EQ(lines[legend + 5], "\u2502Nr. \u2502I1  \u2502I2  \u2502I3  \u2502");
  EXPECT_EQ(lines[legend + 7], "\u2502I1  \u25021.00\u25020.50\u25020.25\u2502");
  EXPECT_EQ(lines[legend + 9], "\u2502I3  \u25020.25\u25020.13\u25021.00\u2502");
  EXPECT_EQ(lines[legend + 4].rfind("\u250c\u2500\u2500\u2500\u2500\u252c", 0), 0u);
}

TEST_F(ReportPictures, CompositeNodeJoinsAVineToATree) {
  // a - b is a tree; a - (composite) - v1 joins the canonical vine v1 {v2, v3}.
  for (const char* x : {"v1", "v2", "v3", "a", "b"}) AddVariable(x);
  ASSERT_TRUE(example::Link("v1", "v2", 0.0, CopulaFrank));
  ASSERT_TRUE(example::Link("v1", "v3", 0.0, CopulaFrank));
  SetCurrentDependenceStructureRoot(Node("v1"), "");
  ASSERT_EQ(SetDependenceType(nullptr, DepCanonicalVine), 1);
  ASSERT_TRUE(Vine_SetCorrValue(Node("v2"), 1, 0.6));
  ASSERT_TRUE(Vine_SetCorrValue(Node("v3"), 1, -0.5));
  SetCurrentDependenceStructureRoot(nullptr, "");
  ASSERT_TRUE(example::Link("a", "b", 0.5, CopulaFrank));
  void* target = Node("a");
  int32_t position = 0;
  ASSERT_TRUE(Process_dep_node(Node("v1"), &target, &position, DepNodeAttach));
  void* composite = Fetch_dep_node(6, nullptr);
  ASSERT_TRUE(IsCompositeNode(composite));
  ASSERT_TRUE(Set_node_correlation_with_parent(composite, 0.7f));
  ASSERT_EQ(SetBivariateType(composite, CopulaFrank), 1);
  SyncNodes();
  AddFormula("f", "a+v1");
  Run();
  const auto lines = Report();
  // The vine's own picture, then the tree that holds it by its name.
  const int vine = Find(lines, "v1|");
  ASSERT_GT(vine, 0);
  EXPECT_EQ(lines[vine + 1], "\u251c\u2500(0.60) v2 ");
  EXPECT_EQ(lines[vine + 2], "\u2514\u2500(-0.50) v3");
  const int root = Find(lines, " a");
  ASSERT_GT(root, vine);
  EXPECT_EQ(lines[root + 2], "   \u251c\u2500(0.50) b");
  EXPECT_EQ(lines[root + 3], "   \u2514\u2500(0.70) v1|v2|v3");
  EXPECT_EQ(lines[root + 4], "     \u2514\u2500(0.00) v1");
  // The composite node is sampled (input 6) but has no row in the matrix.
  const std::string wall = "\u2502";
  int matrixRows = 0;
  for (const auto& l : lines) {
    if (l.rfind(wall + " I", 0) != 0 || l.find(" \u2502 1.00 \u2502") == std::string::npos)
      continue;
    ++matrixRows;
    EXPECT_EQ(l.find(wall + " I6 "), std::string::npos) << l;
  }
  EXPECT_EQ(matrixRows, 5);
}

TEST_F(ReportPictures, DVineInLevels) {
  DVineOfThree(0.3);
  SyncNodes();
  AddFormula("f", "x1+x3");
  Run();
  const auto lines = Report();
  // Names in cells of the widest value + 4, then one line per level.
  const int names = Find(lines, "x1      x2      x3      ");
  ASSERT_GT(names, 0);
  EXPECT_EQ(lines[names + 1], " \u2514\u25000.60\u2500\u2518\u2514\u25000.45\u2500\u2518");
  EXPECT_EQ(lines[names + 2], "     \u2514\u25000.30\u2500\u2518");
}

// The pictures show a pair without a value as 0; the run samples it as
// independent, and the report says so under each vine.
TEST_F(ReportPictures, PairsWithoutAValueAreNamedUnderTheirVine) {
  DVineOfThree(CorrNotSet);
  for (const char* x : {"c1", "c2", "c3"}) AddVariable(x);
  ASSERT_TRUE(example::Link("c1", "c2", 0.0, CopulaNormal));
  ASSERT_TRUE(example::Link("c1", "c3", 0.0, CopulaNormal));
  SetCurrentDependenceStructureRoot(Node("c1"), "");
  ASSERT_EQ(SetDependenceType(nullptr, DepCanonicalVine), 1);
  ASSERT_TRUE(Vine_SetCorrValue(Node("c2"), 1, CorrNotSet));
  ASSERT_TRUE(Vine_SetCorrValue(Node("c3"), 1, -0.5));
  ASSERT_TRUE(Vine_SetCorrValue(Node("c3"), 2, 0.2));
  SetCurrentDependenceStructureRoot(nullptr, "");
  SyncNodes();
  AddFormula("f", "x1+x3+c3");
  Run();
  const auto lines = Report();
  const int dvine = Find(lines, "x1      x2      x3      ");
  ASSERT_GT(dvine, 0);
  EXPECT_EQ(lines[dvine + 3], "No value set, sampled as independent: x1-x3 | x2");
  const int canonical = Find(lines, "No value set, sampled as independent: c1-c2");
  EXPECT_GT(canonical, dvine);
  int named = 0;
  for (const auto& l : lines) named += l.rfind("No value set", 0) == 0;
  EXPECT_EQ(named, 2);
}

// Word processors show the pictures of an RTF document as the plain-text
// report does: the picture lines are set in a fixed-pitch font with the box
// characters, declared in the ordinary character set (not the symbol set),
// and their blanks are non-breaking ones, which no reader widens or merges.
TEST_F(ReportPictures, RtfPicturesUseAFixedPitchFontAndNonBreakingBlanks) {
  BuildTree();
  const std::string rtf = RtfReport();
  EXPECT_NE(rtf.find("\\fmodern\\fcharset0\\fprq1 DejaVu Sans Mono;"), std::string::npos);
  EXPECT_NE(rtf.find("\\~\\~\\~\\u9474?"), std::string::npos);
  const TRtfDocument doc = ReadRtf(rtf);
  int found = 0;
  for (const TRtfBlock& b : doc.blocks) {
    if (b.isTable) continue;
    std::string text = b.paragraph.Text();
    text.erase(text.find_last_not_of(' ') + 1);  // the blank before each "\par"
    std::string blanks;                          // the non-breaking blanks read as blanks
    for (size_t i = 0; i < text.size(); ++i) {
      const bool fixed = text.compare(i, 2, "\u00a0") == 0;
      blanks += fixed ? ' ' : text[i];
      i += fixed ? 1 : 0;
    }
    text = blanks;
    for (const char* line : kTreeLines) {
      if (text != line) continue;
      ++found;
      for (const TRtfRun& r : b.paragraph.runs) {
        ASSERT_EQ(doc.fonts.count(r.font), 1u) << text;
        EXPECT_EQ(doc.fonts.at(r.font), "DejaVu Sans Mono") << text;
        EXPECT_EQ(doc.charsets.at(r.font), 0) << text;
      }
    }
  }
  EXPECT_EQ(found, 3);
}

}  // namespace
}  // namespace tesmira::wb
