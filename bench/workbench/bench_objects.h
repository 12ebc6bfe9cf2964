// Objects the workbench's benchmarks put into the engine's model.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "tesmira/model.h"
#include "tesmira/model_files.h"
#include "tesmira/short_string.h"

namespace bench {

// A variable of that name and distribution (a standard normal by default,
// or a constant of value 1).
inline void AddVariable(const std::string& name, int type = DistNormal) {
  TExtendedRandomVariable rv;
  std::memset(&rv, 0, sizeof rv);
  tesmira::SetShortString(rv.distribution.name, name);
  rv.distribution.distType = static_cast<uint8_t>(type);
  if (type == DistConstant)
    rv.distribution.u.params[0] = 1.0;
  else
    rv.distribution.u.params[1] = 1.0;
  Create_TSMObject(ObjRandomVariable, &rv);
}

inline void AddFormula(const std::string& name, const std::string& text) {
  TUdf u;
  std::memset(&u, 0, sizeof u);
  tesmira::SetShortString(u.name, name);
  tesmira::SetShortString(u.text, text);
  Create_TSMObject(ObjFormula, &u);
}

}  // namespace bench
