// The dependence panel's modes and structures: the tree and vine buttons,
// "Next", the structure-name box and the Add New commands.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "cp437.h"
#include "dependence_panel.h"
#include "dependence_tree.h"
#include "dependence_values.h"
#include "model_helpers.h"
#include "qt_strings.h"
#include "tesmira/model_files.h"
#include "tesmira/objects.h"
#include "tesmira/structures.h"
#include "tesmira/vines.h"
#include "workbench.h"

namespace tesmira::wb {

namespace {

bool IsVineStructureRoot(void* node) {
  return node != nullptr && (IsVineOrMatrix(node) || IsCompositeNode(node));
}

}  // namespace

void TDependencePanel::chkDepTreeClick() {
  void* root = GetCurrentDependenceStructureRoot();
  if (root == nullptr || GetDependenceType(root) != DepTree) root = LiveNode(lastTreeRoot_);
  if (root) SetCurrentDependenceStructureRoot(root, nullptr);
  chkDepTree->setChecked(true);
  ShowMatrixCheckBox->setChecked(false);
  ReleaseSavedStructure();
  Refresh();
}

void* TDependencePanel::LiveNode(const TRememberedRoot& root) {
  if (root.name.empty()) return nullptr;
  // A remembered root may belong to a model that is gone, or to a node that
  // was deleted since: only a node of the model counts, and only under the
  // name it had.
  void* node = root.node;
  if (!LiveDependenceNode(node) || NodeObjectName(node) != root.name)
    node = Fetch_dep_node(0, root.name.c_str());
  // Its structure may have taken it in as a member since.
  return node ? TypedStructureHead(node) : nullptr;
}

void TDependencePanel::ForgetLastRoots() {
  lastTreeRoot_ = {};
  lastVineRoot_ = {};
}

void TDependencePanel::ResetAfterLoad() {
  ForgetLastRoots();
  gridModel->SetMembers({});
  // The address names cells of the model that was there before.
  labDepMxAdress->setText("(mis, dis)");
  MakeFirstStructureCurrent();
  SyncDependenceButtons(false);
}

void TDependencePanel::LeavePanel() {
  OnEdtDepRankExit();
  slider->hide();
}

bool TDependencePanel::StepToNextVine() {
  // The structures after the current one in turn, until a vine or a matrix;
  // when the model holds none, the first structure found stays current.
  void* first = GetNextDepStructure();
  if (first == nullptr || IsVineStructureRoot(first)) return first != nullptr;
  const int bound = Get_TSMObjectsNumber(ObjDependenceNode);
  for (int k = 0; k < bound; ++k) {
    void* next = GetNextDepStructure();
    if (next == nullptr || next == first) break;
    if (IsVineStructureRoot(next)) return true;
  }
  SetCurrentDependenceStructureRoot(first, nullptr);
  return true;
}

void TDependencePanel::chkDepVinesClick() {
  void* root = GetCurrentDependenceStructureRoot();
  if (root == nullptr || GetDependenceType(root) == DepTree) root = LiveNode(lastVineRoot_);
  if (IsVineStructureRoot(root)) {
    SetCurrentDependenceStructureRoot(root, nullptr);
  } else {
    ReleaseSavedStructure();
    StepToNextVine();
    void* last = LiveNode(lastVineRoot_);
    if (!IsVineStructureRoot(GetCurrentDependenceStructureRoot()) && last != nullptr) {
      SetCurrentDependenceStructureRoot(last, nullptr);
      SetDependenceType(nullptr, GetDependenceType(last));
    }
    if (GetCurrentDependenceStructureRoot() == nullptr) {
      // No structure at all: the type combo says what a new one becomes.
      if (chkVinesType->currentIndex() < 0) chkVinesType->setCurrentIndex(0);
      SetDependenceType(nullptr, chkVinesType->currentIndex() + 1);
    }
  }
  SyncDependenceButtons(false);
  chkDepVines->setChecked(true);
  // A user-defined vine has no item of its own and stays what it is.
  if (chkVinesType->currentIndex() < 0 && GetDependenceType(nullptr) != DepUserVine)
    chkVinesType->setCurrentIndex(0);
  ShowMatrixCheckBox->setChecked(chkVinesType->currentIndex() == 0);
  if (ShowMatrixCheckBox->isChecked())
    conversion_->ConvertDependenceStructure(DepCorrelationMatrix);
  UpdateVineButtons();
  if (ShowMatrixCheckBox->isEnabled()) ShowMatrixCheckBox->setChecked(false);
  ReleaseSavedStructure();
  wb_.StructureSwapState = TStructureSwap::None;
  Refresh();
  ShowBivariateType();
}

void TDependencePanel::NextVineClick() {
  if (ShowMatrixCheckBox->isEnabled()) ShowMatrixCheckBox->setChecked(false);
  ReleaseSavedStructure();
  // With no structure left there is no current one.
  if (GetNextDepStructure() == nullptr) SetCurrentDependenceStructureRoot(nullptr, nullptr);
  SyncDependenceButtons(false);
  Refresh();
  ShowBivariateType();
}

void TDependencePanel::chkVinesNameChange(const QString& text) {
  if (nameBoxFilling_) return;
  if (DepEditMode != TDepEditMode::Name) {
    for (const std::string& name : StructureNames())
      if (QString::compare(Q(name), text, Qt::CaseInsensitive) == 0) {
        ReleaseSavedStructure();
        SetCurrentDependenceStructureRoot(nullptr, Utf8ToCp437(name).c_str());
        SyncDependenceButtons(false);
        Refresh();
        return;
      }
    return;
  }
  void* root = GetCurrentDependenceStructureRoot();
  const std::string refusal = CheckStructureRename(text.toStdString());
  if (root == nullptr || !refusal.empty()) {
    QPalette p = chkVinesName->lineEdit()->palette();
    p.setColor(QPalette::Text, QColor(255, 0, 0));
    chkVinesName->lineEdit()->setPalette(p);
    chkVinesName->setToolTip(Q(refusal));
    // The name stays as it was: the analyst is told why.
    if (!refusal.empty()) wb_.Prompt().Show(TMessageKind::Warning, refusal);
    return;
  }
  chkVinesName->lineEdit()->setPalette(chkVinesName->style()->standardPalette());
  chkVinesName->setToolTip({});
  SetModified(wb_, true);
  SetCurrentDependenceStructureRoot(root, Utf8ToCp437(text.toStdString()).c_str());
  UpdateLastTreeOrVine(root);
}

void TDependencePanel::NewDependenceTreeClick() {
  SetCurrentDependenceStructureRoot(nullptr, nullptr);
  if (ShowPanelHook) ShowPanelHook();
  SetDependenceType(nullptr, DepTree);
  chkDepTree->setChecked(true);
  ShowMatrixCheckBox->setChecked(false);
  Refresh();
  listDepends->setFocus();
  if (listDepends->topLevelItemCount() > 0)
    listDepends->setCurrentItem(listDepends->topLevelItem(0));
  adapter_->SetCurrent(nullptr);
  panDepHelp->show();
}

void TDependencePanel::NewCorrelationMatrixClick() {
  SetCurrentDependenceStructureRoot(nullptr, nullptr);
  if (ShowPanelHook) ShowPanelHook();
  chkVinesType->setCurrentIndex(0);
  SetDependenceType(nullptr, DepCorrelationMatrix);
  AddAllNodesToStructure();
  chkDepVines->setChecked(true);
  ShowMatrixCheckBox->show();
  ShowMatrixCheckBox->setChecked(true);
  SetModified(wb_, true);
  conversion_->AddNewVineButtonClick();
  Refresh();
  ShowMatrixCheckBox->setEnabled(false);
}

void TDependencePanel::NewVineClick(int type) {
  SetCurrentDependenceStructureRoot(nullptr, nullptr);
  if (ShowPanelHook) ShowPanelHook();
  // The combo first: the vines button converts to a matrix when it shows one.
  chkVinesType->setCurrentIndex(type - 1);
  chkDepVinesClick();
  chkVinesType->setCurrentIndex(type - 1);
  ShowMatrixCheckBox->setChecked(false);
  SetCurrentDependenceStructureRoot(nullptr, nullptr);
  SetDependenceType(nullptr, type);
  conversion_->AddNewVineButtonClick();
  listDepends->setFocus();
  if (listDepends->topLevelItemCount() > 0)
    listDepends->setCurrentItem(listDepends->topLevelItem(0));
  adapter_->SetCurrent(nullptr);
  SetDependenceType(nullptr, type);
  Refresh();
  panDepHelp->show();
}

void TDependencePanel::mitCorrMatrixViewClick() {
  if (!VineMode() || !ShowMatrixCheckBox->isEnabled()) return;
  ShowMatrixCheckBox->setChecked(!ShowMatrixCheckBox->isChecked());
  conversion_->ShowMatrixCheckBoxClick();
}

}  // namespace tesmira::wb
