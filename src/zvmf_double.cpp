#include "zvmf_double.h"

#include <cmath>

// Characteristics of IEEE 754 binary64, fixed at compile time. The load-time ones
// (dig10_out_in_, val_min_pos_aux_, val_min_pos_) are set in zvmf.cpp.
const int ZvMfDouble::radix_ = 2;
const int ZvMfDouble::dig_ = 53;
const int ZvMfDouble::dig10_in_out_ = 15;
const int ZvMfDouble::exp_min_ = -1022;
const int ZvMfDouble::exp_max_ = 1023;
const double ZvMfDouble::eps_ = 0x1p-52;                     // 0x3CB0000000000000
const double ZvMfDouble::val_max_ = 0x1.fffffffffffffp1023;  // 0x7FEFFFFFFFFFFFFF
const double ZvMfDouble::val_min_pos_normal_ = 0x1p-1022;    // 0x0010000000000000

bool ZvMfDouble::inf_and_nan_are_generated_ = false;
double ZvMfDouble::inf_pos_ = 0.0;
double ZvMfDouble::inf_neg_ = 0.0;
double ZvMfDouble::nan_ = 0.0;
bool ZvMfDouble::has_inf_ = false;
bool ZvMfDouble::has_nan_ = false;
bool ZvMfDouble::has_denormal_ = false;

// The emitted copies of the inline tolerance tests, exported for callers that take their address
// or do not inline them.
__attribute__((used)) static bool (*const exported_tolerance_tests[])(double, double, double,
                                                                      double) = {
    &ZvMfDouble::dev_le_tol, &ZvMfDouble::err_le_tol};

int ZvMfDouble::radix() { return radix_; }
int ZvMfDouble::dig() { return dig_; }
int ZvMfDouble::dig10_in_out() { return dig10_in_out_; }
int ZvMfDouble::dig10_out_in() { return dig10_out_in_; }
int ZvMfDouble::exp_min() { return exp_min_; }
int ZvMfDouble::exp_max() { return exp_max_; }
double ZvMfDouble::eps() { return eps_; }
double ZvMfDouble::val_max() { return val_max_; }
double ZvMfDouble::val_min_pos_normal() { return val_min_pos_normal_; }
double ZvMfDouble::val_min_pos() { return val_min_pos_; }

// The flag is published with release order after the values it guards, and read with acquire
// order, so a thread that sees it set sees the values too. Threads that race to first use meet in
// the function-local static, whose initialisation runs once while the others wait for it.
void ZvMfDouble::generate_inf_and_nan() {
  if (__atomic_load_n(&inf_and_nan_are_generated_, __ATOMIC_ACQUIRE)) return;
  static const bool generated = [] {
    inf_pos_ = generate_inf_pos();
    inf_neg_ = generate_inf_neg();
    nan_ = generate_nan();
    has_inf_ = true;
    has_denormal_ = val_min_pos_ < val_min_pos_normal_;
    has_nan_ = nan_ != nan_;
    __atomic_store_n(&inf_and_nan_are_generated_, true, __ATOMIC_RELEASE);
    return true;
  }();
  static_cast<void>(generated);
}

double ZvMfDouble::generate_inf_pos() { return __builtin_inf(); }

double ZvMfDouble::generate_inf_neg() { return -inf_pos_; }

// Computed at run time, through a volatile read, so that the result is the processor's default
// NaN and not one the compiler folded.
double ZvMfDouble::generate_nan() {
  const volatile double inf = inf_pos_;
  return inf - inf;
}

bool ZvMfDouble::has_inf() {
  generate_inf_and_nan();
  return has_inf_;
}

bool ZvMfDouble::has_nan() {
  generate_inf_and_nan();
  return has_nan_;
}

bool ZvMfDouble::has_denormal() {
  generate_inf_and_nan();
  return has_denormal_;
}

double ZvMfDouble::inf_pos() {
  generate_inf_and_nan();
  return inf_pos_;
}

double ZvMfDouble::inf_neg() {
  generate_inf_and_nan();
  return inf_neg_;
}

double ZvMfDouble::nan() {
  generate_inf_and_nan();
  return nan_;
}

double ZvMfDouble::abs(double x) { return std::fabs(x); }
double ZvMfDouble::ceil(double x) { return std::ceil(x); }
double ZvMfDouble::floor(double x) { return std::floor(x); }
double ZvMfDouble::log10(double x) { return std::log10(x); }
double ZvMfDouble::sqrt(double x) { return std::sqrt(x); }
double ZvMfDouble::mod(double a, double b) { return std::fmod(a, b); }
double ZvMfDouble::pow(double a, double b) { return std::pow(a, b); }
double ZvMfDouble::scalr(double x, int n) { return std::ldexp(x, n); }

int ZvMfDouble::logr(double x) {
  const double m = abs(x);
  if (m < val_min_pos_normal_) return exp_min_ - 1;          // zeros and subnormals
  if (m <= val_max_) return static_cast<int>(std::logb(x));  // normal: the exact exponent
  return exp_max_ + 1;                                       // +-inf and NaN
}

bool ZvMfDouble::is_nan(double x) { return x != x; }
bool ZvMfDouble::is_finite(double x) { return abs(x) <= val_max_; }
bool ZvMfDouble::is_inf(double x) { return abs(x) > val_max_; }
bool ZvMfDouble::is_normal(double x) { return val_min_pos_normal_ <= abs(x) && abs(x) <= val_max_; }
bool ZvMfDouble::is_denormal(double x) { return abs(x) < val_min_pos_normal_ && abs(x) > 0.0; }

// Ties return the first argument; a NaN fails both comparisons and takes the library's NaN.
double ZvMfDouble::max(double a, double b) {
  if (a >= b) return a;
  if (b > a) return b;
  generate_inf_and_nan();
  return nan_;
}

double ZvMfDouble::min(double a, double b) {
  if (a <= b) return a;
  if (a > b) return b;
  generate_inf_and_nan();
  return nan_;
}

// Each sign is the difference of two comparisons taken as an integer, so a NaN and an undecided
// zero give +0.0, never -0.0.
double ZvMfDouble::sgn(double x) { return static_cast<double>((x > 0.0) - (x < 0.0)); }
double ZvMfDouble::sgn_lhl(double x) { return static_cast<double>((x > 0.0) - (x <= 0.0)); }
double ZvMfDouble::sgn_rhl(double x) { return static_cast<double>((x >= 0.0) - (x < 0.0)); }

double ZvMfDouble::dev_abs(double a, double b) { return abs(a - b); }
double ZvMfDouble::dev_rel(double a, double b) { return dev_abs(a, b) / max(abs(a), abs(b)); }
double ZvMfDouble::err_rel(double a, double b) { return dev_abs(a, b) / abs(b); }

ZvMfDouble& ZvMfDouble::operator=(const ZvMfDouble&) { return *this; }
