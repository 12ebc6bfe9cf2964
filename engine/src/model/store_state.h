// Module state of the model store (private to engine/src/model).
#pragma once

#include <array>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/store.h"

namespace tesmira::detail {

struct StoreState {
  TModelRecord* model = nullptr;
  bool design2 = true;
  int resolution = 100;
  int mergeOffset = 0;
  int currentDepType = 0;
  void* currentRoot = nullptr;
  // Structure scan.
  int scanPos = 0;
  void* scanSavedRoot = nullptr;
  bool scanHasSaved = false;
  bool scanYielded = false;
  // Flags of the structures and the vine code.
  bool exposedVines = false;
  bool oldDiagonalBand = false;
  bool v1MatrixMode = false;
  // Saved alternative structure: with design 2 the node table
  // itself; with design 1 a table of copies (1-based).
  bool savedExists = false;
  // The copula rule the matrix conversions since the save wrote their
  // canonical vines by (-1: none solved for a copula of its own).
  int savedVinesSolvedBy = -1;
  std::vector<TDepNodeV1*> savedV1;
  // With design 2 the links of every node at the save: a slot's place
  // depends on the node's child count, so the saved values come back only
  // together with the layout they were stored in. Nodes are held as their
  // records (and the node's name), not as table positions, so that links go
  // back only to the nodes they were saved for, whatever was added or
  // deleted since.
  struct SavedLinks {
    const void* node = nullptr;
    std::string name;
    const void* parent = nullptr;
    int16_t childCount = 0;
    std::array<const void*, MaxChildren> children{};
  };
  std::vector<SavedLinks> savedLinksV2;
  // Side table of run-time quantiles.
  std::unordered_map<const TExtendedRandomVariable*, double*> quantiles;
  std::vector<ModelHook> initHooks;
  std::vector<ModelHook> releaseHooks;
};

StoreState& State();

// Frees node records, the record memory functions used throughout.
void* AllocRecord(std::size_t size);
void FreeRecord(void* p);

}  // namespace tesmira::detail
