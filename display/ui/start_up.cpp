/*
 * Starts the display program and keeps errors from ending it silently. The application object
 * catches ut::Exception and standard exceptions that escape event handlers, shows their message
 * and lets the event loop go on. The session builds the main window, applies the command line,
 * shows the window and runs the loop. An error that escapes the session is shown in a box and
 * becomes a failure status.
 */
#include "ui/start_up.h"

#include <cstdlib>
#include <exception>

#include "ui/main_window.h"
#include "ui/services.h"

bool ProcessCommandLine(TFrmTesplore& window, const QStringList& arguments) {
  const TCommandLine line = ParseCommandLine(arguments);
  if (!line.valid) {
    ShowErrorBox(QStringLiteral("Invalid command line arguments"),
                 QStringLiteral("Tesplore Startup Error"));
    return false;
  }
  // An empty file field means no file was named, so the window opens without a document.
  if (!line.file.isEmpty()) window.LoadAndShowSampleFile(line.file);
  return true;
}

TTesploreApplication::TTesploreApplication(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationName(QStringLiteral("Tesplore"));
}

bool TTesploreApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const ut::Exception& e) {
    ShowErrorBox(QString::fromStdString(e.message()));
  } catch (const std::exception& e) {
    ShowErrorBox(QString::fromLocal8Bit(e.what()));
  }
  // After the error box, the event counts as unhandled.
  return false;
}

int RunTesploreSession(const QStringList& arguments, const std::function<int()>& loop) {
  try {
    TFrmTesplore window;
    // On this early return the window is destroyed before any event loop runs.
    if (!ProcessCommandLine(window, arguments)) return EXIT_FAILURE;
    window.show();
    return loop();
  } catch (const ut::Exception& e) {
    ShowErrorBox(QString::fromStdString(e.message()));
  } catch (const std::exception& e) {
    ShowErrorBox(QString::fromLocal8Bit(e.what()));
  } catch (...) {
    ShowErrorBox(QStringLiteral("An unexpected error has occurred.\nTesplore must close down."),
                 QStringLiteral("Fatal Error"));
  }
  // The program ended on an error: a caller (a script, the shell) sees it.
  return EXIT_FAILURE;
}

int RunTesplore(int argc, char** argv) {
  TTesploreApplication app(argc, argv);
  // QCoreApplication::arguments needs the application to exist first; the lambda refers to app,
  // which lives until the session returns.
  return RunTesploreSession(QCoreApplication::arguments(), [&app] { return app.exec(); });
}
