#include "elide_text.h"

#include <QtCore/QTextBoundaryFinder>
#include <QtGui/QFontMetrics>
#include <vector>

namespace common {

namespace {

const QString kDots = QStringLiteral("...");

// The positions where the text may be cut: between two characters as a
// reader sees them, from 0 to the text's length.
std::vector<qsizetype> CutPositions(const QString& text) {
  std::vector<qsizetype> cuts{0};
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  for (qsizetype at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary())
    cuts.push_back(at);
  if (cuts.back() != text.size()) cuts.push_back(text.size());
  return cuts;
}

// The text with `kept` of its characters (counted between cut positions)
// and the dots: at the end, or the first half before and the rest after.
QString Shortened(const QString& text, const std::vector<qsizetype>& cuts, size_t kept,
                  TElideAt at) {
  const size_t characters = cuts.size() - 1;
  if (at == TElideAt::End) return text.left(cuts[kept]) + kDots;
  // The end tells names apart, so it gets the odd character.
  const size_t head = kept / 2, tail = kept - head;
  return text.left(cuts[head]) + kDots + text.mid(cuts[characters - tail]);
}

}  // namespace

QString ElideText(const QFontMetrics& fm, const QString& text, int width, TElideAt at) {
  if (fm.horizontalAdvance(text) <= width) return text;
  const std::vector<qsizetype> cuts = CutPositions(text);
  // The widest shortening that fits: widths grow with the characters kept,
  // so a binary search over their number finds it.
  size_t lo = 0, hi = cuts.size() - 1;  // lo always fits (or is 0); hi never does
  while (hi - lo > 1) {
    const size_t mid = lo + (hi - lo) / 2;
    if (fm.horizontalAdvance(Shortened(text, cuts, mid, at)) <= width)
      lo = mid;
    else
      hi = mid;
  }
  return Shortened(text, cuts, lo, at);
}

}  // namespace common
