// "Choose Random Variables": the modal picker of the variables to load.
#pragma once

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QTreeWidget>

#include "sample_store.h"

namespace common {
class TElidedNameRows;
}

namespace tesvane {

class TRandVarPickerForm : public QDialog {
 public:
  explicit TRandVarPickerForm(QWidget* parent = nullptr);

  void InitPicker(const TRandVarList& variables, int32_t maximum);
  // The ids of the checked variables in display order.
  TIntList GetCheckedIds() const;

  int32_t CountCheckedVariables() const;
  void UpdateSelectionLabel(int32_t count, bool setBox);
  void UpdatePickerOkButton(int32_t count);
  void ShowVariableDetails(const TRandomVariable& variable);

  QTreeWidget* List() const { return lstViewNodes; }
  QCheckBox* SelectAllBox() const { return chkBoxSelAll; }
  QLabel* CountLabel() const { return lblCount; }
  QPushButton* OkButton() const { return btnOk; }
  QLabel* NodeTypeLabel() const { return lblNodeType; }
  QLabel* DistributionLabel() const { return lblDistribution; }
  QTextEdit* Description() const { return rchDescription; }
  // The name of an entry as its row shows it at the list's present width.
  QString ShownName(int index) const;
  // Checks or unchecks an entry as a mouse click on its box does.
  void ClickEntry(int index);
  // The name column's header clicked.
  void SortByName();

 private:
  void ListChanged();
  void SelectAllClicked();

  QTreeWidget* lstViewNodes;
  QCheckBox* chkBoxSelAll;
  QLabel* lblCount;
  QLabel* lblNodeType;
  QLabel* lblDistribution;
  QTextEdit* rchDescription;
  QPushButton* btnOk;
  common::TElidedNameRows* names_;
  const TRandVarList* variables_ = nullptr;
  int32_t maximum_ = MaxImportVariables;
  bool ascending_ = false;
  bool guard_ = false;
};

}  // namespace tesvane
