// The ZoziVor panel of the main window: the graph control with its back
// buffer, the two scroll bars, the mode toolbar with "Warning", and the
// Edit menu's "Arrange Nodes". What an action does is the core's TGraph;
// this file paints it and passes it the mouse.
#pragma once

#include <QImage>
#include <QWidget>
#include <array>
#include <functional>

#include "host_graph.h"
#include "zozivor_graph.h"

class QAction;
class QMenu;
class QScrollBar;
class QToolBar;

namespace tesmira::wb {

class IHostWindow;
class IPanelViews;
class IWindowMenus;

// What the ZoziVor panel uses of the main window, by role (host_*.h).
struct TZoziVorHost {
  template <class TRoleSet>
  TZoziVorHost(TRoleSet& roles) : Host(roles.Host), Views(roles.Views), Menus(roles.Menus) {}
  IHostWindow& Host;
  IPanelViews& Views;
  IWindowMenus& Menus;
};

// Paints the graph as the control shows it (scrolled by the graph's origin).
void RenderGraph(const TGraph& graph, QImage& image);

class TGraphControl : public QWidget {
  Q_OBJECT
 public:
  TGraphControl(TGraph& graph, QWidget* parent);
  void Redraw();
  const QImage& BackBuffer() const { return buffer_; }
  // The Delete key released while the graph has the focus.
  std::function<void()> DeleteKey;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  TGraph& graph_;
  QImage buffer_;
};

// The ZoziVor panel's controls: its own; tests read them through
// TZoziVorPanel::TestWidgets.
struct TZoziVorWidgets {
  QToolBar* ToolBar3 = nullptr;
  QAction *butDualSelect = nullptr, *butDualAddSupply = nullptr, *butDualAddDemand = nullptr,
          *butDualAddDx = nullptr, *butDualVerify = nullptr;
  QScrollBar *scrDualH = nullptr, *scrDualV = nullptr;
  TGraphControl* Control = nullptr;
  std::array<QAction*, 5> ArrangeItems{};
};

// The panel answers for its graph where the Edit menu's list commands meet
// it (IGraphEdits).
class TZoziVorPanel : public QWidget, public IGraphView, private TZoziVorWidgets {
  Q_OBJECT
 public:
  explicit TZoziVorPanel(const TZoziVorHost& main);
  ~TZoziVorPanel() override;

  TGraph& Graph() { return graph_; }

  // UpdateView 0x200: the Dx buttons and a redraw; 0x400 rebuilds first.
  void UpdateGraph(unsigned mask);
  // After a model is loaded or made: the graph cleared, a loaded model's
  // layout read from beside it.
  void ResetAfterLoad(bool loaded);
  // Edit menu: "Arrange Nodes" shown on this panel, enabled with elements.
  void EditMenuShown();
  void DeleteSelected();
  // Puts "Arrange Nodes" and its separator last in the Edit menu again
  // (after the items other panels add).
  void MoveEditItemsLast();

  // The graph as the Edit menu's list commands are handed it: a role object
  // of its own (IGraphEdits).
  IGraphEdits& GraphRole() { return graphRole_; }
  bool GraphShown() const;
  bool GraphSelection() const { return graph_.SelectedIndex >= 0; }
  void DeleteGraphSelection() { DeleteSelected(); }

  // For tests only: the panel's controls and Edit > Arrange Nodes.
  const TZoziVorWidgets& TestWidgets() const { return *this; }
  QMenu* TestArrangeMenu() const { return mitArrange; }

  // IGraphView
  void Redraw() override;
  void SetWarningVisible(bool visible) override;
  void SetControlCursor(int cursor) override;
  void SetDragCursor(int cursor) override;
  void ProcessEvents() override;
  void ScrollBarsChanged(const TScrollBarState& h, const TScrollBarState& v) override;
  void ClearActiveControl() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QMenu* mitArrange = nullptr;
  QAction* ArrangeSeparator = nullptr;
  TZoziVorHost main_;
  // The window whose keys the panel filters, kept apart from main_: the
  // filter sees the window's own events while it is destroyed.
  TGraph graph_;
  bool overrideCursor_ = false;
  TGraphEditsRole<TZoziVorPanel> graphRole_{*this};
};

}  // namespace tesmira::wb
