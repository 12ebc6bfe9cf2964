#include "hostile_names.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <set>

namespace common::test {

namespace {

// Letters a name is built of besides those it differs by: plain ones,
// accented capitals, letters outside Latin. Quotes and commas come inside
// a name only (never its first or last letter).
const std::vector<std::string> kStemLetters = {
    "a", "b", "c", "d", "e", "n", "r", "s", "t", "u", "D", "R", "T", "_", "0", "7",
    "É", "Ä", "Ö", "Ü", "Å", "Ø", "ä", "ö", "é", "ß", "ñ", "Ж", "ж", "λ", "Ω", "中"};
const std::vector<std::string> kInsideMarks = {"'", "\"", ","};

bool IsMark(const std::string& letter) {
  return std::find(kInsideMarks.begin(), kInsideMarks.end(), letter) != kInsideMarks.end();
}

// No two of them alike but for ASCII case, as readers that match names
// without regard to case would take them.
const std::vector<std::string> kDiffering = {
    "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m",  "n", "o",
    "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z", "0", "1",  "9", "_",
    "ä", "Ä", "é", "É", "ö", "Ö", "ü", "Ü", "ж", "Ж", "λ", "'", "\"", ","};

class TDraw {
 public:
  explicit TDraw(uint64_t seed) : rng_(seed * 0x9E3779B97F4A7C15ULL + 0x632BE59BD9B4E019ULL) {}
  // 0 .. n - 1.
  size_t Below(size_t n) { return static_cast<size_t>(rng_() % n); }
  bool OneIn(size_t n) { return Below(n) == 0; }
  template <class T>
  const T& Pick(const std::vector<T>& from) {
    return from[Below(from.size())];
  }

 private:
  std::mt19937_64 rng_;
};

std::string Join(const std::vector<std::string>& letters) {
  std::string s;
  for (const auto& l : letters) s += l;
  return s;
}

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// Pieces of the names' common part: words as real names hold them, so
// that the same letters come back at many places of a name.
const std::vector<std::string> kWords = {
    "Rate_", "von_",   "der_",   "Verluste_", "pro_",   "Quar",  "Taux_", "moyen_", "d'",
    "ÖL",    "PREIS_", "ÉTÉ_",   "intérêt_",  "région", "Жара_", "λ_",    "Durch",  "schnitt_",
    "ost",   "A_",     "ZUKUNF", "sp",        "1_",     "Ω",     "中_",   "a\"b_",  "x,y_"};

// A stem of `letters` letters with an accented capital, a letter outside
// Latin and a quote or comma inside when it is long enough to hold them.
std::vector<std::string> Stem(TDraw& draw, int letters, bool commas) {
  std::vector<std::string> stem;
  while (stem.size() < static_cast<size_t>(letters)) {
    const std::string& word = draw.Pick(kWords);
    if (!commas && word.find(',') != std::string::npos) continue;
    for (size_t i = 0; i < word.size();) {
      size_t n = 1;
      while (i + n < word.size() && (static_cast<unsigned char>(word[i + n]) & 0xC0) == 0x80) ++n;
      stem.push_back(word.substr(i, n));
      i += n;
    }
    // Now and then a letter of its own between the words.
    if (draw.OneIn(3)) stem.push_back(draw.Pick(kStemLetters));
  }
  stem.resize(static_cast<size_t>(letters));
  if (letters >= 3) {
    std::vector<std::string> marks = kInsideMarks;
    if (!commas) marks.pop_back();
    stem[1 + draw.Below(static_cast<size_t>(letters - 2))] = draw.Pick(marks);
  }
  if (letters >= 5) {
    const std::vector<std::string> capitals = {"É", "Ä", "Ö", "Ü", "Å"};
    const std::vector<std::string> outside = {"Ж", "ж", "λ", "Ω", "中"};
    stem[draw.Below(static_cast<size_t>(letters))] = draw.Pick(capitals);
    stem[draw.Below(static_cast<size_t>(letters))] = draw.Pick(outside);
  }
  // An apostrophe or double quote may stand inside, not first: a quote that
  // begins a name opens a quoted name in a names line.
  if (IsMark(stem.front())) stem.front() = "é";
  if (IsMark(stem.back())) stem.back() = "Ö";
  return stem;
}

struct TGroup {
  TNamePlace Place;
  int Count;
};

}  // namespace

const std::vector<std::string>& HostileDifferingLetters() { return kDiffering; }

THostileNames HostileNames(uint64_t seed, const THostileNameOptions& options) {
  TDraw draw(seed);
  const int count = std::max(1, options.Count);
  int letters =
      options.Letters > 0 ? std::min(options.Letters, 64) : 1 + static_cast<int>(draw.Below(64));
  // The groups: one place each; a mixed set has two to four of them.
  std::vector<TGroup> groups;
  if (options.Place != TNamePlace::Mixed) {
    groups.push_back({options.Place, count});
  } else {
    const int n = std::min(count, 2 + static_cast<int>(draw.Below(3)));
    for (int g = 0; g < n; ++g)
      groups.push_back({static_cast<TNamePlace>(g % 3), count / n + (g < count % n ? 1 : 0)});
  }
  // The letters that tell names apart: one when the alphabet holds enough
  // of them for every name of the set (quotes and commas, which cannot
  // stand first or last, not counted), else two or three side by side.
  std::vector<std::string> alphabet;
  for (const auto& l : kDiffering)
    if (options.Commas || l != ",") alphabet.push_back(l);
  const size_t plain = static_cast<size_t>(
      std::count_if(alphabet.begin(), alphabet.end(), [](const auto& l) { return !IsMark(l); }));
  int width = 1;
  for (size_t combos = plain; combos < static_cast<size_t>(count) + 2; combos *= plain) ++width;
  letters = std::max(letters, width);
  THostileNames result;
  std::set<std::string> taken;  // ASCII case folded
  for (const TGroup& group : groups) {
    const std::vector<std::string> stem = Stem(draw, letters, options.Commas);
    const int at = group.Place == TNamePlace::Start ? 0
                   : group.Place == TNamePlace::End ? letters - width
                                                    : (letters - width) / 2;
    for (int made = 0; made < group.Count;) {
      std::vector<std::string> name = stem;
      for (int k = 0; k < width; ++k) {
        const size_t pos = static_cast<size_t>(at + k);
        std::string letter = draw.Pick(alphabet);
        // Quotes and commas stay inside the name.
        while (IsMark(letter) && (pos == 0 || pos + 1 == name.size())) letter = draw.Pick(alphabet);
        name[pos] = letter;
      }
      const std::string text = Join(name);
      if (!taken.insert(Lower(text)).second) continue;
      result.Names.push_back(text);
      ++made;
    }
  }
  // Neighbours in the file are not neighbours in the alphabet.
  for (size_t i = result.Names.size(); i > 1; --i)
    std::swap(result.Names[i - 1], result.Names[draw.Below(i)]);
  result.Letters = letters;
  result.Describe = "seed " + std::to_string(seed) + ", " + std::to_string(count) + " names of " +
                    std::to_string(letters) + " letters:";
  for (const auto& n : result.Names) result.Describe += " [" + n + "]";
  return result;
}

std::vector<uint64_t> HostileNameSeeds(uint64_t ciCount) {
  auto env = [](const char* name, uint64_t fallback) {
    const char* text = std::getenv(name);
    return text && *text ? std::strtoull(text, nullptr, 10) : fallback;
  };
  const uint64_t first = env("TESMIRA_NAME_SEED", 1), count = env("TESMIRA_NAME_SEEDS", ciCount);
  std::vector<uint64_t> seeds;
  for (uint64_t s = first; s < first + count; ++s) seeds.push_back(s);
  return seeds;
}

std::string HostileNamesLine(const std::vector<std::string>& names) {
  std::string line;
  for (const auto& name : names) {
    if (!line.empty()) line += ", ";
    const bool quoted = name.find(',') != std::string::npos ||
                        (!name.empty() && (name.front() == '"' || name.front() == '\''));
    if (!quoted) {
      line += name;
      continue;
    }
    line += '"';
    for (char c : name) {
      if (c == '"') line += '"';
      line += c;
    }
    line += '"';
  }
  return line;
}

double HostileValue(int column, int row) {
  const int c = column % 9000;
  const double mantissa =
      1.0 + 0.001 * c + 4e-7 * static_cast<double>((row * 7919LL + column * 104729LL) % 1000);
  const double value = mantissa * std::pow(10.0, (column * 5) % 22 - 9);
  return column % 3 == 1 ? -value : value;
}

bool WriteHostileSampleFile(const std::string& path, const std::vector<std::string>& names,
                            int rows) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << HostileNamesLine(names) << "\r\n";
  char text[40];
  for (int r = 0; r < rows; ++r) {
    for (size_t c = 0; c < names.size(); ++c) {
      std::snprintf(text, sizeof text, "%.9g", HostileValue(static_cast<int>(c), r));
      out << (c ? ", " : "") << text;
    }
    out << "\r\n";
  }
  out.close();
  return static_cast<bool>(out);
}

}  // namespace common::test
