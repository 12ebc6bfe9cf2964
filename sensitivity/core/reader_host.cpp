/*
 * Decides which of a file's variables a reader loads, and builds the renumbered copies the reader
 * keeps.
 */
#include "reader_host.h"

#include <algorithm>

namespace tesvane {

std::vector<int32_t> SelectedPositions(const TVariableSelector& select, const TRandVarList& all,
                                       const std::string& fileName) {
  if (select) return select(all, fileName);
  std::vector<int32_t> first;
  // Without a selector the positions run from 0 up to the smaller of MaxImportVariables and the
  // list's count, so an empty list gives none.
  for (int32_t i = 0; i < std::min(MaxImportVariables, all.Count()); ++i) first.push_back(i);
  return first;
}

TRandVarList CopySelectedVariables(const TRandVarList& all, const std::vector<int32_t>& selected) {
  TRandVarList out;
  for (size_t k = 0; k < selected.size(); ++k) {
    auto v = std::make_shared<TRandomVariable>(all[selected[k]]);
    v->Id = static_cast<int32_t>(k);
    out.Add(std::move(v));
  }
  return out;
}

}  // namespace tesvane
