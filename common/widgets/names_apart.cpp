#include "names_apart.h"

#include <QtCore/QHash>
#include <QtGui/QFontMetrics>
#include <algorithm>
#include <numeric>

#include "cut_positions.h"

namespace common {

namespace {

const QString kApartDots = QStringLiteral("...");

// A name as its characters.
struct TLetters {
  QString text;
  std::vector<qsizetype> cuts;
  int Count() const { return static_cast<int>(cuts.size()) - 1; }
  QStringView At(int k) const {
    return QStringView(text).mid(cuts[static_cast<size_t>(k)],
                                 cuts[static_cast<size_t>(k) + 1] - cuts[static_cast<size_t>(k)]);
  }
};

std::vector<TLetters> Split(const QStringList& names) {
  std::vector<TLetters> out;
  out.reserve(static_cast<size_t>(names.size()));
  for (const QString& n : names) out.push_back({n, CutPositions(n)});
  return out;
}

// The characters two names share from their start and from their end.
std::pair<int, int> SharedEnds(const TLetters& a, const TLetters& b) {
  const int n = std::min(a.Count(), b.Count());
  int head = 0, tail = 0;
  while (head < n && a.At(head) == b.At(head)) ++head;
  while (tail < n && a.At(a.Count() - 1 - tail) == b.At(b.Count() - 1 - tail)) ++tail;
  return {head, tail};
}

// The names of a set once each, and for each name of the set its place
// among them.
struct TDistinctNames {
  QStringList names;
  std::vector<int> of;
};

TDistinctNames Distinct(const QStringList& names) {
  TDistinctNames d;
  QHash<QString, int> at;
  d.of.reserve(static_cast<size_t>(names.size()));
  for (const QString& n : names) {
    auto found = at.constFind(n);
    if (found == at.constEnd()) {
      found = at.insert(n, static_cast<int>(d.names.size()));
      d.names << n;
    }
    d.of.push_back(*found);
  }
  return d;
}

// The pairs of names to compare: all of them in a set of a few hundred;
// in a larger one, each name with those near it in the order of the names
// read from their start and read from their end, which share the most of
// it (the rows that still read alike are compared again with all).
std::vector<std::pair<int, int>> PairsToCompare(const std::vector<TLetters>& names) {
  const int n = static_cast<int>(names.size());
  std::vector<std::pair<int, int>> pairs;
  constexpr int kAllUpTo = 400, kNear = 16;
  if (n <= kAllUpTo) {
    for (int i = 0; i < n; ++i)
      for (int j = i + 1; j < n; ++j) pairs.emplace_back(i, j);
    return pairs;
  }
  std::vector<QString> reversed(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    reversed[static_cast<size_t>(i)] = names[static_cast<size_t>(i)].text;
    std::reverse(reversed[static_cast<size_t>(i)].begin(), reversed[static_cast<size_t>(i)].end());
  }
  for (bool fromEnd : {false, true}) {
    std::vector<int> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) {
      return fromEnd ? reversed[static_cast<size_t>(a)] < reversed[static_cast<size_t>(b)]
                     : names[static_cast<size_t>(a)].text < names[static_cast<size_t>(b)].text;
    });
    for (int k = 0; k < n; ++k)
      for (int d = 1; d <= kNear && k + d < n; ++d)
        pairs.emplace_back(order[static_cast<size_t>(k)], order[static_cast<size_t>(k + d)]);
  }
  return pairs;
}

// The characters of each name where it differs from the names of `pairs`:
// for each pair an interval of them (any one of which tells the two
// apart), and the fewest characters that fall in every interval, chosen
// from the right end of each (first and last characters, kept anyway,
// count as chosen).
std::vector<std::vector<int>> Telling(const std::vector<TLetters>& names,
                                      const std::vector<std::pair<int, int>>& pairs) {
  const size_t n = names.size();
  std::vector<std::vector<std::pair<int, int>>> intervals(n);
  std::vector<bool> whole(n, false);
  auto add = [&](size_t i, int head, int tail) {
    const int count = names[i].Count();
    // The first character read from the start, and from the end, where the
    // other name differs.
    const int fromStart = head, fromEnd = count - 1 - tail;
    if (fromStart >= count && fromEnd < 0) {
      whole[i] = true;  // the other name starts and ends with all of it
      return;
    }
    if (fromStart >= count)
      intervals[i].emplace_back(fromEnd, fromEnd);
    else if (fromEnd < 0)
      intervals[i].emplace_back(fromStart, fromStart);
    else
      intervals[i].emplace_back(std::min(fromStart, fromEnd), std::max(fromStart, fromEnd));
  };
  for (const auto& [a, b] : pairs) {
    // The same name twice (a column of one predicted variable) is one name.
    if (names[static_cast<size_t>(a)].text == names[static_cast<size_t>(b)].text) continue;
    const auto [head, tail] =
        SharedEnds(names[static_cast<size_t>(a)], names[static_cast<size_t>(b)]);
    add(static_cast<size_t>(a), head, tail);
    add(static_cast<size_t>(b), head, tail);
  }
  std::vector<std::vector<int>> telling(n);
  for (size_t i = 0; i < n; ++i) {
    const int count = names[i].Count();
    if (whole[i]) {
      for (int k = 1; k + 1 < count; ++k) telling[i].push_back(k);
      continue;
    }
    auto& list = intervals[i];
    std::sort(list.begin(), list.end(),
              [](const auto& x, const auto& y) { return x.second < y.second; });
    int last = -1;
    for (const auto& [from, to] : list) {
      if (from == 0 || to == count - 1 || from <= last) continue;
      last = to;
      telling[i].push_back(to);
    }
  }
  return telling;
}

// For each name, every character between the first and the last where it
// differs from a name it is paired with (from its start on: then the first
// piece shown differs from the other name's, which has the same start).
std::vector<std::vector<int>> Differing(const std::vector<TLetters>& names,
                                        const std::vector<std::pair<int, int>>& pairs,
                                        bool fromStart) {
  std::vector<std::vector<int>> out(names.size());
  for (const auto& [a, b] : pairs) {
    const auto [head, tail] =
        SharedEnds(names[static_cast<size_t>(a)], names[static_cast<size_t>(b)]);
    for (const int i : {a, b}) {
      const int count = names[static_cast<size_t>(i)].Count();
      const int from = fromStart ? 1 : std::max(1, std::min(head, count - 1 - tail));
      const int to = std::min(count - 2, std::max(head, count - 1 - tail));
      for (int k = from; k <= to; ++k) out[static_cast<size_t>(i)].push_back(k);
    }
  }
  return out;
}

// The name's characters `kept` with "..." for every run of those left out.
QString Compose(const TLetters& name, const std::vector<char>& kept) {
  QString s;
  bool gap = false;
  for (int k = 0; k < name.Count(); ++k) {
    if (!kept[static_cast<size_t>(k)]) {
      gap = true;
      continue;
    }
    if (gap) s += kApartDots;
    gap = false;
    s += name.At(k);
  }
  if (gap) s += kApartDots;
  return s;
}

QString Keeping(const QFontMetrics& fm, const TLetters& name, const std::vector<int>& telling,
                int width) {
  const int count = name.Count();
  if (count <= 2 || fm.horizontalAdvance(name.text) <= width) return name.text;
  std::vector<char> kept(static_cast<size_t>(count), 0);
  kept.front() = kept.back() = 1;
  for (int k : telling)
    if (k >= 0 && k < count) kept[static_cast<size_t>(k)] = 1;
  // The width from the characters' own widths, which the text's measure
  // checks at the end (pairs of letters may sit closer).
  std::vector<int> advance(static_cast<size_t>(count));
  for (int k = 0; k < count; ++k)
    advance[static_cast<size_t>(k)] = fm.horizontalAdvance(name.At(k).toString());
  const int dots = fm.horizontalAdvance(kApartDots);
  auto estimate = [&]() {
    int w = 0;
    bool gap = false;
    for (int k = 0; k < count; ++k) {
      if (!kept[static_cast<size_t>(k)]) {
        if (!gap) w += dots;
        gap = true;
        continue;
      }
      gap = false;
      w += advance[static_cast<size_t>(k)];
    }
    return w;
  };
  // Characters are added one at a time beside the runs kept: after the
  // first, before the last and on either side of those in between, each
  // time beside the shortest run (the end gets the odd one, as an even cut
  // in the middle does), while the text fits.
  std::vector<int> added;
  std::vector<char> blocked(static_cast<size_t>(count), 0);
  while (true) {
    int best = -1, bestRun = 0;
    for (int k = 0; k < count;) {
      if (!kept[static_cast<size_t>(k)]) {
        ++k;
        continue;
      }
      int end = k;
      while (end + 1 < count && kept[static_cast<size_t>(end + 1)]) ++end;
      const int run = end - k + 1;
      // The run's neighbours left out: after it (not after the last run)
      // and before it (not before the first).
      // A run in between grows on both sides in turn.
      int candidates[2] = {k > 0 ? k - 1 : -1, end + 1 < count ? end + 1 : -1};
      if (k > 0 && end + 1 < count && run % 2 == 1) std::swap(candidates[0], candidates[1]);
      for (int c : candidates) {
        if (c < 0 || blocked[static_cast<size_t>(c)]) continue;
        // The run at the end first, then the first run, then the others.
        const int rank = run * 4 + (end == count - 1 ? 0 : k == 0 ? 1 : 2);
        if (best < 0 || rank < bestRun) best = c, bestRun = rank;
      }
      k = end + 1;
    }
    if (best < 0) break;
    kept[static_cast<size_t>(best)] = 1;
    if (estimate() > width) {
      kept[static_cast<size_t>(best)] = 0;
      blocked[static_cast<size_t>(best)] = 1;
      continue;
    }
    added.push_back(best);
  }
  QString text = Compose(name, kept);
  while (!added.empty() && fm.horizontalAdvance(text) > width) {
    kept[static_cast<size_t>(added.back())] = 0;
    added.pop_back();
    text = Compose(name, kept);
  }
  return text;
}

}  // namespace

std::vector<std::vector<int>> TellingCharacters(const QStringList& names) {
  // The same name in many rows (a column of one predicted variable) is told
  // apart once, so that it reads the same in every row.
  const TDistinctNames distinct = Distinct(names);
  const std::vector<TLetters> letters = Split(distinct.names);
  const std::vector<std::vector<int>> telling = Telling(letters, PairsToCompare(letters));
  std::vector<std::vector<int>> out;
  out.reserve(distinct.of.size());
  for (const int k : distinct.of) out.push_back(telling[static_cast<size_t>(k)]);
  return out;
}

std::vector<int> DistinctTails(const std::vector<QString>& names) {
  const std::vector<TLetters> letters = Split(QStringList(names.begin(), names.end()));
  const size_t n = letters.size();
  std::vector<int> tails(n, 1);
  // Enough end characters of name i for more than `shared` of them.
  auto need = [&](size_t i, int shared) {
    const int count = letters[i].Count();
    tails[i] = std::max(tails[i], std::min(shared + 1, std::max(1, count - 1)));
  };
  for (const auto& [a, b] : PairsToCompare(letters)) {
    const TLetters &x = letters[static_cast<size_t>(a)], &y = letters[static_cast<size_t>(b)];
    if (x.Count() == 0 || y.Count() == 0 || x.At(0) != y.At(0)) continue;  // "b..." stands apart
    const int shared = SharedEnds(x, y).second;
    need(static_cast<size_t>(a), shared);
    need(static_cast<size_t>(b), shared);
  }
  return tails;
}

QString ElideKeeping(const QFontMetrics& fm, const QString& name, const std::vector<int>& telling,
                     int width) {
  return Keeping(fm, {name, CutPositions(name)}, telling, width);
}

QStringList ElideApart(const QFontMetrics& fm, const QStringList& names, int width) {
  const TDistinctNames distinct = Distinct(names);
  const std::vector<TLetters> letters = Split(distinct.names);
  const std::vector<std::pair<int, int>> pairs = PairsToCompare(letters);
  std::vector<std::vector<int>> telling = Telling(letters, pairs);
  QStringList shown;
  for (size_t i = 0; i < letters.size(); ++i) shown << Keeping(fm, letters[i], telling[i], width);
  // Names that still read alike though they differ (names compared with
  // their near ones only, or telling characters that stand at other places
  // in each): each of them keeps where it differs from the others.
  // A name given more letters may come to read as another one: a few rounds.
  for (int round = 0; round < 4; ++round) {
    QHash<QString, std::vector<int>> same;
    for (int i = 0; i < shown.size(); ++i) same[shown[i]].push_back(i);
    bool alike = false;
    for (const std::vector<int>& rows : same) {
      if (rows.size() < 2) continue;
      alike = true;
      std::vector<std::pair<int, int>> all;
      for (size_t a = 0; a < rows.size(); ++a)
        for (size_t b = a + 1; b < rows.size(); ++b) all.emplace_back(rows[a], rows[b]);
      // First the telling characters and the one before each; then, for
      // names whose kept pieces read alike all the same ("von|noc_|int"
      // beside "vo|noc__|int"), every character where they differ; last,
      // all from the start to there.
      const std::vector<std::vector<int>> more =
          round == 0 ? Telling(letters, all) : Differing(letters, all, round >= 2);
      for (int i : rows) {
        auto& t = telling[static_cast<size_t>(i)];
        for (int k : more[static_cast<size_t>(i)])
          for (int c = std::max(1, round == 0 ? k - 1 : k); c <= k; ++c) t.push_back(c);
        shown[i] = Keeping(fm, letters[static_cast<size_t>(i)], t, width);
      }
    }
    if (!alike) break;
  }
  QStringList rows;
  rows.reserve(static_cast<qsizetype>(distinct.of.size()));
  for (const int k : distinct.of) rows << shown[k];
  return rows;
}

const std::vector<std::vector<int>>& TTellingCache::Of(const QStringList& names) {
  if (!known_ || names != names_) {
    names_ = names;
    shown_.clear();
    telling_ = TellingCharacters(names);
    known_ = true;
  }
  return telling_;
}

QString TTellingCache::Cut(const QFontMetrics& fm, const QStringList& names, qsizetype i,
                           int width) {
  const QString& name = names[i];
  if (fm.horizontalAdvance(name) <= width) return name;
  // The whole set cut at once, so that rows still alike after the telling
  // characters are told apart as ElideApart does it; kept per width.
  if (!known_ || names != names_) Of(names);
  if (!metrics_ || !(*metrics_ == fm)) {
    metrics_.emplace(fm);
    shown_.clear();
  }
  auto found = shown_.find(width);
  if (found == shown_.end()) found = shown_.emplace(width, ElideApart(fm, names, width)).first;
  return found->second[i];
}

}  // namespace common
