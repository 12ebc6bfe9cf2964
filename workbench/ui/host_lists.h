// The main window's role of holding the variable and formula lists and their
// selection (see host_window.h).
#pragma once

#include "services.h"

class QListView;
class QTableView;
class QWidget;

namespace tesmira::wb {

// The button bar's steps through the current list.
enum class TNavigate { First, Previous, Next, Last };

class IObjectLists {
 public:
  virtual ~IObjectLists() = default;

  // The list's table and its names-only view.
  virtual QTableView* ListView(TObjectList list) const = 0;
  virtual QListView* NamesView(TObjectList list) const = 0;
  // Redraws the list's rows (after a change to what they show).
  virtual void RepaintList(TObjectList list) = 0;
  // Whether the widget is one of the list's two views.
  virtual bool IsListView(TObjectList list, const QWidget* widget) const = 0;
  virtual void SyncSelection(bool toModel) = 0;
  virtual void SelectListItem(TObjectList list, int index) = 0;
  virtual void ListClick(TObjectList list) = 0;
  virtual void Navigate(TNavigate step) = 0;
};

}  // namespace tesmira::wb
