/*
 * Builds a report as one RTF string for the TReporter base class. WriteRTFDocument writes the font
 * table, stylesheet, color table and page header, and WriteCommonPart of the base class writes the
 * body; the overrides here append their text to stream_. RtfEscape turns code page 437 report text
 * into RTF, while the control words the writer builds itself are appended raw. SelectStyle keeps
 * currentStyle_, lastFontSection_ and measureFont_ in step, so a style is written only when it or
 * the section font changes, and MeasureText measures in the font being written. A table row takes
 * three calls: BeginTableRow starts rowDefinition_, AddTableCell adds each cell's right edge, and
 * EndTableRow writes that definition before the row's cells.
 */
#include "rtf_writer.h"

#include <algorithm>
#include <cmath>

#include "ascii_text.h"
#include "cp437.h"
#include "rtf_reader.h"
#include "tesmira/distributions.h"
#include "tesmira/model.h"
#include "tesmira/model_files.h"
#include "tesmira/objects.h"
#include "utilities.h"

namespace tesmira::wb {
namespace {

// A text of only blanks counts as empty, so a description of spaces is not written.
bool IsBlank(const std::string& s) { return TrimBlanks(s).empty(); }

// Paragraph words shared by the Normal, contents, Table and Linedraw styles.
const char* const kParagraphWords =
    "\\ql \\li0\\ri0\\widctlpar\\aspalpha\\aspnum\\faauto\\adjustright\\rin0\\lin0\\itap0";
const char* const kLanguageWords = "\\lang1060\\langfe1033\\cgrid\\langnp1060\\langfenp1033 ";

}  // namespace

namespace {

// A character beyond ASCII: its Windows-1252 byte, or its code as RTF's \u
// (two for a character beyond the basic plane).
void AppendRtfCharacter(std::string& out, char32_t c) {
  // The \'xx form is read as a Windows-1252 byte because the document header declares
  // \ansicpg1252.
  const int ansi = UnicodeToCp1252(c);
  if (ansi >= 0x80) {
    static const char kHex[] = "0123456789abcdef";
    out += "\\'";
    out += kHex[ansi >> 4];
    out += kHex[ansi & 15];
    return;
  }
  // With no 1252 byte found, a character beyond U+FFFF goes out as a surrogate pair, for example
  // U+1F600 gives 0xD83D and 0xDE00.
  if (c > 0xFFFF) {
    AppendRtfCharacter(out, 0xD800 + ((c - 0x10000) >> 10));
    AppendRtfCharacter(out, 0xDC00 + ((c - 0x10000) & 0x3FF));
    return;
  }
  const int n = c > 32767 ? static_cast<int>(c) - 65536 : static_cast<int>(c);
  out += "\\u" + std::to_string(n) + "?";
}

}  // namespace

// Text between two kReportFileName bytes is gathered and converted as a whole. Its ASCII
// characters go through the same escaping again, and its other characters go straight to
// AppendRtfCharacter, without the code page 437 table. If the text ends inside a name, the
// gathered letters are not written.
std::string RtfEscape(std::string_view cp437, bool fixedBlanks) {
  std::string out;
  out.reserve(cp437.size() + 8);
  bool name = false;  // inside a file name in the user's letters
  std::string letters;
  for (const char ch : cp437) {
    const auto byte = static_cast<unsigned char>(ch);
    if (ch == kReportFileName) {
      if (name) {
        const std::string utf8 = MixedTextToUtf8(letters);
        for (std::size_t i = 0; i < utf8.size();) {
          const char32_t c = NextCodePoint(utf8, i);
          if (c < 0x80)
            out += RtfEscape(std::string(1, static_cast<char>(c)), fixedBlanks);
          else
            AppendRtfCharacter(out, c);
        }
        // The next name starts with no leftover letters.
        letters.clear();
      }
      name = !name;
    } else if (name) {
      letters += ch;
    } else if (ch == ' ' && fixedBlanks) {
      out += "\\~";
    } else if (ch == '\\' || ch == '{' || ch == '}') {
      out += '\\';
      out += ch;
    } else if (ch == '\t') {
      out += "\\tab ";
    } else if (ch == kReportBeta) {
      out += "\\u946?";
    } else if (ch == '\r' || ch == '\n') {
      // A carriage return writes nothing, so a CR LF pair gives a single \line break within the
      // paragraph.
      if (ch == '\n') out += "\\line ";
    } else if (byte >= 0x20 && byte < 0x80) {
      out += ch;
    } else {
      // Bytes from 0x80 up, and control bytes not handled above, are mapped through the code page
      // 437 table to Unicode.
      AppendRtfCharacter(out, kCp437ToUnicode[byte]);
    }
  }
  return out;
}

// The text is returned without padding; in this writer, placement comes from tab stops and cell
// control words.
std::string TRTFReporter::AlignText(const std::string& text, int, char) { return text; }

bool IsMonospaceFamily(const std::string& family) {
  const std::string name = common::LowerCaseAscii(family);
  for (const char* word :
       {"mono", "courier", "consol", "fixed", "typewriter", "terminal", "linedraw"})
    if (name.find(word) != std::string::npos) return true;
  return false;
}

double EstimatedTextWidth(std::string_view utf8, const TRepFont& font) {
  // Advance widths in thousandths of an em of ASCII 32..126 in a common
  // sans-serif design; serif faces are narrower.
  static constexpr short kWidths[95] = {
      278,  278, 355, 556, 556, 889, 667, 222, 333, 333, 389, 584, 278, 333, 278, 278,
      556,  556, 556, 556, 556, 556, 556, 556, 556, 556, 278, 278, 584, 584, 584, 556,
      1015, 667, 667, 722, 722, 667, 611, 778, 722, 278, 500, 667, 556, 833, 722, 778,
      667,  778, 722, 667, 611, 722, 667, 944, 667, 667, 611, 278, 278, 278, 469, 556,
      333,  556, 556, 500, 556, 556, 278, 556, 556, 222, 222, 500, 222, 833, 556, 556,
      556,  556, 333, 500, 278, 556, 500, 722, 500, 500, 500, 334, 260, 334, 584};
  const bool mono = IsMonospaceFamily(font.name);
  double ems = 0;
  for (size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if ((c & 0xC0) == 0x80) continue;  // inside a character
    if (mono)
      ems += 0.6;
    else if (c >= 32 && c < 127)
      ems += kWidths[c - 32] / 1000.0;
    else
      ems += c < 0x80 ? 0.0 : 0.75;  // beyond ASCII: a wide letter
  }
  // Example: 12 characters in a 10 pt monospace font give 12 × 0.6 × 10 = 72 points, or 79.2
  // points in bold.
  return ems * font.size * (font.bold ? 1.1 : 1.0);
}

int TRTFReporter::MeasureText(const std::string& text) {
  // The appended "0" adds one digit's width to every measure, so even an empty text measures more
  // than zero.
  const std::string shown = ReportLineToUtf8(TrimBlanks(text)) + "0";
  const double points = ctx_.measureText ? ctx_.measureText(shown, measureFont_)
                                         : EstimatedTextWidth(shown, measureFont_);
  // Points are turned into twips (20 to a point) and rounded up; 72 points give 1440.
  return static_cast<int>(std::ceil(points * 20));
}

void TRTFReporter::MeasureInTableFont() {
  if (const TRepSectionSetting* e = Entry(StyleTable); e && e->font) measureFont_ = *e->font;
  // A section's own font overrides the Table style's font, the same order that EndTableRow writes
  // them in.
  if (const TRepSectionSetting* e = Entry(currentSection_); e && e->font && currentSection_ >= 0)
    measureFont_ = *e->font;
}

void TRTFReporter::WriteLine(const std::string& text, int) {
  // Each plain line starts in Normal style and ends its own paragraph.
  SelectStyle(0);
  stream_ += RtfEscape(text);
  WriteParagraphEnd();
}

void TRTFReporter::WritePictureLine(const std::string& text) {
  SelectStyle(0);
  stream_ += RtfEscape(text, true);
  WriteParagraphEnd();
}

void TRTFReporter::WriteRawLine(const std::string& text, int) {
  SelectStyle(0);
  stream_ += text;
  WriteParagraphEnd();
}

void TRTFReporter::WriteHeading(const std::string& text, int level) {
  SelectStyle(level);
  stream_ += RtfEscape(text);
  WriteParagraphEnd();
  // The lines after a heading return to Normal.
  SelectStyle(0);
}

void TRTFReporter::WriteRule() {}

void TRTFReporter::WritePartHeader() {}

void TRTFReporter::WriteBlank(int flags) {
  // Only flag bit 2 writes an empty paragraph; any other blank writes nothing.
  if (flags & 2) WriteParagraphEnd();
}

void TRTFReporter::WriteFrameLine(const std::string&, int) {}

// Null when there are no section settings or the id has no entry.
const TRepSectionSetting* TRTFReporter::Entry(int id) const {
  if (!ctx_.sections) return nullptr;
  const int i = ctx_.sections->IndexOfSection(id);
  return i < 0 ? nullptr : &ctx_.sections->Entries[static_cast<size_t>(i)];
}

void TRTFReporter::SelectStyle(int index) {
  // Once the contents start at index 100, every style change is ignored until currentStyle_ is
  // reset.
  if (currentStyle_ >= 100) return;
  // Headings 1 to 3 are not rewritten when only the section changes, because they keep their own
  // style font.
  if (index == currentStyle_ && (currentSection_ == lastFontSection_ || (index >= 1 && index <= 3)))
    return;
  // Example: 100 gives styles_[0], 9 gives styles_[0], and 4 gives the Table style. \plain clears
  // the character formatting left by the previous paragraph.
  const int style = index >= 100 ? index - 100 : (index >= 8 ? 0 : index);
  stream_ += "\\pard\\plain " + styles_[style] + " ";
  const int measured = index >= 100 ? index - 100 : index;
  // The measuring font follows the style: Normal and headings through StyleNormal plus the index,
  // and index 6 and above through the Linedraw entry.
  if (measured >= 0 && measured <= 4) {
    if (const TRepSectionSetting* e = Entry(StyleNormal + measured); e && e->font)
      measureFont_ = *e->font;
  } else if (measured >= 6) {
    if (const TRepSectionSetting* e = Entry(StyleLinedraw); e && e->font) measureFont_ = *e->font;
  }
  currentStyle_ = index;
  // A section font is written after the style words so that it overrides them, and it also becomes
  // the measuring font.
  if (const TRepSectionSetting* e = Entry(currentSection_); e && e->font && currentSection_ >= 0) {
    stream_ += " " + FontControlWords(*e);
    measureFont_ = *e->font;
  }
  lastFontSection_ = currentSection_;
}

void TRTFReporter::WriteContents() {
  // The contents are written in Normal style, locked at 100. Resetting to 0 afterwards lets later
  // calls change the style again.
  SelectStyle(100);
  TReporter::WriteContents();
  currentStyle_ = 0;
}

void TRTFReporter::MarkPreviewedSection() { stream_ += kPreviewMarker; }

void TRTFReporter::BeginTableRow() {
  cellPosition_ = 0;
  // \trgaph matches kCellGap. \trleft-108 moves the row left by one gap.
  rowDefinition_ =
      "\\trowd\\trgaph108\\trleft-108\r\n\\trbrdrt\\brdrs\\brdrw10\r\n"
      "\\trbrdrl\\brdrs\\brdrw10\r\n\\trbrdrb\\brdrs\\brdrw10\r\n"
      "\\trbrdrr\\brdrs\\brdrw10\r\n\\trbrdrh\\brdrs\\brdrw10\r\n"
      "\\trbrdrv\\brdrs\\brdrw10\r\n\r\n";
}

// \cellx is a cell's right edge measured from the row's start, so positions add up. Widths 1000
// and 500 give edges at 1216 and 1932.
void TRTFReporter::AddTableCell(int width, char) {
  // The cell holds its text and the gaps on both sides of it.
  cellPosition_ += width + 2 * kCellGap;
  rowDefinition_ +=
      "\\clvertalt\r\n\\clbrdrt\\brdrs\\brdrw10\r\n\\clbrdrl\\brdrs\\brdrw10\r\n"
      "\\clbrdrb\\brdrs\\brdrw10\r\n\\clbrdrr\\brdrs\\brdrw10\r\n\\cellx" +
      std::to_string(cellPosition_);
}

std::string TRTFReporter::TableCell(const std::string& text, int, char, int section, int column) {
  std::string cell;
  // In section 18, column 1 is left-aligned and columns 3 and up are right-aligned; other cells
  // take the Table style's alignment.
  if (section == 18 && column == 1) cell = "\\ql ";
  if (section == 18 && column >= 3) cell = "\\qr ";
  return cell + RtfEscape(TrimBlanks(text)) + "\\cell ";
}

void TRTFReporter::EndTableRow(const std::string& rowText) {
  // The row definition must come before the cells' paragraphs. The cell texts arrive already
  // escaped and ended with \cell by TableCell.
  WriteStyledRaw(rowDefinition_);
  stream_ += "\\pard" + styles_[4] + "\\intbl ";
  // A blank ends the font's control words: a row text may begin with a digit.
  if (const TRepSectionSetting* e = Entry(currentSection_); e && e->font && currentSection_ >= 0)
    stream_ += FontControlWords(*e) + " ";
  stream_ += rowText + "\\row";
  rowDefinition_.clear();
}

void TRTFReporter::EndTable() {
  // -10 matches no style index, so SelectStyle always writes the Table style here.
  currentStyle_ = -10;
  SelectStyle(4);
}

void TRTFReporter::WriteStyledRaw(const std::string& bytes) {
  SelectStyle(0);
  if (!bytes.empty()) stream_ += bytes;
}

std::string TRTFReporter::FontControlWords(const TRepSectionSetting& entry) const {
  if (!entry.font) return std::string();
  const TRepFont& f = *entry.font;
  // Bold, italic and underline are always set on or off, so formatting from a previous paragraph
  // does not carry over. \fs counts half-points, so 11 pt is \fs22.
  return std::string(f.bold ? "\\b" : "\\b0") + (f.italic ? "\\i" : "\\i0") +
         (f.underline ? "\\ul" : "\\ul0") + "\\f" + std::to_string(entry.fontNumber) + "\\fs" +
         std::to_string(2 * f.size);
}

std::string TRTFReporter::FontTableEntry(const TRepSectionSetting& entry) const {
  if (!entry.font) return std::string();
  // A fixed-pitch family is declared so, and a reader that lacks it takes
  // another fixed-pitch font: the pictures keep their columns.
  const bool fixed = IsMonospaceFamily(entry.font->name);
  // \fprq1 declares fixed pitch and \fprq0 the default pitch; the family name is escaped like
  // report text.
  return std::string(fixed ? "\\fmodern" : "") + "\\fcharset" +
         std::to_string(entry.font->charset) + (fixed ? "\\fprq1 " : "\\fprq0 ") +
         RtfEscape(entry.font->name);
}

void TRTFReporter::WriteRTFDocument() {
  // The reporter's own default settings are used, and they stay valid as long as the reporter
  // exists.
  if (!ctx_.sections) {
    ownSections_.EnsureStyleFonts();
    ctx_.sections = &ownSections_;
  }
  TRepSections& settings = *ctx_.sections;
  settings.EnsureStyleFonts();
  // currentStyle_ at -10 makes the first SelectStyle write its style.
  contentsCursor_ = -2;
  currentStyle_ = -10;
  lastFontSection_ = -1;
  currentSection_ = 0;
  stream_.clear();
  stream_ += "{\\rtf1\\ansi\\ansicpg1252\\uc1 \\deff0\\deflang1033\\deflangfe1033";
  stream_ += "{\\fonttbl";
  int k = 0;
  // Font numbers are dense and match the \fonttbl entries: entries with a font, none, and a font
  // get f0, -1 and f1.
  for (TRepSectionSetting& e : settings.Entries) {
    if (!e.font) {
      e.fontNumber = -1;
      continue;
    }
    e.fontNumber = k++;
    stream_ += "{\\f" + std::to_string(e.fontNumber) + FontTableEntry(e) + ";}";
  }
  stream_ += "}";
  auto words = [&](int id) {
    const TRepSectionSetting* e = Entry(id);
    return e ? FontControlWords(*e) : std::string();
  };
  stream_ += "{\\stylesheet";
  // The styles_ strings are written into the stylesheet and repeated at each paragraph through
  // SelectStyle.
  styles_[0] =
      std::string(kParagraphWords) + " " + words(StyleNormal) + kLanguageWords + "\\snext0";
  stream_ += "{" + styles_[0] + " Normal;}";
  for (int i = 1; i <= 3; ++i) {
    styles_[i] = "\\s" + std::to_string(i) +
                 "\\ql \\li0\\ri0\\sb240\\sa60\\keepn\\widctlpar\\aspalpha\\aspnum\\faauto"
                 "\\adjustright\\rin0\\lin0\\itap0\\outlinelevel" +
                 std::to_string(i - 1) + " " + words(StyleNormal + i) +
                 "\\lang1060\\langfe1033\\kerning32\\cgrid\\langnp1060\\langfenp1033 "
                 "\\sbasedon0 \\snext0";
    stream_ += "{" + styles_[i] + " Heading " + std::to_string(i) + ";}";
  }
  // styles_[6], used for contents headings (ContentsHeadingLevel is 6), has no \s number and no
  // stylesheet entry. It is Normal's paragraph with the Heading 1 font.
  styles_[6] =
      std::string(kParagraphWords) + " " + words(StyleHeading1) + kLanguageWords + "\\snext0";
  styles_[4] = std::string("\\s13") + kParagraphWords + words(StyleTable) + kLanguageWords +
               "\\sbasedon0 \\snext0";
  stream_ += "{" + styles_[4] + " Table;}";
  stream_ += "{\\*\\cs10 \\additive Default Paragraph Font;}";
  styles_[5] = std::string("\\s15") + kParagraphWords + words(StyleLinedraw) + kLanguageWords +
               "\\sbasedon0 \\snext15";
  stream_ += "{" + styles_[5] + " Linedraw;}";
  styles_[7].clear();
  stream_ += "}";
  stream_ +=
      "{\\colortbl;"
      "\\red0\\green0\\blue0;\\red0\\green0\\blue255;\\red0\\green255\\blue255;"
      "\\red0\\green255\\blue0;\\red255\\green0\\blue255;\\red255\\green0\\blue0;"
      "\\red255\\green255\\blue0;\\red255\\green255\\blue255;\\red0\\green0\\blue128;"
      "\\red0\\green128\\blue128;\\red0\\green128\\blue0;\\red128\\green0\\blue128;"
      "\\red128\\green0\\blue0;\\red128\\green128\\blue0;\\red128\\green128\\blue128;"
      "\\red192\\green192\\blue192;\\red255\\green255\\blue255;}";
  stream_ +=
      "{\\info{\\title Main Title}{\\author Tesmira }{\\creatim\\yr2001\\mo7\\dy8\\hr10\\min58}"
      "{\\version1}}";
  // The right tab stop at textWidth_ puts "Report:" and the model name against the right margin.
  // The PAGE field's result of 1 is shown until a reader updates the field.
  stream_ += "{\\header \\pard\\plain \\ql \\li0\\ri-334\\widctlpar\\tqr\\tx" +
             std::to_string(textWidth_) +
             "\\aspalpha\\aspnum\\faauto\\adjustright\\rin-334\\lin0\\itap0"
             "\\fs24\\lang1060\\langfe1033\\cgrid\\langnp1060\\langfenp1033 "
             "{\\fs20\\lang1033\\langfe1033\\langnp1033 Page: }"
             "{\\field{\\*\\fldinst {\\cs18 PAGE  }}"
             "{\\fldrslt {\\cs18\\lang1024\\langfe1024\\noproof 1}}}"
             "{\\cs18 \\tab Report: " +
             RtfEscape(ModelBaseName()) + "}{\\par }}";
  // The body is written between the header and the closing brace of the document.
  WriteCommonPart();
  stream_ += " }";
}

void TRTFReporter::Generate() {
  // 8640 twips is 6 inches of text width, which the header's tab stop uses.
  textWidth_ = 8640;
  // The report panel is hidden while it is filled and shown again at the end.
  if (ctx_.targetIsReportPanel) target_.SetVisible(false);
  WriteRTFDocument();
  std::string bytes = std::move(stream_);
  stream_.clear();
  // The marker is searched for in the parsed text because the caret and line count in the shown
  // text, not in the RTF bytes.
  if (PreviewedSection != 0) {
    if (const size_t at = bytes.find(kPreviewMarker); at != std::string::npos) {
      // The marker's place in the shown text: one line per paragraph and per
      // table cell.
      const TRtfDocument doc = ReadRtf(bytes);
      const std::string marker = kPreviewMarker;
      int64_t offset = 0;
      int line = 0;
      bool found = false;
      auto visit = [&](const std::string& text) {
        if (found) return;
        if (const size_t p = text.find(marker); p != std::string::npos) {
          offset += static_cast<int64_t>(p);
          found = true;
          return;
        }
        // Each paragraph or cell counts its text plus one separator. For "Title", "" and "ab"
        // followed by the marker, the offset is 6 + 1 + 2 = 9 and the line is 2.
        offset += static_cast<int64_t>(text.size()) + 1;
        ++line;
      };
      for (const TRtfBlock& b : doc.blocks) {
        if (!b.isTable) {
          visit(b.paragraph.Text());
          continue;
        }
        for (const TRtfTableRow& r : b.rows)
          for (size_t c = 0; c < r.cells.size(); ++c) visit(r.CellText(c));
      }
      // If the parsed text has no marker, these hold the length and line count of the whole text.
      previewCaret_ = offset;
      previewLine_ = line;
      // The marker is removed from the bytes before they are loaded, so it never shows.
      bytes.erase(at, marker.size());
    }
  }
  target_.LoadRtf(bytes);
  // Only a full report, with no previewed section, is handed to the panel's lastReportStream.
  if (PreviewedSection == 0 && ctx_.targetIsReportPanel && ctx_.lastReportStream)
    *ctx_.lastReportStream = std::move(bytes);
  target_.SetVisible(true);
  target_.SetCaret(0);
}

void TRTFReporter::WriteObjectDescription(int n) {
  if (objectKind_ == ObjRandomVariable) {
    auto* rv = static_cast<TExtendedRandomVariable*>(Get_TSMObject(n, ObjRandomVariable));
    if (!rv) return;
    char title[256] = {};
    GetDatatypeTitle(ObjRandomVariable, title);
    // The title is cut to 39 characters before escaping, so no escape sequence is split. The
    // description is cut to 117 characters in the same way.
    std::string line = RtfEscape((TrimBlanks(title) + " name: ").substr(0, 39)) +
                       RtfEscape(ShortText(rv->distribution.name)) +
                       " \\tab Index: " + std::to_string(n);
    const std::string description = ShortText(rv->description);
    if (!IsBlank(description))
      line += " \\i Description: " + RtfEscape(description.substr(0, 117)) + "\\i0";
    WriteRawLine(line, 0);
    std::string typeTitle;
    const auto columns = ParameterTable(*rv, typeTitle);
    // "\pard{" opens a group with tab stops at 1900 and 4000 twips. Every path from here closes it
    // with "}".
    WriteRawLine("Distribution type: " + RtfEscape(typeTitle) + " \\pard{\\tx1900\\tx4000", 0);
    if (columns.empty()) {
      WriteRaw(" }");
      return;
    }
    std::string head;
    for (const auto& c : columns) head += RtfEscape(TrimBlanks(c.title)) + " \\tab ";
    WriteRawLine(head, 0);
    // At most 19 parameter rows. A column with fewer labels writes an empty tab, so the other
    // columns keep their places.
    for (int r = 1; r <= 19; ++r) {
      std::string row;
      bool suppressed = false;
      for (size_t i = 0; i < columns.size(); ++i) {
        const auto& c = columns[i];
        if (c.labels.size() < static_cast<size_t>(r)) {
          row += " \\tab ";
          continue;
        }
        const std::string& label = c.labels[static_cast<size_t>(r - 1)];
        const auto& value = c.values[static_cast<size_t>(r - 1)];
        row += i == 0 ? std::string("{").append(RtfEscape(TrimBlanks(label))) + "}"
                      : std::string(" ").append(RtfEscape(label));
        row += " = " + (value ? RtfEscape(TrimBlanks(*value)) : std::string()) + "\\tab ";
        if (i == 0 && !value) suppressed = true;
      }
      // A row is left out when the first column has a label but no value, or when every column is
      // empty.
      if (suppressed || common::LowerCaseAscii(row) == " \\tab  \\tab  \\tab ") continue;
      WriteRawLine(row, 0);
    }
    WriteRawLine(" \\tab  \\tab  \\tab }", 0);
  } else if (objectKind_ == ObjFormula) {
    auto* f = static_cast<TUdf*>(Get_TSMObject(n, ObjFormula));
    if (!f) return;
    // With more than nine formulas, numbers below 10 get two extra spaces so that they line up
    // with two-digit numbers.
    const bool many = GetNumberOfFormulas() > 9;
    WriteRawLine("", 0);
    WriteRawLine("\\pard \\tqr\\tx800\\tx900{" + std::string(many && n < 10 ? "  " : "") +
                     std::to_string(n) + ".  " + RtfEscape(ShortText(f->name)) + ":  " +
                     RtfEscape(ShortText(f->text)) + " }",
                 0);
    const std::string description = ShortText(f->description);
    if (!IsBlank(description))
      WriteRawLine("\\pard \\tqr\\tx800\\tx900{" + std::string(many ? "  " : "") +
                       "       \\i Description: " + RtfEscape(description) + " }",
                   0);
  } else {
    // Other object kinds are described by the base class.
    TReporter::WriteObjectDescription(n);
  }
}

}  // namespace tesmira::wb
