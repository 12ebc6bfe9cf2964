// The workbench's windows over large models (offscreen), timed here rather
// than in the tests (which count the cells asked of the engine instead):
// opening a model of 1000 variables and 1000 formulas and paging through both
// lists, and a correlation matrix of 1000 members opened and scrolled to its
// far corner.
//
//   QT_QPA_PLATFORM=offscreen bench_workbench_large_views [folder]
#include <QApplication>
#include <QKeyEvent>
#include <QTableView>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "bench_objects.h"
#include "dependence_panel.h"
#include "main_window.h"
#include "qt_services.h"
#include "tesmira/model.h"
#include "tesmira/model_files.h"
#include "tesmira/short_string.h"

namespace {

using Clock = std::chrono::steady_clock;
// Returns the milliseconds since t0 on the steady clock as a double, so fractions of a millisecond
// show in the printed times.
double Ms(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

}  // namespace

// Builds and saves a model of 1000 variables and 1000 formulas, then times opening it in the main
// window and paging its lists, then builds 1000 variables in memory and times a correlation matrix
// over them; returns 1 if the dependence panel cannot be found.
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // The folder comes from the first argument if there is one, else a subfolder of the system
  // temporary directory.
  const std::filesystem::path dir =
      argc > 1 ? argv[1] : std::filesystem::temp_directory_path() / "tesmira_views_bench";
  std::filesystem::create_directories(dir);
  const std::string model = (dir / "big.tsm").string();
  Init_data();
  for (int i = 1; i <= 1000; ++i) {
    bench::AddVariable("v" + std::to_string(i));
    // Each formula refers to its variable, for example f7 gets the text "v7*2".
    bench::AddFormula("f" + std::to_string(i), "v" + std::to_string(i) + "*2");
  }
  Mark_AllTSMObjectsSelected(true);
  WriteTSMFile(model.c_str());
  // The model is reset after the write, so the window's open below has to read everything back
  // from the file.
  Init_data();

  tesmira::wb::TQtPrompt prompt;
  tesmira::wb::TQtFileChooser chooser;
  tesmira::wb::TFrmTesmiraMain w(prompt, chooser, "");
  w.resize(900, 640);
  w.show();
  // Events are processed once before the clock starts, so showing the window is not counted in the
  // open time.
  QApplication::processEvents();

  auto t0 = Clock::now();
  w.OpenGivenFile(model);
  QApplication::processEvents();
  const double open = Ms(t0);
  t0 = Clock::now();
  // Twenty PageDown presses and releases go straight to the variable list, with events processed
  // after each so every page's repaint falls inside the timing.
  for (int step = 0; step < 20; ++step) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_PageDown, Qt::NoModifier);
    QApplication::sendEvent(w.TestWidgets().listVar, &press);
    QApplication::sendEvent(w.TestWidgets().listVar, &release);
    QApplication::processEvents();
  }
  w.TestWidgets().listVar->scrollToBottom();
  w.TestWidgets().listVar->selectRow(999);
  w.ChangePanel(tesmira::wb::TPanel::Formulas);
  w.TestWidgets().listFor->scrollToBottom();
  w.TestWidgets().listFor->selectRow(500);
  QApplication::processEvents();
  const double scroll = Ms(t0);
  std::printf(
      "1000 variables and 1000 formulas: open %.1f ms, 20 pages and two selections %.1f ms\n", open,
      scroll);

  // The second measure needs no file: a fresh model of 1000 variables is built in memory.
  Init_data();
  for (int k = 0; k < 1000; ++k) bench::AddVariable("v" + std::to_string(k));
  // As in the model benchmarks, the dependence nodes are updated after the variables are added and
  // before they are fetched below.
  Update_TSMObjects(ObjDependenceNode);
  w.ChangePanel(tesmira::wb::TPanel::Dependence);
  auto* panel = w.findChild<tesmira::wb::TDependencePanel*>("panDep");
  if (!panel) {
    std::printf("no dependence panel\n");
    return 1;
  }
  panel->NewCorrelationMatrixClick();
  std::vector<void*> all;
  // Dependence nodes are fetched by indices 1 to 1000.
  for (int k = 1; k <= 1000; ++k) all.push_back(Get_TSMObject(k, ObjDependenceNode));
  t0 = Clock::now();
  panel->TestWidgets().gridModel->SetMembers(all);
  // grab() renders the grid offscreen, so the time covers painting the visible cells and not just
  // handing over the members.
  panel->TestWidgets().gridDepends->grab();
  const double grid = Ms(t0);
  t0 = Clock::now();
  // Row and column 999 are the last of the 1000, the matrix's far corner.
  panel->TestWidgets().gridDepends->scrollTo(panel->TestWidgets().gridModel->index(999, 999));
  panel->TestWidgets().gridDepends->grab();
  const double corner = Ms(t0);
  std::printf("correlation matrix of 1000: open %.1f ms, scroll to the far corner %.1f ms\n", grid,
              corner);
  return 0;
}
