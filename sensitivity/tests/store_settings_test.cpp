// The variable list, the selection step and the settings file.
#include <gtest/gtest.h>

#include "settings.h"
#include "test_support.h"

namespace tesvane {
namespace {

using test::TTempDir;
using test::TTestHost;

// Ids run 0 to count-1 and names "v0" upward, so a selection id is also a position in the list; by
// the constructor order checked below, the two 2s go to IsFunctional and VarType.
TRandVarList MakeList(int count) {
  TRandVarList list;
  for (int i = 0; i < count; ++i)
    list.Add(std::make_shared<TRandomVariable>(i, std::string("v").append(std::to_string(i)), "", 2,
                                               2, ""));
  return list;
}

// The fourth constructor argument lands in IsFunctional and the fifth in VarType; values outside 0
// and 1 (here 7 and 2) read as "n/a" in both texts.
TEST(RandomVariable, TextsAndConstructorOrder) {
  TRandomVariable v(3, "Name", "Desc", 1, 0, "bin.dat");
  EXPECT_EQ(v.IsFunctional, 1);
  EXPECT_EQ(v.VarType, 0);
  EXPECT_EQ(v.TypeText(), "continunous");
  EXPECT_EQ(v.FunctionalText(), "functional / output");
  v.VarType = 1;
  v.IsFunctional = 0;
  EXPECT_EQ(v.TypeText(), "discrete");
  EXPECT_EQ(v.FunctionalText(), "probabilistic / input");
  v.VarType = 7;
  v.IsFunctional = 2;
  EXPECT_EQ(v.TypeText(), "n/a");
  EXPECT_EQ(v.FunctionalText(), "n/a");
}

// FindByName matches without case and stops at the first match in insertion order, so both
// spellings give id 0; an unknown name or id gives nullptr.
TEST(RandVarList, FindByNameIgnoresCaseAndTakesTheFirst) {
  TRandVarList list;
  list.Add(std::make_shared<TRandomVariable>(0, "Alpha", "", 2, 2, ""));
  list.Add(std::make_shared<TRandomVariable>(1, "ALPHA", "", 2, 2, ""));
  EXPECT_EQ(list.FindByName("alpha")->Id, 0);
  EXPECT_EQ(list.FindByName("ALPHA")->Id, 0);
  EXPECT_EQ(list.FindByName("beta"), nullptr);
  EXPECT_EQ(list.FindById(1)->Name, "ALPHA");
  EXPECT_EQ(list.FindById(5), nullptr);
}

// Up to 69 variables load without asking; at 70 the picker opens with 69 as its maximum even
// though ImportSelected is off, and a cancelled picker still yields 69 ids.
TEST(SelectVariablesOnLoad, SixtyNineWithoutPickerSeventyWithPicker) {
  TTestHost host;
  auto sel = SelectVariablesOnLoad(MakeList(69), nullptr, host.Choice(false), "f");
  EXPECT_EQ(sel.size(), 69u);
  EXPECT_EQ(host.PickerShown, 0);
  sel = SelectVariablesOnLoad(MakeList(70), nullptr, host.Choice(false), "f");
  EXPECT_EQ(host.PickerShown, 1);
  EXPECT_EQ(host.PickerMaximum, 69);
  EXPECT_EQ(sel.size(), 69u);  // cancelled: the first 69
}

TEST(SelectVariablesOnLoad, CancelledPickerOnHundredLoadsFirstSixtyNine) {
  TTestHost host;
  auto sel = SelectVariablesOnLoad(MakeList(100), nullptr, host.Choice(true), "f");
  ASSERT_EQ(sel.size(), 69u);
  for (int i = 0; i < 69; ++i) EXPECT_EQ(sel[static_cast<size_t>(i)], i);
}

// The picked ids keep the order the picker gave, 7, 2, 5; CopySelectedVariables renumbers the
// copies by position, so "v7" becomes id 0 and the third copy id 2.
TEST(SelectVariablesOnLoad, ConfirmedPickerGivesIdsInDisplayOrder) {
  TTestHost host;
  host.ConfirmPicker = true;
  host.PickedIds = {7, 2, 5};
  auto sel = SelectVariablesOnLoad(MakeList(10), nullptr, host.Choice(true), "f");
  EXPECT_EQ(host.PickerShown, 1);
  EXPECT_EQ(sel, (std::vector<int32_t>{7, 2, 5}));
  TRandVarList copies = CopySelectedVariables(MakeList(10), sel);
  EXPECT_EQ(copies[0].Name, "v7");
  EXPECT_EQ(copies[0].Id, 0);
  EXPECT_EQ(copies[2].Id, 2);
}

// A given selection skips the picker; with ids 0 to 4, the id 5 is out of range and throws
// ESensitivityError.
TEST(SelectVariablesOnLoad, GivenSelectionIsUsedAndChecked) {
  TTestHost host;
  TIntList given;
  given.Items = {3, 1};
  EXPECT_EQ(SelectVariablesOnLoad(MakeList(5), &given, host.Choice(true), "f"),
            (std::vector<int32_t>{3, 1}));
  EXPECT_EQ(host.PickerShown, 0);
  given.Items = {5};
  EXPECT_THROW(SelectVariablesOnLoad(MakeList(5), &given, host.Choice(true), "f"),
               ESensitivityError);
}

// Sections and keys match without case, a value that is not a number gives the default, and blanks
// around a number are accepted (" 7 " reads 7).
TEST(IniFile, CaseInsensitiveNamesDefaultsAndRoundTrip) {
  TTempDir dir;
  const std::string path = dir.File("Tesvane.ini");
  test::WriteText(path, "[Parameters]\nBottomHeight=300\nNo of groups=abc\nPrecision= 7 \n");
  TIniFile ini(path);
  EXPECT_EQ(ini.ReadInteger("parameters", "Bottomheight", 281), 300);
  EXPECT_EQ(ini.ReadInteger("Parameters", "No of groups", 20), 20);  // not a number
  EXPECT_EQ(ini.ReadInteger("Parameters", "Precision", 4), 7);
  EXPECT_EQ(ini.ReadInteger("Parameters", "Missing", 9), 9);
  EXPECT_TRUE(ini.ReadBool("X", "Y", true));
  ini.WriteInteger("PARAMETERS", "bottomheight", 310);
  ini.WriteBool("General settings", "Import selected", false);
  ini.WriteString("Recent files", "File1", "C:\\data\\a.sae");
  // A second TIniFile sees the writes, so each Write call reaches the file at once.
  TIniFile again(path);
  EXPECT_EQ(again.ReadInteger("Parameters", "BottomHeight", 0), 310);
  EXPECT_FALSE(again.ReadBool("General settings", "Import selected", true));
  EXPECT_EQ(again.ReadString("recent FILES", "file1", ""), "C:\\data\\a.sae");
  // Written as "bottomheight", the key keeps its first spelling "BottomHeight", and lines end in
  // CR LF.
  EXPECT_EQ(test::ReadText(path).find("[Parameters]\r\nBottomHeight=310\r\n"), 0u);
}

TEST(Settings, FirstStartWritesExactlyTheDefaults) {
  TTempDir dir;
  TIniFile ini(dir.File("Tesvane.ini"));
  // 273 and 281 land in LeftWidth and Bottomheight; the expected text fixes section order, key
  // spelling and line ends byte for byte.
  WriteDefaultSettings(ini, 273, 281);
  std::string expected =
      "[Recent files]\r\nNo of recent files=0\r\nFile1=Dump file\r\nMax No of recent files=5\r\n"
      "\r\n[Parameters]\r\nNo of groups=20\r\nLeftWidth=273\r\nBottomheight=281\r\n"
      "No of samples for regression plot=10000\r\nMatrix type=0\r\nDegree min=1\r\nDegree "
      "max=10\r\n"
      "\r\n[ListView]\r\nCol0=30\r\n";
  for (int i = 1; i <= 16; ++i) expected += "Col" + std::to_string(i) + "=70\r\n";
  EXPECT_EQ(test::ReadText(dir.File("Tesvane.ini")), expected);
  // A second run changes nothing.
  TIniFile again(dir.File("Tesvane.ini"));
  // Other widths on a file that already holds the defaults leave its bytes unchanged, so values
  // already stored are not overwritten.
  WriteDefaultSettings(again, 1, 1);
  EXPECT_EQ(test::ReadText(dir.File("Tesvane.ini")), expected);
}

TEST(Settings, ReadersApplyDefaultsAndClampNonsense) {
  TTempDir dir;
  const std::string path = dir.File("Tesvane.ini");
  TIniFile empty(path);
  // An empty file gives every default, and 180 becomes VariablesPanelWidth as passed.
  EXPECT_EQ(ReadGroupCount(empty), 20);
  EXPECT_EQ(ReadSamplesForRegressionPlot(empty), 10000);
  EXPECT_TRUE(ReadImportSelected(empty));
  TDegreeSettings d = ReadDegreeSettings(empty);
  EXPECT_EQ(d.Min, 1);
  EXPECT_EQ(d.Max, 10);
  EXPECT_EQ(d.Degree, 3);
  TStartSettings s = ReadStartSettings(empty, 180);
  EXPECT_EQ(s.LeftWidth, 273);
  EXPECT_EQ(s.BottomHeight, 281);
  EXPECT_EQ(s.Precision, 4);
  EXPECT_EQ(s.LeftPanelWidth, 225);
  EXPECT_EQ(s.VariablesPanelWidth, 180);
  EXPECT_EQ(s.Width, 800);
  EXPECT_EQ(s.Height, 650);
  EXPECT_EQ(s.Col0, 30);
  EXPECT_TRUE(s.ColumnShown[4]);

  // Out-of-range values fall back to their defaults: 0 groups to 20, a minimum 5 above a maximum 2
  // to the pair 1 and 10, degree 40 to 3, precision 99 to 4, dot size 9 to 2.
  test::WriteText(path,
                  "[Parameters]\r\nNo of groups=0\r\nDegree min=5\r\nDegree max=2\r\n"
                  "Degree of polynomial=40\r\nPrecision=99\r\nSeries1 dot size=9\r\n"
                  "[ListView]\r\nColHide5=0\r\n");
  TIniFile bad(path);
  EXPECT_EQ(ReadGroupCount(bad), 20);
  d = ReadDegreeSettings(bad);
  EXPECT_EQ(d.Min, 1);
  EXPECT_EQ(d.Max, 10);
  EXPECT_EQ(d.Degree, 3);
  s = ReadStartSettings(bad, 180);
  EXPECT_EQ(s.Precision, 4);
  EXPECT_EQ(s.Series1DotSize, 2);
  EXPECT_FALSE(s.ColumnShown[4]);  // ColHide5=0 hides the fifth column
}

TEST(Settings, RecentFilesKeepTheirOrderAcrossStartAndClose) {
  TTempDir dir;
  const std::string path = dir.File("Tesvane.ini");
  // The count says 3 but only File1 and File2 exist, so the third entry becomes "Dump file".
  test::WriteText(path, "[Recent files]\r\nNo of recent files=3\r\nFile1=a.sae\r\nFile2=b.sae\r\n");
  TIniFile ini(path);
  std::vector<std::string> list = LoadRecentFiles(ini);
  EXPECT_EQ(list, (std::vector<std::string>{"a.sae", "b.sae", "Dump file"}));
  SaveRecentFiles(ini, list);
  TIniFile again(path);
  EXPECT_EQ(LoadRecentFiles(again), list);
  // Each added name goes to the front and the list is capped at 5: [a,b,Dump] grows to
  // [c,a,b,Dump], then [d,c,a,b,Dump], then [e,d,c,a,b], dropping "Dump file".
  AddToRecentFiles(list, "c.sae");
  AddToRecentFiles(list, "d.sae");
  AddToRecentFiles(list, "e.sae");
  EXPECT_EQ(list.size(), 5u);
  EXPECT_EQ(list.front(), "e.sae");
  EXPECT_EQ(list.back(), "b.sae");
}

TEST(Settings, CloseHandlerWritesTheStateAfterTheDefaults) {
  TTempDir dir;
  TIniFile ini(dir.File("Tesvane.ini"));
  TCloseSettings c;
  c.WindowMaximized = true;
  c.Width = 1024;
  c.Degree = 4;
  c.RecentFiles = {"x.sae", "y.samhdr"};
  c.ColumnWidths.fill(55);
  // On a fresh file the close handler writes the defaults before the state, so untouched keys such
  // as "No of groups" read their default, 20.
  WriteCloseSettings(ini, c);
  TIniFile back(dir.File("Tesvane.ini"));
  TStartSettings s = ReadStartSettings(back, 100);
  EXPECT_TRUE(s.WindowMaximized);
  EXPECT_EQ(s.Width, 1024);
  EXPECT_EQ(s.Degree.Degree, 4);
  EXPECT_EQ(s.ColumnWidths[13], 55);
  // Although every entry of ColumnWidths is 55, Col15 still reads the default 70.
  EXPECT_EQ(back.ReadInteger("ListView", "Col15", 0), 70);  // default kept
  EXPECT_EQ(LoadRecentFiles(back), c.RecentFiles);
  EXPECT_EQ(back.ReadInteger("Parameters", "No of groups", 0), 20);

  TOptionsSettings o;
  o.GroupCount = 12;
  o.DegreeMin = 8;
  // A minimum above the maximum is swapped on writing, so 8 and 3 read back as 3 and 8, unlike the
  // reader, which resets such a pair to 1 and 10.
  o.DegreeMax = 3;
  o.ImportSelected = false;
  o.ColumnShown.fill(true);
  o.ColumnShown[5] = false;  // column 8
  WriteOptionsSettings(ini, o);
  TIniFile opt(dir.File("Tesvane.ini"));
  EXPECT_EQ(ReadGroupCount(opt), 12);
  EXPECT_EQ(ReadDegreeSettings(opt).Min, 3);
  EXPECT_EQ(ReadDegreeSettings(opt).Max, 8);
  EXPECT_FALSE(ReadImportSelected(opt));
  // ColumnShown[5] is written as ColHide8, while ColumnShown[4] above reads ColHide5.
  EXPECT_FALSE(opt.ReadBool("ListView", "ColHide8", true));
}

}  // namespace
}  // namespace tesvane
