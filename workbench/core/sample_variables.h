// Variables made from the names of a sample file's header.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tesmira::wb {

class TWorkbench;

// Asks which names of a sample file become variables: checked (one flag
// per name, all set on entry) keeps the chosen ones; false cancels.
using TSampleNameChoice =
    std::function<bool(const std::vector<std::string>& names, std::vector<char>& checked)>;

// The message for a sample file the workbench cannot read: "Wrong or corrupt
// format of the sample file.", then the file, the line and what was wrong
// there.
std::string SampleFileFault(const std::string& fileName);

// Adds a sample-file variable (type 12) for every name of the sample file's
// header (inputs first, then outputs; position = the name's column, 1-based,
// as the run reads it), all in one undo group, and marks the model modified.
// A name that no object may take as it stands (letters the name rule
// refuses, a name in use) is made "_" and counted up until free; every name
// changed or not taken is listed in one message. ask, when given, chooses
// the names first. The number added; -1 when nothing was done (a bad file,
// after its message, or a cancelled choice).
int CreateVariablesFromSampleFile(TWorkbench& wb, const std::string& fileName,
                                  const TSampleNameChoice& ask = {});

// Batch > "Create From Sample File...": the sample file from the open
// dialog, then its variables with the names that ask chooses; the number
// added, -1 when nothing was done.
int BatchCreateFromSampleFile(TWorkbench& wb, const TSampleNameChoice& ask);
// The command is offered only while the model has no random variable.
bool SampleFileBatchEnabled();
}  // namespace tesmira::wb
