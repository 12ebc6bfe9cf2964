// Density and histogram plots: a curve or outlined bars per shown variable in
// data units, a legend at the top right and value axes at the left and bottom.
#include <algorithm>
#include <cmath>

#include "ui/plot_render.h"

namespace {

constexpr Qt::PenStyle kGrayStyles[5] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                         Qt::DashDotDotLine};

TColor VariableColour(const TPlotContext& ctx, const fn::CTesploreVar& v) {
  return ctx.colors.var[((v.ViewIndex % 20) + 20) % 20];
}

struct TScales {
  TBox box;
  double sx, sy;
};

// Estimators, fit and scales shared by both plots (the first two steps).
TScales Prepare(TPlotContext& ctx, TCanvas& c) {
  SampleDataView& doc = ctx.doc;
  const TRect& P = ctx.plot;
  doc.UpdateEstimators(P.Width());
  doc.UpdateBoundingBox(false);
  if (ctx.boxChanged) ctx.boxChanged();
  TScales s{doc.ZoomBox(doc.m_box), 1.0, 1.0};
  if (s.box.x0 == s.box.x1) {
    float d = (doc.m_maxValue - doc.m_minValue) / 2;
    if (doc.m_maxValue - doc.m_minValue == 0) d = 1;
    s.box.x0 -= d;
    s.box.x1 += d;
  }
  if (s.box.x1 != s.box.x0) s.sx = P.Width() / static_cast<double>(s.box.x1 - s.box.x0);
  if (s.box.y1 != s.box.y0) s.sy = P.Height() / static_cast<double>(s.box.y1 - s.box.y0);
  c.Clip(P);
  return s;
}

// The legend: names at the right edge of the page above the plot, with a box
// (or a line sample when printing in grayscale) in each variable's colour.
void DrawLegend(TPlotContext& ctx, TCanvas& c, bool lineSamples) {
  SampleDataView& doc = ctx.doc;
  const TRect& P = ctx.plot;
  const int top = ctx.whole.top;
  c.SetBrush(ctx.colors.clr[ClrBackground]);
  c.SetPen(ctx.colors.clr[ClrLines]);
  c.SetFont(PlotFonts[1]);
  const auto n = static_cast<int>(doc.CountVisible());
  std::vector<QString> names;
  for (int k = 0; k < n; ++k)
    names.push_back(
        QString::fromStdString(doc.VisibleVariable(static_cast<std::uint32_t>(k)).GetName()));
  // Names wider than the plot are cut as the cobwebs cut them, keeping what
  // tells them apart; rows that would reach the values under the plot are
  // left out and counted.
  const std::vector<int> tails = DistinctTails(names);
  const QFontMetrics fm = c.Metrics(PlotFonts[1]);
  for (int k = 0; k < n; ++k) {
    const fn::CTesploreVar& v = doc.VisibleVariable(static_cast<std::uint32_t>(k));
    const QString name = NameInWidth(fm, names[static_cast<std::size_t>(k)], P.Width(),
                                     tails[static_cast<std::size_t>(k)]);
    const int h = c.TextHeight(name);
    // A name whose shortest form reaches past the page's left edge is left
    // out and counted too (the page of the smallest window at a small font).
    const int x = P.right - c.TextWidth(name);
    if (top + (h + 2) * k + 2 * h > P.bottom + 8 || x < ctx.whole.left) {
      ++ctx.namesLeftOut;
      continue;
    }
    c.TextOut(x, top + (h + 2) * k + h, name);
    // The values of the axes keep clear of it.
    ctx.labels.push_back(c.TextRect(x, top + (h + 2) * k + h, name));
    if (lineSamples) {
      c.SetPen(VariableColour(ctx, v), 1, kGrayStyles[k % 5]);
      const int y = top + 2 * h + (h + 2) * k;
      c.Line(P.right + h / 2, y, P.right + 4 * h, y);
      c.SetPen(ctx.colors.clr[ClrLines]);
    } else {
      c.SetBrush(VariableColour(ctx, v));
      c.Rectangle(
          TRect{P.right + h, top + (h + 2) * k + h, P.right + 2 * h, top + (h + 2) * k + 2 * h});
      c.SetBrush(ctx.colors.clr[ClrBackground]);
    }
  }
}

void DrawValueAxes(TPlotContext& ctx, TCanvas& c, const TBox& box) {
  const TRect& P = ctx.plot;
  const int W = P.Width(), H = P.Height();
  c.SetFont(PlotFonts[0]);
  c.SetPen(ctx.colors.clr[ClrLines]);
  c.Line(P.left, P.top, P.left, P.bottom);
  c.Line(P.left, P.bottom, P.right, P.bottom);
  std::vector<TTickLabel> xLabels, yLabels;
  const std::vector<QString> xTexts = TickTexts(box.x0, box.x1), yTexts = TickTexts(box.y0, box.y1);
  const TRect& page = ctx.whole;
  for (int j = 0; j <= 10; ++j) {
    const int y = P.bottom - H * j / 10;
    c.Line(P.left - 4, y, P.left + 4, y);
    const QString& yl = yTexts[static_cast<std::size_t>(j)];
    yLabels.push_back(
        {std::max(page.left, P.left - c.TextWidth(yl) - 5), y - c.TextHeight(yl) + 5, yl});
    const int x = W * j / 10 + P.left;
    c.Line(x, P.bottom - 4, x, P.bottom + 4);
    const QString& xl = xTexts[static_cast<std::size_t>(j)];
    xLabels.push_back({std::clamp(x - c.TextWidth(xl) / 2, page.left, page.right - c.TextWidth(xl)),
                       P.bottom + 9, xl});
  }
  DrawTickLabels(c, xLabels, ctx.labels);
  DrawTickLabels(c, yLabels, ctx.labels);
}

}  // namespace

void DrawDensity(TPlotContext& ctx, TCanvas& c) {
  SampleDataView& doc = ctx.doc;
  const TRect P = ctx.plot;
  const int W = P.Width(), H = P.Height();
  const TScales s = Prepare(ctx, c);
  const bool cumulative = doc.m_densityMode == DensityCumulative;
  const auto n = static_cast<int>(doc.CountVisible());
  for (int k = 0; k < n; ++k) {
    const fn::CTesploreVar& v = doc.VisibleVariable(static_cast<std::uint32_t>(k));
    c.SetPen(VariableColour(ctx, v), 1, ctx.grayscale ? kGrayStyles[k % 5] : Qt::SolidLine);
    if (!v.DensityEstimate) continue;
    if (v.GetSpan() == 0.0f) {
      // A constant variable has no density to draw, only its value: a circle
      // standing on the zero level.
      const int x = static_cast<int>((v.GetMin() - s.box.x0) * s.sx);
      const int y = static_cast<int>((0.0 - s.box.y0) * s.sy);
      const int cx = P.left + x, cy = P.bottom - y - 5;
      c.Ellipse(TRect{cx - 5, cy - 5, cx + 5, cy + 5});
      continue;
    }
    const stats::KernelEstimator& e = *v.DensityEstimate;
    const std::int32_t m = e.noPoints();
    // Pixel position of grid point i, with the running sum in cumulative mode.
    std::vector<QPoint> pts(static_cast<std::size_t>(m));
    std::vector<double> ps(static_cast<std::size_t>(m));
    double sum = 0.0;
    for (std::int32_t i = 0; i < m; ++i) {
      double p, density;
      e.GridPoint(i, p, density);
      const double value = cumulative ? density * v.InvDensitySum : density * v.DensityScale;
      sum += value;
      const double h = (cumulative ? sum : value) - s.box.y0;
      const double x = (v.GetMin() + v.GetSpan() * (p - 100) * 0.01 - s.box.x0) * s.sx;
      pts[static_cast<std::size_t>(i)] = QPoint(static_cast<int>(x), static_cast<int>(h * s.sy));
      ps[static_cast<std::size_t>(i)] = p;
    }
    int xmin = INT_MAX, xmax = INT_MIN, ymin = INT_MAX, ymax = INT_MIN;
    QPolygon run;
    auto flush = [&] {
      if (run.size() >= 2) c.Polyline(run);
      run.clear();
    };
    for (std::int32_t i = 0; i < m; ++i) {
      if (ps[static_cast<std::size_t>(i)] < 100 || ps[static_cast<std::size_t>(i)] > 200) continue;
      const QPoint a = pts[static_cast<std::size_t>(i)];
      const QPoint b = pts[static_cast<std::size_t>(std::min(i + 1, m - 1))];
      if ((a.x() < 0 && b.x() < 0) || (a.x() > W && b.x() > W) || (a.y() < 0 && b.y() < 0) ||
          (a.y() > H && b.y() > H)) {
        continue;
      }
      const QPoint sa(a.x() + P.left, P.bottom - a.y()), sb(b.x() + P.left, P.bottom - b.y());
      if (ctx.grayscale) {
        if (run.isEmpty()) {
          run << sa << sb;
        } else if (run.last() != sa) {
          flush();  // the segment that breaks the run is dropped
        } else {
          run << sb;
        }
      } else {
        c.Line(sa.x(), sa.y(), sb.x(), sb.y());
      }
      xmin = std::min({xmin, a.x(), b.x()});
      xmax = std::max({xmax, a.x(), b.x()});
      ymin = std::min({ymin, a.y(), b.y()});
      ymax = std::max({ymax, a.y(), b.y()});
    }
    if (ctx.grayscale) flush();
    if (xmin <= xmax && xmax - xmin < 2 && ymax - ymin < 2) {
      const int cx = P.left + (xmin + xmax) / 2, cy = P.bottom - (ymin + ymax) / 2;
      c.Ellipse(TRect{cx - 5, cy - 5, cx + 5, cy + 5});
    }
  }
  c.NoClip();
  c.SetPen(ctx.colors.clr[ClrLines]);
  DrawLegend(ctx, c, ctx.grayscale);
  DrawValueAxes(ctx, c, s.box);
}

namespace {

// A pixel offset within the plot, kept a little outside it when the value
// lies far beyond (a deep zoom): the clip hides it, and no conversion overflows.
int PlotPixel(double v, int extent) {
  return static_cast<int>(std::floor(std::clamp(std::isnan(v) ? -2.0 : v, -2.0, extent + 2.0)));
}

}  // namespace

std::vector<TRect> HistogramBars(const fn::CTesploreVar& v, const TBox& box, const TRect& P,
                                 bool cumulative, std::uint32_t numSamples) {
  std::vector<TRect> bars;
  if (!v.Bins) return bars;
  const double sx = box.x1 != box.x0 ? P.Width() / static_cast<double>(box.x1 - box.x0) : 1.0;
  const double sy = box.y1 != box.y0 ? P.Height() / static_cast<double>(box.y1 - box.y0) : 1.0;
  const stats::Histogram& bins = *v.Bins;
  const double w = bins.GetBinWidth();
  const int o = static_cast<int>(bins.GetOrigin() - 100);
  const double samples = numSamples > 0 ? numSamples : 1;
  // Bin edges in the variable's units; each bar ends where the next begins.
  auto edge = [&](std::int32_t i) {
    const double at = v.GetMin() + static_cast<double>(v.GetSpan()) * (o + i * w) / 100;
    return PlotPixel((at - box.x0) * sx, P.Width());
  };
  const int base = PlotPixel((0.0 - box.y0) * sy, P.Height());
  double sum = 0.0;
  int left = edge(0);
  for (std::int32_t i = 0; i < bins.GetNumBins(); ++i) {
    double height;
    if (cumulative) {
      sum += bins.GetCount(i) / samples;
      height = sum;
    } else {
      height = v.BinHeight(i, numSamples);
    }
    const int right = edge(i + 1);
    if (height > 0) {
      // A bin that holds samples stays visible: at least one pixel each way,
      // however narrow or low it is beside the other variables on the axis.
      const int top = std::max(PlotPixel((height - box.y0) * sy, P.Height()), base + 1);
      bars.push_back(TRect{P.left + left, P.bottom - top, P.left + std::max(right, left + 1),
                           P.bottom - base});
    }
    left = right;
  }
  return bars;
}

void DrawHistogram(TPlotContext& ctx, TCanvas& c) {
  SampleDataView& doc = ctx.doc;
  const TRect P = ctx.plot;
  const TScales s = Prepare(ctx, c);
  const bool cumulative = doc.m_densityMode == DensityCumulative;
  const auto n = static_cast<int>(doc.CountVisible());
  for (int k = 0; k < n; ++k) {
    const fn::CTesploreVar& v = doc.VisibleVariable(static_cast<std::uint32_t>(k));
    if (!v.Bins) break;
    c.SetBrush(VariableColour(ctx, v));
    for (const TRect& bar : HistogramBars(v, s.box, P, cumulative, doc.m_numSamples)) {
      c.FrameRect(bar);
    }
  }
  c.NoClip();
  // The labels measure the bars: they use the box the bars were drawn in.
  DrawLegend(ctx, c, false);
  DrawValueAxes(ctx, c, s.box);
}
