// The lists' commands as the panels beside the lists use them; the list
// editing (list_editing.h) plays this role (see host_window.h).
#pragma once

#include "navigation.h"
#include "services.h"

namespace tesmira::wb {

class IListCommands {
 public:
  virtual ~IListCommands() = default;

  // On the list of the visible panel: Add, Delete (as the Delete button),
  // and the way back of the newest jump to a definition.
  virtual void AddToList() = 0;
  virtual void DeleteFromList() = 0;
  virtual void JumpBack() = 0;
  // Shows the definition of the list's object at row (0-based), opening its
  // linked file.
  virtual void JumpToDefinition(TObjectList list, int row) = 0;
  // Shows the definition of the variable (numbered from 1) that the formula
  // at formulaRow uses.
  virtual void JumpToVariable(int formulaRow, int variable) = 0;
  // The newest jump to a definition, or null.
  virtual const TNavEntry* LastJump() const = 0;
  virtual void VerifyAll() = 0;
  // Whether every variable's distribution file is there (a run's quiet check).
  virtual bool DistributionFilesPresent() = 0;
};

// The role played by an object of its own for the list editing: a cast from
// the role finds neither the list editing nor another of its roles.
template <class TPlayer>
class TListCommandsRole final : public IListCommands {
 public:
  explicit TListCommandsRole(TPlayer& player) : p_(player) {}
  void AddToList() override { p_.AddToList(); }
  void DeleteFromList() override { p_.DeleteFromList(); }
  void JumpBack() override { p_.JumpBack(); }
  void JumpToDefinition(TObjectList list, int row) override { p_.JumpToDefinition(list, row); }
  void JumpToVariable(int formulaRow, int variable) override {
    p_.JumpToVariable(formulaRow, variable);
  }
  const TNavEntry* LastJump() const override { return p_.LastJump(); }
  void VerifyAll() override { p_.VerifyAll(); }
  bool DistributionFilesPresent() override { return p_.DistributionFilesPresent(); }

 private:
  TPlayer& p_;
};

}  // namespace tesmira::wb
