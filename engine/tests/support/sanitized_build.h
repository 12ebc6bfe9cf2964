// Whether the test runs under AddressSanitizer or ThreadSanitizer, whose code
// is several times slower: a case that needs a large size to see a small
// miss takes its full size in the optimised build and a smaller one there,
// where what it checks is the memory and the threads on the same path.
#pragma once

namespace tesmira::test {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kSanitizedBuild = true;
#else
inline constexpr bool kSanitizedBuild = false;
#endif

}  // namespace tesmira::test
