#include "workbench.h"

#include "cp437.h"
#include "tesmira/model_files.h"

namespace tesmira::wb {

namespace {

IPrompt* overflowPrompt = nullptr;

void ShowOverflow(const char* text) {
  if (overflowPrompt) overflowPrompt->Show(TMessageKind::Warning, Cp437ToUtf8(text ? text : ""));
}

}  // namespace

void TWorkbench::UndoStarting() { ui_.ClearUserDefinedQuantiles(); }

bool TWorkbench::ApplyUndoGroup(TUndoItems& group, bool undo) {
  return group.ApplyGroup(*this, undo);
}

// An undone or redone change is a change of the model like any other: it
// differs from the file until saved, even when the file was saved before.
void TWorkbench::UndoApplied() {
  if (FileOpen) SetModified(*this, true);
}

void UpdateViewOnce(TWorkbench& wb, unsigned mask) {
  if (wb.HoldingViews)
    wb.HeldViews |= mask;
  else
    wb.Ui().UpdateView(mask);
}

void SetModified(TWorkbench& wb, bool modified, bool) {
  if (wb.CurrentFileKind == FileKindOutputFile || wb.CurrentFileKind == FileKindSampleFile) {
    wb.Modified = false;
    return;
  }
  if (modified) wb.ReportAvailable = false;
  wb.Modified = modified;
  wb.Ui().UpdateSaveButton();
}

void InstallOverflowWarning(TWorkbench& wb) {
  overflowPrompt = &wb.Prompt();
  SetRanvarOverflowHandler(ShowOverflow);
}

void RemoveOverflowWarning() {
  SetRanvarOverflowHandler(nullptr);
  overflowPrompt = nullptr;
}

}  // namespace tesmira::wb
