/*
 * Sets the links from an index on aside and reads them back, so that linked objects come in the
 * order opening the saved model reads them. SetLinksAside unlinks the present links and records
 * their names, the links with missing or unreadable files and their places, and the current
 * structure's root by name. ReadLinksAgain must be given that record afterwards, and
 * WithLinksAside wraps a change between the two. DropDeadLinks and LinksRefusedNames report on the
 * links after merges and removals, and ShowHiddenLinkedObjects re-reads all links when a name was
 * refused.
 */
#include "linked_names.h"

#include <algorithm>

#include "cp437.h"
#include "dependence_tree.h"
#include "model_helpers.h"
#include "tesmira/files.h"
#include "tesmira/model.h"
#include "tesmira/model_files.h"
#include "tesmira/objects.h"
#include "tesmira/structures.h"
#include "utilities.h"
#include "workbench.h"

namespace tesmira::wb {

std::string LinkedFileName(int index) {
  // The zero-filled buffer keeps the result an empty, terminated string if GetLinkedFile writes
  // nothing.
  char name[1024] = {};
  GetLinkedFile(index, 0, name);
  return name;
}

TLinksAside SetLinksAside(int first) {
  TLinksAside aside;
  aside.First = first;
  // Only a live root is remembered, and by name, since a root read again from a file is a new
  // node.
  if (void* root = GetCurrentDependenceStructureRoot(); LiveDependenceNode(root))
    aside.CurrentRoot = NodeObjectName(root);
  std::vector<int> present;
  // Nothing is unlinked inside this loop, so the indexes gathered in present stay those of the
  // links as they were.
  for (int n = first; n <= GetLinkedFilesNumber(); ++n) {
    const TLinkFile file = LinkFile(n);
    if (file.State == TsmLinkPresent) {
      aside.Files.push_back(file.Stored);
      present.push_back(n);
    } else {
      aside.Kept.emplace_back(file.Stored, n);
    }
  }
  // Unlinking from the highest index down keeps each lower index in present pointing at the same
  // link. Kept links are never unlinked.
  for (auto it = present.rbegin(); it != present.rend(); ++it) UnlinkTSMFile(*it);
  return aside;
}

// Reads the files set aside again and puts the kept links back in place.
// The kept links stand in their order from the first link set aside, the
// files read again after them: each goes to its place from the last one
// back, so that no move pushes a link already in place.
void ReadLinksAgain(const TLinksAside& aside) {
  for (const std::string& name : aside.Files) LoadTSMFile(name.c_str(), TsmLink);
  for (std::size_t k = aside.Kept.size(); k-- > 0;) {
    const auto& [name, place] = aside.Kept[k];
    // Once the present links are gone, the k-th kept link stands at First + k. If another name is
    // there, it is searched for by name, and a name no longer linked is skipped.
    int at = aside.First + static_cast<int>(k);
    if (LinkedFileName(at) != name) {
      at = 0;
      for (int n = 1; n <= GetLinkedFilesNumber() && at == 0; ++n)
        if (LinkedFileName(n) == name) at = n;
    }
    // The place is capped at the current count; for example, place 5 among 4 links moves the link
    // to 4.
    if (at > 0) MoveLinkedFile(at, std::min(place, GetLinkedFilesNumber()));
  }
  // The remembered root is restored only when the reads left no live current root and a node of
  // that name exists.
  if (aside.CurrentRoot.empty() || LiveDependenceNode(GetCurrentDependenceStructureRoot())) return;
  if (void* node = Fetch_dep_node(0, aside.CurrentRoot.c_str()))
    SetCurrentDependenceStructureRoot(node, nullptr);
}

namespace {

// The links' names, in their order.
std::vector<std::string> LinkNames() {
  std::vector<std::string> names;
  for (int n = 1; n <= GetLinkedFilesNumber(); ++n) names.push_back(LinkedFileName(n));
  return names;
}

}  // namespace

void DropDeadLinks(TWorkbench& wb, const std::function<void()>& scan) {
  std::vector<TLinkFile> before;
  // Whole entries are taken before scan so that a removed link can still be named with its state.
  // After scan, only the stored names are compared.
  for (int n = 1; n <= GetLinkedFilesNumber(); ++n) before.push_back(LinkFile(n));
  scan();
  const std::vector<std::string> after = LinkNames();
  std::string gone;
  for (const TLinkFile& link : before)
    if (std::find(after.begin(), after.end(), link.Stored) == after.end())
      gone += "\n  " + ExtractFileName(MixedTextToUtf8(link.Shown())) +
              (link.State == TsmLinkMissing      ? " (its file is missing)"
               : link.State == TsmLinkUnreadable ? " (its file cannot be read)"
                                                 : "");
  if (!gone.empty())
    wb.Prompt().Show(TMessageKind::Information,
                     "No object of the model comes from these linked files any more; their "
                     "links were removed:" +
                         gone);
}

bool WithLinksAside(int first, const std::function<bool()>& change) {
  const TLinksAside links = SetLinksAside(std::max(first, 1));
  const bool changed = change();
  ReadLinksAgain(links);
  return changed;
}

bool LinksRefusedNames() {
  // Walks the object entries slot by slot until a null entry. Any linked entry with a nonzero
  // duplicate mark answers true.
  for (int slot = 1;; ++slot) {
    const TTsmObjectEntry* e = Get_TSMObjectEntry(slot);
    if (e == nullptr) return false;
    if (e->link > 0 && e->duplicate != 0) return true;
  }
}

bool ShowHiddenLinkedObjects(TWorkbench& wb) {
  if (!LinksRefusedNames()) return false;
  // All links are re-read from the first, so objects refused for a name the model has since freed
  // can come in.
  WithLinksAside(1, [] { return true; });
  wb.Ui().UpdateView(ViewVariables | ViewFormulas | ViewDependence | ViewGraph | ViewGraphRebuild);
  return true;
}

bool LinkedObjectHolds(const std::string& name) {
  if (GetLinkedFilesNumber() == 0 || name.empty()) return false;
  void* object = Fetch_extended_random_variable(0, name.c_str());
  int kind = ObjRandomVariable;
  // A variable of the name wins; a formula is looked for only when no variable has the name.
  if (object == nullptr) {
    object = Fetch_UDF(0, name.c_str());
    kind = ObjFormula;
  }
  const int n = object ? Get_TSMObjectIndex(object, kind) : 0;
  return n > 0 && IsLinkedTSMObject(n, kind) > 0;
}

}  // namespace tesmira::wb
