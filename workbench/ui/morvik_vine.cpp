/*
 * Draws and edits a D-vine as a staircase of cells. Layout sizes every cell from the widest name
 * and the tree's indentation; Paint draws only the rows and columns the scroll position brings
 * into view; CellText gives each cell's text from the engine node behind its column. A left press
 * picks a cell through the base view and reports its node to OnSelection; in tree mode it also
 * arms a drag of that name, which mouseMoveEvent starts. Each drag event goes through AcceptsDrop,
 * which sets DropTarget; a drop builds a TDropRequest, hands it to Drop, reloads and reselects the
 * dropped column, and EndDrag clears DropTarget.
 */
#include "morvik_vine.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTreeWidget>
#include <algorithm>

#include "dependence_tree_view.h"
#include "model_helpers.h"
#include "tesmira/structures.h"
#include "tesmira/vines.h"

namespace tesmira::wb {

TMorvikVine::TMorvikVine(QWidget* parent) : TVineView(parent) {
  setObjectName("MorvikVine");
  // Without this the drag enter, move and drop handlers below are never called.
  setAcceptDrops(true);
}

void TMorvikVine::SetTranscended(bool transcended) {
  geometry_.Transcended = transcended;
  // The scroll bars are recomputed from the geometry's content size after the mode changes, then
  // the viewport is repainted.
  UpdateScrollBars(geometry_.ContentWidth(), geometry_.ContentHeight());
  viewport()->update();
}

void TMorvikVine::Layout(const std::vector<QTreeWidgetItem*>& items) {
  const QFontMetrics fm = fontMetrics();
  // The cell width is the widest of the correlation sample (plus 8) and every item name, plus the
  // tree's indentation (19 with no tree) and 6. Example: names up to 60, sample 40 → 48, indent
  // 19: W = 60 + 19 + 6 = 85.
  int widest = fm.horizontalAdvance(CorrelationSample()) + 8;
  for (QTreeWidgetItem* item : items)
    widest = std::max(widest, fm.horizontalAdvance(item->text(0)));
  const int indent = Tree() ? Tree()->indentation() : 19;
  geometry_.N = N();
  geometry_.W = widest + indent + 6;
  geometry_.H = TreeRowHeight(items, 16);
  UpdateScrollBars(geometry_.ContentWidth(), geometry_.ContentHeight());
}

QString TMorvikVine::CellText(TVineCell cell) const {
  // Row 0 holds names. Other rows hold a correlation of the column's node: for tree Y when
  // transcended, otherwise the node's correlation with its parent.
  if (cell.Y == 0) return Name(cell.X);
  void* node = ItemNode(cell.X);
  const double value = geometry_.Transcended ? Vine_GetCorrValue(node, cell.Y)
                                             : Get_node_correlation_with_parent(node);
  return QString::fromStdString(FormatCorrelation(value));
}

void TMorvikVine::Paint(QPainter& painter) {
  const QSize client = viewport()->size();
  const QPalette& pal = palette();
  painter.fillRect(QRect(QPoint(0, 0), client), pal.color(QPalette::Base));
  PaintedCells = 0;
  const int n = geometry_.N;
  // With no members only the background is painted and PaintedCells stays 0.
  if (n == 0) return;
  const int w = geometry_.W, h = geometry_.H;
  const int sx = ScrollX(), sy = ScrollY();
  const QFontMetrics fm = fontMetrics();
  const TVineCell current = CurrentCell();
  // Only the rows and cells inside the client area.
  const int firstRow = std::max(0, sy / (h + 4));
  // Rows are h + 4 pixels apart. Example: h = 20, sy = 100, client height 200: first row 100 / 24
  // = 4, last row 300 / 24 = 12, capped at Rows() - 1.
  const int lastRow = std::min(geometry_.Rows() - 1, (sy + client.height()) / (h + 4));
  for (int i = firstRow; i <= lastRow; ++i) {
    const int offset = geometry_.RowOffset(i);
    const int first = std::max(0, (sx - offset) / w);
    // Row i holds n - 1 - i cells, so its last column is n - 1 - i; for n = 5, row 2 has columns 0
    // to 2. The first and last visible columns come from the row's horizontal offset and the cell
    // width.
    const int last = std::min(n - 1 - i, (sx + client.width() - offset) / w);
    for (int j = first; j <= last; ++j) {
      const TVineCell cell{j, i};
      ++PaintedCells;
      const TVineRect r = geometry_.CellRect(cell, sx, sy);
      painter.fillRect(QRect(QPoint(r.Left, r.Top), QPoint(r.Right - 1, r.Bottom - 1)),
                       pal.color(QPalette::Base));
      if (i >= 1) {
        // From row 1 down, a connector runs from above the cell's left edge down to its middle,
        // across, and back up above its right edge. This joins the cell to the two cells it links
        // in the row above.
        const int middle = (r.Top + r.Bottom) / 2;
        painter.setPen(pal.color(QPalette::Mid));
        const QPoint line[] = {{r.Left + 1, r.Top - 4},
                               {r.Left + 1, middle},
                               {r.Right - 1, middle},
                               {r.Right - 1, r.Top - 5}};
        painter.drawPolyline(line, 4);
      }
      const QString text = CellText(cell);
      const bool selected = cell == current || IsCellSelected(cell);
      // A selected cell is always framed but filled lit only below row 0; a selected name cell is
      // lit only while it is also the drop target.
      const bool lit = selected && (i >= 1 || j == DropTarget);
      const TCellColours colours = SetCellColours(lit);
      const QRect inset = InsetRect(cell, fm.horizontalAdvance(text));
      painter.fillRect(inset, colours.Brush);
      painter.setPen(colours.Font);
      painter.drawText(inset.left() + 2, r.Top + (h - fm.height()) / 2 + fm.ascent(), text);
      if (selected) {
        // Records the current cell's box as last painted.
        if (cell == current) CurrentCellRect = inset;
        painter.setPen(pal.color(QPalette::Mid));
        painter.drawRect(inset);
      }
    }
  }
}

QRect TMorvikVine::InsetRect(TVineCell cell, int textWidth) const {
  const TVineRect r = geometry_.CellRect(cell, ScrollX(), ScrollY());
  // The text is centred: the box leaves the same inset on both sides.
  const int d = (geometry_.W - textWidth) / 2 - 2;
  return QRect(QPoint(r.Left + d, r.Top), QPoint(r.Right - d - 1, r.Bottom - 1));
}

QRect TMorvikVine::CellBounds(TVineCell cell) const {
  return InsetRect(cell, fontMetrics().horizontalAdvance(CellText(cell)));
}

void TMorvikVine::mousePressEvent(QMouseEvent* event) {
  // Every press disarms any earlier drag; presses other than the left button, and presses on an
  // empty vine, do nothing else.
  dragArmed_ = false;
  if (event->button() != Qt::LeftButton || N() == 0) return;
  PressCell(geometry_, event->position().toPoint(), event->modifiers());
  const TVineCell current = CurrentCell();
  // OnSelection gets null when the press landed on no column (X < 0).
  if (OnSelection) OnSelection(current.X >= 0 ? ItemNode(current.X) : nullptr);
  setFocus();
  viewport()->update();
  // In tree mode a member's name is dragged to its new place in the chain.
  if (!geometry_.Transcended && current.Y == 0 && current.X >= 0) {
    // The tree widget's current item follows the pressed name, so the tree and the vine agree on
    // the member being dragged.
    if (QTreeWidgetItem* item = FindItem(current.X)) Tree()->setCurrentItem(item);
    dragArmed_ = true;
  }
}

void TMorvikVine::mouseMoveEvent(QMouseEvent* event) {
  // A drag starts only while the left button is held and the pointer has moved at least the
  // platform's start distance from PressPoint; disarming first keeps one press from starting a
  // second drag.
  if (!dragArmed_ || !(event->buttons() & Qt::LeftButton) ||
      (event->position().toPoint() - PressPoint).manhattanLength() <
          QApplication::startDragDistance())
    return;
  dragArmed_ = false;
  StartDrag(this, "tree");
  // Clears any drop target the drag left behind and repaints.
  EndDrag();
}

TDropRequest TMorvikVine::RequestAt(const QByteArray& source,
                                    Qt::KeyboardModifiers modifiers) const {
  TDropRequest r;
  // Any source other than "list" is taken as a tree drag.
  r.Source = source == "list" ? TDropSource::List : TDropSource::Tree;
  // Beyond the last member: the last one.
  const int target = std::min(DropTarget, N() - 1);
  r.Target = target >= 0 ? FindItem(target) : nullptr;
  r.Ctrl = modifiers & Qt::ControlModifier;
  r.Shift = modifiers & Qt::ShiftModifier;
  return r;
}

bool TMorvikVine::AcceptsDrop(const QByteArray& source, const QPoint& pos,
                              Qt::KeyboardModifiers modifiers) {
  // Cleared before each check, so a refused drag leaves no target drawn.
  DropTarget = -1;
  if (source != "list" && source != "tree") return false;
  // A transcended vine's members are not moved; it takes a node from the
  // list at its end only, by the rule of every other way in.
  if (geometry_.Transcended && source != "list") return false;
  const TVineCell hit = geometry_.Hit(ScrollX(), ScrollY(), pos.x(), pos.y());
  DropTarget = hit.X;
  // An empty vine takes any list or tree drag with no target. A list drag needs a hit column; a
  // tree drag also must not land on the column being dragged, which is the current cell.
  bool accepted = N() == 0 || (source == "list" && DropTarget >= 0) ||
                  (source == "tree" && DropTarget >= 0 && DropTarget != CurrentCell().X);
  // The DropAllowed hook has the last word on a drop the geometry accepts.
  if (accepted && DropAllowed) accepted = DropAllowed(RequestAt(source, modifiers));
  if (!accepted) DropTarget = -1;
  viewport()->update();
  return accepted;
}

void TMorvikVine::dragEnterEvent(QDragEnterEvent* event) {
  const QByteArray source = DragSource(event->mimeData());
  if (source == "list" || source == "tree")
    event->acceptProposedAction();
  else
    event->ignore();
}

void TMorvikVine::dragMoveEvent(QDragMoveEvent* event) {
  const bool accepted =
      AcceptsDrop(DragSource(event->mimeData()), event->position().toPoint(), event->modifiers());
  // Set on every drag-over, accepted or not, from the Ctrl key alone.
  LastCursor = event->modifiers() & Qt::ControlModifier ? 9 : 7;
  if (accepted)
    event->acceptProposedAction();
  else
    event->ignore();
}

void TMorvikVine::dragLeaveEvent(QDragLeaveEvent*) { EndDrag(); }

void TMorvikVine::dropEvent(QDropEvent* event) {
  const QByteArray source = DragSource(event->mimeData());
  if (!AcceptsDrop(source, event->position().toPoint(), event->modifiers())) {
    EndDrag();
    return event->ignore();
  }
  event->acceptProposedAction();
  const TDropRequest r = RequestAt(source, event->modifiers());
  // Kept before Drop and Reload run, so the reselection below uses the column the drop landed on.
  const int dropped = DropTarget;
  if (Drop) Drop(r);
  Reload();
  // The column is reselected only if it still exists after the reload; the current row is kept,
  // and is at least 0.
  if (dropped >= 0 && dropped < N()) SetCurrentCell({dropped, std::max(CurrentCell().Y, 0)});
  EndDrag();
}

void TMorvikVine::EndDrag() {
  DropTarget = -1;
  viewport()->update();
}

}  // namespace tesmira::wb
