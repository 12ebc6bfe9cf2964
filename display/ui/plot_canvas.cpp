/*
 * Wraps a QPainter in a canvas that keeps its own pen, brush, text colour and font as palette
 * colours and pushes them into the painter, with antialiasing off so every drawn pixel is a whole
 * palette colour. Texts are placed by their top-left corner and measured on the metrics device
 * when one is set, else on the painter's own device. Fonts in points get a pixel size at that
 * device's resolution. The free functions format numbers in the C locale through std::to_chars and
 * thin out tick labels so that neighbours never touch.
 */
#include "ui/plot_canvas.h"

#include <charconv>
#include <cmath>

QColor ToQColor(TColor c) { return QColor::fromRgb(ColorToRgb(c)); }

QFont PlotFont(const QFont& font) {
  QFont f(font);
  f.setStyleStrategy(QFont::NoAntialias);
  f.setHintingPreference(QFont::PreferFullHinting);
  return f;
}

// The painter's font is taken once, turned into a plot font, and the whole stored state is pushed
// into the painter straight away.
TCanvas::TCanvas(QPainter& painter) : p_(painter), font_(PlotFont(painter.font())) { Reapply(); }

// The stored members are the source of truth: QPainter::begin resets pen, brush, font and hints,
// so this rebuilds all of them from the members.
void TCanvas::Reapply() {
  p_.setRenderHint(QPainter::Antialiasing, false);
  p_.setRenderHint(QPainter::TextAntialiasing, false);
  p_.setFont(font_);
  ApplyPen();
  SetBrush(brush_);
}

void TCanvas::ApplyPen() {
  QPen pen(ToQColor(pen_));
  pen.setWidth(penWidth_ <= 1 ? 0 : penWidth_);  // width 0: one pixel, cosmetic
  pen.setStyle(penStyle_);
  // Square caps and mitre joins make thick lines end and turn on full pixel corners rather than
  // rounded ones.
  pen.setCapStyle(Qt::SquareCap);
  pen.setJoinStyle(Qt::MiterJoin);
  p_.setPen(pen);
}

void TCanvas::SetPen(TColor colour, int width, Qt::PenStyle style) {
  pen_ = colour;
  penWidth_ = width;
  penStyle_ = style;
  ApplyPen();
}

void TCanvas::SetBrush(TColor colour) {
  brush_ = colour;
  p_.setBrush(ToQColor(colour));
}

// A font in points gets a pixel size at the metrics device's logical DPI, at least 1; for example
// 9 pt at 96 DPI gives round(9 * 96 / 72) = 12 px. A font that already has a pixel size, or any
// font when there is no metrics device, keeps its size.
QFont TCanvas::Drawn(const QFont& font) const {
  QFont f = PlotFont(font);
  if (metrics_ && f.pixelSize() <= 0) {
    f.setPixelSize(std::max(1, qRound(f.pointSizeF() * metrics_->logicalDpiY() / 72.0)));
  }
  return f;
}

void TCanvas::SetMetricsDevice(const QPaintDevice* device) {
  metrics_ = device;
  SetFont(font_);
}

// Measures the given font as Drawn would turn it, not the current font.
QFontMetrics TCanvas::Metrics(const QFont& font) const {
  return QFontMetrics(Drawn(font), metrics_ ? metrics_ : p_.device());
}

void TCanvas::SetFont(const QFont& font) {
  font_ = Drawn(font);
  p_.setFont(font_);
}

int TCanvas::TextWidth(const QString& text) const {
  return QFontMetrics(font_, metrics_ ? metrics_ : p_.device()).horizontalAdvance(text);
}

// This is the font's line height, so every text in one font gets the same height whatever it says.
int TCanvas::TextHeight(const QString&) const {
  return QFontMetrics(font_, metrics_ ? metrics_ : p_.device()).height();
}

QRect TCanvas::TextRect(int x, int y, const QString& text) const {
  return QRect(x, y, TextWidth(text), TextHeight(text));
}

// The text is logged before it is drawn. drawText takes the baseline, so the ascent is added to
// turn the top-left y into a baseline. The pen is switched to the text colour for the text and
// then rebuilt from the stored line pen.
void TCanvas::TextOut(int x, int y, const QString& text) {
  if (log_) log_->emplace_back(TextRect(x, y, text), text);
  p_.setPen(ToQColor(text_));
  p_.drawText(x, y + QFontMetrics(font_, metrics_ ? metrics_ : p_.device()).ascent(), text);
  ApplyPen();
}

void TCanvas::Line(int x0, int y0, int x1, int y1) { p_.drawLine(x0, y0, x1, y1); }

void TCanvas::Polyline(const QPolygon& points) { p_.drawPolyline(points); }

void TCanvas::Polygon(const QPolygon& points) { p_.drawPolygon(points); }

// An empty or inverted rectangle draws nothing. Only the brush colour is used and the pen is
// ignored.
void TCanvas::FillRect(const TRect& r) {
  if (r.Width() > 0 && r.Height() > 0) {
    p_.fillRect(QRect(r.left, r.top, r.Width(), r.Height()), ToQColor(brush_));
  }
}

// Draws four one-pixel strips inside the rectangle. Right and bottom lie outside it, so the last
// column is right - 1; for left 10 and right 20 that is x = 19.
void TCanvas::FrameRect(const TRect& r) {
  if (r.Width() <= 0 || r.Height() <= 0) return;
  const QColor c = ToQColor(brush_);
  p_.fillRect(QRect(r.left, r.top, r.Width(), 1), c);
  p_.fillRect(QRect(r.left, r.bottom - 1, r.Width(), 1), c);
  p_.fillRect(QRect(r.left, r.top, 1, r.Height()), c);
  p_.fillRect(QRect(r.right - 1, r.top, 1, r.Height()), c);
}

// The outline is always one pixel wide, drawn by FrameRect in the pen colour through a brush swap
// that is undone afterwards.
void TCanvas::Rectangle(const TRect& r) {
  if (r.Width() <= 0 || r.Height() <= 0) return;
  FillRect(r);
  const TColor brush = brush_;
  SetBrush(pen_);
  FrameRect(r);
  SetBrush(brush);
}

// save and restore keep the stored brush. Width and height are reduced by one so the outline stays
// within the pixels left to right - 1.
void TCanvas::Ellipse(const TRect& r) {
  p_.save();
  p_.setBrush(Qt::NoBrush);
  p_.drawEllipse(QRect(r.left, r.top, r.Width() - 1, r.Height() - 1));
  p_.restore();
}

void TCanvas::Clip(const TRect& r) { p_.setClipRect(QRect(r.left, r.top, r.Width(), r.Height())); }

void TCanvas::NoClip() { p_.setClipping(false); }

QString FormatGeneral(double value, int digits) {
  if (value == 0) value = 0.0;  // a negative zero shows without its sign
  char buf[64];
  // Trailing zeros are dropped, and large exponents switch to scientific form; with 2 digits, 0.5
  // gives "0.5" and 1234 gives "1.2e+03".
  auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, digits);
  return QString::fromLatin1(buf, static_cast<int>(r.ptr - buf));
}

// Tries 2 to 17 significant digits until each pair of neighbouring texts differs; if none
// succeeds, the 17-digit texts are returned. For lo 1 and hi 1.1, 2 digits give repeated "1",
// while 3 digits give "1", "1.01", and so on.
std::vector<QString> TickTexts(double lo, double hi) {
  std::vector<QString> texts(11);
  for (int digits = 2; digits <= 17; ++digits) {
    bool apart = true;
    for (int j = 0; j <= 10; ++j) {
      texts[static_cast<std::size_t>(j)] = FormatGeneral(lo + j * (hi - lo) * 0.1, digits);
      apart = apart && (j == 0 || texts[static_cast<std::size_t>(j)] !=
                                      texts[static_cast<std::size_t>(j - 1)]);
    }
    if (apart) break;
  }
  return texts;
}

QString FormatFixed(double value, int decimals) {
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
  // If the fixed form does not fit the buffer, the general form with decimals + 1 digits is used.
  if (r.ec != std::errc()) return FormatGeneral(value, decimals + 1);
  QString s = QString::fromLatin1(buf, static_cast<int>(r.ptr - buf));
  // A value that rounds to zero shows without a sign.
  if (s.startsWith('-') && s.mid(1).count('0') + 1 == s.size() - 1) s.remove(0, 1);
  return s;
}

// Rounds to 3 significant digits by printing in scientific form and parsing that back; for example
// 1234.5 gives "1.23e+03", then 1230 and "1230.00"; 0.012345 gives 0.0123 and "0.01".
QString FormatFactor(double value) {
  if (value == 0.0 || !std::isfinite(value)) return FormatFixed(value, 2);
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 2);
  double rounded = 0.0;
  std::from_chars(buf, r.ptr, rounded);
  return FormatFixed(rounded, 2);
}

namespace {

// Texts this close side by side read as one.
constexpr int kLabelGap = 3;

}  // namespace

bool LabelsTouch(const QRect& a, const QRect& b) {
  // Labels are widened only sideways, so they must also overlap vertically to touch.
  return a.adjusted(-kLabelGap, 0, kLabelGap, 0).intersects(b);
}

int DrawTickLabels(TCanvas& c, const std::vector<TTickLabel>& labels, std::vector<QRect>& placed) {
  const int n = static_cast<int>(labels.size());
  if (n == 0) return 0;
  std::vector<QRect> rects;
  rects.reserve(labels.size());
  for (const TTickLabel& l : labels) rects.push_back(c.TextRect(l.x, l.y, l.text));
  // Only labels that are consecutive at that step are compared.
  auto apart = [&](int step) {
    for (int i = step; i < n; i += step) {
      if (LabelsTouch(rects[static_cast<std::size_t>(i - step)],
                      rects[static_cast<std::size_t>(i)]))
        return false;
    }
    return true;
  };
  // Steps that end on the last label first, then any.
  int step = 0;
  // The first pass takes only steps dividing n - 1, so both the first and last labels show; for n
  // = 11 those are 1, 2, 5 and 10. Step n - 1 always divides, so only its one pair decides it.
  for (int pass = 0; pass < 2 && step == 0; ++pass) {
    for (int s = 1; s < std::max(n, 2); ++s) {
      if ((pass == 0 && (n - 1) % s != 0) || !apart(s)) continue;
      step = s;
      break;
    }
  }
  if (step == 0) step = std::max(n - 1, 1);
  int drawn = 0;
  for (int i = 0; i < n; i += step) {
    const QRect& r = rects[static_cast<std::size_t>(i)];
    bool free = true;
    // Labels touching any rectangle placed earlier, possibly from another axis, are skipped. The
    // returned count includes labels skipped by the step.
    for (const QRect& p : placed) free = free && !LabelsTouch(r, p);
    if (!free) continue;
    placed.push_back(r);
    c.TextOut(labels[static_cast<std::size_t>(i)].x, labels[static_cast<std::size_t>(i)].y,
              labels[static_cast<std::size_t>(i)].text);
    ++drawn;
  }
  return n - drawn;
}
