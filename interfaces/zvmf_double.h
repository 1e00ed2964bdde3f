// ZvMfDouble: the machine's IEEE 754 binary64 format, its special values, classification,
// elementary operations, and tests of whether two doubles agree within tolerances.
#ifndef ZVMF_DOUBLE_H
#define ZVMF_DOUBLE_H

#include "zvmf.h"

// All members are static; the class holds no instance data. Unless a function says otherwise it
// runs no assertion check, allocates nothing and is safe to call from any thread.
//
// Ordering comparisons (<, <=, >, >=) are false whenever a NaN takes part; each function below says
// which branch a NaN therefore takes.
//
// Results are specified for the default rounding mode, round to nearest. In another mode
// (std::fesetround) the characteristics, the special values, the classification, abs, max, min,
// logr and the sign functions give the same results. In dev_abs, dev_rel, err_rel and scalr each
// operation that rounds gives one of the two doubles next to its exact result, though not always
// the one the mode names: the library is compiled for round to nearest, and the compiler may
// negate an operand instead of the result. The math wrappers and the inline tolerance tests are
// specified for round to nearest only.
class ZVMF_API ZvMfDouble {
 public:
  // Characteristics fixed when the library is compiled or computed when it is loaded.
  static int radix();         // 2
  static int dig();           // 53: significand digits, hidden bit included
  static int dig10_in_out();  // 15: decimal digits kept through decimal -> double -> decimal
  static int dig10_out_in();  // 17: decimal digits needed for double -> decimal -> double
  static int exp_min();       // -1022: IEEE 754 emin
  static int exp_max();       // 1023: IEEE 754 emax
  static double eps();        // 2^-52, the gap between 1 and the next double
  static double val_max();    // 1.7976931348623157e308, the largest finite double
  static double val_min_pos_normal();  // 2^-1022, the smallest positive normal double
  // The smallest positive double the machine keeps: 2^-1074, or 2^-1022 if the library was loaded
  // while subnormals were flushed to zero.
  static double val_min_pos();

  // Special values, generated once on first use (thread-safe); afterwards each costs a flag test.
  static bool has_inf();       // true
  static bool has_nan();       // true: the generated NaN is unequal to itself
  static bool has_denormal();  // whether val_min_pos() is subnormal
  static double inf_pos();     // +inf
  static double inf_neg();     // -inf
  static double nan();  // the processor's default quiet NaN (bits 0xFFF8000000000000 on x86-64)

  // Thin wrappers over the standard math library; they add nothing to its result, special values
  // included: ceil and floor keep +-0, +-inf and NaN; sqrt(-0.0) is -0.0 and sqrt of a negative
  // number is NaN; log10(+-0) is -inf; mod(a, b) is NaN for an infinite a or a zero b and has the
  // sign of a; pow(x, +-0) and pow(1, y) are 1 even for a NaN x or y.
  static double abs(double x);  // x with its sign bit cleared: abs(-0.0) is +0.0, abs(NaN) a NaN
  static double ceil(double x);
  static double floor(double x);
  static double log10(double x);
  static double sqrt(double x);
  static double mod(double a, double b);  // fmod(a, b)
  static double pow(double a, double b);
  // x * 2^n, as ldexp(x, n): exact unless the result overflows (+-inf) or turns subnormal
  // (rounded); +-0 and +-inf come back unchanged, a NaN as a quiet NaN.
  static double scalr(double x, int n);

  // Binary exponent floor(log2 |x|) of a normal x, from -1022 to 1023. +-0 and subnormals give
  // -1023 (exp_min() - 1); +-inf and NaN give 1024 (exp_max() + 1).
  static int logr(double x);

  // Classification. +-0 is finite and neither normal nor subnormal; NaN is neither finite nor
  // infinite. These are comparisons, so a thread that reads subnormals as zero (DAZ) finds a
  // subnormal x zero here too: is_denormal(x) is then false, as the sign functions below give 0.
  static bool is_nan(double x);       // x != x
  static bool is_finite(double x);    // abs(x) <= val_max()
  static bool is_inf(double x);       // abs(x) > val_max()
  static bool is_normal(double x);    // val_min_pos_normal() <= abs(x) <= val_max()
  static bool is_denormal(double x);  // 0 < abs(x) < val_min_pos_normal()

  // The larger (smaller) of a and b. On a tie the first argument is returned, so max(-0.0, +0.0) is
  // -0.0. If either is NaN the result is nan(), the library's own NaN, not the argument.
  static double max(double a, double b);
  static double min(double a, double b);

  // Signs: +1.0 or -1.0, and +0.0 (never -0.0) where the sign is undecided or the argument is NaN.
  // -0.0 counts as zero like +0.0; +-inf give +-1.
  static double sgn(double x);      // +1 if x > 0, -1 if x < 0, else +0.0 (zeros and NaN)
  static double sgn_lhl(double x);  // +1 if x > 0, -1 if x <= 0 (zero counts as negative), NaN +0.0
  static double sgn_rhl(double x);  // +1 if x >= 0 (zero counts as positive), -1 if x < 0, NaN +0.0

  // Deviation of a and b: e = abs(a - b), the difference taken before its sign is cleared.
  // Equal infinities and a NaN argument give NaN; opposite infinities, or a - b overflowing, +inf.
  static double dev_abs(double a, double b);
  // Symmetric relative deviation e / max(abs(a), abs(b)), the larger magnitude chosen as max()
  // does. Two zeros give NaN (0/0), a zero and a finite nonzero value 1; a NaN or an infinite
  // argument gives NaN, and a difference that overflows +inf.
  static double dev_rel(double a, double b);
  // Relative error of a against the reference b: e / abs(b). A zero b of either sign gives +inf (or
  // NaN if a is zero too); an infinite b gives NaN, and so does a NaN argument.
  static double err_rel(double a, double b);

  // True when a and b agree within the absolute tolerance ta (ta >= e) or, failing that, within the
  // relative tolerance tr (tr >= dev_rel(a, b)). Both comparisons are inclusive. A NaN in a or b
  // gives false, and so do equal infinities; a NaN tolerance fails only its own comparison, and a
  // negative ta accepts nothing through the absolute test (equal zeros then give false, as 0/0).
  // Checks: ta > 0, then tr > 0. A failed check does not change the result. Defined inline in
  // zvmf_double_i.h, and exported from the library too (ZVMF_API keeps the emitted copies visible
  // where inline functions are hidden); the NaN results hold only in callers compiled without
  // fast-math.
  ZVMF_API static bool dev_le_tol(double a, double b, double ta, double tr);
  // As dev_le_tol, with b as the reference: the relative test is tr >= err_rel(a, b). Against a
  // zero b that measure is +inf (NaN for a zero or NaN a), so a zero b passes the relative test
  // only when tr is +inf and a is nonzero and not NaN, and otherwise only the absolute test.
  // Checks: ta > 0, then tr > 0.
  ZVMF_API static bool err_le_tol(double a, double b, double ta, double tr);

  ZvMfDouble& operator=(const ZvMfDouble&);  // no data: assigns nothing

 private:
  // Runs the one-time generation of the special values below; returns at once once it has run.
  static void generate_inf_and_nan();
  static double generate_inf_pos();
  static double generate_inf_neg();  // reads inf_pos_
  static double generate_nan();      // reads inf_pos_

  static const int radix_;
  static const int dig_;
  static const int dig10_in_out_;
  static const int dig10_out_in_;  // set at load
  static const int exp_min_;
  static const int exp_max_;
  static const double eps_;                 // 0x3CB0000000000000
  static const double val_max_;             // 0x7FEFFFFFFFFFFFFF
  static const double val_min_pos_normal_;  // 0x0010000000000000
  static const double val_min_pos_aux_;     // set at load: val_min_pos_normal_ * 2^-52
  static const double val_min_pos_;         // set at load

  // Generated on first use; false and +0.0 until then.
  static bool inf_and_nan_are_generated_;
  static double inf_pos_;  // 0x7FF0000000000000
  static double inf_neg_;  // 0xFFF0000000000000
  static double nan_;
  static bool has_inf_;
  static bool has_nan_;
  static bool has_denormal_;
};

#include "zvmf_double_i.h"

#endif  // ZVMF_DOUBLE_H
