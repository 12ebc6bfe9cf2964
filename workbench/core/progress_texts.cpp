/*
 * Builds the texts of the progress window. Durations are split into hours, minutes and seconds.
 * The window shows the elapsed time, an estimated remaining time and a percentage of current over
 * total that never reaches 100.
 */
#include "progress_texts.h"

#include <algorithm>

namespace tesmira::wb {

std::string FormatDuration(long long seconds) {
  std::string text;
  long long rest = seconds;
  if (seconds > 3600) {
    text = std::to_string(seconds / 3600) + " h ";
    rest = seconds % 3600;
  }
  if (rest > 60) {
    text += std::to_string(rest / 60) + " m ";
    rest %= 60;
  }
  return text + std::to_string(rest) + " s";
}

TProgressTexts TransformProgressTexts(long long current, long long total, long long elapsed) {
  TProgressTexts t;
  t.Elapsed = "Elapsed: " + FormatDuration(elapsed) + "ec.";
  if (current > 0) {
    // Linear estimate plus one: after 30 s at 25 of 100, 30*75/25+1 gives 91 s.
    const long long remaining = elapsed * std::max(0LL, total - current) / current + 1;
    t.Elapsed += "  Remaining: ~" + FormatDuration(remaining) + "ec.";
  }
  long long percent = total > 0 ? std::max(0LL, current) * 100 / total : 0;
  t.Progress = "Conversion complete : " + std::to_string(std::min(percent, 99LL)) + " %";
  return t;
}

}  // namespace tesmira::wb
