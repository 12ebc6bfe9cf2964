/*
 * Checks a typed UTF-8 name letter by letter against the engine's name rules, applied to each
 * letter's code page 437 form, and words the refusal. RefusedNameLetters splits the text into
 * letters, converts each one and collects a description of each refused letter once.
 * RefusedNameMessage adds the leading-digit rule for object names. The stored-name functions
 * convert from code page 437 and run the same check, or pass the name straight to ReadableName.
 */
#include "name_rule.h"

#include <vector>

#include "cp437.h"
#include "tesmira/record_checks.h"

namespace tesmira::wb {

namespace {

// How the message names a refused letter.
std::string LetterText(std::string_view letter) {
  const auto c = static_cast<unsigned char>(letter[0]);
  // Tabs, blanks, line breaks and other control bytes get words, because quoting them would show
  // nothing readable; every other letter is shown in quotes.
  if (letter.size() == 1 && c == '\t') return "tabs";
  if (letter.size() == 1 && c == ' ') return "blanks";
  if (letter.size() == 1 && (c == '\n' || c == '\r')) return "line breaks";
  if (letter.size() == 1 && (c < 0x20 || c == 0x7F)) return "control characters";
  std::string quoted(1, '"');
  quoted.append(letter);
  return quoted += '"';
}

}  // namespace

std::string RefusedNameLetters(std::string_view utf8, TNameUse use) {
  std::vector<std::string> found;
  for (std::size_t i = 0; i < utf8.size();) {
    std::size_t n = 1;
    const auto c = static_cast<unsigned char>(utf8[i]);
    // A lead byte from 0xC0 up takes at most three following continuation bytes, so "é" (C3 A9) is
    // one letter of two bytes; a stray continuation byte stands alone as one letter.
    if (c >= 0xC0) {
      while (i + n < utf8.size() && (static_cast<unsigned char>(utf8[i + n]) & 0xC0) == 0x80 &&
             n < 4)
        ++n;
    }
    const std::string_view letter = utf8.substr(i, n);
    i += n;
    // Stored, the letter is one code page 437 byte: "?" when it has none.
    const std::string stored = Utf8ToCp437(letter);
    // A letter is refused when it does not convert to exactly one byte, or converts to "?" without
    // being "?", or the engine refuses the byte, or, for objects only, the formulas cannot read
    // it.
    const bool refused =
        stored.size() != 1 || (stored == "?" && letter != "?") ||
        RefusedNameLetter(static_cast<unsigned char>(stored[0])) ||
        (use == TNameUse::Object && UnreadableNameLetter(static_cast<unsigned char>(stored[0])));
    if (!refused) continue;
    const std::string text = LetterText(letter);
    // Repeats are listed once: "a b c" yields "blanks" a single time.
    bool seen = false;
    for (const std::string& f : found) seen = seen || f == text;
    if (!seen) found.push_back(text);
  }
  std::string out;
  for (std::size_t k = 0; k < found.size(); ++k) {
    // Joins the descriptions: three give "x, y or z", two give "x or y".
    if (k > 0) out += k + 1 == found.size() ? " or " : ", ";
    out += found[k];
  }
  return out;
}

std::string RefusedNameMessage(std::string_view utf8, TNameUse use) {
  const std::string letters = RefusedNameLetters(utf8, use);
  if (!letters.empty()) return "(Name not changed!): A name cannot hold " + letters;
  // The digit rule is checked only once every letter has passed, and only for objects.
  if (use == TNameUse::Object && !FormulaReadableName(utf8))
    return "(Name not changed!): A name cannot begin with a digit";
  return {};
}

std::string RefusedStoredNameMessage(std::string_view cp437) {
  // A stored name is always checked with the default object use.
  return RefusedNameMessage(Cp437ToUtf8(std::string(cp437)));
}

std::string ReadableStoredName(std::string_view cp437) { return ReadableName(cp437); }

}  // namespace tesmira::wb
