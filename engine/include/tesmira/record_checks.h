// The ranges that the fields of the records must keep. A record that arrives
// from outside (a model file, the clipboard) and fails them is not taken as
// an object: its short strings, its type or its indexes would lead the code
// that uses it astray.
//
// C++ only, like tesmira/short_string.h.
#pragma once

#ifndef __cplusplus
#error "tesmira/record_checks.h is a C++ header"
#endif

#include <cmath>
#include <string>
#include <string_view>

#include "tesmira/records.h"

namespace tesmira {

// The copula type codes: CopulaFrank .. CopulaGumbel + 3, the four Gumbel
// variants last; a code beyond names no copula.
inline constexpr int kCopulaTypeCount = CopulaGumbel + 4;
inline bool ValidCopulaType(int copula) {
  return copula >= CopulaFrank && copula < kCopulaTypeCount;
}

// The one rule for the letters of a name, wherever a name comes from (typed,
// pasted, imported, given through the exported interface or read from a
// file): no control character, which no list shows and no line of a file
// keeps, and no path separator. Files are named after objects (folder +
// name + extension), so a name must never lead out of the folder.
inline bool RefusedNameLetter(unsigned char c) {
  return c < 0x20 || c == 0x7F || c == '/' || c == '\\';
}

// Whether every letter of a name passes the rule (its length is not judged:
// the store cuts a longer name to its field).
inline bool AcceptedNameLetters(std::string_view name) {
  for (char c : name)
    if (RefusedNameLetter(static_cast<unsigned char>(c))) return false;
  return true;
}

// The letters a formula cannot read inside the name of a variable or
// formula: every character of the first half of code page 437 but the
// letters, the digits, "_" and "%". The formula language reads "+", "-",
// "*", "/", "^", brackets, commas and blanks between names, and the renames
// that carry a new name into the formulas' texts find only names made of
// these letters (the letters of the upper half included). The store keeps
// such names where files and callers hold them; the workbench refuses them
// wherever a name enters it (typed, pasted, imported).
inline bool UnreadableNameLetter(unsigned char c) {
  if (c >= 0x80) return false;
  const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  return !(letter || (c >= '0' && c <= '9') || c == '_' || c == '%');
}

// Whether the formulas can read a name: each letter readable, and no digit
// first (a formula reads a digit as the start of a number).
inline bool FormulaReadableName(std::string_view name) {
  if (!name.empty() && name[0] >= '0' && name[0] <= '9') return false;
  for (char c : name)
    if (UnreadableNameLetter(static_cast<unsigned char>(c))) return false;
  return true;
}

// The name as one the formulas can read: every letter the rule refuses or
// the formulas cannot read made "_", and "_" before a digit first.
inline std::string ReadableName(std::string_view name) {
  std::string readable(name);
  for (char& c : readable)
    if (RefusedNameLetter(static_cast<unsigned char>(c)) ||
        UnreadableNameLetter(static_cast<unsigned char>(c)))
      c = '_';
  if (!readable.empty() && readable[0] >= '0' && readable[0] <= '9') readable.insert(0, 1, '_');
  return readable;
}

// A name as records store it: at most 32 characters, each passing the rule.
inline bool ValidStoredName(const unsigned char* s) {
  if (s[0] > MaxNameLength) return false;
  return AcceptedNameLetters(std::string_view(reinterpret_cast<const char*>(s) + 1, s[0]));
}

// A record of type 0, a variable never given a distribution, passes only when
// untypedAllowed: the engine's own blank variable has it.
inline bool ValidVariableRecord(const TExtendedRandomVariable& rv, bool untypedAllowed = false) {
  const TDistribution& d = rv.distribution;
  if (!ValidStoredName(d.name) || rv.description[0] > 100) return false;
  if (d.distType == 0) return untypedAllowed;
  if (d.distType > 15) return false;
  switch (d.distType) {
    case DistFile100:
    case DistFile1000:
    case DistFile10000: return d.u.fileName[0] <= 253;
    case DistSampleFile:
      return d.u.sample.sampleFile[0] <= 126 && d.u.sample.probabilityFile[0] <= 126;
    case DistDiscrete: return d.u.discrete.count >= 0 && d.u.discrete.count <= DiscretePairs;
    default: return true;
  }
}

inline bool ValidFormulaRecord(const TUdf& u) {
  return ValidStoredName(u.name) && u.description[0] <= 100;  // text: 255 by its byte
}

// A correlation with a parent, a matrix cell or a vine's value: a number in
// [-1, 1] (the markers lie inside).
inline bool ValidCorrelation(double r) { return r >= -1.0 && r <= 1.0; }

// A node of the first design. The structure type is 0..4, or a composite or
// latent node's code as the type bits keep it; a tree node's children are
// node indexes (the other structures share those bytes with their values).
inline bool ValidNodeRecord(const TDepNodeV1& n) {
  if (!ValidStoredName(n.varName) || n.parentName[0] > MaxNameLength) return false;
  if (!ValidCorrelation(n.rankCorr)) return false;
  const int type = n.typeBits >> 3;
  if (!(type <= DepUserVine || type == (DepCompositeNode & 31) || type == (DepLatentNode & 31)))
    return false;
  if (type == DepTree)
    for (int k = 0; k < n.childCount; ++k)
      if (n.u.children[k] < 1 || n.u.children[k] > MaxNodes) return false;
  return true;
}

// A node of the second design: names, correlation, parent and child indexes,
// copula and structure type in their ranges, and its values correlations.
inline bool ValidNodeRecord(const TDepNodeV2& n) {
  if (!ValidStoredName(n.structName) || !ValidStoredName(n.varName)) return false;
  if (!ValidCorrelation(n.rankCorr)) return false;
  if (n.parent < 0 || n.parent > MaxNodes) return false;
  if (n.childCount < 0 || n.childCount > MaxChildren) return false;
  for (int k = 0; k < n.childCount; ++k)
    if (n.children[k] < 1 || n.children[k] > MaxNodes) return false;
  if (!ValidCopulaType(n.copula)) return false;
  if (n.depType < DepCompositeNode || n.depType > DepUserVine || n.depType == -1) return false;
  for (float v : n.values)
    if (!ValidCorrelation(v)) return false;
  return true;
}

}  // namespace tesmira
