// Code page 437, the character set of every text the engine stores, and its
// conversion to and from UTF-8 for the windows (box-drawing characters of
// report pictures, Greek letters of parameter labels). The table and the
// plain conversions are the suite's (common/cp437_text.h); the workbench adds
// the readings of the engine's own symbols and of texts that mix file names
// in with code page 437.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "cp437_text.h"

namespace tesmira::wb {

using common::AppendUtf8;
using common::Cp437ToUtf8;
using common::kCp437ToUnicode;
using common::NextCodePoint;
using common::Utf8ToCp437;

// The engine's own texts (parameter labels, formula pictures, their
// messages), where byte 0xE1 is the Greek beta beside alpha, not a sharp s.
std::string Cp437SymbolsToUtf8(std::string_view text);
// A text that carries file names in the user's own bytes (UTF-8) beside code
// page 437 texts, as run messages and the fields of records that keep a
// file name do: each well-formed UTF-8 letter stays as it is, every other
// byte above 127 reads as code page 437 (the names older programs wrote).
std::string MixedTextToUtf8(std::string_view text);

}  // namespace tesmira::wb
