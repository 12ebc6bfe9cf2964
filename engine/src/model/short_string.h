// Short strings (tesmira/short_string.h) and the engine's compare of names.
#pragma once

#include <string_view>

#include "ascii_text.h"
#include "tesmira/short_string.h"

namespace tesmira {

// Names are compared without regard to case, on at most their first 32 characters.
inline bool SameName(std::string_view a, std::string_view b) {
  return common::SameNameAscii(NameOf(a), NameOf(b));
}

}  // namespace tesmira
