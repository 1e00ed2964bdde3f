// The batch solver's driver: arrays of equations in blocks of the lanes of the operations file's
// Doubles, runs of tame blocks in a loop of their own and the others, with a tame block among
// them, in another, and the equations that the blocks hand on to the scalar solver. Include it
// after the operations and the algorithm.
#ifndef ZVMF_QUADRATIC_BATCH_DRIVER_H
#define ZVMF_QUADRATIC_BATCH_DRIVER_H

#include <cstddef>
#include <cstdint>

#include "quadratic/algorithm.h"
#include "quadratic/scalar_driver.h"

namespace zvmf_quadratic {
namespace {

static_assert(ProvidesBatchOperations<Doubles>::value,
              "the batch solver's operations file provides the operations of its lanes");

constexpr std::size_t kLanes = LaneTypes<Doubles>::kLanes;
using Mask = MaskOf<Doubles>;

// Stores a block's counts, and its roots where `written` is set: where that is every lane, with
// plain stores, which cost less than masked ones on every processor and far less on some.
__attribute__((always_inline)) inline void store_block(const Roots<Doubles>& roots, Mask written,
                                                       int* n, double* x1, double* x2) {
  store_counts(n, roots.real);
  if (all(written)) {
    store(x1, roots.x1);
    store(x2, roots.x2);
  } else {
    store_where(x1, written, roots.x1);
    store_where(x2, written, roots.x2);
  }
}

// One block beyond the tame range, at equation i, as the scalar solver solves it: every lane
// rescaled in the vector registers, but for those that the scalar solver answers
// (special.elsewhere). Replaces the block's coefficients by those at `ahead`, loaded before this
// block is stored, as in the loop of tame blocks.
template <class Path>
__attribute__((always_inline)) inline void solve_block_beyond_tame(
    std::size_t i, std::size_t ahead, Doubles& a0, Doubles& a1, Doubles& a2, Mask beyond,
    const SpecialLanes<Doubles>& special, const double* c0, const double* c1, const double* c2,
    int* n, double* x1, double* x2, ModeMasks<Doubles> modes) {
  const auto modes_in_every_lane = [modes](Mask) { return modes; };
  const Mask elsewhere = special.elsewhere;
  const Roots<Doubles> roots =
      roots_beyond_tame<Path>(a0, a1, a2, beyond, special, modes_in_every_lane);
  const Doubles block0 = a0, block1 = a1, block2 = a2;
  a0 = load<Doubles>(c0 + ahead), a1 = load<Doubles>(c1 + ahead), a2 = load<Doubles>(c2 + ahead);
  // Masked stores whatever the lanes: beyond the tame range, whether every lane has roots
  // changes from one block to the next, and a branch on it, which resolves only late in the
  // block's chain, would guess wrong and discard the work begun after it.
  store_counts(n + i, roots.real);
  store_where(x1 + i, roots.real & ~elsewhere, roots.x1);
  store_where(x2 + i, roots.real & ~elsewhere, roots.x2);
  // From the coefficients as loaded: a count array laid over a coefficient array has overwritten
  // them by now.
  for (unsigned lanes = lane_set(elsewhere); lanes != 0; lanes &= lanes - 1) {
    const int lane = __builtin_ctz(lanes);
    const std::size_t j = i + static_cast<std::size_t>(lane);
    solve_beyond_tame<Path>(block0[lane], block1[lane], block2[lane], n[j], x1[j], x2[j]);
  }
}

// The blocks from equation i on, for as long as they are not all tame: a tame block among them is
// solved here, and two in a row return to the loop of tame blocks, which solves a run of them two
// at a time. Leaving this loop for one tame block and coming back cost more than the block.
// Returns where it stopped: at the second of two tame blocks, or after the last whole block. Out
// of line, so that the loop over tame blocks stays short; a loop of its own, so that its constants
// stay in registers from one block to the next. `modes` are the calling thread's.
template <class Path>
__attribute__((noinline)) std::size_t solve_mixed_blocks(std::size_t i, std::size_t count,
                                                         const double* c0, const double* c1,
                                                         const double* c2, int* n, double* x1,
                                                         double* x2, ModeMasks<Doubles> modes) {
  if (i + kLanes > count) return i;
  Doubles a0 = load<Doubles>(c0 + i), a1 = load<Doubles>(c1 + i), a2 = load<Doubles>(c2 + i);
  bool after_tame_block = false;
  for (;;) {
    const Mask beyond = beyond_tame(a0, a1, a2);
    const std::size_t next = i + kLanes;
    const bool more = next + kLanes <= count;
    const std::size_t ahead = more ? next : i;
    if (__builtin_expect(!any(beyond), 0)) {
      if (after_tame_block) break;
      after_tame_block = true;
      const Roots<Doubles> roots = reduced_roots<Path>(a0, a1, a2);
      a0 = load<Doubles>(c0 + ahead), a1 = load<Doubles>(c1 + ahead),
      a2 = load<Doubles>(c2 + ahead);
      store_block(roots, roots.real, n + i, x1 + i, x2 + i);
    } else {
      after_tame_block = false;
      // Blocks without a special lane (a lane that the scalar solver answers, or a zero c0 or
      // c1), which are the rule, take a copy of the steps in which no lane is special, and which
      // neither tracks such lanes nor stores around them.
      const SpecialLanes<Doubles> special = special_lanes(a0, a1, a2);
      if (__builtin_expect(!any(special), 1)) {
        solve_block_beyond_tame<Path>(i, ahead, a0, a1, a2, beyond, SpecialLanes<Doubles>{}, c0, c1,
                                      c2, n, x1, x2, modes);
      } else {
        solve_block_beyond_tame<Path>(i, ahead, a0, a1, a2, beyond, special, c0, c1, c2, n, x1, x2,
                                      modes);
      }
    }
    i = next;
    if (!more) break;
  }
  return i;
}

// The whole blocks of the arrays; returns the number of equations solved, a multiple of kLanes.
template <class Path>
__attribute__((always_inline)) inline std::size_t solve_blocks(std::size_t count, const double* c0,
                                                               const double* c1, const double* c2,
                                                               int* n, double* x1, double* x2) {
  std::size_t i = 0;
  bool modes_known = false;
  ModeMasks<Doubles> modes{};
  while (i + kLanes <= count) {
    // A run of tame blocks: a loop that calls nothing, so that its constants stay in registers.
    // Two blocks at a time, their steps side by side, so that the divider, on which the blocks
    // wait, always has the next division of one or the other at hand.
    if (i + 2 * kLanes <= count) {
      Doubles a0 = load<Doubles>(c0 + i), a1 = load<Doubles>(c1 + i), a2 = load<Doubles>(c2 + i);
      Doubles b0 = load<Doubles>(c0 + i + kLanes), b1 = load<Doubles>(c1 + i + kLanes),
              b2 = load<Doubles>(c2 + i + kLanes);
      while (__builtin_expect(!any(beyond_tame(a0, a1, a2) | beyond_tame(b0, b1, b2)), 1)) {
        const Roots<Doubles> first = reduced_roots<Path>(a0, a1, a2);
        const Roots<Doubles> second = reduced_roots<Path>(b0, b1, b2);
        // The next two blocks are loaded before these two are stored. A load whose address
        // matches that of an earlier store in its low 12 bits waits for the store, as the
        // processor cannot yet tell them apart; a block's results come at the end of long chains,
        // and root arrays a few blocks ahead of the coefficient arrays within a page would make
        // each block wait for the one before. Where no two blocks follow, the two at i are loaded
        // again, and left.
        const std::size_t next = i + 2 * kLanes;
        const bool more = next + 2 * kLanes <= count;
        const std::size_t ahead = more ? next : i;
        a0 = load<Doubles>(c0 + ahead), a1 = load<Doubles>(c1 + ahead),
        a2 = load<Doubles>(c2 + ahead);
        b0 = load<Doubles>(c0 + ahead + kLanes), b1 = load<Doubles>(c1 + ahead + kLanes),
        b2 = load<Doubles>(c2 + ahead + kLanes);
        store_block(first, first.real, n + i, x1 + i, x2 + i);
        store_block(second, second.real, n + i + kLanes, x1 + i + kLanes, x2 + i + kLanes);
        i = next;
        if (!more) break;
      }
    }
    for (; i + kLanes <= count; i += kLanes) {
      const Doubles a0 = load<Doubles>(c0 + i), a1 = load<Doubles>(c1 + i),
                    a2 = load<Doubles>(c2 + i);
      if (__builtin_expect(any(beyond_tame(a0, a1, a2)), 0)) break;
      const Roots<Doubles> roots = reduced_roots<Path>(a0, a1, a2);
      store_block(roots, roots.real, n + i, x1 + i, x2 + i);
    }
    if (i + kLanes > count) break;
    // Asked once a call, where the first block beyond the tame range comes.
    if (!modes_known) {
      modes = mode_masks<Doubles>(thread_modes());
      modes_known = true;
    }
    i = solve_mixed_blocks<Path>(i, count, c0, c1, c2, n, x1, x2, modes);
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
inline bool overlaps_other_than_in_place(std::size_t count, const double* c0, const double* c1,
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
}  // namespace zvmf_quadratic

#endif  // ZVMF_QUADRATIC_BATCH_DRIVER_H
