/*
 * Extends Qt's own file dialog with a side panel: a label naming the current file, a checkable
 * Preview button and a read-only text box. Each change of the current file calls UpdatePreview,
 * which fills the box with the lines BuildFilePreview returns; toggling the button reruns it on
 * the remembered file. SetLabel elides the label to the room it has and keeps the whole text in
 * its tooltip.
 */
#include "open_dialog.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

#include "elide_text.h"
#include "file_commands.h"

namespace tesmira::wb {

TOpenTsmDialog::TOpenTsmDialog(QWidget* parent) : QFileDialog(parent) {
  // The grid layout and the "treeView" child used below exist only in Qt's own dialog, not in a
  // native one.
  setOption(QFileDialog::DontUseNativeDialog);
  auto* panel = new QWidget(this);
  panel->setObjectName("TsmPanel");
  auto* box = new QVBoxLayout(panel);
  box->setContentsMargins(6, 6, 6, 6);
  auto* top = new QHBoxLayout;
  TsmLabel = new QLabel(panel);
  TsmLabel->setObjectName("TsmLabel");
  PreviewButton = new QToolButton(panel);
  PreviewButton->setObjectName("PreviewButton");
  PreviewButton->setCheckable(true);
  PreviewButton->setChecked(true);
  PreviewButton->setText("P");
  PreviewButton->setToolTip("Preview");
  top->addWidget(TsmLabel, 1);
  top->addWidget(PreviewButton);
  Memo = new QPlainTextEdit(panel);
  Memo->setObjectName("Memo");
  Memo->setReadOnly(true);
  Memo->setFrameShape(QFrame::NoFrame);
  Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  Memo->setMinimumWidth(220);
  box->addLayout(top);
  box->addWidget(Memo, 1);
  // The panel is added in a new column at the right, spanning every row of the dialog's grid.
  if (auto* grid = qobject_cast<QGridLayout*>(layout()))
    grid->addWidget(panel, 0, grid->columnCount(), grid->rowCount(), 1);
  // A file name longer than the panel is cut with "..." and shown whole in
  // the tool tip; the panel does not grow with it.
  TsmLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  // The dialog opens at no less than 780 by 460.
  resize(sizeHint().expandedTo(QSize(780, 460)));
  // The detail view's size, type and date show whole; the name takes the
  // rest of the width.
  if (auto* details = findChild<QTreeView*>("treeView")) {
    QHeaderView* header = details->header();
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int column = 1; column < header->count(); ++column)
      header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
  }
  connect(this, &QFileDialog::currentChanged, this, &TOpenTsmDialog::UpdatePreview);
  connect(PreviewButton, &QToolButton::toggled, this, [this] { UpdatePreview(current_); });
  SetLabel("Select Tesmira File.");
}

void TOpenTsmDialog::UpdatePreview(const QString& fileName) {
  current_ = fileName;
  // With preview off the text box is hidden; it shows again only when a readable file is chosen
  // with preview on.
  if (!PreviewButton->isChecked()) {
    Memo->hide();
    SetLabel("Preview is disabled.");
    return;
  }
  QFileInfo info(fileName);
  // An empty name, a missing path or a directory clears the box and restores the prompt.
  if (fileName.isEmpty() || !info.exists() || !info.isFile()) {
    Memo->clear();
    SetLabel("Select Tesmira File.");
    return;
  }
  Memo->clear();
  Memo->show();
  // A file name without a dot leaves the box empty but still shows the name in the label. A
  // preview that fails or throws restores the prompt.
  if (info.fileName().contains('.')) {
    std::vector<std::string> lines;
    bool ok = false;
    try {
      ok = BuildFilePreview(fileName.toStdString(), lines);
    } catch (const std::exception&) {
      ok = false;
    }
    if (!ok) {
      SetLabel("Select Tesmira File.");
      return;
    }
    QStringList text;
    for (const std::string& l : lines) text << QString::fromStdString(l);
    Memo->setPlainText(text.join('\n'));
  }
  SetLabel(info.fileName() + ":");
}

void TOpenTsmDialog::SetLabel(const QString& text) {
  // The room is the label's width, but never less than the text box's minimum width minus the
  // button's width, since the label can be narrow before layout. Example: button 24 wide → at
  // least 220 - 24 = 196.
  const int room =
      std::max(TsmLabel->width(), Memo->minimumWidth() - PreviewButton->sizeHint().width());
  TsmLabel->setText(common::ElideText(TsmLabel->fontMetrics(), text, room));
  TsmLabel->setToolTip(text);
}

}  // namespace tesmira::wb
