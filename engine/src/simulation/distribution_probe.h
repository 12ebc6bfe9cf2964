// Recognising a quantile file's resolution before a run reads it.
#pragma once

#include <string>

namespace tesmira {

// The distribution type of a quantile file: 11 (100 quantiles), 14 (1000) or
// 15 (10000); 0 when the file cannot be read, a line holds no pair of numbers,
// or the number of lines fits none of them.
int ProbeDistributionFile(const std::string& path);

// The 1-based line of a quantile file whose quantile falls below the one
// before it, among the lines a run reads of it (as ProbeDistributionFile
// types it); 0 when they never fall or the file cannot be read so.
int FallingQuantileLine(const std::string& path);

}  // namespace tesmira
