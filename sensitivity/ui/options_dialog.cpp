/*
 * Builds the Options dialog, fills it from the settings file and the caller's degree range, and
 * hands the entries back through Texts(); Save and Cancel only accept or reject. The twelve column
 * entries and the "Select all columns" box stay in step. Toggling an entry recounts the box in
 * SyncAllColumns, clicking the box sets every entry, and syncing_ suppresses the recount during
 * that loop.
 */
#include "options_dialog.h"

#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include "settings.h"
#include "settings_file.h"

namespace tesvane {

namespace {
// clang-format off
const char* const ColumnEntries[12] = {
    "E[Predicted variable]", "E[Base variable]", "Std[Predicted variable]",
    "Std[Base variable]", "Correlation", "Rank correlation", "Regression coefficient",
    "Correlation ratio", "Linearity index", "Partial correlation coefficient",
    "Partial regression coefficient", "Multiple correlation coefficient"};
// clang-format on

// Clicking into a degree edit selects its whole text.
class TSelectAllEdit : public QLineEdit {
 protected:
  // Selecting after the base handler, which places the cursor, lets one click select the whole
  // number to type over.
  void mousePressEvent(QMouseEvent* e) override {
    QLineEdit::mousePressEvent(e);
    selectAll();
  }
};
}  // namespace

TPagesDlg::TPagesDlg(int32_t degreeMin, int32_t degreeMax, QWidget* parent) : QDialog(parent) {
  setWindowTitle("Options");
  TIniFile ini(SettingsFileName());
  auto* program = new QGroupBox("Program settings");
  auto* pf = new QFormLayout(program);
  ckImport = new QCheckBox("Import only selected variables");
  pf->addRow(ckImport);
  cbFormat = new QComboBox();
  cbFormat->addItems({"General", "Scientific"});
  pf->addRow("Number format", cbFormat);
  udPrecision = new QSpinBox();
  // setValue clamps to this range, so a stored precision of 20 shows as 15 and Texts() returns 15.
  udPrecision->setRange(1, 15);
  // The edit is read-only: only the arrows change the precision.
  udPrecision->findChild<QLineEdit*>()->setReadOnly(true);
  pf->addRow("Precision", udPrecision);
  auto* plot = new QGroupBox("Plot parameters");
  auto* lf = new QFormLayout(plot);
  edtGroups = new QLineEdit();
  edtSamples = new QLineEdit();
  lf->addRow("Number of points in conditional expectation plot", edtGroups);
  lf->addRow("Number of samples loaded to regression plot (0 = all)", edtSamples);
  auto* degree = new QGroupBox("Degree of the polynomial");
  auto* df = new QFormLayout(degree);
  edtMin = new TSelectAllEdit();
  edtMax = new TSelectAllEdit();
  df->addRow("Minimum ", edtMin);
  df->addRow("Maximum", edtMax);
  auto* columns = new QGroupBox("Select columns to view");
  auto* cl = new QVBoxLayout(columns);
  CheckBox1 = new QCheckBox("Select all columns");
  CheckListBox1 = new QListWidget();
  for (const char* e : ColumnEntries) {
    auto* item = new QListWidgetItem(e, CheckListBox1);
    // With this flag a click on an entry toggles its check state and emits itemChanged.
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
  }
  cl->addWidget(CheckBox1);
  cl->addWidget(CheckListBox1);
  btnSave = new QPushButton("Save");
  btnSave->setDefault(true);
  auto* cancel = new QPushButton("Cancel");
  connect(btnSave, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* leftCol = new QVBoxLayout();
  leftCol->addWidget(program);
  leftCol->addWidget(plot);
  leftCol->addWidget(degree);
  auto* body = new QHBoxLayout();
  body->addLayout(leftCol);
  body->addWidget(columns);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch();
  buttons->addWidget(btnSave);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(body);
  layout->addLayout(buttons);

  // Filling, from the settings file.
  edtGroups->setText(QString::number(ini.ReadInteger(ini::Parameters, ini::NoOfGroups, 20)));
  udPrecision->setValue(ini.ReadInteger(ini::Parameters, ini::Precision, 4));
  // Any nonzero stored format picks Scientific: a stored 2 gives index 1, so Texts() only ever
  // returns 0 or 1.
  cbFormat->setCurrentIndex(ini.ReadInteger(ini::Parameters, ini::NumberFormat, 0) == 0 ? 0 : 1);
  ckImport->setChecked(ini.ReadBool(ini::GeneralSettings, ini::ImportSelected, true));
  edtMin->setText(QString::number(degreeMin));
  edtMax->setText(QString::number(degreeMax));
  edtSamples->setText(
      QString::number(ini.ReadInteger(ini::Parameters, ini::SamplesForRegressionPlot, 10000)));
  // Entry k reads key ColHide(k+3), so the first entry uses ColHide3 and the last ColHide14. A
  // stored true checks the entry, and a missing key counts as true.
  for (int k = 0; k < 12; ++k)
    CheckListBox1->item(k)->setCheckState(
        ini.ReadBool(ini::ListView, "ColHide" + std::to_string(k + 3), true) ? Qt::Checked
                                                                             : Qt::Unchecked);
  // Run before itemChanged is connected, so the box matches the loaded checks and the filling
  // above triggers no recount.
  SyncAllColumns();
  connect(CheckListBox1, &QListWidget::itemChanged, this, [this]() {
    // While the box's own loop sets the entries, syncing_ skips twelve recounts, since the box
    // already shows the outcome.
    if (!syncing_) SyncAllColumns();
  });
  // clicked fires on user clicks only, not on the setChecked in SyncAllColumns, so the two
  // handlers cannot feed each other.
  connect(CheckBox1, &QCheckBox::clicked, this, [this](bool checked) {
    // Unchecked by the user: every entry off; checked: every entry on.
    syncing_ = true;
    for (int k = 0; k < 12; ++k)
      CheckListBox1->item(k)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    syncing_ = false;
  });
}

void TPagesDlg::SyncAllColumns() {
  bool all = true;
  // The box is checked only when all twelve entries are: with 11 of 12 checked it is cleared.
  for (int k = 0; k < 12; ++k) all = all && CheckListBox1->item(k)->checkState() == Qt::Checked;
  CheckBox1->setChecked(all);
}

// Number edits return the typed text unparsed; ColumnShown[k] follows list order, matching the
// ColHide(k+3) key read in the constructor.
TOptionsTexts TPagesDlg::Texts() const {
  TOptionsTexts t;
  t.Groups = edtGroups->text().toStdString();
  t.RegressionSamples = edtSamples->text().toStdString();
  t.DegreeMin = edtMin->text().toStdString();
  t.DegreeMax = edtMax->text().toStdString();
  t.Precision = udPrecision->value();
  t.NumberFormat = cbFormat->currentIndex();
  t.ImportSelected = ckImport->isChecked();
  for (int k = 0; k < 12; ++k)
    t.ColumnShown[static_cast<size_t>(k)] = CheckListBox1->item(k)->checkState() == Qt::Checked;
  return t;
}

}  // namespace tesvane
