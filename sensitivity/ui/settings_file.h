// Where Tesvane's settings file is: "Tesvane.ini" in the program's folder.
// Only the windows open it; the core is given the values it needs.
#pragma once

#include <string>

namespace tesvane {

// The program's folder (set at start, before the main window is made).
extern std::string ExeFolder;

// ExeFolder + "/Tesvane.ini" ("Tesvane.ini" while ExeFolder is empty).
std::string SettingsFileName();

}  // namespace tesvane
