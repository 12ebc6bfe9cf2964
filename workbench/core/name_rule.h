// Names as the user types them (UTF-8): the engine's rule for the letters of
// a name (tesmira/record_checks.h), and the letters that code page 437, in
// which names are stored, has no byte for.
#pragma once

#include <string>
#include <string_view>

namespace tesmira::wb {

// The letters of a typed name that no name may hold, each once and in the
// order typed ("\"/\"", "tabs", "\"日\""...); empty when the name is accepted.
std::string RefusedNameLetters(std::string_view utf8);

// "(Name not changed!): A name cannot hold ..." naming the refused letters;
// empty when the name is accepted.
std::string RefusedNameMessage(std::string_view utf8);

}  // namespace tesmira::wb
