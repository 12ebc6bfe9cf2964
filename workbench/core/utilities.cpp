/*
 * Text, number and file-name helpers for the workbench windows, each a free function with no
 * shared state. The path functions rest on two private helpers: NameStart finds where the last
 * folder separator ends, and Slashes turns "\" into "/" before a path reaches std::filesystem, so
 * both separators work alike. Filesystem calls use the error_code overloads, so a failing lookup
 * yields false or a fallback path instead of an exception.
 */
#include "utilities.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "tesmira/files.h"
#include "tesmira/number_text.h"

namespace tesmira::wb {

namespace fs = std::filesystem;

// Only the space character is replaced; tabs stay.
std::string BlanksToUnderscores(std::string_view text) {
  std::string s(text);
  std::replace(s.begin(), s.end(), ' ', '_');
  return s;
}

std::string EditBlanksToUnderscores(std::string& editText) {
  std::string s = BlanksToUnderscores(editText);
  if (s != editText) editText = s;
  return s;
}

// A negative count is taken as zero: RepeatChar('-', -3) gives an empty string.
std::string RepeatChar(char c, int n) {
  return std::string(static_cast<std::size_t>(std::max(n, 0)), c);
}

std::string TrimBlanks(std::string_view text) {
  const std::size_t b = text.find_first_not_of(" \t");
  if (b == std::string_view::npos) return std::string();
  return std::string(text.substr(b, text.find_last_not_of(" \t") - b + 1));
}

std::string ShortText(const unsigned char* shortString) {
  return std::string(reinterpret_cast<const char*>(shortString + 1), shortString[0]);
}

bool IsMissingText(std::string_view text) {
  if (text.empty() || text == "N/A") return true;
  return text.size() == 1 && std::string_view("+,-.").find(text[0]) != std::string_view::npos;
}

bool TryParseNumber(double& number, std::string_view text) {
  if (IsMissingText(text)) return false;
  double value = 0;
  if (!ParseNumberField(text, value)) return false;
  number = value;
  return true;
}

// The total is tested first, so CounterLabelText(3, 0) gives "0 total", not "none"; (2, 5) gives
// "2 of 5 total".
std::string CounterLabelText(int selected, int total) {
  if (total <= 0) return "0 total";
  if (selected <= 0) return "none";
  return std::to_string(selected) + " of " + std::to_string(total) + " total";
}

// The lower bound is tested first: ClampInt(-2, 0, 9) gives 0, ClampInt(15, 0, 9) gives 9.
int ClampInt(int value, int min, int max) { return value < min ? min : std::min(value, max); }

// Both bounds are inclusive: InRangeOr(10, 3, 1, 9) gives 3, InRangeOr(9, 3, 1, 9) gives 9.
int InRangeOr(int value, int defaultValue, int min, int max) {
  return min <= value && value <= max ? value : defaultValue;
}

namespace {

// The index just past the last "/" or "\", 0 for a bare name: "a/b\c.txt" gives 4.
std::size_t NameStart(std::string_view path) {
  std::size_t p = path.find_last_of("/\\");
  return p == std::string_view::npos ? 0 : p + 1;
}

std::string Slashes(std::string_view path) {
  std::string s(path);
  std::replace(s.begin(), s.end(), '\\', '/');
  return s;
}

}  // namespace

std::string ExtractFileName(std::string_view path) {
  return std::string(path.substr(NameStart(path)));
}

// The trailing separator is kept and comes back as "/": "C:\m\x.prb" gives "C:/m/".
std::string ExtractFileFolder(std::string_view path) {
  return Slashes(path.substr(0, NameStart(path)));
}

// A dot counts only inside the name part, so ChangeFileExt("dir.v2/model", ".prb") gives
// "dir.v2/model.prb" instead of cutting at the folder's dot.
std::string ChangeFileExt(std::string_view path, std::string_view ext) {
  std::size_t start = NameStart(path);
  std::size_t dot = path.find_last_of('.');
  std::string s(path);
  if (dot != std::string_view::npos && dot >= start) s.resize(dot);
  return s + std::string(ext);
}

// The suffix is lowercased and compared without regard to case, so "Notes.DOCX" with ext "pdf"
// becomes "Notes.pdf" while "Notes.PDF" stays; a name without a dot in its name part gets "." and
// ext added.
std::string DocumentFileName(std::string_view name, std::string_view ext,
                             std::initializer_list<std::string_view> kept) {
  const std::size_t start = NameStart(name);
  const std::size_t dot = name.find_last_of('.');
  std::string suffix;
  if (dot != std::string_view::npos && dot >= start)
    for (const char c : name.substr(dot + 1))
      suffix += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  auto same = [&](std::string_view e) {
    if (e.size() != suffix.size()) return false;
    for (std::size_t i = 0; i < e.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(e[i])) != suffix[i]) return false;
    return true;
  };
  if (same(ext)) return std::string(name);
  for (const std::string_view e : kept)
    if (same(e)) return std::string(name);
  static constexpr std::string_view kDocuments[] = {"rep", "txt", "rtf",  "doc", "docx", "odt",
                                                    "pdf", "htm", "html", "wpd", "wri"};
  // A name ending in its dot takes the extension after it.
  const bool document =
      (dot != std::string_view::npos && dot >= start && suffix.empty()) ||
      std::any_of(std::begin(kDocuments), std::end(kDocuments), [&](auto e) { return same(e); });
  // The old suffix and its dot are dropped before one dot and ext are added: "report." becomes
  // "report.pdf".
  std::string out(document ? name.substr(0, dot) : name);
  return out.append(".").append(ext);
}

bool FileExists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_regular_file(Slashes(path), ec);
}

// weakly_canonical resolves what exists of each path and normalises the rest, so a file not yet
// created can still match another spelling of its name.
bool SameFile(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) return false;
  std::error_code ec;
  fs::path pa = fs::weakly_canonical(fs::absolute(Slashes(a), ec), ec);
  fs::path pb = fs::weakly_canonical(fs::absolute(Slashes(b), ec), ec);
  return pa == pb;
}

bool IsReadOnlyFile(const std::string& path) {
  struct stat st;
  if (!FileExists(path) || stat(Slashes(path).c_str(), &st) != 0) return false;
  // The permission bits of the class this user falls in, so that a file
  // marked read-only counts as such even for the superuser.
  mode_t bit = st.st_uid == geteuid() ? S_IWUSR : st.st_gid == getegid() ? S_IWGRP : S_IWOTH;
  // The file counts as read-only when its class's write bit is clear or access() denies writing; a
  // missing file or failed stat gives false.
  return (st.st_mode & bit) == 0 || access(Slashes(path).c_str(), W_OK) != 0;
}

// With "run.prb" and "run1.prb" present, UniqueFileName("run", ".prb", false) tries run, run1,
// run2 and returns "run2".
std::string UniqueFileName(const std::string& base, const std::string& ext, bool apply) {
  std::string candidate = base;
  for (int n = 1; n <= 999 && FileExists(ChangeFileExt(candidate, ext)); ++n)
    candidate = base + std::to_string(n);
  return apply ? ChangeFileExt(candidate, ext) : candidate;
}

// Only absolute paths are rewritten: "/data/m/files/a.dis" against "/data/m/model.tsm" gives
// "files/a.dis", "/data/b.dis" gives "../b.dis"; when lexically_relative returns an empty path the
// original comes back.
std::string RelativeToModel(const std::string& path, const std::string& baseFile,
                            const std::string& modelFileName) {
  const std::string& base = baseFile.empty() ? modelFileName : baseFile;
  if (base.empty() || path.empty()) return path;
  fs::path p = fs::path(Slashes(path)).lexically_normal();
  if (!p.is_absolute()) return path;
  std::error_code ec;
  fs::path folder = fs::absolute(fs::path(Slashes(base)), ec).parent_path().lexically_normal();
  fs::path rel = p.lexically_relative(folder);
  return rel.empty() ? path : rel.generic_string();
}

std::string AbsolutePath(const std::string& path) {
  if (path.empty()) return path;
  return AbsoluteFromModel(path, "", "");
}

// The exact name is tried first; FindFileNameNoCase fills the buffer with a bare name, which is
// joined back onto the folder.
std::string FindDerivedFile(const std::string& path) {
  if (path.empty()) return "";
  if (FileExists(path)) return path;
  const fs::path p(Slashes(path));
  char name[256];
  if (!FindFileNameNoCase(p.c_str(), name)) return "";
  return p.has_parent_path() ? (p.parent_path() / name).string() : std::string(name);
}

// baseFolder wins over the model file's folder, and a folder still relative is put under the
// current folder: "data/x.dis" with model "/m/model.tsm" gives "/m/data/x.dis".
std::string AbsoluteFromModel(const std::string& path, const std::string& baseFolder,
                              const std::string& modelFileName) {
  fs::path p(Slashes(path));
  if (p.is_absolute()) return p.lexically_normal().generic_string();
  fs::path folder;
  if (!baseFolder.empty()) {
    folder = fs::path(Slashes(baseFolder));
  } else if (!modelFileName.empty()) {
    folder = fs::path(Slashes(modelFileName)).parent_path();
  }
  std::error_code ec;
  if (!folder.is_absolute()) folder = fs::current_path(ec) / folder;
  return (folder / p).lexically_normal().generic_string();
}

}  // namespace tesmira::wb
