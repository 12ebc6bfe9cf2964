// The plot frame's mouse: range selection on cobweb and marginal axes, the
// zoom band of the other plots, picking a variable by its name and moving it
// by dragging the name to another axis.
#include <QMessageBox>
#include <QMouseEvent>
#include <cmath>

#include "ui/services.h"
#include "ui/tesplore_view.h"

namespace {

bool NothingToDraw(const SampleDataView& doc) {
  // A press while this holds starts nothing: cobwebs need at least two shown variables, a scatter
  // plot needs both its axis variables chosen (-1 for either blocks it), and every plot needs at
  // least one shown variable.
  const std::uint32_t n = doc.CountVisible();
  return (n < 2 && doc.m_plotType == PlotCobwebs) ||
         (doc.m_plotType == PlotScatter && (doc.m_scatterX == -1 || doc.m_scatterY == -1)) || n < 1;
}

}  // namespace

// Gives the x pixel of each shown axis, in shown order. Cobwebs spread the axes from the plot's
// left edge to its right edge, and a single axis sits at the left. Other plot types give each axis
// an equal slot of the width plus the width of "0.00". Example: W = 600 and n = 4 gives cobweb
// axes at 0, 200, 400 and 600 past m_plot.left. With w0 = 24 the other layout gives 0, 156, 312
// and 468.
std::vector<int> TFrmTesploreView::AxisPositions() const {
  const auto n = static_cast<int>(m_document->CountVisible());
  std::vector<int> xs(static_cast<std::size_t>(n));
  const int W = m_plot.Width();
  const int w0 =
      QFontMetrics(PlotFont(PlotFonts[0]), &m_image).horizontalAdvance(QStringLiteral("0.00"));
  for (int k = 0; k < n; ++k) {
    xs[static_cast<std::size_t>(k)] = m_document->m_plotType == PlotCobwebs
                                          ? (n > 1 ? k * W / (n - 1) : 0) + m_plot.left
                                          : k * (w0 + W) / n + m_plot.left;
  }
  return xs;
}

// Marginals and cobwebs ask their own layout for the rectangle the axes use, since the names above
// them take room. Every other plot type uses the whole plot rectangle.
TRect TFrmTesploreView::AxesRect() const {
  if (m_document->m_plotType == PlotMarginals)
    return MarginalAxesRect(*m_document, m_whole, m_plot, &m_image);
  if (m_document->m_plotType != PlotCobwebs) return m_plot;
  return CobwebAxesRect(*m_document, m_whole, m_plot, &m_image);
}

// Every press resets the band to a point and takes the focus. A right press only opens the
// selection menu, and only on axis plots. A left press starts a zoom band on the other plots. On
// axis plots it either picks the variable whose name is under the pointer or starts a range
// selection.
void TFrmTesploreView::FrameMouseDown(Qt::MouseButton button, int x, int y) {
  if (!m_document) return;
  SampleDataView& doc = *m_document;
  const bool axes = doc.m_plotType == PlotCobwebs || doc.m_plotType == PlotMarginals;
  m_band = TRect{x, y, x, y};
  setFocus();
  if (button == Qt::RightButton) {
    if (axes) m_popupSel->popup(m_surface->mapToGlobal(QPoint(x, y)));
    return;
  }
  if (button != Qt::LeftButton || NothingToDraw(doc)) return;
  m_press = QPoint(x, y);
  if (!axes) {
    m_mouseState = MouseZoomBand;
    return;
  }
  const int top = AxesRect().top;
  // Only a press in the strip between these two bounds, which ends five pixels above the axes, is
  // tested against the names.
  if ((top - m_plot.top) - 5 < y && y < top - 5) {
    const std::vector<int> xs = AxisPositions();
    QFont bold = PlotFonts[1];
    bold.setBold(true);
    for (std::size_t k = 0; k < xs.size(); ++k) {
      const int index = doc.VisibleIndex(static_cast<std::uint32_t>(k));
      // The name is measured in the font it is drawn in, bold for the selected variable, so its
      // hit zone matches the drawn text. Each zone is centred on its axis with 4 spare pixels on
      // each side.
      const QFont f = PlotFont(index == doc.m_selectedVar ? bold : PlotFonts[1]);
      const int w = QFontMetrics(f, &m_image)
                        .horizontalAdvance(QString::fromStdString(
                            doc.m_order[static_cast<std::size_t>(index)]->GetName()));
      if (xs[k] - w / 2 - 4 <= x && x <= xs[k] + w / 2 + 4) {
        doc.m_selectedVar = index;
        m_mouseState = MouseNamePressed;
        return;
      }
    }
  }
  // A working copy of every shown variable's range takes the marks while the
  // band moves; the committed ranges stay for the undo snapshot.
  const std::uint32_t n = doc.CountVisible();
  m_working.assign(n, fn::CVarRange());
  for (std::uint32_t k = 0; k < n; ++k) {
    fn::CTesploreVar& v = doc.VisibleVariable(k);
    m_working[k] = v.Range;
    // ActiveRange now points into m_working. The vector must not be reallocated while the
    // selection lasts, and FrameMouseUp points every variable back at its own Range before
    // clearing it.
    v.ActiveRange = &m_working[k];
  }
  m_mouseState = MouseRangeSelection;
  Render(true);
}

void TFrmTesploreView::FrameMouseMove(int x, int y) {
  if (!m_document) return;
  SampleDataView& doc = *m_document;
  // The first move after a name press turns it into a name drag. A release with no move in between
  // only selects the variable.
  if (m_mouseState == MouseNamePressed) {
    m_mouseState = MouseDragging;
    return;
  }
  if (m_mouseState != MouseRangeSelection && m_mouseState != MouseZoomBand) return;
  // The band is normalised so that left <= right and top <= bottom, whatever the direction of the
  // drag.
  m_band = TRect{std::min(m_press.x(), x), std::min(m_press.y(), y), std::max(m_press.x(), x),
                 std::max(m_press.y(), y)};
  const bool realTime = RealTimeUpdates && RealTimeUpdates();
  // Without real-time updates only the band outline is drawn while moving. The filter still
  // follows below, but the plot is redrawn only on release.
  if (m_mouseState == MouseZoomBand || !realTime) m_surface->DrawBand(m_band);
  if (m_mouseState != MouseRangeSelection) return;
  const TRect axes = AxesRect();
  const int top = axes.top;
  const float span = static_cast<float>(axes.bottom - top);
  // The band edges become fractions of the axis height, 1 at the top and 0 at the bottom. Example:
  // axes from 100 to 500 and a band from 200 to 300 give hi = 1 - 100/400 = 0.75 and lo = 1 -
  // 200/400 = 0.5.
  float hi = 1.0f - static_cast<float>(m_band.top - top) / span;
  float lo = 1.0f - static_cast<float>(m_band.bottom - top) / span;
  // A band lying wholly above or below the axes changes nothing. One that only partly overlaps
  // them is clamped to 0 ... 1.
  if (hi < 0.0f || lo > 1.0f) return;
  hi = std::min(hi, 1.0f);
  lo = std::max(lo, 0.0f);
  const std::vector<int> xs = AxisPositions();
  for (std::size_t k = 0; k < xs.size() && k < m_working.size(); ++k) {
    // Each move starts again from the committed range, so the marks reflect only the current band
    // and not earlier positions of it. Only axes whose x lies inside the band combine [lo, hi]
    // under the selection mode.
    m_working[k] = doc.VisibleVariable(static_cast<std::uint32_t>(k)).Range;
    if (m_band.left <= xs[k] && xs[k] <= m_band.right) {
      m_working[k].Combine(lo, hi, m_settings.SelectionMode);
    }
  }
  // The filter is recomputed on every move while ActiveRange still points at the working copies.
  doc.UpdateFilter();
  if (realTime) {
    Render(false);
    m_surface->DrawBand(m_band);
  }
}

void TFrmTesploreView::FrameMouseUp(Qt::MouseButton button, int x, int y) {
  if (!m_document || button != Qt::LeftButton) return;
  SampleDataView& doc = *m_document;
  // The state is cleared before the switch, so every path out of this method leaves the mouse
  // idle.
  const int state = m_mouseState;
  m_mouseState = MouseIdle;
  switch (state) {
    case MouseRangeSelection: {
      // The undo snapshot is taken before the working copies overwrite Range, so it holds the
      // ranges as they were before the drag.
      if (OnRecordUndo) OnRecordUndo(ViewRanges);
      const std::uint32_t n = doc.CountVisible();
      for (std::uint32_t k = 0; k < n; ++k) {
        fn::CTesploreVar& v = doc.VisibleVariable(k);
        if (k < m_working.size()) v.Range = m_working[k];
        // This must come before the clear below, or ActiveRange would be left pointing into freed
        // storage.
        v.ActiveRange = &v.Range;
      }
      m_working.clear();
      doc.UpdateFilter();
      break;
    }
    case MouseNamePressed:
      if (OnSyncToControls) OnSyncToControls(0xff);
      break;
    case MouseZoomBand: {
      const int sensitivity = m_settings.MouseSensitivity;
      // A band narrower or lower than the mouse sensitivity counts as a click and leaves the zoom
      // unchanged.
      if (m_band.Width() < sensitivity || m_band.Height() < sensitivity) break;
      if (m_band.Width() <= 0 || m_band.Height() <= 0) break;
      if (OnRecordUndo) OnRecordUndo(ViewScalars);
      // Kept so that a zoom which collapses an axis can be undone at once.
      const TBox saved = doc.m_zoom;
      const float W = static_cast<float>(m_plot.Width()), H = static_cast<float>(m_plot.Height());
      const float dx = doc.m_zoom.x1 - doc.m_zoom.x0;
      if (dx != 0) {
        // The band's offset and width, as fractions of the plot, are mapped into the current zoom
        // span. x1 is computed from the x0 already updated. Example: zoom 0 ... 1, W = 400, band
        // offset 100 and width 200 give x0 = 0.25 and x1 = 0.5 + 0.25 = 0.75.
        doc.m_zoom.x0 = (m_band.left - m_plot.left) * dx / W + doc.m_zoom.x0;
        doc.m_zoom.x1 = m_band.Width() * dx / W + doc.m_zoom.x0;
      }
      const float dy = doc.m_zoom.y1 - doc.m_zoom.y0;
      if (dy != 0) {
        // The y offset is measured up from the plot's bottom, because screen y grows downward
        // while values grow upward.
        doc.m_zoom.y0 = (m_plot.bottom - m_band.bottom) * dy / H + doc.m_zoom.y0;
        doc.m_zoom.y1 = m_band.Height() * dy / H + doc.m_zoom.y0;
      }
      // The check uses the box the current plot type draws in, which is its own box for scatter
      // plots.
      const TBox b = doc.ZoomBox(doc.m_plotType == PlotScatter ? doc.m_scatterBox : doc.m_box);
      // Either range collapsing would leave nothing to draw along that axis.
      if (b.x0 != b.x1 && b.y0 != b.y1) {
        if (OnSyncToControls) OnSyncToControls(doc.m_boxType == BoxManual ? 16 : 2 | 16);
      } else {
        Services().InfoBox(QStringLiteral("Maximum magnification reached."),
                           QStringLiteral("Tesplore"));
        doc.m_zoom = saved;
      }
      break;
    }
    // The drag ends without the Render below, because EndNameDrag redraws or repaints by itself.
    case MouseDragging: EndNameDrag(x, y); return;
    default: return;
  }
  Render(true);
}

// Dropping outside the widget only repaints. Otherwise d is the fractional slot under the pointer,
// using the same spacing as AxisPositions.
void TFrmTesploreView::EndNameDrag(int x, int y) {
  SampleDataView& doc = *m_document;
  m_mouseState = MouseIdle;
  if (!rect().contains(x, y)) {
    RepaintSurface();
    return;
  }
  if (doc.m_plotType != PlotCobwebs && doc.m_plotType != PlotMarginals) return;
  const auto n = static_cast<int>(doc.CountVisible());
  // A cobweb plot with a single axis would divide by n - 1 = 0 when computing the slot.
  if (n < 1 || (doc.m_plotType == PlotCobwebs && n < 2)) return;
  const int W = m_plot.Width();
  const int w0 =
      QFontMetrics(PlotFont(PlotFonts[0]), &m_image).horizontalAdvance(QStringLiteral("0.00"));
  const int slot = doc.m_plotType == PlotCobwebs ? W / (n - 1) : (w0 + W) / n;
  // A slot of zero pixels, on a very narrow plot, would make the division below meaningless.
  if (slot <= 0) return;
  const float d = static_cast<float>(x - m_plot.left) / static_cast<float>(slot);
  // The selected variable's place among the shown axes.
  int shown = -1;
  // shown stays -1 when the selected variable is hidden, and the check below then moves nothing.
  for (int k = 0; k < n; ++k) {
    if (doc.VisibleIndex(static_cast<std::uint32_t>(k)) == doc.m_selectedVar) shown = k;
  }
  // A variable moving left rounds the slot up, and one moving right truncates it. Example: slot
  // 200 and a drop at offset 250 give d = 1.25. From shown = 3 the position is 2, and from shown =
  // 0 it is 1.
  int position = static_cast<float>(shown) >= d ? static_cast<int>(d + 1) : static_cast<int>(d);
  position = std::clamp(position, 0, n - 1);
  const int target = doc.VisibleIndex(static_cast<std::uint32_t>(position));
  if (target != doc.m_selectedVar && shown >= 0) {
    if (OnRecordUndo) OnRecordUndo(ViewOrder);
    doc.MoveVariable(doc.m_selectedVar, target);
    doc.m_selectedVar = target;
    if (OnSyncToControls) OnSyncToControls(0xff);
    Render(true);
  } else {
    RepaintSurface();
  }
}
