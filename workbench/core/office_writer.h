// The office-document writer: the RTF report with a table-of-contents field
// (its result already filled with the headings) in place of the contents
// list, laid out for the page of the locale (US Letter or A4 with 72-point
// margins), and turned into an office document by a word processor found on
// the PATH ("soffice" or "libreoffice", ".odt"), which also fills the table
// of contents with its page numbers; without one the RTF file itself is the
// document. The document is kept for the user beside the model
// (in the user's documents folder for an unsaved model) under a name no other
// file has; only the intermediate RTF file of a conversion is removed. The
// context's opener shows it; the target gets a note and the document's full
// path. The "WordTemplate" setting is kept by the settings but not applied.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>

#include "rtf_writer.h"

namespace tesmira::wb {

// Text width in twips of a page of the given width and margins in points.
int OfficeTextWidth(double pageWidth, double leftMargin, double rightMargin);
// Page width in points by the locale's measurement system: 612 (US Letter) or
// 595.28 (A4).
double LocalePageWidth();
// Folder the office document of a model is kept in: the model's folder, or
// the user's documents folder (the home folder) for an unsaved model.
std::string OfficeDocumentFolder(const std::string& modelFileName);

// How a conversion runs: the word processor's own settings folder (kept
// apart from the user's, so that a word processor the user has open does
// not take the job; a folder in the user's cache when empty), and a poll
// called several times a second while it works (the window's events, a
// progress dialog) that returns false to cancel.
struct TConversionRun {
  std::string profileFolder;
  std::function<bool()> keepWaiting;
};

// A conversion the user cancelled; nothing of it is kept.
class TConversionCancelled : public std::runtime_error {
 public:
  TConversionCancelled() : std::runtime_error("The conversion of the report was cancelled.") {}
};

// The conversion by a word processor on the PATH: the ".odt" beside the RTF
// file, with its table of contents updated and the pictures' blanks as
// ordinary blanks, or the RTF file's path when there is no word processor or
// it failed. Throws TConversionCancelled when the poll cancels.
std::string ConvertWithWordProcessor(const std::string& rtfPath, const TConversionRun& run = {});

inline constexpr const char* kOfficeNote = "(switch to your word processor for report)";
// The panel's note when no application could open the document.
inline constexpr const char* kOfficeNotOpenedNote =
    "(no application could open the report document; it is kept here:)";

class TWordReporter : public TRTFReporter {
 public:
  using TRTFReporter::TRTFReporter;

  void WriteContents() override;
  // The heading without the plain-text contents' indentation: its style
  // gives its level, and the word processor's contents list it as it is.
  void WriteHeading(const std::string& text, int level) override;
  void Generate() override;

 private:
  std::string documentPath_;
};

}  // namespace tesmira::wb
