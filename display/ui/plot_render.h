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
  // The names, and the values that belong to one axis (bounds, factors),
  // that found no room: the plot says how many.
  int namesLeftOut = 0;
  int valuesLeftOut = 0;
};

// What a plot says of the names and values it had no room for ("2 names,
// 5 values not shown"); empty when it showed all.
QString LeftOutNote(int names, int values);
// Writes the note in parentheses where it keeps clear of every label: after
// the "Samples selected" line's count (samples; null when there is none),
// else at the left in the first free line below it, or its sum alone. Where
// it finds no such place: false with mayFail, else the sum on the page
// regardless.
bool DrawLeftOutNote(TPlotContext& ctx, TCanvas& c, const QRect& samples, bool mayFail);

// The plot rectangle within the page for the fonts. The margins beside it
// hold the widest value label the axes can show ("-0.00088", "-8.8e+88").
TRect PlotLayout(const TRect& whole, const QFont fonts[2], QPaintDevice* device);

// The top of the line "Samples selected: n" above cobwebs and marginals.
int SamplesLabelTop(const SampleDataView& doc, const TRect& plot, const QFontMetrics& fm);
// The shortest a variable's name is shown over its axis: its first
// character and its last `tail` around "..." (a name of three characters
// or fewer, or one the cut would not shorten, whole).
QString ShortestName(const QString& whole, int tail = 1);
// The name whole when it is at most width pixels wide, else cut in the
// middle to that width keeping its first character and at least its last
// `tail` (its shortest form when even that is wider).
QString NameInWidth(const QFontMetrics& fm, const QString& whole, int width, int tail);
// The same by characters: at most count of them (its first, "...", and at
// least its last `tail`).
QString NameInCharacters(const QString& whole, int count, int tail);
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
// The rectangle of the marginals' axes within the plot rectangle: below the
// rows of their names, above the staggered rows of their factors.
TRect MarginalAxesRect(const SampleDataView& doc, const TRect& whole, const TRect& plot,
                       const QPaintDevice* device);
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
// bold), below top and clear of the labels already written (their boxes are
// added to them); closeFirstRow keeps the first row free (natural cobweb
// scale). Returns how many names found no room: never one over another.
int DrawNames(TPlotContext& ctx, TCanvas& c, const std::vector<int>& xs, bool closeFirstRow,
              int top = 0);
// The rows of names the axes at xs need: as many as give each name at least
// its shortest form beside its neighbours', and more while they lengthen
// the names, up to an eighth of height; extra rows on top (a row the first
// axis's fractions or the maxima take). *least: the rows of the shortest
// forms alone.
int NameRowsNeeded(const std::vector<int>& xs, const std::vector<QString>& names,
                   const QFontMetrics& fm, int height, int extra, int* least);
// How far the axes' top moves down so that the rows of names needed stand
// between namesTop and it: room = the rows that stand there already. The
// shortest forms come first, short of two rows' height left to the axes.
int NamesLowering(int needed, int least, int room, int rowHeight, int height);
