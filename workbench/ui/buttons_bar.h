// The button bar under the variable and formula editors: steps through the
// object list of the visible view and gives the editors' commands. "&Back"
// and "&Edit" share one place, "&Merge" and "&Reset" another; the editor
// shown says which of each pair is visible.
#pragma once

#include <QWidget>
#include <array>

class QPushButton;

#include "host_bar.h"
#include "host_editor.h"

namespace tesmira::wb {

class IFileCommands;
class IListCommands;
class IObjectLists;
class IPanelViews;

// What the buttons bar uses, by role (host_*.h): the window's, the editor
// frames' router and the list editing's commands.
struct TButtonsBarHost {
  IPanelViews& Views;
  IObjectLists& Lists;
  IFileCommands& Files;
  IEditorFrame& Editor;
  IListCommands& Commands;
};

// The bar's buttons: the bar's own; tests read them through
// TButtonsBar::TestWidgets.
struct TBarWidgets {
  std::array<QPushButton*, 4> Nav{};  // |< < > >|
  QPushButton *butBack = nullptr, *butEdit = nullptr, *butMerge = nullptr, *butDefault = nullptr,
              *butAdd = nullptr, *butDel = nullptr;
};

class TButtonsBar : public QWidget, private TBarWidgets {
  Q_OBJECT
 public:
  TButtonsBar(const TButtonsBarHost& window, QWidget* parent);

  // Shows one button of each shared place at most (Back before Edit,
  // Merge before Reset).
  void ShowButtons(const TBarButtons& buttons);
  // Takes the buttons of the editor of the visible panel (the window calls
  // it when the panel or the editor's offer changes).
  void Refresh();

  // The bar as the frames are handed it: a role object of its own.
  IButtonBar& BarRole() { return barRole_; }
  bool IsDeleteButton(const QWidget* widget) const;

  // For tests only: the bar's buttons.
  const TBarWidgets& TestWidgets() const { return *this; }

 private:
  void AddClick();
  void EditClick();
  void ResetClick();
  bool FormulaList() const;

  TButtonsBarHost w_;
  TButtonBarRole<TButtonsBar> barRole_{*this};
};

}  // namespace tesmira::wb
