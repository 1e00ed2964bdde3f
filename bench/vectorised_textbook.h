// The loop that a caller with arrays of equations writes without a batch solver: the textbook
// formula, branch-free, every root slot written, left to the compiler to vectorise
// (vectorised_textbook.cpp, built with -O3 -fno-math-errno for the CPU at hand and for AVX2 with
// FMA). The anchor of ZvMfQuadraticEquation::solve_batch: it miscounts nearly double roots and
// equations beyond the range of its products.
#ifndef ZVMF_BENCH_VECTORISED_TEXTBOOK_H
#define ZVMF_BENCH_VECTORISED_TEXTBOOK_H

#include <cstddef>

namespace zvmf_bench {

// Built with -march=native.
void vectorised_textbook_native(std::size_t count, const double* c0, const double* c1,
                                const double* c2, int* n, double* x1, double* x2);
// Built with -mavx2 -mfma; call only where the CPU has them.
void vectorised_textbook_avx2(std::size_t count, const double* c0, const double* c1,
                              const double* c2, int* n, double* x1, double* x2);

}  // namespace zvmf_bench

#endif  // ZVMF_BENCH_VECTORISED_TEXTBOOK_H
