// The link manager's commands: its place, changing a link's file, merging
// and removing links.
#pragma once

#include <vector>

#include "linked_names.h"

namespace common {
class TIniFile;
}

namespace tesmira::wb {

// The link manager's place from its settings section "LinkWindow": Top and
// Left clamped to [-1, screen - 100]; Width and Height (clamped to
// [50, 10000]) only when neither is -1, else all four are -1 (keep the
// designed place).
struct TWindowPlace {
  int Top = -1, Left = -1, Width = -1, Height = -1;
};
TWindowPlace ReadLinkWindowPlace(const common::TIniFile& ini, int screenWidth, int screenHeight);

// Gives link index (1-based) another file: asks for it, unlinks the old file
// and links the new one as the Link command does, in the old one's place:
// the links after it are read again after it, as a model opened again reads
// them (a link whose file is gone brings nothing and stays as it is). A
// failed link links the old file again. False when nothing changed: the
// choice was cancelled, or the old file could not be unlinked (with a
// message).
bool RelinkFile(TWorkbench& wb, int index);

// Merges the objects of the given links (1-based) into the model, the last
// first (variables first, their distribution files made relative), then
// unlinks each; a failed unlink asks whether to go on.
void MergeLinks(TWorkbench& wb, std::vector<int> indexes);
// Unlinks the given links, the last first, asking on a failure.
void RemoveLinks(TWorkbench& wb, std::vector<int> indexes);
// Merges the linked objects of rows (0-based) of a list's kind into the
// model: a variable's file name made relative, the variable with its
// dependence node and the structure the node belongs to, every node and
// member variable of it (a structure is written whole or not at all, with
// the model's own variables). Then the links no object comes from any more
// are removed and named in a message. The number of objects merged.
int MergeLinkedRows(TWorkbench& wb, int kind, const std::vector<int>& rows);

}  // namespace tesmira::wb
