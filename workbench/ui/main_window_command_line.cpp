// The files the main window is given from outside: the command line, run at
// the first showing, and files dropped on the window.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QTableView>

#include "main_window.h"
#include "sample_variables.h"
#include "small_dialogs.h"
#include "utilities.h"

namespace tesmira::wb {

// Arguments starting with '-' pass through unchanged and every other one is replaced by what
// AbsolutePath returns for it; so {"-x", "m.tsm"} keeps "-x" and swaps "m.tsm" for its absolute
// form.
QStringList AbsoluteArguments(const QStringList& args) {
  QStringList out;
  for (const QString& a : args)
    out << (a.startsWith('-') ? a : QString::fromStdString(AbsolutePath(a.toStdString())));
  return out;
}

void TFrmTesmiraMain::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // firstShow_ is cleared on the first show, so the logo and the command line run once; later
  // shows, such as a restore after minimising, only reach the base class.
  if (!firstShow_) return;
  firstShow_ = false;
  // The logo is skipped in the one case ShowLogoAllowed rejects, the sample-file import.
  if (ShowLogoAllowed()) {
    auto* logo = new TLogoForm(this);
    logo->show();
  }
  ProcessCommandLine();
}

void TFrmTesmiraMain::dragEnterEvent(QDragEnterEvent* event) {
  // Only drags that carry URLs are accepted, and a drop is only delivered after an accepted enter,
  // so dropEvent always sees URLs.
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TFrmTesmiraMain::dropEvent(QDropEvent* event) {
  event->acceptProposedAction();
  DropFiles(event->mimeData());
}

void TFrmTesmiraMain::DropFiles(const QMimeData* data) {
  // Opening a dropped file replaces the model, so an unsaved report is offered for saving first;
  // Cancel stops the drop.
  if (!ConfirmDiscardReport(true, false)) return;
  for (const QUrl& url : data->urls())
    if (url.isLocalFile()) {
      OpenGivenFile(url.toLocalFile().toStdString());
      return;
    }
}

// ---- the command line ------------------------------------------------------------

bool TFrmTesmiraMain::ShowLogoAllowed() const {
  // False only for exactly two arguments, the import switch and an existing file;
  // {"-import_sam_file_for_udf", "a.sam"} with a.sam present gives false, so the logo is hidden
  // and the import runs.
  return !(args_.size() == 2 && args_[0] == "-import_sam_file_for_udf" &&
           QFileInfo(args_[1]).isFile());
}

void TFrmTesmiraMain::ProcessCommandLine() {
  // One argument is opened as a model if it names an existing file; every other argument list
  // except the import does nothing.
  if (args_.size() == 1) {
    if (QFileInfo(args_[0]).isFile()) OpenGivenFile(args_[0].toStdString());
  } else if (!ShowLogoAllowed()) {
    // The import builds on a fresh formula model; if NewClick is refused, nothing is created.
    if (!NewClick()) return;
    SetModelClick(TModelKind::Formula);
    CreateVariablesFromSampleFile(QFileInfo(args_[1]).absoluteFilePath().toStdString());
    UpdateView(ViewAfterLoad);
    ChangePanel(TPanel::Formulas);
  }
}

void TFrmTesmiraMain::CreateVariablesFromSampleFile(const std::string& fileName) {
  // A negative result from the core means no variables were made, and the view is left as it was.
  if (wb::CreateVariablesFromSampleFile(wb_, fileName) < 0) return;
  UpdateView(ViewVariables);
  listVar->selectAll();
  ListClick(TObjectList::Variables);
}

}  // namespace tesmira::wb
