// The ".sam" header reader and the input-sample table on arbitrary bytes.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "files/input_table.h"
#include "files/sample_files.h"
#include "tesmira/files.h"
#include "tesmira/model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Runs once per process: a folder named by the process id is made, and the model is initialised
  // with its file name set there.
  static const std::string dir = [] {
    std::string d = "/tmp/tesmira_fuzz_sam_" + std::to_string(::getpid()) + "/";
    // The folder path without its trailing slash, as mkdir takes it.
    std::string cmd = d.substr(0, d.size() - 1);
    ::mkdir(cmd.c_str(), 0700);
    Init_Model_data();
    SetModelFileName((d + "m.tsm").c_str());
    return d;
  }();
  std::string sam = dir + "f.sam";
  if (std::FILE* f = std::fopen(sam.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  // The ".PRB" file gets the first half of the input bytes.
  if (std::FILE* f = std::fopen((dir + "f.PRB").c_str(), "wb")) {
    std::fwrite(data, 1, size / 2, f);
    std::fclose(f);
  }
  TSampleList in, out, runIn, runOut;
  tesmira::TextLineReader reader;
  int32_t n = tesmira::ReadSampleFileHeader(sam, &in, &out, reader);
  // Only a sample count from 1 to 9999 goes on to the table.
  if (n > 0 && n < 10000) {
    // Entries 0, 1, 2 get indices -3, 4, 11.
    for (int i = 0; i < in.count; ++i) in.entries[i].objectIndex = static_cast<int16_t>(i * 7 - 3);
    runIn = in;
    runOut = out;
    tesmira::InputSampleTable& t = tesmira::RunInputTable();
    std::string damage;
    // Draw runs only when Convert succeeds; Delete runs either way before the next input.
    if (t.Convert(dir + "f.PRB", in, out, reader, n, damage, sam))
      t.Draw(0.5, in, out, runIn, runOut, true);
    t.Delete();
  }
  return 0;
}
