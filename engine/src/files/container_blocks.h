// The data blocks of the model and output file container: which entries a
// write stores, with their data, and the reading of a file's blocks into the
// store.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tesmira/model_files.h"

namespace tesmira {

struct PlannedEntry {
  int slot;
  TTsmObjectEntry entry;
  const void* data;                   // kinds other than 9 and 13
  std::vector<unsigned char> record;  // a node's record as the file holds it
};

// Which entries are written, with their data. Node entries are put in the
// order of the node table, and their records name parent and children by
// their places among the nodes written.
std::vector<PlannedEntry> PlanEntries();

// Reads the data blocks of slots first..last into the store: a file of
// moderate size in one read, a larger one block by block. Blocks that cannot
// be loaded are noted among the unread objects (a refused duplicate and the
// variables beyond the store's limit are not: they have messages of their own).
int LoadBlocks(int fd, int first, int last, int64_t fileLength);

// The result blocks that a load could not read are not kept as blank ones:
// a report shows no value where the file holds none.
void ForgetUnreadResults(std::size_t unreadBefore);

}  // namespace tesmira
