// Cobwebs: every sample a polyline across the shown variables' axes; marginals:
// each axis with the density of the selected samples' percentile ranks drawn
// sideways; the cross-density strip: marginals of the midpoints between axes.
#include <cmath>
#include <limits>

#include "ui/fast_cobweb.h"
#include "ui/plot_render.h"

namespace {

// Axis line, the marked intervals of the active range and 21 ticks.
void DrawAxis(TPlotContext& ctx, TCanvas& c, int x, const fn::CTesploreVar& v) {
  const TRect& P = ctx.plot;
  const int H = P.Height();
  c.SetPen(ctx.colors.clr[ClrAxis]);
  c.Line(x, P.top, x, P.bottom);
  c.SetPen(ctx.colors.clr[ClrLines]);
  for (const auto& [lo, hi] : v.ActiveRange->GetIntervals()) {
    c.Line(x, static_cast<int>(P.bottom - H * lo), x, static_cast<int>(P.bottom - H * hi));
  }
  for (int j = 0; j <= 20; ++j) {
    const int y = H * j / 20 + P.top;
    const int d = j % 2 == 0 ? 4 : 2;
    c.Line(x - d, y, x + d, y);
  }
}

// The values 1.00, 0.90, ... 0.00 beside an axis, fewer where they would
// touch.
void DrawFractions(TPlotContext& ctx, TCanvas& c, int x) {
  const TRect& P = ctx.plot;
  const int H = P.Height();
  const int half = c.TextHeight(QStringLiteral("0")) / 2;
  std::vector<TTickLabel> labels;
  // The first stays on the page above a strip at its top.
  for (int j = 0; j < 11; ++j)
    labels.push_back(
        {x, std::max(ctx.whole.top, H * j / 10 + P.top - half), FormatFixed(1 - j * 0.1, 2)});
  DrawTickLabels(c, labels, ctx.labels);
}

float Scale(const fn::CTesploreVar& v, std::size_t s, std::int32_t scale) {
  return scale == ScalePercentiles ? v.PercentileRank(s)
         : scale == ScaleNatural   ? v.NaturalScale(s)
                                   : v.LogScale(s);
}

// The cross-density strip's rectangle in the upper third of the picture.
TRect StripRect(const TRect& whole, const TRect& plot) {
  TRect r = plot;
  r.bottom = plot.Height() / 3 + plot.bottom - whole.bottom + whole.top;
  r.top = whole.top + 15;
  return r;
}

// The line the cobwebs' names stand below: under the cross-density strip's
// numbers and under "Samples selected".
int NamesTop(const SampleDataView& doc, const TRect& whole, const TRect& plot,
             const QFontMetrics& fm) {
  int top = std::max(whole.top, SamplesLabelTop(doc, plot, fm)) + fm.height();
  const TRect strip = StripRect(whole, plot);
  if (doc.m_plotType == PlotCobwebs && doc.m_crossDensity && strip.Height() > 16)
    top = std::max(top, strip.bottom + 5 + fm.height() + 2);
  return top;
}

// One frame of cobwebs: the shown variables' axes and the samples' lines in
// drawing order with their colours.
struct TCobwebs {
  std::vector<int> xs;
  std::vector<const fn::CTesploreVar*> vars;
  std::int32_t scale = ScalePercentiles;
  std::vector<std::uint32_t> order;
  std::vector<int> index;  // colour: 0 ... 19 colour map, 46 / 47 marking
  const fn::CTesploreVar& Var(int k) const { return *vars[static_cast<std::size_t>(k)]; }
  std::vector<QString> Names() const {
    std::vector<QString> names;
    for (const fn::CTesploreVar* v : vars) names.push_back(QString::fromStdString(v->GetName()));
    return names;
  }
};

TCobwebs CobwebAxes(const SampleDataView& doc, const TRect& P) {
  TCobwebs webs;
  const auto n = static_cast<int>(doc.CountVisible());
  webs.xs.resize(static_cast<std::size_t>(n));
  webs.vars.resize(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k) {
    webs.xs[static_cast<std::size_t>(k)] = k * P.Width() / (n - 1) + P.left;
    webs.vars[static_cast<std::size_t>(k)] = &doc.VisibleVariable(static_cast<std::uint32_t>(k));
  }
  webs.scale = doc.m_cobwebScale;
  return webs;
}

QString HighText(const fn::CTesploreVar& v) { return FormatGeneral(v.GetMax(), 2); }
QString LowText(const fn::CTesploreVar& v) { return FormatGeneral(v.GetMin(), 2); }

// The fewest rows, under most, that keep apart the labels of each series when
// label k of a series (left to right, boxes at one height) stands in row k
// modulo rows; most when none does.
int StaggerRows(const std::vector<std::vector<QRect>>& series, int most) {
  for (int rows = 1; rows < most; ++rows) {
    bool apart = true;
    for (const std::vector<QRect>& boxes : series) {
      for (std::size_t k = 0; k + static_cast<std::size_t>(rows) < boxes.size() && apart; ++k)
        apart = !LabelsTouch(boxes[k], boxes[k + static_cast<std::size_t>(rows)]);
    }
    if (apart) return rows;
  }
  return most;
}

// As many rows as leave two thirds of the height to the plot.
int MostRows(const QFontMetrics& fm, int height) {
  return std::max(1, 1 + height / std::max(1, 6 * fm.height()));
}

// The rows the bounds of the natural scale take above and below the axes:
// axis k's in row k modulo rows.
int BoundRows(const TCobwebs& webs, const QFontMetrics& fm, int height) {
  std::vector<QRect> highs, lows;
  auto box = [&](std::size_t k, const QString& text) {
    const int w = fm.horizontalAdvance(text);
    return QRect(webs.xs[k] - w / 2, 0, w, fm.height());
  };
  for (std::size_t k = 0; k < webs.vars.size(); ++k) {
    highs.push_back(box(k, HighText(*webs.vars[k])));
    lows.push_back(box(k, LowText(*webs.vars[k])));
  }
  return StaggerRows({highs, lows}, MostRows(fm, height));
}

// The axes' rectangle: under the cross-density strip, under the natural
// scale between the rows of bounds beyond the first, and low enough for the
// rows of names above it.
TRect AxesRect(const SampleDataView& doc, const TRect& whole, const TRect& plot,
               const TCobwebs& webs, const QFontMetrics& fm, const QFontMetrics& names, int* rows) {
  TRect P = plot;
  if (doc.m_crossDensity) P.top += plot.Height() / 3;
  *rows = 1;
  if (webs.scale == ScaleNatural && webs.vars.size() > 1) {
    *rows = BoundRows(webs, fm, P.Height());
    P.top += (*rows - 1) * fm.height();
    P.bottom -= (*rows - 1) * fm.height();
  }
  // The names stand above the first row of bounds; one more row for the
  // first axis's name beside its fractions (percentiles) or for the
  // maxima's row (natural scale).
  const int h = std::max(1, NameRowHeight(names, webs.Names()));
  const int room = (P.top - (*rows - 1) * fm.height() - 5 - NamesTop(doc, whole, plot, fm)) / h;
  int least = 1;
  const int needed = NameRowsNeeded(webs.xs, webs.Names(), names, P.Height(),
                                    webs.scale == ScaleLogarithmic ? 0 : 1, &least);
  P.top += NamesLowering(needed, least, room, h, P.Height());
  return P;
}

// The lines of each pass in drawing order: outside the filter first while a
// range is marked, then the samples inside it; coloured by the first axis
// that has a range, or by the marking.
void OrderLines(const TPlotContext& ctx, TCobwebs& webs) {
  SampleDataView& doc = ctx.doc;
  const int n = static_cast<int>(webs.vars.size());
  int colourAxis = 0;
  for (int k = 0; k < n; ++k) {
    if (webs.Var(k).GetMin() != webs.Var(k).GetMax()) {
      colourAxis = k;
      break;
    }
  }
  const std::vector<bool>& filter = doc.Filter();
  std::size_t shown = std::min<std::size_t>(doc.m_numSamples, filter.size());
  for (const auto* v : webs.vars) shown = std::min(shown, v->GetSamples().size());
  const bool selecting = ctx.mouseState == MouseRangeSelection;
  const int levels = std::clamp(ctx.colors.ColormapSize, 1, 20);
  const double levelFactor = levels * 1.0 - 0.0001;
  for (int pass = selecting ? 0 : 1; pass < 2; ++pass) {
    const std::vector<float>& cv = doc.ScaledValues(webs.Var(colourAxis), webs.scale);
    for (std::size_t s = 0; s < shown; ++s) {
      if (filter[s] != (pass == 1)) continue;
      webs.order.push_back(static_cast<std::uint32_t>(s));
      if (selecting) {
        webs.index.push_back(pass == 0 ? PaletteClr + ClrNotSelected : PaletteClr + ClrSelected);
      } else {
        const float x = s < cv.size() ? cv[s] : Scale(webs.Var(colourAxis), s, webs.scale);
        webs.index.push_back(PaletteVal +
                             std::clamp(static_cast<int>(x * levelFactor), 0, levels - 1));
      }
    }
  }
}

// The lines written into the frame's own picture, row by row.
void LinesIntoImage(TPlotContext& ctx, TCanvas& c, const TCobwebs& webs) {
  const TRect& P = ctx.plot;
  const int n = static_cast<int>(webs.vars.size());
  const int count = static_cast<int>(webs.order.size());
  TCobwebLines lines;
  lines.x = webs.xs;
  lines.count = count;
  lines.y.resize(static_cast<std::size_t>(n) * static_cast<std::size_t>(count));
  for (int k = 0; k < n; ++k) {
    const std::vector<float>& sv = ctx.doc.ScaledValues(webs.Var(k), webs.scale);
    int* y = lines.y.data() + static_cast<std::ptrdiff_t>(k) * count;
    for (int j = 0; j < count; ++j)
      y[j] = static_cast<int>(P.bottom - sv[webs.order[static_cast<std::size_t>(j)]] * P.Height());
  }
  lines.colour.resize(static_cast<std::size_t>(count));
  for (int j = 0; j < count; ++j)
    lines.colour[static_cast<std::size_t>(j)] =
        ctx.palette[static_cast<std::size_t>(webs.index[static_cast<std::size_t>(j)])];
  // The painter must not hold unwritten work over the rows written directly.
  ctx.painter.end();
  DrawCobwebLines(*ctx.image, lines, P.top, P.bottom, ctx.threads);
  ctx.painter.begin(ctx.image);
  c.Reapply();
}

// The lines drawn as polylines, on devices that cannot be written directly.
void LinesPainted(TPlotContext& ctx, TCanvas& c, const TCobwebs& webs) {
  const TRect& P = ctx.plot;
  const int n = static_cast<int>(webs.vars.size());
  const bool selecting = ctx.mouseState == MouseRangeSelection;
  QPolygon line(n);
  for (std::size_t j = 0; j < webs.order.size(); ++j) {
    const int i = webs.index[j];
    const TColor colour =
        i >= PaletteClr ? ctx.colors.clr[i - PaletteClr] : ctx.colors.val[i - PaletteVal];
    const bool inside = selecting && i == PaletteClr + ClrSelected;
    if (j == 0 || colour != c.PenColour() || inside) c.SetPen(colour, inside ? 2 : 1);
    for (int k = 0; k < n; ++k) {
      const float v = Scale(webs.Var(k), webs.order[j], webs.scale);
      line.setPoint(k, webs.xs[static_cast<std::size_t>(k)],
                    static_cast<int>(P.bottom - v * P.Height()));
    }
    c.Polyline(line);
  }
}

// The names, the axes and, by the scale, their bounds or fractions. The names
// stand above the first row of bounds; rows = the rows of bounds.
void DrawCobwebAxes(TPlotContext& ctx, TCanvas& c, const TCobwebs& webs, int rows, int namesTop) {
  const TRect P = ctx.plot;
  const int n = static_cast<int>(webs.vars.size());
  c.SetPen(ctx.colors.clr[ClrLines]);
  c.SetTextColour(ctx.colors.clr[ClrText]);
  c.SetFont(PlotFonts[0]);
  const int th = c.TextHeight(QStringLiteral("0"));
  const int w0 = c.TextWidth(QStringLiteral("0.00"));
  // Each row of bounds on its own: every axis keeps its maximum and minimum.
  std::vector<std::vector<TTickLabel>> highs(static_cast<std::size_t>(rows)),
      lows(static_cast<std::size_t>(rows));
  for (int k = 0; k < n; ++k) {
    const int x = webs.xs[static_cast<std::size_t>(k)];
    const fn::CTesploreVar& v = webs.Var(k);
    DrawAxis(ctx, c, x, v);
    if (webs.scale == ScaleNatural) {
      const QString hi = HighText(v), lo = LowText(v);
      const int r = k % rows;
      highs[static_cast<std::size_t>(r)].push_back(
          {x - c.TextWidth(hi) / 2, P.top - (rows - r) * th - 2, hi});
      lows[static_cast<std::size_t>(r)].push_back(
          {x - c.TextWidth(lo) / 2, P.bottom + 5 + r * th, lo});
    } else if (webs.scale == ScalePercentiles && (k == 0 || k == n - 1)) {
      DrawFractions(ctx, c, k == 0 ? x - 5 - w0 : x + 5);
    }
  }
  for (int r = 0; r < rows; ++r) {
    ctx.valuesLeftOut += DrawTickLabels(c, highs[static_cast<std::size_t>(r)], ctx.labels);
    ctx.valuesLeftOut += DrawTickLabels(c, lows[static_cast<std::size_t>(r)], ctx.labels);
  }
  // The names last, clear of the numbers.
  ctx.plot.top -= (rows - 1) * th;
  ctx.namesLeftOut += DrawNames(ctx, c, webs.xs, webs.scale == ScaleNatural, namesTop);
  ctx.plot = P;
}

// Calls point(p, rel) for each grid point of v's density within 0 ... 100
// percent, rel its density relative to the plots' span; returns the grid's
// size.
template <class F>
std::int32_t EachDensityPoint(const fn::CTesploreVar& v, F&& point) {
  if (!v.DensityEstimate) return 0;
  const std::int32_t points = v.DensityEstimate->noPoints();
  for (std::int32_t g = 0; g < points; ++g) {
    double p, density;
    v.DensityEstimate->GridPoint(g, p, density);
    if (p < 0.0 || p > 100.0) continue;
    point(p, (density * v.DensityScale - v.MinDensity) * v.InvDensitySpan);
  }
  return points;
}

// The factor under a marginal, from its density as last estimated.
QString MarginalFactor(const SampleDataView& doc, const fn::CTesploreVar& v) {
  double t = 0.0;
  const std::int32_t points = EachDensityPoint(v, [&](double, double rel) { t += rel; });
  return FormatFactor(
      t == 0.0 ? 0.0f
               : static_cast<float>(points * static_cast<double>(doc.m_numSamples) / (t * 100.0)));
}

// The marginals' room across: whether each has room for its own fractions,
// and the width of its bars.
struct TMarginalWidths {
  bool wide;
  int bars;
};

TMarginalWidths MarginalWidths(int W, int n, int w0, bool strip) {
  const bool wide = 4 * w0 < (W + w0) / n;
  const int pad = wide ? w0 + 10 : 10;
  return {wide, (strip ? W / (n + 1) : W / n) - pad};
}

// Where marginal k of n stands: half-way between cobweb axes k and k + 1 in
// the strip, on its own axis otherwise.
int MarginalX(const TRect& P, int n, int w0, bool strip, int k) {
  const int W = P.Width();
  return strip ? (W * (2 * k + 1) / n) / 2 + P.left : (W + w0) * k / n + P.left;
}

// The rows the factors under the n marginals take: marginal k's in row k
// modulo rows.
int FactorRows(const SampleDataView& doc, const TRect& P, const QFontMetrics& fm, int n,
               bool strip) {
  const int w0 = fm.horizontalAdvance(QStringLiteral("0.00"));
  const int b = MarginalWidths(P.Width(), n, w0, strip).bars;
  std::vector<QRect> boxes;
  for (int k = 0; k < n; ++k) {
    const QString text = MarginalFactor(doc, doc.VisibleVariable(static_cast<std::uint32_t>(k)));
    boxes.emplace_back(MarginalX(P, n, w0, strip, k) + b - w0, 0, fm.horizontalAdvance(text),
                       fm.height());
  }
  // The strip is low: a second row whenever it keeps its marginals tall enough to read.
  int most = MostRows(fm, P.Height());
  if (strip && P.Height() - fm.height() > 16) most = std::max(most, 2);
  return StaggerRows({boxes}, most);
}

// The marginals' names over their axes, and how far the axes' top moves
// down for the rows they need (the first axis's fractions take one more).
int MarginalNamesLowering(const SampleDataView& doc, const TRect& whole, const TRect& plot,
                          const QFontMetrics& fm, const QFontMetrics& names) {
  const int n = static_cast<int>(doc.CountVisible());
  const int w0 = fm.horizontalAdvance(QStringLiteral("0.00"));
  std::vector<int> xs;
  std::vector<QString> all;
  for (int k = 0; k < n; ++k) {
    xs.push_back(MarginalX(plot, n, w0, false, k));
    all.push_back(
        QString::fromStdString(doc.VisibleVariable(static_cast<std::uint32_t>(k)).GetName()));
  }
  const int h = std::max(1, NameRowHeight(names, all));
  const int room = (plot.top - 5 - NamesTop(doc, whole, plot, fm)) / h;
  int least = 1;
  const int needed = NameRowsNeeded(xs, all, names, plot.Height(), 1, &least);
  return NamesLowering(needed, least, room, h, plot.Height());
}

}  // namespace

TRect MarginalAxesRect(const SampleDataView& doc, const TRect& whole, const TRect& plot,
                       const QPaintDevice* device) {
  if (doc.CountVisible() < 1) return plot;
  const QFontMetrics fm(PlotFont(PlotFonts[0]), device);
  QFont bold = PlotFonts[1];
  bold.setBold(true);
  TRect P = plot;
  P.top += MarginalNamesLowering(doc, whole, plot, fm, QFontMetrics(PlotFont(bold), device));
  P.bottom -=
      (FactorRows(doc, P, fm, static_cast<int>(doc.CountVisible()), false) - 1) * fm.height();
  return P;
}

TRect CobwebAxesRect(const SampleDataView& doc, const TRect& whole, const TRect& plot,
                     const QPaintDevice* device) {
  int rows = 1;
  if (doc.CountVisible() < 2) return plot;
  QFont bold = PlotFonts[1];
  bold.setBold(true);
  return AxesRect(doc, whole, plot, CobwebAxes(doc, plot),
                  QFontMetrics(PlotFont(PlotFonts[0]), device),
                  QFontMetrics(PlotFont(bold), device), &rows);
}

void DrawCobwebs(TPlotContext& ctx, TCanvas& c) {
  SampleDataView& doc = ctx.doc;
  const TRect saved = ctx.plot;
  TCobwebs webs = CobwebAxes(doc, ctx.plot);
  int rows = 1;
  QFont bold = PlotFonts[1];
  bold.setBold(true);
  ctx.plot = AxesRect(doc, ctx.whole, saved, webs, c.Metrics(PlotFonts[0]), c.Metrics(bold), &rows);
  OrderLines(ctx, webs);
  if (ctx.image != nullptr)
    LinesIntoImage(ctx, c, webs);
  else
    LinesPainted(ctx, c, webs);
  DrawCobwebAxes(ctx, c, webs, rows, NamesTop(doc, ctx.whole, saved, c.Metrics(PlotFonts[0])));
  ctx.plot = saved;
  if (doc.m_crossDensity) DrawMarginals(ctx, c, true);
}

void DrawMarginals(TPlotContext& ctx, TCanvas& c, bool strip) {
  SampleDataView& doc = ctx.doc;
  const TColorRecord& colors = ctx.colors;
  const TRect saved = ctx.plot;
  if (strip) {
    ctx.plot = StripRect(ctx.whole, saved);
    if (ctx.plot.Height() <= 16) {
      ctx.plot = saved;
      return;
    }
  }
  int n = static_cast<int>(doc.CountVisible());
  if (strip) --n;
  if (n < 1) {
    ctx.plot = saved;
    return;
  }
  c.SetFont(PlotFonts[0]);
  const int w0 = c.TextWidth(QStringLiteral("0.00"));
  const int th = c.TextHeight(QStringLiteral("0"));
  if (!strip) {
    // The rows of names above the axes.
    QFont bold = PlotFonts[1];
    bold.setBold(true);
    ctx.plot.top +=
        MarginalNamesLowering(doc, ctx.whole, saved, c.Metrics(PlotFonts[0]), c.Metrics(bold));
  }
  doc.UpdateEstimators(ctx.plot.Height());
  // The factors in staggered rows where they would touch; the marginals
  // above them.
  const int rows = FactorRows(doc, ctx.plot, c.Metrics(PlotFonts[0]), n, strip);
  ctx.plot.bottom -= (rows - 1) * th;
  const TRect P = ctx.plot;
  const int W = P.Width(), H = P.Height();
  const auto [wide, b] = MarginalWidths(W, n, w0, strip);

  std::vector<int> xs(static_cast<std::size_t>(n));
  c.SetBrush(colors.clr[ClrFill]);
  c.SetPen(colors.clr[ClrLines]);
  for (int k = 0; k < n; ++k) {
    const fn::CTesploreVar& v = doc.VisibleVariable(static_cast<std::uint32_t>(k));
    const int x0 = MarginalX(P, n, w0, strip, k);
    xs[static_cast<std::size_t>(k)] = x0;
    QPolygon poly;
    poly << QPoint(x0, P.bottom);
    EachDensityPoint(v, [&](double p, double rel) {
      const int dx = std::max(0, static_cast<int>(std::floor(rel * b)));
      poly << QPoint(x0 + dx, P.bottom - static_cast<int>(H * p * 0.01));
    });
    poly << QPoint(x0, P.top);
    c.Polygon(poly);
  }
  c.SetBrush(colors.clr[ClrBackground]);
  c.SetFont(PlotFonts[0]);
  for (int k = 0; k < n; ++k) {
    const int x0 = xs[static_cast<std::size_t>(k)];
    if (strip) {
      c.SetPen(colors.clr[ClrLines]);
      c.Line(x0, P.top, x0, P.bottom);
      for (int j = 0; j <= 20; ++j) {
        const int y = H * j / 20 + P.top, d = j % 2 == 0 ? 4 : 2;
        c.Line(x0 - d, y, x0 + d, y);
      }
    } else {
      DrawAxis(ctx, c, x0, doc.VisibleVariable(static_cast<std::uint32_t>(k)));
    }
    c.Line(x0, P.bottom, x0 + b, P.bottom);
    c.Line(x0 + b, P.bottom - 4, x0 + b, P.bottom + 4);
    const QString factor = MarginalFactor(doc, doc.VisibleVariable(static_cast<std::uint32_t>(k)));
    // Below the fractions' "0.00", which stands on the base line.
    const int factorTop = std::max(P.bottom + 5, P.bottom - th / 2 + th + 1);
    ctx.valuesLeftOut +=
        DrawTickLabels(c, {{x0 + b - w0, factorTop + (k % rows) * th, factor}}, ctx.labels);
    if (k == 0 || wide) {
      DrawFractions(ctx, c, x0 - w0 - 5);
    }
  }
  // The names last, clear of the numbers.
  if (!strip) ctx.namesLeftOut += DrawNames(ctx, c, xs, false);
  ctx.plot = saved;
}
