// The windows' one conversion of the core's UTF-8 texts into Qt's strings.
#pragma once

#include <QString>
#include <string>

namespace tesmira::wb {

inline QString Q(const std::string& utf8) { return QString::fromStdString(utf8); }

}  // namespace tesmira::wb
