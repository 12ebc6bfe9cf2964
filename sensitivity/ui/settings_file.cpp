/*
 * Locates the settings file: SettingsFileName joins ExeFolder with Tesvane.ini, and
 * ChooseSettingsFolder picks between the program and configuration folders.
 */
#include "settings_file.h"

#include <unistd.h>

#include <filesystem>

namespace tesvane {

std::string ExeFolder;

std::string SettingsFileName() {
  if (ExeFolder.empty()) return "Tesvane.ini";
  std::string folder = ExeFolder;
  // Adds a separator only when one is missing: both "/opt/t" and "/opt/t/" give
  // "/opt/t/Tesvane.ini".
  if (folder.back() != '/' && folder.back() != '\\') folder += '/';
  return folder + "Tesvane.ini";
}

std::string ChooseSettingsFolder(const std::string& programFolder,
                                 const std::string& configFolder) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (fs::exists(fs::path(programFolder) / "Tesvane.ini", ec) ||
      ::access(programFolder.c_str(), W_OK) == 0)
    return programFolder;
  fs::create_directories(configFolder, ec);
  return configFolder;
}

}  // namespace tesvane
