/*
 * Prints into a temporary file beside the target, reads the whole temporary back and checks it
 * with WholePdf before any byte reaches the target, so only a file that passes the check replaces
 * the earlier one. When the check fails, WhyCut tries to write more to the temporary to learn
 * whether a full disk or a size limit cut it, and that errno becomes the message. WriteAll is
 * shared by that probe and by the final copy through a TBesideFile.
 */
#include "printed_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "beside_file.h"

namespace common {
namespace {

// Turns an errno into the standard library's message, e.g. ENOSPC gives "No space left on device".
std::string ErrorText(int error) {
  return std::error_code(error, std::generic_category()).message();
}

// Writes all of bytes to fd; 0, or the errno of the write that failed.
int WriteAll(int fd, std::string_view bytes) {
  // A write may take fewer bytes than asked, so the loop goes on with the rest; an interrupted
  // write is tried again.
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    // A write that took no bytes and gave no error counts as ENOSPC, so the loop cannot spin on
    // it.
    if (n <= 0) return n < 0 ? errno : ENOSPC;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

// Why a printed file came out short: the error that writing more to it now
// gives (a full disk, a file size limit), 0 when more could be written.
int WhyCut(const std::string& path) {
  // Appending puts the probe after the printed bytes; 64 KiB of zeros that all fit return 0,
  // meaning that room was not what cut the file.
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd < 0) return errno;
  const std::vector<char> more(1 << 16, '\0');
  const int error = WriteAll(fd, {more.data(), more.size()});
  ::close(fd);
  return error;
}

}  // namespace

bool WholePdf(std::string_view bytes) {
  // Trace for a tail "startxref\n1234\n%%EOF\n": the trailing blanks are trimmed, the file must
  // end in %%EOF, 1234 is read after the last startxref, and the bytes at offset 1234 must start
  // with "xref" or an object header like "12 0 obj".
  if (bytes.substr(0, 5) != "%PDF-") return false;
  std::size_t end = bytes.find_last_not_of(" \t\r\n\f");
  // end below 5 means nothing follows the header, and end of at least 5 keeps size - 5 below from
  // going negative.
  if (end == std::string_view::npos || end < 5) return false;
  bytes = bytes.substr(0, end + 1);
  if (bytes.substr(bytes.size() - 5) != "%%EOF") return false;
  const std::size_t at = bytes.rfind("startxref");
  if (at == std::string_view::npos) return false;
  // Skips the 9 letters of "startxref" and the blanks after them.
  std::size_t p = bytes.find_first_not_of(" \t\r\n", at + 9);
  if (p == std::string_view::npos) return false;
  std::size_t offset = 0;
  auto r = std::from_chars(bytes.data() + p, bytes.data() + bytes.size(), offset);
  // The offset must point before the startxref keyword; an offset past it cannot name a
  // cross-reference.
  if (r.ec != std::errc() || offset >= at) return false;
  // A cross-reference table, or a cross-reference stream (an object).
  const std::string_view xref = bytes.substr(offset, at - offset);
  if (xref.substr(0, 4) == "xref") return true;
  const std::size_t obj = xref.find(" obj");
  // An object header starts with a non-zero digit and has " obj" within its first 24 bytes, which
  // rules out a line that merely contains the word.
  return obj != std::string_view::npos && obj < 24 && xref[0] >= '1' && xref[0] <= '9';
}

bool PrintReplacingFile(const std::string& target,
                        const std::function<void(const std::string& temporary)>& print,
                        std::string& error) {
  error.clear();
  const std::size_t slash = target.rfind('/');
  // The folder keeps its trailing slash: "out/plot.pdf" gives the temporary
  // "out/.plot.pdf.XXXXXX.pdf", and a bare "plot.pdf" gives "./.plot.pdf.XXXXXX.pdf".
  const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  struct stat st {};
  // existed only shapes the message, telling whether an earlier file was kept.
  const bool existed = ::stat(target.c_str(), &st) == 0;
  auto fail = [&](const std::string& why) {
    error = "The file " + name + " could not be printed: " + why +
            (existed ? "; the earlier file was kept." : ".");
    return false;
  };
  std::string temporary = folder + (slash == std::string::npos ? "/." : ".") + name + ".XXXXXX.pdf";
  // The suffix length 4 keeps ".pdf" after the six X's that mkstemps replaces; the file is created
  // empty and closed so that print can open it by name.
  const int fd = ::mkstemps(temporary.data(), 4);
  if (fd < 0) return fail(ErrorText(errno));
  ::close(fd);
  // print reports nothing back; the bytes it left are what gets judged.
  print(temporary);
  std::string bytes;
  {
    // A temporary that cannot be read yields no bytes, which WholePdf rejects.
    std::ifstream in(temporary, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  int cause = 0;
  const bool whole = WholePdf(bytes);
  // The probe needs the temporary, so it runs before the removal.
  if (!whole) cause = WhyCut(temporary);
  std::remove(temporary.c_str());  // before the copy: its room may be needed
  if (!whole)
    return fail(cause != 0 ? ErrorText(cause) : std::string("the printer left an incomplete file"));
  TBesideFile out;
  if (!out.Open(target)) return fail(ErrorText(out.Error()));
  cause = WriteAll(out.Fd(), bytes);
  // Finish is told whether the copy was written; when it was but Finish still fails, Finish's
  // errno, or EIO when it gives none, becomes the cause.
  if (!out.Finish(cause == 0) && cause == 0) cause = out.Error() != 0 ? out.Error() : EIO;
  if (cause != 0) return fail(ErrorText(cause));
  return true;
}

std::string NothingPrintedText(bool anyPrinter, std::string_view printerName) {
  if (!anyPrinter)
    return "Nothing was printed: no printer is set up on this computer. To print to a PDF "
           "file, choose \"Print to File (PDF)\" as the printer in the Print dialog.";
  std::string text = "Nothing was printed: the printer";
  // With an empty printerName the quoted name is left out: "Nothing was printed: the printer could
  // not be started."
  if (!printerName.empty()) text.append(" \"").append(printerName).append("\"");
  return text + " could not be started.";
}

}  // namespace common
