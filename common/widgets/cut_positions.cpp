/*
 * Lists the grapheme boundaries of a text, from 0 to its length, so that callers cut only between
 * whole characters as a reader sees them.
 */
#include "cut_positions.h"

#include <QtCore/QTextBoundaryFinder>

namespace common {

std::vector<qsizetype> CutPositions(const QString& text) {
  std::vector<qsizetype> cuts{0};
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  for (qsizetype at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary())
    cuts.push_back(at);
  if (cuts.back() != text.size()) cuts.push_back(text.size());
  return cuts;
}

}  // namespace common
