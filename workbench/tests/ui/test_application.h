// The one QApplication of the window tests' program, made by the first test
// that needs it.
#pragma once

#include <QApplication>

namespace tesmira::wb::test {

inline void EnsureApplication() {
  static int argc = 1;
  static char name[] = "workbench_ui_tests";
  static char* argv[] = {name, nullptr};
  if (!QApplication::instance()) new QApplication(argc, argv);
}

}  // namespace tesmira::wb::test
