// What the sample readers and the converter need of the windows: progress,
// status texts, messages and the busy cursor; and the selector by which the
// file commands choose a file's variables.
// The windows implement it; a test answers it. Every call is pure, so that an
// implementation cannot leave one out (an error box would vanish unseen).
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "sample_store.h"

namespace tesvane {

class TReaderHost {
 public:
  virtual ~TReaderHost() = default;
  virtual void ShowProgress(bool visible) = 0;
  virtual void SetProgress(int32_t percent) = 0;
  // The first panel of the status bar.
  virtual void SetStatus(const std::string& text) = 0;
  virtual void SetBusyCursor(bool busy) = 0;
  // Lets the windows repaint during a long read (user input waits).
  virtual void ProcessMessages() = 0;
  // Whether the user asked to stop the load (Cancel, or closing the window);
  // the readers ask as they go and then raise ELoadCancelled.
  virtual bool LoadCancelled() = 0;
  // A plain message box.
  virtual void ShowMessage(const std::string& text) = 0;
  // An error box (error icon, OK button).
  virtual void ShowError(const std::string& text) = 0;
};

// Which of a file's variables a reader loads, and in which order. A reader
// calls it once it has read the file's variable list (file order, Id =
// position) and before it reads any value; it answers positions into that
// list and may raise ESensitivityError. The file commands make it
// (VariableSelector); a null selector loads the first MaxImportVariables.
using TVariableSelector =
    std::function<std::vector<int32_t>(const TRandVarList& all, const std::string& fileName)>;

// What a reader loads when given a selector: the selector's answer, or the
// first MaxImportVariables variables for a null selector.
std::vector<int32_t> SelectedPositions(const TVariableSelector& select, const TRandVarList& all,
                                       const std::string& fileName);

// A load stopped by the user: the reader leaves the store as it was.
class ELoadCancelled : public std::runtime_error {
 public:
  ELoadCancelled() : std::runtime_error("Loading cancelled") {}
};

// Copies of the selected variables in selection order, each Id set to its new position.
TRandVarList CopySelectedVariables(const TRandVarList& all, const std::vector<int32_t>& selected);

}  // namespace tesvane
