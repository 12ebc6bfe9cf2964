// The links read again and the names the model frees: the linked files'
// objects those names hid, what the list edits, the undo items and the file
// commands ask of the links.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace tesmira::wb {

class TWorkbench;

// A link's file name as stored (index 1-based).
std::string LinkedFileName(int index);

// The links from one on set aside: the names to link again, in their
// order, and the links whose files are missing or cannot be read with their
// places. Such a file brings no objects, and unlinked it could not be linked
// again: it keeps its entry, and its place once the others are back. The
// current structure's root goes by name: a linked root is read again as a
// new node, and the structure the dependence panel shows stays current.
struct TLinksAside {
  int First = 1;
  std::vector<std::string> Files;
  std::vector<std::pair<std::string, int>> Kept;
  std::string CurrentRoot;
};
TLinksAside SetLinksAside(int first);

// Reads the files set aside again and puts the kept links back in place.
void ReadLinksAgain(const TLinksAside& aside);

// Runs scan (which removes the links no object comes from any more, as a
// merge does) and names the links it removed in a message.
void DropDeadLinks(TWorkbench& wb, const std::function<void()>& scan);

// Runs change with the links from link `first` (1-based) on set aside:
// unlinked before it and read again after it in their order, as opening the
// saved model reads them (a link whose file is gone brings nothing and
// stays). change's result.
bool WithLinksAside(int first, const std::function<bool()>& change);
// Whether a linked file's object was refused when the file was read, its
// name held by the model or by an earlier link.
bool LinksRefusedNames();
// A name the model freed (a rename, a delete) may have hidden such an
// object: the links are read again, so that it comes in at once as Open
// brings it. True when they were read (the views are updated).
bool ShowHiddenLinkedObjects(TWorkbench& wb);
// Whether a variable or formula of a linked file has the name (letter case
// aside).
bool LinkedObjectHolds(const std::string& name);

}  // namespace tesmira::wb
