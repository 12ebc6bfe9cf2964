/*
 * Starts the suite's sibling programs and opens help documents through IProgramStarter, and
 * reports each failure through IPrompt as an error naming programFolder. Program paths are
 * programFolder joined directly with a bare program name, so programFolder has to end in a
 * separator. Each launcher returns true only when the starter accepted the start or open, and
 * false after showing its message.
 */
#include "launchers.h"

#include "services.h"
#include "utilities.h"

namespace tesmira::wb {

// An empty current file gives an empty result without touching the disk. Otherwise the result is
// whatever FindDerivedFile returns for the ".sam" name; for example "/m/run.tsm" is looked up as
// "/m/run.sam".
std::string CurrentSampleFile(const std::string& currentFile) {
  if (currentFile.empty()) return "";
  return FindDerivedFile(ChangeFileExt(currentFile, ".sam"));
}

namespace {

// An empty argument passes no argument at all, rather than one empty argument.
std::vector<std::string> Arguments(const std::string& argument) {
  if (argument.empty()) return {};
  return {argument};
}

}  // namespace

bool LaunchDisplayProgram(IPrompt& prompt, IProgramStarter& starter,
                          const std::string& programFolder, const std::string& argument) {
  if (starter.StartProgram(programFolder + "tesplore", Arguments(argument))) return true;
  prompt.Show(TMessageKind::Error, "Display program was not found. Please move tesplore to\r\n" +
                                       programFolder + " folder\r\n");
  return false;
}

bool LaunchSensitivityProgram(IPrompt& prompt, IProgramStarter& starter,
                              const std::string& programFolder, const std::string& argument) {
  // sae stays empty when no argument is given, so the program starts without a file. When
  // FindDerivedFile finds nothing, the unresolved ".sae" name is still passed.
  std::string sae;
  if (!argument.empty()) {
    sae = ChangeFileExt(argument, ".sae");
    if (std::string found = FindDerivedFile(sae); !found.empty()) sae = found;
  }
  if (starter.StartProgram(programFolder + "tesvane", Arguments(sae))) return true;
  prompt.Show(TMessageKind::Error,
              "Sensitivity Analysis program was not found. Please move tesvane to\r\n" +
                  programFolder + " folder\r\n");
  return false;
}

bool LaunchProbabilisticInversion(IPrompt& prompt, IProgramStarter& starter,
                                  const std::string& programFolder, const std::string& saeFile) {
  const std::string script = programFolder + kProbInversionScript;
  if (FileExists(script)) {
    std::string host = starter.FindExecutable("wscript");
    // The host found on the PATH is preferred; a wscript in programFolder is used only when the
    // PATH search comes back empty.
    if (host.empty() && FileExists(programFolder + "wscript")) host = programFolder + "wscript";
    // Without a script host the script is not handed to the desktop: its
    // default application for the file would be an editor, not a program.
    if (!host.empty() && starter.StartProgram(host, {script, saeFile, programFolder})) return true;
  }
  prompt.Show(TMessageKind::Error,
              "Probabilistic Inversion program was not found. Please move probinv_transient.vbs "
              "and ProbabilisticInversion.xls to\r\n" +
                  programFolder + " folder\r\n");
  return false;
}

bool LoadHelpDocument(IPrompt& prompt, IProgramStarter& starter, const std::string& programFolder,
                      const std::string& document, const std::string& alternative) {
  auto open = [&](const std::string& name) {
    // Only the part before '#' must exist as a file, but the full name with its anchor goes to
    // OpenDocument. For example, "TesmiraHelp.html#context20" checks for TesmiraHelp.html.
    const std::string file = name.substr(0, name.find('#'));
    return FileExists(programFolder + file) && starter.OpenDocument(programFolder + name);
  };
  if (open(document)) return true;
  // The alternative is tried only after the document failed. The message names the document
  // without its anchor, whichever of the two failed last.
  if (!alternative.empty() && open(alternative)) return true;
  prompt.Show(TMessageKind::Error,
              document.substr(0, document.find('#')) +
                  " file was not found or no application is installed to open it");
  return false;
}

std::string ContextHelpTopic(int contextId) {
  // For example, contextId 20 gives "TesmiraHelp.html#context20".
  return std::string(kHelpDocument) + "#context" + std::to_string(contextId);
}

}  // namespace tesmira::wb
