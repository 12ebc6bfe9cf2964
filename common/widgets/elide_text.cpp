#include "elide_text.h"

#include <QtGui/QFontMetrics>
#include <algorithm>
#include <optional>
#include <vector>

#include "cut_positions.h"
#include "names_apart.h"

namespace common {

namespace {

const QString kDots = QStringLiteral("...");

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

namespace {

// The names of a text (its odd pieces), and for each the characters that
// tell it from the text's other names.
struct TTextNames {
  explicit TTextNames(const QStringList& pieces) {
    QStringList names;
    for (qsizetype i = 1; i < pieces.size(); i += 2) names << pieces[i];
    telling = TellingCharacters(names);
  }
  std::vector<std::vector<int>> telling;
};

// The text with every name cut to at most `each` pixels, each keeping what
// tells it from the others ("Regression of R..._a_d...r on R..._ä_d...r").
QString NamesCut(const QFontMetrics& fm, const QStringList& pieces, const TTextNames& names,
                 int each) {
  QString text;
  for (qsizetype i = 0; i < pieces.size(); ++i)
    text += i % 2 == 0 || fm.horizontalAdvance(pieces[i]) <= each
                ? pieces[i]
                : ElideKeeping(fm, pieces[i], names.telling[static_cast<size_t>(i / 2)], each);
  return text;
}

// The text with its names cut to the widest room from `least` on that lets
// it fit `width`; nullopt when not even `least` does. The text's width grows
// with the room each name is given, so a binary search finds it.
std::optional<QString> WidestFit(const QFontMetrics& fm, const QStringList& pieces,
                                 const TTextNames& names, int width, int least) {
  if (fm.horizontalAdvance(NamesCut(fm, pieces, names, least)) > width) return std::nullopt;
  int lo = least, hi = least + 1;  // lo fits; hi, once past the widest name, never does
  for (qsizetype i = 1; i < pieces.size(); i += 2)
    hi = std::max(hi, fm.horizontalAdvance(pieces[i]) + 1);
  while (hi - lo > 1) {
    const int mid = lo + (hi - lo) / 2;
    if (fm.horizontalAdvance(NamesCut(fm, pieces, names, mid)) <= width)
      lo = mid;
    else
      hi = mid;
  }
  return NamesCut(fm, pieces, names, lo);
}

}  // namespace

QString ElideNames(const QFontMetrics& fm, const QStringList& pieces, int width) {
  const QString whole = pieces.join(QString());
  if (fm.horizontalAdvance(whole) <= width) return whole;
  if (pieces.size() < 2) return ElideText(fm, whole, width, TElideAt::Middle);  // no name
  // The least a name keeps: its first character and its last four, which
  // tell apart names that differ in a number at their end, and the
  // characters that tell it from the text's other names.
  const TTextNames names(pieces);
  int least = 0;
  for (qsizetype i = 1; i < pieces.size(); i += 2) {
    const std::vector<qsizetype> cuts = CutPositions(pieces[i]);
    const size_t characters = cuts.size() - 1;
    if (characters <= 5) continue;
    const QString shortest = pieces[i].left(cuts[1]) + kDots + pieces[i].mid(cuts[characters - 4]);
    least = std::max({least, fm.horizontalAdvance(shortest),
                      fm.horizontalAdvance(ElideKeeping(
                          fm, pieces[i], names.telling[static_cast<size_t>(i / 2)], 0))});
  }
  if (std::optional<QString> text = WidestFit(fm, pieces, names, width, least)) return *text;
  // The words before the first name give way, from their start.
  if (!pieces.isEmpty()) {
    QStringList shorter = pieces;
    const std::vector<qsizetype> cuts = CutPositions(pieces[0]);
    for (size_t k = 1; k + 1 < cuts.size(); ++k) {  // a character of them stays
      shorter[0] = kDots + pieces[0].mid(cuts[k]);
      if (std::optional<QString> text = WidestFit(fm, shorter, names, width, least)) return *text;
    }
  }
  return ElideText(fm, whole, width, TElideAt::Middle);
}

}  // namespace common
