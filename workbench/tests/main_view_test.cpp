/*
 * Unit tests for the workbench main view. Pure helpers are called directly: window titles,
 * view-mask decoding, the recent-file list, the save button, durations and progress texts. The
 * MainViewModel fixture builds variables and formulas to test list cells, formula cleanup and
 * checks, sample-file import and the link window's stored place. Replies queued in f.prompt and
 * f.chooser are consumed as the user's answers. Afterwards the tests assert the shown texts,
 * panels, selections, the Modified flag and a single Undo step.
 */
#include "main_view.h"
#include "formula_set.h"
#include "link_commands.h"
#include "progress_texts.h"
#include "sample_variables.h"

#include "ini_file.h"
#include "model_fixture.h"
#include "utilities.h"

namespace tesmira::wb::test {
namespace {

// Each case pairs the open flag, path, kind and type with a caption and a title. The title keeps
// only the name after the last slash, so /d/m.tsm gives "m.tsm - Tesmira", and with no file it is
// just "Tesmira". Here kinds 2 and 5 read [Input], 3 [Output], 4 [Sample] and 1 [?].
TEST(MainView, WindowTitles) {
  struct Case {
    bool open;
    const char* file;
    int kind, type;
    const char *caption, *title;
  };
  // clang-format off
  const Case cases[] = {
      {false, "", 0, 2, "Tesmira v2.2 - no file", "Tesmira"},
      {true, "", 2, 2, "Tesmira v2.2 - [Input] Formula Model", "Tesmira"},
      {true, "/d/m.tsm", 5, 3, "Tesmira v2.2 - /d/m.tsm [Input] Zozivor Model", "m.tsm - Tesmira"},
      {true, "/d/m.tso", 3, 2, "Tesmira v2.2 - /d/m.tso [Output] Formula Model", "m.tso - Tesmira"},
      {true, "/d/m.sam", 4, 2, "Tesmira v2.2 - /d/m.sam [Sample] Formula Model", "m.sam - Tesmira"},
      {true, "/d/m.x", 1, 1, "Tesmira v2.2 - /d/m.x [?] Zozivor Model", "m.x - Tesmira"},
  };
  // clang-format on
  for (const Case& c : cases) {
    TWindowTitles t = BuildWindowTitles(c.open, c.file, c.kind, c.type);
    EXPECT_EQ(t.Caption, c.caption);
    EXPECT_EQ(t.Title, c.title);
  }
}

TEST(MainView, ViewMaskStepsRunInTheirOrder) {
  using S = TViewStep;
  // Decoding yields the requested steps as a vector in running order, so a caller runs it front to
  // back.
  EXPECT_EQ(DecodeViewMask(0x53D),
            (std::vector<S>{S::Caption, S::VariableList, S::FormulaList, S::Dependence,
                            S::LinkManager, S::ChoosePanel, S::GraphRebuild}));
  EXPECT_EQ(DecodeViewMask(0x6A2),
            (std::vector<S>{S::LinkManager, S::EnsureSelection, S::GraphRebuild, S::GraphState}));
  // Of these three masks, only the first asks for the first item to be selected.
  EXPECT_TRUE(ViewSelectsFirstItem(0x53D));
  EXPECT_FALSE(ViewSelectsFirstItem(0x04));
  EXPECT_FALSE(ViewSelectsFirstItem(0x45));
}

TEST(MainView, RecentFiles) {
  std::array<std::string, 4> mru{"a", "b", "c", ""};
  // An empty name is refused and leaves the list unchanged.
  EXPECT_FALSE(AddToRecentFiles(mru, ""));
  // "C" matches "c" with case ignored, so the old entry is dropped and the new spelling goes to
  // the front.
  EXPECT_TRUE(AddToRecentFiles(mru, "C"));
  EXPECT_EQ(mru, (std::array<std::string, 4>{"C", "a", "b", ""}));
  // The list keeps four entries, so after "d" and "e" are pushed in front, "b" falls off the end.
  AddToRecentFiles(mru, "d");
  AddToRecentFiles(mru, "e");
  EXPECT_EQ(mru, (std::array<std::string, 4>{"e", "d", "C", "a"}));
}

TEST(MainView, SaveButton) {
  // The second case differs from the first only in its third argument, which turns the button off.
  // With 3 as the second argument, the button follows the report tag: off when empty, on for Rtf.
  EXPECT_TRUE(SaveButtonEnabled(true, 2, true, true, TReportTag::Empty));
  EXPECT_FALSE(SaveButtonEnabled(true, 2, false, true, TReportTag::Empty));
  EXPECT_TRUE(SaveButtonEnabled(true, 0, false, false, TReportTag::Empty));  // never saved
  EXPECT_FALSE(SaveButtonEnabled(true, 3, false, true, TReportTag::Empty));
  EXPECT_TRUE(SaveButtonEnabled(true, 3, false, true, TReportTag::Rtf));
}

TEST(MainView, DurationsAndProgress) {
  // Hours appear only above 3600 s, so 3725 is 1 h 2 m 5 s but 3600 stays 60 m 0 s. Likewise, 60
  // stays "60 s" while 61 becomes "1 m 1 s".
  EXPECT_EQ(FormatDuration(3725), "1 h 2 m 5 s");
  EXPECT_EQ(FormatDuration(3600), "60 m 0 s");
  EXPECT_EQ(FormatDuration(60), "60 s");
  EXPECT_EQ(FormatDuration(61), "1 m 1 s");
  // The arguments are done, total and elapsed seconds; at 0 done no remaining time is given.
  TProgressTexts t = TransformProgressTexts(0, 100, 3);
  EXPECT_EQ(t.Progress, "Conversion complete : 0 %");
  EXPECT_EQ(t.Elapsed, "Elapsed: 3 sec.");
  // After 25 of 100 in 10 s, the remaining estimate shown is ~31 sec.
  t = TransformProgressTexts(25, 100, 10);
  EXPECT_EQ(t.Elapsed, "Elapsed: 10 sec.  Remaining: ~31 sec.");
  // Even when done equals total, the percentage shown stops at 99.
  EXPECT_EQ(TransformProgressTexts(100, 100, 1).Progress, "Conversion complete : 99 %");
}

// Sample files' paths are kept in 126 letters: a short folder of its own.
class MainViewModel : public ModelTest {
 protected:
  // The flag is set in the constructor so it holds for every test of this fixture.
  MainViewModel() { shortFolder_ = true; }
};

TEST_F(MainViewModel, ListTextsAndIndexCaptions) {
  // Ten variables make row 2 the third one and leave row 20 past the end.
  for (int i = 0; i < 10; ++i) AddVariable(std::string("v").append(std::to_string(i)));
  AddFormula("f", "v1+v2");
  // Variable indexes are padded to two places, so 3 becomes " 3"; formula indexes are not padded.
  EXPECT_EQ(FormatIndexCaption(ObjRandomVariable, 3), " 3");
  EXPECT_EQ(FormatIndexCaption(ObjFormula, 1), "1");
  // Rows count from 0 and shown indexes from 1, so row 2 shows " 3", then v2, then Normal in
  // column 2. Column 4 is empty, and row 20 gives a text naming index 21.
  EXPECT_EQ(ObjectListCell(ObjRandomVariable, 2, 0), " 3");
  EXPECT_EQ(ObjectListCell(ObjRandomVariable, 2, 1), "v2");
  EXPECT_EQ(ObjectListCell(ObjRandomVariable, 2, 2), "Normal");
  EXPECT_EQ(ObjectListCell(ObjRandomVariable, 2, 4), "");
  EXPECT_EQ(ObjectListCell(ObjFormula, 0, 2), "v1+v2");
  EXPECT_EQ(ObjectListCell(ObjRandomVariable, 20, 0), "idx 21 is nil");
}

TEST_F(MainViewModel, EmptyUnusedFormulasAreRemoved) {
  AddVariable("a");
  AddFormula("used", "");
  AddFormula("user", "used+a");
  AddFormula("spare", "");
  // "used" is empty but referenced by "user", so it stays. "spare" is empty and unused, so only it
  // goes, leaving two of three formulas.
  EXPECT_FALSE(IsEmptyUnusedFormula(1));
  EXPECT_TRUE(IsEmptyUnusedFormula(3));
  EXPECT_EQ(RemoveEmptyFormulas(), 1);
  EXPECT_EQ(Get_TSMObjectsNumber(ObjFormula), 2);
}

TEST_F(MainViewModel, FormulaCheckAnswers) {
  AddVariable("a");
  AddFormula("ok", "a*2");
  // A set without errors passes with nothing shown.
  EXPECT_TRUE(CheckFormulaSet(f.wb, true, false));
  EXPECT_TRUE(f.prompt.shown.empty());
  AddFormula("bad", "a+");
  // Replies are taken one per prompt, in order: Yes for the first check, No for the second.
  f.prompt.answers = {TAnswer::Yes, TAnswer::No};
  // With the second argument true, the error is offered for editing. The Yes reply opens the
  // Formulas panel and selects entry 1 of the formula list.
  EXPECT_FALSE(CheckFormulaSet(f.wb, true, false));
  EXPECT_EQ(f.ui.panels, std::vector<TPanel>{TPanel::Formulas});
  EXPECT_EQ(f.ui.selections.back(), std::make_pair(TObjectList::Formulas, 1));
  EXPECT_EQ(f.prompt.shown[0].text.rfind("A diagnostic error:\n\rbad: ", 0), 0u);
  EXPECT_NE(f.prompt.shown[0].text.find("\n\rWould you like to edit this udf?."),
            std::string::npos);
  // With the second argument false, the same error gives a plain failure message with no offer to
  // edit.
  EXPECT_FALSE(CheckFormulaSet(f.wb, false, false));
  EXPECT_EQ(f.prompt.shown[1].text.rfind("Formula/UDF check failed with message:\n\rbad: ", 0), 0u);
}

TEST_F(MainViewModel, SampleFileVariables) {
  const std::string sam = Path("s.sam");
  // The text gives 2 input names, 1 output name y, a sample count of 1 with a trailing ;* note,
  // then the values. Inputs and output each become a variable, three in all.
  WriteText(sam, "2\na\nb\n1\ny\n1    ;* n\n1\n2\n3\n");
  EXPECT_EQ(CreateVariablesFromSampleFile(f.wb, sam), 3);
  ASSERT_EQ(Get_TSMObjectsNumber(ObjRandomVariable), 3);
  auto* y = static_cast<TExtendedRandomVariable*>(Get_TSMObject(3, ObjRandomVariable));
  ASSERT_NE(y, nullptr);
  EXPECT_EQ(ShortStringView(y->distribution.name), "y");
  // y is the third column of the file.
  EXPECT_EQ(y->samplePosition, 3);  // the column the run reads
  // With no model file named, the sample file is stored with its full path.
  EXPECT_EQ(ShortStringView(y->distribution.u.sample.sampleFile), sam);
  EXPECT_TRUE(f.wb.Modified);
  // One undo removes all three variables.
  EXPECT_TRUE(f.wb.Undo.Undo());
  EXPECT_EQ(Get_TSMObjectsNumber(ObjRandomVariable), 0);
  WriteText(sam, "x");
  EXPECT_EQ(CreateVariablesFromSampleFile(f.wb, sam), -1);
  EXPECT_EQ(f.prompt.Texts().back(), "Wrong or corrupt format of the sample file.\n" + sam +
                                         ", line 1: the file ends before its samples.");
}

// A file the workbench cannot read as a sample file is refused with the
// file, the line and what was wrong there: a comma-separated table first.
TEST_F(MainViewModel, SampleFileRefusalsSayLineAndCause) {
  const std::string sam = Path("t.csv");
  const std::pair<std::string, std::string> cases[] = {
      {"a,b\r\n1,2\r\n",
       "line 1: a count of input variables was expected, not "
       "comma-separated values"},
      {"; made by hand\n2\na\n\n1\ny\n1\n", "line 4: a variable name was expected"},
      {"1\na\n0\nmany\n1\n", "line 4: the count of samples was expected"},
      {"1\na\nnone\n1\n", "line 3: a count of output variables was expected"},
  };
  for (const auto& [text, why] : cases) {
    WriteText(sam, text);
    EXPECT_EQ(CreateVariablesFromSampleFile(f.wb, sam), -1) << text;
    EXPECT_EQ(f.prompt.Texts().back(),
              "Wrong or corrupt format of the sample file.\n" + sam + ", " + why + ".");
  }
  // A file that cannot be opened gets its own message, with no line number.
  EXPECT_EQ(CreateVariablesFromSampleFile(f.wb, Path("none.sam")), -1);
  EXPECT_EQ(f.prompt.Texts().back(), "Wrong or corrupt format of the sample file.\n" +
                                         Path("none.sam") + ": the file cannot be opened.");
  // No refused file leaves a variable behind.
  EXPECT_EQ(Get_TSMObjectsNumber(ObjRandomVariable), 0);
}

// Names as Tesplore writes them (UTF-8) and as the engine does (code page
// 437) arrive with their letters; only letters the model cannot hold are
// changed, and said in the user's letters.
TEST_F(MainViewModel, SampleFileNamesKeepTheirLetters) {
  const std::string sam = Path("s.sam");
  WriteText(sam,
            "3\nLimite_\xC3\xA9lastique\n\x8Enderung\nLimite \xC3\xA9lastique (MPa)\n0\n"
            "1    ;* n\n1\n2\n3\n");
  // Before the choice, the callback gets every name converted to one encoding, including the name
  // read in the engine's code page.
  TSampleNameChoice keep = [](const std::vector<std::string>& names, std::vector<char>&) {
    EXPECT_EQ(names, (std::vector<std::string>{"Limite_\xC3\xA9lastique", "\xC3\x84nderung",
                                               "Limite \xC3\xA9lastique (MPa)"}));
    return true;
  };
  EXPECT_EQ(CreateVariablesFromSampleFile(f.wb, sam, keep), 3);
  // Stored in code page 437: é is 0x82, Ä is 0x8E.
  EXPECT_EQ(Names(ObjRandomVariable),
            (std::vector<std::string>{"Limite_\x82lastique", "\x8Enderung",
                                      "Limite_\x82lastique__MPa_"}));
  // Only the changed name is listed, in the user's encoding, under the file name without its
  // folder.
  EXPECT_EQ(f.prompt.Texts().back(),
            "From s.sam:\nThese names were changed on the way in:\n"
            "  \"Limite \xC3\xA9lastique (MPa)\" became \"Limite_\xC3\xA9lastique__MPa_\"");
}

TEST_F(MainViewModel, SampleFileBatchAsksForTheNames) {
  const std::string sam = Path("s.sam");
  WriteText(sam, "2\na\nb\n1\ny\n1    ;* n\n1\n2\n3\n");
  f.wb.CurrentFileName = Path("m.tsm");
  EXPECT_TRUE(SampleFileBatchEnabled());
  // The open dialog or the choice cancelled: nothing changes.
  int asked = 0;
  TSampleNameChoice cancel = [&](const std::vector<std::string>&, std::vector<char>&) {
    ++asked;
    return false;
  };
  // With no open answers queued, the dialog counts as cancelled and the name choice is never
  // asked.
  EXPECT_EQ(BatchCreateFromSampleFile(f.wb, cancel), -1);
  EXPECT_EQ(asked, 0);
  f.chooser.openAnswers = {{sam}};
  // Declining the name choice also returns -1 and leaves the model unmodified.
  EXPECT_EQ(BatchCreateFromSampleFile(f.wb, cancel), -1);
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(f.wb.Modified);

  // "b" unchecked: the others keep their places in the file.
  f.chooser.openAnswers = {{sam}};
  // The callback receives every column name with all boxes checked; clearing index 1 drops b.
  TSampleNameChoice dropB = [](const std::vector<std::string>& names, std::vector<char>& checked) {
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "y"}));
    EXPECT_EQ(checked, (std::vector<char>{1, 1, 1}));
    checked[1] = 0;
    return true;
  };
  EXPECT_EQ(BatchCreateFromSampleFile(f.wb, dropB), 2);
  // The open dialog starts in the model file's folder.
  EXPECT_EQ(f.chooser.lastOptions.InitialFolder, ExtractFileFolder(Path("m.tsm")));
  EXPECT_EQ(Names(ObjRandomVariable), (std::vector<std::string>{"a", "y"}));
  auto* y = static_cast<TExtendedRandomVariable*>(Get_TSMObject(2, ObjRandomVariable));
  ASSERT_NE(y, nullptr);
  // y keeps samplePosition 3, its column in the file, though it is now the second variable.
  EXPECT_EQ(y->samplePosition, 3);
  // With the sample in the model's folder, only the bare file name is stored.
  EXPECT_EQ(ShortStringView(y->distribution.u.sample.sampleFile), "s.sam");
  // The batch command is on before the import and off after it succeeds.
  EXPECT_FALSE(SampleFileBatchEnabled());
  // One undo group for the batch.
  EXPECT_TRUE(f.wb.Undo.Undo());
  EXPECT_EQ(Get_TSMObjectsNumber(ObjRandomVariable), 0);
}

// A column name no variable may take as it stands (a refused letter, a name
// in use, one given twice) becomes a free name that takes no other column's
// name, and all changes are said in one message.
TEST_F(MainViewModel, SampleFileNamesChangedOnTheWayInAreSaid) {
  const std::string sam = Path("s.sam");
  // The columns are a, a control letter and b; x/y; f; x_y; a_b as inputs; and f again as output.
  // A formula f already exists.
  WriteText(sam, "5\na\ab\nx/y\nf\nx_y\na_b\n1\nf\n1    ;* n\n1\n2\n3\n4\n5\n6\n");
  AddFormula("f", "1");
  // x_y and a_b are free as they stand and keep their names; the rest get number suffixes. So a^Gb
  // becomes a_b1 because column 5 holds a_b, and x/y becomes x_y1. f becomes f1 because of the
  // formula, and the repeated f becomes f2.
  EXPECT_EQ(CreateVariablesFromSampleFile(f.wb, sam), 6);
  ASSERT_EQ(Names(ObjRandomVariable),
            (std::vector<std::string>{"a_b1", "x_y1", "f1", "x_y", "a_b", "f2"}));
  // Renaming never moves a column: variable i reads column i.
  for (int i = 1; i <= 6; ++i) {
    const auto* v = static_cast<TExtendedRandomVariable*>(Get_TSMObject(i, ObjRandomVariable));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->samplePosition, i);
  }
  // The control letter is written as ^G in the message.
  EXPECT_EQ(f.prompt.Texts().back(),
            "From s.sam:\nThese names were changed on the way in:\n"
            "  \"a^Gb\" became \"a_b1\"\n  \"x/y\" became \"x_y1\"\n  \"f\" became \"f1\"\n"
            "  \"f\" became \"f2\"");
}

TEST_F(MainViewModel, LinkWindowPlace) {
  const std::string ini = Path("t.INI");
  // On a 1024-high screen, a Top of 5000 is pulled back to 924 and a Width of 10 is raised to 50.
  // Left and Height pass through unchanged.
  WriteText(ini, "[LinkWindow]\nTop=5000\nLeft=20\nWidth=10\nHeight=300\n");
  TWindowPlace p = ReadLinkWindowPlace(common::TIniFile(ini), 1280, 1024);
  EXPECT_EQ(p.Top, 924);
  EXPECT_EQ(p.Left, 20);
  EXPECT_EQ(p.Width, 50);
  EXPECT_EQ(p.Height, 300);
  // A negative Top with no Height makes Left and Width read back as -1 as well.
  WriteText(ini, "[LinkWindow]\nTop=-1\nLeft=20\nWidth=400\n");
  p = ReadLinkWindowPlace(common::TIniFile(ini), 1280, 1024);
  EXPECT_EQ(p.Width, -1);
  EXPECT_EQ(p.Left, -1);
}

}  // namespace
}  // namespace tesmira::wb::test
