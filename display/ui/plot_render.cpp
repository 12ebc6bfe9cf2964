#include "ui/plot_render.h"

#include <algorithm>
#include <limits>
#include <tuple>

#include "elide_text.h"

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

int SamplesLabelTop(const SampleDataView& doc, const TRect& plot, const QFontMetrics& fm) {
  int y = plot.top - 3 * fm.height() - 8;
  if (doc.m_plotType == PlotCobwebs && doc.m_crossDensity) y += plot.Height() / 3;
  return y;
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
    const int y = std::max(SamplesLabelTop(doc, ctx.plot, c.Metrics(PlotFonts[0])),
                           ctx.whole.top);  // large label fonts: not above the page
    const QString count = QString::number(doc.CountSelected());
    const int x = ctx.whole.left + 7 + c.TextWidth(label) + 2;
    c.TextOut(ctx.whole.left + 7, y, label);
    c.TextOut(x, y, count);
    // The names keep below it.
    ctx.labels.push_back(c.TextRect(ctx.whole.left + 7, y, label).united(c.TextRect(x, y, count)));
    ctx.namesTop = ctx.labels.back().bottom() + 1;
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

namespace {

const QString kNameDots = QStringLiteral("...");

// The characters after the last "..." of a cut name.
int CharactersAfterDots(const QString& cut) {
  const qsizetype dots = cut.lastIndexOf(kNameDots);
  if (dots < 0) return std::numeric_limits<int>::max();
  return static_cast<int>(common::CutPositions(cut.mid(dots + kNameDots.size())).size()) - 1;
}

// The name cut in the middle to at most width pixels, keeping its first
// character and at least its last `tail`; empty when even that is wider.
QString ShortenedName(const QFontMetrics& fm, const QString& whole, int width, int tail) {
  if (fm.horizontalAdvance(whole) <= width) return whole;
  const QString shortest = ShortestName(whole, tail);
  if (shortest == whole || fm.horizontalAdvance(shortest) > width) return {};
  if (whole.size() <= 3) return shortest;
  const QString cut = common::ElideText(fm, whole, width, common::TElideAt::Middle);
  if (CharactersAfterDots(cut) >= tail) return cut;
  // The even cut keeps too little of the end that tells the name apart:
  // that end whole, and as much of the start as fits.
  const std::vector<qsizetype> cuts = common::CutPositions(whole);
  const std::size_t characters = cuts.size() - 1;
  const QString end = whole.mid(cuts[characters - static_cast<std::size_t>(tail)]);
  QString longest = shortest;
  for (std::size_t head = 2; head + static_cast<std::size_t>(tail) < characters; ++head) {
    const QString text = whole.left(cuts[head]) + kNameDots + end;
    if (fm.horizontalAdvance(text) > width) break;
    longest = text;
  }
  return longest;
}

}  // namespace

QString ShortestName(const QString& whole, int tail) {
  if (whole.size() <= 3) return whole.left(2);
  // The first and the last characters as a reader sees them.
  const std::vector<qsizetype> cuts = common::CutPositions(whole);
  const std::size_t characters = cuts.size() - 1;
  tail = std::max(tail, 1);
  if (1 + static_cast<std::size_t>(tail) >= characters) return whole;
  return whole.left(cuts[1]) + kNameDots +
         whole.mid(cuts[characters - static_cast<std::size_t>(tail)]);
}

int NameRowHeight(const QFontMetrics& fm, const std::vector<QString>& names) {
  // The highest ink of the names above the base line.
  int top = 0;
  for (const QString& name : names) top = std::max(top, -fm.tightBoundingRect(name).top());
  if (top <= fm.ascent()) return fm.height();
  return std::max(fm.height(), top + fm.descent() + 1);
}

namespace {

// One name over its axis: its text as drawn and its row.
struct TPlacedName {
  QString text;
  int row = -1;
  QRect box;
};

}  // namespace

void DrawNames(TPlotContext& ctx, TCanvas& c, const std::vector<int>& xs, bool closeFirstRow,
               int top) {
  SampleDataView& doc = ctx.doc;
  const TRect& P = ctx.plot;
  c.SetFont(PlotFonts[1]);
  QFont bold = PlotFonts[1];
  bold.setBold(true);
  const QFontMetrics normalMetrics = c.Metrics(PlotFonts[1]), boldMetrics = c.Metrics(bold);
  const std::size_t n = xs.size();
  std::vector<QString> whole(n);
  std::vector<bool> selected(n);
  for (std::size_t k = 0; k < n; ++k) {
    whole[k] = QString::fromStdString(doc.VisibleVariable(static_cast<std::uint32_t>(k)).GetName());
    selected[k] = doc.VisibleIndex(static_cast<std::uint32_t>(k)) == doc.m_selectedVar;
  }
  const int h = std::max(NameRowHeight(normalMetrics, whole), NameRowHeight(boldMetrics, whole));
  top = std::max({top, ctx.whole.top, ctx.namesTop});
  const int rows = std::max(1, (P.top - 5 - top) / std::max(1, h));
  // Every cut keeps enough of a name's end to tell it from the others.
  const std::vector<int> tails = DistinctTails(whole);
  auto metrics = [&](std::size_t k) -> const QFontMetrics& {
    return selected[k] ? boldMetrics : normalMetrics;
  };
  // The box of a text centred over x in row r, kept on the page.
  auto place = [&](std::size_t k, int r, const QString& text) {
    const int w = metrics(k).horizontalAdvance(text);
    const int left =
        std::clamp(xs[k] - w / 2, ctx.whole.left, std::max(ctx.whole.left, ctx.whole.right - w));
    return QRect(left, P.top - (r + 1) * h - 5, w, h);
  };
  // Room in row r: clear of the row's names before it and of the labels
  // already written.
  auto fits = [&](const QRect& box, int r, const std::vector<int>& right) {
    if (box.left() < right[static_cast<std::size_t>(r)] + 5) return false;
    return std::none_of(ctx.labels.begin(), ctx.labels.end(),
                        [&](const QRect& l) { return l.adjusted(-5, 0, 5, 0).intersects(box); });
  };
  // Left to right, each name at most cap pixels wide takes the first row
  // with room for it; where none has, the row that shows most of it takes it
  // cut in the middle (unless strict). Empty when a name finds no room even
  // for two of its characters, or strict and no room at cap.
  auto arrange = [&](int cap, bool strict) {
    std::vector<TPlacedName> placed(n);
    std::vector<int> right(static_cast<std::size_t>(rows), ctx.whole.left);
    if (closeFirstRow) right[0] = P.right;
    for (std::size_t k = 0; k < n; ++k) {
      TPlacedName& name = placed[k];
      const QString capped = ShortenedName(metrics(k), whole[k], cap, tails[k]);
      for (int r = 0; r < rows && name.row < 0 && !capped.isEmpty(); ++r) {
        if (fits(place(k, r, capped), r, right)) name = {capped, r, place(k, r, capped)};
      }
      if (strict && name.row < 0) return std::vector<TPlacedName>{};
      for (int r = rows - 1; r >= 0 && name.row < 0; --r) {
        // The widest box centred over the axis that keeps clear of the row.
        const int left = std::max(right[static_cast<std::size_t>(r)] + 5, ctx.whole.left);
        const int room = std::min(2 * (xs[k] - left), cap);
        if (room <= 0) continue;
        const QString cut = ShortenedName(metrics(k), whole[k], room, tails[k]);
        if (cut.isEmpty() || !fits(place(k, r, cut), r, right)) continue;
        if (name.row < 0 || cut.size() > name.text.size()) name = {cut, r, place(k, r, cut)};
      }
      if (name.row < 0) return std::vector<TPlacedName>{};
      right[static_cast<std::size_t>(name.row)] = name.box.left() + name.box.width();
    }
    return placed;
  };
  // The widest cap at which every name finds a place: whole names where
  // they fit, else all cut to one width, each the longer the more room; the
  // longest names are not bought with others cut to their shortest.
  int widest = 0, least = 0;
  for (std::size_t k = 0; k < n; ++k) {
    widest = std::max(widest, metrics(k).horizontalAdvance(whole[k]));
    least = std::max(least, metrics(k).horizontalAdvance(ShortestName(whole[k], tails[k])));
  }
  auto widestCap = [&](int lo, int hi, bool strict) {  // arrange(lo) succeeds, arrange(hi) fails
    while (hi - lo > 1) {
      const int mid = (lo + hi) / 2;
      if (arrange(mid, strict).empty())
        hi = mid;
      else
        lo = mid;
    }
    return arrange(lo, strict);
  };
  std::vector<TPlacedName> names = arrange(widest, true);
  if (names.empty() && n > 0) {
    if (least < widest && !arrange(least, true).empty())
      names = widestCap(least, widest, true);
    else if (names = arrange(widest, false); names.empty())
      names = widestCap(0, widest, false);
  }
  if (names.empty()) {
    // No room for every name centred over its axis (a plot too small for
    // the rows its names need): each at its shortest, in the row that lets
    // it stand nearest its axis, moved aside as far as the names before it
    // and the labels want, and still on the page.
    names.resize(n);
    std::vector<int> right(static_cast<std::size_t>(rows), ctx.whole.left - 5);
    if (closeFirstRow) right[0] = P.right;
    for (std::size_t k = 0; k < n; ++k) {
      const QString text = ShortestName(whole[k], tails[k]);
      const QRect centred = place(k, rows - 1, text);
      int row = -1, best = std::numeric_limits<int>::max();
      QRect box;
      for (int r = 0; r < rows; ++r) {
        QRect b = centred.translated(0, (rows - 1 - r) * h);
        b.moveLeft(std::max(b.left(), right[static_cast<std::size_t>(r)] + 5));
        for (bool moved = true; moved;) {
          moved = false;
          for (const QRect& l : ctx.labels)
            if (l.adjusted(-5, 0, 5, 0).intersects(b)) {
              b.moveLeft(l.right() + 6);
              moved = true;
            }
        }
        const int aside = b.left() - centred.left();
        if (b.right() > ctx.whole.right || aside >= best) continue;
        row = r;
        best = aside;
        box = b;
      }
      if (row < 0) {  // the page is full: the row that ends first
        row = 0;
        for (int r = 1; r < rows; ++r)
          if (right[static_cast<std::size_t>(r)] < right[static_cast<std::size_t>(row)]) row = r;
        box = centred.translated(0, (rows - 1 - row) * h);
      }
      names[k] = {text, row, box};
      right[static_cast<std::size_t>(row)] = box.left() + box.width();
    }
  }
  for (std::size_t k = 0; k < names.size(); ++k) {
    // At the foot of its row: the marks over capitals stay inside it.
    c.SetFont(selected[k] ? bold : PlotFonts[1]);
    c.TextOut(names[k].box.left(), names[k].box.top() + h - metrics(k).height(), names[k].text);
  }
  c.SetFont(PlotFonts[0]);
}
