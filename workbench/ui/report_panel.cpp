/*
 * Implements the report panel, a read-only text edit that starts with a placeholder line, and the
 * target through which report generation clears it, appends lines to it and loads rich text into
 * it. The target holds references to the panel and to its stream string, so RTF bytes loaded
 * through the target become the panel's Stream for saving and printing. Show records the tag and
 * the office document, Clear goes back to the placeholder, SaveAs writes either the kept bytes or
 * the text, and MoveDocument replaces the text with a note naming the document's new path.
 */
#include "report_panel.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

#include "office_writer.h"
#include "replacing_file.h"
#include "report_printer.h"

namespace tesmira::wb {

namespace {

// The panel's text while it holds no report.
const char* const kEmptyReport = "(Click on Report|Generate to create report)";

// A report written into the panel: its text, and a rich-text report's bytes.
class TPanelReportTarget : public IReportTarget {
 public:
  TPanelReportTarget(QTextEdit& edit, std::string& rtfStream) : edit_(edit), rtf_(rtfStream) {}
  void Clear() override {
    edit_.clear();
    rtf_.clear();
  }
  void SetVisible(bool visible) override { edit_.setVisible(visible); }
  void AppendLines(const std::vector<std::string>& lines) override {
    QString text;
    for (const std::string& l : lines) {
      // A newline goes before every line except the first one written into an empty document,
      // where characterCount is 1 because it counts the final paragraph separator: lines {"a","b"}
      // give "a\nb" in an empty panel and "\na\nb" after existing text.
      if (!text.isEmpty() || edit_.document()->characterCount() > 1) text += '\n';
      text += QString::fromStdString(l);
    }
    QTextCursor c(edit_.document());
    c.movePosition(QTextCursor::End);
    c.insertText(text);
  }
  void LoadRtf(const std::string& bytes) override {
    rtf_ = bytes;
    // Headings, emphasis and tables as the document has them.
    FillRtfDocument(bytes, *edit_.document());
  }
  // Minus one drops the trailing paragraph separator that characterCount includes.
  int64_t TextLength() const override { return edit_.document()->characterCount() - 1; }
  void SetCaret(int64_t position) override {
    QTextCursor c(edit_.document());
    // Clamped to the text, so a negative position lands at the start and one past the end lands at
    // the end: 500 in a 120-character text gives 120.
    c.setPosition(static_cast<int>(std::clamp<int64_t>(position, 0, TextLength())));
    edit_.setTextCursor(c);
  }
  void SetModified(bool modified) override { edit_.document()->setModified(modified); }
  void ScrollToLine(int line) override {
    const QTextBlock b = edit_.document()->findBlockByLineNumber(line);
    // A line past the end gives an invalid block, and the caret is then left where it is.
    if (!b.isValid()) return;
    edit_.setTextCursor(QTextCursor(b));
    edit_.ensureCursorVisible();
  }

 private:
  QTextEdit& edit_;
  std::string& rtf_;
};

}  // namespace

TReportPanel::TReportPanel(QWidget* parent)
    : QTextEdit(parent), target_(std::make_unique<TPanelReportTarget>(*this, stream_)) {
  setObjectName("richReport");
  setReadOnly(true);
  // Read-only, the report keeps a caret: Ctrl+Home and Ctrl+End reach the
  // start and the end of its text.
  setTextInteractionFlags(textInteractionFlags() | Qt::TextSelectableByKeyboard);
  QFont mono("DejaVu Sans Mono");
  mono.setStyleHint(QFont::Monospace);
  setFont(mono);
  setPlainText(kEmptyReport);
}

TReportPanel::~TReportPanel() = default;

void TReportPanel::Show(TReportTag tag, const std::string& document) {
  tag_ = tag;
  document_ = document;
  // Only a rich-text tag makes the panel read-only; every other tag makes it editable.
  setReadOnly(tag == TReportTag::Rtf);
  // setReadOnly resets the interaction flags, so keyboard selection has to be added again after
  // each call.
  setTextInteractionFlags(textInteractionFlags() | Qt::TextSelectableByKeyboard);
}

void TReportPanel::Clear() {
  setPlainText(kEmptyReport);
  document()->setModified(false);
  tag_ = TReportTag::Empty;
}

bool TReportPanel::SaveAs(const std::string& name, std::string& error) {
  std::string_view bytes = stream_;
  QByteArray text;
  // bytes starts as the kept stream. Only a rich-text report with a non-empty stream is written as
  // those bytes; otherwise the text is taken, each "\n" becomes "\r\n", and the result is encoded
  // as UTF-8. text is declared outside the if so the view stays valid until the write.
  if (tag_ != TReportTag::Rtf || stream_.empty()) {
    QString lines = toPlainText();
    lines.replace("\n", "\r\n");
    text = lines.toUtf8();
    bytes = {text.constData(), static_cast<std::size_t>(text.size())};
  }
  if (!common::ReplaceFileContent(name, bytes, error)) return false;
  document()->setModified(false);
  return true;
}

void TReportPanel::MoveDocument(const std::string& path) {
  document_ = path;
  // The text becomes the note, a newline and the path, and is marked unmodified, so the note
  // itself never counts as an unsaved change.
  setPlainText(QString(kOfficeNote) + "\n" + QString::fromStdString(path));
  document()->setModified(false);
}

}  // namespace tesmira::wb
