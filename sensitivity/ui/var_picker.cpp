/*
 * Runs the picker of random variables to load: InitPicker binds it to a variable list, kept by
 * address, and checks the first entries up to the maximum. Every check change recounts the checked
 * entries and updates the count label, the tri-state box and the OK button, which needs from two
 * up to maximum_ entries. guard_ is raised around changes the code makes itself, so itemChanged
 * does not recount once per item. Each row stores its list index, so sorting by name keeps the
 * lookups of details and ids right.
 */
#include "var_picker.h"

#include <QtCore/QCollator>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QVBoxLayout>
#include <algorithm>

#include "elided_name_rows.h"

namespace tesvane {

namespace {
// Holds a row's index into the variable list; the rows move when sorted, but the index stays.
constexpr int VariableRole = Qt::UserRole;
}  // namespace

TRandVarPickerForm::TRandVarPickerForm(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Choose Random Variables");
  resize(560, 420);
  auto* frame = new QHBoxLayout();
  auto* left = new QVBoxLayout();
  left->addWidget(new QLabel("Random variables"));
  lstViewNodes = new QTreeWidget();
  lstViewNodes->setColumnCount(1);
  lstViewNodes->setHeaderLabels({"Name"});
  lstViewNodes->setRootIsDecorated(false);
  lstViewNodes->setSelectionBehavior(QAbstractItemView::SelectRows);
  lstViewNodes->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lstViewNodes->header()->setStretchLastSection(true);
  lstViewNodes->header()->setSectionsClickable(true);
  // Names cut in the middle keep the ends that tell them apart.
  names_ = new common::TElidedNameRows(lstViewNodes);
  lstViewNodes->setItemDelegate(names_);
  left->addWidget(lstViewNodes, 1);
  chkBoxSelAll = new QCheckBox("Select/Deselect all");
  chkBoxSelAll->setTristate(true);
  left->addWidget(chkBoxSelAll);
  frame->addLayout(left, 1);
  auto* details = new QGroupBox();
  auto* dl = new QVBoxLayout(details);
  dl->addWidget(new QLabel("Description:"));
  rchDescription = new QTextEdit();
  rchDescription->setReadOnly(true);
  rchDescription->setStyleSheet("background: palette(button);");
  dl->addWidget(rchDescription, 1);
  lblNodeType = new QLabel("Random variable type:");
  lblDistribution = new QLabel("Distribution type:");
  dl->addWidget(lblNodeType);
  dl->addWidget(lblDistribution);
  lblCount = new QLabel("Number of selected nodes :");
  lblCount->setAlignment(Qt::AlignRight);
  dl->addWidget(lblCount);
  frame->addWidget(details, 1);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch();
  btnOk = new QPushButton("OK");
  btnOk->setDefault(true);
  auto* cancel = new QPushButton("Cancel");
  buttons->addWidget(btnOk);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(frame, 1);
  layout->addLayout(buttons);
  connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // A check toggled by mouse or keyboard is counted at once.
  connect(lstViewNodes, &QTreeWidget::itemChanged, this, [this]() {
    if (!guard_) ListChanged();
  });
  connect(lstViewNodes, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    // Before InitPicker, variables_ is null and no details show; after it, the row's stored index
    // picks the variable.
    if (item && variables_) ShowVariableDetails((*variables_)[item->data(0, VariableRole).toInt()]);
  });
  connect(lstViewNodes->header(), &QHeaderView::sectionClicked, this, [this]() { SortByName(); });
  // clicked is emitted only for user clicks, not for the setCheckState calls in
  // UpdateSelectionLabel.
  connect(chkBoxSelAll, &QCheckBox::clicked, this, [this]() { SelectAllClicked(); });
}

void TRandVarPickerForm::InitPicker(const TRandVarList& variables, int32_t maximum) {
  // Only the address is kept: the list must stay alive while the dialog's handlers and
  // GetCheckedIds read it.
  variables_ = &variables;
  maximum_ = maximum;
  guard_ = true;
  lstViewNodes->clear();
  for (int32_t i = 0; i < variables.Count(); ++i) {
    const QString name = QString::fromStdString(variables[i].Name);
    auto* item = new QTreeWidgetItem(lstViewNodes, {name});
    item->setToolTip(0, name);  // the list cuts a long name
    item->setData(0, VariableRole, i);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // With 5 variables and maximum 3, entries 0 to 2 start checked and entries 3 and 4 do not.
    item->setCheckState(0, i < maximum ? Qt::Checked : Qt::Unchecked);
  }
  guard_ = false;
  const int32_t n = CountCheckedVariables();
  UpdateSelectionLabel(n, true);
  UpdatePickerOkButton(n);
  // Making row 0 current fires currentItemChanged, which shows its details.
  if (lstViewNodes->topLevelItemCount() > 0)
    lstViewNodes->setCurrentItem(lstViewNodes->topLevelItem(0));
}

TIntList TRandVarPickerForm::GetCheckedIds() const {
  TIntList ids;
  // Rows are read in display order, so the ids follow the latest sort rather than the list's
  // order.
  for (int i = 0; i < lstViewNodes->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = lstViewNodes->topLevelItem(i);
    if (item->checkState(0) == Qt::Checked)
      ids.Add((*variables_)[item->data(0, VariableRole).toInt()].Id);
  }
  return ids;
}

int32_t TRandVarPickerForm::CountCheckedVariables() const {
  int32_t n = 0;
  for (int i = 0; i < lstViewNodes->topLevelItemCount(); ++i)
    if (lstViewNodes->topLevelItem(i)->checkState(0) == Qt::Checked) ++n;
  return n;
}

void TRandVarPickerForm::UpdateSelectionLabel(int32_t n, bool setBox) {
  QString text;
  QColor color = palette().color(QPalette::WindowText);
  // The order of the tests decides overlaps: with maximum_ 1, one checked entry reads as the limit
  // reached, not as "1 random variable selected".
  if (n == 0) {
    text = "Please, select at least 1 variable (0 selected)";
    color = Qt::red;
  } else if (n == maximum_) {
    text = QString("Maximum number of variables reached (%1 selected)").arg(n);
    color = QColor(0x80, 0, 0);
  } else if (n > maximum_) {
    text = QString("Please, deselect some variables (%1 selected)").arg(n);
    color = Qt::red;
  } else if (n == 1) {
    text = "1 random variable selected";
  } else {
    text = QString("%1 random variables selected").arg(n);
  }
  lblCount->setText(text);
  QPalette p = lblCount->palette();
  p.setColor(QPalette::WindowText, color);
  lblCount->setPalette(p);
  if (setBox) {
    guard_ = true;
    const int total = lstViewNodes->topLevelItemCount();
    // Tristate is set again because SelectAllClicked turns it off; with 3 of 5 checked the box
    // shows partially checked.
    chkBoxSelAll->setTristate(true);
    chkBoxSelAll->setCheckState(n == 0 ? Qt::Unchecked
                                       : (n < total ? Qt::PartiallyChecked : Qt::Checked));
    guard_ = false;
  }
}

void TRandVarPickerForm::UpdatePickerOkButton(int32_t n) {
  // With maximum_ above 1, one checked entry leaves OK disabled while the label shows only its
  // plain count.
  btnOk->setEnabled(n >= 2 && n <= maximum_);
}

void TRandVarPickerForm::ShowVariableDetails(const TRandomVariable& v) {
  rchDescription->setPlainText(QString::fromStdString(v.Description));
  lblNodeType->setText("Node type: " + QString::fromStdString(v.FunctionalText()));
  lblDistribution->setText("Distribution type: " + QString::fromStdString(v.TypeText()));
}

void TRandVarPickerForm::ListChanged() {
  const int32_t n = CountCheckedVariables();
  UpdateSelectionLabel(n, true);
  UpdatePickerOkButton(n);
}

QString TRandVarPickerForm::ShownName(int index) const {
  QTreeWidgetItem* item = lstViewNodes->topLevelItem(index);
  if (!item) return {};
  return names_->ShownText(*lstViewNodes, lstViewNodes->indexFromItem(item));
}

void TRandVarPickerForm::ClickEntry(int index) {
  QTreeWidgetItem* item = lstViewNodes->topLevelItem(index);
  if (!item) return;
  lstViewNodes->setCurrentItem(item);
  // guard_ is false here, so the itemChanged this emits goes through ListChanged as a click would.
  item->setCheckState(0, item->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

void TRandVarPickerForm::SelectAllClicked() {
  if (guard_) return;
  // The grayed state is only the program's: a click goes to checked or unchecked.
  const bool checked = chkBoxSelAll->checkState() != Qt::Unchecked;
  guard_ = true;
  // Dropping tristate keeps the box two-state until the next list change; UpdateSelectionLabel is
  // called with setBox false so it does not turn tristate back on.
  chkBoxSelAll->setTristate(false);
  chkBoxSelAll->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
  for (int i = 0; i < lstViewNodes->topLevelItemCount(); ++i)
    lstViewNodes->topLevelItem(i)->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
  guard_ = false;
  const int32_t n = CountCheckedVariables();
  UpdateSelectionLabel(n, false);
  UpdatePickerOkButton(n);
}

void TRandVarPickerForm::SortByName() {
  // ascending_ starts false, so the first header click sorts ascending and each further click
  // reverses the order.
  ascending_ = !ascending_;
  QCollator collator;
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  guard_ = true;
  QList<QTreeWidgetItem*> items = lstViewNodes->invisibleRootItem()->takeChildren();
  // A stable sort keeps names that compare equal case-insensitively, such as "abc" and "ABC", in
  // their previous order; check states and stored indexes move with the items.
  std::stable_sort(items.begin(), items.end(), [&](QTreeWidgetItem* a, QTreeWidgetItem* b) {
    const int c = collator.compare(a->text(0), b->text(0));
    return ascending_ ? c < 0 : c > 0;
  });
  lstViewNodes->addTopLevelItems(items);
  guard_ = false;
}

}  // namespace tesvane
