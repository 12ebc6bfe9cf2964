#include "office_writer.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "cp437.h"
#include "file_url.h"
#include "report_fixture.h"
#include "rtf_reader.h"
#include "tesmira/model_files.h"

namespace tesmira::wb {
namespace {
namespace fs = std::filesystem;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(OfficeTextWidth, PageWidthLessMarginsInTwips) {
  EXPECT_EQ(OfficeTextWidth(612, 72, 72), 9360);
  EXPECT_EQ(OfficeTextWidth(595.28, 72, 72), 9025);  // A4, truncated
  const double page = LocalePageWidth();
  EXPECT_TRUE(page == 612 || page == 595.28) << page;
}

class OfficeReport : public ReportWriter {
 protected:
  // Model names of many letters stay whole in the engine's 255-letter
  // fields: the folder is short whatever TMPDIR is.
  OfficeReport() { shortFolder_ = true; }

  // Generation with the conversion and the opener watched.
  TReportContext Office() {
    TReportContext c = Context();
    c.documentFolder = Path("");
    c.convertDocument = [this](const std::string& rtf) {
      intermediate_ = rtf;
      intermediateBytes_ = ReadFile(rtf);
      if (failConversion_) throw std::runtime_error("conversion failed");
      return rtf;  // no word processor
    };
    c.openDocument = [this](const std::string& path) {
      opened_ = path;
      return true;
    };
    return c;
  }

  std::string intermediate_, intermediateBytes_, opened_;
  bool failConversion_ = false;
};

// The engine's parameter labels write beta as byte 0xE1, which the user's
// texts use for a sharp s: every format shows the label's beta and the
// name's sharp s.
TEST_F(OfficeReport, ParameterBetaAndTheUsersSharpS) {
  Simulate();
  // A Gamma variable described with a sharp s (set after the run, keeping
  // its results).
  auto* rv = static_cast<TExtendedRandomVariable*>(Get_TSMObject(1, ObjRandomVariable));
  ASSERT_NE(rv, nullptr);
  example::SetName(rv->description, sizeof rv->description - 1,
                   "stra\xE1"
                   "e");
  rv->distribution.distType = DistGamma;
  const double params[4] = {2, 3, 0, 0};
  std::memcpy(rv->distribution.u.params, params, sizeof params);
  for (int section : {7, 8}) sections_.SetSectionVisible(section, true);
  auto shows = [](const std::string& text, const std::string& where) {
    EXPECT_NE(text.find("straße"), std::string::npos) << where;
    EXPECT_NE(text.find("β"), std::string::npos) << where;
    // ß only in the name.
    std::size_t sharp = 0, names = 0;
    for (std::size_t i = text.find("ß"); i != std::string::npos; i = text.find("ß", i + 1)) ++sharp;
    for (std::size_t i = text.find("straße"); i != std::string::npos;
         i = text.find("straße", i + 1))
      ++names;
    EXPECT_EQ(sharp, names) << where;
  };
  MemoryTarget plain;
  GenerateReport(0, 0, plain, Context());
  std::string lines;
  for (const std::string& l : plain.lines) lines += l + "\n";
  shows(lines, "plain text");
  MemoryTarget rtf;
  GenerateReport(1, 0, rtf, Context());
  shows(ReadRtf(rtf.rtf).PlainText(), "RTF");
  MemoryTarget office;
  GenerateReport(2, 0, office, Office());
  shows(ReadRtf(ReadFile(opened_)).PlainText(), "office document");
}

// A model named in letters beyond ASCII, in and out of code page 437: every
// report format shows the name as the user wrote it, once converted, and
// the office document is named with the model file's own bytes. An output
// file names the model in its description the same way.
TEST_F(OfficeReport, NamesInAnyLettersReadAsWritten) {
  for (const std::string name : {"Co\u00fbt", "\u6a21\u578bCo\u00fbt"}) {
    SCOPED_TRACE(name);
    End_data();
    Init_data();
    file_ = Path(name + ".tsm");
    SetModelFileName(file_.c_str());
    Simulate();
    // The results record keeps 8 bytes of the name, never half a letter.
    const std::string kept8 = name == "Co\u00fbt" ? name : "\u6a21\u578bCo";
    MemoryTarget plain;
    GenerateReport(0, 0, plain, Context());
    std::string lines;
    for (const std::string& l : plain.lines) lines += l + "\n";
    EXPECT_NE(lines.find("Model File: " + file_ + "\n"), std::string::npos) << lines;
    EXPECT_NE(lines.find("Report: " + name + "\n"), std::string::npos) << lines;
    EXPECT_NE(lines.find("Input model file name: " + kept8 + "\n"), std::string::npos) << lines;
    MemoryTarget rtf;
    GenerateReport(1, 0, rtf, Context());
    const std::string rtfText = ReadRtf(rtf.rtf).PlainText();
    EXPECT_NE(rtfText.find("Model File: " + file_), std::string::npos) << rtfText;
    EXPECT_NE(rtfText.find("Input model file name: " + kept8), std::string::npos) << rtfText;
    MemoryTarget office;
    GenerateReport(2, 0, office, Office());
    EXPECT_EQ(opened_, Path(name + "-report.rtf"));
    EXPECT_TRUE(std::filesystem::exists(opened_));
    EXPECT_NE(ReadRtf(ReadFile(opened_)).PlainText().find("Model File: " + file_),
              std::string::npos);
    std::filesystem::remove(opened_);

    ASSERT_GT(WriteTSOFile(Path(name + ".tso").c_str()), 0);
    void* header = nullptr;
    ASSERT_GE(GetFileHeader(Path(name + ".tso").c_str(), &header), 0);
    EXPECT_EQ(MixedTextToUtf8(ShortStringView(static_cast<TTsmFileHeader*>(header)->description)),
              "Simulation Output file for the model " + name);
  }
  // A name cut to a field: whole letters only.
  std::string longName(62, 'x');
  for (int k = 0; k < 20; ++k) longName += "\u00fb";
  End_data();
  Init_data();
  file_ = Path(longName + ".tsm");
  SetModelFileName(file_.c_str());
  Simulate();
  ASSERT_GT(WriteTSOFile(Path("long.tso").c_str()), 0);
  void* header = nullptr;
  ASSERT_GE(GetFileHeader(Path("long.tso").c_str(), &header), 0);
  const std::string description(ShortStringView(static_cast<TTsmFileHeader*>(header)->description));
  EXPECT_EQ(description, "Simulation Output file for the model " + longName.substr(0, 62));
}

TEST_F(OfficeReport, DocumentWithContentsFieldAndFontsKept) {
  Simulate();
  const auto fontsBefore = sections_.Entries;
  MemoryTarget t;
  TReportContext c = Office();
  std::string kept;
  c.officeDocument = &kept;
  GenerateReport(2, 0, t, c);
  // Without a word processor the RTF file is the document, kept beside the model.
  EXPECT_EQ(opened_, Path("model-report.rtf"));
  EXPECT_EQ(kept, opened_);
  EXPECT_EQ(intermediate_, opened_);
  ASSERT_TRUE(fs::exists(opened_));
  const std::string doc = ReadFile(opened_);
  EXPECT_EQ(doc, intermediateBytes_);
  EXPECT_NE(doc.find("TOC \\\\o \"1-2\" \\\\h \\\\z"), std::string::npos);
  EXPECT_EQ(doc.find("R-Click"), std::string::npos);
  // The headings are outline levels 1 and 2, which a word processor's update
  // of the field lists again.
  for (const char* style : {"{\\s1\\ql", "{\\s2\\ql"}) {
    const size_t at = doc.find(style);
    ASSERT_NE(at, std::string::npos) << style;
    EXPECT_NE(doc.substr(at, doc.find('}', at) - at)
                  .find(style[3] == '1' ? "\\outlinelevel0 " : "\\outlinelevel1 "),
              std::string::npos)
        << style;
  }
  // The field's result lists the headings of levels 1 and 2 in order, each on
  // its own line before the first heading.
  const TRtfDocument read = ReadRtf(doc);
  std::vector<std::string> paragraphs;
  for (const TRtfBlock& b : read.blocks) {
    if (b.isTable) continue;
    std::string p = b.paragraph.Text();
    p.erase(p.find_last_not_of(' ') + 1);
    paragraphs.push_back(p);
  }
  const auto contents = std::find(paragraphs.begin(), paragraphs.end(), "CONTENTS");
  ASSERT_NE(contents, paragraphs.end());
  std::vector<std::string> listed;
  for (auto p = contents + 1; p != paragraphs.end() && p->rfind("  ", 0) == 0; ++p)
    listed.push_back(*p);
  ASSERT_GE(listed.size(), 3u);
  EXPECT_EQ(listed[0], "  1. Summary Report");
  auto at = contents + 1 + static_cast<std::ptrdiff_t>(listed.size());
  // The headings follow, without the contents' indentation.
  for (const std::string& entry : listed) {
    const std::string heading = entry.substr(entry.find_first_not_of(' '));
    at = std::find(at, paragraphs.end(), heading);
    EXPECT_NE(at, paragraphs.end()) << heading;
  }
  EXPECT_NE(doc.find("\\tqr\\tx" + std::to_string(OfficeTextWidth(LocalePageWidth(), 72, 72))),
            std::string::npos);
  // The settings' fonts are those from before.
  ASSERT_EQ(sections_.Entries.size(), fontsBefore.size());
  for (size_t i = 0; i < fontsBefore.size(); ++i)
    EXPECT_EQ(sections_.Entries[i].font, fontsBefore[i].font) << i;
  // The target holds the note and the document's full path.
  EXPECT_EQ(t.lines, (std::vector<std::string>{kOfficeNote, opened_}));
  EXPECT_TRUE(t.rtf.empty());
}

TEST_F(OfficeReport, ConvertedDocumentsAreKeptAndNeverOverwritten) {
  Simulate();
  TReportContext c = Office();
  c.convertDocument = [this](const std::string& rtf) {
    intermediate_ = rtf;
    const std::string odt = fs::path(rtf).replace_extension(".odt").string();
    std::ofstream(odt) << "document";
    return odt;
  };
  std::vector<std::string> documents;
  for (int k = 0; k < 2; ++k) {
    MemoryTarget t;
    GenerateReport(2, 0, t, c);
    EXPECT_FALSE(fs::exists(intermediate_));  // only the intermediate RTF goes
    documents.push_back(opened_);
  }
  EXPECT_EQ(documents,
            (std::vector<std::string>{Path("model-report.odt"), Path("model-report-2.odt")}));
  // Nothing of the program removes them: not the writers, not a new model.
  ASSERT_TRUE(Init_data());
  for (const std::string& d : documents) EXPECT_EQ(ReadFile(d), "document") << d;
  // An opener that finds no application: the panel does not send the user to
  // the word processor, it says so and names the document.
  c.openDocument = [](const std::string&) { return false; };
  MemoryTarget t;
  GenerateReport(2, 0, t, c);
  EXPECT_EQ(t.lines, (std::vector<std::string>{kOfficeNotOpenedNote, Path("model-report-3.odt")}));
}

TEST(OfficeDocumentFolder, TheModelsFolderOrTheUsersDocuments) {
  EXPECT_EQ(OfficeDocumentFolder("/data/models/supply.tsm"), "/data/models");
  const std::string unsaved = OfficeDocumentFolder("");
  EXPECT_FALSE(unsaved.empty());
  EXPECT_TRUE(fs::is_directory(unsaved)) << unsaved;
}

TEST_F(OfficeReport, IntermediateFileIsRemovedWhenConversionFails) {
  Simulate();
  failConversion_ = true;
  MemoryTarget t;
  EXPECT_THROW(GenerateReport(2, 0, t, Office()), std::runtime_error);
  ASSERT_FALSE(intermediate_.empty());
  EXPECT_FALSE(fs::exists(intermediate_));
  EXPECT_TRUE(opened_.empty());
}

// The conversion as it runs the word processor, here a stand-in script on the
// PATH: it is started with its own settings folder and the files in its
// environment, its result is taken only when it made the document, and the
// caller's poll runs while it works and can cancel it.
TEST(ConvertWithWordProcessor, RunsTheWordProcessorAndCanBeCancelled) {
  const fs::path dir = fs::temp_directory_path() / ("wp" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "bin");
  const std::string rtf = (dir / "r.rtf").string(), odt = (dir / "r.odt").string();
  std::ofstream(rtf) << "{\\rtf1 report}";
  const std::string profile = (dir / "profile").string();
  fs::create_directories(fs::path(profile) / "user/extensions");
  std::ofstream(fs::path(profile) / "user/extensions/buildid") << "made";
  const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", ((dir / "bin").string() + ":" + oldPath).c_str(), 1);
  struct TCase {
    const char* script;
    bool cancel;
    std::string result;  // empty: cancelled
  };
  const TCase cases[] = {
      {"printf '%s ' \"$@\" > \"$TESMIRA_REPORT_ODT\"", false, odt},
      {"exit 0", false, rtf},                                          // made nothing
      {"echo partial > \"$TESMIRA_REPORT_ODT\"; exit 3", false, rtf},  // failed
      {"exec sleep 30", true, ""},
  };
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.script);
    const fs::path script = dir / "bin/soffice";
    std::ofstream(script) << "#!/bin/sh\n" << k.script << "\n";
    fs::permissions(script, fs::perms::owner_all);
    int polls = 0;
    TConversionRun run{profile, [&] { return !(k.cancel && ++polls >= 3); }};
    if (k.result.empty()) {
      EXPECT_THROW(ConvertWithWordProcessor(rtf, run), TConversionCancelled);
      EXPECT_EQ(polls, 3);
      EXPECT_FALSE(fs::exists(odt));
      continue;
    }
    EXPECT_EQ(ConvertWithWordProcessor(rtf, run), k.result);
    if (k.result == rtf) {
      EXPECT_FALSE(fs::exists(odt));
    }
    if (k.result != odt) continue;
    const std::string arguments = ReadFile(odt);
    EXPECT_NE(arguments.find("-env:UserInstallation=" + test::FileUrl(profile) + " --headless"),
              std::string::npos)
        << arguments;
    EXPECT_NE(arguments.find("macro:///Standard.Module1.ConvertReport"), std::string::npos);
    fs::remove(odt);
  }
  // The macro that the word processor ran sits in its settings folder.
  ::setenv("PATH", oldPath.c_str(), 1);
  EXPECT_TRUE(fs::exists(fs::path(profile) / "user/basic/Standard/Module1.xba"));
  fs::remove_all(dir);
}

}  // namespace
}  // namespace tesmira::wb
