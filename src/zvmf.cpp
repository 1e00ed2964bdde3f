// The package and everything the library sets when it is loaded.
//
// All load-time values are defined in this one file, because C++ orders dynamic initialisation
// only within a translation unit: here it runs in definition order, whatever the link order of the
// objects. Unload destroys the package identity; nothing else runs at load or unload.
#include <cmath>

#include "zv_string.h"
#include "zvmf.h"
#include "zvmf_double.h"
#include "zvmf_load_time.h"

// 1. The package identity.
namespace {
const ZvString package_identity("ZvMf");
}  // namespace

// 2. The double characteristics computed at load, in this order.

// Decimal digits needed for double -> decimal -> double: for a radix that is a power of ten the
// digits convert exactly; otherwise one digit more than the significand spans, rounded up.
const int ZvMfDouble::dig10_out_in_ = [] {
  const double l = std::log10(static_cast<double>(radix_));
  if (std::fmod(l, 1.0) == 0.0) return static_cast<int>(l) * dig_;
  return static_cast<int>(std::ceil(l * static_cast<double>(dig_) + 1.0));
}();

// 2^-1074 where subnormals exist; 0 where the machine flushes them to zero.
const double ZvMfDouble::val_min_pos_aux_ = std::ldexp(val_min_pos_normal_, -52);

const double ZvMfDouble::val_min_pos_ =
    val_min_pos_aux_ > 0.0 ? val_min_pos_aux_ : val_min_pos_normal_;

// 3. The quadratic solver's splitting values, in this order.
const int zvmf_load_time::split_digits = ZvMfDouble::dig();
const int zvmf_load_time::split_half_digits = split_digits - split_digits / 2;
const double zvmf_load_time::split_factor = ZvMfDouble::scalr(1.0, split_half_digits) + 1.0;

const ZvString* ZvMf::package_id() { return &package_identity; }

ZvMf& ZvMf::operator=(const ZvMf&) { return *this; }

extern "C" int VELTRAN_QOPH_INTERNAL_ZORVzvmf() { return 1; }
