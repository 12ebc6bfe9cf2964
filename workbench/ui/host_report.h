// The main window's role of holding the report panel (see host_window.h).
#pragma once

namespace tesmira::wb {

class TReportPanel;

class IReportPane {
 public:
  virtual ~IReportPane() = default;

  virtual TReportPanel& ReportPane() = 0;
};

}  // namespace tesmira::wb
