/*
 * C-callable entry points for distributions. They process an extended random variable under the
 * current model type, copy a type's fixed-width title, and locate a distribution file relative to
 * the model folder. Each body runs inside Guarded or GuardedVoid, whose first argument is the
 * result used as the fallback.
 */
#include "tesmira/distributions.h"

#include <cstring>
#include <filesystem>
#include <string>

#include "distributions/distribution_operations.h"
#include "distributions/distribution_types.h"
#include "model/export_guard.h"
#include "model/file_names.h"
#include "model/store.h"
#include "tesmira/model.h"

TESMIRA_API int32_t Process_extended_random_variable(TExtendedRandomVariable* rv,
                                                     int32_t operation) {
  return tesmira::Guarded<int32_t>(0, [&]() -> int32_t {
    try {
      return tesmira::ProcessDistribution(rv, operation, GetModelType());
    } catch (...) {  // out of memory for a text: nothing was done
      return 0;
    }
  });
}

TESMIRA_API void Get_DistrTitle(int32_t type, char* out) {
  tesmira::GuardedVoid([&] {
    if (out == nullptr) return;
    std::string_view title = tesmira::DistributionTitle(type);
    // An invalid type yields an empty title, so only the terminator is written. Otherwise out
    // needs room for 13 characters plus the terminator.
    if (!title.empty()) std::memcpy(out, title.data(), title.size());
    out[title.size()] = '\0';
  });
}

TESMIRA_API int32_t FindDistributionFile(const char* storedName, char* out, int32_t size) {
  return tesmira::Guarded<int32_t>(0, [&]() -> int32_t {
    const std::string path =
        tesmira::ResolveDistributionFile(storedName ? storedName : "", tesmira::ModelFolderText());
    std::error_code error;
    // A null or empty name, or a path that is not a regular file, counts as not found. CopyOut
    // then writes an empty string and 0 is returned.
    const bool found = storedName && *storedName && std::filesystem::is_regular_file(path, error);
    const int32_t length = tesmira::CopyOut(out, size, found ? path : std::string());
    return found ? length : 0;
  });
}
