/*
 * Builds the modal "Select Sample Variables" dialog: a check list with Select and Cancel buttons.
 * AddSampleNames appends one checked item and one set flag for each name, keeping the flags
 * aligned with the rows. SelectClick copies the check states into the flags before accepting,
 * while Cancel rejects and leaves the flags alone. ChooseSampleVariables fills the dialog, runs
 * it, and copies the flags out only when it is accepted.
 */
#include "batch_sample_selection.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace tesmira::wb {

TBatchSampleSelectionFrm::TBatchSampleSelectionFrm(QWidget* owner) : QDialog(owner) {
  setObjectName("BatchSampleSelectionFrm");
  setWindowTitle("Select Sample Variables");
  auto* box = new QVBoxLayout(this);
  lstSampleRandVars = new QListWidget(this);
  lstSampleRandVars->setObjectName("m_lstSampleRandVars");
  box->addWidget(lstSampleRandVars);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  btnSelect = new QPushButton("Select", this);
  btnSelect->setObjectName("m_btnSelect");
  btnSelect->setDefault(true);
  btnCancel = new QPushButton("&Cancel", this);
  btnCancel->setObjectName("m_btnCancel");
  buttons->addWidget(btnSelect);
  buttons->addWidget(btnCancel);
  box->addLayout(buttons);
  connect(btnSelect, &QPushButton::clicked, this, &TBatchSampleSelectionFrm::SelectClick);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TBatchSampleSelectionFrm::AddSampleNames(const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    auto* item = new QListWidgetItem(QString::fromStdString(name), lstSampleRandVars);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Checked);
    // Flags start set, matching the initial check state.
    selected_.push_back(1);
  }
}

void TBatchSampleSelectionFrm::SelectClick() {
  // Indexes selected_ by row, which relies on every row having been added through AddSampleNames.
  for (int i = 0; i < lstSampleRandVars->count(); ++i)
    selected_[static_cast<std::size_t>(i)] =
        lstSampleRandVars->item(i)->checkState() == Qt::Checked ? 1 : 0;
  accept();
}

bool ChooseSampleVariables(QWidget* owner, const std::vector<std::string>& names,
                           std::vector<char>& checked) {
  TBatchSampleSelectionFrm dialog(owner);
  dialog.AddSampleNames(names);
  // On Cancel or when the dialog is closed, checked is left as it was.
  if (dialog.exec() != QDialog::Accepted) return false;
  checked = dialog.Selected();
  return true;
}

}  // namespace tesmira::wb
