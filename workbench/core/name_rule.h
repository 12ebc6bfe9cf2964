// Names as the user types them (UTF-8): the engine's rules for the letters
// of a name (tesmira/record_checks.h), and the letters that code page 437, in
// which names are stored, has no byte for.
#pragma once

#include <string>
#include <string_view>

namespace tesmira::wb {

// What a name names: a variable or formula, which the formulas must be able
// to read, or a dependence structure, which no formula reads.
enum class TNameUse { Object, Structure };

// The letters of a typed name that no name may hold, each once and in the
// order typed ("\"/\"", "tabs", "\"日\""...); empty when the name is accepted.
std::string RefusedNameLetters(std::string_view utf8, TNameUse use = TNameUse::Object);

// "(Name not changed!): A name cannot hold ..." naming the refused letters,
// or "... cannot begin with a digit" for an object's name; empty when the
// name is accepted.
std::string RefusedNameMessage(std::string_view utf8, TNameUse use = TNameUse::Object);

// The same for a name as records store it (code page 437).
std::string RefusedStoredNameMessage(std::string_view cp437);

// A stored name made readable for the formulas: each refused letter becomes
// "_", and a name that begins with a digit gets "_" in front.
std::string ReadableStoredName(std::string_view cp437);

}  // namespace tesmira::wb
