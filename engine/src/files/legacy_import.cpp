// Import of the old DOS generation's models: random variables (".RAN"),
// formulas (".FML") and dependence nodes (".DEP" or ".2<type>0"), files of
// fixed-size records with 6-byte reals.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ascii_text.h"
#include "files/buffered_file.h"
#include "model/export_guard.h"
#include "model/file_names.h"
#include "model/node_references.h"
#include "model/short_string.h"
#include "model/sim_blocks.h"
#include "model/store.h"
#include "tesmira/model.h"
#include "tesmira/model_files.h"
#include "tesmira/record_checks.h"
#include "tesmira/structures.h"

namespace tesmira {
namespace {

constexpr std::size_t kVariableRecord = 138;
constexpr std::size_t kFormulaRecord = 256;
constexpr std::size_t kNodeRecord = 875;
constexpr int kMaxLegacyChildren = 99;

struct ImportNote {
  int32_t kind;  // LegacyNoteDamaged, LegacyNoteRenamed, LegacyNoteRefused
  std::string first, second;
};

struct ImportState {
  bool countOnly = false;
  // Folder the readers look in; empty: the model's folder.
  std::string folder;
  // What the imports since the last clearing could not take as it stood.
  std::vector<ImportNote> notes;
  // The names that had to change, old to new, so that a variable, its node
  // and its parent references keep one name across the model's files.
  std::map<std::string, std::string> renamed;
  // The names that the model's files give their objects, lower case.
  std::set<std::string> modelNames;
  // The base name of the variable file, as the model's formula file names
  // it (or its own, when it names none); empty before a formula file was met.
  std::string variableFile;
  // The formula file met, and whether its last record named the variable
  // file (a file cut short, or with that record damaged, names none).
  std::string formulaFile;
  bool variableFileNamed = false;
};

ImportState& Import() {
  static ImportState state;
  return state;
}

// The short string at p of a field with room for limit characters.
std::string FieldText(const uint8_t* p, std::size_t limit) {
  std::size_t n = std::min<std::size_t>(p[0], limit);
  return std::string(reinterpret_cast<const char*>(p + 1), n);
}

std::string_view FileNameOf(std::string_view path) {
  std::size_t slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

void Note(int32_t kind, std::string first, std::string second) {
  Import().notes.push_back({kind, std::move(first), std::move(second)});
}

std::string Lower(std::string_view text) { return common::LowerCaseAscii(text); }

// The names a file gives its objects, lower case: a name made for another
// object must not take one of them.
using FileNames = std::set<std::string>;

bool NameTaken(const std::string& name, const FileNames& fileNames) {
  if (fileNames.count(Lower(name)) > 0 || Import().modelNames.count(Lower(name)) > 0) return true;
  int32_t kind = 0;
  if (Object_exists(name.c_str(), &kind) != 0) return true;
  for (const auto& [from, to] : Import().renamed)
    if (Lower(to) == Lower(name)) return true;
  return false;
}

// The name an object of an old file is given. A name with letters no name
// may hold, or that the formulas cannot read, has them made "_" (as blanks
// are where a name is typed) and, when that name is taken by the model or by
// the file, is counted up ("a_b1", "a_b2"...) until it is free; every change
// is noted.
std::string ImportedName(const std::string& name, const FileNames& fileNames) {
  if (AcceptedNameLetters(name) && FormulaReadableName(name)) return name;
  ImportState& st = Import();
  // Another file of the model met it first: a variable, its node and the
  // references to it keep one name.
  if (auto it = st.renamed.find(name); it != st.renamed.end()) return it->second;
  std::string base = ReadableName(name);
  base.resize(std::min<std::size_t>(base.size(), MaxNameLength));
  std::string candidate = base;
  std::size_t cut = base.find_last_not_of("0123456789") + 1;  // npos + 1 == 0
  long long number = cut < base.size() ? std::stoll(base.substr(cut, 15)) : 0;
  base.resize(cut);
  for (int guard = 0; guard < 100000 && NameTaken(candidate, fileNames); ++guard) {
    const std::string digits = std::to_string(++number);
    candidate =
        base.substr(0, MaxNameLength - std::min<std::size_t>(digits.size(), MaxNameLength)) +
        digits;
  }
  st.renamed[name] = candidate;
  Note(LegacyNoteRenamed, name, candidate);
  return candidate;
}

// Whether a short string's letters hold a NUL byte, which no name or text of
// an old file holds: a damaged length byte takes in the field's padding.
bool HoldsNul(const std::string& text) { return text.find('\0') != std::string::npos; }

// Notes a file whose reading ended early: the record (1-based) where it
// ended, why, how many objects were read and how many records were left.
void NoteDamage(const std::string& path, std::size_t record, const std::string& why, int32_t read,
                std::size_t left, const char* objects) {
  std::string word = objects;
  if (read == 1) word.pop_back();  // "1 variable"
  std::string detail = "record " + std::to_string(record) + " " + why + "; " +
                       std::to_string(read) + " " + word + " read, " + std::to_string(left) +
                       (left == 1 ? " record" : " records") + " from there on not taken";
  Note(LegacyNoteDamaged, std::string(FileNameOf(path)), detail);
}

// The file of a base name and extension, found without regard to case;
// empty when there is none.
std::string LegacyPath(std::string_view baseName, std::string_view extension) {
  std::string folder = Import().folder.empty() ? ModelFolderText() : Import().folder;
  return FindFileNoCase(folder + std::string(baseName) + std::string(extension));
}

// Whole records of a file; false when it can not be read. cut tells
// whether the file ends inside a record (which is not counted).
bool ReadRecords(const std::string& path, std::size_t size, std::vector<uint8_t>& bytes,
                 std::size_t& count, bool& cut) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  count = bytes.size() / size;
  cut = bytes.size() % size != 0;
  return true;
}

constexpr const char* kCutShort = "is cut short";

// Notes a file of no bytes: none of its objects can be read. True when it
// is empty.
bool NotedEmpty(const std::string& path, const std::vector<uint8_t>& bytes, const char* objects) {
  if (!bytes.empty()) return false;
  if (!Import().countOnly)
    Note(LegacyNoteDamaged, std::string(FileNameOf(path)),
         std::string("it is empty; 0 ") + objects + " read");
  return true;
}

// The base name of the variable file that a formula file's last record
// holds; why it can not be one when it can not (a damaged length byte takes
// in the record's padding; a name must not lead out of the folder).
std::string TrailerDamage(const std::string& trailer) {
  if (HoldsNul(trailer)) return "has a damaged length";
  if (!AcceptedNameLetters(trailer)) return "has a damaged file name";
  return {};
}

// The names a file's records hold in the short string at offset (lower case).
FileNames NamesAt(const std::vector<uint8_t>& bytes, std::size_t records, std::size_t size,
                  std::size_t offset, std::size_t limit) {
  FileNames names;
  for (std::size_t r = 0; r < records; ++r)
    names.insert(Lower(FieldText(bytes.data() + r * size + offset, limit)));
  return names;
}

// Whether record r (0-based) of a file of records may be read: false at the
// end of the whole records, noting a last record cut short, and at a record
// that why says is damaged, noting it.
bool Readable(const std::string& path, std::size_t r, std::size_t records, bool cut,
              const std::string& why, int32_t created, const char* objects) {
  const std::size_t left = records + (cut ? 1 : 0) - r;
  if (r >= records) {
    if (cut) NoteDamage(path, r + 1, kCutShort, created, left, objects);
    return false;
  }
  if (why.empty()) return true;
  NoteDamage(path, r + 1, why, created, left, objects);
  return false;
}

std::string DependenceExtension() { return FileKindExtensionText(FileKindDependence); }

// Why a variable record can not be taken; empty when it can.
std::string VariableDamage(const uint8_t* rec) {
  if (rec[1] > 10 || HoldsNul(FieldText(rec + 1, 10))) return "has a damaged name";
  if ((rec[12] == 10 || rec[12] == 12) &&
      (rec[13] > 8 || rec[22] > 14 || HoldsNul(FieldText(rec + 13, 8)) ||
       HoldsNul(FieldText(rec + 22, 14))))
    return "has a damaged file name";
  if (rec[37] > 100 || HoldsNul(FieldText(rec + 37, 100))) return "has a damaged description";
  return {};
}

std::string ShortNumber(double x) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", x);
  return text;
}

// What no distribution can be in a variable record that is otherwise whole
// (a byte gone bad in a distribution code or a bound): a code above the
// known ones, or bounds that cross. Empty when nothing is.
std::string ImpossibleDistribution(int code, const TDistribution& d) {
  if (code > 12)
    return "has the distribution code " + std::to_string(code) +
           ", which names none; taken without a distribution";
  // By value: the record is packed, its parameters unaligned.
  const double p[4] = {d.u.params[0], d.u.params[1], d.u.params[2], d.u.params[3]};
  auto crossed = [](const char* type, const std::string& bounds) {
    return std::string("is a ") + type + " whose bounds cross (" + bounds + "); taken as it stands";
  };
  auto pair = [](const char* a, double x, const char* b, double y) {
    return std::string(a) + " " + ShortNumber(x) + ", " + b + " " + ShortNumber(y);
  };
  switch (code) {
    case 1:
      if (!(p[1] > p[0])) return crossed("Uniform", pair("a", p[0], "b", p[1]));
      break;
    case 2:
      if (!(p[0] > 0 && p[1] > p[0])) return crossed("LogUniform", pair("a", p[0], "b", p[1]));
      break;
    case 8:
      if (!(p[2] < p[3])) return crossed("Beta", pair("a", p[2], "b", p[3]));
      break;
    case 9:
      if (!((p[2] <= p[1] && p[1] < p[3]) || (p[2] < p[1] && p[1] <= p[3])))
        return crossed("Triangular", pair("a", p[2], "m", p[1]) + ", b " + ShortNumber(p[3]));
      break;
    default: break;
  }
  return {};
}

int32_t ReadVariables(const std::string& path) {
  std::vector<uint8_t> bytes;
  std::size_t records = 0;
  bool cut = false;
  if (path.empty() || !ReadRecords(path, kVariableRecord, bytes, records, cut)) return 0;
  if (Import().countOnly) return static_cast<int32_t>(records);
  if (NotedEmpty(path, bytes, "variables")) return 0;
  const FileNames names = NamesAt(bytes, records, kVariableRecord, 1, 10);
  int32_t created = 0;
  for (std::size_t r = 0;; ++r) {
    const uint8_t* rec = r < records ? bytes.data() + r * kVariableRecord : nullptr;
    if (!Readable(path, r, records, cut, rec ? VariableDamage(rec) : "", created, "variables"))
      break;
    TExtendedRandomVariable rv;
    std::memset(&rv, 0, sizeof rv);
    Ran_var_init(&rv);
    const std::string name = ImportedName(FieldText(rec + 1, 10), names);
    SetShortString(rv.distribution.name, name);
    const int code = rec[12];
    TDistribution& d = rv.distribution;
    if (code <= 9) {
      static constexpr uint8_t kTypes[10] = {
          DistConstant,    DistUniform, DistLogUniform, DistNormal, DistLogNormal,
          DistExponential, DistGamma,   DistWeibull,    DistBeta,   DistTriangular};
      static constexpr int kParams[10] = {1, 2, 2, 2, 2, 4, 4, 4, 4, 4};
      d.distType = kTypes[code];
      for (int k = 0; k < kParams[code]; ++k) d.u.params[k] = DecodeReal48(rec + 13 + 6 * k);
    } else if (code == 10 || code == 12) {
      std::string file = FieldText(rec + 13, 8) + FieldText(rec + 22, 14);
      if (code == 10) {
        d.distType = DistFile100;
        SetShortString(d.u.fileName, 253, file.substr(0, 12));
      } else {
        d.distType = DistSampleFile;
        SetShortString(d.u.sample.sampleFile, file.substr(0, 126));
      }
    }
    SetShortString(rv.description, FieldText(rec + 37, 100));
    TExtendedRandomVariable* out = nullptr;
    int32_t size = 0;
    int32_t result = Create_extended_random_variable(&rv, &out, &size);
    if (result == 0) break;
    if (result > 0) {
      ++created;
      // Kept as the file has it (the run refuses it, naming the variable),
      // and said.
      if (std::string why = ImpossibleDistribution(code, d); !why.empty())
        Note(LegacyNoteDamaged, std::string(FileNameOf(path)),
             "record " + std::to_string(r + 1) + " (variable " + name + ") " + why);
    } else {
      Note(LegacyNoteRefused, name, "the name is in use");
    }
  }
  return created;
}

// The name of a formula record's line: the letters between its colons.
std::string FormulaName(const std::string& line) {
  if (line.empty() || line[0] != ':') return {};
  std::size_t close = line.find(':', 1);
  std::size_t stop = close == std::string::npos ? line.size() : close;
  return line.substr(1, std::min<std::size_t>(stop - 1, 10));
}

// The names of a formula file's records 1 .. end - 1 (record 0 is its
// header), lower case.
FileNames FormulaNames(const std::vector<uint8_t>& bytes, std::size_t end) {
  FileNames names;
  for (std::size_t r = 1; r < end; ++r)
    names.insert(Lower(FormulaName(FieldText(bytes.data() + r * kFormulaRecord, 255))));
  return names;
}

int32_t ReadFormulas(const std::string& path) {
  if (path.empty()) return 0;
  std::vector<uint8_t> bytes;
  std::size_t records = 0;
  bool cut = false;
  if (!ReadRecords(path, kFormulaRecord, bytes, records, cut)) return -1;
  // Record 1 is a header, the last one names the random-variable file. A
  // file cut short has lost that last record: every whole record after the
  // header is a formula, and the variable file is the formula file's own.
  const std::size_t end = cut ? records : records - std::min<std::size_t>(records, 1);
  const FileNames names = FormulaNames(bytes, end);
  int32_t created = 0;
  bool damaged = NotedEmpty(path, bytes, "formulas");
  if (records == 0 && cut && !Import().countOnly)
    NoteDamage(path, 1, kCutShort, 0, 1, "formulas");  // inside the header
  for (std::size_t r = 1; r <= end; ++r) {
    const std::size_t left = end + (cut ? 1 : 0) - r;
    if (r == end) {
      if (cut && !Import().countOnly) NoteDamage(path, r + 1, kCutShort, created, left, "formulas");
      damaged = cut;
      break;
    }
    const uint8_t* rec = bytes.data() + r * kFormulaRecord;
    std::string line = FieldText(rec, 255);
    if (HoldsNul(line)) {
      if (!Import().countOnly)
        NoteDamage(path, r + 1, "has a damaged length", created, left, "formulas");
      damaged = true;
      break;
    }
    std::string name;
    std::string text = line;
    if (!line.empty() && line[0] == ':') {
      std::size_t close = line.find(':', 1);
      std::size_t end = close == std::string::npos ? line.size() : close;
      name = line.substr(1, std::min<std::size_t>(end - 1, 10));
      text = close == std::string::npos ? std::string() : line.substr(close + 1);
    }
    const bool first = r == 1;
    if (text.empty() && !first) continue;
    if (Import().countOnly) {
      ++created;
      continue;
    }
    TUdf udf;
    std::memset(&udf, 0, sizeof udf);
    const std::string given = ImportedName(name, names);
    SetShortString(udf.name, given);
    SetShortString(udf.text, text);
    TUdf* out = nullptr;
    int32_t size = 0;
    int32_t result = Create_UDF(&udf, &out, &size);
    if (result == 0) break;
    if (result > 0)
      ++created;
    else
      Note(LegacyNoteRefused, given, "the name is in use");
  }
  if (Import().countOnly) return created;
  // The variable file: the one the trailer names, or the formula file's own
  // when the trailer is lost or damaged (or the file holds none). Formulas
  // or not, the model's variables are read from it. The records are of one
  // size: a damaged formula before it leaves an intact trailer as it was.
  std::string variables(BaseNameOf(FileNameOf(path)));
  bool named = false;
  if (!cut && records >= 2) {
    const std::string trailer = FieldText(bytes.data() + (records - 1) * kFormulaRecord, 255);
    const std::string why = TrailerDamage(trailer);
    if (why.empty()) {
      variables = trailer;
      named = true;
    } else if (!damaged) {
      NoteDamage(path, records, why, created, 1, "formulas");
    }
  }
  Import().variableFile = variables;
  Import().formulaFile = std::string(FileNameOf(path));
  Import().variableFileNamed = named;
  if (created > 0 && Model() && (cut || damaged || records >= 2))
    SetShortString(Model()->designTag, variables);
  return created;
}

// Why a node record can not be taken; empty when it can.
std::string NodeDamage(const uint8_t* rec) {
  if (rec[0] > 9 || HoldsNul(FieldText(rec, 9))) return "has a damaged model name";
  if (HoldsNul(FieldText(rec + 10, 32))) return "has a damaged name";
  if (rec[652] > 10 || HoldsNul(FieldText(rec + 652, 10))) return "has a damaged parent name";
  if (!ValidCorrelation(DecodeReal48(rec + 663))) return "has a correlation outside [-1, 1]";
  return {};
}

int32_t ReadNodes(const std::string& path) {
  std::vector<uint8_t> bytes;
  std::size_t records = 0;
  bool cut = false;
  if (path.empty() || !ReadRecords(path, kNodeRecord, bytes, records, cut)) return 0;
  if (Import().countOnly) return static_cast<int32_t>(records);
  if (NotedEmpty(path, bytes, "nodes")) return 0;
  const FileNames names = NamesAt(bytes, records, kNodeRecord, 10, 32);
  // The two node layouts are never mixed in one model.
  if (NodeCount() > 0 && Design2()) return 0;
  if (NodeCount() == 0) Set_model_dep_type(1.0);
  int32_t created = 0;
  // Children are named by their record's place in the file.
  std::vector<int> at(records + 1, 0);
  const int mergeOffset = ExchangeMergeOffset(0);
  for (std::size_t r = 0;; ++r) {
    const uint8_t* rec = r < records ? bytes.data() + r * kNodeRecord : nullptr;
    if (!Readable(path, r, records, cut, rec ? NodeDamage(rec) : "", created, "nodes")) break;
    TDepNodeV1 node;
    std::memset(&node, 0, sizeof node);
    Dep_node_init(&node);
    const std::string name = ImportedName(FieldText(rec + 10, 32), names);
    SetShortString(node.varName, name);
    SetShortString(node.parentName, ImportedName(FieldText(rec + 652, 10), names));
    node.rankCorr = DecodeReal48(rec + 663);
    const int code = rec[670];
    node.typeBits = static_cast<uint8_t>(node.typeBits & 3u);  // a tree
    if (code <= 3)
      node.typeBits = static_cast<uint8_t>((node.typeBits & ~3u) | static_cast<unsigned>(code));
    const int children = std::min<int>(rec[669], kMaxLegacyChildren);
    int kept = 0;
    std::string dropped;
    int droppedCount = 0;
    for (int k = 0; k < children; ++k) {
      int16_t child = 0;
      std::memcpy(&child, rec + 671 + 2 * k, 2);
      if (child >= 1 && static_cast<std::size_t>(child) <= records) {
        node.u.children[kept++] = child;
      } else if (++droppedCount <= 5) {
        dropped += (dropped.empty() ? "" : ", ") + std::to_string(child);
      } else if (droppedCount == 6) {
        dropped += ", ...";
      }
    }
    node.childCount = static_cast<uint8_t>(kept);
    if (!dropped.empty() || rec[669] > kMaxLegacyChildren) {
      std::string detail = "record " + std::to_string(r + 1) + " (node " + name + ")";
      if (rec[669] > kMaxLegacyChildren)
        detail += " declares " + std::to_string(rec[669]) + " children, at most " +
                  std::to_string(kMaxLegacyChildren) + " are read;";
      if (droppedCount > 0)
        detail += " names " + std::to_string(droppedCount) +
                  (droppedCount == 1 ? " child" : " children") + " outside the file (" + dropped +
                  ");";
      Note(LegacyNoteDamaged, std::string(FileNameOf(path)), detail + " those links were dropped");
    }
    double last = DecodeReal48(rec + 869);
    std::memcpy(reinterpret_cast<uint8_t*>(&node) + sizeof node - 8, &last, 8);
    void* out = nullptr;
    int32_t size = 0;
    int32_t result = Create_dep_node(&node, &out, &size);
    if (result == 0) break;
    if (result > 0) {
      at[r + 1] = result;
      if (++created == 1 && Model()) SetShortString(Model()->fileName, FieldText(rec, 9));
    } else if (result < 0) {
      Note(LegacyNoteRefused, name, "the name is in use");
    }
  }
  ExchangeMergeOffset(mergeOffset);
  ResolveBlockNodeReferences(at);
  return created;
}

// Adds the names of the objects of a legacy file (by kind) to names; the
// trailer of a formula file, naming its variable file, into trailer.
void CollectNames(const std::string& path, int kind, std::set<std::string>& names,
                  std::string* trailer = nullptr) {
  const std::size_t size = kind == ObjRandomVariable ? kVariableRecord
                           : kind == ObjFormula      ? kFormulaRecord
                                                     : kNodeRecord;
  std::vector<uint8_t> bytes;
  std::size_t records = 0;
  bool cut = false;
  if (path.empty() || !ReadRecords(path, size, bytes, records, cut)) return;
  if (kind == ObjRandomVariable) names.merge(NamesAt(bytes, records, size, 1, 10));
  if (kind == ObjDependenceNode) names.merge(NamesAt(bytes, records, size, 10, 32));
  if (kind == ObjFormula) names.merge(FormulaNames(bytes, records));
  if (kind == ObjFormula && trailer && !cut && records >= 2) {
    *trailer = FieldText(bytes.data() + (records - 1) * size, 255);
    if (!TrailerDamage(*trailer).empty()) trailer->clear();
  }
}

// The names of all the files of the model a legacy file belongs to: its
// variables, formulas and nodes under the same base name, and the variable
// file its formula file names. A name that must change keeps clear of them
// all, whichever file is read first.
std::set<std::string> ModelNames(const std::string& base) {
  std::set<std::string> names;
  std::string trailer;
  CollectNames(LegacyPath(base, ".FML"), ObjFormula, names, &trailer);
  CollectNames(LegacyPath(base, ".RAN"), ObjRandomVariable, names);
  if (!trailer.empty()) CollectNames(LegacyPath(trailer, ".RAN"), ObjRandomVariable, names);
  CollectNames(LegacyPath(base, ".DEP"), ObjDependenceNode, names);
  CollectNames(LegacyPath(base, DependenceExtension()), ObjDependenceNode, names);
  names.erase(std::string());
  return names;
}

// The variables of a model whose formula file named its variable file
// base (or, without a formula file, of the model's own base name). A named
// file that is missing is said; the model's own variable file, when there is
// one, is read in its place.
int32_t ReadModelVariables(const std::string& base, const std::string& ownBase) {
  ImportState& st = Import();
  std::string path = LegacyPath(base, ".RAN");
  if (!path.empty() || st.countOnly) return ReadVariables(path);
  const std::string missing = base + ".RAN";
  std::string ownPath =
      common::SameNameAscii(base, ownBase) ? std::string() : LegacyPath(ownBase, ".RAN");
  if (!ownPath.empty()) {
    Note(LegacyNoteMissing, missing,
         st.formulaFile + " names it as the model's variable file; the variables were read from " +
             std::string(FileNameOf(ownPath)));
    return ReadVariables(ownPath);
  }
  Note(LegacyNoteMissing, missing,
       st.formulaFile.empty() || !st.variableFileNamed
           ? "the model has no variables"
           : st.formulaFile + " names it as the model's variable file; the model has no variables");
  return 0;
}

bool ContainsNoCase(std::string_view text, std::string_view part) {
  if (part.empty() || part.size() > text.size()) return false;
  for (std::size_t i = 0; i + part.size() <= text.size(); ++i) {
    std::size_t j = 0;
    while (j < part.size() && common::LowerAscii(text[i + j]) == common::LowerAscii(part[j])) ++j;
    if (j == part.size()) return true;
  }
  return false;
}

}  // namespace
}  // namespace tesmira

using namespace tesmira;

extern "C" {

TESMIRA_API int32_t Read_randomvariables_file(const char* baseName) {
  return tesmira::Guarded<int32_t>(
      0, [&]() -> int32_t { return ReadVariables(LegacyPath(baseName ? baseName : "", ".RAN")); });
}

TESMIRA_API int32_t Read_formula_file(const char* baseName) {
  return tesmira::Guarded<int32_t>(
      0, [&]() -> int32_t { return ReadFormulas(LegacyPath(baseName ? baseName : "", ".FML")); });
}

TESMIRA_API int32_t Read_dependence_file(const char* baseName) {
  return tesmira::Guarded<int32_t>(0, [&]() -> int32_t {
    std::string base = baseName ? baseName : "";
    std::string path = LegacyPath(base, DependenceExtension());
    if (path.empty()) path = LegacyPath(base, ".DEP");
    return ReadNodes(path);
  });
}

TESMIRA_API int32_t ImportADOSFile(const char* fileName, uint8_t* kind) {
  return tesmira::Guarded<int32_t>(0, [&]() -> int32_t {
    ImportState& st = Import();
    uint8_t code = kind ? *kind : 0;
    st.countOnly = code == LegacyCountOnly;
    st.folder.clear();
    // A file named starts the import of a model; the calls without a name
    // that follow read its other files.
    const bool named = !st.countOnly && fileName && fileName[0] != '\0';
    if (named) {
      st.notes.clear();
      st.renamed.clear();
      st.modelNames.clear();
      st.variableFile.clear();
      st.formulaFile.clear();
      st.variableFileNamed = false;
    }
    // A call without a name reads a companion file of the model named
    // before: its formulas under the model's base name, its variables from
    // the file its formula file named.
    const bool companion =
        !st.countOnly && !named && Model() && (code == ObjFormula || code == ObjRandomVariable);
    const std::string ownBase =
        Model() ? std::string(BaseNameOf(ShortStringView(Model()->fileName))) : std::string();
    std::string work;
    if (fileName && fileName[0] != '\0') {
      std::string full = fileName;
      std::size_t slash = full.find_last_of("/\\");
      std::string folder = slash == std::string::npos ? std::string() : full.substr(0, slash + 1);
      work = slash == std::string::npos ? full : full.substr(slash + 1);
      if (st.countOnly) {
        // Counting looks beside the probed file and leaves the model alone.
        st.folder = folder.empty() ? std::string("./") : folder;
      } else if (Model()) {
        SetShortString(Model()->folder, folder);
        SetShortString(Model()->fileName, work);
      }
    } else if (Model()) {
      if (code == ObjFormula) work = ownBase + ".FML";
      if (code == ObjRandomVariable)
        work = (st.variableFile.empty() ? ownBase : st.variableFile) + ".RAN";
    }
    const std::string base(BaseNameOf(work));
    if (named) st.modelNames = ModelNames(base);
    int32_t count = 0;
    if (ContainsNoCase(work, ".RAN")) {
      code = ObjRandomVariable;
      count =
          companion ? ReadModelVariables(base, ownBase) : Read_randomvariables_file(base.c_str());
    }
    if (ContainsNoCase(work, ".BSE")) code = ObjBasicEvent;
    if (ContainsNoCase(work, ".MIN")) code = ObjMinimalCutSet;
    if (ContainsNoCase(work, ".FLT")) code = ObjFaultTree;
    if (ContainsNoCase(work, ".FML")) {
      code = ObjFormula;
      if (companion && LegacyPath(base, ".FML").empty()) {
        // No formula file: the variables are the model's own.
        Note(LegacyNoteMissing, base + ".FML", "the model has no formulas");
        st.variableFile = base;
      }
      count = Read_formula_file(base.c_str());
    }
    const std::string dependence = DependenceExtension();
    if (ContainsNoCase(work, dependence) || ContainsNoCase(work, ".dep")) {
      code = ObjDependenceNode;
      std::string ext = ContainsNoCase(work, dependence) ? dependence : std::string(".DEP");
      std::string path = LegacyPath(base, ext);
      if (path.empty()) path = LegacyPath(base, ext == ".DEP" ? dependence : std::string(".DEP"));
      count = ReadNodes(path);
    }
    st.countOnly = false;
    st.folder.clear();
    if (kind) *kind = code;
    return count;
  });
}

TESMIRA_API int32_t GetLegacyImportNotesNumber(void) {
  return tesmira::Guarded<int32_t>(
      0, [&]() -> int32_t { return static_cast<int32_t>(Import().notes.size()); });
}

TESMIRA_API int32_t GetLegacyImportNote(int32_t n, char* first, char* second) {
  return tesmira::Guarded<int32_t>(0, [&]() -> int32_t {
    const auto& notes = Import().notes;
    if (n < 1 || static_cast<std::size_t>(n) > notes.size()) return 0;
    const ImportNote& note = notes[static_cast<std::size_t>(n - 1)];
    tesmira::CopyOut(first, note.first);
    tesmira::CopyOut(second, note.second);
    return note.kind;
  });
}

}  // extern "C"
