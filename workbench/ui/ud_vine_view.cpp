/*
 * Draws and drives the user-defined vine. Layout turns the tree view's items into indexed records
 * that know their parent's position, then builds the first level from them and the further levels
 * as far as the stored pairing choices allow. Relayout computes every position and the scroll
 * ranges from the measured texts. Paint walks each level's nodes row by row, drawing tree lines,
 * correlation prefixes and then the pairing widgets of pending nodes. The mouse handlers follow a
 * press on a widget's connector, and a release while still on one stores the pairing choice and
 * builds on.
 */
#include "ud_vine_view.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionFocusRect>
#include <QTreeWidget>
#include <algorithm>
#include <unordered_map>

#include "model_helpers.h"
#include "pairing_choices.h"
#include "qt_strings.h"
#include "tesmira/vines.h"
#include "workbench.h"

namespace tesmira::wb {

namespace {

// Background of a pending node that is not the current cell; its text is drawn white.
const QColor PendingBrush(128, 0, 0);

}  // namespace

TUDVine::TUDVine(TPanelWorkbench& wb, QWidget* parent) : TVineView(parent), wb_(wb) {
  setObjectName("UDVine");
  setContextMenuPolicy(Qt::DefaultContextMenu);
  // With tracking off, move events reach the viewport only while a button is held, which is the
  // only time track_ is live.
  viewport()->setMouseTracking(false);
  popUDVine = new QMenu(this);
  popUDVine->setObjectName("popUDVine");
  mitRetranscend = popUDVine->addAction("Re-Transcend from current level");
  mitRetranscend->setObjectName("mitRetranscend");
  // The item is enabled only past the first level, matching the guard in mitRetranscendClick.
  connect(popUDVine, &QMenu::aboutToShow, this,
          [this] { mitRetranscend->setEnabled(CurrentCell().X > 0); });
  connect(mitRetranscend, &QAction::triggered, this, [this] { mitRetranscendClick(); });
}

TUDNode* TUDVine::NodeAt(TVineCell cell) const {
  // X is the level index and Y the index within the level. A negative X gives no node without
  // asking levels_; other values go to Level and At as they are.
  const TUDNodes* level = cell.X >= 0 ? levels_.Level(cell.X) : nullptr;
  return level ? level->At(cell.Y) : nullptr;
}

bool TUDVine::IsNameCell() const {
  // Root nodes are name cells, and IsCorrelationCell accepts exactly the non-root nodes, so any
  // cell with a node is one or the other.
  const TUDNode* n = NodeAt(CurrentCell());
  return n && n->IsRoot();
}

QString TUDVine::CellLabel(TVineCell cell) const {
  const TUDNode* n = NodeAt(cell);
  return n ? Q(n->FullLabel()) : QString();
}

bool TUDVine::IsCorrelationCell(TVineCell cell) const {
  const TUDNode* n = NodeAt(cell);
  return n && !n->IsRoot();
}

void* TUDVine::CellNode(TVineCell cell) const {
  const TUDNode* n = NodeAt(cell);
  return n ? n->DependenceNode() : nullptr;
}

TTextWidth TUDVine::TextWidth() {
  // Higher levels repeat the same letter pairs: each text is measured once
  // per build.
  return [this, fm = fontMetrics()](const std::string& s) {
    // try_emplace inserts 0 for a string not seen since the last clear and then measures it. A
    // second call with the same string returns the stored width without measuring.
    auto [it, added] = widths_.try_emplace(s, 0);
    if (added) it->second = fm.horizontalAdvance(Q(s));
    return it->second;
  };
}

TUDPoint TUDVine::ContentPoint(const QPoint& p) const {
  // A click at (10, 20) with the view scrolled to (100, 0) gives the content point (110, 20).
  return {ScrollX() + p.x(), ScrollY() + p.y()};
}

void TUDVine::Layout(const std::vector<QTreeWidgetItem*>& items) {
  // widths_ is cleared so that texts are measured again with the current font on each layout.
  widths_.clear();
  h_ = TreeRowHeight(items, 16);
  // Without a tree, the indentation keeps 19, the member's initial value.
  indent_ = Tree() ? Tree()->indentation() : 19;
  std::unordered_map<const QTreeWidgetItem*, int> position;
  // Each item's index lets a record store its parent as an index. A top-level item's null parent
  // is not in the map, so that record's parent is left unset.
  for (std::size_t k = 0; k < items.size(); ++k) position[items[k]] = static_cast<int>(k);
  items_.clear();
  for (std::size_t k = 0; k < items.size(); ++k) {
    TUDTreeItem t;
    t.item = items[k];
    t.node = ItemNode(static_cast<int>(k));
    t.name = Names()[k];
    auto it = position.find(items[k]->parent());
    if (it != position.end()) t.parent = it->second;
    items_.push_back(std::move(t));
  }
  // While hidden and outside Rebuild, the records are kept but the levels are emptied. Relayout
  // still runs so that the layout and scroll ranges match the empty levels.
  if (isHidden() && !rebuild_) {
    levels_.Clear();
    Relayout();
    return;
  }
  // Building the levels may update the vine buttons, which rebuild the view.
  if (building_) return;
  // building_ makes a nested Layout re-read the items but return before building a second time.
  building_ = true;
  levels_.BuildFirst(items_);
  BuildLevels();
  building_ = false;
}

void TUDVine::Rebuild() {
  // rebuild_ lets the Layout reached through Reload build even while the view is hidden. It is
  // cleared once Reload returns.
  rebuild_ = true;
  Reload();
  rebuild_ = false;
}

void TUDVine::BuildLevels() {
  const bool complete = levels_.BuildLevels(N(), wb_, TextWidth());
  Relayout();
  viewport()->update();
  // An incomplete build scrolls to the right end. UpdateVineButtons runs only when every level was
  // built, and only if it is set.
  if (!complete)
    horizontalScrollBar()->setValue(horizontalScrollBar()->maximum());
  else if (UpdateVineButtons)
    UpdateVineButtons();
}

void TUDVine::Relayout() {
  const QFontMetrics fm = fontMetrics();
  TUDMetrics m;
  m.rowHeight = h_;
  m.indent = indent_;
  m.textWidth = TextWidth();
  // The text height comes from the bounding box of a digit plus a letter with a descender.
  // valueExtra is the width that the "(value) " prefix adds to a correlation node's label.
  m.textHeight = fm.boundingRect("0q").height();
  m.valueExtra = fm.horizontalAdvance("() ") + fm.horizontalAdvance(CorrelationSample());
  layout_.Compute(levels_, N(), m);
  UpdateScrollBars(layout_.ContentWidth(), layout_.ContentHeight());
}

void TUDVine::mitRetranscendClick() {
  const int x = CurrentCell().X;
  // The first level holds no choices, so there is nothing to forget there.
  if (x < 1) return;
  TruncatePairingChoices(wb_, x);
  Rebuild();
}

// ---- painting ----------------------------------------------------------------------

void TUDVine::Paint(QPainter& painter) {
  const QSize client = viewport()->size();
  const QPalette& pal = palette();
  painter.fillRect(QRect(QPoint(0, 0), client), pal.color(QPalette::Base));
  if (N() == 0) return;
  const int sx = ScrollX(), sy = ScrollY(), h = h_;
  const QFontMetrics fm = fontMetrics();
  // This centres the text vertically: a row of 20 with a font height of 14 gives 3 pixels above
  // and below.
  const int pad = (h - fm.height()) / 2;
  const QColor line = pal.color(QPalette::Mid);
  const TVineCell current = CurrentCell();
  for (int x = 0; x < layout_.LevelCount(); ++x) {
    const int levelLeft = layout_.LevelLeft(x) - sx;
    // Whole levels left or right of the viewport are skipped.
    if (levelLeft >= client.width() || levelLeft + layout_.LevelWidth(x) <= 0) continue;
    const TUDNodes& level = *levels_.Level(x);
    for (int y = 0; y < level.Count(); ++y) {
      const TUDNode& n = *level.At(y);
      const int top = layout_.Row(x, y) * h - sy, bottom = top + h;
      // The loop for this level stops at the first node whose row starts below the viewport.
      if (top >= client.height()) break;
      const bool pending = n.pendingVertex && x > 0;
      // A pending node past the first level is still drawn when its row lies above the viewport;
      // every other row wholly above it is skipped.
      if (bottom <= 0 && !pending) continue;
      const int depth = n.Depth();
      const int left = levelLeft + depth * indent_;
      QString text = Q(n.Label());
      if (!n.IsRoot()) {
        // The value is read for level x + 1, the same one-based level that CellLevel and
        // SelectedLevel report.
        const double value = Vine_GetCorrValue(n.DependenceNode(), x + 1);
        text = "(" + Q(FormatCorrelation(value)) + ") " + text;
        // Tree lines as the tree view draws them.
        const int x0 = left - indent_ / 2 - 1, ym = top + h / 2;
        painter.setPen(line);
        painter.drawLine(x0, ym, left + 4, ym);
        painter.drawLine(x0, ym, x0, top - 1);
        const TUDNode* next = level.At(y + 1);
        // The node's own vertical line continues below the row when the next node in the level has
        // the same depth or this node has a later sibling.
        if ((next && next->Depth() == depth) || n.NextSibling())
          painter.drawLine(x0, ym, x0, bottom + 1);
        int up = 1;
        // Each ancestor with a later sibling gets a vertical line through this row, one indent
        // further left for each generation up.
        for (const TUDNode* a = n.parent; a; a = a->parent, ++up)
          if (a->NextSibling()) painter.drawLine(x0 - up * indent_, top, x0 - up * indent_, bottom);
      }
      const bool isCurrent = current.X == x && current.Y == y;
      TCellColours colours = SetCellColours(isCurrent);
      // The current cell keeps its current-cell colours even when it is pending.
      if (pending && !isCurrent) colours = {PendingBrush, Qt::white};
      const QRect r(left, top, fm.horizontalAdvance(text) + 2 * pad + 2, h);
      painter.fillRect(r, colours.Brush);
      painter.setPen(colours.Font);
      painter.drawText(left + pad + 1, top + pad + fm.ascent(), text);
      if (isCurrent) {
        // CurrentCellRect keeps where the current cell was last drawn.
        CurrentCellRect = r;
        if (hasFocus()) {
          QStyleOptionFocusRect o;
          o.initFrom(this);
          o.rect = r;
          style()->drawPrimitive(QStyle::PE_FrameFocusRect, &o, &painter, this);
        }
      }
    }
  }
  // Widgets are drawn after every node, so they lie on top.
  for (const TUDWidget& g : layout_.Widgets()) PaintWidget(painter, g);
}

void TUDVine::PaintWidget(QPainter& painter, const TUDWidget& g) {
  const int sx = ScrollX(), sy = ScrollY(), h = h_;
  const QFontMetrics fm = fontMetrics();
  const QColor line = palette().color(QPalette::Mid);
  const QRect r(g.left - sx, g.top - sy, g.width, g.height);
  // The level's tree lines continue through the widget's rows.
  const TUDNode& p = *g.pending;
  // x0 is the column of the pending node's own tree line, half an indent left of where its text
  // starts.
  const int x0 = g.left - sx + p.Depth() * indent_ - indent_ / 2 - 1;
  painter.setPen(line);
  int up = 1;
  for (const TUDNode* a = p.parent; a; a = a->parent, ++up)
    if (a->NextSibling())
      painter.drawLine(x0 - up * indent_, r.top(), x0 - up * indent_, r.bottom());
  // The pending node's own line goes on through the widget only when it has a parent and a later
  // sibling.
  if (p.parent && p.NextSibling()) painter.drawLine(x0, r.top(), x0, r.bottom());
  QStyleOptionFocusRect o;
  o.initFrom(this);
  o.rect = r;
  style()->drawPrimitive(QStyle::PE_FrameFocusRect, &o, &painter, this);
  painter.setPen(palette().color(QPalette::Text));
  if (g.circle) painter.drawEllipse(QRect(r.left() + 5, g.Middle() - sy - 5, 10, 10));
  // Row texts start two row heights plus 10 pixels right of the widget's edge and are centred in
  // each row the same way node texts are.
  for (std::size_t i = 0; i < g.childRowTops.size(); ++i)
    painter.drawText(r.left() + 2 * h + 10,
                     g.childRowTops[i] - sy + (h - fm.height()) / 2 + fm.ascent(),
                     Q(UDWidgetRowText(*g.vertex, static_cast<int>(i))));
  for (const TUDConnector& c : g.connectors)
    painter.drawLine(c.a.x - sx, c.a.y - sy, c.b.x - sx, c.b.y - sy);
  // While a press is live on one of this widget's connectors, a red cross two pixels wide marks
  // the middle of the connector with the tracked index.
  if (track_.mouseState == 1 && track_.onConnector && track_.pending == g.pending) {
    for (const TUDConnector& c : g.connectors) {
      if (c.index != track_.index) continue;
      const TUDPoint m = c.Middle();
      const int mx = m.x - sx, my = m.y - sy;
      painter.setPen(QPen(Qt::red, 2));
      painter.drawLine(mx - 5, my - 5, mx + 5, my + 5);
      painter.drawLine(mx - 5, my + 5, mx + 5, my - 5);
    }
  }
}

// ---- mouse -------------------------------------------------------------------------

void TUDVine::mousePressEvent(QMouseEvent* event) {
  if (N() == 0) return;
  const QPoint pos = event->position().toPoint();
  // PressPoint is stored before MaySelect is asked, so it changes even for a press that MaySelect
  // refuses.
  PressPoint = point_ = pos;
  if (MaySelect && !MaySelect()) return;
  const auto [x, y] = layout_.HitCell(ContentPoint(pos));
  SetCurrentCell({x, y});
  if (OnSelection) OnSelection(SelectedNodeData());
  track_.Reset();
  track_.mouseState = 1;
  setFocus();
  // Only the left button starts connector tracking. If the tracker recorded nothing, mouseState
  // drops back to 0, so moves and the release are ignored.
  if (event->button() == Qt::LeftButton) track_.Update(layout_, ContentPoint(pos));
  viewport()->update();
  if (!track_.Recorded()) track_.mouseState = 0;
}

void TUDVine::mouseMoveEvent(QMouseEvent* event) {
  if (track_.mouseState != 1) return;
  point_ = event->position().toPoint();
  track_.Update(layout_, ContentPoint(point_));
  viewport()->update();
}

void TUDVine::mouseReleaseEvent(QMouseEvent* event) {
  if (track_.mouseState != 0) {
    track_.mouseState = 0;
    if (track_.onConnector && levels_.Top()) {
      // The vertex and index are copied out before Reset clears the tracker that holds them.
      const int32_t vertex = track_.pending->pendingVertex, index = track_.index;
      track_.Reset();
      // The choice is stored under the top level's number. Only that level is rebuilt, then
      // BuildLevels goes on upward, and the base release handler is skipped.
      AddPairingChoice(wb_, levels_.Top()->Number, vertex, index);
      levels_.RebuildTop(wb_, TextWidth());
      BuildLevels();
      return;
    }
    track_.Reset();
    viewport()->update();
  }
  TVineView::mouseReleaseEvent(event);
}

// The menu opens at the event's global position; its aboutToShow handler sets the re-transcend
// item's state first.
void TUDVine::contextMenuEvent(QContextMenuEvent* event) { popUDVine->popup(event->globalPos()); }

}  // namespace tesmira::wb
