// Where a text may be cut: never inside a character as a reader sees it.
// What the elisions and the name cuts count in.
#pragma once

#include <QtCore/QString>
#include <vector>

namespace common {

// The positions where a text may be cut: between two characters as a
// reader sees them (a surrogate pair, a letter and its combining marks
// stay together), from 0 to the text's length.
std::vector<qsizetype> CutPositions(const QString& text);

}  // namespace common
