// The main window's File menu commands over the core's file commands: new,
// open, merge and link, extract, import, save and save as (models and
// reports), and the menu's enabling.
#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QTableView>
#include <QTextEdit>
#include <algorithm>

#include "cp437.h"
#include "dependence_menu.h"
#include "dependence_panel.h"
#include "file_commands.h"
#include "formula_set.h"
#include "link_commands.h"
#include "link_manager.h"
#include "linked_names.h"
#include "main_view.h"
#include "main_window.h"
#include "model_helpers.h"
#include "office_writer.h"
#include "replacing_file.h"
#include "report_panel.h"
#include "tesmira/model_files.h"
#include "tesmira/objects.h"
#include "utilities.h"

namespace tesmira::wb {

namespace {

// Each filter alternates a description and its patterns, separated by '|', with ';' joining
// patterns of one entry; filters are combined by joining them with '|', as OpenClick does.
const char* const kInputFilter = "Tesmira input files (.tsm)|*.tsm";
const char* const kOutputFilter = "Tesmira output files (.tso)|*.tso";
const char* const kSampleFilter = "Tesmira sample files (.sam)|*.sam";
const char* const kLegacyFilter =
    "Random Variable files (.ran)|*.ran|Formula files (.fml)|*.fml|Dependence files (.220, "
    ".dep)|*.220;*.dep|All DOS Tesmira files |*.ran;*.fml;*.220;*.dep|All files|*.*";
const char* const kModelSaveFilter = "Tesmira model files (.tsm)|*.tsm";

}  // namespace

bool TFrmTesmiraMain::ConfirmDiscardReport(bool ask, bool quitting) {
  const QString ending = quitting ? "quitting the program?" : "discarding it?";
  // The question is put only when asked for and the report has more than two lines, a tag other
  // than Empty and unsaved changes; otherwise the report is cleared at once.
  if (ask && richReport->document()->lineCount() > 2 && richReport->Tag() != TReportTag::Empty &&
      richReport->document()->isModified()) {
    TAnswer a = wb_.Prompt().Ask(TMessageKind::Confirmation,
                                 "Do you wish to save the report before " + ending.toStdString(),
                                 BtnYesNoCancel);
    // Cancel keeps the report and returns false, so the caller stops.
    if (a == TAnswer::Cancel) return false;
    if (a == TAnswer::Yes) {
      // panel_ is set to Report for the call so that SaveAsClick picks the report as its target,
      // then restored.
      const TPanel keep = panel_;
      panel_ = TPanel::Report;
      SaveAsClick();
      panel_ = keep;
      // A Save As that was cancelled or failed leaves the report modified, and the caller is
      // stopped as if Cancel had been chosen.
      if (richReport->document()->isModified()) return false;
    }
  }
  // Reached after No, after a successful save or when nothing needed asking: the report is always
  // discarded here.
  richReport->Clear();
  return true;
}

bool TFrmTesmiraMain::NewClick() {
  // False when the report is kept or the core declines the new model; true only once the new model
  // is reset and the Variables panel shows.
  if (!ConfirmDiscardReport(true, false)) return false;
  if (!NewModelAfterPrompt(wb_)) return false;
  wb_.FileOpen = true;
  ResetAfterLoad(false, true);
  ChangePanel(TPanel::Variables);
  return true;
}

void TFrmTesmiraMain::NewModelOfType(TModelKind kind) {
  if (NewClick()) SetModelClick(kind);
}

void TFrmTesmiraMain::SetModelClick(TModelKind kind) {
  // The Formula kind maps to header type 2 and every other kind to 3; an unchanged type returns
  // before any view update.
  const int type = kind == TModelKind::Formula ? 2 : 3;
  if (type == GetHeaderModelType()) return;
  SetHeaderModelType(type);
  UpdateView(ViewAfterModelType);
}

void TFrmTesmiraMain::ResetAfterLoad(bool loaded, bool isNew) {
  ClearUserDefinedQuantiles();
  wb_.ReportAvailable = false;
  // Link resolution, the graph reset and clearing the undo history happen only for a loaded or a
  // new model; the other steps run on every call.
  if (loaded || isNew) {
    ResolveLinkedDistributionFiles(wb_);
    ResetGraphAfterLoad(loaded);
    wb_.Undo.ClearHistory();
  }
  DependencePanel()->ResetAfterLoad();
  UpdateView(ViewAfterLoad);
  EditMenuClick();
}

bool TFrmTesmiraMain::AddToMRU(const std::string& name) {
  // When AddToRecentFiles declines the name, the MRU actions are not refreshed and false is
  // returned, which callers pass on as ResetAfterLoad's loaded flag.
  if (!AddToRecentFiles(settings_.Mru, name)) return false;
  RefreshMRUActions();
  return true;
}

void TFrmTesmiraMain::OpenClick() {
  if (!ConfirmDiscardReport(true, false)) return;
  TOpenDialog dialog;
  dialog.Options.Title = "Open";
  dialog.Options.Filter = std::string(kInputFilter) + "|" + kOutputFilter + "|" + kSampleFilter;
  std::string loaded;
  bool replaced = false;
  LoadModelFiles(wb_, dialog, LoadOpen, loaded, &replaced);
  // A file that loaded is reset with the MRU result; a load that lost the old model without
  // loading a new one resets to a clean new model.
  if (!loaded.empty())
    ResetAfterLoad(AddToMRU(loaded), false);
  else if (replaced)
    ResetAfterLoad(false, true);  // the old model is gone: start clean
}

std::string TFrmTesmiraMain::LoadGivenFile(const std::string& fileName) {
  TOpenDialog dialog;
  // The file list is filled in before the call, and LoadListed is passed instead of LoadOpen, so
  // no title or filter is set.
  dialog.Files = {fileName};
  std::string loaded;
  bool replaced = false;
  LoadModelFiles(wb_, dialog, LoadListed, loaded, &replaced);
  // Only the case where the old model is gone is handled here; a successful load is left to the
  // caller.
  if (loaded.empty() && replaced) ResetAfterLoad(false, true);
  return loaded;
}

void TFrmTesmiraMain::OpenGivenFile(const std::string& fileName) {
  const std::string loaded = LoadGivenFile(fileName);
  if (!loaded.empty()) ResetAfterLoad(AddToMRU(loaded), false);
}

void TFrmTesmiraMain::MRUClick(int entry) {
  if (!ConfirmDiscardReport(true, false)) return;
  // entry is taken as an index into settings_.Mru.
  OpenGivenFile(settings_.Mru[entry]);
}

void TFrmTesmiraMain::LinkOrMergeClick(bool link) {
  TOpenDialog dialog;
  dialog.Options.Title = link ? "Link" : "Merge";
  dialog.Options.Filter = kInputFilter;
  // The load is bracketed by SyncSelection(true) and SyncSelection(false), as are the other
  // commands here that change the object lists.
  SyncSelection(true);
  std::string loaded;
  LoadModelFiles(wb_, dialog, link ? LoadLink : LoadMerge, loaded);
  AddToMRU(loaded);
  UpdateSaveButton();
  ClearUserDefinedQuantiles();
  ResolveLinkedDistributionFiles(wb_);
  wb_.ReportAvailable = false;
  UpdateView(ViewModelObjects | ViewGraph | ViewGraphRebuild);
  SyncSelection(false);
  UpdateView(ViewEnsureSelection);
}

bool TFrmTesmiraMain::MarkForWrite(bool extractOnly, bool all) {
  if (!extractOnly) {
    MarkObjectsForSave();
    return true;
  }
  // Selection marks are cleared first, so only rows selected now are extracted.
  Mark_AllTSMObjectsSelected(false);
  const bool takeVar = all || panel_ == TPanel::Variables;
  const bool takeFor = all || panel_ == TPanel::Formulas;
  const std::pair<QTableView*, int> lists[] = {{listVar, ObjRandomVariable}, {listFor, ObjFormula}};
  for (const auto& [view, kind] : lists) {
    // Without all, only the list of the current panel contributes.
    if ((view == listVar && !takeVar) || (view == listFor && !takeFor)) continue;
    for (const QModelIndex& i : view->selectionModel()->selectedRows())
      Mark_TSMObjectSelected(i.row() + 1, kind, true);
  }
  return true;
}

namespace {

// The nodes of the dependence tree's selected items: the marked ones, or
// the current item when none is marked.
std::vector<void*> SelectedTreeNodes(TDependencePanel* panel) {
  std::vector<void*> nodes;
  // A missing panel or items without a node give fewer nodes, possibly none.
  if (!panel) return nodes;
  TDepTreeAdapter& tree = panel->Tree();
  std::vector<TTreeItem> items = tree.MarkedItems();
  if (items.empty() && tree.Current()) items.push_back(tree.Current());
  for (TTreeItem item : items)
    if (void* node = tree.ItemNode(item)) nodes.push_back(node);
  return nodes;
}

// The linked files (one a line, as the link manager shows them) whose
// objects are selected for an extract.
std::string ExtractedLinkedFiles() {
  std::vector<int> links;
  // Slots are walked from 1 until the core returns no entry.
  for (int slot = 1;; ++slot) {
    const TTsmObjectEntry* e = Get_TSMObjectEntry(slot);
    if (e == nullptr) break;
    // Copied out: the entry is packed, its field not aligned for a reference.
    const int link = e->link;
    // Each positive link of a selected, undeleted entry with a kind is kept once; links 3, 1, 3
    // become 1 and 3 after sorting, each on its own line indented two spaces.
    if (e->state != TsmDeleted && e->kind != 0 && e->selected && link > 0 &&
        std::find(links.begin(), links.end(), link) == links.end())
      links.push_back(link);
  }
  std::sort(links.begin(), links.end());
  std::string names;
  for (int link : links) names += "\n  " + ExtractFileName(MixedTextToUtf8(LinkFile(link).Shown()));
  return names;
}

}  // namespace

void TFrmTesmiraMain::ExtractClick(bool all) {
  // Sources are tried in order and only one is taken: variables, then formulas only when no
  // variables, then the tree only when neither; with all and selections in both lists, only the
  // variables are extracted.
  const bool takeVar = (all || panel_ == TPanel::Variables) && HasSelection(listVar);
  const bool takeFor = !takeVar && (all || panel_ == TPanel::Formulas) && HasSelection(listFor);
  const std::vector<void*> treeNodes = !takeVar && !takeFor && (all || panel_ == TPanel::Dependence)
                                           ? TreeExtractNodes(SelectedTreeNodes(DependencePanel()))
                                           : std::vector<void*>();
  if (!takeVar && !takeFor && treeNodes.empty()) {
    wb_.Prompt().Show(TMessageKind::Plain, "No objects selected, nothing to extract");
    return;
  }
  // Empty formulas are removed before marking, with the selection synced around it because removal
  // shifts the rows.
  if (takeFor) {
    SyncSelection(true);
    if (RemoveEmptyFormulas() > 0) UpdateView(ViewFormulas | ViewKeepSelection);
    SyncSelection(false);
  }
  Mark_AllTSMObjectsSelected(false);
  if (takeVar || takeFor) {
    QTableView* view = takeVar ? listVar : listFor;
    const int kind = takeVar ? ObjRandomVariable : ObjFormula;
    for (const QModelIndex& i : view->selectionModel()->selectedRows())
      Mark_TSMObjectSelected(i.row() + 1, kind, true);
  }
  // treeNodes is empty when a list was used, so only one source is ever marked.
  MarkNodesForExtract(treeNodes);
  UnmarkFreeDependenceNodes();
  // With no current file the base is "model_extract"; otherwise the current name with its
  // extension changed to "_extract", then passed through UniqueFileName with ".tsm", keeping only
  // its file part.
  const std::string base = wb_.CurrentFileName.empty()
                               ? std::string("model_extract")
                               : ChangeFileExt(wb_.CurrentFileName, "_extract");
  TFileDialogOptions options;
  options.Title = "Save As";
  options.Filter = kModelSaveFilter;
  options.InitialName = ExtractFileName(UniqueFileName(ChangeFileExt(base, ""), ".tsm", false));
  options.InitialFolder = ExtractFileFolder(wb_.CurrentFileName);
  // SaveModelAs may replace these while writing the extract; they are put back below.
  const std::string ownName = wb_.CurrentFileName;
  const bool ownModified = wb_.Modified;
  const bool ownDamaged = wb_.CurrentFileDamaged;
  const int ownKind = wb_.CurrentFileKind;
  // Gathered before saving, while the selection marks still describe the extract.
  const std::string linked = ExtractedLinkedFiles();
  // The extract state is set only around the write and returned to 0 whether the write succeeded
  // or not.
  SetExtractState(1);
  const bool written = !SaveModelAs(wb_, true, options).empty();
  SetExtractState(0);
  // An object of a linked file is the file's: the extract links that file
  // as the model does, and holds no copy of it.
  if (written && !linked.empty())
    wb_.Prompt().Show(TMessageKind::Information,
                      "Some of the objects extracted come from linked files; the extract holds "
                      "no copy of them but links their files, as the model does:" +
                          linked);
  // The model keeps its own file, its kind (an imported legacy model stays
  // one) and its unsaved state.
  wb_.CurrentFileName = ownName;
  wb_.Modified = ownModified;
  wb_.CurrentFileDamaged = ownDamaged;
  wb_.CurrentFileKind = ownKind;
  UpdateSaveButton();
}

void TFrmTesmiraMain::ImportDOSClick() {
  TOpenDialog dialog;
  dialog.Options.Title = "Import DOS Tesmira File";
  dialog.Options.Filter = kLegacyFilter;
  std::string loaded;
  LoadModelFiles(wb_, dialog, LoadOpen, loaded);
  // Only a loaded file is added to the MRU and gets a cleared undo history and a reset graph; the
  // caption and objects are refreshed in either case.
  if (!loaded.empty()) {
    AddToMRU(loaded);
    wb_.Undo.ClearHistory();
    ResetGraphAfterLoad(false);
  }
  UpdateView(ViewCaption | ViewModelObjects);
  if (!loaded.empty()) UpdateView(ViewChoosePanel);
}

void TFrmTesmiraMain::ConvertDOSClick() {
  const QString caption = windowTitle();
  setWindowTitle("Converting DOS files...");
  TOpenDialog dialog;
  dialog.Options.Title = "Convert DOS Tesmira File";
  dialog.Options.Filter = kLegacyFilter;
  dialog.Options.MultiSelect = true;
  std::string result;
  // A positive count means files were converted, and a new model is started; otherwise the window
  // title set above is put back.
  if (LoadModelFiles(wb_, dialog, LoadConvert, result) > 0) {
    NewModel(wb_);
    UpdateView(ViewCaption | ViewModelObjects);
  } else {
    setWindowTitle(caption);
  }
}

void TFrmTesmiraMain::SaveClick() {
  // Save writes to the current file without a dialog; a failed formula check stops it before
  // anything is marked.
  if (RemoveEmptyFormulas() > 0) UpdateView(ViewFormulas | ViewKeepSelection);
  if (!CheckFormulaSet(wb_, true, panel_ == TPanel::Formulas)) return;
  MarkForWrite(false, true);
  if (!SaveModelAs(wb_, false).empty()) {
    AddToMRU(wb_.CurrentFileName);
    SetModified(wb_, false);
  }
  UpdateView(ViewCaption);
}

// The office document of the report, copied to where the user chooses; the
// panel then names the copy.

void TFrmTesmiraMain::SaveReportDocumentAs() {
  const QFileInfo document(QString::fromStdString(richReport->Document()));
  // A case-insensitive "odt" suffix selects OpenDocument; every other suffix is treated as rich
  // text.
  const bool odt = document.suffix().compare("odt", Qt::CaseInsensitive) == 0;
  TFileDialogOptions options;
  options.Title = "Save Tesmira Report";
  options.Filter = odt ? "OpenDocument Text (*.odt)|*.odt|All Files|*.*"
                       : "Rich Text Format (*.rtf)|*.rtf|All Files|*.*";
  options.InitialName = document.completeBaseName().toStdString();
  std::string name;
  if (!wb_.Chooser().ChooseSave(options, name)) return;
  name = DocumentFileName(name, odt ? "odt" : "rtf");
  const QString target = QFileInfo(QString::fromStdString(name)).absoluteFilePath();
  // Choosing the document's own file leaves nothing to copy; the report is only marked saved.
  if (target == document.absoluteFilePath()) {
    richReport->document()->setModified(false);
    return;
  }
  if (FileExists(name) && wb_.Prompt().Ask(TMessageKind::Confirmation,
                                           name + " already exists.\nDo you want to replace it?",
                                           BtnYesNo) != TAnswer::Yes)
    return;
  // The copy is written beside its target under a temporary name of its
  // own and renamed over it when complete.
  QFile source(document.absoluteFilePath());
  // A file that cannot be opened yields empty bytes, but its error then stops the write below.
  const QByteArray bytes = source.open(QIODevice::ReadOnly) ? source.readAll() : QByteArray();
  std::string error;
  if (source.error() != QFileDevice::NoError ||
      !common::ReplaceFileContent(target.toStdString(),
                                  {bytes.constData(), static_cast<std::size_t>(bytes.size())},
                                  error)) {
    // The message prefers the text from ReplaceFileContent and falls back to the source file's
    // error.
    if (error.empty() && source.error() != QFileDevice::NoError)
      error = source.errorString().toStdString();
    wb_.Prompt().Show(TMessageKind::Error, "There was a problem writing the file " +
                                               ExtractFileName(name) +
                                               (error.empty() ? "" : ": " + error));
    return;
  }
  richReport->MoveDocument(target.toStdString());
}

void TFrmTesmiraMain::SaveAsClick(bool fromSimulate) {
  // Run > Simulate asks to save the model, whatever the panel shows.
  const TSaveAsTarget target =
      fromSimulate ? TSaveAsTarget::Model
                   : SaveAsTarget(panel_ == TPanel::Report, richReport->Tag(),
                                  !richReport->Document().empty(), wb_.CurrentFileKind);
  // The target chooses one of four paths: a message, a copy of the report document, the report
  // text, or the model.
  if (target == TSaveAsTarget::Nothing) {
    wb_.Prompt().Show(TMessageKind::Information, kNoReportToSave);
    return;
  }
  if (target == TSaveAsTarget::ReportDocument) {
    SaveReportDocumentAs();
    return;
  }
  if (target == TSaveAsTarget::Report) {
    // Every tag other than Rtf is saved as plain text.
    const bool plain = richReport->Tag() != TReportTag::Rtf;
    TFileDialogOptions options;
    options.Title = "Save Tesmira Report";
    options.Filter = plain
                         ? "Tesmira Report (*.rep)|*.rep|Text Document (*.txt)|*.txt|All Files|*.*"
                         : "Rich Text Format (*.rtf)|*.rtf|All Files|*.*";
    options.InitialName = ChangeFileExt(ExtractFileName(wb_.CurrentFileName), "");
    std::string name;
    if (!wb_.Chooser().ChooseSave(options, name)) return;
    // A plain-text report keeps ".txt"; another document's extension
    // ("r.docx", "r.rtf") would claim a format the text is not in.
    name = plain ? DocumentFileName(name, "rep", {"txt"}) : DocumentFileName(name, "rtf");
    if (FileExists(name) && wb_.Prompt().Ask(TMessageKind::Confirmation,
                                             name + " already exists.\nDo you want to replace it?",
                                             BtnYesNo) != TAnswer::Yes)
      return;
    // A report that was not written stays modified, so that discarding it
    // still asks.
    std::string error;
    if (!richReport->SaveAs(name, error))
      wb_.Prompt().Show(TMessageKind::Error, "There was a problem writing the file " +
                                                 ExtractFileName(name) +
                                                 (error.empty() ? "" : ": " + error));
    return;
  }
  // From here the model is saved as Save does, but through a dialog starting at the current file's
  // name and folder.
  if (RemoveEmptyFormulas() > 0) UpdateView(ViewFormulas | ViewKeepSelection);
  if (!CheckFormulaSet(wb_, true, panel_ == TPanel::Formulas)) return;
  MarkForWrite(false, true);
  TFileDialogOptions options;
  options.Title = "Save As";
  options.Filter = kModelSaveFilter;
  options.InitialName = ChangeFileExt(ExtractFileName(wb_.CurrentFileName), "");
  options.InitialFolder = ExtractFileFolder(wb_.CurrentFileName);
  const std::string saved = SaveModelAs(wb_, true, options);
  if (!saved.empty()) {
    AddToMRU(saved);
    SetModified(wb_, false);
  }
  UpdateView(ViewCaption);
}

void TFrmTesmiraMain::ToolSaveClick() {
  // The menu's enabling is recomputed first, so the button follows the same rules; Save is
  // preferred, and with both items disabled nothing happens.
  FileMenuClick();
  if (mitSave->isEnabled())
    SaveClick();
  else if (mitSaveAs->isEnabled())
    SaveAsClick();
}

void TFrmTesmiraMain::MergeSelectedClick() {
  SyncSelection(true);
  QTableView* list = CurrentList();
  if (!list || !HasSelection(list)) {
    wb_.Prompt().Show(TMessageKind::Information, "No objects selected, nothing to merge.");
    return;
  }
  // Any list other than listVar is taken as the formula list.
  const int kind = list == listVar ? ObjRandomVariable : ObjFormula;
  std::vector<int> rows;
  // Rows are passed 0-based here, without the +1 that marking uses.
  for (const QModelIndex& i : list->selectionModel()->selectedRows()) rows.push_back(i.row());
  if (MergeLinkedRows(wb_, kind, rows) > 0) {
    SetModified(wb_, true);
  } else {
    wb_.Prompt().Show(TMessageKind::Information,
                      "None of the objects selected is an external one, nothing to merge");
  }
  UpdateView(ViewModelObjects);
  SyncSelection(false);
  wb_.ReportAvailable = false;
}

void TFrmTesmiraMain::MergeAllClick() {
  SyncSelection(true);
  RelativizeAllDistributionFiles(wb_);
  // Only when something was merged are dead links dropped and the model marked modified.
  if (Merge_LinkedObjects(0, 0) > 0) {
    DropDeadLinks(wb_, [] { ScanDeadLinks(); });
    SetModified(wb_, true);
  } else {
    wb_.Prompt().Show(TMessageKind::Plain,
                      "None of the model`s objects is an external one, nothing to merge");
  }
  UpdateView(ViewModelObjects);
  SyncSelection(false);
  wb_.ReportAvailable = false;
}

void TFrmTesmiraMain::ManageLinksClick() {
  // Without a link manager nothing happens; otherwise each call toggles it, refilling the list
  // before every show.
  if (!link_) return;
  if (link_->isVisible()) {
    link_->hide();
  } else {
    link_->FillLinkList();
    link_->show();
  }
}

void TFrmTesmiraMain::FileMenuClick() {
  // The active edit is committed first, so every check below sees it.
  CommitActiveEdit();
  const bool open = wb_.FileOpen;
  const bool input = InputKind(wb_.CurrentFileKind);
  const bool report = panel_ == TPanel::Report;
  const bool links = GetLinkedFilesNumber() > 0;
  mitModelType->setEnabled(open);
  mitSave->setEnabled(SaveCommandEnabled());
  // Save As needs an open model of an input kind, or an output file whose report is not empty.
  mitSaveAs->setEnabled(open && (input || (wb_.CurrentFileKind == FileKindOutputFile &&
                                           richReport->Tag() != TReportTag::Empty)));
  const bool treeSelection = TreeSelectionExtractable(SelectedTreeNodes(DependencePanel()));
  const bool anySelection = HasSelection(listVar) || HasSelection(listFor) || treeSelection;
  // Extract All needs a selection in any source; Extract needs one on the current panel, the tree
  // counting on the Dependence panel.
  mitExtractAll->setEnabled(open && anySelection && input && !report);
  QTableView* list = CurrentList();
  mitExtract->setEnabled(
      open && input && (panel_ == TPanel::Dependence ? treeSelection : list && HasSelection(list)));
  mitExtract->setText(panel_ == TPanel::Formulas ? "Extract Selected Formula/UDF To A File..."
                      : panel_ == TPanel::Dependence
                          ? "Extract Selected Dependence Tree To A File..."
                          : "Extract Selected Random Variables To A File...");
  // Both merge items also need at least one linked file.
  mitMergeSel->setEnabled(open && list && HasSelection(list) && links && input);
  mitMergeAll->setEnabled(open && links && input);
  mitLink->setEnabled(open && input && !report);
  mitManageLinks->setEnabled(open && input && !report);
  mitMerge->setEnabled(input && !report);
  UpdatePrintItem();
  UpdateSaveButton();
}

void TFrmTesmiraMain::UpdatePrintItem() {
  // The print action is looked up by object name, so a missing one is skipped.
  if (auto* print = findChild<QAction*>("mitFilePrint"))
    print->setEnabled(panel_ == TPanel::Report);
}

void TFrmTesmiraMain::UpdateSaveButton() {
  // The button follows SaveButtonEnabled, which also weighs the report tag, while Ctrl+S follows
  // SaveCommandEnabled.
  toolSave->setEnabled(SaveButtonEnabled(wb_.FileOpen, wb_.CurrentFileKind, wb_.Modified,
                                         !wb_.CurrentFileName.empty(), richReport->Tag()));
  // Ctrl+S works after every change, not only once the File menu was opened.
  if (mitSave) mitSave->setEnabled(SaveCommandEnabled());
}

bool TFrmTesmiraMain::SaveCommandEnabled() const {
  // An unnamed new model has no current file, so Save stays disabled and ToolSaveClick falls back
  // to Save As.
  return wb_.FileOpen && wb_.Modified && !wb_.CurrentFileName.empty() &&
         InputKind(wb_.CurrentFileKind);
}

void TFrmTesmiraMain::ExitClick() { close(); }

}  // namespace tesmira::wb
