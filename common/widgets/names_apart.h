// Names cut so that each keeps the letters that tell it from the other
// names of its set, wherever they stand: at the start, in the middle or at
// the end. Two names alike but for one letter in their middle
// ("Rate_von_a_der_Verluste", "Rate_von_ä_der_Verluste") keep that letter
// and what stands around it ("R..._a_d...e"), where an even cut in the
// middle would keep only their alike ends. The one way the lists, the
// plots' names and the tables of the three programs tell names apart.
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QFontMetrics>
#include <map>
#include <optional>
#include <vector>

namespace common {

// For each name, the characters (counted between CutPositions) that tell
// it from every other name of the set: every other name differs from it
// at one of them, read from its start or from its end. A name that no cut
// can tell from another ("ab" beside "abab") keeps all its characters; the
// same name twice is one name. First and last characters are not listed: a cut
// name keeps them anyway.
std::vector<std::vector<int>> TellingCharacters(const QStringList& names);

// For each name, the fewest last characters that, after its first
// character and "...", tell it from the names of its first character (at
// least one; all but the first where no end does): the shortest form of a
// name over a plot's axis.
std::vector<int> DistinctTails(const std::vector<QString>& names);

// The name whole when it fits `width` pixels; otherwise its first and last
// characters, the characters `telling`, and as many characters around
// them, after the first and before the last as fit, "..." for every run
// left out. Wider than `width` only where those characters alone are.
QString ElideKeeping(const QFontMetrics& fm, const QString& name, const std::vector<int>& telling,
                     int width);

// Every name of the set cut to `width` pixels so (ElideKeeping with
// TellingCharacters): no two rows alike where the names differ.
QStringList ElideApart(const QFontMetrics& fm, const QStringList& names, int width);

// TellingCharacters of the last set asked for, worked out again only when
// the set changes: for views that cut their names at every paint.
class TTellingCache {
 public:
  const std::vector<std::vector<int>>& Of(const QStringList& names);
  // The name `i` of the set cut to width as ElideApart cuts the set.
  QString Cut(const QFontMetrics& fm, const QStringList& names, qsizetype i, int width);

 private:
  QStringList names_;
  std::vector<std::vector<int>> telling_;
  bool known_ = false;
  std::optional<QFontMetrics> metrics_;
  std::map<int, QStringList> shown_;  // by width
};

}  // namespace common
