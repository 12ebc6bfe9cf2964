/*
 * Tests a Zozivor graph's automatic arrangements, its relaxation, and its layout side file through
 * the ZoziVorTest fixture. The helpers build side files byte by byte: Int32 writes a 32-bit
 * integer, Record puts a type, a 1 and a length before a payload, NodeRecord makes the 12-byte
 * type-1 payload of a node, and kHeader opens the file. LayoutWithNodes gives four nodes in a 400
 * by 400 client area, and Positions lists their coordinates in element order so whole layouts
 * compare at once. The tests check exact arrangements, undo grouping, relaxation, the written
 * bytes, many reader cases, clamping of extreme values and saving through the model.
 */
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>

#include "file_commands.h"
#include "utilities.h"
#include "zozivor_fixture.h"

namespace tesmira::wb {
namespace {

using test::AddConstant;
using test::ZoziVorTest;
using Layout = ZoziVorTest;

// A file that cannot be opened gives an empty string, because the stream iterator starts at its
// end.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Writes the least significant byte first, so 258 gives 02 01 00 00. The cast to uint32_t makes
// the shift defined for negatives, so -1 gives four 0xFF bytes.
std::string Int32(int32_t v) {
  std::string s;
  for (int shift = 0; shift < 32; shift += 8)
    s += static_cast<char>((static_cast<uint32_t>(v) >> shift) & 0xFF);
  return s;
}

// The length is written as given and is not taken from the payload, so a test can make the two
// disagree.
std::string Record(int32_t type, int32_t length, const std::string& payload) {
  return Int32(type) + Int32(1) + Int32(length) + payload;
}

// Each node record is 12 bytes of head plus 12 of payload, which is the 24 in the size checks.
std::string NodeRecord(int number, int x, int y) {
  return Record(1, 12, Int32(number) + Int32(x) + Int32(y));
}

// Four magic characters, version 1 and a zero field make 12 bytes.
const std::string kHeader = std::string(".DNT") + Int32(1) + Int32(0);

class LayoutWithNodes : public Layout {
 protected:
  void SetUp() override {
    Layout::SetUp();
    for (const char* n : {"s1", "s2", "d3", "d4"}) AddConstant(n, 1);
    graph.ClientWidth = 400;
    graph.ClientHeight = 400;
    graph.SyncWithModel(false);
  }
  // Elements that are not nodes are skipped. The order follows graph.Elements, so every comparison
  // relies on that order staying the same.
  std::vector<TGraphPoint> Positions() const {
    std::vector<TGraphPoint> p;
    for (const auto& e : graph.Elements)
      if (e->IsNode())
        p.push_back({static_cast<TGraphNode*>(e.get())->X, static_cast<TGraphNode*>(e.get())->Y});
    return p;
  }
};

// Arrange with false changes the positions and marks the workbench modified, but it leaves nothing
// to undo.
TEST_F(LayoutWithNodes, FixedArrangements) {
  using P = std::vector<TGraphPoint>;
  struct Case {
    int kind;
    P expected;
  };
  // Four nodes in 400 x 400.
  const Case cases[] = {
      {0, {{310, 200}, {170, 340}, {30, 200}, {169, 60}}},    // from the right, clockwise
      {1, {{133, 133}, {266, 133}, {133, 266}, {266, 266}}},  // g = 2
      {2, {{100, 133}, {200, 133}, {100, 266}, {200, 266}}},  // f = 2
      {3, {{133, 100}, {266, 100}, {133, 200}, {266, 200}}},  // c/2 + 2 = 4
  };
  for (const Case& c : cases) {
    graph.Arrange(c.kind, false);
    EXPECT_EQ(Positions(), c.expected) << "kind " << c.kind;
  }
  EXPECT_TRUE(wb.Modified);
  EXPECT_FALSE(wb.Undo.CanUndo());
}

// With true, the whole arrangement is a single undo action captioned as a node move. One Undo
// restores all four nodes and leaves the undo stack empty.
TEST_F(LayoutWithNodes, ArrangeWithUndoIsOneStep) {
  const auto before = Positions();
  graph.Arrange(1, true);
  EXPECT_NE(Positions(), before);
  EXPECT_EQ(wb.Undo.ActionCaption(true), "Move Zozivor Node");
  ASSERT_TRUE(wb.Undo.Undo());
  EXPECT_EQ(Positions(), before);
  EXPECT_FALSE(wb.Undo.CanUndo());
}

// A fifth node is added, and then all five are stacked on one point, so relaxation starts from
// nodes that coincide.
TEST_F(LayoutWithNodes, RelaxPartsCoincidentNodesAndKeepsThemInside) {
  AddConstant("1c3", 0.1);
  graph.SyncWithModel(false);
  for (const auto& e : graph.Elements)
    if (e->IsNode()) {
      static_cast<TGraphNode*>(e.get())->X = 150;
      static_cast<TGraphNode*>(e.get())->Y = 150;
    }
  int draws = 0;
  // A repeatable random source that cycles through 1/7 up to 6/7 and then 0. A draw count above
  // zero shows that coincident nodes used it.
  graph.Random = [&draws] { return (++draws % 7) / 7.0; };
  int held = 3;  // Ctrl stays down for three more steps
  // This answers true for 3, 2 and 1 and false at 0, which leaves held at -1. So Arrange(4) must
  // ask exactly four times and stop at the first false.
  graph.CtrlHeld = [&held] { return held-- > 0; };
  graph.Arrange(4, true);
  EXPECT_GT(draws, 0);
  EXPECT_EQ(held, -1);
  const auto p = Positions();
  // Each node must stay inside [50, 300] on both axes, and no two nodes may share a point.
  for (std::size_t i = 0; i < p.size(); ++i) {
    EXPECT_GE(p[i].X, 50);
    EXPECT_LE(p[i].X, 300);
    EXPECT_GE(p[i].Y, 50);
    EXPECT_LE(p[i].Y, 300);
    for (std::size_t j = 0; j < i; ++j) EXPECT_FALSE(p[i] == p[j]) << i << " " << j;
  }
  ASSERT_TRUE(wb.Undo.Undo());
  EXPECT_EQ(Positions()[0], (TGraphPoint{150, 150}));
}

// The two nodes start 40 apart on a horizontal line. They must end between 100 and 115 apart with
// Y unchanged, so repulsion moves them only along their line.
TEST_F(Layout, RelaxWithoutArcsOnlyRepels) {
  AddConstant("s1", 1);
  AddConstant("s2", 1);
  graph.ClientWidth = graph.ClientHeight = 600;
  graph.SyncWithModel(false);
  Node(1)->X = 200;
  Node(2)->X = 240;
  Node(1)->Y = Node(2)->Y = 200;
  graph.Relax();
  // Pushed apart until they no longer feel each other (100 pixels), on their line.
  EXPECT_GE(Node(2)->X - Node(1)->X, 100);
  EXPECT_LE(Node(2)->X - Node(1)->X, 115);
  EXPECT_EQ(Node(1)->Y, 200);
  EXPECT_EQ(Node(2)->Y, 200);
}

// Saving net.tsm writes net.dnt beside it: the header, then one node record for each element in
// element order.
TEST_F(LayoutWithNodes, SideFileBytesAndRoundTrip) {
  graph.Arrange(0, false);
  const std::string model = Path("net.tsm");
  ASSERT_TRUE(graph.SaveLayout(model));
  const std::string bytes = ReadBytes(Path("net.dnt"));
  std::string expected = kHeader;
  for (const auto& e : graph.Elements) {
    auto* n = static_cast<TGraphNode*>(e.get());
    expected += NodeRecord(n->Number, n->X, n->Y);
  }
  EXPECT_EQ(bytes.substr(0, 12), std::string("\x2E\x44\x4E\x54\x01\0\0\0\0\0\0\0", 12));
  // 12 header bytes plus 4 × 24 record bytes gives 108.
  EXPECT_EQ(bytes.size(), 12u + 4 * 24);
  EXPECT_EQ(bytes, expected);
  // No file whose name begins with ".net.dnt" may remain after the save.
  for (const auto& e : std::filesystem::directory_iterator(Path("")))
    EXPECT_NE(e.path().filename().string().rfind(".net.dnt", 0), 0u) << "left behind";

  const auto saved = Positions();
  graph.Clear();
  EXPECT_TRUE(graph.LoadLayout(model));
  EXPECT_EQ(Positions(), saved);
}

TEST_F(LayoutWithNodes, SideFileReaderCases) {
  const std::string model = Path("net.tsm");
  graph.Arrange(0, false);
  const auto circle = Positions();
  const int s1 = 1, s2 = 2;
  const std::string nodes12 = NodeRecord(s1, 11, 12) + NodeRecord(s2, 21, 22);
  struct Case {
    const char* what;
    std::string bytes;
    bool ok;
    bool positionsRead;  // s1 and s2 from the file, else the circle
  };
  // The accepted cases show that unknown record types are skipped, longer node payloads are
  // accepted, and unknown node numbers are ignored. A type field cut short, or a length past the
  // end, ends reading quietly. A failing case restores the circle even when valid node records
  // came before the fault, so a file is taken whole or not at all.
  const Case cases[] = {
      {"an unknown record between nodes",
       kHeader + NodeRecord(s1, 11, 12) + Record(7, 20, std::string(20, 'z')) +
           NodeRecord(s2, 21, 22),
       true, true},
      {"a longer node payload",
       kHeader + Record(1, 16, Int32(1) + Int32(11) + Int32(12) + "abcd") + NodeRecord(2, 21, 22),
       true, true},
      {"a node that does not exist", kHeader + NodeRecord(77, 5, 5) + nodes12, true, true},
      {"a type field cut at the end", kHeader + nodes12 + std::string(3, '\1'), true, true},
      {"a length beyond the end",
       kHeader + nodes12 + Record(7, 0x7FFFFFF0, "x") + NodeRecord(3, 1, 1), true, true},
      {"version 2", ".DNT" + Int32(2) + Int32(0) + nodes12, false, false},
      {"a wrong magic", ".DNX" + Int32(1) + Int32(0) + nodes12, false, false},
      {"a short reserved field", ".DNT" + Int32(1) + std::string(2, '\0'), false, false},
      {"a header cut after the type", kHeader + nodes12 + Int32(1) + Int32(1), false, false},
      {"a short node payload", kHeader + nodes12 + Record(1, 12, Int32(3) + Int32(4)), false,
       false},
      {"a negative length",
       kHeader + NodeRecord(s1, 11, 12) + Record(7, -12, "") + NodeRecord(s2, 21, 22), false,
       false},
      {"a node record shorter than a node", kHeader + Record(1, 8, Int32(1) + Int32(2)) + nodes12,
       false, false},
      {"an empty file", "", false, false},
  };
  // X is set to -1 first, so the circle expected after a failure shows that a failed load places
  // the nodes again rather than leaving them as they were. Modified must stay false whatever the
  // outcome.
  for (const Case& c : cases) {
    WriteText(Path("net.dnt"), c.bytes);
    for (const auto& e : graph.Elements) static_cast<TGraphNode*>(e.get())->X = -1;
    wb.Modified = false;
    EXPECT_EQ(graph.LoadLayout(model), c.ok) << c.what;
    EXPECT_FALSE(wb.Modified) << c.what;
    if (c.positionsRead) {
      EXPECT_EQ(Node(1)->X, 11) << c.what;
      EXPECT_EQ(Node(1)->Y, 12) << c.what;
      EXPECT_EQ(Node(2)->X, 21) << c.what;
      EXPECT_EQ(Node(2)->Y, 22) << c.what;
    } else {
      EXPECT_EQ(Positions(), circle) << c.what;
    }
  }
  // The user learns which file could not be read and why; a missing file is
  // no failure to tell.
  std::string why;
  // A wrong magic fills why with the path and the reason. A missing file also returns false but
  // sets why back to empty, clearing the earlier message.
  WriteText(Path("net.dnt"), ".DNX");
  EXPECT_FALSE(graph.LoadLayout(model, &why));
  EXPECT_EQ(why, "The layout file " + Path("net.dnt") +
                     " could not be read (Unrecoginzed file format); the nodes are placed on a "
                     "circle");
  std::filesystem::remove(Path("net.dnt"));
  EXPECT_FALSE(graph.LoadLayout(model, &why));
  EXPECT_EQ(why, "");
  EXPECT_EQ(Positions(), circle);
}

// Any int32 may stand in a side file; the positions are kept to a range that
// the bounds can add their margins to without overflowing.
TEST_F(LayoutWithNodes, ExtremeCoordinatesAreKeptInRange) {
  const std::string model = Path("net.tsm");
  // This is checked byte for byte against the helpers' output, so the helpers themselves are
  // tested as well.
  const std::string smallest(
      "\x2e\x44\x4e\x54\x01\0\0\0\0\0\0\0\x01\0\0\0\x01\0\0\0\x0c\0\0\0"
      "\x01\0\0\0\0\0\0\0\0\0\0\x80",
      36);
  ASSERT_EQ(smallest, kHeader + NodeRecord(1, 0, INT32_MIN));
  // Loading clamps coordinates to plus or minus kCoordinateLimit, and the expected bounds are
  // built from that limit.
  constexpr int limit = TGraph::kCoordinateLimit;
  struct Case {
    std::string bytes;
    TGraphRect bounds;
  };
  const Case cases[] = {
      {smallest, {-15, -limit - 15, 30, 30}},
      {kHeader + NodeRecord(1, INT32_MAX, INT32_MAX) + NodeRecord(2, INT32_MIN, 5),
       {-limit - 15, -15, limit + 30, limit + 30}},
  };
  for (const Case& c : cases) {
    for (const auto& e : graph.Elements) {
      static_cast<TGraphNode*>(e.get())->X = 0;
      static_cast<TGraphNode*>(e.get())->Y = 0;
    }
    WriteText(Path("net.dnt"), c.bytes);
    EXPECT_TRUE(graph.LoadLayout(model));
    EXPECT_EQ(graph.Bounds, c.bounds);
  }
  // These are the results of the second case: INT32_MAX became limit, INT32_MIN became -limit, and
  // the in-range 5 was kept.
  EXPECT_EQ(Node(1)->X, limit);
  EXPECT_EQ(Node(2)->X, -limit);
  EXPECT_EQ(Node(2)->Y, 5);
}

TEST_F(LayoutWithNodes, ModelSavesWriteTheSideFileOfZoziVorModelsOnly) {
  // The save hook sends every model save through SaveLayout, passing on its reason text.
  wb.AfterSaveHook = [this](const std::string& name, std::string& why) {
    return graph.SaveLayout(name, &why);
  };
  const std::string model = Path("net.tsm");
  Node(1)->X = 123;
  ASSERT_TRUE(WriteModelFile(wb, model));
  EXPECT_EQ(ReadBytes(Path("net.dnt")).size(), 12u + 4 * 24);

  // Under model type 2, no side file is written, and loading its layout still succeeds with
  // nothing to read. Type 3, below, tries to write one again.
  SetHeaderModelType(2);
  ASSERT_TRUE(WriteModelFile(wb, Path("formula.tsm")));
  EXPECT_FALSE(FileExists(Path("formula.dnt")));
  EXPECT_TRUE(graph.LoadLayout(Path("formula.tsm")));  // nothing to read

  // A side file that cannot be written fails the save, which says so.
  SetHeaderModelType(3);
  // A directory at the side file's path makes the write fail. The save returns false, Modified
  // stays set, the message names both files, and the directory is left in place.
  std::filesystem::create_directories(Path("blocked.dnt"));
  wb.Modified = true;
  EXPECT_FALSE(WriteModelFile(wb, Path("blocked.tsm")));
  EXPECT_TRUE(wb.Modified);
  EXPECT_EQ(f.prompt.Texts().back(),
            "There was a problem writing the file blocked.tsm: blocked.dnt: Is a directory");
  EXPECT_TRUE(std::filesystem::is_directory(Path("blocked.dnt")));
}

}  // namespace
}  // namespace tesmira::wb
