/*
 * Draws a canonical vine as a lower-triangular grid beside the tree it is built from. Column k
 * holds a root caption on its diagonal cell (row k), and below it each later item with its
 * correlation at level k+1. Layout measures the items once and keeps the cell size in geometry_,
 * along with the tree's indent and the ancestor lines each row needs. Paint, BoxRect, ShownText
 * and the tool tip all read those values, which stay as measured until Layout runs again. A cell
 * too narrow for its text shows it elided and gives the whole text in a tool tip.
 */
#include "canonical_vine.h"

#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QTreeWidget>
#include <algorithm>

#include "elide_text.h"
#include "model_helpers.h"
#include "tesmira/vines.h"

namespace tesmira::wb {

namespace {

// Counts the item's ancestors, so a top-level item has depth 0 and a grandchild has depth 2.
int Depth(const QTreeWidgetItem* item) {
  int depth = 0;
  for (const QTreeWidgetItem* p = item->parent(); p; p = p->parent()) ++depth;
  return depth;
}

// Tells whether the item is followed by a sibling, which is when a tree connector has to continue
// below it. A top-level item is looked up in the tree's top-level list. An item in no tree gives
// false.
bool HasNextSibling(const QTreeWidgetItem* item) {
  const QTreeWidgetItem* p = item->parent();
  if (p) return p->indexOfChild(const_cast<QTreeWidgetItem*>(item)) < p->childCount() - 1;
  const QTreeWidget* tree = item->treeWidget();
  return tree && tree->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(item)) <
                     tree->topLevelItemCount() - 1;
}

}  // namespace

TCanonicalVine::TCanonicalVine(QWidget* parent) : TVineView(parent) {
  setObjectName("CanonicalVine");
}

// Measures the items in row order: the cell height, the widest name plus its tree indent, and for
// each row the ancestors whose vertical line passes through it. Without a tree the indent is 19
// pixels.
void TCanonicalVine::Layout(const std::vector<QTreeWidgetItem*>& items) {
  const QFontMetrics fm = fontMetrics();
  indent_ = Tree() ? Tree()->indentation() : 19;
  geometry_.N = N();
  geometry_.H = TreeRowHeight(items, 16);
  int widest = 0;
  ancestorLines_.assign(items.size(), {});
  for (std::size_t k = 0; k < items.size(); ++k) {
    widest = std::max(widest,
                      fm.horizontalAdvance(Name(static_cast<int>(k))) + Depth(items[k]) * indent_);
    // up is the ancestor's distance from the item: 1 for the parent and 2 for the grandparent.
    // Each ancestor that still has a sibling below it gets a line up*indent to the left of the
    // row's own connector. Example: a depth-2 item whose grandparent is not the last of its
    // siblings gets up=2.
    int up = 1;
    for (const QTreeWidgetItem* a = items[k]->parent(); a; a = a->parent(), ++up)
      if (HasNextSibling(a)) ancestorLines_[k].push_back(up);
  }
  // A cell holds the widest indented name, the "() " around a correlation, a sample correlation's
  // width, the vertical padding repeated on both sides, and 12 more pixels.
  geometry_.W = widest + fm.horizontalAdvance("() ") + fm.horizontalAdvance(CorrelationSample()) +
                2 * ((geometry_.H - fm.boundingRect("0q").height()) / 2) + 12;
  UpdateScrollBars(geometry_.ContentWidth(), geometry_.ContentHeight());
}

// A diagonal cell (X == Y) shows the root caption of column X. Every other cell shows "(value)
// name", with the value read from row Y's node at level X+1. Example: cell {0, 2} shows node 2's
// level-1 correlation.
QString TCanonicalVine::CellText(TVineCell cell) const {
  if (cell.Y == cell.X)
    return QString::fromStdString(TCanonicalGeometry::RootCaption(cell.X, Names()));
  const double value = Vine_GetCorrValue(ItemNode(cell.Y), cell.X + 1);
  return "(" + QString::fromStdString(FormatCorrelation(value)) + ") " + Name(cell.Y);
}

// Repaints only the cells that meet the viewport. PaintedCells counts them and CurrentCellRect
// keeps the current cell's box for later use. With fewer than two nodes only the background is
// filled.
void TCanonicalVine::Paint(QPainter& painter) {
  const QSize client = viewport()->size();
  const QPalette& pal = palette();
  painter.fillRect(QRect(QPoint(0, 0), client), pal.color(QPalette::Base));
  PaintedCells = 0;
  const int n = geometry_.N;
  if (n < 2) return;
  const int w = geometry_.W, h = geometry_.H;
  const int sx = ScrollX(), sy = ScrollY();
  const QFontMetrics fm = fontMetrics();
  const TVineCell current = CurrentCell();
  const QColor line = pal.color(QPalette::Mid);
  // Only the columns and rows inside the client area.
  const int firstColumn = std::max(0, sx / w);
  const int lastColumn = std::min(n - 2, (sx + client.width()) / w);
  const int firstRow = std::max(0, sy / h);
  const int lastRow = std::min(n - 1, (sy + client.height()) / h);
  for (int k = firstColumn; k <= lastColumn; ++k) {
    const int columnLeft = k * w - sx;
    // Starting at row k keeps to the lower triangle: the cell on the diagonal is the root, and the
    // ones below it are members.
    for (int y = std::max(k, firstRow); y <= lastRow; ++y) {
      const TVineCell cell{k, y};
      ++PaintedCells;
      const int top = y * h - sy, bottom = top + h;
      int left = columnLeft;
      // A member cell is indented one step, as a tree child is. Its connector runs from the middle
      // of the row up to the cell above, and down into the next row unless it is the last row.
      if (y > k) {
        left += indent_;
        const int x0 = left - indent_ / 2 - 1;
        const int ym = top + (bottom - top) / 2;
        painter.setPen(line);
        painter.drawLine(x0, ym, left + 4, ym);
        painter.drawLine(x0, ym, x0, top - 1);
        if (y < n - 1) painter.drawLine(x0, ym, x0, bottom + 1);
        for (int up : ancestorLines_[static_cast<std::size_t>(y)])
          painter.drawLine(x0 - up * indent_, top, x0 - up * indent_, bottom);
      }
      const QString text = ShownText(cell);
      const int pad = (h - fm.height()) / 2;
      // Only member cells take the selection colours and the frame. A root caption never does.
      const bool selected = y > k && (cell == current || IsCellSelected(cell));
      const TCellColours colours = SetCellColours(selected);
      const QRect r = BoxRect(cell, fm.horizontalAdvance(text));
      painter.fillRect(r, colours.Brush);
      painter.setPen(colours.Font);
      painter.drawText(left + pad + 1, top + pad + fm.ascent(), text);
      if (selected) {
        if (cell == current) CurrentCellRect = r;
        painter.setPen(line);
        painter.drawRect(r.adjusted(0, 0, -1, -1));
      }
    }
  }
}

// The box fits the text width plus the padding on both sides and 2 pixels, and is shifted by the
// scroll position. The same box is used for painting, hit bounds and the current-cell rectangle.
QRect TCanonicalVine::BoxRect(TVineCell cell, int textWidth) const {
  const int h = geometry_.H;
  const int pad = (h - fontMetrics().height()) / 2;
  // Member cells are indented as the tree view indents children.
  const int left = cell.X * geometry_.W - ScrollX() + (cell.Y > cell.X ? indent_ : 0);
  return QRect(left, cell.Y * h - ScrollY(), textWidth + 2 * pad + 2, h);
}

QRect TCanonicalVine::CellBounds(TVineCell cell) const {
  return BoxRect(cell, fontMetrics().horizontalAdvance(ShownText(cell)));
}

// The room left is the cell width less the member indent, the padding on both sides and 4 pixels.
// The text is elided to fit that room.
QString TCanonicalVine::ShownText(TVineCell cell) const {
  const int pad = (geometry_.H - fontMetrics().height()) / 2;
  const int room = geometry_.W - (cell.Y > cell.X ? indent_ : 0) - 2 * pad - 4;
  return common::ElideText(fontMetrics(), CellText(cell), room);
}

// Handles tool-tip events itself and passes every other event to the base view. A cell inside the
// painted triangle whose text was elided gets its whole text as a tip. Any other position hides
// the tip. The event counts as handled in both cases.
bool TCanonicalVine::viewportEvent(QEvent* event) {
  if (event->type() != QEvent::ToolTip || geometry_.N < 2) return TVineView::viewportEvent(event);
  auto* help = static_cast<QHelpEvent*>(event);
  const TVineCell cell = geometry_.Hit(ScrollX(), ScrollY(), help->pos().x(), help->pos().y());
  const bool inside =
      cell.X >= 0 && cell.X <= geometry_.N - 2 && cell.Y >= cell.X && cell.Y < geometry_.N;
  if (inside && ShownText(cell) != CellText(cell))
    QToolTip::showText(help->globalPos(), CellText(cell), viewport());
  else
    QToolTip::hideText();
  return true;
}

// Only the left button on a non-empty vine does anything here. PressCell works out the cell and
// the modifiers, OnSelection is then told with no node, and the viewport is repainted to show the
// new selection.
void TCanonicalVine::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || N() == 0) return;
  PressCell(geometry_, event->position().toPoint(), event->modifiers());
  if (OnSelection) OnSelection(nullptr);
  setFocus();
  viewport()->update();
}

}  // namespace tesmira::wb
