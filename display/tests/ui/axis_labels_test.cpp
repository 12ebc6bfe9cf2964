// Every plot type drawn with values of five significant digits: its value
// labels never run into each other and are never cut at the picture's edges.
#include "plot_fixture.h"

namespace {

using plots::PlotTest;
using plots::Spread;

struct View {
  const char* name;
  std::int32_t type, scale;
  bool crossDensity;
};

class AxisLabelsTest : public PlotTest {};

TEST_F(AxisLabelsTest, LabelsKeepApartAndInside) {
  const int n = 300;
  auto doc = Doc({"a", "b", "c", "d"},
                 {Spread(n, 123.45, 987.65), Spread(n, -23456, 12345),
                  Spread(n, 0.00078123, 0.0098765), Spread(n, -0.00045678, 0.00012345)});
  const View views[] = {
      {"cobwebs", PlotCobwebs, ScalePercentiles, false},
      {"natural cobwebs", PlotCobwebs, ScaleNatural, false},
      {"cross-density", PlotCobwebs, ScaleNatural, true},
      {"marginals", PlotMarginals, ScalePercentiles, false},
      {"scatter", PlotScatter, ScalePercentiles, false},
      {"density", PlotDensity, ScalePercentiles, false},
      {"histogram", PlotHistogram, ScalePercentiles, false},
  };
  // The shown variables: all, and each alone (its own scale on the axes).
  const std::vector<std::uint8_t> shown[] = {
      {1, 1, 1, 1}, {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  const std::pair<int, int> pairs[] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}};
  const QSize sizes[] = {QSize(800, 600), QSize(420, 320)};
  int labels = 0;
  for (int points : {8, 14}) {
    PlotFonts[0].setPointSize(points);
    for (const View& view : views) {
      for (const QSize& size : sizes) {
        for (std::size_t s = 0; s < std::size(shown); ++s) {
          doc->m_plotType = view.type;
          doc->m_cobwebScale = view.scale;
          doc->m_crossDensity = view.crossDensity ? 1 : 0;
          doc->m_visible = shown[s];
          if (view.type == PlotCobwebs && s > 0) continue;  // cobwebs need two axes
          doc->m_scatterX = pairs[s % 4].first;
          doc->m_scatterY = pairs[s % 4].second;
          doc->UpdateFilter();
          doc->UpdateBoundingBox(true);
          std::vector<std::pair<QRect, QString>> texts;
          Render(*doc, size.width(), size.height(), MouseIdle, true, 1, &texts);
          std::vector<std::pair<QRect, QString>> numbers;
          for (const auto& t : texts) {
            bool ok = false;
            t.second.toDouble(&ok);
            if (ok) numbers.push_back(t);
          }
          const std::string where = std::string(view.name) + " " + std::to_string(size.width()) +
                                    " shown " + std::to_string(s) + " " + std::to_string(points) +
                                    "pt";
          EXPECT_GE(numbers.size(), 3u) << where;
          labels += static_cast<int>(numbers.size());
          for (std::size_t i = 0; i < numbers.size(); ++i) {
            const QRect& r = numbers[i].first;
            EXPECT_TRUE(QRect(0, 0, size.width(), size.height()).contains(r))
                << where << ": \"" << numbers[i].second.toStdString() << "\" cut";
            for (std::size_t j = i + 1; j < numbers.size(); ++j) {
              EXPECT_FALSE(r.intersects(numbers[j].first))
                  << where << ": \"" << numbers[i].second.toStdString() << "\" runs into \""
                  << numbers[j].second.toStdString() << "\"";
            }
          }
        }
      }
    }
  }
  PlotFonts[0].setPointSize(8);
  EXPECT_GT(labels, 400);
}

// Values over a narrow range (105 ... 125, as the demo's prices) label their
// ticks with as many digits as tell neighbours apart: no axis shows one value
// twice.
TEST_F(AxisLabelsTest, NoAxisShowsAValueTwice) {
  auto doc = Doc({"a", "b"}, {Spread(300, 105.3, 124.9), Spread(300, 0.9981, 1.0042)});
  doc->m_scatterX = 0;
  doc->m_scatterY = 1;
  for (std::int32_t type : {PlotScatter, PlotDensity, PlotHistogram}) {
    doc->m_plotType = type;
    doc->UpdateFilter();
    doc->UpdateBoundingBox(true);
    std::vector<std::pair<QRect, QString>> texts;
    Render(*doc, 800, 600, MouseIdle, true, 1, &texts);
    // The labels of one axis share their row, or their left or right edge.
    std::vector<std::pair<QRect, QString>> numbers;
    for (const auto& t : texts) {
      bool ok = false;
      t.second.toDouble(&ok);
      if (ok) numbers.push_back(t);
    }
    EXPECT_GE(numbers.size(), 12u) << type;
    for (std::size_t i = 0; i < numbers.size(); ++i)
      for (std::size_t j = i + 1; j < numbers.size(); ++j) {
        const QRect &a = numbers[i].first, &b = numbers[j].first;
        const bool sameAxis = a.top() == b.top() || a.left() == b.left() || a.right() == b.right();
        EXPECT_FALSE(sameAxis && numbers[i].second == numbers[j].second)
            << type << " \"" << numbers[i].second.toStdString() << "\" twice";
      }
  }
  EXPECT_EQ(TickTexts(105, 125)[1], "107");
  EXPECT_EQ(TickTexts(0, 1)[3], "0.3");
}

// Under the natural scale every axis keeps its maximum and minimum, also
// when the axes are too close for them side by side (staggered rows), at
// either plot font.
TEST_F(AxisLabelsTest, EveryAxisKeepsItsBounds) {
  for (int n : {12, 20}) {
    std::vector<std::string> names;
    std::vector<std::vector<double>> columns;
    for (int k = 0; k < n; ++k) {
      names.push_back(std::string("v").append(std::to_string(k)));
      columns.push_back(Spread(200, -12345.0 * (k + 1), 98765.0 * (k + 1)));
    }
    auto doc = Doc(names, columns);
    doc->m_cobwebScale = ScaleNatural;
    for (int points : {8, 14}) {
      PlotFonts[0].setPointSize(points);
      std::vector<std::pair<QRect, QString>> texts;
      Render(*doc, 800, 600, MouseIdle, true, 1, &texts);
      int bounds = 0;
      for (const auto& t : texts) {
        bool ok = false;
        t.second.toDouble(&ok);
        bounds += ok && t.second.contains('e');
      }
      EXPECT_EQ(bounds, 2 * n) << n << " axes, " << points << " pt";
    }
  }
  PlotFonts[0].setPointSize(8);
}

}  // namespace
