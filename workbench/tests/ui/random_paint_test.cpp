#include "random_paint.h"

#include <QFontMetrics>
#include <QTableView>
#include <numbers>

#include "tesmira/distributions.h"
#include "window_fixture.h"

namespace tesmira::wb {
namespace {

using test::WindowTest;

class PreviewTest : public WindowTest {
 protected:
  // The font exists only once the application does.
  void SetUp() override {
    WindowTest::SetUp();
    font = QApplication::font();
  }
  static TExtendedRandomVariable Var(int type, std::initializer_list<double> params) {
    TExtendedRandomVariable rv = Normal("v");
    rv.distribution.distType = static_cast<uint8_t>(type);
    int i = 0;
    for (double p : params) rv.distribution.u.params[i++] = p;
    return rv;
  }
  static int NonWhite(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) != qRgb(255, 255, 255);
    return n;
  }
  static bool Black(const QImage& image, int x, int y) {
    return image.pixel(x, y) == qRgb(0, 0, 0);
  }

  QImage image{200, 150, QImage::Format_RGB32};
  QFont font;
  int W = 200, H = 150;
  int Axis() const { return H - 2 * QFontMetrics(font).height(); }
  int YTop() const { return static_cast<int>(std::lround((Axis() - 5) / 5.0)) + 5; }
  // The y labels (above the x axis) stand in a margin left of the plot,
  // right-aligned 4 pixels before its first column: that column.
  int PlotLeft(const std::vector<std::pair<QRect, QString>>& labels) const {
    int left = 5;
    for (const auto& [box, text] : labels)
      if (box.bottom() < Axis()) left = std::max(left, box.left() + box.width() + 4);
    return left;
  }
  // Paints rv and answers the first column of its plot.
  int Paint(const TExtendedRandomVariable& rv) {
    std::vector<std::pair<QRect, QString>> labels;
    EXPECT_TRUE(PaintDensity(image, rv, font, &labels));
    return PlotLeft(labels);
  }
};

TEST_F(PreviewTest, ConstantIsASpikeAtTheCentre) {
  const int centre = (Paint(Var(DistConstant, {3})) + W - 5 + 1) / 2;
  for (int y = YTop(); y < Axis(); ++y) EXPECT_TRUE(Black(image, centre, y)) << y;
  EXPECT_FALSE(Black(image, centre, YTop() - 2));
  EXPECT_FALSE(Black(image, centre + 3, (YTop() + Axis()) / 2));
}

// Ticks close beside a large value read apart (not "1E+006" five times),
// each as the value it stands for.
TEST_F(PreviewTest, TicksBesideALargeValueReadApart) {
  for (const double mean : {1e6, -3e7, 1.5e9}) {
    std::vector<std::pair<QRect, QString>> labels;
    ASSERT_TRUE(PaintDensity(image, Var(DistNormal, {mean, 5}), font, &labels));
    QStringList x;
    for (const auto& [box, text] : labels)
      if (box.top() > Axis()) x << text;
    SCOPED_TRACE(x.join(" ").toStdString());
    ASSERT_GE(x.size(), 2);
    EXPECT_EQ(QSet<QString>(x.begin(), x.end()).size(), x.size());
    for (const QString& t : x) EXPECT_NEAR(t.toDouble(), mean, 50.0) << t.toStdString();
  }
}

TEST_F(PreviewTest, NormalSpansTheQuantilesAndPeaksAtTheMean) {
  const int left = Paint(Var(DistNormal, {0, 1}));
  EXPECT_GT(left, 5);
  // The curve runs over every column of the plot and reaches four fifths of
  // the height at the mean, in the middle column.
  bool peak = false;
  for (int y = YTop() - 1; y <= YTop() + 1; ++y) peak = peak || Black(image, (left + W - 5) / 2, y);
  EXPECT_TRUE(peak);
  for (int x : {left, W - 5}) {
    bool any = false;
    for (int y = 0; y < Axis(); ++y) any = any || Black(image, x, y);
    EXPECT_TRUE(any) << x;
  }
  for (int y = 0; y < H; ++y) EXPECT_FALSE(Black(image, left - 3, y));
}

// The y labels stand beside the curve, never over it, on a roomy and a low
// preview: a Normal like the demo's demand, ranges above and below zero,
// a skewed LogNormal, whose first x label (its 5% quantile) stays.
TEST_F(PreviewTest, LabelsKeepClearOfTheCurve) {
  const TExtendedRandomVariable cases[] = {
      Var(DistNormal, {590, 55}), Var(DistNormal, {0, 1}), Var(DistUniform, {-3000, -1000}),
      Var(DistExponential, {0.001, 10}), Var(DistLogNormal, {123.45, 3})};
  for (const QSize size : {QSize(200, 150), QSize(300, 60)}) {
    QImage picture(size, QImage::Format_RGB32);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
      std::vector<std::pair<QRect, QString>> labels;
      ASSERT_TRUE(PaintDensity(picture, cases[i], font, &labels)) << i;
      int curve = 0;
      for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
          if (picture.pixel(x, y) != qRgb(0, 0, 0)) continue;
          ++curve;
          for (const auto& [box, text] : labels)
            EXPECT_FALSE(box.contains(x, y)) << i << " " << size.height() << ": the curve under \""
                                             << text.toStdString() << "\"";
        }
      EXPECT_GT(curve, size.width() / 2) << i;
    }
  }
  // The LogNormal (median 123.45, 95% quantile 3 times it): its 5% quantile
  // 123.45 / 3 is labelled at the left end of its axis.
  std::vector<std::pair<QRect, QString>> labels;
  ASSERT_TRUE(PaintDensity(image, Var(DistLogNormal, {123.45, 3}), font, &labels));
  double lowest = 1e300;
  for (const auto& [box, text] : labels)
    if (box.top() > Axis()) lowest = std::min(lowest, text.toDouble());
  EXPECT_NEAR(lowest, 123.45 / 3, 0.01);
}

TEST_F(PreviewTest, TypesWithoutACurveAndFailuresStayWhite) {
  struct Case {
    int type;
    std::initializer_list<double> params;
  };
  EXPECT_FALSE(PaintDensity(image, Var(DistLogNormal, {0, 1}), font));
  EXPECT_EQ(NonWhite(image), 0);
  TExtendedRandomVariable discrete = Var(DistDiscrete, {});
  discrete.distribution.u.discrete.count = 0;
  EXPECT_FALSE(PaintDensity(image, discrete, font));
  EXPECT_EQ(NonWhite(image), 0);
  QImage narrow(8, 150, QImage::Format_RGB32);
  EXPECT_FALSE(PaintDensity(narrow, Var(DistNormal, {0, 1}), font));
}

TEST_F(PreviewTest, RangeBelowZeroPutsTheYAxisAtTheRight) {
  // The y labels then stand right of the axis, 4 pixels from it.
  std::vector<std::pair<QRect, QString>> labels;
  ASSERT_TRUE(PaintDensity(image, Var(DistUniform, {-3, -1}), font, &labels));
  int axis = W - 5;
  for (const auto& [box, text] : labels)
    if (box.bottom() < Axis()) axis = std::min(axis, box.left() - 4);
  EXPECT_LT(axis, W - 5);
  EXPECT_EQ(image.pixel(axis, 6), qRgb(0xC0, 0xC0, 0xC0));
  EXPECT_TRUE(Black(image, (5 + axis) / 2, YTop()));  // the flat density at four fifths
  const int left = Paint(Var(DistUniform, {1, 3}));
  EXPECT_EQ(image.pixel(left, 6), qRgb(0xC0, 0xC0, 0xC0));
}

TEST_F(PreviewTest, EdgeLabelsStayWholeInside) {
  // A label cut at an edge leaves its ink in the outermost column.
  const TExtendedRandomVariable cases[] = {
      Var(DistNormal, {0, 1}), Var(DistUniform, {-3000, -1000}), Var(DistUniform, {1000, 3000}),
      Var(DistNormal, {12345.678, 0.001})};
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    ASSERT_TRUE(PaintDensity(image, cases[i], font)) << i;
    for (int y = 0; y < H; ++y)
      for (int x : {0, W - 1})
        EXPECT_EQ(image.pixel(x, y), qRgb(255, 255, 255)) << i << " " << x << " " << y;
  }
}

// Every type's labels keep apart, stay inside and name values of the plotted
// range, on a roomy and on a low preview; a LogNormal has its curve.
TEST_F(PreviewTest, LabelsKeepApartInsideTheRange) {
  struct Case {
    int type;
    std::initializer_list<double> params;
    double lo, hi;  // the plotted range
  };
  const Case cases[] = {
      {DistNormal, {12.345, 2.1}, 12.345 - 1.6449 * 2.1, 12.345 + 1.6449 * 2.1},
      {DistUniform, {0, 1}, -0.125, 1.125},
      {DistLogNormal, {123.45, 3}, 123.45 / 3, 123.45 * 3},
      {DistGamma, {2, 0.5, 1}, 1, 1e9},
      {DistExponential, {0.001, 10}, 10, 1e9},
  };
  for (const QSize size : {QSize(200, 150), QSize(260, 60)}) {
    QImage picture(size, QImage::Format_RGB32);
    for (const Case& c : cases) {
      std::vector<std::pair<QRect, QString>> labels;
      ASSERT_TRUE(PaintDensity(picture, Var(c.type, c.params), font, &labels))
          << c.type << " " << size.height();
      EXPECT_GT(labels.size(), 3u) << c.type;
      const int axis = size.height() - 2 * QFontMetrics(font).height();
      for (std::size_t i = 0; i < labels.size(); ++i) {
        const auto& [box, text] = labels[i];
        const std::string where = std::to_string(c.type) + " " + std::to_string(size.height()) +
                                  " \"" + text.toStdString() + "\"";
        EXPECT_TRUE(QRect(QPoint(0, 0), size).contains(box)) << where;
        if (box.top() > axis) {  // an x label
          // The labels are rounded.
          const double v = text.toDouble(), slack = 1e-3 * (c.hi - c.lo);
          EXPECT_GE(v, c.lo - slack) << where;
          EXPECT_LE(v, c.hi + slack) << where;
        }
        for (std::size_t j = i + 1; j < labels.size(); ++j)
          EXPECT_FALSE(box.intersects(labels[j].first))
              << where << " over \"" << labels[j].second.toStdString() << "\"";
      }
    }
  }
  // The LogNormal's curve: black pixels from its left to its right end.
  const int left = Paint(Var(DistLogNormal, {100, 2}));
  for (int x : {left + 1, W / 2, W - 6}) {
    bool any = false;
    for (int y = 0; y < Axis(); ++y) any = any || Black(image, x, y);
    EXPECT_TRUE(any) << x;
  }
}

// A shape below 1 makes the density infinite at an end of its range: the
// curve is drawn where it is finite, scaled to its highest point there,
// with the axes and their labels, as every other shape is.
TEST_F(PreviewTest, ShapesBelowOneDrawTheFiniteDensity) {
  struct Case {
    int type;
    std::initializer_list<double> params;
    bool highestAtTheLeft;  // else at the right
  };
  const Case cases[] = {{DistGamma, {0.5, 2, 0}, true},      {DistGamma, {0.05, 1, 3}, true},
                        {DistBeta, {0.5, 2, 0, 1}, true},    {DistBeta, {0.3, 0.3, -2, 5}, false},
                        {DistBeta, {2, 0.5, 10, 20}, false}, {DistBeta, {0.999, 1, 0, 1}, true}};
  // A roomy preview, and the lowest that keeps its five y labels.
  for (const QSize size : {QSize(200, 150), QSize(300, PreviewLabelledHeight(font))}) {
    QImage picture(size, QImage::Format_RGB32);
    const int axis = size.height() - 2 * QFontMetrics(font).height();
    for (const Case& c : cases) {
      const std::string where = std::to_string(c.type) + " " + std::to_string(*c.params.begin()) +
                                " at " + std::to_string(size.width()) + " x " +
                                std::to_string(size.height());
      std::vector<std::pair<QRect, QString>> labels;
      ASSERT_TRUE(PaintDensity(picture, Var(c.type, c.params), font, &labels)) << where;
      int yLabels = 0, xLabels = 0;
      for (const auto& [box, text] : labels) {
        EXPECT_TRUE(QRect(QPoint(0, 0), size).contains(box)) << where << " " << text.toStdString();
        bool number = false;
        text.toDouble(&number);
        EXPECT_TRUE(number) << where << " \"" << text.toStdString() << "\"";
        ++(box.top() > axis ? xLabels : yLabels);
      }
      EXPECT_EQ(yLabels, 5) << where;
      EXPECT_GE(xLabels, 1) << where;  // a shape of 0.05 crowds the ticks at its start
      // The curve: in most columns of the plot, inside it, highest at the
      // infinite end.
      int columns = 0, first = -1, last = -1, topAt = -1, top = size.height();
      for (int x = 0; x < size.width(); ++x) {
        bool any = false;
        for (int y = 0; y < size.height(); ++y) {
          if (picture.pixel(x, y) != qRgb(0, 0, 0)) continue;
          any = true;
          EXPECT_LE(y, axis) << where;
          if (y < top) {
            top = y;
            topAt = x;
          }
        }
        if (!any) continue;
        ++columns;
        if (first < 0) first = x;
        last = x;
      }
      EXPECT_GT(columns, size.width() / 2) << where;
      EXPECT_LE(top, axis - (axis - 5) * 3 / 5) << where;  // about four fifths of the height
      if (c.highestAtTheLeft)
        EXPECT_LE(topAt, first + 2) << where;
      else
        EXPECT_GE(topAt, last - 2) << where;
    }
  }
}

TEST(PreviewFunctions, GammaAndBeta) {
  EXPECT_NEAR(PreviewGamma(5), 24, 24 * 1e-9);
  EXPECT_NEAR(PreviewGamma(0.5), std::sqrt(std::numbers::pi), 1e-9);
  EXPECT_NEAR(PreviewBeta(2, 3), 1.0 / 12, 1e-10);
}

}  // namespace
}  // namespace tesmira::wb
