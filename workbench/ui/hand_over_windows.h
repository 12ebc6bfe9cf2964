// What the belief-net hand-over needs of the workbench's windows: the main
// window's rectangle for the other program, hiding and showing the
// workbench's windows, finding the other program's window, and waiting with
// the event loop running so that the workbench is not frozen while the other
// program is up. Input that reaches any of the workbench's windows during the
// hand-over is ignored.
#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <vector>

namespace tesmira::wb {

class TPellianWindows : public QObject {
 public:
  // No Qt parent: whoever makes it owns it and deletes it before main goes.
  explicit TPellianWindows(QWidget& main);
  ~TPellianWindows() override;

  // The engine's hooks call these.
  void MainRect(int& left, int& top, int& right, int& bottom) const;
  void ShowWindows(bool show);
  // Moves the main window so that its frame covers the rectangle.
  void MoveMain(int left, int top, int width, int height);
  void Wait(int ms);

  // The frame rectangle of a top-level window of process pid, found through
  // the window manager's client list; false when there is none or windows
  // cannot be looked up (no X11 display).
  static bool FindProgramWindow(qint64 pid, QRect& frame);
  // Whether FindProgramWindow can look windows up at all.
  static bool CanFindProgramWindows();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget& main_;
  // The other windows hidden with the main one, shown again after.
  std::vector<QPointer<QWidget>> hidden_;
  QSize frameExtra_;  // frame minus client size of the main window when shown
  bool handingOver_ = false;
};

}  // namespace tesmira::wb
