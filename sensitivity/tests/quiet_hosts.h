// Window sides that show nothing, for the tests, benchmarks and fuzz targets
// that watch none or only some of the core's calls: a fake derives from one
// and overrides what it records. Header only, without GoogleTest, so that the
// benchmarks and fuzz targets can use it too.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "nice_grid_core.h"
#include "reader_host.h"
#include "worker.h"

namespace tesvane::test {

// A reader host over TReaderHost or an interface derived from it (the script
// runner's host): no progress, texts or boxes, and the picker is cancelled.
template <class THost = TReaderHost>
class TQuietReaderHost : public THost {
 public:
  void ShowProgress(bool) override {}
  void SetProgress(int32_t) override {}
  void SetStatus(const std::string&) override {}
  void SetBusyCursor(bool) override {}
  void ProcessMessages() override {}
  bool LoadCancelled() override { return false; }
  void ShowMessage(const std::string&) override {}
  void ShowError(const std::string&) override {}
};

class TQuietRunListener : public TRunListener {
 public:
  void ToggleProgressBar() override {}
  void EnableCancel(bool) override {}
  void SetStatus(const std::string&) override {}
  void SetProgress(int32_t) override {}
  void RepaintStatusBar() override {}
  void AddResultRow(int32_t) override {}
  void ShowMessage(const std::string&) override {}
  void FinishRun() override {}
};

// A grid host without scroll bars, editor, cursor or clipboard; the client
// area and the text widths stay for each host to give.
class TQuietGridHost : public TNiceGridHost {
 public:
  std::unique_ptr<TNiceColumnData> NewColumn() override {
    return std::make_unique<TNiceColumnData>();
  }
  void ShowHideScrollBar(bool, bool) override {}
  void SetScrollBar(bool, int, int) override {}
  void SetScrollSteps(int, int) override {}
  void Invalidate(const TNiceRect&) override {}
  void InvalidateAll() override {}
  void HideEditor() override {}
  void OpenEditor(int, int) override {}
  bool EditorOpen() const override { return false; }
  void SetCursorKind(int) override {}
  void SetClipboardText(const std::string&) override {}
  bool ClipboardText(std::string&) override { return false; }
};

}  // namespace tesvane::test
