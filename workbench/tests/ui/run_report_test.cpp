// The Run and Report commands on the main window: menus, toolbar, shortcuts,
// the report dialog with its format and font dialogs, and printing.
#include <sys/resource.h>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFrame>
#include <QTextTable>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "dependence_panel.h"
#include "font_dialog.h"
#include "format_dialog.h"
#include "full_disk.h"
#include "ini_file.h"
#include "printed_file.h"
#include "report_dialog.h"
#include "report_printer.h"
#include "run_commands.h"
#include "simulation_dialog.h"
#include "tesmira/simulation.h"
#include "utilities.h"
#include "window_fixture.h"

namespace tesmira::wb::test {
namespace {

// Records what the run commands ask of the system and launches nothing. StartProgram reports
// success for each call, OpenDocument reports failure for each call, and FindExecutable finds no
// program. Tests read `opened` to learn which document a report tried to show, and to check the
// prompt that follows a refused open.
struct FakeStarter : IProgramStarter {
  // Each StartProgram call's program and its arguments, in call order.
  std::vector<std::pair<std::string, std::vector<std::string>>> started;
  bool StartProgram(const std::string& program, const std::vector<std::string>& args) override {
    started.emplace_back(program, args);
    return true;
  }
  // Each path OpenDocument was asked to open, in call order; the office-report test expects
  // exactly one entry, the generated document.
  std::vector<std::string> opened;
  bool OpenDocument(const std::string& path) override {
    opened.push_back(path);
    return false;  // no application for the format
  }
  // The empty string is the answer for every program name asked about.
  std::string FindExecutable(const std::string&) override { return ""; }
};

// Depth-first search by exact action text, mnemonic ampersands included (so "&Tesplore", not
// "Tesplore"). It returns the first match in menu order, checking a submenu's own action before
// its children, and nullptr when nothing matches.
QAction* Find(QMenu* menu, const QString& text) {
  for (QAction* a : menu->actions()) {
    if (a->text() == text) return a;
    if (a->menu())
      if (QAction* inner = Find(a->menu(), text)) return inner;
  }
  return nullptr;
}

// Counts the pages of a PDF by scanning its raw bytes for page dictionaries. A missing or
// unreadable file gives an empty string and so 0 pages.
int PdfPages(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  const std::string pdf = s.str();
  int pages = 0;
  // "/Type /Pages" (12 characters) shares its first 11 with "/Type /Page", so page-tree nodes are
  // skipped by comparing 12 characters. For example "/Type /Pages … /Type /Page … /Type /Page"
  // counts 2. Searching again from at + 1 finds each occurrence exactly once.
  for (std::size_t at = pdf.find("/Type /Page"); at != std::string::npos;
       at = pdf.find("/Type /Page", at + 1))
    if (pdf.compare(at, 12, "/Type /Pages") != 0) ++pages;
  return pages;
}

// A main window with a model open, with its run commands wired to fakes that count dialogs and
// print to a PDF file. Each test calls OpenModel first: `run` and `starter` are null until then.
class RunReportTest : public WindowTest {
 protected:
  // Writes the model, opens it in a fresh window, then replaces the program starter, the modal
  // simulation and report dialogs, the document conversion and the printer choice. The hooks are
  // set after the file is open, so opening never reaches them.
  TFrmTesmiraMain& OpenModel(const std::string& name = "m.tsm",
                             const std::vector<std::string>& variables = {"a", "b", "c"},
                             const std::vector<std::pair<std::string, std::string>>& formulas = {
                                 {"f", "a+b"}, {"g", "b*c"}}) {
    const std::string file = WriteModel(name, variables, formulas);
    auto& w = Open();
    w.OpenGivenFile(file);
    run = w.findChild<TRunCommands*>();
    // The fake goes to run->Starter, which owns it from then on; the raw pointer is kept only to
    // read what it recorded, and is valid while the window's run commands live.
    starter = new FakeStarter;
    run->Starter.reset(starter);
    // The simulation dialog is never shown modally: each request only counts and answers 1, so
    // `simulations` tells how often a run reached the dialog.
    run->ExecSimulation = [this](TFrmSimulation&) {
      ++simulations;
      return 1;
    };
    // The report dialog likewise only counts its showings and answers 0.
    run->ExecReport = [this](TFrmReport&) {
      ++reports;
      return 0;
    };
    // No word processor: the RTF file is the office document.
    run->ConvertDocument = [](const std::string& rtf, const TConversionRun&) { return rtf; };
    // Each print counts one dialog and sends PDF output to out.pdf, accepting as a user would.
    // PdfPages can then check how many pages were printed.
    run->ChoosePrinter = [this](QPrinter& p) {
      ++printDialogs;
      p.setOutputFormat(QPrinter::PdfFormat);
      p.setOutputFileName(QString::fromStdString(Path("out.pdf")));
      return true;
    };
    return w;
  }
  void RunModel() { RunModelOnce(); }
  TWorkbench& wb_() { return win->Workbench(); }
  // The rich-text report generated into the panel, as the panel shows it.
  QTextEdit* RichReport(TFrmTesmiraMain& w) {
    // Selects rich text in a freshly prepared report dialog and generates. processEvents lets the
    // panel take in and lay out the new document before it is returned.
    TFrmReport& d = run->ReportDialog();
    d.PrepareReportDialog();
    d.radRtf->setChecked(true);
    d.GenerateClick();
    QCoreApplication::processEvents();
    return w.TestWidgets().richReport;
  }
  // A two-page report in the panel, rich text as generated or plain text,
  // with the panel shown.
  void ShowTwoPageReport(TFrmTesmiraMain& w, bool rich) {
    // The plain branch writes two pages split by the form feed "\f" with non-ASCII text on the
    // second, and tags the panel as plain text. Both branches then show the report panel, which
    // File > Print needs to be enabled.
    if (rich) {
      RichReport(w);
    } else {
      w.TestWidgets().richReport->setPlainText("page 1\n\fpage 2 \xc3\xa9t\xc3\xa9");
      w.TestWidgets().richReport->Show(TReportTag::PlainText);
    }
    w.ChangePanel(TPanel::Report);
  }
  // The report dialog after a plain-text report into the panel.
  TFrmReport& PlainReport() {
    // As RichReport with the plain-text format, without processing events; it returns the dialog
    // so a test can call GenerateClick again.
    TFrmReport& d = run->ReportDialog();
    d.PrepareReportDialog();
    d.radPlain->setChecked(true);
    d.GenerateClick();
    return d;
  }

  TRunCommands* run = nullptr;
  FakeStarter* starter = nullptr;
  // Calls made to the ExecSimulation, ExecReport and ChoosePrinter hooks since OpenModel.
  int simulations = 0, reports = 0, printDialogs = 0;
};

TEST_F(RunReportTest, EveryCommandIsReachableWithItsShortcut) {
  auto& w = OpenModel();
  w.show();
  EXPECT_EQ(run->TestWidgets().mitSimulate->shortcut(), QKeySequence(Qt::Key_F12));
  // F12's menu item runs the simulation command: the first counted dialog.
  run->TestWidgets().mitSimulate->trigger();
  EXPECT_EQ(simulations, 1);
  run->TestWidgets().mitModelRun->trigger();
  w.TestWidgets().toolRun->trigger();
  // The Model menu's run item and the toolbar's Run reach the same dialog, one each: 1 + 2 = 3.
  EXPECT_EQ(simulations, 3);
  EXPECT_EQ(w.TestWidgets().toolRun->objectName(), "toolRun");
  EXPECT_TRUE(w.TestWidgets().tbMain->actions().contains(w.TestWidgets().toolRun));
  EXPECT_TRUE(w.TestWidgets().tbMain->actions().contains(w.TestWidgets().toolRep));

  // Report commands follow ReportAvailable and the visible panel.
  w.TestWidgets().mnuReport->aboutToShow();
  // Enabled states are refreshed by the menu's aboutToShow, so each check follows it. Before a run
  // ReportAvailable is false: generating and the toolbar's report are off.
  EXPECT_FALSE(run->TestWidgets().mitReportGen->isEnabled());
  EXPECT_FALSE(w.TestWidgets().toolRep->isEnabled());
  RunModel();
  w.TestWidgets().mnuReport->aboutToShow();
  EXPECT_TRUE(run->TestWidgets().mitReportGen->isEnabled());
  EXPECT_TRUE(run->TestWidgets().mitReportView->isEnabled());
  // Printing the report needs the report panel shown, and it is not yet.
  EXPECT_FALSE(run->TestWidgets().mitReportPrint->isEnabled());
  run->TestWidgets().mitReportGen->trigger();
  EXPECT_EQ(reports, 1);
  // File > Print... prints the report: only while it is shown.
  w.TestWidgets().mnuFile->aboutToShow();
  EXPECT_FALSE(run->TestWidgets().mitFilePrint->isEnabled());
  // The toolbar's report button switches to the report panel, which enables File > Print.
  w.TestWidgets().toolRep->trigger();
  EXPECT_EQ(w.VisiblePanel(), TPanel::Report);
  EXPECT_TRUE(run->TestWidgets().mitFilePrint->isEnabled());
  w.ChangePanel(TPanel::Variables);
  EXPECT_FALSE(run->TestWidgets().mitFilePrint->isEnabled());
  // Leaving the panel and pressing the button again shows it again and leaves the button pressed.
  w.TestWidgets().toolRep->trigger();
  EXPECT_TRUE(w.TestWidgets().toolRep->isChecked());  // pressed while the report is shown
  w.TestWidgets().mnuReport->aboutToShow();
  EXPECT_TRUE(run->TestWidgets().mitReportPrint->isEnabled());
  EXPECT_TRUE(run->TestWidgets().mitReportSaveAs->isEnabled());

  // Two form feeds split the plain text into three pages, so the PDF from Ctrl+P must have 3.
  w.TestWidgets().richReport->setPlainText("page 1\n\fpage 2\n\fpage 3");
  w.TestWidgets().richReport->Show(TReportTag::PlainText);
  EXPECT_EQ(run->TestWidgets().mitFilePrint->shortcut(), QKeySequence("Ctrl+P"));
  run->TestWidgets().mitFilePrint->trigger();
  EXPECT_EQ(printDialogs, 1);
  EXPECT_EQ(PdfPages(Path("out.pdf")), 3);

  QStringList pop;
  for (QAction* a : run->TestWidgets().popRichReport->actions())
    if (!a->isSeparator()) pop << a->text();
  EXPECT_EQ(pop,
            QStringList({"Cut", "Copy", "Paste", "Delete", "Select All", "Word Wrap", "Print..."}));
  // The item is checkable: triggering a checked item unchecks it, so wrapping ends off.
  run->TestWidgets().mitRepWrap->setChecked(true);
  run->TestWidgets().mitRepWrap->trigger();  // toggles back off
  EXPECT_EQ(w.TestWidgets().richReport->lineWrapMode(), QTextEdit::NoWrap);

  // The Bayesian Belief Net item lies in a submenu of the Dependence menu, hence the recursive
  // Find.
  EXPECT_EQ(Find(w.TestWidgets().mnuDependence, "Bayesian Belief Net"),
            run->TestWidgets().mitNewBbn);
  EXPECT_NE(run->TestWidgets().mitExportBbn, nullptr);
  EXPECT_EQ(w.TestWidgets().mnuRun->actions().front(), run->TestWidgets().mitSimulate);
  EXPECT_NE(Find(w.TestWidgets().mnuRun, "&Tesplore"), nullptr);
  EXPECT_NE(Find(w.TestWidgets().mnuRun, "Tesvane"), nullptr);
}

// The fake dialog changes the first variable's description and reads the variable list's fourth
// column for that row. The list still shows the saved text, and after the command the description
// reads "before" again.
TEST_F(RunReportTest, VariableListShowsTheSavedDescriptionsDuringTheDialog) {
  auto& w = OpenModel();
  TExtendedRandomVariable* a = Fetch_extended_random_variable(0, "a");
  ASSERT_NE(a, nullptr);
  SetShortString(a->description, "before");
  std::string shown;
  run->ExecSimulation = [&](TFrmSimulation&) {
    SetShortString(a->description, "during");
    shown = w.TestWidgets().listVar->model()->index(0, 3).data().toString().toStdString();
    return 1;
  };
  w.ChangePanel(TPanel::Variables);
  run->TestWidgets().mitSimulate->trigger();
  EXPECT_EQ(shown, "before");
  EXPECT_EQ(ShortStringView(a->description), "before");
}

TEST_F(RunReportTest, ContentListGreysSubsectionsAndWarnsAboutAnEmptyModel) {
  OpenModel();
  RunModel();
  TFrmReport& d = run->ReportDialog();
  d.PrepareReportDialog();
  int data = -1;
  for (int i = 0; i < d.chkContent->count(); ++i)
    if (d.chkContent->item(i)->text().endsWith("Simulaton Data And Results")) data = i;
  ASSERT_GE(data, 0);
  EXPECT_EQ(d.chkContent->item(data)->text().toStdString(), "  5. Simulaton Data And Results");
  // Unchecking the section renames it and greys every later item: each gets the "    ... " prefix
  // and loses ItemIsEnabled.
  d.chkContent->item(data)->setCheckState(Qt::Unchecked);
  EXPECT_EQ(d.chkContent->item(data)->text().toStdString(), "  ... Simulaton Data And Results");
  for (int i = data + 1; i < d.chkContent->count(); ++i) {
    EXPECT_EQ(d.chkContent->item(i)->text().indexOf("    ... "), 0)
        << d.chkContent->item(i)->text().toStdString();
    EXPECT_FALSE(d.chkContent->item(i)->flags() & Qt::ItemIsEnabled);
  }
  EXPECT_GE(d.chkContent->count() - data - 1, 4);  // the user quantiles come with their run
  EXPECT_FALSE(run->Sections.IsSectionVisible(11, true));
  // With its section off, the sample list is disabled but still holds its five entries.
  EXPECT_FALSE(d.listSelSamp->isEnabled());
  EXPECT_EQ(d.listSelSamp->count(), 5);

  // An output file without its model: the warning names the model file.
  Init_data();
  wb_().CurrentFileName = Path("m.tso");
  d.PrepareReportDialog();
  EXPECT_EQ(d.labWarning->text().toStdString(),
            "Part of the report sections is unavaliable because the input model file was not "
            "found.\nInput filename:\n" +
                Path("m.tsm"));
}

// The ini object lives only in this block, so its writing is over before OpenModel reads the
// settings.
TEST_F(RunReportTest, StoredPlainTextFormatSurvivesTheDialog) {
  {
    common::TIniFile ini(settings.toStdString());
    ini.WriteInteger("Report", "Format", 0);
  }
  OpenModel();
  // Format 0 is the plain-text format: it selects radPlain, while choosing radRtf writes 1 at
  // once.
  EXPECT_EQ(run->Sections.Format, 0);
  TFrmReport& d = run->ReportDialog();
  d.PrepareReportDialog();
  EXPECT_TRUE(d.radPlain->isChecked());
  EXPECT_EQ(run->Sections.Format, 0);
  EXPECT_EQ(d.radWord->text().toStdString(), "Office document (req. word processor)");
  d.radRtf->setChecked(true);
  EXPECT_EQ(run->Sections.Format, 1);
}

// The correlation matrix's Rows and Cols lists show their names whole,
// without scrolling sideways.
TEST_F(RunReportTest, SampleListsShowTheirNamesWhole) {
  // Three variables and one formula give the four names each correlation list must hold, one of 32
  // characters.
  const std::string file =
      WriteModel("long.tsm", {"leadtime_a", "leadtime_b", "a_name_of_thirty_two_characters"},
                 {{"lead_total", "leadtime_a+leadtime_b"}});
  auto& w = Open();
  w.OpenGivenFile(file);
  run = w.findChild<TRunCommands*>();
  RunModel();
  TFrmReport& d = run->ReportDialog();
  d.PrepareReportDialog();
  // Showing the dialog and processing events lays the lists out, so item rectangles and scroll-bar
  // visibility are real.
  d.show();
  QApplication::processEvents();
  for (QListWidget* list : {d.listSelSamp, d.listSelSamp2}) {
    ASSERT_EQ(list->count(), 4);
    EXPECT_FALSE(list->horizontalScrollBar()->isVisible()) << list->objectName().toStdString();
    for (int i = 0; i < list->count(); ++i) {
      const QRect r = list->visualItemRect(list->item(i));
      const int text = list->fontMetrics().horizontalAdvance(list->item(i)->text());
      EXPECT_GE(r.width(), text) << list->item(i)->text().toStdString();
      // Each item's rectangle must be as wide as its text and end inside the viewport.
      EXPECT_LE(r.right(), list->viewport()->width()) << list->item(i)->text().toStdString();
    }
  }
}

TEST_F(RunReportTest, FormatListAndFormatDialog) {
  OpenModel();
  RunModel();
  TFrmReport& d = run->ReportDialog();
  TRepSections& s = run->Sections;
  {
    // AddSection answers an index into Entries; the block limits the reference, which
    // PrepareReportDialog may leave pointing at a moved entry.
    TRepSectionSetting& e = s.Entries[static_cast<std::size_t>(s.AddSection(18))];
    e.format = 1;
    e.width = 12;
    e.precision = 4;
  }
  d.PrepareReportDialog();  // may add entries: look the section up afterwards
  TRepSectionSetting& entry = s.Entries[static_cast<std::size_t>(s.IndexOfSection(18))];
  ASSERT_EQ(d.listFormat->topLevelItemCount(), 1);
  EXPECT_EQ(d.listFormat->topLevelItem(0)->text(0).toStdString(),
            "Product Moment Correlation Matrix");
  // The entry's format 1, width 12 and precision 4 read back as "fixed, w:12, p:4".
  EXPECT_EQ(d.listFormat->topLevelItem(0)->text(1).toStdString(), "fixed, w:12, p:4");

  std::vector<int> previews;
  // Records each section the format dialog asks to preview, without rendering anything.
  d.Preview = [&](TReportFormat, int section, QTextEdit*) { previews.push_back(section); };
  // The format dialog writes the entry as its controls change. Choosing index 0 sets width 5,
  // precision 2 and the table default format; cancelling must put the earlier values back.
  d.ExecFormat = [&](TFrmFormat& f) {
    EXPECT_EQ(f.cbxFormat->itemText(0).toStdString(), "Table Default (Scientific)");
    EXPECT_TRUE(QFontInfo(f.richPreview->font()).fixedPitch());  // plain-text columns line up
    f.chkPreview->setChecked(true);
    const std::size_t before = previews.size();
    f.cbxFormat->setCurrentIndex(0);
    EXPECT_EQ(f.edWidth->value(), 5);
    EXPECT_EQ(f.edPrecision->value(), 2);
    EXPECT_EQ(entry.format, FormatTableDefault);
    f.cbxFormat->setCurrentIndex(3);
    const std::size_t afterList = previews.size();
    f.edWidth->setValue(7);
    f.edWidth->setValue(8);
    // With previews on, each width change brings one preview: 7 then 8 gives two.
    EXPECT_EQ(previews.size(), afterList + 2);  // one preview per width change
    EXPECT_GT(afterList, before);
    EXPECT_EQ(entry.width, 8);
    f.CancelClick();
    return f.result();
  };
  d.listFormat->setCurrentItem(d.listFormat->topLevelItem(0));
  d.SetFormat();
  // The values from before the dialog: its changes are undone by Cancel.
  EXPECT_EQ(entry.format, 1);
  EXPECT_EQ(entry.width, 12);
  EXPECT_EQ(entry.precision, 4);
  ASSERT_FALSE(previews.empty());
  EXPECT_EQ(previews.back(), 18);
  EXPECT_EQ(d.listFormat->topLevelItem(0)->text(1).toStdString(), "fixed, w:12, p:4");
}

TEST_F(RunReportTest, LinedrawFontPreviewsTheSummaryTable) {
  OpenModel();
  RunModel();
  TFrmReport& d = run->ReportDialog();
  // Style fonts are ensured so the Linedraw style has a font entry for the list to show.
  run->Sections.EnsureStyleFonts();
  d.radRtf->setChecked(true);
  d.PrepareReportDialog();
  QTreeWidgetItem* linedraw = nullptr;
  for (int i = 0; i < d.listFont->topLevelItemCount(); ++i)
    if (d.listFont->topLevelItem(i)->text(0) == "Linedraw") linedraw = d.listFont->topLevelItem(i);
  ASSERT_NE(linedraw, nullptr);
  EXPECT_EQ(linedraw->text(1).toStdString(), "DejaVu Sans Mono, 9");
  d.listFont->setCurrentItem(linedraw);
  std::vector<int> previews;
  d.Preview = [&](TReportFormat format, int section, QTextEdit* pane) {
    EXPECT_EQ(format, TReportFormat::Rtf);
    EXPECT_NE(pane, nullptr);
    previews.push_back(section);
  };
  // The font dialog previews once and is rejected, so the stored font must stay as it was.
  d.ExecFont = [](TFontTsmDialog& f) {
    EXPECT_EQ(f.TsmLabel->text().toStdString(), "Preview: (click Apply to refresh)");
    f.PreviewFont();
    return static_cast<int>(QDialog::Rejected);
  };
  d.SetFont();
  // The single preview asked for in rich text is of section 4.
  EXPECT_EQ(previews, std::vector<int>{4});
  const int i = run->Sections.IndexOfSection(StyleLinedraw);
  EXPECT_EQ(run->Sections.Entries[static_cast<std::size_t>(i)].font->name, "DejaVu Sans Mono");
}

TEST_F(RunReportTest, GenerateWritesThePlainTextReportIntoThePanel) {
  auto& w = OpenModel();
  RunModel();
  TFrmReport& d = PlainReport();
  EXPECT_EQ(d.windowTitle().toStdString(), "Generate Report");
  EXPECT_EQ(w.TestWidgets().richReport->Tag(), TReportTag::PlainText);
  EXPECT_EQ(w.VisiblePanel(), TPanel::Report);
  EXPECT_TRUE(w.TestWidgets().richReport->toPlainText().contains("Summary Report"));
  EXPECT_FALSE(w.TestWidgets().richReport->isReadOnly());

  // A failing generation leaves the tag alone and still shows the panel.
  w.TestWidgets().richReport->Show(TReportTag::Rtf);
  // A generator that throws: its message reaches the user as a prompt, and the panel's earlier tag
  // and dialog title stay.
  d.Generate = [](TReportFormat) { throw std::runtime_error("no report data"); };
  d.GenerateClick();
  EXPECT_EQ(w.TestWidgets().richReport->Tag(), TReportTag::Rtf);
  EXPECT_EQ(f.prompt.Texts().back(), "no report data");
  EXPECT_EQ(d.windowTitle().toStdString(), "Generate Report");
}

TEST_F(RunReportTest, RichTextReportShowsItsTextAndPrints) {
  auto& w = OpenModel();
  RunModel();
  TFrmReport& d = run->ReportDialog();
  d.PrepareReportDialog();
  d.radRtf->setChecked(true);
  d.GenerateClick();
  EXPECT_EQ(w.TestWidgets().richReport->Tag(), TReportTag::Rtf);
  // The stored stream is RTF source, while the panel shows its text rather than the raw "{\rtf"
  // markup.
  ASSERT_EQ(w.TestWidgets().richReport->Stream().rfind("{\\rtf", 0), 0u);
  const QString text = w.TestWidgets().richReport->toPlainText();
  EXPECT_FALSE(text.startsWith("{\\rtf"));
  EXPECT_TRUE(text.contains("Summary Report"));
  EXPECT_TRUE(w.TestWidgets().richReport->isReadOnly());
  // The panel shows the document's headings in bold and its tables as tables.
  bool boldHeading = false;
  // The heading is bold if either the block's char format or its first fragment says so; the two
  // can differ for the same block.
  for (QTextBlock b = w.TestWidgets().richReport->document()->begin(); b.isValid(); b = b.next())
    if (b.text().trimmed() == "1. Summary Report")
      boldHeading =
          b.charFormat().fontWeight() == QFont::Bold ||
          (b.begin() != b.end() && b.begin().fragment().charFormat().fontWeight() == QFont::Bold);
  EXPECT_TRUE(boldHeading);
  int tables = 0;
  // Tables of the report appear as QTextTable frames directly under the root frame.
  for (QTextFrame* frame : w.TestWidgets().richReport->document()->rootFrame()->childFrames())
    tables += qobject_cast<QTextTable*>(frame) != nullptr;
  EXPECT_GT(tables, 0);
  QTextDocument doc;
  // Reading the stored RTF again into a separate document gives the same text.
  FillRtfDocument(w.TestWidgets().richReport->Stream(), doc);
  EXPECT_TRUE(doc.toPlainText().contains("Summary Report"));
  run->PrintClick(false);
  EXPECT_EQ(printDialogs, 1);
  EXPECT_GE(PdfPages(Path("out.pdf")), 1);
}

// File > Print to the system's printer where none is set up (as under the
// test's display) prints nothing and says so, with how to print to a PDF
// file instead, for the plain and the rich-text report.
TEST_F(RunReportTest, PrintingWithoutAPrinterSaysNothingWasPrinted) {
  // Only without configured printers does this test run: with one, the print would really go to
  // it.
  auto& w = OpenModel();
  RunModel();
  if (!QPrinterInfo::availablePrinterNames().isEmpty()) GTEST_SKIP() << "a printer is set up";
  // The printer is left as the dialog would leave it, so output goes to the system printer, which
  // does not exist here.
  run->ChoosePrinter = [this](QPrinter&) {
    ++printDialogs;
    return true;  // the system's printer as the dialog leaves it
  };
  for (bool rich : {false, true}) {
    SCOPED_TRACE(rich ? "rich text" : "plain text");
    ShowTwoPageReport(w, rich);
    f.prompt.shown.clear();
    run->TestWidgets().mitFilePrint->trigger();
    // Exactly one prompt per print, naming that nothing was printed.
    EXPECT_EQ(f.prompt.Texts(), std::vector<std::string>{common::NothingPrintedText(false, "")});
  }
  // One dialog per report kind: plain and rich text.
  EXPECT_EQ(printDialogs, 2);
  EXPECT_NE(common::NothingPrintedText(false, "").find("Print to File (PDF)"), std::string::npos);
}

// File > Print of the report to a PDF file on a disk that fills at a random
// byte (a file size limit: writes past it fail with EFBIG), for the plain
// and the rich-text report: the print says so with its cause, and the
// earlier file stays byte for byte, with nothing left beside it.
// TESMIRA_FULL_DISK_SEED and TESMIRA_FULL_DISK_PRINTS set the first seed
// and how many prints run.
TEST_F(RunReportTest, PrintingOnAFullDiskKeepsTheEarlierFile) {
  auto& w = OpenModel();
  RunModel();
  const std::string pdf = Path("out.pdf");
  // Reads out.pdf whole, in binary, so byte comparisons see every byte.
  auto read = [&] {
    std::ifstream in(pdf, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  // The number of .pdf files in the test folder: out.pdf alone must be there, so anything more is
  // a leftover temporary.
  auto beside = [&] {
    std::size_t files = 0;
    for (const auto& e : std::filesystem::directory_iterator(Path("")))
      files += e.path().extension() == ".pdf";
    return files;
  };
  for (bool rich : {false, true}) {
    SCOPED_TRACE(rich ? "rich text" : "plain text");
    ShowTwoPageReport(w, rich);
    f.prompt.shown.clear();
    // The first print runs on a free disk and makes the earlier file the failing prints must leave
    // alone.
    run->TestWidgets().mitFilePrint->trigger();
    ASSERT_TRUE(f.prompt.Texts().empty()) << f.prompt.Texts().front();
    const std::string earlier = read();
    ASSERT_GE(PdfPages(pdf), 1);
    common::test::ForEachFullDiskSeed(3, [&](uint64_t seed) {
      std::mt19937_64 rng(seed);
      // A byte inside the earlier file's size: with 5000 bytes and a draw of 12345, the write
      // fails at byte 12345 % 5000 = 2345.
      const uint64_t limit = rng() % earlier.size();
      f.prompt.shown.clear();
      {
        // The size limit holds only for this block, so reading and listing afterwards are not
        // limited.
        common::test::TFullDisk full(limit);
        EXPECT_TRUE(full.IsSet());
        run->TestWidgets().mitFilePrint->trigger();
      }
      EXPECT_EQ(f.prompt.Texts(), std::vector<std::string>{"The file out.pdf could not be "
                                                           "printed: File too large; the earlier "
                                                           "file was kept."})
          << "seed " << seed << ", disk full at byte " << limit;
      EXPECT_TRUE(read() == earlier) << "seed " << seed;
      EXPECT_EQ(beside(), 1u) << "seed " << seed << ": a temporary was left";
      // Tells ForEachFullDiskSeed whether the test has failed so far.
      return HasFailure();
    });
  }
}

// Report > Save As on a disk that fills at a random byte of the report: the
// failure is said with its cause, the report stays modified, and the earlier
// file stays byte for byte with nothing beside it. TESMIRA_FULL_DISK_SEED and
// TESMIRA_FULL_DISK_PRINTS set the first seed and how many saves run.
TEST_F(RunReportTest, SaveAsOnAFullDiskKeepsTheEarlierFile) {
  auto& w = OpenModel();
  RunModel();
  auto listing = [&] {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(Path("")))
      names.insert(e.path().filename().string());
    return names;
  };
  for (bool rich : {false, true}) {
    SCOPED_TRACE(rich ? "rich text" : "plain text");
    ShowTwoPageReport(w, rich);
    // The chooser answers a name without extension; the saved file gets .rtf or .rep according to
    // the report's kind.
    const std::string file = Path(rich ? "r.rtf" : "r.rep");
    f.prompt.shown.clear();
    f.chooser.saveAnswers = {Path("r")};
    w.TestWidgets().mnuReport->aboutToShow();
    ASSERT_TRUE(run->TestWidgets().mitReportSaveAs->isEnabled());
    run->TestWidgets().mitReportSaveAs->trigger();
    ASSERT_TRUE(f.prompt.Texts().empty()) << f.prompt.Texts().front();
    const std::string earlier = ReadText(file);
    ASSERT_GT(earlier.size(), 10u);
    const std::set<std::string> files = listing();
    common::test::ForEachFullDiskSeed(3, [&](uint64_t seed) {
      std::mt19937_64 rng(seed);
      const uint64_t limit = rng() % earlier.size();
      // Marked modified before each save, so the test can see that a failed save leaves it
      // unsaved.
      w.TestWidgets().richReport->document()->setModified(true);
      f.prompt.shown.clear();
      f.chooser.saveAnswers = {Path("r")};
      // aboutToShow refreshes the Save As item's enabled state before it is triggered.
      w.TestWidgets().mnuReport->aboutToShow();
      {
        common::test::TFullDisk full(limit);
        EXPECT_TRUE(full.IsSet());
        run->TestWidgets().mitReportSaveAs->trigger();
      }
      // The first text asks whether to replace the earlier file.
      const std::vector<std::string> texts = f.prompt.Texts();
      // Two prompts: first whether to replace r.rtf or r.rep, then the write failure.
      EXPECT_EQ(texts.size(), 2u) << "seed " << seed;
      EXPECT_EQ(texts.back(), "There was a problem writing the file " +
                                  std::filesystem::path(file).filename().string() +
                                  ": File too large")
          << "seed " << seed << ", disk full at byte " << limit;
      EXPECT_TRUE(w.TestWidgets().richReport->document()->isModified()) << "seed " << seed;
      EXPECT_TRUE(ReadText(file) == earlier) << "seed " << seed;
      // The folder's names must match the listing taken before the seeds, so no temporary remains.
      EXPECT_EQ(listing(), files) << "seed " << seed << ": a temporary was left";
      return HasFailure();
    });
  }
}

// The rich-text report as the panel shows it: a variable's name of one or
// two letters and the "Index" column beside it are set apart by at least
// a blank's width, so "x" and "Index: 1" never read as "xIndex: 1".
TEST_F(RunReportTest, ShortNamesStandApartFromTheirIndex) {
  // Names of one and two letters are the ones that could run into the following "Index" text.
  auto& w = OpenModel("short.tsm", {"x", "ab", "q"}, {{"f", "x+ab"}, {"g", "ab*q"}});
  w.resize(800, 600);
  w.show();
  RunModel();
  QTextEdit* report = RichReport(w);
  ASSERT_EQ(w.TestWidgets().richReport->Tag(), TReportTag::Rtf);
  std::set<std::string> seen;
  for (QTextBlock b = report->document()->begin(); b.isValid(); b = b.next()) {
    const QString text = b.text();
    const qsizetype index = text.indexOf("Index:");
    const qsizetype label = text.indexOf("name: ");
    if (index < 0 || label < 0) continue;
    // The name lies between "name: " (6 characters) and "Index:", with surrounding blanks trimmed.
    const QString name = text.mid(label + 6, index - label - 6).trimmed();
    seen.insert(name.toStdString());
    // The texts as laid out: the name's last letter ends a blank's width or
    // more before "Index" begins.
    auto x = [&](qsizetype at) {
      QTextCursor cursor(b);
      cursor.setPosition(b.position() + int(at));
      return report->cursorRect(cursor).left();
    };
    // The position just after the name's last letter.
    const qsizetype end = text.indexOf(name, label + 6) + name.size();
    const QFontMetrics fm(QTextCursor(b).charFormat().font());
    EXPECT_GE(x(index) - x(end), fm.horizontalAdvance(' ')) << "\"" << text.toStdString() << "\"";
    // Some whitespace character, not only a visual gap, separates the name from "Index".
    EXPECT_TRUE(text.at(end).isSpace()) << "\"" << text.toStdString() << "\"";
  }
  for (const char* name : {"x", "ab", "q"}) EXPECT_EQ(seen.count(name), 1u) << name;
}

// A read-only report is still read with the keyboard: Ctrl+End and
// Ctrl+Home reach the end and the start of its text.
TEST_F(RunReportTest, CtrlHomeAndCtrlEndMoveThroughAReadOnlyReport) {
  auto& w = OpenModel();
  // Any logo windows are closed so the main window can become active and take the keys.
  for (QWidget* logo : w.findChildren<QWidget*>("LogoForm")) logo->close();
  w.resize(800, 600);
  w.show();
  w.activateWindow();
  // Key clicks reach only the active window, hence the wait.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  RunModel();
  QTextEdit* report = RichReport(w);
  ASSERT_TRUE(report->isReadOnly());
  ASSERT_TRUE(report->isVisible());
  QScrollBar* bar = report->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0);  // more text than the page shows
  // A click in the viewport gives the read-only report the keyboard focus.
  QTest::mouseClick(report->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
  ASSERT_TRUE(report->hasFocus());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_End, Qt::ControlModifier);
  // QTextDocument counts a closing paragraph separator, so the last cursor position is
  // characterCount() - 1.
  EXPECT_EQ(report->textCursor().position(), report->document()->characterCount() - 1);
  EXPECT_GT(bar->value(), 0);
  // The cursor is scrolled into view after the jump.
  EXPECT_TRUE(report->viewport()->rect().contains(report->cursorRect()));  // shown
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(report->textCursor().position(), 0);
  EXPECT_TRUE(report->viewport()->rect().contains(report->cursorRect()));
  EXPECT_TRUE(report->isReadOnly());
}

TEST_F(RunReportTest, OfficeReportOfAnOpenedOutputFileIsKeptBesideIt) {
  auto& w = OpenModel();
  RunModel();
  const std::string output = Path("m.tso");
  // A written output file, which the window then opens as its current file.
  ASSERT_GT(WriteTSOFile(output.c_str()), 0);
  f.prompt.shown.clear();
  w.OpenGivenFile(output);
  ASSERT_EQ(wb_().CurrentFileKind, FileKindOutputFile);
  EXPECT_TRUE(f.prompt.Texts().empty());  // the run's own objects are no duplicates
  // Clearing ReportAvailable shows that generating from the output file makes the report viewable
  // again.
  wb_().ReportAvailable = false;
  w.TestWidgets().mnuReport->aboutToShow();
  EXPECT_FALSE(run->TestWidgets().mitReportView->isEnabled());

  TFrmReport& d = run->ReportDialog();
  d.PrepareReportDialog();
  d.radWord->setChecked(true);
  EXPECT_EQ(d.findChild<QWidget*>("butTemplate"), nullptr);  // no template is applied
  d.GenerateClick();
  EXPECT_EQ(w.TestWidgets().richReport->Tag(), TReportTag::OfficeDocument);
  const std::string document = w.TestWidgets().richReport->Document();
  // The generated document is named after the output file, m-report.<extension>, in the same
  // folder.
  EXPECT_EQ(document.rfind(Path("m-report."), 0), 0u) << document;
  EXPECT_TRUE(std::filesystem::exists(document));
  // Exactly one open attempt, for that document; the fake refuses it.
  EXPECT_EQ(starter->opened, std::vector<std::string>{document});
  // No application opened it: the user is told, and the panel names it.
  EXPECT_EQ(f.prompt.Texts(), std::vector<std::string>{"No application could open the report "
                                                       "document " +
                                                       document + "."});
  EXPECT_EQ(w.TestWidgets().richReport->toPlainText().toStdString(),
            std::string(kOfficeNotOpenedNote) + "\n" + document);
  EXPECT_FALSE(w.TestWidgets().richReport->isReadOnly());
  w.TestWidgets().mnuReport->aboutToShow();
  EXPECT_TRUE(run->TestWidgets().mitReportView->isEnabled());
  EXPECT_TRUE(w.TestWidgets().toolRep->isEnabled());

  // Save As offers the document itself.
  w.ChangePanel(TPanel::Report);
  const std::string copy = Path("kept");
  // The chooser's answer has no extension, so the saved file takes the document's own.
  f.chooser.saveAnswers.push_back(copy);
  w.SaveAsClick();
  const std::string saved = copy + std::filesystem::path(document).extension().string();
  EXPECT_EQ(w.TestWidgets().richReport->Document(), saved);
  std::ifstream a(document, std::ios::binary), b(saved, std::ios::binary);
  std::stringstream sa, sb;
  sa << a.rdbuf();
  sb << b.rdbuf();
  EXPECT_FALSE(sa.str().empty());
  EXPECT_EQ(sa.str(), sb.str());
  // A name whose extension says another format gets the document's own.
  f.chooser.saveAnswers.push_back(Path("other.docx"));
  w.SaveAsClick();
  const std::string named = Path("other") + std::filesystem::path(document).extension().string();
  EXPECT_EQ(w.TestWidgets().richReport->Document(), named);
  EXPECT_TRUE(std::filesystem::exists(named));
  EXPECT_FALSE(std::filesystem::exists(Path("other.docx")));

  // The documents outlive the window and the program's objects.
  win.reset();
  End_data();
  EXPECT_TRUE(std::filesystem::exists(document));
  EXPECT_TRUE(std::filesystem::exists(saved));
}

// File > Save As of the report's office document over an earlier file, on a
// disk that fills at a random byte of the copy: the failure is said with its
// cause, the panel keeps its document, and every earlier file stays byte for
// byte with nothing beside it. TESMIRA_FULL_DISK_SEED and
// TESMIRA_FULL_DISK_PRINTS set the first seed and how many saves run.
TEST_F(RunReportTest, OfficeDocumentSaveAsOnAFullDiskKeepsTheEarlierFile) {
  auto& w = OpenModel();
  RunModel();
  TFrmReport& d = run->ReportDialog();
  d.PrepareReportDialog();
  d.radWord->setChecked(true);
  d.GenerateClick();
  ASSERT_EQ(w.TestWidgets().richReport->Tag(), TReportTag::OfficeDocument);
  const std::string document = w.TestWidgets().richReport->Document();
  const std::string extension = std::filesystem::path(document).extension().string();
  const std::string earlier = ReadText(document);
  ASSERT_GT(earlier.size(), 100u);
  const std::string other = Path("other") + extension;
  // An existing file of the same name as the target, so the save has something to replace and must
  // keep.
  WriteText(other, "an earlier file");
  w.ChangePanel(TPanel::Report);
  // Every regular file of the folder, name to contents, to compare byte for byte before and after.
  auto listing = [&] {
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(Path("")))
      if (e.is_regular_file()) files[e.path().filename().string()] = ReadText(e.path().string());
    return files;
  };
  const std::map<std::string, std::string> files = listing();
  // Each round gets a seed and a byte limit below the document's size.
  common::test::ForEachFullDiskByte(3, earlier.size(), [&](uint64_t seed, uint64_t limit) {
    f.prompt.shown.clear();
    // The one chooser answer is "other"; the replace question is answered Yes.
    f.chooser.saveAnswers = {Path("other")};  // "Do you want to replace it?" answered Yes
    // WriteOnFullDisk runs the save under the byte limit; the test expects it to answer true.
    EXPECT_TRUE(common::test::WriteOnFullDisk(limit, [&] { w.SaveAsClick(); }));
    EXPECT_EQ(f.prompt.Texts(),
              (std::vector<std::string>{
                  other + " already exists.\nDo you want to replace it?",
                  "There was a problem writing the file other" + extension + ": File too large"}))
        << "seed " << seed << ", disk full at byte " << limit;
    // After the failed save the panel still names the generated document, not the target.
    EXPECT_EQ(w.TestWidgets().richReport->Document(), document) << "seed " << seed;
    EXPECT_TRUE(listing() == files) << "seed " << seed;
    return HasFailure();
  });
}

// While the word processor makes the office document a progress dialog is
// shown, the window's events are handled, and its Cancel ends the report:
// nothing is kept and the panel keeps the report it had.
TEST_F(RunReportTest, OfficeConversionShowsProgressAndCancels) {
  auto& w = OpenModel();
  RunModel();
  // A plain report in the panel first, so cancelling can be checked to leave it.
  TFrmReport& d = PlainReport();
  const QString before = w.TestWidgets().richReport->toPlainText();
  std::string intermediate;
  bool handled = false, dialogShown = false;
  // Runs while the progress dialog is modal. It queues a zero-delay timer to see that events are
  // handled while waiting, clicks Cancel, and throws cancellation once keepWaiting says to stop.
  run->ConvertDocument = [&](const std::string& rtf, const TConversionRun& conversion) {
    intermediate = rtf;
    auto* progress = QApplication::activeModalWidget();
    dialogShown = progress && progress->objectName() == "ConversionProgress";
    // Without the progress dialog the conversion just returns, and the test fails on dialogShown.
    if (!dialogShown) return rtf;
    QTimer::singleShot(0, [&] { handled = true; });
    EXPECT_TRUE(conversion.keepWaiting());  // still working
    EXPECT_TRUE(handled);
    auto* cancel = progress->findChild<QPushButton*>();
    if (cancel) QTest::mouseClick(cancel, Qt::LeftButton);
    if (!conversion.keepWaiting()) throw TConversionCancelled();
    return rtf;
  };
  d.radWord->setChecked(true);
  d.GenerateClick();
  EXPECT_TRUE(dialogShown);
  ASSERT_FALSE(intermediate.empty());
  // The RTF handed to the conversion is removed after cancelling.
  EXPECT_FALSE(std::filesystem::exists(intermediate));
  EXPECT_TRUE(starter->opened.empty());
  EXPECT_EQ(w.TestWidgets().richReport->toPlainText(), before);
  EXPECT_EQ(w.TestWidgets().richReport->Tag(), TReportTag::PlainText);
  // The progress dialog is gone after cancelling.
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(ReportPrinter, PlainTextPagesAtFormFeeds) {
  // QApplication keeps references to argc and argv, so they are static and outlive it; an
  // application already made by another test is reused.
  static int argc = 1;
  static char name[] = "t";
  static char* argv[] = {name, nullptr};
  if (!QApplication::instance()) new QApplication(argc, argv);
  // The process id in the name keeps test processes running at once from sharing the file.
  const std::string file =
      (std::filesystem::temp_directory_path() / ("h20print" + std::to_string(::getpid()) + ".pdf"))
          .string();
  QPrinter printer;
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(file));
  // Two form feeds split the text into three pages.
  PrintPlainReport("one\n\ftwo\n\fthree", QFont("Monospace"), printer, "Tesmira data report");
  EXPECT_EQ(PdfPages(file), 3);
  std::filesystem::remove(file);
}

TEST_F(RunReportTest, SimulateStopsOnAMissingFileOrAnIncompleteMatrix) {
  auto& w = OpenModel();
  w.show();
  SyncNodes();
  // A distribution-file variable without its file never reaches the dialog.
  TExtendedRandomVariable* a = Fetch_extended_random_variable(0, "a");
  ASSERT_NE(a, nullptr);
  const uint8_t type = a->distribution.distType;
  // A file-based distribution whose file is missing: the run is cancelled with a message before
  // the dialog.
  a->distribution.distType = DistFile100;
  run->TestWidgets().mitSimulate->trigger();
  EXPECT_EQ(simulations, 0);
  ASSERT_FALSE(f.prompt.shown.empty());
  EXPECT_NE(f.prompt.shown.back().text.find("Simulation is canceled"), std::string::npos);
  // The earlier type is restored so the matrix part runs on a valid model.
  a->distribution.distType = type;

  // A correlation matrix with an empty cell: the warning, no dialog.
  auto* panel = w.DependencePanel();
  // A new correlation matrix starts with unfilled cells, which also cancel the run.
  panel->TestWidgets().mitNewMatrix->trigger();
  ASSERT_EQ(GetDependenceType(nullptr), DepCorrelationMatrix);
  w.TestWidgets().toolRun->trigger();
  EXPECT_EQ(simulations, 0);
  EXPECT_EQ(f.prompt.shown.back().text,
            "Some correlation matrix cells are still not filled or invalid. Simulation is "
            "canceled");
  const std::vector<void*> members = panel->TestWidgets().gridModel->Members();
  ASSERT_EQ(members.size(), 3u);
  // Every off-diagonal pair of the 3 members, (0,1), (0,2) and (1,2), gets 0.2, after which the
  // run reaches the dialog.
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = i + 1; j < 3; ++j)
      ASSERT_TRUE(CMatrix_SetCell(members[i], members[j], 0.2));
  w.TestWidgets().toolRun->trigger();
  EXPECT_EQ(simulations, 1);
}

TEST_F(RunReportTest, SimulateLeavesTheMatrixView) {
  auto& w = OpenModel();
  w.show();
  SyncNodes();
  // b under a and c under b, a D-vine with a correlation on each link, so the matrix view can be
  // checked.
  ASSERT_TRUE(Attach("b", "a"));
  ASSERT_TRUE(Attach("c", "b"));
  SetCurrentDependenceStructureRoot(Node("a"), nullptr);
  ASSERT_EQ(SetDependenceType(nullptr, DepDVine), 1);
  ASSERT_TRUE(Vine_SetCorrValue(Node("a"), 1, 0.3));
  ASSERT_TRUE(Vine_SetCorrValue(Node("b"), 1, 0.4));
  w.ChangePanel(TPanel::Dependence);
  auto* panel = w.DependencePanel();
  QTest::mouseClick(panel->TestWidgets().chkDepVines, Qt::LeftButton);
  QCheckBox* box = panel->TestWidgets().ShowMatrixCheckBox;
  // The click lands 4 pixels in, on the box itself rather than its label.
  QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
  ASSERT_TRUE(box->isChecked());
  ASSERT_TRUE(box->isEnabled());
  bool checkedInDialog = true;
  // Records the box's state while the dialog would be shown: the simulate command must have
  // unchecked it by then.
  run->ExecSimulation = [&](TFrmSimulation&) {
    checkedInDialog = box->isChecked();
    return 1;
  };
  run->TestWidgets().mitSimulate->trigger();
  EXPECT_FALSE(checkedInDialog);
}

TEST_F(RunReportTest, ModelChangesClearTheUserDefinedQuantiles) {
  auto& w = OpenModel();
  w.show();
  TFrmSimulation& d = run->SimulationDialog();
  const std::string file = Path("m.tsm");
  const std::pair<const char*, std::function<void()>> changes[] = {
      {"add a formula",
       [&] {
         w.ChangePanel(TPanel::Formulas);
         QTest::mouseClick(w.findChild<QToolButton*>("butForAdd"), Qt::LeftButton);
       }},
      {"undo", [&] { w.TestWidgets().mitUndo->trigger(); }},
      {"redo", [&] { w.TestWidgets().mitRedo->trigger(); }},
      {"open", [&] { w.OpenGivenFile(file); }},
      {"new", [&] { w.NewModelOfType(TModelKind::Formula); }},
  };
  for (const auto& [what, change] : changes) {
    // Re-enabled and re-checked before each change, so each change is tested on its own.
    d.chkUDQuantiles->setEnabled(true);
    d.chkUDQuantiles->setChecked(true);
    // A change that would discard a modified model asks to save it; the answer No lets it go on.
    f.prompt.answers = {TAnswer::No};  // a modified model is not saved
    change();
    EXPECT_FALSE(d.chkUDQuantiles->isChecked()) << what;
  }
}

}  // namespace
}  // namespace tesmira::wb::test
