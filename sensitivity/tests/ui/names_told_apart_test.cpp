// Twenty variables of 40 letters, ten of them alike but for their ends and
// some beginning with an accented capital, at the default size (800 x 650)
// and larger: the picker tells the names apart, the check lists keep the
// accents, the chart titles keep the ends of both names, a script load
// leaves the window saying what it holds, and a negative zero reads 0.
#include <gtest/gtest.h>

#include <QtGui/QFontMetrics>
#include <QtWidgets/QGraphicsTextItem>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QScrollBar>
#include <cmath>
#include <fstream>

#include "charts.h"
#include "name_rows.h"
#include "nice_grid.h"
#include "ui_test_support.h"
#include "var_picker.h"

namespace tesvane {
namespace {

using common::test::KeepsBothEnds;
using common::test::Painted;
using test::TWindowFixture;

// Ten names that share their first 36 letters, five that begin with "Ö" and
// five more with accents; each 40 letters long.
QStringList TwentyNames() {
  const QString prefix = QString::fromUtf8("Größe_der_jährlichen_Lagerverlustrat");
  QStringList names;
  for (int k = 1; k <= 5; ++k)
    names
        << QString::fromUtf8("Ölpreis_Nordsee_Terminmarkt_Brent_in_E%1").arg(k, 2, 10, QChar('0'));
  for (int k = 10; k <= 19; ++k) names << prefix + QString("_v%1").arg(k);
  names << QString::fromUtf8("Übertragungsverluste_im_Hochspannungsn_1")
        << QString::fromUtf8("Ärztliche_Versorgungskosten_je_Einwohne2")
        << QString::fromUtf8("Coût_de_maintenance_par_kilomètre_de_r_3")
        << QString::fromUtf8("Zinssatz_für_langfristige_Staatsanleih_4")
        << QString::fromUtf8("Étendue_moyenne_de_la_zone_inondable_d_5");
  return names;
}

// The file of those names; values from 1e-4 to 4e10.
QString WriteTwenty(const std::string& path) {
  const QStringList names = TwentyNames();
  std::ofstream out(path);
  out << names.join(", ").toStdString() << "\n";
  out.precision(10);
  for (int i = 0; i < 80; ++i) {
    for (int k = 0; k < names.size(); ++k)
      out << (k ? ", " : "") << std::pow(10.0, k % 15 - 4) * (4 + std::sin(i * (0.3 + 0.1 * k)));
    out << "\n";
  }
  return QString::fromStdString(path);
}

// The pixels of a row of the view that change when its name's "Ö" becomes
// "O": none when the row cuts off the marks over the capital.
int AccentPixels(QAbstractItemView& view, const QRect& row,
                 const std::function<void(const QString&)>& setText, const QString& name) {
  const QImage with = Painted(*view.viewport());
  setText(QString(name).replace(QString::fromUtf8("Ö"), "O"));
  const QImage without = Painted(*view.viewport());
  setText(name);
  const QRect shown = row & with.rect();
  int n = 0;
  for (int y = shown.top(); y <= shown.bottom(); ++y)
    for (int x = shown.left(); x <= shown.right(); ++x)
      n += with.pixel(x, y) != without.pixel(x, y);
  return n;
}

int Checked(const QListWidget* list) {
  int n = 0;
  for (int i = 0; i < list->count(); ++i) n += list->item(i)->checkState() == Qt::Checked;
  return n;
}

class NamesToldApartTest : public TWindowFixture {};

TEST_F(NamesToldApartTest, PickerCutsInTheMiddleKeepsAccentsAndScrolls) {
  test::WriteText(Ini(), "[General settings]\r\nImport selected=1\r\n");
  TFormTesvaneMain& w = Start();
  const QStringList names = TwentyNames();
  auto check = [&](TRandVarPickerForm& picker) {
    QTreeWidget& list = *picker.List();
    picker.show();
    for (QSize size : {QSize(), QSize(800, 650)}) {
      SCOPED_TRACE(size.isValid() ? "800 x 650" : "default size");
      if (size.isValid()) picker.resize(size);
      QCoreApplication::processEvents();
      ASSERT_EQ(list.topLevelItemCount(), 20);
      QSet<QString> shown;
      for (int i = 0; i < 20; ++i) {
        const QString name = list.topLevelItem(i)->text(0);
        EXPECT_EQ(list.topLevelItem(i)->toolTip(0), name);
        EXPECT_TRUE(KeepsBothEnds(picker.ShownName(i), name)) << picker.ShownName(i).toStdString();
        shown.insert(picker.ShownName(i));
      }
      EXPECT_EQ(shown.size(), 20);
      // The rows of the ten names alike look different on the screen.
      list.scrollToItem(list.topLevelItem(5));
      QCoreApplication::processEvents();
      const QImage image = Painted(*list.viewport());
      QSet<QByteArray> rows;
      int seen = 0;
      for (int i = 5; i < 15; ++i) {
        const QRect r = list.visualItemRect(list.topLevelItem(i));
        if (!list.viewport()->rect().contains(r)) continue;
        const QImage row = image.copy(r);
        rows.insert(QByteArray(reinterpret_cast<const char*>(row.constBits()), row.sizeInBytes()));
        ++seen;
      }
      EXPECT_GE(seen, 5);
      EXPECT_EQ(rows.size(), seen);
      // Every row can be brought into view: a scroll bar when they do not
      // all fit.
      list.scrollToItem(list.topLevelItem(0));
      QCoreApplication::processEvents();
      const bool fit =
          list.visualItemRect(list.topLevelItem(19)).bottom() < list.viewport()->height();
      EXPECT_EQ(list.verticalScrollBar()->isVisible(), !fit);
      list.scrollToItem(list.topLevelItem(19));
      QCoreApplication::processEvents();
      EXPECT_TRUE(list.viewport()->rect().contains(list.visualItemRect(list.topLevelItem(19))));
      // "Ölpreis..." keeps the marks over its "Ö".
      list.scrollToItem(list.topLevelItem(0));
      QCoreApplication::processEvents();
      QTreeWidgetItem* first = list.topLevelItem(0);
      EXPECT_GE(AccentPixels(
                    list, list.visualItemRect(first),
                    [&](const QString& t) { first->setText(0, t); }, names[0]),
                2);
    }
  };
  services.DialogAnswer = [&](QDialog& d) {
    check(static_cast<TRandVarPickerForm&>(d));
    return int(QDialog::Accepted);
  };
  w.OpenSampleFile(WriteTwenty(Folder() + "/twenty.sae"));
  EXPECT_EQ(services.Dialogs, 1);
  EXPECT_EQ(w.Session().FileData.VarCount, 20);
}

TEST_F(NamesToldApartTest, CheckListsKeepTheAccentsOfCapitals) {
  TFormTesvaneMain& w = Start();
  w.OpenSampleFile(WriteTwenty(Folder() + "/twenty.sae"));
  const QStringList names = TwentyNames();
  for (bool maximised : {false, true}) {
    SCOPED_TRACE(maximised ? "maximised" : "800 x 650");
    if (maximised) w.showMaximized();
    QCoreApplication::processEvents();
    for (QListWidget* list : {w.cklstConditioned, w.cklstConditioning}) {
      ASSERT_EQ(list->count(), 20);
      list->scrollToTop();
      for (int row : {0, 3}) {  // "Ölpreis_..."
        QListWidgetItem* item = list->item(row);
        EXPECT_GE(AccentPixels(
                      *list, list->visualItemRect(item),
                      [&](const QString& t) { item->setText(t); }, names[row]),
                  2)
            << names[row].toStdString();
      }
    }
  }
}

// The texts the chart's scene shows (titles of the axes, tick labels).
QStringList SceneTexts(TSensChart& chart) {
  QStringList texts;
  for (QGraphicsItem* item : chart.View()->scene()->items())
    if (auto* text = dynamic_cast<QGraphicsTextItem*>(item); text && text->isVisible())
      texts << text->toPlainText();
  return texts;
}

// The names of a title between its words, or empty when the words differ;
// the first words may be cut from their start ("...E[").
QStringList NamesIn(const QString& title, const QStringList& words) {
  QStringList names;
  qsizetype at = 0;
  for (qsizetype i = 0; i < words.size(); ++i) {
    if (i == 0 && !title.startsWith(words[0]) && title.startsWith("...")) {
      qsizetype kept = words[0].size() - 1;
      while (kept > 0 && !title.mid(3).startsWith(words[0].right(kept))) --kept;
      at = 3 + kept;
    } else {
      if (title.mid(at, words[i].size()) != words[i]) return {};
      at += words[i].size();
    }
    if (i + 1 == words.size()) break;
    const qsizetype next = words[i + 1].isEmpty() ? title.size() : title.indexOf(words[i + 1], at);
    if (next < 0) return {};
    names << title.mid(at, next - at);
    at = next;
  }
  return at == title.size() ? names : QStringList();
}

TEST_F(NamesToldApartTest, ChartTitlesKeepBothEndsOfEachName) {
  TFormTesvaneMain& w = Start();
  w.OpenSampleFile(WriteTwenty(Folder() + "/twenty.sae"));
  const QStringList names = TwentyNames();
  const int predicted = 11;  // "..._v16"
  Check(w.cklstConditioned, predicted);
  for (int b = 5; b < 15; ++b)
    if (b != predicted) Check(w.cklstConditioning, b);
  Check(w.cklstConditioning, 0);
  RunAndWait();
  ASSERT_EQ(w.ShownResultCount(), 10);
  w.PageControl1->setCurrentIndex(1);
  for (bool maximised : {false, true}) {
    SCOPED_TRACE(maximised ? "maximised" : "800 x 650");
    if (maximised) w.showMaximized();
    QSet<QString> titles;
    for (int item = 1; item <= 10; ++item) {
      w.UpDown1ChangingEx(item);
      // The charts lay out their axes as events come: a title cut to a plot
      // that the new labels then widen is cut again.
      for (int pass = 0; pass < 3; ++pass) QCoreApplication::processEvents();
      const QString p = names[predicted], b = w.lblBase->FullText();
      struct TExpected {
        TSensChart* chart;
        QStringList title, left;
        QStringList titleNames, leftNames;
      };
      const TExpected charts[] = {
          {w.MainChart, {"Regression of ", " on ", ""}, {"", ""}, {p, b}, {p}},
          {w.Chart1,
           {"Conditional expectation E[", "|", "] plot"},
           {"E[", "|", "]"},
           {p, b},
           {p, b}}};
      for (const TExpected& e : charts) {
        const QString title = e.chart->TitleBand()->text();
        const QStringList cut = NamesIn(title, e.title);
        ASSERT_EQ(cut.size(), 2) << title.toStdString();
        for (int k = 0; k < 2; ++k)
          EXPECT_TRUE(KeepsBothEnds(cut[k], e.titleNames[k])) << title.toStdString();
        EXPECT_TRUE(cut[0].endsWith("v16")) << title.toStdString();
        titles.insert(title);
        // The axes show their titles as cut here, within the names.
        const QStringList scene = SceneTexts(*e.chart);
        const QString bottom = e.chart->AxisX()->titleText(), left = e.chart->AxisY()->titleText();
        EXPECT_TRUE(scene.contains(bottom)) << bottom.toStdString();
        EXPECT_TRUE(scene.contains(left)) << left.toStdString();
        EXPECT_TRUE(KeepsBothEnds(bottom, b)) << bottom.toStdString();
        // Two names beside each other on the conditional chart's short left
        // axis have no room to keep their ends: the title is cut in its
        // middle.
        const QStringList leftCut = NamesIn(left, e.left);
        if (leftCut.size() == e.leftNames.size()) {
          for (qsizetype k = 0; k < leftCut.size(); ++k)
            EXPECT_TRUE(KeepsBothEnds(leftCut[k], e.leftNames[k])) << left.toStdString();
        } else {
          EXPECT_EQ(e.chart, w.Chart1) << left.toStdString();
          EXPECT_TRUE(KeepsBothEnds(left, e.chart->LeftTitle())) << left.toStdString();
        }
      }
    }
    EXPECT_EQ(titles.size(), 20);
  }
}

TEST_F(NamesToldApartTest, ScriptLoadLeavesSelectAllAndResultListAsTheyRead) {
  TFormTesvaneMain& w = Start();
  const QString file = WriteTwenty(Folder() + "/twenty.sae");
  w.OpenSampleFile(file);
  QTest::mouseClick(w.ckSelAllConditioned, Qt::LeftButton);
  QTest::mouseClick(w.ckSelAllConditioning, Qt::LeftButton);
  ASSERT_EQ(Checked(w.cklstConditioned), 20);
  w.trkDegree->setValue(1);
  RunAndWait();
  TNiceGrid& list = *w.gridMainList;
  const QStringList names = TwentyNames();
  std::string wanted;
  for (const QString& n : names.mid(0, 12)) wanted += "<v>" + n.toStdString() + "</v>";
  test::WriteText(Folder() + "/load.pelscript", "<pellian_script type=\"LOAD_SAMPLES\"><filename>" +
                                                    file.toStdString() +
                                                    "</filename><random_variable>" + wanted +
                                                    "</random_variable></pellian_script>");
  for (bool maximised : {false, true}) {
    SCOPED_TRACE(maximised ? "maximised" : "800 x 650");
    if (maximised) {
      w.showMaximized();
      w.OpenSampleFile(file);
      RunAndWait();
    }
    w.PageControl1->setCurrentIndex(0);
    QCoreApplication::processEvents();
    // The list scrolled to its right end.
    list.horizontalScrollBar()->setValue(list.horizontalScrollBar()->maximum());
    QCoreApplication::processEvents();
    ASSERT_GT(list.Core().HorzOffset(), 0);
    w.RunScript(QString::fromStdString(Folder() + "/load.pelscript"));
    QCoreApplication::processEvents();
    ASSERT_EQ(w.cklstConditioned->count(), 12);
    for (QCheckBox* box : {w.ckSelAllConditioned, w.ckSelAllConditioning}) {
      EXPECT_TRUE(box->isEnabled());
      EXPECT_FALSE(box->isChecked());
    }
    EXPECT_EQ(Checked(w.cklstConditioned), 0);
    EXPECT_EQ(Checked(w.cklstConditioning), 0);
    EXPECT_FALSE(w.btnRun->isEnabled());
    // The emptied list shows its first columns from its left edge.
    EXPECT_EQ(list.Core().HorzOffset(), 0);
    EXPECT_EQ(list.horizontalScrollBar()->value(), 0);
    const TNiceRect first = list.Core().CellScreenRect(0, 0);
    EXPECT_EQ(first.Left + 1, list.GutterWidth());
    // A box checked again by the user checks the new list, and the next open
    // applies it as before.
    QTest::mouseClick(w.ckSelAllConditioned, Qt::LeftButton);
    EXPECT_EQ(Checked(w.cklstConditioned), 12);
    QTest::mouseClick(w.ckSelAllConditioning, Qt::LeftButton);
  }
  w.OpenSampleFile(file);
  EXPECT_EQ(Checked(w.cklstConditioned), 20);
  EXPECT_EQ(Checked(w.cklstConditioning), 20);
  EXPECT_TRUE(w.btnRun->isEnabled());
}

}  // namespace
}  // namespace tesvane
