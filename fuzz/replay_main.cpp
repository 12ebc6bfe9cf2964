// A stand-in for the fuzzer's driver, for builds without one (GCC's): runs
// the target on every file of the folders and files named on the command
// line, then on variants of each made from a fixed seed (cut short, a byte
// changed, a byte put in, a stretch repeated), and on a few inputs of random
// bytes. So every target is built with the suite, and runs, under the
// sanitizers, on its seeds. TESMIRA_FUZZ_VARIANTS sets the variants per
// seed (default 8).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

using TBytes = std::vector<uint8_t>;

struct TRandom {
  uint64_t state = 0x9e3779b97f4a7c15ULL;
  uint64_t Next() {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  }
  std::size_t Below(std::size_t n) { return n ? static_cast<std::size_t>(Next() % n) : 0; }
};

void Run(const TBytes& input, std::size_t& runs) {
  // As the fuzzer does: a buffer of exactly the input's size, never null
  // (an empty input too), so that a read past it is caught.
  const std::unique_ptr<uint8_t[]> copy(new uint8_t[input.size()]);
  std::copy(input.begin(), input.end(), copy.get());
  LLVMFuzzerTestOneInput(copy.get(), input.size());
  ++runs;
}

TBytes Variant(const TBytes& seed, TRandom& random) {
  TBytes v = seed;
  switch (random.Below(4)) {
    case 0: v.resize(random.Below(v.size() + 1)); break;
    case 1:
      if (!v.empty()) v[random.Below(v.size())] = static_cast<uint8_t>(random.Next());
      break;
    case 2:
      v.insert(v.begin() + static_cast<std::ptrdiff_t>(random.Below(v.size() + 1)),
               static_cast<uint8_t>(random.Next()));
      break;
    default: {
      const std::size_t from = random.Below(v.size() + 1);
      const std::size_t length = std::min<std::size_t>(random.Below(64), v.size() - from);
      const TBytes stretch(v.begin() + static_cast<std::ptrdiff_t>(from),
                           v.begin() + static_cast<std::ptrdiff_t>(from + length));
      v.insert(v.begin() + static_cast<std::ptrdiff_t>(from), stretch.begin(), stretch.end());
    }
  }
  return v;
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  std::vector<fs::path> files;
  for (int k = 1; k < argc; ++k) {
    std::error_code ec;
    if (fs::is_directory(argv[k], ec)) {
      for (const auto& entry : fs::directory_iterator(argv[k], ec))
        if (entry.is_regular_file()) files.push_back(entry.path());
    } else if (fs::is_regular_file(argv[k], ec)) {
      files.emplace_back(argv[k]);
    } else {
      std::fprintf(stderr, "no such seed file or folder: %s\n", argv[k]);
      return 2;
    }
  }
  std::sort(files.begin(), files.end());
  const char* count = std::getenv("TESMIRA_FUZZ_VARIANTS");
  const long variants = count ? std::strtol(count, nullptr, 10) : 8;
  TRandom random;
  std::size_t runs = 0;
  for (const fs::path& file : files) {
    std::ifstream in(file, std::ios::binary);
    const TBytes seed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Run(seed, runs);
    for (long v = 0; v < variants; ++v) Run(Variant(seed, random), runs);
  }
  Run({}, runs);
  for (long v = 0; v < variants; ++v) {
    TBytes bytes(random.Below(512));
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(random.Next());
    Run(bytes, runs);
  }
  std::printf("%zu inputs from %zu seed files run\n", runs, files.size());
  return 0;
}
