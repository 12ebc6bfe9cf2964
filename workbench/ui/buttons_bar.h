// The button bar under the variable and formula editors: steps through the
// object list of the visible view and gives the editors' commands. "&Back"
// and "&Edit" share one place, "&Merge" and "&Reset" another; the editor
// shown says which of each pair is visible.
#pragma once

#include <QWidget>
#include <array>

class QPushButton;

#include "host_editor.h"
#include "panel_roles.h"

namespace tesmira::wb {

class IFileCommands;
class IListCommands;
class IObjectLists;
class IPanelViews;

// What the buttons bar uses of the main window, by role (host_*.h).
struct TButtonsBarHost {
  template <
      PlaysRoles<IPanelViews, IObjectLists, IFileCommands, IEditorFrame, IListCommands> TWindow>
  TButtonsBarHost(TWindow& window)
      : Views(window), Lists(window), Files(window), Editor(window), Commands(window) {}
  IPanelViews& Views;
  IObjectLists& Lists;
  IFileCommands& Files;
  IEditorFrame& Editor;
  IListCommands& Commands;
};

class TButtonsBar : public QWidget {
  Q_OBJECT
 public:
  TButtonsBar(const TButtonsBarHost& window, QWidget* parent);

  // Shows one button of each shared place at most (Back before Edit,
  // Merge before Reset).
  void ShowButtons(const TBarButtons& buttons);
  // Takes the buttons of the editor of the visible panel (the window calls
  // it when the panel or the editor's offer changes).
  void Refresh();

  std::array<QPushButton*, 4> Nav{};  // |< < > >|
  QPushButton *butBack = nullptr, *butEdit = nullptr, *butMerge = nullptr, *butDefault = nullptr,
              *butAdd = nullptr, *butDel = nullptr;

 private:
  void AddClick();
  void EditClick();
  void ResetClick();
  bool FormulaList() const;

  TButtonsBarHost w_;
};

}  // namespace tesmira::wb
