/*
 * Tests the settings-file functions of doc/settings.h against INI files written into a TempDir.
 * The main-window reader takes a screen size of 1280 x 1024 and a default font, and the frame,
 * view and print readers each read their own sections. The tests pin the defaults for a missing
 * file or key, the ranges beyond which a value falls back, and that section and key names are
 * matched regardless of case. They also show that the four writers, called in turn on one file,
 * keep every section and key they do not set.
 */
#include "doc/settings.h"

#include <gtest/gtest.h>

#include <fstream>

#include "sample_files.h"

namespace {

using testfiles::Slurp;
using testfiles::TempDir;

TEST(Settings, WindowPlacement) {
  TempDir dir;
  struct Case {
    const char* window;
    TWindowPlacement expected;
  };
  // Screen 1280 x 1024.
  const Case cases[] = {
      {"Top=50\nLeft=60\nWidth=900\nHeight=700", {50, 60, 900, 700}},
      {"Top=50\nLeft=60\nWidth=50\nHeight=700", {50, 60, -1, 700}},
      {"Top=925\nLeft=60\nWidth=900\nHeight=700", {-1, 60, -1, -1}},
      {"Top=924\nLeft=1180\nWidth=10000\nHeight=100", {924, 1180, 10000, 100}},
      {"Top=-1\nLeft=60\nWidth=900\nHeight=700", {-1, 60, -1, -1}},
      {"Top=-2\nLeft=60", {-1, 60, -1, -1}},
      {"Top=5\nLeft=5\nWidth=10001\nHeight=abc", {5, 5, -1, -1}},
  };
  // The cases show the following. A width of 50 or 10001 reads as -1. A Top that is negative, or
  // 925 with a height of 700, turns Top, Width and Height to -1 while Left stays. Top 924 with a
  // width of 10000 is kept. A height that is not a number reads as -1.
  for (const Case& c : cases) {
    const std::string path = dir.Write("w.INI", std::string("[Window]\n") + c.window + "\n");
    const TMainSettings s = ReadMainSettings(path, 1280, 1024, "Sans", 9);
    EXPECT_EQ(s.Placement.Top, c.expected.Top) << c.window;
    EXPECT_EQ(s.Placement.Left, c.expected.Left) << c.window;
    EXPECT_EQ(s.Placement.Width, c.expected.Width) << c.window;
    EXPECT_EQ(s.Placement.Height, c.expected.Height) << c.window;
  }
  // Placed() holds for the full valid placement and fails once the width is rejected.
  EXPECT_TRUE(
      ReadMainSettings(dir.Write("w.INI", "[Window]\nTop=50\nLeft=60\nWidth=900\nHeight=700\n"),
                       1280, 1024, "Sans", 9)
          .Placement.Placed());
  EXPECT_FALSE(
      ReadMainSettings(dir.Write("w.INI", "[Window]\nTop=50\nLeft=60\nWidth=50\nHeight=700\n"),
                       1280, 1024, "Sans", 9)
          .Placement.Placed());
}

TEST(Settings, MainWindowValuesAndDefaults) {
  TempDir dir;
  // A missing file gives the defaults, with the font name and size taken from the arguments.
  TMainSettings d = ReadMainSettings(dir.File("none.INI"), 1280, 1024, "Sans", 9);
  EXPECT_EQ(d.Colors, ColorPreset(PresetDefaultColor));
  EXPECT_TRUE(d.Toolbar && d.Parameters && d.RTUpdate);
  EXPECT_FALSE(d.Maximized);
  EXPECT_EQ(d.Fonts[1].Name, "Sans");
  EXPECT_EQ(d.Fonts[0].Size, 9);

  struct Case {
    const char* colors;
    int dot, levels;
  };
  // ScattDot 0 or 21 and a non-number fall back to 10, and ColormapSize 25 or 0 falls back to 4,
  // while 1 and 20 are kept. The last case shows that key names are matched without regard to
  // case.
  const Case cases[] = {{"ScattDot=0\nColormapSize=25", 10, 4},
                        {"ScattDot=21\nColormapSize=0", 10, 4},
                        {"ScattDot=abc\nColormapSize=1", 10, 1},
                        {"scattdot=20\nCOLORMAPSIZE=20", 20, 20}};
  for (const Case& c : cases) {
    const TMainSettings s = ReadMainSettings(
        dir.Write("c.INI", std::string("[Colors]\n") + c.colors + "\n"), 1280, 1024, "Sans", 9);
    EXPECT_EQ(s.Colors.ScattDot, c.dot) << c.colors;
    EXPECT_EQ(s.Colors.ColormapSize, c.levels) << c.colors;
  }
  // The lower-case section "[colors]" is still read. OpenDir keeps its comma and slashes whole.
  // Setting Size0 leaves Fonts[0].Name at the default.
  const TMainSettings s = ReadMainSettings(
      dir.Write("c.INI",
                "[colors]\r\nvar3=255\r\nclr9=abc\r\n[Misc]\r\nOpenDir=/a, b/\r\n"
                "[Fonts]\r\nName1=Serif\r\nSize0=14\r\n[Window]\r\nToolbar=0\r\nRTUpdate=7\r\n"),
      1280, 1024, "Sans", 9);
  EXPECT_EQ(s.Colors.var[3], 255);
  // The non-number clr9 reads as 0.
  EXPECT_EQ(s.Colors.clr[9], 0);
  EXPECT_EQ(s.OpenDir, "/a, b/");
  EXPECT_EQ(s.Fonts[1].Name, "Serif");
  EXPECT_EQ(s.Fonts[0].Size, 14);
  EXPECT_EQ(s.Fonts[0].Name, "Sans");
  EXPECT_FALSE(s.Toolbar);
  // RTUpdate=7 reads as true.
  EXPECT_TRUE(s.RTUpdate);
  // A size beyond the font dialog's list reads as the default.
  for (const char* size : {"1000", "0", "-3", "73"}) {
    const TMainSettings big = ReadMainSettings(
        dir.Write("f.INI", std::string("[Fonts]\r\nSize0=") + size + "\r\nSize1=72\r\n"), 1280,
        1024, "Sans", 9);
    EXPECT_EQ(big.Fonts[0].Size, 9) << size;
    // 72 is accepted where 73 is not.
    EXPECT_EQ(big.Fonts[1].Size, 72);
  }
}

TEST(Settings, FrameAndPrintValues) {
  TempDir dir;
  struct Case {
    const char* text;
    TFrameSettings expected;
  };
  // An empty file gives the defaults. In the second case, JPEGCompression 101, ImageWidth 15,
  // ImageHeight 10001 and SelectionMode 4 fall back, while MouseSensitivity -3 is kept. In the
  // third case, 0, 16, 10000 and mode 0 are accepted edges.
  const Case cases[] = {
      {"", {50, false, 800, 600, 5, 3}},
      {"[Export]\nJPEGCompression=101\nImageWidth=15\nImageHeight=10001\n[Interface]"
       "\nSelectionMode=4\nMouseSensitivity=-3",
       {50, false, 800, 600, -3, 3}},
      {"[Export]\nJPEGCompression=0\nNotWindowSize=1\nImageWidth=16\nImageHeight=10000\n[Interface]"
       "\nSelectionMode=0",
       {0, true, 16, 10000, 5, 0}},
  };
  for (const Case& c : cases) {
    const TFrameSettings s = ReadFrameSettings(dir.Write("f.INI", c.text));
    EXPECT_EQ(s.JPEGCompression, c.expected.JPEGCompression) << c.text;
    EXPECT_EQ(s.NotWindowSize, c.expected.NotWindowSize) << c.text;
    EXPECT_EQ(s.ImageWidth, c.expected.ImageWidth) << c.text;
    EXPECT_EQ(s.ImageHeight, c.expected.ImageHeight) << c.text;
    EXPECT_EQ(s.MouseSensitivity, c.expected.MouseSensitivity) << c.text;
    EXPECT_EQ(s.SelectionMode, c.expected.SelectionMode) << c.text;
  }
  // A missing file gives the print defaults.
  const TPrintSettings p = ReadPrintSettings(dir.File("none.INI"));
  EXPECT_EQ(p.Scale, 90);
  EXPECT_EQ(p.Flags, 15);
  EXPECT_FALSE(p.BW);
}

// The four owners open the file each by itself: every section and any key the
// program does not know survive their writes.
TEST(Settings, OwnersWritingInTurnKeepEverything) {
  TempDir dir;
  const std::string path = dir.Write(
      "t.INI",
      "; written by hand\r\n[Other]\r\nKeep=me\r\n[View]\r\nFuture=1\r\n[MRU]\r\n3=/old.sam\r\n");
  TMainSettings m = ReadMainSettings(path, 1280, 1024, "Sans", 9);
  m.Placement = {10, 20, 300, 400};
  m.Maximized = true;
  // Entries 1 and 3 are empty.
  m.Mru = {"/a.sam", "", "/c, d.sam", ""};
  m.Colors.var[0] = 0x123456;
  WriteMainSettings(path, m, false);  // maximised: the placement is not written
  TViewSettings v;
  v.PlotType = 4;
  WriteViewSettings(path, v);
  TFrameSettings f;
  f.ImageWidth = 1024;
  WriteFrameSettings(path, f);
  TPrintSettings p;
  p.BW = true;
  WritePrintSettings(path, p);

  const std::string text = Slurp(path);
  // "UndoSize=13" and "SelectionMode=3" show that the view and frame writers store the defaults of
  // their default-built structs, not only changed fields.
  for (const char* line :
       {"[Other]\r\nKeep=me\r\n", "Future=1\r\n", "PlotType=4\r\n", "ImageWidth=1024\r\n",
        "BW=1\r\n", "Maximized=1\r\n", "var0=1193046\r\n", "0=/a.sam\r\n", "2=/c, d.sam\r\n",
        "UndoSize=13\r\n", "SelectionMode=3\r\n"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line;
  }
  EXPECT_EQ(text.find("Top="), std::string::npos);
  EXPECT_EQ(text.find("3=/old.sam"), std::string::npos);  // an empty entry deletes its key
  // The empty Mru[1] writes no "1=" key.
  EXPECT_EQ(text.find("\n1="), std::string::npos);

  const TMainSettings back = ReadMainSettings(path, 1280, 1024, "Sans", 9);
  EXPECT_EQ(back.Mru[2], "/c, d.sam");
  EXPECT_EQ(back.Colors.var[0], 0x123456);
  EXPECT_TRUE(back.Maximized);
  EXPECT_EQ(ReadViewSettings(path).PlotType, 4);
  EXPECT_EQ(ReadFrameSettings(path).ImageWidth, 1024);
  EXPECT_TRUE(ReadPrintSettings(path).BW);

  m.Maximized = false;
  // Written again, unmaximised and with true as the third argument, the placement is stored and
  // its width of 300 reads back.
  WriteMainSettings(path, m, true);
  EXPECT_EQ(ReadMainSettings(path, 1280, 1024, "Sans", 9).Placement.Width, 300);
}

// The owners' writes of an unwritable file are silent; the main window's
// says why, for its message at exit.
TEST(Settings, UnwritableFileIsSilentButForTheMainWindowsWrite) {
  TempDir dir;
  // The folder does not exist, so the file can be neither read nor written.
  const std::string path = dir.File("no/such/dir/t.INI");
  EXPECT_NO_THROW(WriteViewSettings(path, TViewSettings{}));
  // Reading the missing file gives the default UndoSize of 13.
  EXPECT_EQ(ReadViewSettings(path).UndoSize, 13);
  std::string why;
  EXPECT_FALSE(WriteMainSettings(path, TMainSettings{}, true, &why));
  // The reason names the path and the system's error text.
  EXPECT_EQ(why, "Cannot write the settings file " + path + ": No such file or directory");
}

}  // namespace
