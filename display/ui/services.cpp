/*
 * Gives the display program one place to reach its message boxes, its file, colour and font
 * choosers, and its export and print dialogs. Services() returns the object installed by
 * SetServices, or else this file's TPlatformServices, which opens the real Qt dialogs with the
 * widget from SetDialogOwner as their parent. The free helpers build error texts and pass them
 * through Services(). The variable picker runs its dialog through Services().Exec, so an installed
 * object answers it as well.
 */
#include "ui/services.h"

#include <QColorDialog>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPrinter>
#include <QUrl>

#include "ui/export_dialog.h"
#include "ui/picker_dialog.h"
#include "ui/print_dialog.h"

namespace {

// Held as a QPointer, so it reads null once the owning window is destroyed, and later dialogs then
// open without a parent.
QPointer<QWidget> owner;

class TPlatformServices : public ITesploreServices {
 public:
  void ErrorBox(const QString& message, const QString& caption) override {
    QMessageBox::critical(owner, caption, message);
  }
  void InfoBox(const QString& message, const QString& caption) override {
    QMessageBox::information(owner, caption, message);
  }
  QString OpenFile(const QString& title, const QString& filter, const QString& folder) override {
    return QFileDialog::getOpenFileName(owner, title, folder, filter);
  }
  QString SaveFile(const QString& title, const QString& filter, const QString& proposed,
                   const QString& suffix) override {
    // The dialog starts in the proposal's folder with its bare name selected;
    // a name with a folder part would be taken inside that folder once more.
    const QFileInfo info(proposed);
    // With proposed "out/plot.png", the dialog opens in the absolute form of "out" and selects
    // "plot.png". An empty proposal leaves the start folder to Qt.
    QFileDialog dialog(owner, title, proposed.isEmpty() ? QString() : info.absolutePath(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(suffix);
    if (!proposed.isEmpty()) dialog.selectFile(info.fileName());
    // Empty when cancelled or when nothing was selected; otherwise the first selected path. The
    // dialog adds suffix when the typed name has none.
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
               ? dialog.selectedFiles().first()
               : QString();
  }
  bool ExportOptions(TFrameSettings& s, bool jpeg) override {
    TFrmBitmapExport dialog(s, jpeg, owner);
    return dialog.exec() == QDialog::Accepted;
  }
  std::unique_ptr<QPrinter> ChoosePrinter(TPrintSettings& s, QString& title) override {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    TFrmPrint dialog(s, title, printer.get(), owner);
    // On cancel, the printer made above is destroyed here and the caller gets null.
    if (dialog.exec() != QDialog::Accepted) return nullptr;
    return printer;
  }
  int Exec(QDialog& dialog) override { return dialog.exec(); }
  void OpenDocument(const QString& path) override {
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
  }
  bool ChooseColor(QColor& color) override {
    // QColorDialog returns an invalid colour when cancelled, which leaves color untouched.
    const QColor chosen = QColorDialog::getColor(color, owner);
    if (!chosen.isValid()) return false;
    color = chosen;
    return true;
  }
  bool ChooseFont(QFont& font) override {
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, font, owner);
    if (ok) font = chosen;
    return ok;
  }
};

TPlatformServices platform;
ITesploreServices* installed = nullptr;

}  // namespace

QString AbsoluteFilePath(const QString& name) {
  if (name.isEmpty()) return name;
  return QDir::cleanPath(QFileInfo(name).absoluteFilePath());
}

// Falls back to platform whenever nothing is installed, including after SetServices(nullptr).
ITesploreServices& Services() { return installed ? *installed : platform; }

void SetServices(ITesploreServices* services) { installed = services; }

void SetDialogOwner(QWidget* w) { owner = w; }

bool TServicesPicker::PickVariables(const std::vector<std::unique_ptr<fn::CTesploreVar>>& variables,
                                    std::uint32_t limit, ut::SizeTSet& chosen) {
  TFrmTesploreRandVarPicker dialog(owner);
  dialog.SetupPicker(variables, static_cast<int>(limit));
  // Executed through Services() so an installed object can accept or reject it; chosen is replaced
  // only on acceptance.
  if (Services().Exec(dialog) != QDialog::Accepted) return false;
  const std::set<std::size_t> picked = dialog.GetPickedIndices();
  chosen = picked;
  return true;
}

void ShowErrorBox(const QString& message, const QString& caption) {
  Services().ErrorBox(message, caption.isEmpty() ? QStringLiteral("Tesplore Error") : caption);
}

void ShowWriteErrorBox(const QString& file, const std::string& why) {
  ShowErrorBox(
      QStringLiteral("Cannot write the file \"%1\"%2.")
          .arg(QFileInfo(file).fileName(),
               why.empty() ? QString() : QStringLiteral(": ") + QString::fromStdString(why)));
}

void ShowExceptionBox(const QString& message, const ut::Exception& e, const QString& caption) {
  ShowErrorBox(message + "\n\nDetails:  " + QString::fromStdString(e.message()) +
                   "\n\nFunction: '" + QString::fromStdString(e.function_name()),
               caption);
}
