/*
 * Shows a TGraph of nodes and arcs in a control and edits it in four modes picked on a tool bar.
 * TGraphControl passes mouse events to the graph and paints an offscreen image that RenderGraph
 * refills on Redraw. The panel's own scroll bars drive ScrollTo, and ScrollBarsChanged sets them
 * back from the graph's state. An Arrange Nodes submenu is added to the window's Edit menu and
 * shown only while this panel is visible. UpdateGraph takes a mask: ViewGraphRebuild re-syncs with
 * the model, and ViewGraph refreshes the mode buttons and repaints.
 */
#include "zozivor_panel.h"

#include <QActionGroup>
#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QToolBar>
#include <QVBoxLayout>

#include "cursors.h"
#include "host_menus.h"
#include "host_window.h"
#include "services.h"

namespace tesmira::wb {

namespace {

const QColor kSelected(255, 0, 0);
const QColor kTarget(0, 128, 0);

// Graph coordinates become control coordinates by subtracting the origin: a node at (300, 120)
// with origin (100, 0) is drawn at (200, 120).
QPoint OnScreen(const TGraph& graph, int x, int y) {
  return {x - graph.Origin.X, y - graph.Origin.Y};
}

// Every button other than left and right is treated as middle.
TMouseButton ButtonOf(Qt::MouseButton button) {
  return button == Qt::LeftButton    ? TMouseButton::Left
         : button == Qt::RightButton ? TMouseButton::Right
                                     : TMouseButton::Middle;
}

}  // namespace

// Arcs are drawn in a first pass so the node squares drawn afterwards cover their ends. Nodes and
// arcs share the Elements indexes; EdgeAt and NodeAt give null for an element of the other kind.
void RenderGraph(const TGraph& graph, QImage& image) {
  QPainter p(&image);
  p.fillRect(image.rect(), Qt::white);
  const int count = static_cast<int>(graph.Elements.size());
  for (int i = 0; i < count; ++i) {
    const TGraphEdge* arc = graph.EdgeAt(i);
    if (arc == nullptr || arc->First == nullptr) continue;
    p.setPen(i == graph.SelectedIndex ? QPen(kSelected, 2) : QPen(Qt::black, 1));
    QPoint to;
    // An arc without a second end is still being drawn: it runs to the target node if TargetIndex
    // names one, else to the press point.
    if (arc->Second)
      to = OnScreen(graph, arc->Second->X, arc->Second->Y);
    else if (const TGraphNode* target = graph.NodeAt(graph.TargetIndex))
      to = OnScreen(graph, target->X, target->Y);
    else
      to = OnScreen(graph, graph.PressPoint.X, graph.PressPoint.Y);
    p.drawLine(OnScreen(graph, arc->First->X, arc->First->Y), to);
  }
  // The labels get an opaque white background, so arcs passing under them do not show through the
  // text.
  p.setBackgroundMode(Qt::OpaqueMode);
  p.setBackground(Qt::white);
  for (int i = 0; i < count; ++i) {
    const TGraphNode* node = graph.NodeAt(i);
    if (node == nullptr) continue;
    const QPoint c = OnScreen(graph, node->X, node->Y);
    // A 20-by-20 square centred on the node. The frame is shrunk by one pixel so the outline stays
    // inside the filled square, and the label starts at its right edge, level with its top.
    const QRect square(c.x() - 10, c.y() - 10, 20, 20);
    p.fillRect(square, Qt::black);
    QColor frame = Qt::white;
    if (i == graph.SelectedIndex)
      frame = kSelected;
    else if (graph.DragState == 2 && i == graph.TargetIndex)
      frame = kTarget;
    p.setPen(frame);
    p.setBrush(Qt::NoBrush);
    p.drawRect(square.adjusted(0, 0, -1, -1));
    p.setPen(Qt::black);
    const QString label = QString::fromStdString(node->Label());
    const QRect text = p.fontMetrics().boundingRect(label);
    p.drawText(QRect(c.x() + 10, c.y() - 10, text.width() + 2, text.height()),
               Qt::AlignLeft | Qt::AlignTop, label);
  }
}

// ---- the control ----------------------------------------------------------------

TGraphControl::TGraphControl(TGraph& graph, QWidget* parent) : QWidget(parent), graph_(graph) {
  // Mouse tracking delivers moves with no button held.
  setObjectName("Graph");
  setMouseTracking(true);
  // A click on the graph gives it the keys (Delete).
  setFocusPolicy(Qt::ClickFocus);
  // paintEvent covers the widget with the buffer, so Qt need not clear the background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  buffer_ = QImage(800, 800, QImage::Format_RGB32);
}

// A control of zero size keeps its old buffer rather than getting an empty image.
void TGraphControl::Redraw() {
  if (buffer_.size() != size() && width() > 0 && height() > 0)
    buffer_ = QImage(size(), QImage::Format_RGB32);
  RenderGraph(graph_, buffer_);
  update();
}

void TGraphControl::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawImage(0, 0, buffer_);
}

void TGraphControl::resizeEvent(QResizeEvent*) {
  // The new buffer's contents are undefined until the next Redraw; this handler only passes the
  // canvas size to the graph.
  if (width() > 0 && height() > 0) buffer_ = QImage(size(), QImage::Format_RGB32);
  graph_.ResizeCanvas(width(), height());
}

void TGraphControl::keyReleaseEvent(QKeyEvent* event) {
  // Only an unmodified Delete release is taken; other keys go on to QWidget.
  if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier && DeleteKey) {
    DeleteKey();
    return;
  }
  QWidget::keyReleaseEvent(event);
}

void TGraphControl::mousePressEvent(QMouseEvent* event) {
  graph_.MouseDown({event->position().toPoint().x(), event->position().toPoint().y()},
                   ButtonOf(event->button()));
}

void TGraphControl::mouseMoveEvent(QMouseEvent* event) {
  graph_.MouseMove({event->position().toPoint().x(), event->position().toPoint().y()});
}

void TGraphControl::mouseReleaseEvent(QMouseEvent* event) {
  graph_.MouseUp({event->position().toPoint().x(), event->position().toPoint().y()},
                 ButtonOf(event->button()));
}

// ---- the panel ------------------------------------------------------------------

TZoziVorPanel::TZoziVorPanel(const TZoziVorHost& main)
    : QWidget(nullptr), main_(main), graph_(main.Host.Workbench()) {
  setObjectName("panDual");
  // Reads the keyboard's state at the moment of asking, not the state carried by some event.
  graph_.CtrlHeld = [] {
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
  };
  auto* box = new QVBoxLayout(this);
  box->setContentsMargins(0, 0, 0, 0);
  box->setSpacing(0);
  ToolBar3 = new QToolBar(this);
  ToolBar3->setObjectName("ToolBar3");
  box->addWidget(ToolBar3);
  auto* modes = new QActionGroup(this);
  const char* const captions[] = {"Select/Move", "Add Supply/Arc", "Add Demand/Arc", "Add Dx/Arc"};
  const char* const names[] = {"butDualSelect", "butDualAddSupply", "butDualAddDemand",
                               "butDualAddDx"};
  QAction** buttons[] = {&butDualSelect, &butDualAddSupply, &butDualAddDemand, &butDualAddDx};
  // The mode index is cast to TGraphEditMode, so captions, names and buttons must keep the enum's
  // order. The action group makes the four modes exclusive.
  for (int mode = 0; mode < 4; ++mode) {
    QAction* a = ToolBar3->addAction(captions[mode]);
    a->setObjectName(names[mode]);
    a->setCheckable(true);
    modes->addAction(a);
    connect(a, &QAction::triggered, this,
            [this, mode] { graph_.SetEditMode(static_cast<TGraphEditMode>(mode)); });
    *buttons[mode] = a;
  }
  // setChecked does not emit triggered, so no edit mode is set on the graph here.
  butDualSelect->setChecked(true);
  ToolBar3->addSeparator();
  butDualVerify = ToolBar3->addAction("Warning");
  butDualVerify->setObjectName("butDualVerify");
  butDualVerify->setVisible(false);
  // The warning button re-syncs with the model, passing true, and resets the scroll bars; it stays
  // hidden until SetWarningVisible shows it.
  connect(butDualVerify, &QAction::triggered, this, [this] {
    graph_.SyncWithModel(true);
    graph_.UpdateScrollBars();
  });

  auto* grid = new QGridLayout;
  grid->setSpacing(0);
  Control = new TGraphControl(graph_, this);
  Control->DeleteKey = [this] { DeleteSelected(); };
  scrDualH = new QScrollBar(Qt::Horizontal, this);
  scrDualH->setObjectName("scrDualH");
  scrDualV = new QScrollBar(Qt::Vertical, this);
  scrDualV->setObjectName("scrDualV");
  grid->addWidget(Control, 0, 0);
  grid->addWidget(scrDualV, 0, 1);
  grid->addWidget(scrDualH, 1, 0);
  box->addLayout(grid, 1);
  // ScrollTo's flag is true for the horizontal bar.
  connect(scrDualH, &QScrollBar::valueChanged, this, [this](int v) { graph_.ScrollTo(true, v); });
  connect(scrDualV, &QScrollBar::valueChanged, this, [this](int v) { graph_.ScrollTo(false, v); });
  graph_.SetView(this);

  // Edit > Arrange Nodes.
  ArrangeSeparator = main.Menus.Menu(TWindowMenu::Edit)->addSeparator();
  mitArrange = main.Menus.Menu(TWindowMenu::Edit)->addMenu("Arrange Nodes");
  mitArrange->setObjectName("mitArrange");
  const char* const arrangements[] = {"in Circle", "in Rectangle", "in Rows", "in Columns",
                                      "Relax Arc Length"};
  // The kinds 0 to 4 follow the captions' order; each arrangement also refreshes the Save button.
  for (int kind = 0; kind < 5; ++kind) {
    ArrangeItems[static_cast<std::size_t>(kind)] =
        mitArrange->addAction(arrangements[kind], this, [this, kind] {
          graph_.Arrange(kind, true);
          main_.Views.UpdateSaveButton();
        });
  }
  // The submenu's visibility and state are recomputed each time the Edit menu opens, and once now
  // for the start.
  connect(main.Menus.Menu(TWindowMenu::Edit), &QMenu::aboutToShow, this,
          &TZoziVorPanel::EditMenuShown);
  EditMenuShown();
  main.Host.WatchWindowEvents(this);
}

// The override cursor is application-wide, so one left pushed by SetDragCursor is popped here.
TZoziVorPanel::~TZoziVorPanel() {
  graph_.SetView(nullptr);
  if (overrideCursor_) QApplication::restoreOverrideCursor();
}

void TZoziVorPanel::UpdateGraph(unsigned mask) {
  if (mask & ViewGraphRebuild) {
    graph_.SyncWithModel(false);
    graph_.UpdateScrollBars();
  }
  if (mask & ViewGraph) {
    // A node found by FindNode(-1, false) disables the Dx button for as long as it exists.
    const bool dx = graph_.FindNode(-1, false) != nullptr;
    // With the Dx node there the Dx mode draws arcs, shown as the demand button.
    if (dx && graph_.EditMode == TGraphEditMode::AddDx) butDualAddDemand->setChecked(true);
    butDualAddDx->setEnabled(!dx);
    graph_.Redraw();
    // The focus is pulled from edits only while this panel is the visible one.
    if (main_.Views.VisiblePanel() == TPanel::ZoziVor) ClearActiveControl();
  }
}

void TZoziVorPanel::ResetAfterLoad(bool loaded) {
  graph_.Clear();
  TPanelWorkbench& wb = main_.Host.Workbench();
  std::string why;
  // A failed layout load warns only when it gave a reason; after a load the scroll bars are not
  // reset here.
  if (loaded && !graph_.LoadLayout(wb.CurrentFileName, &why) && !why.empty())
    wb.Prompt().Show(TMessageKind::Warning, why);
  if (!loaded) graph_.UpdateScrollBars();
}

void TZoziVorPanel::EditMenuShown() {
  const bool here = main_.Views.VisiblePanel() == TPanel::ZoziVor;
  // The separator is shared with the dependence panel, while the submenu belongs to this panel
  // alone; it is enabled only with a file open and a non-empty graph.
  ArrangeSeparator->setVisible(here || main_.Views.VisiblePanel() == TPanel::Dependence);
  mitArrange->menuAction()->setVisible(here);
  mitArrange->setEnabled(main_.Host.Workbench().FileOpen && !graph_.Elements.empty());
}

bool TZoziVorPanel::GraphShown() const { return main_.Views.VisiblePanel() == TPanel::ZoziVor; }

// Removing and adding again moves both entries to the end of the Edit menu, separator first.
void TZoziVorPanel::MoveEditItemsLast() {
  QMenu* edit = main_.Menus.Menu(TWindowMenu::Edit);
  for (QAction* a : {ArrangeSeparator, mitArrange->menuAction()}) {
    edit->removeAction(a);
    edit->addAction(a);
  }
}

void TZoziVorPanel::DeleteSelected() {
  graph_.DeleteSelected();
  main_.Views.UpdateSaveButton();
}

bool TZoziVorPanel::eventFilter(QObject* watched, QEvent* event) {
  // Only the window's own events come here.
  if (event->type() == QEvent::KeyRelease &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete &&
      main_.Views.VisiblePanel() == TPanel::ZoziVor) {
    DeleteSelected();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void TZoziVorPanel::Redraw() { Control->Redraw(); }

void TZoziVorPanel::SetWarningVisible(bool visible) { butDualVerify->setVisible(visible); }

void TZoziVorPanel::SetControlCursor(int cursor) {
  if (cursor == CursorDefault)
    Control->unsetCursor();
  else
    Control->setCursor(ScreenCursor(cursor));
}

// overrideCursor_ keeps at most one entry pushed on the override stack: the first non-default
// cursor pushes, later ones replace the top, and CursorDefault pops.
void TZoziVorPanel::SetDragCursor(int cursor) {
  if (cursor == CursorDefault) {
    if (overrideCursor_) QApplication::restoreOverrideCursor();
    overrideCursor_ = false;
  } else if (overrideCursor_) {
    QApplication::changeOverrideCursor(ScreenCursor(cursor));
  } else {
    QApplication::setOverrideCursor(ScreenCursor(cursor));
    overrideCursor_ = true;
  }
}

// Lets pending paints and input run during long work.
void TZoziVorPanel::ProcessEvents() { QCoreApplication::processEvents(); }

// Blocking signals keeps setValue from emitting valueChanged and sending the value back through
// ScrollTo. Example: Min 0, Max 1000 and Page 300 give range 0..700. A disabled bar keeps its old
// range.
void TZoziVorPanel::ScrollBarsChanged(const TScrollBarState& h, const TScrollBarState& v) {
  for (auto [bar, state] : {std::pair{scrDualH, h}, std::pair{scrDualV, v}}) {
    const QSignalBlocker block(bar);
    bar->setEnabled(state.Enabled);
    if (!state.Enabled) continue;
    bar->setRange(state.Min, state.Max - state.Page);
    bar->setPageStep(state.Page);
    bar->setValue(state.Position);
  }
}

// Returns when nothing has the focus, the control already has it, or the focus lies outside the
// window; otherwise the control takes it if visible, else the focus is cleared.
void TZoziVorPanel::ClearActiveControl() {
  // No edit of the window keeps the focus: the graph takes the keys.
  const QWidget* focus = main_.Host.FocusWidget();
  if (focus == nullptr || focus == Control || !main_.Host.HoldsWidget(focus)) return;
  if (Control->isVisible())
    Control->setFocus();
  else
    main_.Host.ClearFocus();
}

}  // namespace tesmira::wb
