// The main window's role of knowing its other parts, so that one panel can
// reach another (see host_window.h). Each is null until it is made.
#pragma once

namespace tesmira::wb {

class TButtonsBar;
class TDependencePanel;
class TFormula;
class TFrmLink;
class TListEditing;
class TRandomVariablesForm;
class TZoziVorPanel;

class IWindowParts {
 public:
  virtual ~IWindowParts() = default;

  virtual TListEditing* ListEditing() const = 0;
  virtual TFormula* FormulaFrame() const = 0;
  virtual TRandomVariablesForm* VariableFrame() const = 0;
  virtual TButtonsBar* ButtonsBar() const = 0;
  virtual TDependencePanel* DependencePanel() const = 0;
  virtual TZoziVorPanel* ZoziVorPanel() const = 0;
  virtual void SetLinkManager(TFrmLink* link) = 0;
};

}  // namespace tesmira::wb
