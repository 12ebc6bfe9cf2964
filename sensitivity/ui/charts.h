// The two charts of the details page: the scatter chart ("Regression plot")
// and the conditional expectation chart, with their drawing, dot sizes,
// rendering into images and SVG.
#pragma once

#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>
#include <QtGui/QImage>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QWidget>
#include <cstdint>
#include <memory>

#include "elided_label.h"
#include "sensitivity_item.h"

namespace tesvane {

// A title of words and variable names, the names at the odd places
// ({"Regression of ", predicted, " on ", base}): a title too long for its
// room is cut within each name, which keeps both ends.
using TNamedText = QStringList;

class TSensChart : public QWidget {
 public:
  enum TKind { Scatter, Conditional };
  TSensChart(TKind kind, QWidget* parent = nullptr);
  // The two charts share their area half and half, whatever their texts;
  // in height the title, the least plot and the legend as laid out.
  QSize minimumSizeHint() const override;

  TKind Kind() const { return kind_; }
  QChart* Chart() const { return chart_; }
  QChartView* View() const { return view_; }
  // "Samples" or "Pedestrian method".
  QXYSeries* PointSeries() const { return points_; }
  // "Linear regression" or "Polynomial fit".
  QLineSeries* LineSeries() const { return line_; }
  QValueAxis* AxisX() const { return axisX_; }
  QValueAxis* AxisY() const { return axisY_; }
  QLabel* Foot() const { return foot_; }
  // The title, shown on the band above the plot.
  QString Title() const { return title_->FullText(); }
  // The axes' whole titles; the axes show them cut to the plot's size.
  QString BottomTitle() const { return bottom_.join(QString()); }
  QString LeftTitle() const { return left_.join(QString()); }
  common::TElidedLabel* TitleBand() const { return title_; }
  // The tooltip at a point of the view's viewport: an axis title's whole
  // text over that title (the axes cut it to the plot's size); empty
  // elsewhere.
  QString ToolTipAt(const QPoint& pos) const;
  // The legend: one check box per series, checked while the series shows.
  QCheckBox* LegendBox(const QXYSeries* series) const;

  // Empties both series and sets the titles.
  void Clear(const TNamedText& title, const TNamedText& bottom, const TNamedText& left);
  // The chart's titles at rest.
  void ClearToRest();
  void SetDotSize(int pixels);
  int DotSize() const { return dotSize_; }

  // The scatter chart of an item: at most `limit` first samples (0: all;
  // then samples falling on one pixel of the plot are drawn once).
  void DrawScatter(const TSensitivityItem& item, const double* x, const double* y, int64_t n,
                   int32_t limit);
  // The conditional expectation chart of an item; with `scaleFrom` the left
  // axis takes that chart's left-axis range.
  void DrawConditional(const TSensitivityItem& item, const TSensChart* scaleFrom);
  // Emptied under the item's titles (no usable samples).
  void ClearConditional(const TSensitivityItem& item);
  void ScaleLeftFrom(const TSensChart& other);
  void AutoScaleLeft();

  // The chart in its current size on a white background.
  QImage RenderImage();
  // The size an exported picture of the chart is drawn at: the size on the
  // screen, at least a readable picture's, and large enough for the whole
  // title and axis titles.
  QSize ExportSize() const;
  // The chart drawn at ExportSize on a white background.
  QImage ExportImage();
  // A copy of the chart at `size` that is never shown: what exports draw.
  std::unique_ptr<TSensChart> CopyAt(const QSize& size) const;
  // The chart at ExportSize as an SVG file's bytes; empty when it cannot be
  // drawn.
  QByteArray SvgFile();

 protected:
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  // The steps of the constructor, in order.
  void CreateChart();
  void CreateSeries();
  void CreateAxes();
  void CreateView();
  void CreateFoot();
  void CreateTitleBand();
  void CreateLegend();
  void LayOut();

  void Settle();

  void FitAxis(QValueAxis* axis, double lo, double hi);
  QCheckBox* AddLegendEntry(QXYSeries* series, const QColor& color);
  // As many ticks as the axis has room for without labels touching.
  void FitTickCounts();
  void Titles(const TNamedText& title, const TNamedText& bottom, const TNamedText& left);
  // The axis titles cut to the plot's width and height.
  void FitAxisTitles();

  TKind kind_;
  QChart* chart_;
  QChartView* view_;
  QXYSeries* points_;
  QLineSeries* line_;
  QValueAxis* axisX_;
  QValueAxis* axisY_;
  QLabel* foot_;
  common::TElidedLabel* title_;
  TNamedText titlePieces_, bottom_, left_;
  QBoxLayout* legend_;
  QCheckBox* legendPoints_;
  QCheckBox* legendLine_;
  int dotSize_ = 2;
  bool settled_ = false;
};

// A QImage as the PNG writer's 24-bit bitmap.
struct TBitmap;
TBitmap BitmapFromImage(const QImage& image);

}  // namespace tesvane
