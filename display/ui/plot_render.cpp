#include "ui/plot_render.h"

#include <algorithm>
#include <limits>
#include <tuple>

#include <QStringList>

#include "cut_positions.h"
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

namespace {

// The page once; noteLine keeps the line under "Samples selected" for the
// note of what found no room. False when that note found no room either.
bool RenderPage(TPlotContext& ctx, TCanvas& c, bool noteLine) {
  SampleDataView& doc = ctx.doc;
  ctx.labels.clear();
  ctx.namesLeftOut = ctx.valuesLeftOut = 0;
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
    return true;
  }
  QRect samples;
  if (type == PlotCobwebs || type == PlotMarginals) {
    const QString label = QStringLiteral("Samples selected: ");
    const int y = std::max(SamplesLabelTop(doc, ctx.plot, c.Metrics(PlotFonts[0])),
                           ctx.whole.top);  // large label fonts: not above the page
    const QString count = QString::number(doc.CountSelected());
    const int x = ctx.whole.left + 7 + c.TextWidth(label) + 2;
    c.TextOut(ctx.whole.left + 7, y, label);
    c.TextOut(x, y, count);
    // The names keep below it (and below the note's line when kept).
    samples = c.TextRect(ctx.whole.left + 7, y, label).united(c.TextRect(x, y, count));
    ctx.labels.push_back(samples);
    ctx.namesTop = samples.bottom() + 1 + (noteLine ? c.TextHeight(label) : 0);
  }
  switch (type) {
    case PlotCobwebs: DrawCobwebs(ctx, c); break;
    case PlotMarginals: DrawMarginals(ctx, c, false); break;
    case PlotScatter: DrawScatter(ctx, c); break;
    case PlotDensity: DrawDensity(ctx, c); break;
    case PlotHistogram: DrawHistogram(ctx, c); break;
    default: break;
  }
  return DrawLeftOutNote(ctx, c, samples, !noteLine && !samples.isNull());
}

}  // namespace

void RenderPlot(TPlotContext& ctx) {
  ctx.palette = BuildPalette(ctx.colors);
  TCanvas c(ctx.painter);
  if (ctx.metrics) c.SetMetricsDevice(ctx.metrics);
  c.SetTextLog(ctx.texts);
  const std::size_t logged = ctx.texts ? ctx.texts->size() : 0;
  // A page too narrow for the note beside the count (a small window in a
  // large font) is drawn again with a line of its own for it.
  if (RenderPage(ctx, c, false)) return;
  if (ctx.texts) ctx.texts->resize(logged);
  RenderPage(ctx, c, true);
}

bool DrawLeftOutNote(TPlotContext& ctx, TCanvas& c, const QRect& samples, bool mayFail) {
  const QString note = LeftOutNote(ctx.namesLeftOut, ctx.valuesLeftOut);
  if (note.isEmpty()) return true;
  c.SetFont(PlotFonts[0]);
  const int th = c.TextHeight(note);
  // After the count, else in the first free line below it at the left, in
  // full or as the sum alone.
  std::vector<QPoint> places;
  if (!samples.isNull())
    places.emplace_back(samples.right() + 1 + c.TextWidth("   "), samples.top());
  for (int y = samples.isNull() ? ctx.whole.top : samples.bottom() + 1;
       y + th <= std::max(ctx.plot.top, ctx.whole.top + th); y += th)
    places.emplace_back(ctx.whole.left + 7, y);
  // Or at the foot of the page.
  for (int y = ctx.whole.bottom - th; y > ctx.plot.bottom; y -= th)
    places.emplace_back(ctx.whole.left + 7, y);
  const QString texts[] = {
      QStringLiteral("(") + note + QStringLiteral(")"),
      QStringLiteral("(%1 not shown)").arg(ctx.namesLeftOut + ctx.valuesLeftOut)};
  for (const QString& text : texts)
    for (const QPoint& at : places) {
      const QRect box = c.TextRect(at.x(), at.y(), text);
      if (box.right() >= ctx.whole.right ||
          std::any_of(ctx.labels.begin(), ctx.labels.end(),
                      [&](const QRect& l) { return LabelsTouch(l, box); }))
        continue;
      c.TextOut(at.x(), at.y(), text);
      ctx.labels.push_back(box);
      return true;
    }
  if (mayFail) return false;
  // No room for it whole (a tiny page in a large font): the sum cut with
  // "..." where most of it fits clear of the other texts, never over them.
  const QFontMetrics fm = c.Metrics(PlotFonts[0]);
  QString best;
  QRect bestBox;
  for (const QPoint& at : places) {
    const QString cut =
        common::ElideText(fm, texts[1], ctx.whole.right - 1 - at.x(), common::TElideAt::End);
    if (cut.size() <= best.size() || cut == QStringLiteral("...")) continue;
    const QRect box = c.TextRect(at.x(), at.y(), cut);
    if (box.right() >= ctx.whole.right ||
        std::any_of(ctx.labels.begin(), ctx.labels.end(),
                    [&](const QRect& l) { return LabelsTouch(l, box); }))
      continue;
    best = cut;
    bestBox = box;
  }
  if (best.isEmpty()) return true;
  c.TextOut(bestBox.left(), bestBox.top(), best);
  ctx.labels.push_back(bestBox);
  return true;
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

QString NameInWidth(const QFontMetrics& fm, const QString& whole, int width, int tail) {
  const QString cut = ShortenedName(fm, whole, width, tail);
  return cut.isEmpty() ? ShortestName(whole, tail) : cut;
}

QString NameInCharacters(const QString& whole, int count, int tail) {
  const std::vector<qsizetype> cuts = common::CutPositions(whole);
  const int characters = static_cast<int>(cuts.size()) - 1;
  if (characters <= count) return whole;
  tail = std::max(tail, 1);
  // As even a cut as the end that tells the name apart allows.
  int end = std::max(tail, (count - 3) / 2), head = count - 3 - end;
  if (head < 1) {
    head = 1;
    end = tail;
  }
  if (head + end >= characters) return whole;
  return whole.left(cuts[static_cast<std::size_t>(head)]) + kNameDots +
         whole.mid(cuts[static_cast<std::size_t>(characters - end)]);
}

QString ShortestName(const QString& whole, int tail) {
  // A short name whole: its last letter may be what tells it from another
  // ("sp1", "sp2").
  if (whole.size() <= 3) return whole;
  // The first and the last characters as a reader sees them.
  const std::vector<qsizetype> cuts = common::CutPositions(whole);
  const std::size_t characters = cuts.size() - 1;
  tail = std::max(tail, 1);
  // A cut no shorter than the name ("w1um1" as "w...um1"): the name whole.
  if (1 + static_cast<std::size_t>(kNameDots.size() + tail) > characters) return whole;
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

int NameRowsNeeded(const std::vector<int>& xs, const std::vector<QString>& names,
                   const QFontMetrics& fm, int height, int extra, int* least) {
  int gap = std::numeric_limits<int>::max(), shortest = 0, whole = 0;
  for (std::size_t k = 0; k + 1 < xs.size(); ++k) gap = std::min(gap, xs[k + 1] - xs[k]);
  gap = std::max(gap, 1);
  const std::vector<int> tails = DistinctTails(names);
  for (std::size_t k = 0; k < names.size(); ++k) {
    shortest = std::max(shortest, fm.horizontalAdvance(ShortestName(names[k], tails[k])));
    whole = std::max(whole, fm.horizontalAdvance(names[k]));
  }
  // One axis alone has no neighbour (gap at its largest): one row.
  auto rowsFor = [&](int width) {
    return static_cast<int>((static_cast<long long>(width) + 5 + gap - 1) / gap) + extra;
  };
  // A larger picture of the same plot, as tall or taller in the names'
  // heights, so takes at least the rows of a smaller one.
  const int budget = height / std::max(1, 8 * NameRowHeight(fm, names));
  *least = rowsFor(shortest);
  return std::max(*least, std::min(rowsFor(whole), budget));
}

int NamesLowering(int needed, int least, int room, int rowHeight, int height) {
  room = std::max(room, 1);
  int lower = std::min((needed - room) * rowHeight, std::max(0, height / 2));
  // The names' shortest forms, one clear of the other, come before the
  // axes' length (short of two rows of names' height left to the axes): on
  // a narrow plot in a large font they take more than its upper half.
  lower = std::max(lower, std::min((least - room) * rowHeight, height - 2 * rowHeight));
  return std::max(lower, 0);
}

QString LeftOutNote(int names, int values) {
  QStringList parts;
  if (names > 0) parts << QStringLiteral("%1 name%2").arg(names).arg(names == 1 ? "" : "s");
  if (values > 0) parts << QStringLiteral("%1 value%2").arg(values).arg(values == 1 ? "" : "s");
  if (parts.isEmpty()) return {};
  return parts.join(QStringLiteral(", ")) + QStringLiteral(" not shown");
}

namespace {

// One name over its axis: its text as drawn and its row (-1: no room).
struct TPlacedName {
  QString text;
  int row = -1;
  QRect box;
};

// The names of the shown variables over their axes, and the room they have:
// rows of height h above the plot, between the page's edges, clear of the
// labels already written.
struct TNameRows {
  std::vector<QString> whole;
  std::vector<bool> selected;
  std::vector<int> tails;  // each cut keeps these last characters
  std::vector<int> xs;
  const QFontMetrics* normal = nullptr;
  const QFontMetrics* bold = nullptr;
  const std::vector<QRect>* labels = nullptr;
  int h = 1, rows = 1, plotTop = 0, plotRight = 0, pageLeft = 0, pageRight = 0;
  bool closeFirstRow = false;

  std::size_t Count() const { return xs.size(); }
  const QFontMetrics& Metrics(std::size_t k) const { return selected[k] ? *bold : *normal; }
  // The box of a text centred over its axis in row r, kept on the page.
  QRect Place(std::size_t k, int r, const QString& text) const {
    const int w = Metrics(k).horizontalAdvance(text);
    // A pixel to spare at the right: the last letter's ink may pass its advance.
    const int left = std::clamp(xs[k] - w / 2, pageLeft, std::max(pageLeft, pageRight - 1 - w));
    return QRect(left, plotTop - (r + 1) * h - 5, w, h);
  }
  bool ClearOfLabels(const QRect& box) const {
    return std::none_of(labels->begin(), labels->end(),
                        [&](const QRect& l) { return l.adjusted(-5, 0, 5, 0).intersects(box); });
  }
  // Room in row r: clear of the row's names before it and of the labels.
  bool Fits(const QRect& box, int r, const std::vector<int>& right) const {
    return box.left() >= right[static_cast<std::size_t>(r)] + 5 && ClearOfLabels(box);
  }
  // The right edges of the rows before any name: the first row closed when
  // it holds the maxima.
  std::vector<int> EmptyRows(int left) const {
    std::vector<int> right(static_cast<std::size_t>(rows), left);
    if (closeFirstRow) right[0] = plotRight;
    return right;
  }
};

TNameRows MeasureNames(TPlotContext& ctx, const std::vector<int>& xs, const QFontMetrics& normal,
                       const QFontMetrics& bold, bool closeFirstRow, int top) {
  SampleDataView& doc = ctx.doc;
  TNameRows n;
  n.xs = xs;
  n.normal = &normal;
  n.bold = &bold;
  n.labels = &ctx.labels;
  for (std::size_t k = 0; k < xs.size(); ++k) {
    n.whole.push_back(
        QString::fromStdString(doc.VisibleVariable(static_cast<std::uint32_t>(k)).GetName()));
    n.selected.push_back(doc.VisibleIndex(static_cast<std::uint32_t>(k)) == doc.m_selectedVar);
  }
  n.h = std::max(NameRowHeight(normal, n.whole), NameRowHeight(bold, n.whole));
  top = std::max({top, ctx.whole.top, ctx.namesTop});
  n.rows = std::max(1, (ctx.plot.top - 5 - top) / std::max(1, n.h));
  // Every cut keeps enough of a name's end to tell it from the others.
  n.tails = DistinctTails(n.whole);
  n.plotTop = ctx.plot.top;
  n.plotRight = ctx.plot.right;
  n.pageLeft = ctx.whole.left;
  n.pageRight = ctx.whole.right;
  n.closeFirstRow = closeFirstRow;
  return n;
}

// Left to right, each name at most cap pixels wide takes the first row with
// room for it; where none has, the row that shows most of it takes it cut in
// the middle (unless strict). Empty when a name finds no room even for two
// of its characters, or strict and no room at cap.
std::vector<TPlacedName> Arrange(const TNameRows& n, int cap, bool strict) {
  std::vector<TPlacedName> placed(n.Count());
  std::vector<int> right = n.EmptyRows(n.pageLeft);
  for (std::size_t k = 0; k < n.Count(); ++k) {
    TPlacedName& name = placed[k];
    const QString capped = ShortenedName(n.Metrics(k), n.whole[k], cap, n.tails[k]);
    for (int r = 0; r < n.rows && name.row < 0 && !capped.isEmpty(); ++r) {
      if (n.Fits(n.Place(k, r, capped), r, right)) name = {capped, r, n.Place(k, r, capped)};
    }
    if (strict && name.row < 0) return {};
    for (int r = n.rows - 1; r >= 0 && name.row < 0; --r) {
      // The widest box centred over the axis that keeps clear of the row.
      const int left = std::max(right[static_cast<std::size_t>(r)] + 5, n.pageLeft);
      const int room = std::min(2 * (n.xs[k] - left), cap);
      if (room <= 0) continue;
      const QString cut = ShortenedName(n.Metrics(k), n.whole[k], room, n.tails[k]);
      if (cut.isEmpty() || !n.Fits(n.Place(k, r, cut), r, right)) continue;
      if (name.row < 0 || cut.size() > name.text.size()) name = {cut, r, n.Place(k, r, cut)};
    }
    if (name.row < 0) return {};
    right[static_cast<std::size_t>(name.row)] = name.box.left() + name.box.width();
  }
  return placed;
}

// The widest cap at which every name finds a place: whole names where they
// fit, else all cut to one width, each the longer the more room; the
// longest names are not bought with others cut to their shortest. Empty
// when no cap lets every name stand over its axis.
std::vector<TPlacedName> WidestArrangement(const TNameRows& n) {
  int widest = 0, least = 0;
  for (std::size_t k = 0; k < n.Count(); ++k) {
    widest = std::max(widest, n.Metrics(k).horizontalAdvance(n.whole[k]));
    least = std::max(least, n.Metrics(k).horizontalAdvance(ShortestName(n.whole[k], n.tails[k])));
  }
  auto widestCap = [&](int lo, int hi, bool strict) {  // Arrange(lo) succeeds, Arrange(hi) fails
    while (hi - lo > 1) {
      const int mid = (lo + hi) / 2;
      if (Arrange(n, mid, strict).empty())
        hi = mid;
      else
        lo = mid;
    }
    return Arrange(n, lo, strict);
  };
  std::vector<TPlacedName> names = Arrange(n, widest, true);
  if (!names.empty() || n.Count() == 0) return names;
  if (least < widest && !Arrange(n, least, true).empty()) return widestCap(least, widest, true);
  if (names = Arrange(n, widest, false); !names.empty()) return names;
  return widestCap(0, widest, false);
}

// No room for every name centred over its axis (a plot too small for the
// rows its names need): each at its shortest, in the row that lets it stand
// nearest its axis, moved aside as far as the names before it and the
// labels want, and still on the page; a name with no such place is left
// out (row -1), never written over another.
std::vector<TPlacedName> ShortestAside(const TNameRows& n) {
  std::vector<TPlacedName> names(n.Count());
  std::vector<int> right = n.EmptyRows(n.pageLeft - 5);
  for (std::size_t k = 0; k < n.Count(); ++k) {
    const QString text = ShortestName(n.whole[k], n.tails[k]);
    const QRect centred = n.Place(k, n.rows - 1, text);
    int best = std::numeric_limits<int>::max();
    for (int r = 0; r < n.rows; ++r) {
      QRect b = centred.translated(0, (n.rows - 1 - r) * n.h);
      b.moveLeft(std::max(b.left(), right[static_cast<std::size_t>(r)] + 5));
      for (bool moved = true; moved;) {
        moved = false;
        for (const QRect& l : *n.labels)
          if (l.adjusted(-5, 0, 5, 0).intersects(b)) {
            b.moveLeft(l.right() + 6);
            moved = true;
          }
      }
      const int aside = b.left() - centred.left();
      if (b.right() >= n.pageRight - 1 || aside >= best) continue;
      best = aside;
      names[k] = {text, r, b};
    }
    if (names[k].row >= 0)
      right[static_cast<std::size_t>(names[k].row)] = names[k].box.left() + names[k].box.width();
  }
  return names;
}

}  // namespace

int DrawNames(TPlotContext& ctx, TCanvas& c, const std::vector<int>& xs, bool closeFirstRow,
              int top) {
  QFont bold = PlotFonts[1];
  bold.setBold(true);
  const QFontMetrics normalMetrics = c.Metrics(PlotFonts[1]), boldMetrics = c.Metrics(bold);
  const TNameRows rows = MeasureNames(ctx, xs, normalMetrics, boldMetrics, closeFirstRow, top);
  std::vector<TPlacedName> names = WidestArrangement(rows);
  if (names.empty()) names = ShortestAside(rows);
  int left = 0;
  for (std::size_t k = 0; k < names.size(); ++k) {
    if (names[k].row < 0) {
      ++left;
      continue;
    }
    // At the foot of its row: the marks over capitals stay inside it.
    c.SetFont(rows.selected[k] ? bold : PlotFonts[1]);
    c.TextOut(names[k].box.left(), names[k].box.top() + rows.h - rows.Metrics(k).height(),
              names[k].text);
    ctx.labels.push_back(names[k].box);
  }
  c.SetFont(PlotFonts[0]);
  return left;
}
