// What the window tests read of painted text: the rows of pixels a text
// takes where a widget draws it, against the rows it takes drawn with room
// all around. A widget that cuts the marks over accented capitals, or the
// tails below the line, paints fewer rows.
#pragma once

#include <QtGui/QFontMetrics>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <utility>

namespace common::test {

// The first and last rows of `area` where images a and b differ; (-1, -1)
// when they do not.
inline std::pair<int, int> DifferingRows(const QImage& a, const QImage& b, const QRect& area) {
  int top = -1, bottom = -1;
  const QRect r = area & a.rect() & b.rect();
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y)) {
        if (top < 0) top = y;
        bottom = y;
        break;
      }
  return {top, bottom};
}

// How many rows of `area` differ between a and b, from the first to the
// last; 0 when none do.
inline int DifferingRowCount(const QImage& a, const QImage& b, const QRect& area) {
  const auto [top, bottom] = DifferingRows(a, b, area);
  return top < 0 ? 0 : bottom - top + 1;
}

// The rows of pixels a line of text takes in a font, drawn with room all
// around.
inline int InkHeight(const QString& text, const QFont& font) {
  QImage blank(QFontMetrics(font).horizontalAdvance(text) + 40, 4 * QFontMetrics(font).height(),
               QImage::Format_RGB32);
  blank.fill(Qt::white);
  QImage image = blank;
  QPainter p(&image);
  p.setFont(font);
  p.setPen(Qt::black);
  p.drawText(20, 2 * QFontMetrics(font).height(), text);
  p.end();
  return DifferingRowCount(image, blank, image.rect());
}

}  // namespace common::test
