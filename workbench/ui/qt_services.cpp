/*
 * Qt versions of the workbench's prompt and file-chooser services. The core's message kinds and
 * button bits become message boxes, long work runs behind a modal progress box with Stop, and open
 * and save run through file dialogs. Each of these dialogs gets its parent from DialogOwnerOf, so
 * it opens above a stay-on-top tool window or else the active window. ConvertFilter turns the
 * core's "text|patterns" filters into Qt name filters.
 */
#include "qt_services.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QStringList>

#include "long_work.h"
#include "open_dialog.h"

namespace tesmira::wb {

QString ConvertFilter(const std::string& filter) {
  const QStringList parts = QString::fromStdString(filter).split('|');
  QStringList out;
  // Parts go in pairs of text and patterns; a trailing part without patterns is dropped, e.g.
  // "All|*.*|Extra" gives "All (*.*)".
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1];
    patterns.replace(';', ' ');
    out << parts[i].trimmed() + " (" + patterns + ")";
  }
  return out.join(";;");
}

QWidget* DialogOwnerOf(QWidget* parent) {
  // A visible tool window that stays on top (the link manager) covers every
  // window but its own dialogs: a dialog opens above it as one of them.
  for (QWidget* top : QApplication::topLevelWidgets()) {
    // The first such window in Qt's top-level list wins.
    if (top->isVisible() && !top->isMinimized() && top->windowType() == Qt::Tool &&
        top->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
      return top;
  }
  QWidget* active = QApplication::activeWindow();
  // Falls back to parent, which may be null, when no visible active window exists.
  return active != nullptr && active->isVisible() && !active->isMinimized() ? active : parent;
}

TAnswer TQtPrompt::Ask(TMessageKind kind, const std::string& text, unsigned buttons) {
  return AskTitled(kind, "", text, buttons);
}

TAnswer TQtPrompt::AskTitled(TMessageKind kind, const std::string& title, const std::string& text,
                             unsigned buttons) {
  QString message = QString::fromStdString(text);
  // "\n\r" is replaced first: left to the later single '\r' replacement, "a\n\rb" would become
  // "a\n\nb" instead of "a\nb".
  message.replace("\n\r", "\n").replace("\r\n", "\n").replace('\r', '\n');
  QMessageBox box(DialogOwnerOf(parent_));
  // An explicit title wins; otherwise the title follows the message kind.
  box.setWindowTitle(!title.empty()                       ? QString::fromStdString(title)
                     : kind == TMessageKind::Error        ? "Error"
                     : kind == TMessageKind::Warning      ? "Warning"
                     : kind == TMessageKind::Information  ? "Information"
                     : kind == TMessageKind::Confirmation ? "Confirm"
                                                          : "Tesmira");
  box.setIcon(kind == TMessageKind::Error          ? QMessageBox::Critical
              : kind == TMessageKind::Warning      ? QMessageBox::Warning
              : kind == TMessageKind::Information  ? QMessageBox::Information
              : kind == TMessageKind::Confirmation ? QMessageBox::Question
                                                   : QMessageBox::NoIcon);
  box.setText(message);
  // clang-format off
  const std::pair<unsigned, std::pair<QMessageBox::StandardButton, TAnswer>> kButtons[] = {
      {BtnYes, {QMessageBox::Yes, TAnswer::Yes}},       {BtnNo, {QMessageBox::No, TAnswer::No}},
      {BtnOk, {QMessageBox::Ok, TAnswer::Ok}},          {BtnCancel, {QMessageBox::Cancel, TAnswer::Cancel}},
      {BtnYesToAll, {QMessageBox::YesToAll, TAnswer::YesToAll}},
      {BtnNoToAll, {QMessageBox::NoToAll, TAnswer::NoToAll}}};
  // clang-format on
  QMessageBox::StandardButtons set;
  // Each requested bit found in the table adds its button; bits not in the table are ignored.
  for (const auto& [bit, pair] : kButtons)
    if (buttons & bit) set |= pair.first;
  // With no known bit requested, Ok alone is shown so the box can still be closed.
  if (set == QMessageBox::NoButton) set = QMessageBox::Ok;
  box.setStandardButtons(set);
  const auto pressed = static_cast<QMessageBox::StandardButton>(box.exec());
  for (const auto& [bit, pair] : kButtons)
    if (pair.first == pressed) return pair.second;
  // A result that matches none of the table's buttons reads as Cancel.
  return TAnswer::Cancel;
}

bool TQtPrompt::RunWithProgress(const std::string& caption, const TLongWork& work) {
  // The bar runs from 0 to 100, the percentages the work reports.
  QProgressDialog box(QString::fromStdString(caption), "Stop", 0, 100, DialogOwnerOf(parent_));
  box.setObjectName("LongWorkProgress");
  box.setWindowModality(Qt::ApplicationModal);
  // With auto-close and auto-reset off, reaching 100 neither hides nor resets the box while the
  // work is still finishing; a minimum duration of 0 shows it at once.
  box.setAutoClose(false);
  box.setAutoReset(false);
  box.setMinimumDuration(0);
  box.setValue(0);
  box.show();
  return RunOffWindowThread(
      work,
      [&box](int percent) {
        // The bar only moves forward, so a lower percentage reported later is ignored.
        if (percent > box.value()) box.setValue(percent);
      },
      [&box] { return box.wasCanceled(); });
}

QWidget* TQtFileChooser::DialogOwner() const { return DialogOwnerOf(parent_); }

bool TQtFileChooser::ChooseOpen(const TFileDialogOptions& options,
                                std::vector<std::string>& names) {
  TOpenTsmDialog dialog(DialogOwner());
  dialog.setWindowTitle(QString::fromStdString(options.Title.empty() ? "Open" : options.Title));
  dialog.setNameFilter(ConvertFilter(options.Filter));
  dialog.setFileMode(options.MultiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  if (!options.InitialFolder.empty())
    dialog.setDirectory(QString::fromStdString(options.InitialFolder));
  if (!options.InitialName.empty()) dialog.selectFile(QString::fromStdString(options.InitialName));
  if (dialog.exec() != QDialog::Accepted) return false;
  // The names are cleared only after the dialog is accepted, so a cancel leaves the caller's list
  // as it was.
  names.clear();
  for (const QString& f : dialog.selectedFiles()) names.push_back(f.toStdString());
  // False also when the dialog was accepted with no file selected.
  return !names.empty();
}

bool TQtFileChooser::ChooseSave(const TFileDialogOptions& options, std::string& name) {
  QFileDialog dialog(DialogOwner(),
                     QString::fromStdString(options.Title.empty() ? "Save As" : options.Title));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  // The core asks the overwrite question itself.
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setNameFilter(ConvertFilter(options.Filter));
  if (!options.InitialFolder.empty())
    dialog.setDirectory(QString::fromStdString(options.InitialFolder));
  if (!options.InitialName.empty()) dialog.selectFile(QString::fromStdString(options.InitialName));
  // On a cancel or an empty selection, name is left untouched.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  name = dialog.selectedFiles().front().toStdString();
  return true;
}

}  // namespace tesmira::wb
