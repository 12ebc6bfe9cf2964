// "Tesmira Link Manager": the stay-on-top tool window listing the model's
// linked files, with Add Link, Merge, Remove and "..." (change the file of
// the selected link).
#pragma once

#include <QString>
#include <QWidget>

class QPushButton;
class QToolButton;
class QTreeWidget;

namespace tesmira::wb {

class IFileCommands;
class IHostWindow;
class IObjectLists;
class ILinkManagerPlace;
class IPanelViews;

// What the link manager uses of the main window, by role (host_*.h).
struct TLinkManagerHost {
  template <class TRoleSet>
  TLinkManagerHost(TRoleSet& roles)
      : Host(roles.Host),
        Views(roles.Views),
        Lists(roles.Lists),
        Files(roles.Files),
        Links(roles.Links) {}
  IHostWindow& Host;
  IPanelViews& Views;
  IObjectLists& Lists;
  IFileCommands& Files;
  ILinkManagerPlace& Links;
};

// The link manager's controls: its own; tests read them through
// TFrmLink::TestWidgets.
struct TLinkManagerWidgets {
  QTreeWidget* listLink = nullptr;
  QToolButton *butVarAdd = nullptr, *butMerge = nullptr, *butRemove = nullptr;
  QPushButton* butBrowse = nullptr;
};

class TFrmLink : public QWidget, private TLinkManagerWidgets {
  Q_OBJECT
 public:
  TFrmLink(const TLinkManagerHost& main, const QString& settingsPath, QWidget* parent = nullptr);
  ~TFrmLink() override;

  void FillLinkList();
  void AddLinkClick();
  void MergeClick();
  void RemoveClick();
  void BrowseClick();

  // For tests only: the window's controls.
  const TLinkManagerWidgets& TestWidgets() const { return *this; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Keeps the window inside the screen's usable area and off the main
  // window's menu bar, whose clicks it would otherwise take.
  void KeepClearOfMenu();
  std::vector<int> SelectedLinks() const;
  void UpdateButtons();
  void PlaceBrowseButton();
  // The path column ends where "..." begins, so that no path runs under it.
  void FitPathColumn();
  TLinkManagerHost main_;
  QString settingsPath_;
  bool shown_ = false;  // a window never shown has no place worth keeping
};

}  // namespace tesmira::wb
