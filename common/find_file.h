// Finding a file whose name may be spelled in another letter case: the
// companion files of a model (".DIS", ".RAN", ".SAM", ...) and the binary
// files of a modular sample header, written on systems whose file names
// ignore case. The suite's one rule for it, used by the engine, Tesplore
// and Tesvane alike.
#pragma once

#include <string>
#include <string_view>

namespace common {

// Names equal without regard to letter case. Names are UTF-8; a letter is
// folded by its simple one-to-one case mapping when it is of ASCII, the
// Latin-1 Supplement, Latin Extended-A, Greek or Cyrillic (so "ÄRGER.DIS",
// "ärger.dis" and "Ärger.DIS" are one name, and so are "ΦΥΛΛΟ" and "φυλλο").
// Every other character, and bytes that are no UTF-8 (a code page 437 name),
// must match exactly. No normalisation is applied: an "é" written as one
// character and one written as "e" and an accent are different names, as the
// file system stores them.
bool SameNameNoCase(std::string_view a, std::string_view b);

// The most entries of one folder FindFileNoCase reads.
inline constexpr int kFindFileEntries = 100000;

// The regular file (or link to one) that path names: path itself when it
// names one; otherwise the one in path's folder whose name is path's file
// name without regard to case (SameNameNoCase), the first in byte order when
// several are. The folder part is taken as it is spelled, and no other folder
// (the current one included, unless path has no folder) is searched. The
// result is path's folder joined with the name found (the name alone when
// path has none); empty when there is no such file or the folder cannot be
// read. At most kFindFileEntries entries of the folder are read.
std::string FindFileNoCase(const std::string& path);

// Whether a name relative to a folder ('/' or '\' between its parts) names
// something in that folder or below it: not absolute, no drive ("C:"), and
// no ".." that climbs above the folder. A header that names its companion
// files so cannot make a program read a file elsewhere.
bool StaysInsideFolder(std::string_view name);

// The file a header at headerPath names as name ('\\' read as '/'), which must
// lie in the header's folder or below it: a relative name that stays inside
// (StaysInsideFolder), or an absolute one that leads there (links followed,
// as other tools write the names of files beside the header). Path is the
// file found (FindFileNoCase), or the name joined to the folder when none is;
// when the name leads elsewhere Path is empty and Fault says why, to follow
// the name in a message: "is an absolute path outside the folder of the
// header", "climbs above the folder of the header", "names a drive, not a
// file in the folder of the header".
struct TFileInFolder {
  std::string Path;
  std::string Fault;
};
TFileInFolder FileInHeaderFolder(const std::string& headerPath, std::string_view name);

}  // namespace common
