/*
 * Lets the hand-over of the model to another program hide the workbench and bring it back. The
 * constructor registers free hook functions with SetPellianWindowHooks; each one forwards to the
 * single instance held in g_windows. ShowWindows(false) hides the main window and every visible
 * top-level window, then installs an application-wide filter that drops user input until
 * ShowWindows(true) shows them again. Where an X11 connection exists, FindProgramWindow finds a
 * process's window by its _NET_WM_PID, and MoveMain places the main window on that window's frame
 * rectangle.
 */
#include "hand_over_windows.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "tesmira/model_files.h"

#if defined(TESMIRA_HAVE_XCB) && QT_CONFIG(xcb)
#include <xcb/xcb.h>
#define TESMIRA_FIND_X11_WINDOWS 1
#endif

namespace tesmira::wb {

namespace {

// The instance the hooks forward to. While it is null the hooks do nothing, and HookMainRect then
// reports all zeros.
TPellianWindows* g_windows = nullptr;

void HookMainRect(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) {
  int l = 0, t = 0, r = 0, b = 0;
  if (g_windows) g_windows->MainRect(l, t, r, b);
  *left = l;
  *top = t;
  *right = r;
  *bottom = b;
}

void HookShowWindows(bool show) {
  if (g_windows) g_windows->ShowWindows(show);
}

void HookWait(int32_t ms) {
  if (g_windows) g_windows->Wait(ms);
}

void HookMoveMain(int32_t left, int32_t top, int32_t width, int32_t height) {
  if (g_windows) g_windows->MoveMain(left, top, width, height);
}

// Converts the found rectangle to exclusive right and bottom edges: a frame at x 10 with width 100
// gives left 10 and right 110. When no window is found it returns false and leaves the outputs
// untouched.
bool HookProgramWindow(int32_t pid, int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) {
  QRect frame;
  if (!TPellianWindows::FindProgramWindow(pid, frame)) return false;
  *left = frame.left();
  *top = frame.top();
  *right = frame.left() + frame.width();
  *bottom = frame.top() + frame.height();
  return true;
}

#ifdef TESMIRA_FIND_X11_WINDOWS
xcb_connection_t* X11Connection() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

// The only_if_exists flag is 1, so an unknown name gives XCB_ATOM_NONE instead of a new atom. A
// failed reply also gives NONE.
xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 1, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
  const xcb_atom_t atom = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
  std::free(r);
  return atom;
}

// A property of 32-bit items (empty when missing or of another format).
std::vector<uint32_t> Property32(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property,
                                 xcb_atom_t type) {
  std::vector<uint32_t> items;
  if (property == XCB_ATOM_NONE) return items;
  xcb_get_property_reply_t* r =
      xcb_get_property_reply(c, xcb_get_property(c, 0, w, property, type, 0, 65536), nullptr);
  if (r && r->format == 32) {
    const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(r));
    // The value length is counted in bytes, so dividing by 4 gives the number of 32-bit items.
    items.assign(v, v + xcb_get_property_value_length(r) / 4);
  }
  std::free(r);
  return items;
}
#endif

// The events the hand-over filter drops, so that no widget reacts while the workbench is hidden.
bool IsUserInput(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::Drop: return true;
    default: return false;
  }
}

}  // namespace

TPellianWindows::TPellianWindows(QWidget& main) : main_(main) {
  g_windows = this;
  TPellianWindowHooks hooks{};
  hooks.getMainRect = HookMainRect;
  hooks.showWindows = HookShowWindows;
  hooks.wait = HookWait;
  // Where the program's window can be found, the hand-over waits for it, a
  // program that ends before showing one is not taken as started, and the
  // main window takes over its last place. Elsewhere (no X11 display) a
  // started program counts as up and the main window keeps its place.
  if (CanFindProgramWindows()) {
    hooks.programWindow = HookProgramWindow;
    hooks.moveMainWindow = HookMoveMain;
  }
  SetPellianWindowHooks(&hooks);
}

TPellianWindows::~TPellianWindows() {
  // Only the instance the hooks point to unregisters them. Destroying an older instance after a
  // newer one was built leaves the newer one's hooks in place.
  if (g_windows != this) return;
  g_windows = nullptr;
  SetPellianWindowHooks(nullptr);
  if (handingOver_) qApp->removeEventFilter(this);
}

// Uses the same exclusive right and bottom edges as HookProgramWindow, measured on the frame
// including its decoration.
void TPellianWindows::MainRect(int& left, int& top, int& right, int& bottom) const {
  const QRect r = main_.frameGeometry();
  left = r.left();
  top = r.top();
  right = r.left() + r.width();
  bottom = r.top() + r.height();
}

void TPellianWindows::ShowWindows(bool show) {
  if (!show) {
    // Records the decoration size while the window is shown, for MoveMain to subtract later. For
    // example, a 1010x830 frame around a 1000x800 client gives 10x30.
    if (main_.isVisible()) frameExtra_ = main_.frameGeometry().size() - main_.geometry().size();
    // Every window of the workbench goes (the simulation dialog, the link
    // manager): none may change the model while the other program has it.
    hidden_.clear();
    for (QWidget* w : QApplication::topLevelWidgets()) {
      const Qt::WindowType type = w->windowType();
      if (w != &main_ && w->isVisible() &&
          (type == Qt::Window || type == Qt::Dialog || type == Qt::Tool))
        hidden_.emplace_back(w);
    }
    for (const QPointer<QWidget>& w : hidden_) w->hide();
    main_.hide();
    // handingOver_ keeps a repeated hide from installing the filter a second time.
    if (!handingOver_) qApp->installEventFilter(this);
    handingOver_ = true;
    return;
  }
  if (handingOver_) qApp->removeEventFilter(this);
  handingOver_ = false;
  main_.show();
  for (const QPointer<QWidget>& w : hidden_)
    if (w) w->show();
  hidden_.clear();
}

void TPellianWindows::MoveMain(int left, int top, int width, int height) {
  // move() places the frame, while resize() sets the client size, so the recorded decoration is
  // subtracted first: a width of 1010 with an extra of 10 gives 1000, and never less than 1.
  main_.move(left, top);  // the frame's position
  main_.resize(std::max(1, width - frameExtra_.width()),
               std::max(1, height - frameExtra_.height()));
}

// Runs a local event loop for ms milliseconds, so timers and painting go on while the caller
// waits; user input is still filtered.
void TPellianWindows::Wait(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

bool TPellianWindows::eventFilter(QObject* watched, QEvent* event) {
  // Only input aimed at widgets is dropped; receivers that are not widgets still get it.
  if (handingOver_ && IsUserInput(event->type()) && watched->isWidgetType()) return true;
  return QObject::eventFilter(watched, event);
}

bool TPellianWindows::CanFindProgramWindows() {
#ifdef TESMIRA_FIND_X11_WINDOWS
  return X11Connection() != nullptr;
#else
  return false;
#endif
}

bool TPellianWindows::FindProgramWindow(qint64 pid, QRect& frame) {
#ifdef TESMIRA_FIND_X11_WINDOWS
  xcb_connection_t* c = X11Connection();
  if (c == nullptr || xcb_connection_has_error(c)) return false;
  // Only the first screen's root window is searched.
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  if (screen == nullptr) return false;
  const xcb_window_t root = screen->root;
  const xcb_atom_t pidAtom = Atom(c, "_NET_WM_PID");
  const xcb_atom_t extentsAtom = Atom(c, "_NET_FRAME_EXTENTS");
  // Walks the client windows the window manager lists on the root and takes the first one whose
  // _NET_WM_PID matches pid.
  for (const uint32_t w : Property32(c, root, Atom(c, "_NET_CLIENT_LIST"), XCB_ATOM_WINDOW)) {
    const std::vector<uint32_t> owner = Property32(c, w, pidAtom, XCB_ATOM_CARDINAL);
    if (owner.empty() || owner[0] != static_cast<uint32_t>(pid)) continue;
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr);
    xcb_translate_coordinates_reply_t* at =
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, w, root, 0, 0), nullptr);
    // A window whose geometry or position cannot be read is skipped, and the search goes on with
    // the next one.
    const bool known = g && at;
    if (known) {
      // The client area grown by the frame the window manager drew around it.
      std::vector<uint32_t> e = Property32(c, w, extentsAtom, XCB_ATOM_CARDINAL);
      e.resize(4, 0);  // left, right, top, bottom
      // Example: a client at 100,50 sized 800x600 with extents left 2, right 2, top 24 and bottom
      // 2 gives a frame at 98,26 sized 804x626.
      frame = QRect(at->dst_x - int(e[0]), at->dst_y - int(e[2]), g->width + int(e[0] + e[1]),
                    g->height + int(e[2] + e[3]));
    }
    std::free(g);
    std::free(at);
    if (known) return true;
  }
  return false;
#else
  (void)pid;
  (void)frame;
  return false;
#endif
}

}  // namespace tesmira::wb
