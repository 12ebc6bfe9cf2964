/*
 * Holds an INI file in memory as ordered lines and writes it back whole. Load splits the file into
 * a preamble and sections of TLine. Each section's Entries map and the file's sectionIndex_ map a
 * lower-cased name to a position in a vector. Every insertion or erase must keep these maps in
 * step: Add appends at the next position, while Reindex and ReindexSections rebuild them after an
 * erase shifts positions. The write methods change memory and then call Changed, which writes the
 * file through UpdateFile only while auto-save is on. Text renders the lines with CR LF.
 */
#include "ini_file.h"

#include <charconv>
#include <filesystem>
#include <fstream>

#include "ascii_text.h"
#include "replacing_file.h"

namespace common {

namespace {

// Stripping a trailing CR drops the one getline leaves on a CR LF line read in binary mode: "key =
// v \r" gives the value "v".
std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// The name under which a section or key is indexed: ASCII letters in lower
// case, so that equal keys are those SameNameAscii finds equal.
std::string IndexName(std::string_view name) { return LowerCaseAscii(name); }

}  // namespace

bool ParseInt32(std::string_view text, int32_t& value) {
  text = TrimBlanks(text);
  // std::from_chars does not accept a leading '+', so it is removed here.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  int32_t v = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // Out-of-range text such as "2147483648" and trailing text such as "12abc" fail; value is left
  // untouched on failure.
  if (ec != std::errc() || ptr != text.data() + text.size()) return false;
  value = v;
  return true;
}

TIniFile::TIniFile(std::string path) : path_(std::move(path)) { Load(); }

TIniFile::TLine* TIniFile::TSection::Find(const std::string& key) {
  auto it = Entries.find(IndexName(key));
  // The pointer into Lines lasts only until Lines changes.
  return it == Entries.end() ? nullptr : &Lines[it->second];
}

void TIniFile::TSection::Add(TLine line) {
  // The index is the position the line gets by the push_back below. emplace keeps an existing
  // mapping, so for a repeated key the first line stays indexed.
  if (line.IsEntry) Entries.emplace(IndexName(line.Key), Lines.size());
  Lines.push_back(std::move(line));
}

void TIniFile::TSection::Reindex() {
  // An erase shifts every later line by one, so the whole map is rebuilt.
  Entries.clear();
  for (size_t i = 0; i < Lines.size(); ++i)
    if (Lines[i].IsEntry) Entries.emplace(IndexName(Lines[i].Key), i);
}

TIniFile::TSection& TIniFile::AddSection(const std::string& section) {
  // Callers add a section only after FindSection failed. The reference returned is invalid after
  // the next AddSection, since push_back may reallocate.
  sectionIndex_.emplace(IndexName(section), sections_.size());
  sections_.push_back(TSection{section, {}, {}});
  return sections_.back();
}

void TIniFile::ReindexSections() {
  sectionIndex_.clear();
  for (size_t i = 0; i < sections_.size(); ++i)
    sectionIndex_.emplace(IndexName(sections_[i].Name), i);
}

void TIniFile::Load() {
  preamble_.clear();
  sections_.clear();
  sectionIndex_.clear();
  // Binary mode keeps CR, which TrimBlanks removes. A file that cannot be opened leaves everything
  // empty.
  std::ifstream in(path_, std::ios::binary);
  if (!in) return;
  std::string line;
  TSection* current = nullptr;
  while (std::getline(in, line)) {
    std::string_view l = TrimBlanks(line);
    if (l.empty()) continue;  // blank lines are written anew between sections
    if (l.front() == '[') {
      size_t close = l.find(']');
      // "[Main]" has close = 5 and gives "Main"; without ']' the rest of the line is the name. A
      // repeated header reopens the first section of that name.
      std::string name(l.substr(1, close == std::string_view::npos ? l.size() - 1 : close - 1));
      current = FindSection(name);
      if (current == nullptr) current = &AddSection(name);
      continue;
    }
    size_t eq = l.find('=');
    // A comment line is kept raw even when it holds '=', so a commented-out "key=value" is no
    // entry.
    if (eq == std::string_view::npos || l.front() == ';' || l.front() == '#') {
      if (current == nullptr)
        preamble_.emplace_back(l);
      else
        current->Add(TLine{false, {}, std::string(l)});
      continue;
    }
    std::string key(TrimBlanks(l.substr(0, eq)));
    std::string value(TrimBlanks(l.substr(eq + 1)));
    // A key=value line before any section is kept as preamble text and cannot be read as an entry.
    if (current == nullptr) {
      preamble_.emplace_back(l);
      continue;
    }
    // The first occurrence of a key counts; later ones are dropped.
    if (current->Find(key) == nullptr) current->Add(TLine{true, key, value});
  }
}

std::string TIniFile::Text() const {
  std::string out;
  for (const auto& p : preamble_) out += p + "\r\n";
  for (size_t i = 0; i < sections_.size(); ++i) {
    // Since Load drops blank lines, the only blank lines written are these, one before each
    // section except a first one with no preamble.
    if (i > 0 || !preamble_.empty()) out += "\r\n";
    out += "[" + sections_[i].Name + "]\r\n";
    for (const auto& e : sections_[i].Lines)
      out += e.IsEntry ? e.Key + "=" + e.Value + "\r\n" : e.Value + "\r\n";
  }
  return out;
}

void TIniFile::UpdateFile() const {
  std::string error;
  // The file is replaced as a whole; the error text, when there is one, is appended to the
  // message.
  if (!ReplaceFileContent(path_, Text(), error))
    throw EIniFileError("Cannot write the settings file " + path_ +
                        (error.empty() ? "" : ": " + error));
}

void TIniFile::Changed() {
  // With auto-save off, changes stay in memory until UpdateFile.
  if (autoSave_) UpdateFile();
}

const TIniFile::TSection* TIniFile::FindSection(const std::string& section) const {
  auto it = sectionIndex_.find(IndexName(section));
  return it == sectionIndex_.end() ? nullptr : &sections_[it->second];
}

TIniFile::TSection* TIniFile::FindSection(const std::string& section) {
  auto it = sectionIndex_.find(IndexName(section));
  return it == sectionIndex_.end() ? nullptr : &sections_[it->second];
}

const TIniFile::TLine* TIniFile::FindEntry(const std::string& section,
                                           const std::string& key) const {
  const TSection* s = FindSection(section);
  if (s == nullptr) return nullptr;
  auto it = s->Entries.find(IndexName(key));
  return it == s->Entries.end() ? nullptr : &s->Lines[it->second];
}

bool TIniFile::SectionExists(const std::string& section) const {
  return FindSection(section) != nullptr;
}

bool TIniFile::ValueExists(const std::string& section, const std::string& key) const {
  return FindEntry(section, key) != nullptr;
}

std::vector<std::string> TIniFile::ReadSection(const std::string& section) const {
  // Keys come in file order, in the spelling first written.
  std::vector<std::string> keys;
  if (const TSection* s = FindSection(section))
    for (const auto& e : s->Lines)
      if (e.IsEntry) keys.push_back(e.Key);
  return keys;
}

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& defaultValue) const {
  const TLine* e = FindEntry(section, key);
  return e == nullptr ? defaultValue : e->Value;
}

int32_t TIniFile::ReadInteger(const std::string& section, const std::string& key,
                              int32_t defaultValue) const {
  const TLine* e = FindEntry(section, key);
  int32_t v = 0;
  // An empty value or "abc" reads as the default.
  if (e == nullptr || !ParseInt32(e->Value, v)) return defaultValue;
  return v;
}

bool TIniFile::ReadBool(const std::string& section, const std::string& key,
                        bool defaultValue) const {
  // "2" reads true; "yes" is no integer and so reads as the default.
  return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TIniFile::WriteString(const std::string& section, const std::string& key,
                           const std::string& value) {
  // Line breaks would split the entry; they are written as blanks.
  std::string v = value;
  // Load reads line by line, so a break inside a value would come back as separate lines.
  for (char& c : v)
    if (c == '\r' || c == '\n') c = ' ';
  TSection* s = FindSection(section);
  // A new section goes at the end of the file, and a new key at the end of its section.
  if (s == nullptr) s = &AddSection(section);
  if (TLine* e = s->Find(key))
    e->Value = v;
  else
    s->Add(TLine{true, key, v});
  Changed();
}

void TIniFile::WriteInteger(const std::string& section, const std::string& key, int32_t value) {
  WriteString(section, key, std::to_string(value));
}

void TIniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

void TIniFile::DeleteKey(const std::string& section, const std::string& key) {
  TSection* s = FindSection(section);
  if (s == nullptr) return;
  auto it = s->Entries.find(IndexName(key));
  if (it == s->Entries.end()) return;
  // Only the entry's line goes; comment lines around it stay. Reindex follows because later
  // positions shifted.
  s->Lines.erase(s->Lines.begin() + static_cast<std::ptrdiff_t>(it->second));
  s->Reindex();
  Changed();
}

void TIniFile::EraseSection(const std::string& section) {
  auto it = sectionIndex_.find(IndexName(section));
  if (it == sectionIndex_.end()) return;
  // The section's kept raw lines go with it; sections after it shift down, so the index is
  // rebuilt.
  sections_.erase(sections_.begin() + static_cast<std::ptrdiff_t>(it->second));
  ReindexSections();
  Changed();
}

}  // namespace common
