// A private folder per fuzzing process; a reader host that never asks is
// test::TQuietReaderHost.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "quiet_hosts.h"
#include "sample_store.h"

namespace tesvane::fuzz {

inline const std::filesystem::path& Folder() {
  static const std::filesystem::path folder = [] {
    auto p = std::filesystem::temp_directory_path() / ("tesvane_fuzz_" + std::to_string(getpid()));
    std::filesystem::create_directories(p);
    return p;
  }();
  return folder;
}

inline std::string Write(const std::string& name, const uint8_t* data, size_t size) {
  const std::string path = (Folder() / name).string();
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  return path;
}

}  // namespace tesvane::fuzz
