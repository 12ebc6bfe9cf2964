#include "random_paint.h"

#include <QFontMetrics>
#include <QPainter>
#include <QResizeEvent>
#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

#include "model_helpers.h"
#include "number_format.h"
#include "tesmira/distributions.h"

namespace tesmira::wb {

namespace {

int Nearest(double v) { return static_cast<int>(std::lround(v)); }

bool Finite(std::initializer_list<double> values) {
  return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

// The values of one column of the record (1 parameters, 2 main quantiles).
std::vector<double> Column(const TExtendedRandomVariable& rv, int column) {
  TExtendedRandomVariable copy = rv;
  copy.representation = column;
  const int rows = Process_extended_random_variable(&copy, DistributionValueTextsOp);
  std::vector<double> v(4, std::nan(""));
  for (int i = 0; i < std::min(rows, 4); ++i) v[static_cast<std::size_t>(i)] = copy.values[i];
  return v;
}

// What one plot draws, computed before any pixel is set so that a value
// that is not finite leaves the image untouched.
struct TPlan {
  double yStep = 0, xStep = 0, xCentre = 0, xMax = 0, xMin = 0;
  std::vector<QPoint> curve;  // a polyline
  std::vector<std::pair<QPoint, QPoint>> lines;
};

// The plot spans the columns L ... R: 5 pixels in from the edges, or further
// where a margin holds the y labels.
class TGeometry {
 public:
  TGeometry(int w, int h, int th, int left = 5, int right = 5)
      : W(w), H(h), b(2 * th), H5(h - 2 * th - 5), L(left), R(w - right) {}
  int W, H, b, H5, L, R;
  int AxisY() const { return H - b; }
  int YTop() const { return Nearest(H5 / 5.0) + 5; }
  int X0() const { return Nearest((R - L) * 0.1 + L); }
  int X1() const { return Nearest((R - L) * 0.9 + L); }
  double Y(double d, double s) const { return H - b - std::round(d * s * (4.0 * H5 / 5.0)); }
  // The value of column m of from .. to over [lo, hi].
  static double At(int m, int from, int to, double lo, double hi) {
    return lo + static_cast<double>(m - from) / (to - from) * (hi - lo);
  }
  // One point per column m = L .. R over [lo, hi], where the density is
  // finite (a shape below 1 makes it infinite at an end); false when no two
  // columns are, or a point lies far off the picture.
  bool Curve(TPlan& plan, double lo, double hi, double s, const std::function<double(double)>& f,
             int from = -1, int to = -1) const {
    if (from < 0) from = L;
    if (to < 0) to = R;
    if (to <= from) return false;
    for (int m = from; m <= to; ++m) {
      const double y = Y(f(At(m, from, to, lo, hi)), s);
      if (!std::isfinite(y)) continue;
      if (std::fabs(y) > 1e6) return false;
      plan.curve.emplace_back(m, static_cast<int>(y));
    }
    return plan.curve.size() > 1;
  }
  // The highest finite density of the columns L .. R over [lo, hi], and at
  // the mode when finite: the top of a density that grows without bound
  // towards an end, or of one whose formula's mode is its lowest point.
  double Peak(double lo, double hi, double mode, const std::function<double(double)>& f) const {
    double top = f(mode);
    if (!std::isfinite(top)) top = 0;
    for (int m = L; m <= R && R > L; ++m)
      if (const double v = f(At(m, L, R, lo, hi)); std::isfinite(v)) top = std::max(top, v);
    return top;
  }
};

bool SetAxes(TPlan& p, double yStep, double xStep, double centre, double xMax, double xMin) {
  p.yStep = yStep;
  p.xStep = xStep;
  p.xCentre = centre;
  p.xMax = xMax;
  p.xMin = xMin;
  return Finite({yStep, xStep, centre, xMax, xMin}) && xMax > xMin;
}

// Column 1 holds the parameters; column 2 the 5%, 50% and 95% quantiles.
struct TColumns {
  std::vector<double> c1, c2;
  double Q5() const { return c2[0]; }
  double Q50() const { return c2[1]; }
  double Q95() const { return c2[2]; }
};

bool PlanConstant(const TColumns& c, const TGeometry& g, TPlan& p) {
  const double v = c.c1[0];
  if (!SetAxes(p, 0.25, 0.5, v, v + 1, v - 1)) return false;
  const int x = Nearest((g.L + g.R) / 2.0);
  p.lines.push_back({QPoint(x, g.AxisY()), QPoint(x, g.YTop())});
  return true;
}

bool PlanUniform(const TColumns& c, const TGeometry& g, TPlan& p) {
  const double a = c.c1[0], b = c.c1[1], u = (b - a) / 8;
  if (!SetAxes(p, (1 / (b - a)) / 4, (b - a) / 4, a, b + u, a - u)) return false;
  p.lines.push_back({QPoint(g.X0(), g.YTop()), QPoint(g.X1(), g.YTop())});
  return true;
}

bool PlanLogUniform(const TColumns& c, const TGeometry& g, TPlan& p) {
  const double a = c.c1[0], b = c.c1[1], u = (b - a) / 8, s = a * (std::log(b) - std::log(a));
  if (!SetAxes(p, (1 / s) / 4, (b - a) / 4, a, b + u, a - u)) return false;
  return g.Curve(
      p, a, b, s, [&](double x) { return 1 / (x * (std::log(b) - std::log(a))); }, g.X0(), g.X1());
}

bool PlanNormal(const TColumns& c, const TGeometry& g, TPlan& p) {
  const double mu = c.c1[0], sigma = c.c1[1], s = std::sqrt(2 * std::numbers::pi) * sigma;
  if (!SetAxes(p, (1 / s) / 4, (mu - c.Q5()) / 2, mu, c.Q95(), c.Q5())) return false;
  return g.Curve(p, c.Q5(), c.Q95(), s, [&](double x) {
    return std::exp(-(x - mu) * (x - mu) / (2 * sigma * sigma)) / s;
  });
}

bool PlanLogNormal(const TColumns& c, const TGeometry& g, TPlan& p) {
  // ln X is normal: its mean from the median, its deviation from the 95%
  // quantile.
  constexpr double kZ95 = 1.6448536269514722;
  const double q5 = c.Q5(), q50 = c.Q50(), q95 = c.Q95();
  if (!(q5 > 0 && q50 > q5 && q95 > q50)) return false;
  const double mu = std::log(q50), sigma = std::log(q95 / q50) / kZ95;
  auto f = [&](double x) {
    const double z = (std::log(x) - mu) / sigma;
    return std::exp(-z * z / 2) / (x * sigma * std::sqrt(2 * std::numbers::pi));
  };
  const double s = 1 / f(std::clamp(std::exp(mu - sigma * sigma), q5, q95));
  if (!SetAxes(p, (1 / s) / 4, (q50 - q5) / 2, q50, q95, q5)) return false;
  return g.Curve(p, q5, q95, s, f);
}

bool PlanExponential(const TColumns& c, const TGeometry& g, TPlan& p) {
  const double tau = c.c1[0], b = c.c1[1];
  if (!SetAxes(p, tau / 4, (c.Q95() - b) / 2, b, c.Q95(), b)) return false;
  return g.Curve(p, b, c.Q95(), 1 / tau, [&](double x) { return tau * std::exp(-tau * (x - b)); });
}

bool PlanGamma(const TColumns& c, const TGeometry& g, TPlan& p) {
  const double alpha = c.c1[0], beta = c.c1[1], b = c.c1[2];
  auto f = [&](double x) {
    return std::pow(beta, alpha) * std::pow(x - b, alpha - 1) * std::exp(-beta * (x - b)) /
           PreviewGamma(alpha);
  };
  const double s = 1 / g.Peak(b, c.Q95(), std::max(b, b + (alpha - 1) / beta), f);
  if (!SetAxes(p, (1 / s) / 4, (c.Q50() - b) / 2, b, c.Q95(), b)) return false;
  return g.Curve(p, b, c.Q95(), s, f);
}

bool PlanWeibull(const TColumns& c, const TGeometry& g, TPlan& p) {
  const double k = c.c1[0], lambda = c.c1[1], b = c.c1[2], q5 = c.Q5(), q95 = c.Q95();
  auto f = [&](double x) {
    const double z = (x - b) / lambda;
    return (k / lambda) * std::pow(z, k - 1) * std::exp(-std::pow(z, k));
  };
  const double mode = b + lambda * std::pow((k - 1) / k, 1 / k);
  double top = 0;
  if (std::isfinite(mode) && mode >= q5 && mode <= q95) {
    top = f(mode);
  } else {
    for (double v : {f(q5), f(q95), std::isfinite(mode) ? f(mode) : 0.0})
      if (std::isfinite(v)) top = std::max(top, v);
  }
  const double s = 1 / top;
  if (!SetAxes(p, (1 / s) / 4, (q95 - q5) / 4, q5, q95, q5)) return false;
  return g.Curve(p, q5, q95, s, f);
}

bool PlanBeta(const TColumns& c, const TGeometry& g, TPlan& p) {
  const double alpha = c.c1[0], beta = c.c1[1], a = c.c1[2], b = c.c1[3];
  auto f = [&](double x) {
    return std::pow((x - a) / (b - a), alpha - 1) * std::pow((b - x) / (b - a), beta - 1) /
           (PreviewBeta(alpha, beta) * (b - a));
  };
  const double mode = std::clamp((b * (alpha - 1) + a * (beta - 1)) / (alpha + beta - 2),
                                 std::min(a, b), std::max(a, b));
  const double s = 1 / g.Peak(a, c.Q95(), mode, f);
  if (!SetAxes(p, (1 / s) / 4, (c.Q95() - a) / 2, a, c.Q95(), a)) return false;
  return g.Curve(p, a, c.Q95(), s, f);
}

bool PlanTriangular(const TColumns& c, const TGeometry& g, TPlan& p) {
  const double a = c.c1[0], m = c.c1[1], b = c.c1[2], u = (b - a) / 8, s = (b - a) / 2;
  if (!SetAxes(p, (1 / s) / 4, (m - a) / 2, m, b + u, a - u)) return false;
  const double xm = (m - a) * (g.X1() - g.X0()) / (b - a) + g.X0();
  if (!std::isfinite(xm)) return false;
  const QPoint top(Nearest(xm), g.YTop());
  p.lines.push_back({QPoint(g.X0(), g.AxisY()), top});
  p.lines.push_back({top, QPoint(g.X1(), g.AxisY())});
  return true;
}

bool Plan(const TExtendedRandomVariable& rv, const TGeometry& g, TPlan& p) {
  const int type = rv.distribution.distType;
  if (type < DistConstant || type > DistTriangular) return false;
  const bool needsQuantiles = type >= DistNormal;
  const TColumns c{Column(rv, 1), needsQuantiles ? Column(rv, 2) : std::vector<double>(4, 0.0)};
  switch (type) {
    case DistConstant: return PlanConstant(c, g, p);
    case DistUniform: return PlanUniform(c, g, p);
    case DistLogUniform: return PlanLogUniform(c, g, p);
    case DistNormal: return PlanNormal(c, g, p);
    case DistLogNormal: return PlanLogNormal(c, g, p);
    case DistExponential: return PlanExponential(c, g, p);
    case DistGamma: return PlanGamma(c, g, p);
    case DistWeibull: return PlanWeibull(c, g, p);
    case DistBeta: return PlanBeta(c, g, p);
    case DistTriangular: return PlanTriangular(c, g, p);
    default: return false;
  }
}

int MapX(const TGeometry& g, const TPlan& p, double v) {
  return Nearest((g.R - g.L) * (v - p.xMin) / (p.xMax - p.xMin) + g.L);
}

// A label: its text and the rectangle it covers.
struct TLabel {
  QRect box;
  QString text;
};

bool Apart(const QRect& box, const std::vector<TLabel>& placed, int gap) {
  return std::none_of(placed.begin(), placed.end(), [&](const TLabel& l) {
    return l.box.adjusted(-gap, -gap, gap, gap).intersects(box);
  });
}

// The texts of the y labels, top down: 5, 4, ... 1 times the step.
std::vector<QString> YTexts(const TPlan& p) {
  std::vector<QString> texts;
  for (int i = 0; i <= 4; ++i)
    texts.push_back(QString::fromStdString(FormatNumber((5 - i) * p.yStep)).trimmed());
  return texts;
}

// Where the y axis stands: at the left when the values are positive, at
// the right when none is, else at 0.
int YAxisX(const TGeometry& g, const TPlan& p) {
  if (p.xMin > 0) return g.L;
  if (p.xMax <= 0) return g.R;
  return Nearest(g.L - p.xMin * (g.R - g.L) / (p.xMax - p.xMin));
}

// The boxes of the five y labels, top down, left of the plot or right of it
// when the axis stands there.
std::vector<QRect> YLabelBoxes(const TGeometry& g, const TPlan& p, const QFontMetrics& fm) {
  const bool right = YAxisX(g, p) == g.R && p.xMax <= 0;
  std::vector<QRect> boxes;
  for (const QString& label : YTexts(p)) {
    const int i = static_cast<int>(boxes.size());
    const int lw = fm.horizontalAdvance(label);
    // Without room for a margin they stand beside the axis, inside.
    const int lx = std::clamp(right ? g.R + 4 : g.L - 4 - lw, 1, std::max(1, g.W - lw - 1));
    // The top label stays whole below the picture's edge.
    const int ly = std::max(0, Nearest(i * g.H5 / 5.0 - fm.height() / 2.0) + 5);
    boxes.emplace_back(lx, ly, lw, fm.height());
  }
  return boxes;
}

bool BoxesApart(const std::vector<QRect>& boxes) {
  for (std::size_t i = 0; i + 1 < boxes.size(); ++i)
    if (boxes[i].intersects(boxes[i + 1])) return false;
  return true;
}

// The font of the y labels: the labels' own, or a smaller one down to 6
// points where the five would stand on each other on a low plot; every tick
// keeps its label. The labels' own where even the smallest does not help.
QFont YLabelFont(const QFont& font, const TGeometry& g, const TPlan& p,
                 const QPaintDevice* device) {
  if (BoxesApart(YLabelBoxes(g, p, QFontMetrics(font, device)))) return font;
  QFont smaller = font;
  const bool pixels = font.pixelSize() > 0;
  for (double size = pixels ? font.pixelSize() - 1 : font.pointSizeF() - 0.5;
       size >= (pixels ? 8 : 6); size -= pixels ? 1 : 0.5) {
    if (pixels)
      smaller.setPixelSize(static_cast<int>(size));
    else
      smaller.setPointSizeF(size);
    if (BoxesApart(YLabelBoxes(g, p, QFontMetrics(smaller, device)))) return smaller;
  }
  return font;
}

// The smallest font YLabelFont takes: 6 points, or 8 pixels.
QFont SmallestYLabelFont(const QFont& font) {
  QFont smallest = font;
  if (font.pixelSize() > 0)
    smallest.setPixelSize(std::min(font.pixelSize(), 8));
  else
    smallest.setPointSizeF(std::min(font.pointSizeF(), 6.0));
  return smallest;
}

// Axes, ticks and labels. The y labels stand in the margin beside the plot
// (at the right when the axis stands there), clear of the curve, in yFont.
void DrawAxes(QPainter& painter, const TGeometry& g, const TPlan& p, const QFont& yFont,
              std::vector<std::pair<QRect, QString>>* labels) {
  const QFont font = painter.font();
  const QFontMetrics fm(font);
  painter.setPen(QColor(0xC0, 0xC0, 0xC0));
  const int ay = g.AxisY();
  painter.drawLine(g.L, ay, g.R, ay);
  const int yx = YAxisX(g, p);
  painter.drawLine(yx, ay, yx, 5);
  const bool right = yx == g.R && p.xMax <= 0;
  const std::vector<QString> yTexts = YTexts(p);
  // Measured as the picture draws them.
  painter.setFont(yFont);
  const QFontMetrics yMetrics(painter.font());
  const std::vector<QRect> yBoxes = YLabelBoxes(g, p, yMetrics);
  std::vector<TLabel> yLabels;
  for (int i = 0; i <= 4; ++i) {
    const int y = Nearest(i * g.H5 / 5.0) + 5;
    painter.drawLine(yx - 3, y, yx + 3, y);
    // A tick at the margin too when the axis stands inside the plot.
    if (!right && yx != g.L) painter.drawLine(g.L - 3, y, g.L, y);
    const QString& label = yTexts[static_cast<std::size_t>(i)];
    const QRect& box = yBoxes[static_cast<std::size_t>(i)];
    // Where even a small font leaves no room: every other one.
    if (!Apart(box, yLabels, 0)) continue;
    yLabels.push_back({box, label});
    if (labels) labels->emplace_back(box, label);
    painter.drawText(box.left(), box.top() + yMetrics.ascent(), label);
  }
  painter.setFont(font);
  if (p.xStep <= 0) return;
  // Half a step's tolerance for the rounding of the steps.
  const double slack = 1e-9 * std::max({std::fabs(p.xMin), std::fabs(p.xMax), p.xMax - p.xMin});
  // Only values of the plotted range: others would be pushed inside, over
  // the labels there.
  auto inside = [&](double v) {
    return v >= p.xMin - slack && v <= p.xMax + slack && MapX(g, p, v) > 4;
  };
  std::vector<double> ticks;  // the centre, then outwards
  for (int i = 0; i <= 19; ++i) {
    const double lo = p.xCentre - i * p.xStep, hi = p.xCentre + i * p.xStep;
    if (inside(lo)) ticks.push_back(lo);
    if (i > 0 && inside(hi)) ticks.push_back(hi);
    if ((lo < p.xMin || lo > p.xMax) && (hi < p.xMin || hi > p.xMax)) break;
  }
  if (ticks.empty()) return;
  // The outermost labels first, so that crowding thins the inner ones.
  const auto [first, last] = std::minmax_element(ticks.begin(), ticks.end());
  std::vector<double> order{*first};
  if (last != first) order.push_back(*last);
  for (double v : ticks)
    if (v != *first && v != *last) order.push_back(v);
  // Ticks close to each other beside a large value ("1E+006" five times)
  // take more digits until each reads as its own value.
  TDisplaySettings digits = CurrentDisplaySettings();
  std::vector<QString> texts;
  for (;;) {
    texts.clear();
    for (double v : order)
      texts.push_back(QString::fromStdString(FormatNumber(v, digits)).trimmed());
    std::vector<QString> sorted = texts;
    std::sort(sorted.begin(), sorted.end());
    if (std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end() ||
        digits.fpprecision >= 15)
      break;
    ++digits.fpprecision;
  }
  std::vector<TLabel> xLabels;
  for (std::size_t k = 0; k < order.size(); ++k) {
    const double v = order[k];
    const int x = MapX(g, p, v);
    painter.drawLine(x, ay - 3, x, ay + 3);
    const QString& label = texts[k];
    // The labels at the edges move inside rather than lose their ends; one
    // that would touch a label already written is left out.
    const int lw = fm.horizontalAdvance(label);
    const QRect box(std::clamp(x - lw / 2, 1, std::max(1, g.W - lw - 1)), ay + 4, lw, fm.height());
    if (!Apart(box, xLabels, fm.horizontalAdvance(QLatin1Char(' ')))) continue;
    xLabels.push_back({box, label});
    if (labels) labels->emplace_back(box, label);
    painter.drawText(box.left(), box.top() + fm.ascent(), label);
  }
}

bool Draw(QImage& image, const QFont& font, const QFont& yFont, const TGeometry& g,
          const TPlan& plan, std::vector<std::pair<QRect, QString>>* labels) {
  QPainter painter(&image);
  painter.setFont(font);
  DrawAxes(painter, g, plan, yFont, labels);
  painter.setPen(Qt::black);
  for (const auto& [a, b] : plan.lines) painter.drawLine(a, b);
  if (plan.curve.size() > 1)
    painter.drawPolyline(plan.curve.data(), static_cast<int>(plan.curve.size()));
  return true;
}

}  // namespace

double PreviewGamma(double x) {
  static const double c[6] = {76.18009172947146,  -86.50532032941677,    24.01409824083091,
                              -1.231739572450155, 0.1208650973866179e-2, -0.5395239384953e-5};
  const double tmp = (x + 5.5) - (x + 0.5) * std::log(x + 5.5);
  double ser = 1.000000000190015;
  for (int j = 0; j < 6; ++j) ser += c[j] / (x + j + 1);
  return 2.5066282746310005 * ser / x * std::exp(-tmp);
}

double PreviewBeta(double a, double b) {
  return PreviewGamma(a) * PreviewGamma(b) / PreviewGamma(a + b);
}

bool PaintDensity(QImage& image, const TExtendedRandomVariable& rv, const QFont& font,
                  std::vector<std::pair<QRect, QString>>* labels) {
  image.fill(Qt::white);
  const QFontMetrics fm(font);
  const TGeometry whole(image.width(), image.height(), fm.height());
  TPlan plan;
  if (whole.W <= 10 || whole.H5 <= 0 || !Plan(rv, whole, plan)) return false;
  // The labels' heights depend on the plot's height only.
  const QFont yFont = YLabelFont(font, whole, plan, &image);
  const QFontMetrics yMetrics(yFont, &image);
  // Planned again with a margin for the y labels beside the plot, when
  // the plot keeps at least half the width.
  int margin = 0;
  for (const QString& text : YTexts(plan))
    margin = std::max(margin, yMetrics.horizontalAdvance(text));
  margin += 8;
  if (margin > 5 && 2 * margin <= whole.W) {
    const bool right = plan.xMax <= 0;
    const TGeometry g(whole.W, whole.H, fm.height(), right ? 5 : margin, right ? margin : 5);
    TPlan narrow;
    if (Plan(rv, g, narrow)) return Draw(image, font, yFont, g, narrow, labels);
  }
  return Draw(image, font, yFont, whole, plan, labels);
}

int PreviewLabelledHeight(const QFont& font) {
  const int th = QFontMetrics(font).height();
  const QFontMetrics smallest(SmallestYLabelFont(font));
  TPlan plan;
  plan.yStep = 1;
  plan.xMin = 1;
  plan.xMax = 2;
  for (int h = 2 * th + 10;; ++h) {
    const TGeometry g(200, h, th);
    if (BoxesApart(YLabelBoxes(g, plan, smallest))) return h;
  }
}

TRandomPaint::TRandomPaint(QWidget* parent) : QWidget(parent) {
  setObjectName("RandomPaint");
  setMinimumHeight(40);
}

void TRandomPaint::Plot(const TExtendedRandomVariable* rv) {
  image_ = QImage(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
  labels_.clear();
  if (rv == nullptr)
    image_.fill(parentWidget() ? parentWidget()->palette().window().color() : Qt::white);
  else
    PaintDensity(image_, *rv, font(), &labels_);
  update();
}

void TRandomPaint::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(0, 0, image_);
}

void TRandomPaint::resizeEvent(QResizeEvent* event) {
  // The frame plots again after a resize; the image only takes the new size.
  QImage resized(event->size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
  resized.fill(Qt::white);
  QPainter(&resized).drawImage(0, 0, image_);
  image_ = resized;
  QWidget::resizeEvent(event);
}

}  // namespace tesmira::wb
