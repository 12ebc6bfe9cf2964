// The main window over a fresh engine model, with scripted prompts and file
// choosers and a settings file in the test's own folder.
#pragma once

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QPushButton>
#include <QTableView>
#include <QtTest/QTest>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "main_window.h"
#include "model_fixture.h"
#include "model_helpers.h"
#include "report_panel.h"
#include "run_commands.h"
#include "simulation_dialog.h"
#include "tesmira/simulation.h"

namespace tesmira::wb::test {

class WindowTest : public ModelTest {
 protected:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "workbench_ui_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = QApplication::instance() ? nullptr : new QApplication(argc, argv);
    (void)app;
    // The clipboard is the process's: what an earlier case cut or copied
    // would make Exit ask to clear it.
    QGuiApplication::clipboard()->clear();
    ModelTest::SetUp();
    settings = QString::fromStdString(Path("tesmira.INI"));
    startFolder_ = QDir::currentPath();
    startDisplay_ = CurrentDisplaySettings();
  }
  void TearDown() override {
    win.reset();
    // A window starts in the folder its settings name (this case's own), and
    // a run works in the model's: the next case starts where this one did.
    QDir::setCurrent(startFolder_);
    // The number format is the program's, and a window reads it from its
    // settings: the next case starts from the one this case found.
    SetCurrentDisplaySettings(startDisplay_);
    ModelTest::TearDown();
  }
  TFrmTesmiraMain& Open(const QStringList& args = {}) {
    win = std::make_unique<TFrmTesmiraMain>(f.prompt, f.chooser, settings, args);
    return *win;
  }
  // The window shown and active without its logo, so that clicks give the
  // focus as they do for a user; false when it did not become active.
  bool OpenActive() {
    Open().show();
    for (QWidget* logo : win->findChildren<QWidget*>("LogoForm")) logo->close();
    win->activateWindow();
    return QTest::qWaitForWindowActive(win.get());
  }
  // Writes a model file with variables of those names and formulas, then
  // leaves the engine with an empty model.
  std::string WriteModel(const std::string& name, const std::vector<std::string>& variables,
                         const std::vector<std::pair<std::string, std::string>>& formulas = {}) {
    Init_data();
    for (const std::string& v : variables) AddVariable(v);
    for (const auto& [n, t] : formulas) AddFormula(n, t);
    Mark_AllTSMObjectsSelected(true);
    const std::string path = Path(name);
    EXPECT_GT(WriteTSMFile(path.c_str()), 0);
    Init_data();
    return path;
  }
  // Run > Simulate with a click on Run in the dialog, which then ends with
  // result (1 Close, 6 "Display Report"); the dialog, or none when it did
  // not show.
  TFrmSimulation* SimulateThroughTheDialog(TRunCommands& run, int result = 1) {
    TFrmSimulation* shown = nullptr;
    run.ExecSimulation = [&](TFrmSimulation& d) {
      shown = &d;
      d.show();
      QTest::mouseClick(d.butRun, Qt::LeftButton);
      d.hide();
      return result;
    };
    run.TestWidgets().mitSimulate->trigger();
    return shown;
  }
  // A generated test's count (or first seed) from its environment variable.
  static int EnvCount(const char* variable, int fallback) {
    const char* v = std::getenv(variable);
    return v && *v ? std::atoi(v) : fallback;
  }
  // Clicks the row of the list that shows that name.
  static void ClickRow(QTableView* list, const QString& name) {
    for (int r = 0; r < list->model()->rowCount(); ++r)
      if (list->model()->index(r, 1).data().toString() == name) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(list->model()->index(r, 1)).center());
        return;
      }
    ADD_FAILURE() << "no row " << name.toStdString();
  }
  // One run of the open model, so that a report has data.
  void RunModelOnce() {
    SyncNodes();
    TRunRequest r = DefaultRunRequest;
    r.runs = 1;
    r.options = 0;
    ASSERT_EQ(Run_simul(&r), RunCompleted);
    win->Workbench().ReportAvailable = true;
  }
  // Every node in a structure: "child<parent" (with " r " and its
  // correlation when asked) or the root alone, with the children in their
  // order.
  static std::string Trees(bool correlations = false) {
    std::string out;
    for (int k = 1; k <= Get_TSMObjectsNumber(ObjDependenceNode); ++k) {
      void* q = Get_TSMObject(k, ObjDependenceNode);
      char name[256] = {};
      GetDepNodeName(q, name);
      const std::string parent = ParentOf(name);
      int32_t count = 0;
      Process_dep_node(q, nullptr, &count, DepNodeCount);
      if (parent.empty() && count == 0) continue;
      out += std::string(name) + (parent.empty() ? "" : "<" + parent);
      if (correlations && !parent.empty()) {
        char r[32];
        std::snprintf(r, sizeof r, " r %.6g", Get_node_correlation_with_parent(q));
        out += r;
      }
      out += " ";
    }
    return out;
  }
  std::vector<std::string> Names(QTableView* list) {
    std::vector<std::string> names;
    for (int r = 0; r < list->model()->rowCount(); ++r)
      names.push_back(list->model()->index(r, 1).data().toString().toStdString());
    return names;
  }

  QString settings;
  std::unique_ptr<TFrmTesmiraMain> win;
  QString startFolder_;
  TDisplaySettings startDisplay_{};
};

}  // namespace tesmira::wb::test
