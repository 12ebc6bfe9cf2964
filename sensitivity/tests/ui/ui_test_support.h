// Helpers of the window tests: services that record boxes and answer file
// choosers and dialogs, a temporary program folder with its settings file,
// and a started main window.
#pragma once

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QImage>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <deque>
#include <functional>
#include <memory>

#include "main_window.h"
#include "services.h"
#include "settings_file.h"
#include "test_support.h"

namespace tesvane::test {

// Sets ExeFolder to a temporary folder with a settings file that turns
// "Import selected" off (or on), and restores it afterwards.
class TSettingsScope {
 public:
  explicit TSettingsScope(bool importSelected) : saved_(ExeFolder) {
    ExeFolder = dir_.Path().string();
    WriteText(dir_.File("Tesvane.ini"), std::string("[General settings]\r\nImport selected=") +
                                            (importSelected ? "1" : "0") + "\r\n");
  }
  ~TSettingsScope() { ExeFolder = saved_; }
  std::string Ini() const { return dir_.File("Tesvane.ini"); }

 private:
  TTempDir dir_;
  std::string saved_;
};

// One QApplication for the whole test program. Offscreen, its screen is
// larger than the platform's 800 x 600, so that a window of the default
// size and its frame fit on it as on a desktop.
inline QApplication& App() {
  static int argc = 1;
  static char name[] = "tesvane_ui_tests";
  static char* argv[] = {name, nullptr};
  if (QApplication::instance() == nullptr) {
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen") {
      // One file per process: CTest runs the cases of this program side by
      // side, and a file rewritten by one while another reads it is invalid.
      // Qt reads the platform's options as Latin-1: a temporary folder
      // whose name holds other letters would reach it garbled, so the file
      // goes in the working folder (the test's build folder) by a name
      // without them.
      const QString fileName =
          QString("tesvane_ui_tests_screen_%1.json").arg(QCoreApplication::applicationPid());
      QString config = QDir::temp().filePath(fileName);
      for (QChar c : config)
        if (c.unicode() > 0x7E) {
          config = fileName;
          break;
        }
      QFile file(config);
      if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(R"({"screens": [{"name": "test", "x": 0, "y": 0, "width": 1600,)"
                   R"( "height": 1000, "logicalDpi": 96, "logicalBaseDpi": 96}]})");
        file.close();
        qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toLocal8Bit());
        static const struct TRemoveAtExit {
          QString name;
          ~TRemoveAtExit() { QFile::remove(name); }
        } remove{config};
      }
    }
    new QApplication(argc, argv);
  }
  return *qApp;
}

// The widget painted over an image filled with `marker`. A widget that paints
// itself opaque and leaves a pixel unpainted shows whatever the screen held
// there before; here that pixel keeps the marker.
inline QImage PaintedOver(QWidget& widget, const QColor& marker) {
  QImage image(widget.size(), QImage::Format_RGB32);
  image.fill(marker);
  widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return image;
}

// The pixels of the image in the colour.
inline int CountPixels(const QImage& image, const QColor& color) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) count += image.pixel(x, y) == color.rgb();
  return count;
}

struct TBox {
  QString Caption, Text;
  QMessageBox::Icon Icon;
};

class TTestServices : public TUiServices {
 public:
  std::vector<TBox> Boxes;
  std::deque<QString> OpenAnswers;
  // Each save answer: the path and the filter entry chosen.
  std::deque<std::pair<QString, int>> SaveAnswers;
  std::vector<QStringList> SaveFilters;
  std::vector<QString> SaveStarts;  // the folder or name each save dialog started at
  std::vector<QString> OpenTitles;
  // Answers a modal dialog; without one a dialog is cancelled.
  std::function<int(QDialog&)> DialogAnswer;
  int Dialogs = 0;
  std::vector<QString> Documents;

  void Message(QWidget*, const QString& caption, const QString& text,
               QMessageBox::Icon icon) override {
    Boxes.push_back({caption, text, icon});
  }
  QString OpenFile(QWidget*, const QString& title, const QStringList&, int, const QString&,
                   const QString&) override {
    OpenTitles.push_back(title);
    if (OpenAnswers.empty()) return {};
    QString p = OpenAnswers.front();
    OpenAnswers.pop_front();
    return p;
  }
  QString SaveFile(QWidget*, const QString&, const QStringList& filters, int& selected,
                   const QString& start) override {
    SaveFilters.push_back(filters);
    SaveStarts.push_back(start);
    if (SaveAnswers.empty()) return {};
    auto a = SaveAnswers.front();
    SaveAnswers.pop_front();
    selected = a.second;
    return a.first;
  }
  int Exec(QDialog& dialog) override {
    ++Dialogs;
    return DialogAnswer ? DialogAnswer(dialog) : QDialog::Rejected;
  }
  void OpenDocument(const QString& path) override { Documents.push_back(path); }

  QStringList Texts() const {
    QStringList t;
    for (const TBox& b : Boxes) t << b.Text;
    return t;
  }
};

// A program folder with "Import selected=0" (the picker would open at every
// load otherwise), services installed, and a window on demand.
class TWindowFixture : public ::testing::Test {
 protected:
  TWindowFixture() : settings_(false) {
    App();
    SetServices(&services);
  }
  ~TWindowFixture() override {
    window.reset();
    SetServices(nullptr);
  }
  TFormTesvaneMain& Start(const QString& commandLine = {}) {
    window = std::make_unique<TFormTesvaneMain>(commandLine);
    window->show();
    QApplication::setActiveWindow(window.get());
    QCoreApplication::processEvents();
    return *window;
  }
  std::string Ini() const { return settings_.Ini(); }
  std::string Folder() const { return ExeFolder; }
  // Runs the checked pairs and waits for the end of the run.
  void RunAndWait() {
    QTest::mouseClick(window->btnRun, Qt::LeftButton);
    WaitForRun();
  }
  void WaitForRun(int ms = 60000) {
    QTRY_VERIFY_WITH_TIMEOUT(!window->Running(), ms);
    QCoreApplication::processEvents();
  }
  // Runs check at the default size (800 x 650), then maximised.
  template <typename F>
  void AtBothSizes(F&& check) {
    for (bool maximised : {false, true}) {
      SCOPED_TRACE(maximised ? "maximised" : "default size");
      if (maximised) window->showMaximized();
      QCoreApplication::processEvents();
      check();
    }
  }
  void Check(QListWidget* list, int row, bool on = true) {
    list->item(row)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
  }

  TSettingsScope settings_;
  TTestServices services;
  std::unique_ptr<TFormTesvaneMain> window;
};

}  // namespace tesvane::test
