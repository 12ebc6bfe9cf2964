#include "settings_file.h"

namespace tesvane {

std::string ExeFolder;

std::string SettingsFileName() {
  if (ExeFolder.empty()) return "Tesvane.ini";
  std::string folder = ExeFolder;
  if (folder.back() != '/' && folder.back() != '\\') folder += '/';
  return folder + "Tesvane.ini";
}

}  // namespace tesvane
