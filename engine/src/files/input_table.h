// The binary input-sample table ".TPP": the samples of a ".sam" file with a
// cumulative probability per sample, from which a run draws its input
// samples at random.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "files/sample_files.h"
#include "files/single_values.h"
#include "tesmira/objects.h"

namespace tesmira {

// The probability file of a Sample File variable, found as the run and the
// Run dialog look for it: the stored probability file, or else the stored
// sample file (each given the model folder and its kind's extension when it
// has none); a name that holds no ".PRB" becomes the model folder, its base
// name and ".PRB", and a name without a folder is taken in the model
// folder; the letters' case aside (FindFileNoCase). Empty when there is none.
std::string ProbabilityFileOf(const TExtendedRandomVariable& rv);

// The probabilities of a probability file sum to one within 1e-8 (the last
// sample takes what rounding leaves over), and within the rounding of the
// sum itself (eight decimals of 300 samples sum to 0.99999999 less a trace).
constexpr double kProbabilitySumTolerance = 1e-8 + 1e-12;

class InputSampleTable {
 public:
  ~InputSampleTable();
  // Builds the table from the ".sam" reader positioned after its header: N
  // samples of (input count + output count) values, then the probabilities
  // of the probability file probabilityFile (ProbabilityFileOf; empty for
  // none). The table is named after the
  // probability file's base name with ".TPP" in the model folder. False when
  // the probability file is missing or a value cannot be read or written;
  // damage then says what is wrong with a probability file that is there
  // but cannot be used (cut short, empty, unreadable, holding a
  // probability that is not finite or negative, or probabilities whose sum
  // passes one or ends away from it), or the sample file sampleName's value
  // that the table cannot hold (SingleHolds), else it is empty.
  bool Convert(const std::string& probabilityFile, const TSampleList& inputs,
               const TSampleList& outputs, TextLineReader& sam, int32_t samples,
               std::string& damage, const std::string& sampleName);
  // Draws sample c, the first whose cumulative probability reaches u (the
  // last when none does), into the run's lists: value i of the sample goes to
  // the run's entry named by the objectIndex of the file's entry i; with
  // withOutputs the output values follow into the output list. Indexes
  // outside the run's lists are ignored. Returns c (1-based), 0 on failure.
  int32_t Draw(double u, const TSampleList& fileInputs, const TSampleList& fileOutputs,
               TSampleList& runInputs, TSampleList& runOutputs, bool withOutputs);
  // Closes and deletes the table.
  void Delete();

  bool IsOpen() const { return fd_ >= 0; }
  int32_t Samples() const { return samples_; }
  const std::string& Path() const { return path_; }
  const std::vector<float>& Cumulative() const { return cumulative_; }

 private:
  int fd_ = -1;
  std::string path_;
  int32_t samples_ = 0;
  int width_ = 0;
  std::vector<float> cumulative_;
  std::vector<float> record_;
};

// The run's table.
InputSampleTable& RunInputTable();

}  // namespace tesmira
