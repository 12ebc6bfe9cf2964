#include "link_commands.h"

#include <algorithm>
#include <filesystem>

#include "dependence_tree.h"
#include "file_commands.h"
#include "ini_file.h"
#include "model_helpers.h"
#include "tesmira/files.h"
#include "tesmira/model.h"
#include "tesmira/model_files.h"
#include "tesmira/objects.h"
#include "tesmira/structures.h"
#include "utilities.h"
#include "workbench.h"

namespace tesmira::wb {

TWindowPlace ReadLinkWindowPlace(const common::TIniFile& ini, int screenWidth, int screenHeight) {
  TWindowPlace p;
  p.Top = std::clamp(ini.ReadInteger("LinkWindow", "Top", -1), -1, screenHeight - 100);
  p.Left = std::clamp(ini.ReadInteger("LinkWindow", "Left", -1), -1, screenWidth - 100);
  if (p.Top == -1 || p.Left == -1) return {};
  p.Width = std::clamp(ini.ReadInteger("LinkWindow", "Width", -1), 50, 10000);
  p.Height = std::clamp(ini.ReadInteger("LinkWindow", "Height", -1), 50, 10000);
  return p;
}

namespace {

// Unlinks; on a failure asks whether to go on (false: stop).
bool UnlinkOrAsk(TWorkbench& wb, int index) {
  if (UnlinkTSMFile(index) >= 0) return true;
  return wb.Prompt().Ask(TMessageKind::Warning,
                         "There was a problem unlinking \"" +
                             ExtractFileName(LinkedFileName(index)) +
                             "\" Continue with other files?",
                         BtnYesNo) == TAnswer::Yes;
}

// The folder the relink dialog opens in: the file's the link reads, else
// the stored name's when that folder is there, else the model's.
std::string RelinkFolder(const TWorkbench& wb, const TLinkFile& link) {
  if (!link.Path.empty()) return ExtractFileFolder(link.Path);
  const std::string stored = ExtractFileFolder(link.Stored);
  std::error_code ec;
  if (!stored.empty() && std::filesystem::is_directory(stored, ec)) return stored;
  return ExtractFileFolder(wb.CurrentFileName);
}

}  // namespace

bool RelinkFile(TWorkbench& wb, int index) {
  const TLinkFile old = LinkFile(index);
  const std::string& oldName = old.Stored;
  TOpenDialog dialog;
  dialog.Options.Title = "Link";
  dialog.Options.Filter = "Tesmira input files (.tsm)|*.tsm";
  dialog.Options.InitialName = ExtractFileName(old.Shown());
  dialog.Options.InitialFolder = RelinkFolder(wb, old);
  if (!wb.Chooser().ChooseOpen(dialog.Options, dialog.Files) || dialog.Files.empty()) return false;
  dialog.Chosen = true;
  dialog.Files.resize(1);
  // A file that cannot be linked leaves the link as it is: once unlinked, a
  // file that is gone could not be linked again.
  if (const std::string why = LinkRefusal(wb, dialog.Files.front(), index); !why.empty()) {
    wb.Prompt().Show(TMessageKind::Warning,
                     why + "\nThe link to " + ExtractFileName(oldName) + " is kept.");
    return false;
  }
  // The new file takes the old one's place among the links: the links
  // after it are read again after it, as opening the saved model reads them,
  // so that a name two files share comes from the same file in the window
  // and in the model opened again. A link whose file is gone brings no
  // objects: it keeps its entry and the others go round it.
  const TLinksAside later = SetLinksAside(index + 1);
  if (UnlinkTSMFile(index) < 0) {
    wb.Prompt().Show(TMessageKind::Warning, "There was a problem when unlinking " + oldName);
    ReadLinksAgain(later);
    return false;
  }
  // The old file's objects are gone before the new file is read, so that a
  // file holding the same names (a copy elsewhere) brings all of its own.
  std::string linked;
  if (LoadModelFiles(wb, dialog, LoadLink, linked) == 0 && !oldName.empty())
    LoadTSMFile(oldName.c_str(), TsmLink);
  ReadLinksAgain(later);
  Update_TSMObjects(ObjDependenceNode);
  return true;
}

void MergeLinks(TWorkbench& wb, std::vector<int> indexes) {
  std::sort(indexes.begin(), indexes.end());
  for (auto it = indexes.rbegin(); it != indexes.rend(); ++it) {
    const int k = *it;
    for (int kind : {static_cast<int>(ObjRandomVariable), 0}) {
      const int count = Get_TSMObjectsNumber(kind);
      for (int i = count; i >= 1; --i) {
        if (IsLinkedTSMObject(i, kind) != k) continue;
        if (kind == ObjRandomVariable) RelativizeDistributionFile(wb, i);
        Merge_LinkedObjects(i, kind);
      }
    }
    if (!UnlinkOrAsk(wb, k)) break;
  }
}

namespace {

// Makes the dependence structure of a node the model's own: every node
// whose root is the node's root.
int MergeStructureOf(TWorkbench& wb, void* node) {
  void* root = node;
  Process_dep_node(node, &root, nullptr, DepNodeRoot);
  if (root == nullptr) root = node;
  int merged = 0;
  for (int k = 1; k <= Get_TSMObjectsNumber(ObjDependenceNode); ++k) {
    void* q = Get_TSMObject(k, ObjDependenceNode);
    void* top = q;
    Process_dep_node(q, &top, nullptr, DepNodeRoot);
    if ((q != root && top != root) || IsLinkedTSMObject(k, ObjDependenceNode) <= 0) continue;
    if (Merge_LinkedObjects(k, ObjDependenceNode) > 0) ++merged;
    // The member's variable too: a structure of the model's own holds the
    // model's own variables, as a merged file's does.
    const int v = Variable_exists(NodeObjectName(q).c_str());
    if (v <= 0 || IsLinkedTSMObject(v, ObjRandomVariable) <= 0) continue;
    RelativizeDistributionFile(wb, v);
    if (Merge_LinkedObjects(v, ObjRandomVariable) > 0) ++merged;
  }
  return merged;
}

}  // namespace

int MergeLinkedRows(TWorkbench& wb, int kind, const std::vector<int>& rows) {
  // Names first: a merge does not move the rows, but the names say which
  // nodes to take along.
  std::vector<std::string> variables;
  int merged = 0;
  for (int row : rows) {
    const int n = row + 1;
    if (IsLinkedTSMObject(n, kind) <= 0) continue;
    if (kind == ObjRandomVariable) {
      RelativizeDistributionFile(wb, n);
      char name[256] = {};
      Get_TSMObjectName(kind, Get_TSMObject(n, kind), name);
      variables.push_back(name);
    }
    if (Merge_LinkedObjects(n, kind) > 0) ++merged;
  }
  for (const std::string& name : variables)
    if (void* node = Fetch_dep_node(0, name.c_str())) MergeStructureOf(wb, node);
  if (merged == 0) return 0;
  DropDeadLinks(wb, [] { ScanDeadLinks(); });
  // The files still hold what was merged: read again, they bring their
  // copies hidden behind the model's own, as opening the saved model does,
  // so that deleting or renaming a merged object lets the copy in at once.
  if (GetLinkedFilesNumber() > 0) {
    WithLinksAside(1, [] { return true; });
    Update_TSMObjects(ObjDependenceNode);
  }
  return merged;
}

void RemoveLinks(TWorkbench& wb, std::vector<int> indexes) {
  std::sort(indexes.begin(), indexes.end());
  const int before = GetLinkedFilesNumber();
  const bool hadCurrent = LiveDependenceNode(GetCurrentDependenceStructureRoot());
  for (auto it = indexes.rbegin(); it != indexes.rend(); ++it)
    if (!UnlinkOrAsk(wb, *it)) break;
  if (indexes.empty() || GetLinkedFilesNumber() == before) return;
  // A later link whose objects the removed one's names refused brings them
  // now, as when the model is opened: the links after the first removed one
  // are read again in their order.
  if (LinksRefusedNames()) WithLinksAside(std::max(indexes.front(), 1), [] { return true; });
  // A tree's node the removed file's variable left without a variable or a
  // child goes, as Open leaves it out.
  Update_TSMObjects(ObjDependenceNode);
  // A current structure that went with the file leaves the model's first
  // structure current, as Open does (none when none is left).
  if (hadCurrent && !LiveDependenceNode(GetCurrentDependenceStructureRoot()))
    MakeFirstStructureCurrent();
}

}  // namespace tesmira::wb
