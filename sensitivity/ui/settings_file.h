// Where Tesvane's settings file is: "Tesvane.ini" in the program's folder.
// Only the windows open it; the core is given the values it needs.
#pragma once

#include <string>

namespace tesvane {

// The program's folder (set at start, before the main window is made).
extern std::string ExeFolder;

// ExeFolder + "/Tesvane.ini" ("Tesvane.ini" while ExeFolder is empty).
std::string SettingsFileName();

// The folder of the settings file: the program's folder when it holds a
// "Tesvane.ini" (read even when it cannot be written: the closing window
// says so) or can take one; otherwise the user's configuration folder,
// which is made when missing.
std::string ChooseSettingsFolder(const std::string& programFolder, const std::string& configFolder);

}  // namespace tesvane
