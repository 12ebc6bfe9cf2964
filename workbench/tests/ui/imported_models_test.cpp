// Models made from a sample file and from legacy (DOS) model files, as a
// user makes them: the command line, Batch, Open, Import and Convert, then
// Save, Open and Run, with the written samples checked against the source.
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <sstream>

#include "formula_frame.h"
#include "list_editing.h"
#include "run_commands.h"
#include "simulation_dialog.h"
#include "window_fixture.h"

namespace tesmira::wb::test {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

// The rows of a comma-separated sample file, by column name.
struct SaeFile {
  Strings names;
  std::vector<std::vector<double>> rows;
  explicit SaeFile(const std::string& text) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty()) continue;
      std::istringstream fields(line);
      std::string field;
      std::vector<double> row;
      while (std::getline(fields, field, ',')) {
        while (!field.empty() && field.front() == ' ') field.erase(0, 1);
        if (!header)
          names.push_back(field);
        else
          row.push_back(std::stod(field));
      }
      if (header) rows.push_back(row);
      header = true;
    }
  }
  double At(std::size_t row, const std::string& name) const {
    for (std::size_t k = 0; k < names.size(); ++k)
      if (names[k] == name) return rows[row][k];
    ADD_FAILURE() << "no column " << name << " in " << ::testing::PrintToString(names);
    return NAN;
  }
  bool header = false;  // the names' line has been read
};

// Six-byte reals of the old files.
using Real48 = std::array<uint8_t, 6>;
constexpr Real48 kZero = {0, 0, 0, 0, 0, 0};
constexpr Real48 kHalf = {0x80, 0, 0, 0, 0, 0};
constexpr Real48 kOne = {0x81, 0, 0, 0, 0, 0};
constexpr Real48 kTwo = {0x82, 0, 0, 0, 0, 0};

void PutShort(std::string& rec, std::size_t offset, const std::string& text) {
  rec[offset] = static_cast<char>(text.size());
  rec.replace(offset + 1, text.size(), text);
}
void PutReal(std::string& rec, std::size_t offset, const Real48& r) {
  rec.replace(offset, 6, reinterpret_cast<const char*>(r.data()), 6);
}
// A ".RAN" record: Uniform (code 1) on [p1, p2].
std::string UniformRecord(const std::string& name, const Real48& p1, const Real48& p2) {
  std::string rec(138, '\0');
  PutShort(rec, 1, name);
  rec[12] = 1;
  PutReal(rec, 13, p1);
  PutReal(rec, 19, p2);
  return rec;
}
std::string FormulaRecord(const std::string& text) {
  std::string rec(256, '\0');
  PutShort(rec, 0, text);
  return rec;
}
std::string NodeRecord(const std::string& name, const std::string& parent, const Real48& corr,
                       const std::vector<int16_t>& children) {
  std::string rec(875, '\0');
  PutShort(rec, 0, "MODEL");
  PutShort(rec, 10, name);
  PutShort(rec, 652, parent);
  PutReal(rec, 663, corr);
  rec[669] = static_cast<char>(children.size());
  for (std::size_t k = 0; k < children.size(); ++k)
    std::memcpy(rec.data() + 671 + 2 * k, &children[k], 2);
  return rec;
}

class ImportedModelsTest : public WindowTest {
 protected:
  // A sample-file variable keeps its file's path in 126 letters: the
  // folder is short whatever TMPDIR is.
  ImportedModelsTest() { shortFolder_ = true; }
  // The source: inputs x in [1,2], y in [10,20], z in [100,200] and an
  // output o, each value exact in the five digits the run writes.
  static constexpr int kRows = 60;
  std::string WriteSource(const std::string& name) {
    std::ostringstream out;
    out << "3  ; Number of input variables (array of names goes next)\r\nx\r\ny\r\nz\r\n"
        << "1  ; Number of output variables (array of names goes next)\r\no\r\n"
        << kRows << "  ; Number of samples\r\n";
    for (int i = 0; i < kRows; ++i) {
      const std::array<double, 4> row = {1 + (i % 40) / 40.0, 20 - (i % 8) * 1.25,
                                         100 + (i * 7 % 40) * 2.5, 1000.0 + i};
      source.push_back(row);
      for (double v : row) out << v << "\r\n";
    }
    const std::string path = Path(name);
    WriteText(path, out.str());
    return path;
  }
  // Types the formula into the formula panel's editor as a user does.
  void TypeFormula(TFrmTesmiraMain& w, const QString& text) {
    w.ChangePanel(TPanel::Formulas);
    w.TestWidgets().listFor->selectRow(0);
    TFormula& fr = *w.findChild<TFormula*>("FormulaFrame");
    fr.TestWidgets().richFormula->setFocus();
    fr.TestWidgets().richFormula->selectAll();
    QTest::keyClicks(fr.TestWidgets().richFormula, text);
    QTest::keyClick(fr.TestWidgets().richFormula, Qt::Key_Return);
  }
  // Runs the open model through Run > Simulate; the status text.
  std::string Run(TFrmTesmiraMain& w) {
    auto* run = w.findChild<TRunCommands*>();
    TFrmSimulation* d = SimulateThroughTheDialog(*run, 1);
    if (d == nullptr) return "no dialog";
    return d->labStat->toolTip().toStdString();
  }
  // Every row of the written sample file holds the source's values in the
  // variables' columns (name -> source column, 1-based) and their sum in
  // the formula's.
  void ExpectRows(const std::string& sae, const std::vector<std::pair<std::string, int>>& columns,
                  const std::string& formula, const Strings& summed) {
    SaeFile file(ReadText(sae));
    ASSERT_EQ(file.rows.size(), static_cast<std::size_t>(kRows)) << sae;
    for (std::size_t i = 0; i < file.rows.size(); ++i) {
      double sum = 0;
      for (const auto& [name, column] : columns) {
        const double expected = source[i][static_cast<std::size_t>(column - 1)];
        EXPECT_EQ(file.At(i, name), expected) << name << " row " << i;
        if (std::find(summed.begin(), summed.end(), name) != summed.end()) sum += expected;
      }
      EXPECT_NEAR(file.At(i, formula), sum, 1e-4 * sum) << "row " << i;
    }
  }
  // The caption names the model file and its kind, and the commands are
  // enabled (Save while there is something to save).
  void ExpectWorkingWindow(TFrmTesmiraMain& w, const std::string& fileName, bool unsaved) {
    w.FileMenuClick();
    const TMainWidgets& ww = w.TestWidgets();
    EXPECT_TRUE(w.windowTitle().contains(QString::fromStdString(fileName + " [Input]")))
        << w.windowTitle().toStdString();
    EXPECT_EQ(ww.mitSave->isEnabled(), unsaved);
    EXPECT_EQ(ww.toolSave->isEnabled(), unsaved);
    EXPECT_TRUE(ww.mitSaveAs->isEnabled());
    EXPECT_TRUE(ww.mnuEdit->isEnabled());
    EXPECT_TRUE(ww.mnuRun->isEnabled());
    EXPECT_TRUE(ww.mnuReport->isEnabled());
    EXPECT_TRUE(ww.toolVar->isEnabled() && ww.toolFun->isEnabled() && ww.toolDep->isEnabled());
  }
  // The recent-file entries, each of which must exist.
  Strings Recent(TFrmTesmiraMain& w) {
    Strings names;
    for (QAction* a : w.TestWidgets().MRU)
      if (a->isVisible()) {
        names.push_back(a->toolTip().toStdString());
        EXPECT_TRUE(fs::exists(names.back())) << names.back();
      }
    return names;
  }

  std::vector<std::array<double, 4>> source;
};

// "tesmira -import_sam_file_for_udf src.SAM", a formula typed, Save, Open,
// Run: every variable reads its own column on every row.
TEST_F(ImportedModelsTest, TheCommandLinesSampleModelReadsEachColumn) {
  const std::string sam = WriteSource("src.SAM");
  auto& w = Open({"-import_sam_file_for_udf", QString::fromStdString(sam)});
  w.show();
  QApplication::processEvents();
  ASSERT_EQ(Names(w.TestWidgets().listVar), (Strings{"x", "y", "z", "o"}));
  TypeFormula(w, "x+y+z");
  f.chooser.saveAnswers = {Path("m.tsm")};
  w.TestWidgets().toolSave->trigger();
  ASSERT_TRUE(fs::exists(Path("m.tsm")));

  // Opened again, the saved model runs on the source's rows.
  w.TestWidgets().mitNew->trigger();
  f.chooser.openAnswers = {{Path("m.tsm")}};
  w.TestWidgets().mitOpen->trigger();
  ASSERT_EQ(w.Workbench().CurrentFileName, Path("m.tsm"));
  const std::string status = Run(w);
  EXPECT_EQ(status.rfind("Simulation FINISHED!", 0), 0u) << status;
  // The run writes the samples file the dialog names, the model's.
  ExpectRows(Path("m.sae"), {{"x", 1}, {"y", 2}, {"z", 3}, {"o", 4}}, "f1", {"x", "y", "z"});
}

// Batch > "Create From Sample File..." without the first column: y and z
// still read their own columns.
TEST_F(ImportedModelsTest, BatchWithoutTheFirstColumnReadsTheRightOnes) {
  const std::string sam = WriteSource("src.sam");
  auto& w = Open();
  w.show();
  w.NewModelOfType(TModelKind::Formula);
  w.ChangePanel(TPanel::Variables);
  TListEditing& e = *w.findChild<TListEditing*>();
  e.SampleSelectionDialog = [](const std::vector<std::string>&, std::vector<char>& checked) {
    checked = {0, 1, 1, 0};
    return true;
  };
  f.chooser.openAnswers = {{sam}};
  emit e.TestWidgets().butBatch[0]->menu()->aboutToShow();
  e.TestWidgets().mitCreateFromSampleFile->trigger();
  ASSERT_EQ(Names(w.TestWidgets().listVar), (Strings{"y", "z"}));
  TypeFormula(w, "y+z");
  f.chooser.saveAnswers = {Path("b.tsm")};
  w.TestWidgets().mitSaveAs->trigger();
  ASSERT_TRUE(fs::exists(Path("b.tsm")));
  const std::string status = Run(w);
  EXPECT_EQ(status.rfind("Simulation FINISHED!", 0), 0u) << status;
  ExpectRows(Path("b.sae"), {{"y", 2}, {"z", 3}}, "f1", {"y", "z"});
}

class LegacyModelTest : public ImportedModelsTest {
 protected:
  void SetUp() override {
    ImportedModelsTest::SetUp();
    // b depends on a; s = a + b.
    dep = NodeRecord("a", "", kZero, {2}) + NodeRecord("b", "a", kHalf, {});
    fml = FormulaRecord("header") + FormulaRecord(":s:a+b") + FormulaRecord("MODEL");
    ran = UniformRecord("a", kZero, kOne) + UniformRecord("b", kOne, kTwo);
    WriteText(Path("MODEL.DEP"), dep);
    WriteText(Path("MODEL.FML"), fml);
    WriteText(Path("MODEL.RAN"), ran);
  }
  // The legacy files are as they were written.
  void ExpectLegacyFilesUntouched() {
    EXPECT_EQ(ReadText(Path("MODEL.DEP")), dep);
    EXPECT_EQ(ReadText(Path("MODEL.FML")), fml);
    EXPECT_EQ(ReadText(Path("MODEL.RAN")), ran);
  }
  std::string dep, fml, ran;
};

// File > Open, the command line and File > "Import DOS Tesmira File..." of
// MODEL.DEP each give a working window: Save writes MODEL.tsm (the legacy
// files untouched), and the saved model opens and runs.
TEST_F(LegacyModelTest, ALegacyModelOpensToAWorkingWindow) {
  const std::string legacy = Path("MODEL.DEP");
  for (const char* how : {"open", "command line", "import"}) {
    SCOPED_TRACE(how);
    fs::remove(Path("MODEL.tsm"));
    fs::remove(Path("part.tsm"));
    fs::remove(settings.toStdString());  // each way starts with no recent files
    TFrmTesmiraMain* shown = nullptr;
    if (std::string(how) == "command line") {
      shown = &Open({QString::fromStdString(legacy)});
      shown->show();
      QApplication::processEvents();
    } else {
      shown = &Open();
      shown->show();
      f.chooser.openAnswers = {{legacy}};
      (std::string(how) == "open" ? shown->TestWidgets().mitOpen
                                  : shown->TestWidgets().mitImportDOS)
          ->trigger();
    }
    TFrmTesmiraMain& w = *shown;
    EXPECT_EQ(Names(w.TestWidgets().listVar), (Strings{"a", "b"}));
    EXPECT_EQ(w.Workbench().CurrentFileName, Path("MODEL.tsm"));
    ExpectWorkingWindow(w, "MODEL.tsm", true);
    EXPECT_EQ(Recent(w).front(), legacy);
    EXPECT_TRUE(f.prompt.shown.empty()) << f.prompt.Texts().front();

    // Extracting a part leaves the model what it was.
    w.TestWidgets().listVar->selectRow(0);
    f.chooser.saveAnswers = {Path("part.tsm")};
    w.ExtractClick(true);
    ASSERT_TRUE(fs::exists(Path("part.tsm")));
    w.UpdateView(ViewCaption);
    ExpectWorkingWindow(w, "MODEL.tsm", true);

    w.TestWidgets().mitSave->trigger();
    ASSERT_TRUE(fs::exists(Path("MODEL.tsm")));
    ExpectLegacyFilesUntouched();
    EXPECT_FALSE(w.Workbench().Modified);
    EXPECT_EQ(Recent(w).front(), Path("MODEL.tsm"));
    ExpectWorkingWindow(w, "MODEL.tsm", false);

    const std::string status = Run(w);
    EXPECT_EQ(status.rfind("Simulation FINISHED!", 0), 0u) << status;
    SaeFile sae(ReadText(Path("MODEL.sae")));
    ASSERT_EQ(sae.rows.size(), 1000u);
    for (std::size_t i = 0; i < sae.rows.size(); ++i) {
      EXPECT_TRUE(sae.At(i, "a") >= 0 && sae.At(i, "a") <= 1);
      EXPECT_TRUE(sae.At(i, "b") >= 1 && sae.At(i, "b") <= 2);
      EXPECT_NEAR(sae.At(i, "s"), sae.At(i, "a") + sae.At(i, "b"), 1e-3);
    }
    win.reset();
    Init_data();
  }
}

// File > "Convert DOS Tesmira File..." writes MODEL.tsm beside the legacy
// files, which stay as they were; the converted model opens.
TEST_F(LegacyModelTest, ConvertWritesTheModelFile) {
  auto& w = Open();
  w.show();
  f.chooser.openAnswers = {{Path("MODEL.DEP")}};
  w.TestWidgets().mitConvertDOS->trigger();
  ASSERT_TRUE(fs::exists(Path("MODEL.tsm")));
  ExpectLegacyFilesUntouched();
  f.chooser.openAnswers = {{Path("MODEL.tsm")}};
  w.TestWidgets().mitOpen->trigger();
  EXPECT_EQ(Names(w.TestWidgets().listVar), (Strings{"a", "b"}));
  EXPECT_EQ(Names(w.TestWidgets().listFor), (Strings{"s"}));
  ExpectWorkingWindow(w, "MODEL.tsm", false);
}

// A damaged legacy model opens with what was read, and one message says
// which file was damaged, what was left and which names were changed.
TEST_F(LegacyModelTest, DamageAndChangedNamesAreSaid) {
  WriteText(Path("MODEL.RAN"), UniformRecord("a", kZero, kOne) + UniformRecord("b", kOne, kTwo) +
                                   UniformRecord("c\a", kZero, kTwo) +
                                   UniformRecord("d", kZero, kTwo).substr(0, 100));
  auto& w = Open();
  w.show();
  f.chooser.openAnswers = {{Path("MODEL.DEP")}};
  w.TestWidgets().mitImportDOS->trigger();
  EXPECT_EQ(Names(w.TestWidgets().listVar), (Strings{"a", "b", "c_"}));
  EXPECT_EQ(f.prompt.Texts(),
            (Strings{"The file MODEL.RAN is damaged: record 4 is cut short; 3 variables read, 1 "
                     "record from there on not taken.\n\nThese names were changed on the way "
                     "in:\n  \"c^G\" became \"c_\""}));
  ExpectWorkingWindow(w, "MODEL.tsm", true);
}

// A record whose distribution no type can be (a byte gone bad in a bound's
// exponent, or in the distribution code) arrives as the file has it, and
// the import's message names it.
TEST_F(LegacyModelTest, ImpossibleDistributionsAreKeptAndSaid) {
  constexpr Real48 kHuge = {0xFF, 0, 0, 0, 0, 0};  // 2^126
  constexpr Real48 kFour = {0x83, 0, 0, 0, 0, 0};
  std::string unknown = UniformRecord("c", kZero, kOne);
  unknown[12] = static_cast<char>(200);
  WriteText(Path("MODEL.RAN"),
            UniformRecord("a", kZero, kOne) + UniformRecord("b", kHuge, kFour) + unknown);
  auto& w = Open();
  w.show();
  f.chooser.openAnswers = {{Path("MODEL.DEP")}};
  w.TestWidgets().mitImportDOS->trigger();
  EXPECT_EQ(Names(w.TestWidgets().listVar), (Strings{"a", "b", "c"}));
  EXPECT_EQ(f.prompt.Texts(),
            (Strings{"The file MODEL.RAN is damaged: record 2 (variable b) is a Uniform whose "
                     "bounds cross (a 8.50706e+37, b 4); taken as it stands.\n"
                     "The file MODEL.RAN is damaged: record 3 (variable c) has the distribution "
                     "code 200, which names none; taken without a distribution."}));
  const TExtendedRandomVariable* b = Fetch_extended_random_variable(0, "b");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->distribution.distType, DistUniform);
  const double lower = b->distribution.u.params[0], upper = b->distribution.u.params[1];
  EXPECT_EQ(lower, std::ldexp(1.0, 126));
  EXPECT_EQ(upper, 4.0);
}

}  // namespace
}  // namespace tesmira::wb::test
