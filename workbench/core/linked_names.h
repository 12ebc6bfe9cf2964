// Names the model frees and the linked files' objects they hid: what the
// list edits and the undo items ask of the links (the links' code lives
// with the main view, main_view.cpp).
#pragma once

#include <functional>
#include <string>

namespace tesmira::wb {

class TWorkbench;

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
