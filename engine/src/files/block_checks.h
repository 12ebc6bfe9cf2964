// The checks a data block of a model or output file passes before the store
// takes it: the values its record needs are in their ranges. A block that
// fails is one of the objects the load could not read.
#pragma once

#include <cstdint>

namespace tesmira {

// The block of the kind (1, 6, 7, 16 and 8..14), `size` bytes that the
// container's size test already accepted.
bool ValidBlock(int kind, const char* block, int32_t size);

}  // namespace tesmira
