/*
 * Gives the structure-conversion code access to the dependence panel's controls (p_) and runs the
 * progress display of a long conversion. The setters block the control's signals, so the panel's
 * own change handlers don't run for a value set from code. A long conversion is expected to go
 * Begin, ShowProgressWindow, ProgressFunc as often as needed, then End. The main window stays
 * hidden in between while queued events keep being processed through the message-pump hook.
 */
#include "conversion_panel.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTableView>

#include "dependence_panel.h"
#include "small_dialogs.h"
#include "tesmira/simulation.h"

namespace tesmira::wb {

namespace {

// Installed as the message-pump hook for the length of a long conversion, so pending events are
// processed while it runs.
void PumpMessages() { QCoreApplication::processEvents(); }

}  // namespace

TConversionPanel::~TConversionPanel() {
  // Deletes the progress window only if this object created it and it still exists.
  if (ownTransform_ && Transform) delete Transform.data();
}

bool TConversionPanel::MatrixViewChecked() { return p_.ShowMatrixCheckBox->isChecked(); }

void TConversionPanel::SetMatrixViewChecked(bool checked) {
  // With signals blocked, setting the check from code reaches no connected slot.
  const QSignalBlocker quiet(p_.ShowMatrixCheckBox);
  p_.ShowMatrixCheckBox->setChecked(checked);
}

int TConversionPanel::VinesTypeIndex() { return p_.chkVinesType->currentIndex(); }

void TConversionPanel::SetVinesTypeIndex(int index) {
  // Blocking also keeps the panel's currentIndexChanged handler from recording this as a user's
  // change of vine type.
  const QSignalBlocker quiet(p_.chkVinesType);
  p_.chkVinesType->setCurrentIndex(index);
}

std::string TConversionPanel::CorrelationText() { return p_.edtDepRank->text().toStdString(); }

// row and column are 1-based, while the grid model's indices start at 0.
void TConversionPanel::SelectMatrixCell(int row, int column) {
  p_.gridDepends->setCurrentIndex(p_.gridModel->index(row - 1, column - 1));
  p_.gridDepends->setFocus();
}

void TConversionPanel::SetMatrixPanelEnabled(bool enabled) { p_.panDepMx->setEnabled(enabled); }

void TConversionPanel::SyncDependenceButtons() { p_.SyncDependenceButtons(false); }

void TConversionPanel::UpdateVineButtons() { p_.UpdateVineButtons(); }

void TConversionPanel::RefreshView() { p_.Refresh(); }

void TConversionPanel::DescribeSelection() { p_.treeDependsChange(); }

// Creates the progress window on first use, parented to the panel's top-level window, and marks it
// as this object's own so the destructor deletes it.
TVineToMatrixModal& TConversionPanel::TransformWindow() {
  if (!Transform) {
    Transform = new TVineToMatrixModal(p_.window());
    ownTransform_ = true;
  }
  return *Transform;
}

void TConversionPanel::BeginLongConversion() {
  // The top-level window is remembered so that EndLongConversion can show it again and the
  // progress window can be centred on it.
  hidden_ = p_.window();
  if (hidden_) hidden_->hide();
  SetMessagePumpHook(&PumpMessages);
}

void TConversionPanel::ShowProgressWindow() {
  TVineToMatrixModal& t = TransformWindow();
  // Centres the progress window on the hidden window's former geometry. Without a hidden window it
  // stays where it is.
  if (hidden_) t.move(hidden_->geometry().center() - t.rect().center());
  t.Start();
}

bool TConversionPanel::ProgressFunc(int percent, int total) {
  return TransformWindow().ProgressFunc(percent, total);
}

void TConversionPanel::EndLongConversion() {
  // Undoes BeginLongConversion in reverse order: the pump hook goes first, then the progress
  // window is hidden and the main window shown again.
  SetMessagePumpHook(nullptr);
  if (Transform) Transform->hide();
  if (hidden_) hidden_->show();
  hidden_ = nullptr;
}

}  // namespace tesmira::wb
