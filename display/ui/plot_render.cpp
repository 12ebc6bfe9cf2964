#include "ui/plot_render.h"

QFont PlotFonts[2];

TRect PlotLayout(const TRect& whole, const QFont fonts[2], QPaintDevice* device) {
  const QFontMetrics f0(PlotFont(fonts[0]), device), f1(PlotFont(fonts[1]), device);
  const int tw = f0.horizontalAdvance(QStringLiteral("0")), th = f0.height();
  const int th1 = f1.height();
  int widest = 0;
  for (const char* label : {"-0.00088", "-8.8e+88", "-8.8e-88"})
    widest = std::max(widest, f0.horizontalAdvance(QString::fromLatin1(label)));
  return TRect{whole.left + std::max(7 * tw, widest + 9), whole.top + 3 * th1 + th,
               whole.right - std::max(8 * tw, widest + 2), whole.bottom - 2 * th};
}

void RenderPlot(TPlotContext& ctx) {
  SampleDataView& doc = ctx.doc;
  ctx.palette = BuildPalette(ctx.colors);
  TCanvas c(ctx.painter);
  if (ctx.metrics) c.SetMetricsDevice(ctx.metrics);
  c.SetTextLog(ctx.texts);
  ctx.labels.clear();
  const std::uint32_t n = doc.CountVisible();
  c.SetBrush(ctx.colors.clr[ClrBackground]);
  c.SetPen(ctx.colors.clr[ClrLines]);
  c.SetTextColour(ctx.colors.clr[ClrText]);
  c.SetFont(PlotFonts[0]);
  c.FillRect(ctx.whole);

  const std::int32_t type = doc.m_plotType;
  const bool nothing = (n < 2 && type == PlotCobwebs) ||
                       (type == PlotScatter && (doc.m_scatterX == -1 || doc.m_scatterY == -1)) ||
                       n < 1;
  if (nothing) {
    const QString text = doc.m_numVars > 0 ? QStringLiteral("Select more variables")
                                           : QStringLiteral("No samples loaded :(");
    c.TextOut(ctx.whole.left + ctx.plot.Width() / 2, ctx.whole.top + ctx.plot.Height() / 2, text);
    return;
  }
  if (type == PlotCobwebs || type == PlotMarginals) {
    const QString label = QStringLiteral("Samples selected: ");
    int y = ctx.plot.top - 3 * c.TextHeight(label) - 8;
    if (type == PlotCobwebs && doc.m_crossDensity) y += ctx.plot.Height() / 3;
    y = std::max(y, ctx.whole.top);  // large label fonts: not above the page
    const QString count = QString::number(doc.CountSelected());
    const int x = ctx.whole.left + 7 + c.TextWidth(label) + 2;
    c.TextOut(ctx.whole.left + 7, y, label);
    c.TextOut(x, y, count);
    // The names keep clear of it.
    ctx.labels.push_back(c.TextRect(ctx.whole.left + 7, y, label).united(c.TextRect(x, y, count)));
  }
  switch (type) {
    case PlotCobwebs: DrawCobwebs(ctx, c); break;
    case PlotMarginals: DrawMarginals(ctx, c, false); break;
    case PlotScatter: DrawScatter(ctx, c); break;
    case PlotDensity: DrawDensity(ctx, c); break;
    case PlotHistogram: DrawHistogram(ctx, c); break;
    default: break;
  }
}

void DrawNames(TPlotContext& ctx, TCanvas& c, const std::vector<int>& xs, bool closeFirstRow,
               int top) {
  SampleDataView& doc = ctx.doc;
  const TRect& P = ctx.plot;
  c.SetFont(PlotFonts[1]);
  const int h = c.TextHeight(QStringLiteral("AqQ"));
  if (top < ctx.whole.top) top = ctx.whole.top;
  const int rows = std::max(1, (P.top - 5 - top) / std::max(1, h));
  std::vector<int> right(static_cast<std::size_t>(rows), ctx.whole.left);
  if (closeFirstRow) right[0] = P.right;
  QFont bold = PlotFonts[1];
  bold.setBold(true);
  // The name centred over x in row r, kept on the page.
  auto place = [&](int x, int r, const QString& name) {
    const int w = c.TextWidth(name);
    const int left =
        std::clamp(x - w / 2, ctx.whole.left, std::max(ctx.whole.left, ctx.whole.right - w));
    return c.TextRect(left, P.top - (r + 1) * h - 5, name);
  };
  // Room in row r: clear of the row's names before it and of the labels
  // already written.
  auto fits = [&](const QRect& box, int r) {
    if (box.left() < right[static_cast<std::size_t>(r)] + 5) return false;
    return std::none_of(ctx.labels.begin(), ctx.labels.end(),
                        [&](const QRect& l) { return l.adjusted(-5, 0, 5, 0).intersects(box); });
  };
  for (std::size_t k = 0; k < xs.size(); ++k) {
    const int x = xs[k];
    const bool selected = doc.VisibleIndex(static_cast<std::uint32_t>(k)) == doc.m_selectedVar;
    c.SetFont(selected ? bold : PlotFonts[1]);
    const QString whole =
        QString::fromStdString(doc.VisibleVariable(static_cast<std::uint32_t>(k)).GetName());
    // The first row with room takes the name; with none, the row that shows
    // most of it (the last of equals) takes it shortened, down to two
    // characters; a name with no room even then is left out.
    int row = -1;
    QString name = whole;
    for (int r = 0; r < rows && row < 0; ++r) {
      if (fits(place(x, r, whole), r)) row = r;
    }
    if (row < 0) {
      QString best;
      for (int r = rows - 1; r >= 0; --r) {
        QString cut = whole;
        while (cut.size() > 2 && !fits(place(x, r, cut), r)) cut.chop(1);
        if (fits(place(x, r, cut), r) && cut.size() > best.size()) {
          best = cut;
          row = r;
        }
      }
      name = best;
    }
    if (row < 0) continue;
    const QRect box = place(x, row, name);
    right[static_cast<std::size_t>(row)] = box.left() + box.width();
    c.TextOut(box.left(), box.top(), name);
  }
  c.SetFont(PlotFonts[0]);
}
