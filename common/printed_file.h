// Printing to a file without losing the file printed before: the printer
// writes a temporary beside the target, the temporary is checked to be a
// whole PDF file, and only then does it take the target's place (through a
// TBesideFile). A printer does not say when its file could not be written (a
// full disk leaves a cut file and a painter that ended well), so the file is
// checked instead. Standard C++ and POSIX only: the printer is the caller's.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace common {

// Whether bytes are a whole PDF file: its header, its end marker (blanks and
// line ends after it allowed), and a cross-reference that the file's last
// "startxref" finds where it says, so that a file that lost bytes on the way
// is not taken for whole.
bool WholePdf(std::string_view bytes);

// Prints the file target through print, which is given the name of a new,
// empty temporary beside target (ending in ".pdf") to print into. True when
// target now holds the whole printed file; otherwise target keeps its
// earlier bytes, the temporary is gone, and error says what happened and
// why ("The file plot.pdf could not be printed: No space left on device; the
// earlier file was kept.").
bool PrintReplacingFile(const std::string& target,
                        const std::function<void(const std::string& temporary)>& print,
                        std::string& error);

// What a program says when a print reached no printer: with no printer set
// up on the computer (anyPrinter false), how to print to a PDF file
// instead; otherwise that the printer of that name could not be started.
std::string NothingPrintedText(bool anyPrinter, std::string_view printerName);

}  // namespace common
