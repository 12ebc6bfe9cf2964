/*
 * Small windows of the workbench: a timed splash that paints its own name and version, a progress
 * box for the vine-to-matrix transform whose progress function returns false once it is cancelled,
 * a plain label-and-bar progress form, and a dialog that asks for a name and a count for creating
 * variables in a batch. Each builds its widgets in its constructor.
 */
#include "small_dialogs.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "main_view.h"
#include "progress_texts.h"

namespace tesmira::wb {

TLogoForm::TLogoForm(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::WindowStaysOnTopHint | Qt::FramelessWindowHint) {
  setObjectName("LogoForm");
  setAttribute(Qt::WA_DeleteOnClose);
  setFixedSize(640, 480);
  // Centred over the parent. A single-shot timer closes it after 6 s, and it deletes itself on
  // close.
  if (parent) move(parent->geometry().center() - rect().center());
  Timer1 = new QTimer(this);
  Timer1->setSingleShot(true);
  Timer1->setInterval(6000);
  connect(Timer1, &QTimer::timeout, this, &QWidget::close);
  Timer1->start();
}

void TLogoForm::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QLinearGradient g(0, 0, 0, height());
  g.setColorAt(0, QColor(30, 60, 120));
  g.setColorAt(1, QColor(10, 20, 50));
  p.fillRect(rect(), g);
  p.setPen(Qt::white);
  p.setFont(QFont("DejaVu Sans", 48, QFont::Bold));
  p.drawText(rect().adjusted(0, -60, 0, -60), Qt::AlignCenter, "Tesmira");
  p.setFont(QFont("DejaVu Sans", 14));
  p.drawText(rect().adjusted(0, 60, 0, 60), Qt::AlignCenter,
             QString::fromStdString(VersionCaption()) + "  -  uncertainty analysis");
}

// Pressing re-arms the timer for 26 s, and releasing closes the splash at once.
void TLogoForm::mousePressEvent(QMouseEvent*) { Timer1->start(26000); }
void TLogoForm::mouseReleaseEvent(QMouseEvent*) { close(); }

TVineToMatrixModal::TVineToMatrixModal(QWidget* parent) : QDialog(parent) {
  setObjectName("VineToMatrixModal");
  setWindowTitle("Transform in progress, please wait...");
  // No close button in the title bar, and reject is overridden, so the box is taken down only by
  // its owner.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  auto* box = new QVBoxLayout(this);
  // Placeholder texts, replaced by Start and ProgressFunc.
  ProgressLabel = new QLabel("Conversion complete : 100 %", this);
  ConvertingProgressBar = new QProgressBar(this);
  ElapsedLabel = new QLabel("Elapsed:  s.          Remaining:    s", this);
  CancelButton = new QPushButton("Cancel", this);
  box->addWidget(ProgressLabel);
  box->addWidget(ConvertingProgressBar);
  box->addWidget(ElapsedLabel);
  box->addWidget(CancelButton, 0, Qt::AlignRight);
  connect(CancelButton, &QPushButton::clicked, this, [this] { cancelled_ = true; });
}

// Escape only marks the box as cancelled. ProgressFunc then returns false.
void TVineToMatrixModal::reject() { cancelled_ = true; }

// Resets the cancel flag and the clock before showing. ProgressFunc starts the clock itself if
// Start was skipped.
void TVineToMatrixModal::Start() {
  cancelled_ = false;
  ProgressLabel->setText("Conversion complete : 0 %");
  ConvertingProgressBar->setValue(1);
  started_.start();
  show();
  raise();
}

bool TVineToMatrixModal::ProgressFunc(long long current, long long total) {
  if (!started_.isValid()) started_.start();
  const TProgressTexts t = TransformProgressTexts(current, total, started_.elapsed() / 1000);
  ElapsedLabel->setText(QString::fromStdString(t.Elapsed));
  ProgressLabel->setText(QString::fromStdString(t.Progress));
  // A total of zero or below becomes a maximum of 1, and current is clamped into range. Example:
  // 150 of 0 shows 1 of 1.
  ConvertingProgressBar->setMaximum(static_cast<int>(std::max(1LL, total)));
  ConvertingProgressBar->setValue(static_cast<int>(std::clamp(current, 0LL, std::max(1LL, total))));
  // Not throttled, so a click on Cancel is seen at the next report.
  QApplication::processEvents();
  return !cancelled_;
}

TProgressForm::TProgressForm(QWidget* parent) : QDialog(parent) {
  setObjectName("ProgressForm");
  setFixedSize(336, 48);
  auto* box = new QVBoxLayout(this);
  lblMessage = new QLabel(this);
  lblMessage->setFixedWidth(320);
  progressBar = new QProgressBar(this);
  box->addWidget(lblMessage);
  box->addWidget(progressBar);
}

// Shown without blocking before it is returned. The caller decides when the form goes.
TProgressForm* CreateProgressForm(QWidget* parent, const QString& caption, const QString& message) {
  auto* form = new TProgressForm(parent);
  form->setWindowTitle(caption);
  form->lblMessage->setText(message);
  form->show();
  return form;
}

TFrmBatch::TFrmBatch(QWidget* parent) : QDialog(parent) {
  setObjectName("FrmBatch");
  setWindowTitle("Batch Create Variables");
  auto* form = new QFormLayout(this);
  edName = new QLineEdit(this);
  edCount = new QSpinBox(this);
  // Counts from 1 to 100000.
  edCount->setRange(1, 100000);
  edCount->setValue(1);
  form->addRow("Name:", edName);
  form->addRow("Number:", edCount);
  auto* buttons = new QHBoxLayout;
  auto* ok = new QPushButton("Create", this);
  ok->setDefault(true);
  auto* cancel = new QPushButton("&Cancel", this);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  form->addRow(buttons);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // Wide enough for the window system to show the title whole beside its
  // buttons.
  setMinimumWidth(std::max(minimumSizeHint().width(),
                           fontMetrics().horizontalAdvance(windowTitle()) * 5 / 4 + 140));
}

void TFrmBatch::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Focus goes to the name field each time the dialog is shown.
  edName->setFocus();
}

}  // namespace tesmira::wb
