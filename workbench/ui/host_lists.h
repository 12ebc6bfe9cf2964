// The main window's role of holding the variable and formula lists and their
// selection (see host_window.h). A panel sees the lists' rows, never their
// views.
#pragma once

#include <QObject>
#include <vector>

#include "services.h"

class QWidget;

namespace tesmira::wb {

// The button bar's steps through the current list.
enum class TNavigate { First, Previous, Next, Last };

// What changes in a list, as the window tells its panels.
class TListSignals : public QObject {
  Q_OBJECT
 signals:
  void SelectionChanged(TObjectList list);
  void CurrentChanged(TObjectList list);
  // The rows were read again from the model.
  void RowsReset(TObjectList list);
};

class IObjectLists {
 public:
  virtual ~IObjectLists() = default;

  // The list's selected rows (0-based, in order), its current row (-1:
  // none) and its number of rows.
  virtual std::vector<int> SelectedRows(TObjectList list) const = 0;
  virtual int CurrentRow(TObjectList list) const = 0;
  virtual int RowCount(TObjectList list) const = 0;
  virtual TListSignals& ListSignals() = 0;
  // Redraws the list's rows (after a change to what they show).
  virtual void RepaintList(TObjectList list) = 0;
  // Whether the widget is one of the list's two views.
  virtual bool IsListView(TObjectList list, const QWidget* widget) const = 0;
  virtual void SyncSelection(bool toModel) = 0;
  // Selects the item (0-based) and shows it.
  virtual void SelectListItem(TObjectList list, int index) = 0;
  // Shows the list's selection in its editor frame.
  virtual void ListClick(TObjectList list) = 0;
  virtual void Navigate(TNavigate step) = 0;
};

}  // namespace tesmira::wb
