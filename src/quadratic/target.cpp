// The quadratic solver for one instruction-set target of the table in src/quadratic/targets.cmake.
// The build compiles this file once for each target of the processor, with
//   ZVMF_QUADRATIC_TARGET      the namespace of this compilation (zvmf_quadratic_NAME);
//   ZVMF_QUADRATIC_OPERATIONS  the operations file of its batch solver;
//   ZVMF_QUADRATIC_LANES       how many equations the batch solver takes at once;
//   ZVMF_QUADRATIC_FMA         1: the discriminant's rounding errors come from fused
//                              multiply-subtracts; 0: from Veltkamp's splitting.
// Every compilation computes the same bits. While a hook is installed, every target leaves the
// equations to the checked solver of src/zvmf_quadratic_equation.cpp, so the hook receives the same
// calls whichever version runs.
#include <cstddef>
#include <cstdint>

#include "quadratic/operations_scalar.h"
#define ZVMF_VECTOR_LANES ZVMF_QUADRATIC_LANES
#include ZVMF_QUADRATIC_OPERATIONS
#undef ZVMF_VECTOR_LANES
// The operations come first: the algorithm's templates find them by name.
#include "quadratic/algorithm.h"
#include "quadratic/targets.h"

namespace ZVMF_QUADRATIC_TARGET {
namespace {

// The paths taken while no hook is installed: no check is evaluated.
struct Unchecked {
  static constexpr bool kFusedMultiplyAdd = ZVMF_QUADRATIC_FMA != 0;
  static void check_coefficients(double, double, double) {}
  template <class V>
  static V discriminant(V a, V b, V c) {
    return zvmf_quadratic::corrected_discriminant<Unchecked>(a, b, c);
  }
  static void check_root_order(const double&, const double&) {}
};

// The batch solver's lanes: Doubles4, Doubles8, ...
#define ZVMF_PASTE_LANES(name, lanes) name##lanes
#define ZVMF_WITH_LANES(name, lanes) ZVMF_PASTE_LANES(name, lanes)
using Doubles = zvmf_quadratic::ZVMF_WITH_LANES(Doubles, ZVMF_QUADRATIC_LANES);
#undef ZVMF_WITH_LANES
#undef ZVMF_PASTE_LANES
constexpr std::size_t kLanes = zvmf_quadratic::LaneTypes<Doubles>::kLanes;
using Mask = zvmf_quadratic::MaskOf<Doubles>;

// Stores a block's counts, and its roots where `written` is set.
__attribute__((always_inline)) inline void store_block(const zvmf_quadratic::Roots<Doubles>& roots,
                                                       Mask written, int* n, double* x1,
                                                       double* x2) {
  zvmf_quadratic::store_counts(n, roots.real);
  zvmf_quadratic::store_where(x1, written, roots.x1);
  zvmf_quadratic::store_where(x2, written, roots.x2);
}

// The coefficients of the block of equations from i on, and which of its lanes are tame.
struct Block {
  Doubles c0, c1, c2;
  Mask tame;
};
__attribute__((always_inline)) inline Block load_block(std::size_t i, const double* c0,
                                                       const double* c1, const double* c2) {
  const Doubles a0 = zvmf_quadratic::load<Doubles>(c0 + i),
                a1 = zvmf_quadratic::load<Doubles>(c1 + i),
                a2 = zvmf_quadratic::load<Doubles>(c2 + i);
  return {a0, a1, a2, zvmf_quadratic::are_tame(a0, a1, a2)};
}

// The blocks from equation i on, for as long as their coefficients are not all tame, as the
// scalar solver solves them with no hook installed: lane by lane in the vector registers, but for
// the lanes with c2 zero or a coefficient infinite or NaN, which go to the scalar solver. Returns
// where it stopped: at the first block that is all tame, or after the last whole block. Out of
// line, so that the loop over tame blocks stays short; a loop of its own, so that its constants
// stay in registers from one block to the next.
__attribute__((noinline)) std::size_t solve_mixed_blocks(std::size_t i, std::size_t count,
                                                         const double* c0, const double* c1,
                                                         const double* c2, int* n, double* x1,
                                                         double* x2) {
  for (; i + kLanes <= count; i += kLanes) {
    const Block block = load_block(i, c0, c1, c2);
    if (zvmf_quadratic::all(block.tame)) break;
    const Doubles a0 = block.c0, a1 = block.c1, a2 = block.c2;
    const Mask elsewhere = zvmf_quadratic::eq(a2, Doubles{}) |
                           ~(zvmf_quadratic::is_finite(a0) & zvmf_quadratic::is_finite(a1) &
                             zvmf_quadratic::is_finite(a2));
    const zvmf_quadratic::Roots<Doubles> roots =
        zvmf_quadratic::roots_beyond_tame<Unchecked>(a0, a1, a2, block.tame, elsewhere);
    store_block(roots, roots.real & ~elsewhere, n + i, x1 + i, x2 + i);
    // From the loaded coefficients: a count array laid over a coefficient array has overwritten
    // them by now.
    for (unsigned lanes = zvmf_quadratic::lane_set(elsewhere); lanes != 0; lanes &= lanes - 1) {
      const int lane = __builtin_ctz(lanes);
      const std::size_t j = i + static_cast<std::size_t>(lane);
      solve(a0[lane], a1[lane], a2[lane], n[j], x1[j], x2[j]);
    }
  }
  return i;
}

// Whether the arrays of solve_batch overlap other than in place, so that the blocks could give
// other results than the loop of solve that defines them. In place means that an output array that
// overlaps another array starts where it does: x1 or x2 on a coefficient array or on each other
// (x1 == c0, x2 == c1, x1 == x2), or n on the start of a coefficient array, where n[i] covers half
// of c[i / 2]. There every element is written only at its own index, or for n at a lower one,
// after the loop has read it; the blocks read all their coefficients first and store n, x1 and x2
// in that order, as solve does. Other overlaps (a shifted array, n over a root array) take the
// loop itself. The comparisons are of addresses as integers, which any two pointers allow.
bool overlaps_other_than_in_place(std::size_t count, const double* c0, const double* c1,
                                  const double* c2, const int* n, const double* x1,
                                  const double* x2) {
  struct Bytes {
    std::uintptr_t begin, end;
  };
  const auto bytes = [count](const void* p, std::size_t element_size) {
    const auto begin = reinterpret_cast<std::uintptr_t>(p);
    return Bytes{begin, begin + count * element_size};
  };
  const auto overlap = [](Bytes a, Bytes b) { return a.begin < b.end && b.begin < a.end; };
  const auto shifted = [&](Bytes a, Bytes b) { return overlap(a, b) && a.begin != b.begin; };
  const Bytes counts = bytes(n, sizeof *n), roots1 = bytes(x1, sizeof *x1),
              roots2 = bytes(x2, sizeof *x2);
  bool other = overlap(counts, roots1) || overlap(counts, roots2) || shifted(roots1, roots2);
  const double* const coefficient_arrays[] = {c0, c1, c2};
  for (const double* c : coefficient_arrays) {
    const Bytes coefficients = bytes(c, sizeof *c);
    other = other || shifted(counts, coefficients) || shifted(roots1, coefficients) ||
            shifted(roots2, coefficients);
  }
  return other;
}

}  // namespace

// flatten inlines the reduced solver into the tame case, which calls nothing.
__attribute__((flatten)) void solve(double c0, double c1, double c2, int& n, double& x1,
                                    double& x2) {
  if (__builtin_expect(ctb_assertion_handler != nullptr, 0)) {
    zvmf_quadratic::solve_with_checks(c0, c1, c2, n, x1, x2);
    return;
  }
  zvmf_quadratic::solve_one<Unchecked>(c0, c1, c2, n, x1, x2);
}

void solve_batch(std::size_t count, const double* c0, const double* c1, const double* c2, int* n,
                 double* x1, double* x2) {
  std::size_t i = 0;
  // With a hook installed, every equation takes the scalar solver, which runs the checks; so does
  // every equation of arrays that overlap other than in place.
  if (ctb_assertion_handler == nullptr &&
      !overlaps_other_than_in_place(count, c0, c1, c2, n, x1, x2)) {
    while (i + kLanes <= count) {
      const Block block = load_block(i, c0, c1, c2);
      if (__builtin_expect(zvmf_quadratic::all(block.tame), 1)) {
        const zvmf_quadratic::Roots<Doubles> roots =
            zvmf_quadratic::reduced_roots<Unchecked>(block.c0, block.c1, block.c2);
        store_block(roots, roots.real, n + i, x1 + i, x2 + i);
        i += kLanes;
      } else {
        i = solve_mixed_blocks(i, count, c0, c1, c2, n, x1, x2);
      }
    }
  }
  for (; i < count; ++i) solve(c0[i], c1[i], c2[i], n[i], x1[i], x2[i]);
}

}  // namespace ZVMF_QUADRATIC_TARGET
