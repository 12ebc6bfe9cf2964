#include "variable_frame.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <fstream>
#include <iterator>

#include "model_helpers.h"
#include "random_paint.h"
#include "tesmira/distributions.h"
#include "whole_text.h"
#include "window_fixture.h"

namespace tesmira::wb {
namespace {

using test::WindowTest;

class VariableFrameTest : public WindowTest {
 protected:
  TRandomVariablesForm& Frame(TFrmTesmiraMain& w) {
    return *w.findChild<TRandomVariablesForm*>("RandomVariablesForm");
  }
  // A window of that height showing the first of the model's variables.
  TRandomVariablesForm& ShowFirst(const std::vector<std::string>& names, int height) {
    auto& w = Open();
    w.OpenGivenFile(WriteModel("m.tsm", names));
    w.resize(1000, height);
    w.show();
    w.ChangePanel(TPanel::Variables);
    w.TestWidgets().listVar->selectRow(0);
    QApplication::processEvents();
    return Frame(w);
  }
};

// A Normal variable's properties: at the window's default size the three
// columns and their Update buttons show without a scroll across; at
// 800 x 650 the grid may scroll, but nothing is drawn over anything.
TEST_F(VariableFrameTest, ThePropertiesFitAtTheDefaultSize) {
  auto& w = Open();
  w.OpenGivenFile(WriteModel("m.tsm", {"x", "y"}));
  // The size a first start takes on a screen larger than it.
  w.resize(900, 640);
  w.show();
  w.ChangePanel(TPanel::Variables);
  ClickRow(w.TestWidgets().listVar, "x");
  QApplication::processEvents();
  TRandomVariablesForm& fr = Frame(w);
  QScrollArea& grid = *fr.TestWidgets().scrParams;
  EXPECT_FALSE(grid.horizontalScrollBar()->isVisible());
  for (int c = 0; c < 3; ++c) {
    SCOPED_TRACE(c);
    const QWidget& update = *fr.TestWidgets().updates[c];
    ASSERT_TRUE(update.isVisible());
    const QRect shown(update.mapTo(grid.viewport(), QPoint()), update.size());
    EXPECT_GE(shown.left(), 0);
    EXPECT_LE(shown.right(), grid.viewport()->width() - 1);
  }
  w.resize(800, 650);
  QApplication::processEvents();
  EXPECT_EQ(common::test::OverlappingWidgets(&w).join('\n').toStdString(), "");
  EXPECT_EQ(common::test::CutTexts(&w).join('\n').toStdString(), "");
}

TEST_F(VariableFrameTest, EditsTheSelectedVariable) {
  auto& w = Open();
  w.OpenGivenFile(WriteModel("m.tsm", {"x", "y"}));
  w.resize(1000, 800);
  w.show();
  w.ChangePanel(TPanel::Variables);
  // Selected as a user does: a click on its row.
  ClickRow(w.TestWidgets().listVar, "x");
  TRandomVariablesForm& fr = Frame(w);
  EXPECT_EQ(fr.TestWidgets().edVarName->text(), "x");
  EXPECT_EQ(fr.TestWidgets().lab7of9->text(), "1 of 2 total");
  EXPECT_EQ(fr.TestWidgets().cbxDistribution->count(), 12);
  EXPECT_EQ(fr.TestWidgets().cbxDistribution->currentIndex(), DistNormal - 1);
  EXPECT_TRUE(fr.TestWidgets().titles[0]->isVisible());
  EXPECT_EQ(fr.TestWidgets().labels[0][0]->text(), QString::fromUtf8("µ="));  // real Greek letters
  EXPECT_TRUE(fr.TestWidgets().preview->isVisible());

  // A cell that is not a number: the red message, the model unchanged.
  fr.TestWidgets().cells[0][0]->setText("abc");
  fr.TestWidgets().updates[0]->click();
  EXPECT_EQ(fr.TestWidgets().labMessage->text(),
            "Error in the Parameters column: \"abc\" is not a number (data not updated!)");
  fr.TestWidgets().cells[0][0]->setText("4");
  fr.TestWidgets().updates[0]->click();
  double mean;
  std::memcpy(&mean, &Fetch_extended_random_variable(0, "x")->distribution.u.params[0],
              sizeof mean);
  EXPECT_EQ(mean, 4);

  // Blanks in a name become underscores.
  fr.TestWidgets().edVarName->setFocus();
  fr.TestWidgets().edVarName->selectAll();
  QTest::keyClicks(fr.TestWidgets().edVarName, "new x");
  QTest::keyClick(fr.TestWidgets().edVarName, Qt::Key_Return);
  EXPECT_EQ(Names(w.TestWidgets().listVar)[0], "new_x");

  // Two selected of different types hide the grid.
  fr.DistributionChanged(DistUniform - 1);
  w.TestWidgets().listVar->selectAll();
  EXPECT_EQ(fr.TestWidgets().cbxDistribution->currentIndex(), -1);
  EXPECT_FALSE(fr.TestWidgets().titles[0]->isVisible());
  EXPECT_EQ(fr.TestWidgets().lab7of9->text(), "|2| of 2 total");
}

// Rows of the parameter grid's first column that are shown.
int ShownRows(const TRandomVariablesForm& fr) {
  int n = 0;
  while (n < 20 && fr.TestWidgets().cells[0][static_cast<std::size_t>(n)]->isVisible()) ++n;
  return n;
}

// A long red message takes one line, ends in "..." and shows whole as the
// tooltip: the parameter grid and its "Update" buttons stay in view.
TEST_F(VariableFrameTest, LongMessageTakesOneLine) {
  TRandomVariablesForm& fr = ShowFirst({"x"}, 600);
  auto* splitter = win->findChild<QSplitter*>("splVar");
  ASSERT_NE(splitter, nullptr);
  const QList<int> sizes = splitter->sizes();
  const int before = fr.TestWidgets().updates[0]->mapTo(fr.window(), QPoint(0, 0)).y();
  fr.TestWidgets().cells[0][0]->setText(QString(300, QLatin1Char('z')));
  fr.TestWidgets().updates[0]->click();
  QApplication::processEvents();
  const QString whole = fr.TestWidgets().labMessage->toolTip();
  EXPECT_TRUE(whole.startsWith("Error in the Parameters column: \"zzz")) << whole.toStdString();
  EXPECT_TRUE(whole.endsWith("(data not updated!)"));
  EXPECT_LT(fr.TestWidgets().labMessage->text().size(), whole.size());
  EXPECT_LE(fr.TestWidgets().labMessage->height(),
            2 * fr.TestWidgets().labMessage->fontMetrics().height());
  EXPECT_TRUE(fr.TestWidgets().updates[0]->isVisible());
  EXPECT_EQ(fr.TestWidgets().updates[0]->mapTo(fr.window(), QPoint(0, 0)).y(), before);
  EXPECT_FALSE(fr.TestWidgets().updates[0]->visibleRegion().isEmpty());
  EXPECT_EQ(splitter->sizes(), sizes);  // the list keeps its width
}

TEST_F(VariableFrameTest, HelpTabsWhenSpaceIsShortAndVarWindowSettings) {
  WriteText(Path("tesmira.INI"), "[VarWindow]\r\nSplit=470\r\nShowPlot=1\r\n");
  TRandomVariablesForm& fr = ShowFirst({"x"}, 1000);
  TFrmTesmiraMain& w = *win;
  EXPECT_EQ(fr.width(), 470);
  EXPECT_EQ(fr.TestWidgets().tabHelp->currentIndex(), 1);
  // Room for both: the help lines above the plot, no tabs.
  EXPECT_TRUE(fr.TestWidgets().labHelp->isVisible());
  EXPECT_TRUE(fr.TestWidgets().preview->isVisible());
  EXPECT_FALSE(fr.TestWidgets().tabHelp->isVisible());
  EXPECT_EQ(fr.TestWidgets().tabHelp->toolTip(),
            "Show distribution formula or plot of distribution's density function");

  // Short of room: the tabs choose, "Plot" as stored, then "Formula".
  w.resize(1000, 560);
  QApplication::processEvents();
  EXPECT_TRUE(fr.TestWidgets().tabHelp->isVisible());
  EXPECT_TRUE(fr.TestWidgets().preview->isVisible());
  EXPECT_FALSE(fr.TestWidgets().labHelp->isVisible());
  QTest::mouseClick(fr.TestWidgets().tabHelp, Qt::LeftButton, {},
                    fr.TestWidgets().tabHelp->tabRect(0).center());
  EXPECT_TRUE(fr.TestWidgets().labHelp->isVisible());
  EXPECT_FALSE(fr.TestWidgets().preview->isVisible());

  win.reset();
  std::ifstream in(Path("tesmira.INI"));
  const std::string ini((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string section = ini.substr(ini.find("[VarWindow]"));
  EXPECT_NE(section.find("ShowPlot=0"), std::string::npos);
  EXPECT_NE(section.find("Split=470"), std::string::npos);
}

TEST_F(VariableFrameTest, DiscreteShowsTheRowsThatFit) {
  TRandomVariablesForm& fr = ShowFirst({"d"}, 600);
  TFrmTesmiraMain& w = *win;
  fr.DistributionChanged(DistributionIndex(DistDiscrete));
  QApplication::processEvents();
  const int few = ShownRows(fr);
  EXPECT_GE(few, 1);
  EXPECT_LT(few, 20);
  // The shown rows and their Update button lie inside the grid's view.
  const QWidget* view = fr.TestWidgets().scrParams->viewport();
  EXPECT_LE(fr.TestWidgets()
                .updates[0]
                ->mapTo(view, QPoint(0, fr.TestWidgets().updates[0]->height()))
                .y(),
            view->height());

  w.resize(1000, 1400);
  QApplication::processEvents();
  EXPECT_EQ(ShownRows(fr), 20);
  w.resize(1000, 600);
  QApplication::processEvents();
  EXPECT_EQ(ShownRows(fr), few);
}

TEST_F(VariableFrameTest, PlotsAtItsSizeAndBrowsesForAMissingFile) {
  WriteText(Path("t.dis"), "1\n");
  TRandomVariablesForm& fr = ShowFirst({"x"}, 800);
  // The preview is plotted at its laid-out size: the curve reaches its right quarter.
  const QImage& image = fr.TestWidgets().preview->Image();
  ASSERT_EQ(image.size(), fr.TestWidgets().preview->size());
  int curve = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = image.width() * 3 / 4; x < image.width(); ++x)
      curve += image.pixelColor(x, y) == QColor(Qt::black);
  EXPECT_GT(curve, 0);
  f.chooser.openAnswers.push_back({Path("t.dis")});
  fr.DistributionChanged(DistributionIndex(DistFile100));
  EXPECT_EQ(f.chooser.openCalls, 1);
  EXPECT_EQ(f.chooser.lastOptions.Filter, "Distribution files (.dis)|*.dis|All files (*.*)|*.*");
  EXPECT_EQ(GetDistributionFileName(*Fetch_extended_random_variable(0, "x")), "t.dis");
  EXPECT_EQ(fr.TestWidgets().labVarFile->text(), "Distr. File: t.dis");
  // Back to it with its file remembered and present: no file dialog.
  fr.DistributionChanged(DistributionIndex(DistNormal));
  fr.DistributionChanged(DistributionIndex(DistFile100));
  EXPECT_EQ(f.chooser.openCalls, 1);
}

// The density preview labels every one of its five y ticks, at the window's
// default size, at 800 x 650 and smaller, for a model of 20 variables of
// long names: none left out, none over another (a Beta variable, whose four
// parameters leave the preview less height, included). Where the preview
// shows, it keeps the height its labels need, the parameters' grid
// scrolling instead; only where the window leaves no room for help or
// preview at all (its least sizes) neither shows.
TEST_F(VariableFrameTest, ThePreviewLabelsEveryTick) {
  std::vector<std::string> names;
  for (int i = 10; i < 30; ++i)
    names.push_back((i < 20 ? "Lagerverlustrate_der_Region_v" : "Oelpreis_Nordsee_Brent_Kontr_") +
                    std::to_string(i) + "x");
  ASSERT_EQ(names.front().size(), 32u);
  const std::string model = WriteModel("m.tsm", names);
  // QSize(1, 1): as small as the window lets itself be made.
  for (const QSize size : {QSize(), QSize(800, 650), QSize(700, 560), QSize(680, 480),
                           QSize(660, 440), QSize(650, 400), QSize(1, 1)}) {
    auto& w = Open();
    w.OpenGivenFile(model);
    if (size.isValid()) w.resize(size);
    w.show();
    QApplication::processEvents();
    if (size == QSize(1, 1)) {
      EXPECT_EQ(w.size(), QSize(640, 320));
    }
    w.ChangePanel(TPanel::Variables);
    ClickRow(w.TestWidgets().listVar, QString::fromStdString(names[7]));
    QApplication::processEvents();
    TRandomVariablesForm& fr = Frame(w);
    for (int type : {DistLogNormal, DistNormal, DistGamma, DistWeibull, DistBeta}) {
      fr.DistributionChanged(DistributionIndex(type));
      QApplication::processEvents();
      // Where help and preview take turns, the "Plot" tab shows the preview.
      if (fr.TestWidgets().tabHelp->isVisible()) {
        QTest::mouseClick(fr.TestWidgets().tabHelp, Qt::LeftButton, {},
                          fr.TestWidgets().tabHelp->tabRect(1).center());
        QApplication::processEvents();
      }
      const std::string where = std::to_string(w.width()) + " x " + std::to_string(w.height()) +
                                " type " + std::to_string(type);
      // The description's box stays in the frame.
      const auto& parts = fr.TestWidgets();
      EXPECT_LE(
          parts.memVarDescription->mapTo(&fr, QPoint(0, parts.memVarDescription->height())).y(),
          fr.height())
          << where;
      if (!parts.preview->isVisible()) {
        EXPECT_FALSE(parts.tabHelp->isVisible()) << where;  // no "Plot" tab over nothing
        EXPECT_FALSE(parts.labHelp->isVisible()) << where;
        EXPECT_LT(w.height(), 480) << where;
        continue;
      }
      // The y labels stand above the x axis and its labels.
      const int axis =
          fr.TestWidgets().preview->height() - 2 * fr.TestWidgets().preview->fontMetrics().height();
      std::vector<std::pair<QRect, QString>> ys;
      for (const auto& label : fr.TestWidgets().preview->Labels())
        if (label.first.top() < axis) ys.push_back(label);
      EXPECT_EQ(ys.size(), 5u) << where << " at " << fr.TestWidgets().preview->height() << " px";
      for (std::size_t i = 0; i < ys.size(); ++i) {
        EXPECT_TRUE(fr.TestWidgets().preview->rect().contains(ys[i].first)) << where;
        for (std::size_t j = i + 1; j < ys.size(); ++j)
          EXPECT_FALSE(ys[i].first.intersects(ys[j].first))
              << where << ": " << ys[i].second.toStdString() << " over "
              << ys[j].second.toStdString();
      }
    }
    win.reset();
  }
}

// Every box of the parameters and of the main quantiles shows its whole
// value (0.78543, not ".78543") at every size the window allows; where the
// frame is narrow, the grid scrolls sideways instead.
TEST_F(VariableFrameTest, TheGridsBoxesShowTheirWholeValues) {
  const std::string model = WriteModel("m.tsm", {"x", "y"});
  for (const QSize size :
       {QSize(), QSize(800, 650), QSize(700, 560), QSize(660, 440), QSize(1, 1)}) {
    auto& w = Open();
    w.OpenGivenFile(model);
    if (size.isValid()) w.resize(size);
    w.show();
    QApplication::processEvents();
    w.ChangePanel(TPanel::Variables);
    w.TestWidgets().listVar->selectRow(0);
    QApplication::processEvents();
    TRandomVariablesForm& fr = Frame(w);
    const std::string where = std::to_string(w.width()) + " x " + std::to_string(w.height());
    for (int type : {DistNormal, DistBeta}) {
      fr.DistributionChanged(DistributionIndex(type));
      QApplication::processEvents();
      int quantiles = 0;
      for (int c = 0; c < 3; ++c)
        for (QLineEdit* box : fr.TestWidgets().cells[static_cast<std::size_t>(c)]) {
          if (!box->isVisible()) continue;
          quantiles += c == 1 && !box->text().isEmpty();
          QStyleOptionFrame option;
          option.initFrom(box);
          option.lineWidth = box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box);
          const QMargins m = box->textMargins();
          // The room the box lays its text out in: inside the frame, its
          // margins and two pixels each side.
          const int room =
              box->style()->subElementRect(QStyle::SE_LineEditContents, &option, box).width() -
              m.left() - m.right() - 2 * 2;
          EXPECT_LE(box->fontMetrics().horizontalAdvance(box->text()), room)
              << where << " type " << type << ": " << box->objectName().toStdString() << " \""
              << box->text().toStdString() << "\" in " << box->width() << " px";
        }
      EXPECT_EQ(quantiles, 3) << where << " type " << type;  // the 5%, 50% and 95% quantiles
    }
    win.reset();
  }
}

}  // namespace
}  // namespace tesmira::wb
