// Sentinels stored in out-parameters before a call, to show which ones the call wrote.
#ifndef ZVMF_TESTS_SUPPORT_SENTINELS_H
#define ZVMF_TESTS_SUPPORT_SENTINELS_H

#include <cstdint>

// A quiet NaN with a payload no arithmetic produces: a root still holding it was never written.
constexpr std::uint64_t kUntouchedBits = 0x7FF85EED0BADF00Dull;
// No solver gives this count.
constexpr int kUntouchedCount = 12345;

#endif  // ZVMF_TESTS_SUPPORT_SENTINELS_H
