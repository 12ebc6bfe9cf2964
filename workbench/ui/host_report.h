// The main window's role of holding the report pane (see host_window.h).
#pragma once

#include <string>

#include "report_sections.h"

class QTextEdit;

namespace tesmira::wb {

// The report pane and what it holds.
struct TReportPane {
  QTextEdit* Pane = nullptr;
  TReportTag* Tag = nullptr;
  // The office document of the last office report, where it is kept.
  std::string* Document = nullptr;
  // The bytes of the last rich-text report, saved as they are.
  std::string* Stream = nullptr;
};

class IReportPane {
 public:
  virtual ~IReportPane() = default;

  virtual TReportPane ReportPane() = 0;
};

}  // namespace tesmira::wb
