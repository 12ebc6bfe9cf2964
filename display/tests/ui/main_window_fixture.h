#pragma once

// The main window's tests: a settings file and sample files in a temporary
// folder, and dialogs answered by the test services.

#include <QApplication>
#include <QTreeWidget>

#include "name_rows.h"
#include "plot_fixture.h"
#include "test_services.h"
#include "ui/main_window.h"
#include "ui/picker_dialog.h"
#include "ui/services.h"
#include "ui/tesplore_view.h"

class MainWindowTest : public plots::PlotTest {
 protected:
  void SetUp() override {
    PlotTest::SetUp();
    SetSettingsFilePath(dir.File("tesplore.INI"));
    SetServices(&services);
    ColorRecord = ColorPreset(PresetDefaultColor);
  }
  void TearDown() override {
    SetServices(nullptr);
    SetSettingsFilePath(std::string());
  }
  // A sample file of n samples: column c holds c + i / n for sample i.
  QString Samples(const std::string& name, int columns, int n) {
    std::vector<std::string> names;
    testfiles::Table rows(static_cast<std::size_t>(n));
    for (int c = 0; c < columns; ++c) names.push_back(std::string("v").append(std::to_string(c)));
    for (int i = 0; i < n; ++i) {
      for (int c = 0; c < columns; ++c)
        rows[static_cast<std::size_t>(i)].push_back(c + double(i) / n);
    }
    const bool sam = QString::fromStdString(name).endsWith(".sam", Qt::CaseInsensitive);
    return QString::fromStdString(dir.Write(
        name, sam ? testfiles::SamText(names, {}, rows) : testfiles::SaeText(names, rows)));
  }
  // The picker the window asks, shown: every name of its list apart from
  // every other, a cut of it with the whole name as its tooltip. Gives the
  // list for what the caller does next.
  static QTreeWidget& CheckPickerRows(QDialog& dialog, const QStringList& names) {
    auto& picker = static_cast<TFrmTesploreRandVarPicker&>(dialog);
    picker.show();
    QApplication::processEvents();
    QTreeWidget& list = *picker.m_lstViewRandVars;
    common::test::CheckNameRows(list, names);
    return list;
  }
  // The texts of an export of the view at w x h into file, followed by
  // those of the screen's render that comes after it.
  std::vector<std::pair<QRect, QString>> ExportedTexts(TFrmTesploreView& view, int w, int h,
                                                       const std::string& file) {
    std::vector<std::pair<QRect, QString>> texts;
    services.userDefined = true;
    services.width = w;
    services.height = h;
    view.SetTextLog(&texts);
    EXPECT_TRUE(view.ExportImage(QString::fromStdString(dir.File(file))));
    view.SetTextLog(nullptr);
    return texts;
  }
  TestServices services;
};
