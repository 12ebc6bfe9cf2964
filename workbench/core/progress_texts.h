// The texts of the long work's progress: durations and the transformation's progress.
#pragma once

#include <string>

namespace tesmira::wb {

// "1 h 2 m 5 s": hours only above 3600 seconds, minutes when the rest
// exceeds 60 seconds.
std::string FormatDuration(long long seconds);

// The texts of the transformation progress window for current of total
// after elapsed seconds. Without progress yet (current <= 0) no remaining
// time is shown.
struct TProgressTexts {
  std::string Progress;  // "Conversion complete : n %", at most 99
  std::string Elapsed;   // "Elapsed: ... Remaining: ~..."
};
TProgressTexts TransformProgressTexts(long long current, long long total, long long elapsed);
}  // namespace tesmira::wb
