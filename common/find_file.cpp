/*
 * Compares file names without regard to case and resolves the names a header gives to files beside
 * it. SameNameNoCase decodes both names one character at a time with NextCharacter and compares
 * them after FoldCase. FindFileNoCase uses it to scan one folder for a matching regular file.
 * FileInHeaderFolder first checks that a name stays in the header's folder: by StaysInsideFolder
 * for a relative name, or by comparing canonical paths part by part for an absolute one. It then
 * hands the path to FindFileNoCase. No state is kept between calls.
 */
#include "find_file.h"

#include <filesystem>

namespace common {

namespace {

// The next character of a UTF-8 text from at (advanced past it); a byte that
// starts no well-formed sequence is taken alone, as a character of its own
// above the Unicode range, so that it only ever matches itself.
char32_t NextCharacter(std::string_view text, std::size_t& at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  // at must be below text.size(); SameNameNoCase calls this only while that holds.
  const unsigned char lead = byte(at);
  int length = 0;
  char32_t c = 0;
  if (lead < 0x80) {
    ++at;
    return lead;
  }
  // Leads 0x80 to 0xC1 and 0xF5 to 0xFF leave length 0, so they are taken as malformed.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    c = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    c = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    c = lead & 0x07u;
  }
  bool wellFormed = length > 0 && at + static_cast<std::size_t>(length) <= text.size();
  for (int k = 1; wellFormed && k < length; ++k) {
    const unsigned char next = byte(at + static_cast<std::size_t>(k));
    wellFormed = (next & 0xC0u) == 0x80u;
    // Bits are gathered even from a bad continuation byte; the loop then stops and the value is
    // thrown away.
    c = (c << 6) | (next & 0x3Fu);
  }
  // Overlong forms, surrogates and values above U+10FFFF are no UTF-8.
  static constexpr char32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
  // E0 80 80 decodes to 0, below kLeast[3] = 0x800, so it is rejected as overlong; ED A0 80 gives
  // 0xD800, a surrogate.
  if (wellFormed && (c < kLeast[length] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF))
    wellFormed = false;
  if (!wellFormed) {
    ++at;
    // A lone 0xE9 returns 0x1100E9; FoldCase leaves it as it is, and no decoded character can
    // equal it.
    return 0x110000u + lead;
  }
  at += static_cast<std::size_t>(length);
  return c;
}

// The lower-case form of c, by the simple case mapping, for the blocks named
// in the header; c itself elsewhere.
char32_t FoldCase(char32_t c) {
  // pairEvenUpper is for blocks where the upper case letter is even and its lower case the next
  // odd code (0x100 becomes 0x101); pairOddUpper is the reverse (0x139 becomes 0x13A).
  const auto pairEvenUpper = [](char32_t x) { return x % 2 == 0 ? x + 1 : x; };
  const auto pairOddUpper = [](char32_t x) { return x % 2 == 1 ? x + 1 : x; };
  if (c < 0x80) return c >= 'A' && c <= 'Z' ? c + 0x20 : c;
  // 0xC4 becomes 0xE4; 0xD7, the multiplication sign, and 0xDF have no partner here.
  if (c < 0x100) return c >= 0xC0 && c <= 0xDE && c != 0xD7 ? c + 0x20 : c;
  if (c < 0x180) {
    if (c == 0x178) return 0xFF;  // Y with diaeresis, whose lower case is in Latin-1
    // These are left unchanged, so each matches only itself.
    if (c == 0x130 || c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return pairOddUpper(c);
    return pairEvenUpper(c);
  }
  // Greek.
  if (c == 0x386) return 0x3AC;
  // 0x388 to 0x38A map to 0x3AD to 0x3AF; 0x38E and 0x38F map to 0x3CD and 0x3CE.
  if (c >= 0x388 && c <= 0x38A) return c + 0x25;
  if (c == 0x38C) return 0x3CC;
  if (c == 0x38E || c == 0x38F) return c + 0x3F;
  if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 0x20;
  // 0x3A3 maps to 0x3C3 by the line above, so the final and the ordinary sigma match each other
  // and it.
  if (c == 0x3C2) return 0x3C3;  // final sigma
  // Cyrillic.
  if (c >= 0x400 && c <= 0x40F) return c + 0x50;
  if (c >= 0x410 && c <= 0x42F) return c + 0x20;
  if ((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF) || (c >= 0x4D0 && c <= 0x52F))
    return pairEvenUpper(c);
  if (c == 0x4C0) return 0x4CF;
  if (c >= 0x4C1 && c <= 0x4CE) return pairOddUpper(c);
  return c;
}

}  // namespace

bool SameNameNoCase(std::string_view a, std::string_view b) {
  std::size_t i = 0, j = 0;
  // "Ä" (C3 84, U+00C4) and "ä" (C3 A4) both fold to 0xE4. After the loop, both texts must be used
  // up, so a name is not equal to its own prefix.
  while (i < a.size() && j < b.size())
    if (FoldCase(NextCharacter(a, i)) != FoldCase(NextCharacter(b, j))) return false;
  return i == a.size() && j == b.size();
}

std::string FindFileNoCase(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (path.empty()) return {};
  // An exact spelling needs no folder scan; an error from the check only leads on to the scan.
  if (fs::is_regular_file(path, ec)) return path;
  const fs::path given(path);
  const std::string wanted = given.filename().string();
  // A path ending in '/' has an empty file name.
  if (wanted.empty()) return {};
  const bool inFolder = given.has_parent_path();
  const fs::path folder = inFolder ? given.parent_path() : fs::path(".");
  std::string best;
  int read = 0;
  // An unreadable folder sets ec in the constructor and ends the loop at once; an error while
  // reading ends it too.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end && read < kFindFileEntries;
       it.increment(ec), ++read) {
    const std::string name = it->path().filename().string();
    // Keeps the smallest matching name in byte order whatever the read order. Names not below best
    // are skipped before the entry's type is asked. "A.DIS" beats "a.dis" since 0x41 < 0x61.
    if (!SameNameNoCase(name, wanted) || (!best.empty() && name >= best)) continue;
    std::error_code fe;
    // The directory entry's type check follows links, so a link to a regular file counts.
    if (it->is_regular_file(fe)) best = name;
  }
  if (best.empty()) return {};
  return inFolder ? (folder / best).string() : best;
}

bool StaysInsideFolder(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.front() == '\\') return false;
  if (name.size() >= 2 && name[1] == ':') return false;
  int depth = 0;
  std::size_t at = 0;
  // Looping while at <= size visits the last part too. Depth counts parts below the folder;
  // "a/../../b" goes 1, 0, -1 and fails. Empty and "." parts are skipped.
  while (at <= name.size()) {
    std::size_t end = name.find_first_of("/\\", at);
    if (end == std::string_view::npos) end = name.size();
    const std::string_view part = name.substr(at, end - at);
    if (part == "..") {
      if (--depth < 0) return false;
    } else if (!part.empty() && part != ".") {
      ++depth;
    }
    at = end + 1;
  }
  return true;
}

TFileInFolder FileInHeaderFolder(const std::string& headerPath, std::string_view name) {
  namespace fs = std::filesystem;
  std::string given(name);
  // Converting first makes "\dir\x" take the absolute branch below.
  for (char& c : given)
    if (c == '\\') c = '/';
  fs::path folder = fs::path(headerPath).parent_path();
  if (folder.empty()) folder = ".";
  TFileInFolder result;
  fs::path target;
  if (given.size() >= 2 && given[1] == ':') {
    result.Fault = "names a drive, not a file in the folder of the header";
    return result;
  }
  if (!given.empty() && given.front() == '/') {
    // Both sides with their links followed, so that a folder reached through a
    // link is still the header's own.
    std::error_code ec;
    const fs::path base = fs::weakly_canonical(fs::absolute(folder, ec), ec);
    std::error_code ec2;
    const fs::path file = fs::weakly_canonical(fs::path(given), ec2);
    bool inside = !ec && !ec2 && !base.empty();
    // base must be a prefix of file, part by part; if f ends with the loop, file is the folder
    // itself, not a file in it.
    auto b = base.begin(), f = file.begin();
    for (; inside && b != base.end(); ++b, ++f) {
      if (b->empty()) continue;  // the empty part a trailing '/' leaves
      inside = f != file.end() && *b == *f;
    }
    if (!inside || f == file.end()) {
      result.Fault = "is an absolute path outside the folder of the header";
      return result;
    }
    target = file;
  } else if (!StaysInsideFolder(given)) {
    // StaysInsideFolder refuses an empty name too; the message tells the two cases apart.
    result.Fault = given.empty() ? "is no file name" : "climbs above the folder of the header";
    return result;
  } else {
    target = folder / given;
  }
  const std::string found = FindFileNoCase(target.string());
  // When nothing matches, Path is the target as built and Fault stays empty.
  result.Path = found.empty() ? target.string() : found;
  return result;
}

}  // namespace common
