// Module-level values computed when the library is loaded (defined in zvmf.cpp, in load order).
#ifndef ZVMF_LOAD_TIME_H
#define ZVMF_LOAD_TIME_H

namespace zvmf_load_time {

// Veltkamp splitting of the quadratic solver's discriminant: the digit count of a double, the
// digits of a high part, and the factor 2^half_digits + 1 that splits a double into two halves.
extern const int split_digits;       // 53
extern const int split_half_digits;  // 27
extern const double split_factor;    // 134217729

}  // namespace zvmf_load_time

#endif  // ZVMF_LOAD_TIME_H
