// Generated sets of old DOS model files (a dependence file, a formula file
// whose last record names the variable file, and that variable file), each
// with one damage or none: a file missing, a file emptied, a file cut short
// inside a record, or one record's length byte spoiled. The set is read as
// the workbench reads it (the dependence file, then the formulas, then the
// variables the formula file names; the formula file first when there is no
// dependence file) and what arrives is compared with what the set holds:
// every record before the damage arrives whole, every file that could not be
// read whole is said in a note with its name and what became of it, and a
// set without damage gives no note. The imported model is then saved and
// opened again and must come back the same.
//
// A failure prints the seed and the smallest set that still fails.
// TESMIRA_LEGACY_SETS sets how many sets run (default 500),
// TESMIRA_LEGACY_SEED the first seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "env_count.h"
#include "legacy_records.h"
#include "model_files_fixture.h"
#include "tesmira/model.h"
#include "tesmira/model_files.h"
#include "tesmira/objects.h"
#include "tesmira/short_string.h"
#include "tesmira/structures.h"

namespace {
namespace legacy_sets {

using namespace legacy_records;
using tesmira::ShortStringView;

// ---- the sets -------------------------------------------------------------------

struct LegacyVariable {
  std::string name;
  int code = 3;
  double p[4] = {};
  std::string fileBase, fileExtension;  // codes 10 and 12
  std::string description;
};

// A record of the formula file: a blank one (skipped), or a formula with or
// without a name.
struct LegacyFormula {
  bool blank = false;
  bool named = true;
  std::string name, text;
};

// A node of the dependence file; parent and children are places in the
// file (0-based), -1 for none.
struct LegacyNode {
  std::string name;
  int parent = -1;
  double correlation = 0.0;
  int copula = 0;
  std::vector<int> children;
};

enum class Damage { None, Missing, Emptied, Cut, Length };
enum FileId { Dep, Fml, Ran };

struct LegacySet {
  std::string base, ranBase, header;
  bool lowerCase = false;  // the files named in lower case, as copies often are
  std::vector<LegacyVariable> vars;
  std::vector<LegacyFormula> formulas;
  std::vector<LegacyNode> nodes;
  Damage damage = Damage::None;
  FileId file = Dep;
  std::size_t record = 0;  // Cut, Length: the record (0-based) of the file
  std::size_t kept = 0;    // Cut: the bytes of that record left
  std::size_t field = 0;   // Length: the offset of the spoiled length byte
  int length = 0;          // Length: the value it was given
};

constexpr const char* kExtensions[3] = {".DEP", ".FML", ".RAN"};
constexpr std::size_t kSizes[3] = {kNodeSize, kFormulaSize, kVariableSize};

std::size_t RecordCount(const LegacySet& s, FileId f) {
  return f == Dep ? s.nodes.size() : f == Fml ? s.formulas.size() + 2 : s.vars.size();
}

// The name a file of the set is given by the set's records.
std::string RecordedName(const LegacySet& s, FileId f) {
  return (f == Ran ? s.ranBase : s.base) + kExtensions[f];
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The name it has in the folder.
std::string FileName(const LegacySet& s, FileId f) {
  return s.lowerCase ? Lower(RecordedName(s, f)) : RecordedName(s, f);
}

// The sets of a seed: the standard 64-bit Mersenne twister, whose output
// the language fixes, so a seed gives one set everywhere.
class Rng {
 public:
  explicit Rng(uint64_t seed) : engine_(seed) {}
  int Int(int lo, int hi) {
    return lo + static_cast<int>(engine_() % static_cast<uint64_t>(hi - lo + 1));
  }
  bool Chance(int percent) { return Int(1, 100) <= percent; }
  char Letter(std::string_view letters) {
    return letters[static_cast<std::size_t>(Int(0, static_cast<int>(letters.size()) - 1))];
  }

 private:
  std::mt19937_64 engine_;
};

constexpr const char* kUpper = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr const char* kNameLetters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_";

// A name of up to 10 letters (often 8) that no other object of the set has,
// case aside.
std::string FreshName(Rng& rng, std::set<std::string>& taken) {
  for (;;) {
    const int length = rng.Chance(35) ? 8 : rng.Chance(20) ? 10 : rng.Int(1, 9);
    std::string name(1, rng.Letter(kUpper));
    if (rng.Chance(50)) name[0] = static_cast<char>(std::tolower(name[0]));
    while (static_cast<int>(name.size()) < length) name += rng.Letter(kNameLetters);
    if (taken.insert(Lower(name)).second) return name;
  }
}

std::string UpperName(Rng& rng, int lo, int hi) {
  std::string name;
  const int length = rng.Chance(30) ? hi : rng.Int(lo, hi);
  while (static_cast<int>(name.size()) < length) name += rng.Letter(kUpper);
  return name;
}

std::string Text(Rng& rng, int most) {
  std::string text;
  const int length = rng.Int(0, most);
  for (int k = 0; k < length; ++k) text += static_cast<char>(rng.Int(0x20, 0x7E));
  return text;
}

LegacySet RandomSet(uint64_t seed) {
  Rng rng(seed);
  LegacySet s;
  s.base = UpperName(rng, 1, 8);
  s.ranBase = s.base;
  if (rng.Chance(30)) do
      s.ranBase = UpperName(rng, 1, 8);
    while (Lower(s.ranBase) == Lower(s.base));
  s.header = Text(rng, 60);
  s.lowerCase = rng.Chance(20);
  std::set<std::string> taken;
  const int vars = rng.Int(1, 12);
  for (int k = 0; k < vars; ++k) {
    LegacyVariable v;
    v.name = FreshName(rng, taken);
    v.code = rng.Chance(80) ? rng.Int(0, 9) : rng.Chance(90) ? rng.Int(10, 12) : rng.Int(13, 255);
    for (double& p : v.p) p = rng.Int(-2000, 2000) / 16.0;
    // A byte gone bad in an exponent: a bound near the largest a 6-byte real holds.
    if (rng.Chance(10))
      v.p[rng.Int(0, 3)] =
          (rng.Chance(50) ? -1 : 1) * std::ldexp(1 + rng.Int(0, 127) / 128.0, rng.Int(60, 126));
    if (v.code == 10 || v.code == 12) {
      v.fileBase = UpperName(rng, 1, 8);
      v.fileExtension = "." + UpperName(rng, 0, rng.Chance(20) ? 13 : 3);
    }
    v.description = Text(rng, rng.Chance(10) ? 100 : 30);
    s.vars.push_back(v);
  }
  std::vector<std::string> words;
  for (const LegacyVariable& v : s.vars) words.push_back(v.name);
  const int formulas = rng.Int(0, 6);
  for (int k = 0; k < formulas; ++k) {
    if (k > 0 && rng.Chance(10)) s.formulas.push_back({true, false, "", ""});
    LegacyFormula f;
    f.named = rng.Chance(80);
    if (f.named) f.name = FreshName(rng, taken);
    const int terms = rng.Int(1, 4);
    for (int t = 0; t < terms; ++t) {
      if (t > 0) f.text += rng.Letter("+-*/");
      f.text +=
          rng.Chance(80)
              ? words[static_cast<std::size_t>(rng.Int(0, static_cast<int>(words.size()) - 1))]
              : std::to_string(rng.Int(1, 99));
    }
    if (f.named) words.push_back(f.name);
    s.formulas.push_back(f);
  }
  // Trees on some of the variables: built in one order, written in another.
  std::vector<int> chosen;
  for (int k = 0; k < vars; ++k)
    if (rng.Chance(70)) chosen.push_back(k);
  if (chosen.empty()) chosen.push_back(rng.Int(0, vars - 1));
  std::vector<int> place(chosen.size());
  for (std::size_t k = 0; k < place.size(); ++k) place[k] = static_cast<int>(k);
  for (std::size_t k = place.size(); k > 1; --k)
    std::swap(place[k - 1], place[static_cast<std::size_t>(rng.Int(0, static_cast<int>(k) - 1))]);
  s.nodes.resize(chosen.size());
  for (std::size_t k = 0; k < chosen.size(); ++k) {
    LegacyNode& n = s.nodes[static_cast<std::size_t>(place[k])];
    n.name = s.vars[static_cast<std::size_t>(chosen[k])].name;
    n.copula = rng.Int(0, 3);
    if (k > 0 && rng.Chance(75)) {
      n.parent = place[static_cast<std::size_t>(rng.Int(0, static_cast<int>(k) - 1))];
      int c = rng.Int(-63, 62);
      n.correlation = (c >= 0 ? c + 1 : c) / 64.0;
      s.nodes[static_cast<std::size_t>(n.parent)].children.push_back(place[k]);
    }
  }
  // The damage.
  const int pick = rng.Int(0, 99);
  s.damage = pick < 20   ? Damage::None
             : pick < 40 ? Damage::Missing
             : pick < 60 ? Damage::Emptied
             : pick < 80 ? Damage::Cut
                         : Damage::Length;
  s.file = static_cast<FileId>(rng.Int(0, 2));
  const std::size_t records = RecordCount(s, s.file);
  s.record = static_cast<std::size_t>(rng.Int(0, static_cast<int>(records) - 1));
  s.kept = static_cast<std::size_t>(rng.Int(1, static_cast<int>(kSizes[s.file]) - 1));
  if (s.damage == Damage::Length) {
    // A length byte made longer than its text (into the field's padding or
    // past the field).
    std::vector<std::pair<std::size_t, std::size_t>> fields;  // offset, length now
    if (s.file == Dep) {
      const LegacyNode& n = s.nodes[s.record];
      const std::string parent =
          n.parent >= 0 ? s.nodes[static_cast<std::size_t>(n.parent)].name : "";
      fields = {{0, s.base.size()}, {10, n.name.size()}, {652, parent.size()}};
    } else if (s.file == Fml) {
      std::string text = s.header;
      if (s.record == records - 1) text = s.ranBase;
      if (s.record > 0 && s.record < records - 1) {
        const LegacyFormula& f = s.formulas[s.record - 1];
        text = f.named ? ":" + f.name + ":" + f.text : f.text;
      }
      fields = {{0, text.size()}};
    } else {
      const LegacyVariable& v = s.vars[s.record];
      fields = {{1, v.name.size()}, {37, v.description.size()}};
      if (v.code == 10 || v.code == 12)
        fields.insert(fields.end(), {{13, v.fileBase.size()}, {22, v.fileExtension.size()}});
    }
    const auto& [offset, now] =
        fields[static_cast<std::size_t>(rng.Int(0, static_cast<int>(fields.size()) - 1))];
    s.field = offset;
    s.length = rng.Int(static_cast<int>(now) + 1, 255);
    if (now >= 255) s.damage = Damage::None;
  }
  return s;
}

std::string Describe(const LegacySet& s) {
  std::ostringstream out;
  out << "base " << s.base << ", variables in " << s.ranBase << ".RAN"
      << (s.lowerCase ? ", files named in lower case" : "") << "\n";
  for (const LegacyVariable& v : s.vars) {
    out << "  var " << v.name << " code " << v.code;
    if (v.code == 10 || v.code == 12)
      out << " file '" << v.fileBase << "' '" << v.fileExtension << "'";
    else
      out << " p " << v.p[0] << " " << v.p[1] << " " << v.p[2] << " " << v.p[3];
    out << " '" << v.description << "'\n";
  }
  for (const LegacyFormula& f : s.formulas)
    out << "  formula "
        << (f.blank   ? "(blank)"
            : f.named ? ":" + f.name + ":"
                      : "(no name) ")
        << f.text << "\n";
  for (std::size_t k = 0; k < s.nodes.size(); ++k) {
    const LegacyNode& n = s.nodes[k];
    out << "  node " << k + 1 << " " << n.name << " parent " << n.parent + 1 << " corr "
        << n.correlation << " copula " << n.copula << " children";
    for (int c : n.children) out << " " << c + 1;
    out << "\n";
  }
  static const char* const kDamages[] = {"none", "missing", "emptied", "cut", "length"};
  out << "damage: " << kDamages[static_cast<int>(s.damage)] << " " << FileName(s, s.file);
  if (s.damage == Damage::Cut) out << " in record " << s.record + 1 << " after " << s.kept;
  if (s.damage == Damage::Length)
    out << " record " << s.record + 1 << " byte " << s.field << " := " << s.length;
  out << "\n";
  return out.str();
}

// ---- the files ------------------------------------------------------------------

std::string Bytes(const LegacySet& s, FileId f) {
  std::string bytes;
  if (f == Dep) {
    for (const LegacyNode& n : s.nodes) {
      std::vector<int16_t> children;
      for (int c : n.children) children.push_back(static_cast<int16_t>(c + 1));
      const std::string parent =
          n.parent >= 0 ? s.nodes[static_cast<std::size_t>(n.parent)].name : "";
      bytes += NodeRecord(s.base, n.name, parent, ToReal48(n.correlation), children, -1, n.copula);
    }
  } else if (f == Fml) {
    bytes += FormulaRecord(s.header);
    for (const LegacyFormula& x : s.formulas)
      bytes += FormulaRecord(x.blank ? "" : x.named ? ":" + x.name + ":" + x.text : x.text);
    bytes += FormulaRecord(s.ranBase);
  } else {
    for (const LegacyVariable& v : s.vars) {
      if (v.code == 10 || v.code == 12) {
        bytes += FileVariableRecord(v.name, v.code, v.fileBase, v.fileExtension, v.description);
      } else {
        bytes +=
            VariableRecord(v.name, v.code,
                           {ToReal48(v.p[0]), ToReal48(v.p[1]), ToReal48(v.p[2]), ToReal48(v.p[3])},
                           v.description);
      }
    }
  }
  if (s.file != f) return bytes;
  const std::size_t at = s.record * kSizes[f];
  if (s.damage == Damage::Emptied) bytes.clear();
  if (s.damage == Damage::Cut) bytes.resize(at + s.kept);
  if (s.damage == Damage::Length) bytes[at + s.field] = static_cast<char>(s.length);
  return bytes;
}

// ---- what must arrive -------------------------------------------------------------

struct Expected {
  std::string model;               // in the canonical form
  std::vector<std::string> notes;  // "kind|first|second"
};

std::string Number(double x) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", x);
  return text;
}

std::string VariableLine(const std::string& name, int type, const double* p, int params,
                         const std::string& file, const std::string& description) {
  std::string line = "var " + name + " type " + std::to_string(type);
  for (int k = 0; k < params; ++k) line += " " + Number(p[k]);
  if (!file.empty()) line += " file " + file;
  return line + " '" + description + "'";
}

std::string NodeLine(const std::string& name, const std::string& parent, double correlation,
                     int typeBits, const std::vector<std::string>& children) {
  std::string line = "node " + name + " parent " + (parent.empty() ? "-" : parent) + " corr " +
                     Number(correlation) + " bits " + std::to_string(typeBits) + " children";
  for (const std::string& c : children) line += " " + c;
  return line;
}

std::string Canonical(std::vector<std::string> vars, const std::vector<std::string>& formulas,
                      std::vector<std::string> nodes) {
  std::sort(vars.begin(), vars.end());
  std::sort(nodes.begin(), nodes.end());
  std::string out;
  for (const std::vector<std::string>* list :
       std::initializer_list<const std::vector<std::string>*>{&vars, &formulas, &nodes})
    for (const std::string& line : *list) out += line + "\n";
  return out;
}

constexpr int kTypes[10] = {DistConstant,  DistUniform,     DistLogUniform, DistNormal,
                            DistLogNormal, DistExponential, DistGamma,      DistWeibull,
                            DistBeta,      DistTriangular};
constexpr int kParams[10] = {1, 2, 2, 2, 2, 4, 4, 4, 4, 4};

std::string Plural(std::size_t n, const std::string& word) {
  return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

// How many of a file's records are read (those before its damage), with
// the note its damage gives; word names its objects ("variable", "node").
std::size_t ReadRecords(const LegacySet& s, FileId f, std::size_t records, const std::string& word,
                        const std::string& why, std::vector<std::string>& notes) {
  const std::string name = FileName(s, f);
  if (s.file != f || s.damage == Damage::None) return records;
  if (s.damage == Damage::Emptied) {
    notes.push_back("1|" + name + "|it is empty; 0 " + word + "s read");
    return 0;
  }
  const std::size_t left = s.damage == Damage::Cut ? 1 : records - s.record;
  notes.push_back("1|" + name + "|record " + std::to_string(s.record + 1) + " " +
                  (s.damage == Damage::Cut ? std::string("is cut short") : why) + "; " +
                  Plural(s.record, word) + " read, " + Plural(left, "record") +
                  " from there on not taken");
  return s.record;
}

std::string VariableWhy(std::size_t field) {
  return field == 1    ? "has a damaged name"
         : field == 37 ? "has a damaged description"
                       : "has a damaged file name";
}

std::string NodeWhy(std::size_t field) {
  return field == 0    ? "has a damaged model name"
         : field == 10 ? "has a damaged name"
                       : "has a damaged parent name";
}

std::string Short(double x) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", x);
  return text;
}

// What no distribution of the record's code can be: a code above 12, or
// the bounds of a Uniform (P1 < P2), a LogUniform (0 < P1 < P2), a Beta
// (P3 < P4) or a Triangular (P3 <= P2 <= P4, P3 < P4) crossed.
std::string ImpossibleDistribution(const LegacyVariable& v) {
  const double* p = v.p;
  const std::string crossed = " whose bounds cross (";
  if (v.code > 12)
    return "has the distribution code " + std::to_string(v.code) +
           ", which names none; taken without a distribution";
  if (v.code == 1 && p[0] >= p[1])
    return "is a Uniform" + crossed + "a " + Short(p[0]) + ", b " + Short(p[1]) +
           "); taken as it stands";
  if (v.code == 2 && (p[0] <= 0 || p[0] >= p[1]))
    return "is a LogUniform" + crossed + "a " + Short(p[0]) + ", b " + Short(p[1]) +
           "); taken as it stands";
  if (v.code == 8 && p[2] >= p[3])
    return "is a Beta" + crossed + "a " + Short(p[2]) + ", b " + Short(p[3]) +
           "); taken as it stands";
  if (v.code == 9 && (p[2] > p[1] || p[1] > p[3] || p[2] >= p[3]))
    return "is a Triangular" + crossed + "a " + Short(p[2]) + ", m " + Short(p[1]) + ", b " +
           Short(p[3]) + "); taken as it stands";
  return {};
}

Expected Expect(const LegacySet& s) {
  Expected e;
  std::vector<std::string> vars, formulas, nodes;
  const bool depThere = !(s.file == Dep && s.damage == Damage::Missing);
  // The dependence file.
  if (depThere) {
    const std::size_t read = ReadRecords(s, Dep, s.nodes.size(), "node", NodeWhy(s.field), e.notes);
    const bool cut = s.file == Dep && s.damage == Damage::Cut;
    // The links of a node read to nodes lost with the cut are dropped and said.
    std::vector<std::string> dropped;
    for (std::size_t k = 0; k < read; ++k) {
      const LegacyNode& n = s.nodes[k];
      std::vector<std::string> children;
      std::string outside;
      int outsideCount = 0;
      for (int c : n.children) {
        if (static_cast<std::size_t>(c) < read)
          children.push_back(s.nodes[static_cast<std::size_t>(c)].name);
        else if (cut && ++outsideCount <= 5)
          outside += (outside.empty() ? "" : ", ") + std::to_string(c + 1);
        else if (cut && outsideCount == 6)
          outside += ", ...";
      }
      if (outsideCount > 0)
        dropped.push_back("1|" + FileName(s, Dep) + "|record " + std::to_string(k + 1) + " (node " +
                          n.name + ") names " + std::to_string(outsideCount) +
                          (outsideCount == 1 ? " child" : " children") + " outside the file (" +
                          outside + "); those links were dropped");
      const bool linked = n.parent >= 0 && static_cast<std::size_t>(n.parent) < read;
      nodes.push_back(NodeLine(n.name,
                               linked ? s.nodes[static_cast<std::size_t>(n.parent)].name : "",
                               n.correlation, n.copula, children));
    }
    e.notes.insert(e.notes.end() - (s.file == Dep && s.damage != Damage::None ? 1 : 0),
                   dropped.begin(), dropped.end());
  }
  // The formula file; whether its last record, naming the variable file,
  // was read.
  const std::string fml = FileName(s, Fml);
  bool trailer = false;
  std::string formulaFile;
  if (s.file == Fml && s.damage == Damage::Missing) {
    e.notes.push_back("4|" + RecordedName(s, Fml) + "|the model has no formulas");
  } else {
    formulaFile = fml;
    const std::size_t records = s.formulas.size() + 2;
    std::size_t before = 0;  // the formulas of the records before the damage
    const bool damaged =
        s.file == Fml && s.damage != Damage::None && !(s.damage == Damage::Length && s.record == 0);
    const std::size_t end = !damaged ? records - 1 : s.damage == Damage::Emptied ? 0 : s.record;
    for (std::size_t r = 1; r < end; ++r) {
      const LegacyFormula& f = s.formulas[r - 1];
      if (f.blank && r > 1) continue;
      ++before;
      formulas.push_back("formula " + f.name + ": " + f.text);
    }
    if (damaged && s.damage == Damage::Emptied) {
      e.notes.push_back("1|" + fml + "|it is empty; 0 formulas read");
    } else if (damaged) {
      const std::size_t left =
          s.damage == Damage::Cut ? 1 : std::max<std::size_t>(records - 1 - s.record, 1);
      e.notes.push_back("1|" + fml + "|record " + std::to_string(s.record + 1) + " " +
                        (s.damage == Damage::Cut ? "is cut short" : "has a damaged length") + "; " +
                        Plural(before, "formula") + " read, " + Plural(left, "record") +
                        " from there on not taken");
    }
    trailer = !damaged || (s.damage == Damage::Length && s.record < records - 1);
  }
  // The variables: from the file the formula file names, or (its last
  // record lost) the formula file's own name's, or (no formula file) the
  // model's, as the dependence file gives it.
  const std::string own = formulaFile.empty() ? s.base : fml.substr(0, fml.size() - 4);
  const std::string wanted = (trailer ? s.ranBase : own) + ".RAN";
  const bool ranThere = !(s.file == Ran && s.damage == Damage::Missing);
  if (Lower(wanted) == Lower(FileName(s, Ran)) && ranThere) {
    std::vector<std::string> damage;  // said after the records read before it
    const std::size_t read =
        ReadRecords(s, Ran, s.vars.size(), "variable", VariableWhy(s.field), damage);
    for (std::size_t k = 0; k < read; ++k) {
      const LegacyVariable& v = s.vars[k];
      if (const std::string why = ImpossibleDistribution(v); !why.empty())
        e.notes.push_back("1|" + FileName(s, Ran) + "|record " + std::to_string(k + 1) +
                          " (variable " + v.name + ") " + why);
      if (v.code <= 9) {
        double p[4] = {};
        std::copy(v.p, v.p + kParams[v.code], p);
        vars.push_back(VariableLine(v.name, kTypes[v.code], p, 4, "", v.description));
      } else {
        const std::string file = v.fileBase + v.fileExtension;
        vars.push_back(VariableLine(v.name,
                                    v.code == 10   ? DistFile100
                                    : v.code == 12 ? DistSampleFile
                                                   : 0,
                                    nullptr, 0,
                                    v.code == 10   ? file.substr(0, 12)
                                    : v.code == 12 ? file
                                                   : "",
                                    v.description));
      }
    }
    e.notes.insert(e.notes.end(), damage.begin(), damage.end());
  } else {
    e.notes.push_back("4|" + wanted + "|" +
                      (trailer ? formulaFile + " names it as the model's variable file; " : "") +
                      "the model has no variables");
  }
  e.model = Canonical(vars, formulas, nodes);
  return e;
}

// ---- what arrived -------------------------------------------------------------------

std::string NodeNameOf(void* node) {
  char name[256] = {};
  GetDepNodeName(node, name);
  return name;
}

std::string Arrived() {
  std::vector<std::string> vars, formulas, nodes;
  for (int k = 1; k <= GetNumberOfRandomVariables(); ++k) {
    const TExtendedRandomVariable* rv = GetRanVar(k);
    const TDistribution& d = rv->distribution;
    const std::string name(ShortStringView(d.name));
    const std::string description(ShortStringView(rv->description));
    const int* typed = std::find(std::begin(kTypes), std::end(kTypes), int{d.distType});
    if (typed != std::end(kTypes)) {
      double p[4];
      for (int j = 0; j < 4; ++j) p[j] = d.u.params[j];
      vars.push_back(VariableLine(name, d.distType, p, 4, "", description));
    } else {
      const std::string file =
          d.distType == DistFile100      ? std::string(ShortStringView(d.u.fileName, 253))
          : d.distType == DistSampleFile ? std::string(ShortStringView(d.u.sample.sampleFile))
                                         : std::string();
      vars.push_back(VariableLine(name, d.distType, nullptr, 0, file, description));
    }
  }
  for (int k = 0; k < GetNumberOfFormulas(); ++k)
    formulas.push_back("formula " + std::string(ShortStringView(GetUDF(k)->name)) + ": " +
                       std::string(ShortStringView(GetUDF(k)->text)));
  for (int k = 1; k <= GetNumberOfDepNodes(true); ++k) {
    void* node = GetNode(k);
    const auto* v1 = static_cast<const TDepNodeV1*>(node);
    void* other = nullptr;
    int32_t count = 0;
    std::vector<std::string> children;
    Process_dep_node(node, &other, &count, DepNodeCount);
    for (int32_t c = 1; c <= count; ++c) {
      int32_t at = c;
      void* child = nullptr;
      if (Process_dep_node(node, &child, &at, DepNodeChild)) children.push_back(NodeNameOf(child));
    }
    void* parent = nullptr;
    int32_t index = 0;
    const bool linked = Process_dep_node(node, &parent, &index, DepNodeParent);
    nodes.push_back(NodeLine(NodeNameOf(node), linked ? NodeNameOf(parent) : "",
                             IsNodeDesign2() ? -9.0 : v1->rankCorr,
                             IsNodeDesign2() ? -9 : v1->typeBits, children));
  }
  return Canonical(vars, formulas, nodes);
}

std::vector<std::string> Notes() {
  std::vector<std::string> notes;
  for (int n = 1; n <= GetLegacyImportNotesNumber(); ++n) {
    char first[256] = {}, second[256] = {};
    const int kind = GetLegacyImportNote(n, first, second);
    notes.push_back(std::to_string(kind) + "|" + first + "|" + second);
  }
  return notes;
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += "  " + line + "\n";
  return out.empty() ? "  (none)\n" : out;
}

// ---- one set ------------------------------------------------------------------------

class GeneratedLegacySets : public ModelFilesTest {
 protected:
  // Writes the set, reads it as the workbench does, compares, saves, opens
  // and compares again; empty when all held, else what did not.
  std::string Run(const LegacySet& s) {
    if (!Init_data()) return "Init_data failed";
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir_, ec))
      std::filesystem::remove_all(entry.path(), ec);
    for (FileId f : {Dep, Fml, Ran})
      if (!(s.file == f && s.damage == Damage::Missing))
        WriteAll(Path(FileName(s, f)), Bytes(s, f));
    // The workbench's conversion: the file opened, then its companions.
    const FileId entry = s.file == Dep && s.damage == Damage::Missing ? Fml : Dep;
    uint8_t kind = 0;
    DOStoTSMObjects(Path(FileName(s, entry)).c_str(), &kind);
    if (kind == ObjDependenceNode) {
      kind = ObjFormula;
      DOStoTSMObjects("", &kind);
    }
    if (kind == ObjFormula) {
      kind = ObjRandomVariable;
      DOStoTSMObjects("", &kind);
    }
    const Expected e = Expect(s);
    const std::string arrived = Arrived();
    const std::vector<std::string> notes = Notes();
    std::string failure;
    if (arrived != e.model) failure += "expected model:\n" + e.model + "arrived:\n" + arrived;
    if (notes != e.notes)
      failure += "expected notes:\n" + Lines(e.notes) + "notes:\n" + Lines(notes);
    if (!failure.empty()) return failure;
    // Saved as the workbench saves an imported model, and opened again.
    const std::string saved = Path("model.tsm");
    Mark_AllTSMObjectsSelected(true);
    if (WriteTSMFile(saved.c_str()) == TsmWriteFailed) return "the save failed";
    if (!Init_data()) return "Init_data failed";
    if (LoadTSMFile(saved.c_str(), TsmOpen) < 0) return "the open failed";
    const std::string opened = Arrived();
    if (opened != arrived) return "imported:\n" + arrived + "after Save and Open:\n" + opened;
    return {};
  }

  // The smallest set (fewer variables, formulas and nodes) that still fails.
  LegacySet Shrink(LegacySet s) {
    bool smaller = true;
    while (smaller) {
      smaller = false;
      std::vector<std::function<bool(LegacySet&)>> cuts;
      for (std::size_t k = 0; k < s.formulas.size(); ++k)
        cuts.push_back([k](LegacySet& t) { return DropRecord(t, Fml, k); });
      for (std::size_t k = 0; k < s.nodes.size(); ++k)
        cuts.push_back([k](LegacySet& t) { return DropRecord(t, Dep, k); });
      for (std::size_t k = 0; k < s.vars.size(); ++k)
        cuts.push_back([k](LegacySet& t) { return DropRecord(t, Ran, k); });
      for (const auto& cut : cuts) {
        LegacySet t = s;
        if (!cut(t) || Run(t).empty()) continue;
        s = t;
        smaller = true;
        break;
      }
    }
    return s;
  }

  // Takes object k out of the set (a formula, a node without children, a
  // variable without a node); false when it may not go.
  static bool DropRecord(LegacySet& s, FileId f, std::size_t k) {
    const std::size_t record = f == Fml ? k + 1 : k;
    if (s.file == f && s.damage != Damage::None && s.damage != Damage::Missing &&
        s.damage != Damage::Emptied) {
      if (record == s.record) return false;
      if (record < s.record) --s.record;
    }
    if (RecordCount(s, f) <= 1 && f != Fml) return false;
    if (f == Fml) {
      s.formulas.erase(s.formulas.begin() + static_cast<std::ptrdiff_t>(k));
      return true;
    }
    if (f == Ran) {
      const std::string name = s.vars[k].name;
      for (const LegacyNode& n : s.nodes)
        if (n.name == name) return false;
      s.vars.erase(s.vars.begin() + static_cast<std::ptrdiff_t>(k));
      return true;
    }
    if (!s.nodes[k].children.empty()) return false;
    const int gone = static_cast<int>(k);
    s.nodes.erase(s.nodes.begin() + gone);
    for (LegacyNode& n : s.nodes) {
      if (n.parent > gone) --n.parent;
      n.children.erase(std::remove(n.children.begin(), n.children.end(), gone), n.children.end());
      for (int& c : n.children)
        if (c > gone) --c;
    }
    return true;
  }
};

TEST_F(GeneratedLegacySets, EveryIntactRecordArrivesAndEveryDamageIsSaid) {
  tesmira::test::ForEachSeed("TESMIRA_LEGACY_SEED", "TESMIRA_LEGACY_SETS", 500, [&](uint64_t seed) {
    const LegacySet s = RandomSet(seed);
    if (Run(s).empty()) return false;
    const LegacySet small = Shrink(s);
    ADD_FAILURE() << "seed " << seed << " (TESMIRA_LEGACY_SEED=" << seed
                  << " TESMIRA_LEGACY_SETS=1)\n"
                  << Describe(s) << "smallest failing set:\n"
                  << Describe(small) << Run(small);
    return true;
  });
}

}  // namespace legacy_sets
}  // namespace
