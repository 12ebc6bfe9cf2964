#pragma once

// The ink of the texts a render logged: what a reader sees of each, to tell
// whether two texts stand over one another.

#include <QImage>
#include <QPainter>
#include <QRect>
#include <QString>

#include "ui/plot_render.h"

namespace plots {

// The rectangle the ink of a text takes, written as the plots write it at
// (x, y) top-left, in the text's box with room around it.
inline QRect InkBox(const QRect& box, const QString& text, const QFont& font) {
  const int pad = box.height();
  QImage image(box.size() + QSize(2 * pad, 2 * pad), QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    TCanvas c(painter);
    c.SetFont(font);
    c.SetTextColour(0);
    c.TextOut(pad, pad, text);
  }
  QRect ink;
  for (int row = 0; row < image.height(); ++row)
    for (int column = 0; column < image.width(); ++column)
      if (image.pixel(column, row) != qRgb(255, 255, 255)) ink |= QRect(column, row, 1, 1);
  return ink.translated(box.topLeft() - QPoint(pad, pad));
}

// The plot font a logged text was written in: the one whose box it has
// (font 0 for numbers, font 1 for names, bold for the selected name).
inline QFont LoggedFont(const QRect& box, const QString& text) {
  QFont bold = PlotFonts[1];
  bold.setBold(true);
  for (const QFont& font : {PlotFonts[0], PlotFonts[1], bold}) {
    const QFontMetrics fm(PlotFont(font));
    if (fm.horizontalAdvance(text) == box.width() && fm.height() == box.height()) return font;
  }
  return PlotFonts[1];
}

}  // namespace plots
