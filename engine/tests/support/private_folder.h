// A folder of the test's own on a short path, for a test whose paths must
// fit a fixed field (a sample file's path keeps 126 letters, a run's message
// 255) whatever the temporary folder is.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace tesmira::test {

// The longest base a short folder is made under: TMPDIR when it is no
// longer than this, else /tmp.
inline constexpr std::size_t kShortBaseLength = 32;

// Makes "<base>/<prefix>XXXXXX" with mkdtemp (a new folder of mode 0700 that
// fails rather than reuse a name that exists, so another user cannot have
// made it first) under TMPDIR when that is short, else under /tmp, and
// checks that it is a folder of ours that no one else may open. Returns
// the empty path, with a failure recorded, when that cannot be done.
inline std::filesystem::path MakeShortPrivateFolder(const std::string& prefix) {
  std::string base = "/tmp";
  if (const char* t = std::getenv("TMPDIR"); t != nullptr && *t == '/') {
    std::string s = t;
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    if (s.size() <= kShortBaseLength) base = s;
  }
  std::string pattern = base + "/" + prefix + "XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (::mkdtemp(name.data()) == nullptr) {
    ADD_FAILURE() << "cannot make a private folder " << pattern << ": " << std::strerror(errno);
    return {};
  }
  struct stat st {};
  if (::lstat(name.data(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
      (st.st_mode & 077) != 0) {
    ADD_FAILURE() << name.data() << " is not a private folder of this user";
    return {};
  }
  return std::filesystem::path(name.data());
}

}  // namespace tesmira::test
