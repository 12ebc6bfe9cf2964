// The binary sample files of a modular header: the input's first byte gives
// the header's number of samples, the second where the input is cut into the
// contents of the two binary files the header names; the samples are then
// read and used as a run uses them.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "modular_header.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tesvane;
  if (size < 2) return 0;
  const int samples = data[0] % 40;
  const size_t cut = 2 + std::min<size_t>(size - 2, size_t{data[1]} * 4);
  fuzz::Write("a.bin", data + 2, cut - 2);
  fuzz::Write("b.bin", data + cut, size - cut);
  const std::string header =
      "<pellian_modular_sample_header><number_of_samples>" + std::to_string(samples) +
      "</number_of_samples>"
      "<random_variable><name>A</name><is_functional>1</is_functional><type>1</type>"
      "<binary_sample_filename>a.bin</binary_sample_filename></random_variable>"
      "<random_variable><name>B</name><is_functional>0</is_functional><type>0</type>"
      "<binary_sample_filename>b.bin</binary_sample_filename></random_variable>"
      "</pellian_modular_sample_header>";
  test::TQuietReaderHost<> host;
  TFileData store;
  store.FileName = fuzz::Write("binaries.samhdr", reinterpret_cast<const uint8_t*>(header.data()),
                               header.size());
  try {
    if (ReadModularSampleHeader(store, nullptr, host)) {
      // What the measures rely on: every kept sample is a number within its bounds.
      for (int32_t k = 0; k < store.VarCount; ++k)
        for (double v : store.Samples[static_cast<size_t>(k)])
          if (!(v >= store.MinValues[static_cast<size_t>(k)] &&
                v <= store.MaxValues[static_cast<size_t>(k)]))
            __builtin_trap();
    }
  } catch (const ESensitivityError&) {
  }
  return 0;
}
