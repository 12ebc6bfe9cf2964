// The main window's report panel: the report's text as the user reads and
// edits it, with what it holds (its tag), the office document it names and
// the bytes of the last rich-text report, which are saved and printed as
// they are.
#pragma once

#include <QTextEdit>
#include <memory>
#include <string>

#include "report_sections.h"
#include "report_writer.h"

namespace tesmira::wb {

class TReportPanel : public QTextEdit {
  Q_OBJECT
 public:
  explicit TReportPanel(QWidget* parent);
  ~TReportPanel() override;

  TReportTag Tag() const { return tag_; }
  // The office document of the last office report, where it is kept.
  const std::string& Document() const { return document_; }
  // The bytes of the last rich-text report.
  const std::string& Stream() const { return stream_; }
  // Where a report is generated: the panel's text and its stream.
  IReportTarget& Target() { return *target_; }

  // A report generated into the panel, of the tag's kind (and its office
  // document). Only a full rich-text report is kept read-only, as its
  // bytes; the others may be edited.
  void Show(TReportTag tag, const std::string& document = {});
  // Back to no report.
  void Clear();
  // Writes the report to name whole, beside it and renamed over it: a
  // rich-text report its bytes, any other its text with CR LF. False with
  // the error when it could not (the panel then stays modified).
  bool SaveAs(const std::string& name, std::string& error);
  // The office document now at path: the panel names it.
  void MoveDocument(const std::string& path);

 private:
  TReportTag tag_ = TReportTag::Empty;
  std::string document_;
  std::string stream_;
  std::unique_ptr<IReportTarget> target_;
};

}  // namespace tesmira::wb
