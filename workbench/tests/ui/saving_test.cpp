// Saving as a user meets it: where the file dialogs start and what the next
// session remembers, a report saved under its proposed name, a report that
// could not be written, and settings that cannot be written at exit.
#include <QDir>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextEdit>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>

#include "full_disk.h"
#include "ini_file.h"
#include "main_view.h"
#include "report_dialog.h"
#include "run_commands.h"
#include "tesmira_windows.h"
#include "utilities.h"
#include "window_fixture.h"

namespace tesmira::wb::test {
namespace {

class SavingTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    oldDir = QDir::currentPath();
    std::filesystem::create_directories(dir_ / "models");
    std::filesystem::create_directories(dir_ / "stored");
    model = WriteModel("models/m.tsm", {"a", "b"}, {{"f", "a+b"}});
  }
  void TearDown() override {
    QDir::setCurrent(oldDir);
    WindowTest::TearDown();
  }
  std::vector<std::string> Files(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(Path(folder)))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // The model opened and run, its plain-text report in the report panel.
  TFrmTesmiraMain& PlainReport() {
    auto& w = Open();
    w.OpenGivenFile(model);
    RunModelOnce();
    TFrmReport& d = w.findChild<TRunCommands*>()->ReportDialog();
    d.PrepareReportDialog();
    d.radPlain->setChecked(true);
    d.GenerateClick();
    return w;
  }

  std::string model;
  QString oldDir;
};

// The dialogs start in the open model's folder, else in the folder last
// chosen since the program started; "WorkDir" keeps that folder for the
// next session.
// A model written through the engine's interface with a lone node for each
// variable outside its tree (as ZoziVor models have them for their arcs),
// opened and saved in the window: the file keeps every node, and the
// engine's run of it samples every variable.
TEST_F(SavingTest, SaveKeepsTheLoneNodesOpenRead) {
  Init_data();
  for (const char* n : {"x", "y", "z", "2u8"}) AddVariable(n);
  SyncNodes();
  ASSERT_TRUE(Attach("y", "x"));
  Mark_AllTSMObjectsSelected(true);
  const std::string path = Path("models/lone.tsm");
  ASSERT_GT(WriteTSMFile(path.c_str()), 0);
  Init_data();
  auto& w = Open();
  w.OpenGivenFile(path);
  ASSERT_EQ(Get_TSMObjectsNumber(ObjDependenceNode), 4);
  // A change, so that Save writes.
  AddVariable("w");
  w.UpdateView(ViewVariables | ViewDependence);
  w.Workbench().Modified = true;
  w.SaveClick();
  Init_data();
  ASSERT_GT(LoadTSMFile(path.c_str(), TsmOpen), 0);
  EXPECT_EQ(Get_TSMObjectsNumber(ObjDependenceNode), Get_TSMObjectsNumber(ObjRandomVariable));
  for (const char* n : {"z", "2u8"}) EXPECT_NE(Node(n), nullptr) << n;
  TRunRequest r = DefaultRunRequest;
  r.runs = 1;
  r.options = 0;
  EXPECT_EQ(Run_simul(&r), RunCompleted);
}

TEST_F(SavingTest, FileDialogsStartWhereTheUserWorks) {
  WriteText(settings.toStdString(), "[General]\r\nWorkDir=" + Path("stored") + "\r\n");
  auto& w = Open();
  f.chooser.openAnswers = {{model}};
  w.OpenClick();
  ASSERT_EQ(w.Workbench().CurrentFileName, model);
  EXPECT_EQ(f.chooser.lastOptions.InitialFolder, "");  // the stored folder, made current

  f.chooser.saveAnswers = {""};  // Save As, cancelled
  w.SaveAsClick();
  EXPECT_EQ(f.chooser.lastOptions.InitialFolder, Path("models/"));

  // A new model has no folder of its own: the folder last chosen.
  w.NewModelOfType(TModelKind::Formula);
  ASSERT_TRUE(w.Workbench().CurrentFileName.empty());
  f.chooser.openAnswers = {{}};
  w.OpenClick();
  EXPECT_EQ(f.chooser.openCalls, 2);
  EXPECT_EQ(f.chooser.lastOptions.InitialFolder, Path("models/"));

  win.reset();
  EXPECT_EQ(common::TIniFile(settings.toStdString()).ReadString("General", "WorkDir", ""),
            Path("models"));
}

// Report > Save As writes the whole report or says it could not; a report
// that was not written stays unsaved, so that closing it still asks.
TEST_F(SavingTest, ReportSaveAsSaysWhenTheFileWasNotWritten) {
  auto& w = PlainReport();
  ASSERT_EQ(w.VisiblePanel(), TPanel::Report);
  w.TestWidgets().richReport->append("My own note");
  ASSERT_TRUE(w.TestWidgets().richReport->document()->isModified());
  const std::vector<std::string> before = Files("models");

  // A folder where the report should go.
  std::filesystem::create_directories(Path("models/held.rep/x"));
  f.chooser.saveAnswers = {Path("models/held.rep")};
  w.SaveAsClick();
  EXPECT_EQ(f.chooser.lastOptions.InitialFolder, Path("models/"));
  EXPECT_EQ(f.chooser.lastOptions.InitialName, "m");
  EXPECT_EQ(f.prompt.Texts().back(),
            "There was a problem writing the file held.rep: Is a directory");
  EXPECT_TRUE(w.TestWidgets().richReport->document()->isModified());
  EXPECT_TRUE(std::filesystem::is_directory(Path("models/held.rep/x")));

  // Under its proposed name, beside the model; no temporary is left.
  f.prompt.shown.clear();
  f.chooser.saveAnswers = {Path("models/m")};
  w.SaveAsClick();
  EXPECT_TRUE(f.prompt.Texts().empty());
  EXPECT_FALSE(w.TestWidgets().richReport->document()->isModified());
  std::ifstream in(Path("models/m.rep"), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  QString expected = w.TestWidgets().richReport->toPlainText();
  expected.replace("\n", "\r\n");
  EXPECT_EQ(text.str(), expected.toStdString());
  std::vector<std::string> after = before;
  after.push_back("held.rep");
  after.push_back("m.rep");
  std::sort(after.begin(), after.end());
  EXPECT_EQ(Files("models"), after);
}

// A plain-text report is saved under a name that says plain text: ".txt"
// and ".rep" stay, a name without an extension, or with dots that end no
// extension ("Bericht 14.12.2026"), gets ".rep", and one whose extension
// claims an office or rich-text document has it replaced.
TEST_F(SavingTest, APlainReportIsNamedForWhatItHolds) {
  auto& w = PlainReport();
  ASSERT_EQ(w.VisiblePanel(), TPanel::Report);
  QString expected = w.TestWidgets().richReport->toPlainText();
  expected.replace("\n", "\r\n");
  const std::pair<const char*, const char*> cases[] = {
      {"r1.docx", "r1.rep"},
      {"r2.odt", "r2.rep"},
      {"r3.rtf", "r3.rep"},
      {"r4.DOC", "r4.rep"},
      {"r5", "r5.rep"},
      {"r6.TXT", "r6.TXT"},
      {"r7.Rep", "r7.Rep"},
      {"r.8.txt", "r.8.txt"},
      {"Bericht 14.12.2026", "Bericht 14.12.2026.rep"},
      {"Modell v2.1", "Modell v2.1.rep"}};
  for (const auto& [chosen, written] : cases) {
    f.chooser.saveAnswers = {Path(std::string("models/") + chosen)};
    w.SaveAsClick();
    std::ifstream in(Path(std::string("models/") + written), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), expected.toStdString()) << chosen;
    if (std::string(chosen) != written) {
      EXPECT_FALSE(std::filesystem::exists(Path(std::string("models/") + chosen))) << chosen;
    }
  }
  EXPECT_TRUE(f.prompt.Texts().empty());
}

// With the report panel showing its placeholder there is no report: File >
// Save As saves the model, even under the name of another model, which the
// placeholder's few bytes used to replace.
TEST_F(SavingTest, SaveAsWithoutAReportSavesTheModel) {
  const std::string other = WriteModel("models/Cout.tsm", {"x"});
  auto& w = Open();
  w.OpenGivenFile(model);
  ASSERT_EQ(w.Workbench().CurrentFileName, model);
  RunModelOnce();
  TRunCommands& run = *w.findChild<TRunCommands*>();
  run.MenuClick();
  run.TestWidgets().mitReportView->trigger();
  ASSERT_EQ(w.VisiblePanel(), TPanel::Report);
  ASSERT_EQ(w.TestWidgets().richReport->Tag(), TReportTag::Empty);

  f.chooser.saveAnswers = {other};  // "Overwrite?" answered Yes
  w.FileMenuClick();
  ASSERT_TRUE(w.TestWidgets().mitSaveAs->isEnabled());
  w.TestWidgets().mitSaveAs->trigger();
  EXPECT_EQ(f.chooser.lastOptions.Title, "Save As");
  void* header = nullptr;
  ASSERT_EQ(GetFileHeader(other.c_str(), &header), TsmKindModel);
  const auto* h = static_cast<const TTsmFileHeader*>(header);
  EXPECT_EQ(h->kindCounts[ObjRandomVariable - 1], 2);
  EXPECT_EQ(h->kindCounts[ObjFormula - 1], 1);
  EXPECT_EQ(w.Workbench().CurrentFileName, other);

  // Report > Save As of an output file without a report says why it saves nothing.
  f.prompt.shown.clear();
  w.Workbench().CurrentFileKind = FileKindOutputFile;
  const int saves = f.chooser.saveCalls;
  run.MenuClick();
  ASSERT_TRUE(run.TestWidgets().mitReportSaveAs->isEnabled());
  run.TestWidgets().mitReportSaveAs->trigger();
  EXPECT_EQ(f.chooser.saveCalls, saves);
  EXPECT_EQ(f.prompt.Texts(), std::vector<std::string>{kNoReportToSave});
}

// File > Save, File > Save As over an existing file, and the save that
// File > New asks for, on a disk that fills at a random byte of
// the model file (a file size limit: writes past it fail with EFBIG): the
// save is said to have failed and why, the model stays unsaved, and every
// earlier file stays byte for byte with nothing beside it.
// TESMIRA_FULL_DISK_SEED and TESMIRA_FULL_DISK_PRINTS set the first seed and
// how many rounds of the three saves run.
TEST_F(SavingTest, SaveOnAFullDiskKeepsTheEarlierFile) {
  auto& w = Open();
  w.OpenGivenFile(model);
  ASSERT_EQ(w.Workbench().CurrentFileName, model);
  w.Workbench().Modified = true;
  w.FileMenuClick();
  ASSERT_TRUE(w.TestWidgets().mitSave->isEnabled());
  w.TestWidgets().mitSave->trigger();  // the earlier file, as this program writes it
  ASSERT_FALSE(w.Workbench().Modified);
  const std::string earlier = ReadText(model);
  ASSERT_GT(earlier.size(), 100u);
  const std::string copy = Path("models/copy.tsm");
  WriteText(copy, earlier + "a copy");
  const std::vector<std::string> files = Files("models");
  const auto save = [&] {
    w.FileMenuClick();
    w.TestWidgets().mitSave->trigger();
  };
  const auto saveAs = [&] {
    f.chooser.saveAnswers = {copy};  // "Overwrite?" answered Yes
    w.FileMenuClick();
    w.TestWidgets().mitSaveAs->trigger();
  };
  const auto confirm = [&] {
    // File > New asks to save the changed model: Yes, then Cancel at the
    // failure keeps the model.
    f.prompt.answers = {TAnswer::Yes, TAnswer::Cancel};
    w.FileMenuClick();
    w.TestWidgets().mitNewFormula->trigger();
  };
  const struct {
    const char* name;
    std::function<void()> action;
    std::vector<std::string> texts;
  } cases[] = {
      {"Save", save, {"There was a problem writing the file m.tsm: File too large"}},
      {"Save As",
       saveAs,
       {"The file copy.tsm already exists. Overwrite?",
        "There was a problem writing the file copy.tsm: File too large"}},
      {"the question at File > New",
       confirm,
       {"The contents of the model file m.tsm has been changed. Do you want to save the file?",
        "There was a problem writing file. Do you want to proceed?\nm.tsm: File too large"}},
  };
  common::test::ForEachFullDiskSeed(3, [&](uint64_t seed) {
    std::mt19937_64 rng(seed);
    for (const auto& c : cases) {
      const uint64_t limit = rng() % earlier.size();
      w.Workbench().Modified = true;
      f.prompt.shown.clear();
      EXPECT_TRUE(common::test::WriteOnFullDisk(limit, c.action));
      EXPECT_EQ(f.prompt.Texts(), c.texts)
          << c.name << ", seed " << seed << ", disk full at byte " << limit;
      EXPECT_TRUE(w.Workbench().Modified) << c.name << ", seed " << seed;
      EXPECT_EQ(w.Workbench().CurrentFileName, model) << c.name << ", seed " << seed;
      EXPECT_TRUE(ReadText(model) == earlier) << c.name << ", seed " << seed;
      EXPECT_TRUE(ReadText(copy) == earlier + "a copy") << c.name << ", seed " << seed;
      EXPECT_EQ(Files("models"), files) << c.name << ", seed " << seed;
    }
    return HasFailure();
  });
}

// A settings file that cannot be written is reported once at exit; the link
// manager's own write of its place does not end the program first.
TEST_F(SavingTest, UnwritableSettingsAreReportedAtExit) {
  const std::string blocked = Path("gone/tesmira.INI");
  {
    TTesmiraWindows windows(f.prompt, f.chooser, QString::fromStdString(blocked), {});
    windows.main.show();
    windows.main.NewModelOfType(TModelKind::Formula);
    windows.main.ManageLinksClick();
    ASSERT_TRUE(windows.link.isVisible());
    f.prompt.shown.clear();
  }
  EXPECT_EQ(f.prompt.Texts(),
            std::vector<std::string>{
                "The settings could not be saved: there was a problem writing the file " + blocked +
                ": No such file or directory"});
}

// The settings written at exit on a disk that fills at a random byte of the
// file: the failure is said with its cause, and the earlier settings stay
// byte for byte with nothing beside them. TESMIRA_FULL_DISK_SEED and
// TESMIRA_FULL_DISK_PRINTS set the first seed and how many exits run.
TEST_F(SavingTest, SettingsOnAFullDiskKeepTheEarlierFile) {
  const std::string ini = Path("stored/tesmira.INI");
  const auto exit = [&] {
    TTesmiraWindows windows(f.prompt, f.chooser, QString::fromStdString(ini), {});
    windows.main.show();
  };
  exit();
  const std::string earlier = ReadText(ini);
  ASSERT_GT(earlier.size(), 100u);
  common::test::ForEachFullDiskByte(3, earlier.size(), [&](uint64_t seed, uint64_t limit) {
    f.prompt.shown.clear();
    EXPECT_TRUE(common::test::WriteOnFullDisk(limit, exit));
    EXPECT_EQ(f.prompt.Texts(),
              std::vector<std::string>{
                  "The settings could not be saved: there was a problem writing the file " + ini +
                  ": File too large"})
        << "seed " << seed << ", disk full at byte " << limit;
    EXPECT_TRUE(ReadText(ini) == earlier) << "seed " << seed;
    EXPECT_EQ(Files("stored"), std::vector<std::string>{"tesmira.INI"}) << "seed " << seed;
    return HasFailure();
  });
}

}  // namespace
}  // namespace tesmira::wb::test
