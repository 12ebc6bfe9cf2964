// Rendering of the five plot types onto a painter: the common steps
// (background, messages, the selected-sample count) and each plot's drawing.
#pragma once

#include <QFont>
#include <QImage>
#include <QPainter>
#include <functional>

#include "doc/color_record.h"
#include "doc/sample_data_view.h"
#include "names_apart.h"
#include "ui/plot_canvas.h"

// The two plot fonts: 0 for numbers and tick labels, 1 for variable names and
// titles. The main window sets them from the settings.
extern QFont PlotFonts[2];

// The mouse state of the plot frame, as far as drawing needs it.
enum : int {
  MouseIdle = 0,
  MouseRangeSelection = 1,
  MouseNamePressed = 2,
  MouseDragging = 3,
  MouseZoomBand = 4
};

struct TPlotContext {
  SampleDataView& doc;
  const TColorRecord& colors;
  QPainter& painter;
  TRect whole;  // the page
  TRect plot;   // the axes
  // The frame's own picture (RGB32) when drawing into it; null on any other
  // painter. It enables direct row writing for cobwebs and scatter dots.
  QImage* image = nullptr;
  int mouseState = MouseIdle;
  bool grayscale = false;  // printing with the grayscale switch on
  int threads = 1;         // threads for direct cobweb drawing
  // Called after the box was refitted for scatter, density and histogram plots.
  std::function<void()> boxChanged;
  // The palette of the colours (filled by RenderPlot).
  TPalette palette{};
  // When set, every text drawn with its rectangle.
  std::vector<std::pair<QRect, QString>>* texts = nullptr;
  // The rectangles of the axis labels drawn so far (filled while drawing).
  std::vector<QRect> labels{};
  // When set, the device whose pixels the page and the plot are given in
  // (the screen's picture); the painter maps them onto its own device, so a
  // printer shows the screen's layout at its resolution.
  const QPaintDevice* metrics = nullptr;
  // The variable names stand below this line (below "Samples selected").
  int namesTop = 0;
};

// The plot rectangle within the page for the fonts. The margins beside it
// hold the widest value label the axes can show ("-0.00088", "-8.8e+88").
TRect PlotLayout(const TRect& whole, const QFont fonts[2], QPaintDevice* device);

// The top of the line "Samples selected: n" above cobwebs and marginals.
int SamplesLabelTop(const SampleDataView& doc, const TRect& plot, const QFontMetrics& fm);
// The shortest a variable's name is shown over its axis: its first
// character and its last `tail` around "..." (two characters of a short
// name).
QString ShortestName(const QString& whole, int tail = 1);
// For each name, the characters of its end that tell it apart, as the
// lists tell names apart (names_apart.h).
using common::DistinctTails;
// The height of a row of the names in the font of fm: the line, or more
// where a name's letters reach above its ascent (the marks over "É", "Ö"),
// so that they keep clear of the descenders of the row above.
int NameRowHeight(const QFontMetrics& fm, const std::vector<QString>& names);

// Draws the current plot of the document.
void RenderPlot(TPlotContext& ctx);

void DrawCobwebs(TPlotContext& ctx, TCanvas& c);
// The rectangle of the cobweb axes within the plot rectangle (as drawn on the
// device): below the cross-density strip, under the natural scale inside
// the staggered rows of the bounds, and below the rows of names.
TRect CobwebAxesRect(const SampleDataView& doc, const TRect& whole, const TRect& plot,
                     const QPaintDevice* device);
void DrawMarginals(TPlotContext& ctx, TCanvas& c, bool strip);
// The rectangle of the marginals' axes within the plot rectangle: above the
// staggered rows of their factors.
TRect MarginalAxesRect(const SampleDataView& doc, const TRect& plot, const QPaintDevice* device);
void DrawScatter(TPlotContext& ctx, TCanvas& c);
void DrawDensity(TPlotContext& ctx, TCanvas& c);
void DrawHistogram(TPlotContext& ctx, TCanvas& c);
// The outlined bars of a variable's histogram within the plot rectangle P,
// for the box (data units) the plot shows: one per bin of positive height
// (relative, or the running share in cumulative mode), from the zero level
// up, at least one pixel wide and high.
std::vector<TRect> HistogramBars(const fn::CTesploreVar& v, const TBox& box, const TRect& P,
                                 bool cumulative, std::uint32_t numSamples);

// Variable names above the axes in staggered rows (font 1, the selected one
// bold), below top and clear of the labels already written; closeFirstRow
// keeps the first row free (natural cobweb scale).
void DrawNames(TPlotContext& ctx, TCanvas& c, const std::vector<int>& xs, bool closeFirstRow,
               int top = 0);
