// tesvane: the sensitivity program. One optional argument, the path of a
// sample file, opened when the main window is first activated.
#include <malloc.h>
#include <QtCore/QStandardPaths>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>

#include <exception>

#include "main_window.h"
#include "sample_store.h"
#include "settings_file.h"

namespace {

// Errors never cross the event loop: a handler's exception is shown and the
// normal cursor comes back.
class TTesvaneApplication : public QApplication {
 public:
  using QApplication::QApplication;
  bool notify(QObject* receiver, QEvent* event) override {
    try {
      return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
      while (QApplication::overrideCursor() != nullptr) QApplication::restoreOverrideCursor();
      QMessageBox::critical(activeWindow(), "Error", QString::fromStdString(e.what()));
    } catch (...) {
      while (QApplication::overrideCursor() != nullptr) QApplication::restoreOverrideCursor();
      QMessageBox::critical(activeWindow(), "Error", "Unknown error");
    }
    return false;
  }
};

}  // namespace

int main(int argc, char** argv) {
  // Sample rows and run caches (a megabyte and more) are taken from and given
  // back to the system: otherwise the allocator, once such a block is freed,
  // keeps the next ones in its heap and the memory of freed caches stays.
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
  TTesvaneApplication app(argc, argv);
  QApplication::setApplicationName("Tesvane");
  tesvane::ExeFolder = tesvane::ChooseSettingsFolder(
      QCoreApplication::applicationDirPath().toStdString(),
      QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation).toStdString());
  const QStringList args = QApplication::arguments();
  tesvane::TFormTesvaneMain window(args.size() > 1 ? args[1] : QString());
  window.show();
  window.activateWindow();
  return QApplication::exec();
}
