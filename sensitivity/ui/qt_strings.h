// The windows' conversions between the core's UTF-8 texts and Qt's strings.
#pragma once

#include <QString>
#include <string>

namespace tesvane {

inline QString Q(const std::string& utf8) { return QString::fromStdString(utf8); }
inline std::string S(const QString& text) { return text.toStdString(); }

}  // namespace tesvane
