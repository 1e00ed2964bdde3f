// zvmf._ufuncs: the solvers and tolerance tests of ZORVzvmf as NumPy ufuncs.
//
// Each ufunc has one loop, over doubles; NumPy casts other inputs to double by its casting rules
// (integers and float32 safely, so they are accepted; strings, objects and complex numbers not,
// which is a TypeError) and broadcasts, iterates and releases the GIL around the loops itself,
// since they need no Python API. Roots that the count says are absent are NaN.
//
// Broken preconditions (a non-finite coefficient, a tolerance that is not positive) are found by
// the loops themselves, with the library's own conditions, and give one RuntimeWarning per call:
// the first such element and how many there were. The loops do not install the assertion hook
// for that: it is one global for the whole process, read by every thread's checks, and the loops
// run without the GIL, so another thread may be inside the library at the same time. The count is
// kept per thread, since NumPy runs a call's loops in the thread that made the call; each ufunc's
// call is wrapped (its vectorcall) to start the count and to warn once the loops are done. A hook
// that the application installed is called by the library as usual; one that throws ends the
// process (std::terminate), since the loops are noexcept: no C++ exception can cross NumPy.
//
// The library's arithmetic sets floating-point exception flags that mean nothing to the caller
// (a division whose lane is discarded, say): the loops restore the flags they found, so NumPy's
// errstate reports nothing for these ufuncs.
#define PY_SSIZE_T_CLEAN
#include <Python.h>
#define NPY_NO_DEPRECATED_API NPY_1_7_API_VERSION
#include <numpy/arrayobject.h>
#include <numpy/ufuncobject.h>

#include <algorithm>
#include <cfenv>
#include <cfloat>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

#include "zvmf_c.h"
#include "zvmf_double.h"
#include "zvmf_linear_equation.h"
#include "zvmf_quadratic_equation.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The broken preconditions of one call: how many elements had one, and the first one's message.
struct PreconditionReport {
  npy_intp count = 0;
  char first[256] = {};
};
thread_local PreconditionReport current_report;

// Finite as the library's checks define it: |x| at most the largest double; false for NaN.
bool IsFinite(double x) { return __builtin_fabs(x) <= DBL_MAX; }
bool IsPositive(double x) { return x > 0.0; }  // false for NaN

// Adds `broken` elements to the call's report; `describe` writes the message of the first one
// when it is the call's first.
template <typename Describe>
void Report(npy_intp broken, Describe&& describe) {
  if (broken == 0) return;
  if (current_report.count == 0) describe(current_report.first, sizeof current_report.first);
  current_report.count += broken;
}

// Restores the floating-point exception flags of its construction when it goes.
class FloatingPointFlagsKept {
 public:
  FloatingPointFlagsKept() { std::fegetexceptflag(&flags_, FE_ALL_EXCEPT); }
  FloatingPointFlagsKept(const FloatingPointFlagsKept&) = delete;
  FloatingPointFlagsKept& operator=(const FloatingPointFlagsKept&) = delete;
  ~FloatingPointFlagsKept() { std::fesetexceptflag(&flags_, FE_ALL_EXCEPT); }

 private:
  std::fexcept_t flags_;
};

// Whether x is infinite or NaN, from its exponent bits: integer operations, which the compiler
// vectorises (comparisons of doubles it does not, since they may raise exceptions).
std::uint64_t NotFinite(double x) {
  constexpr std::uint64_t kExponent = 0x7FF0000000000000;
  std::uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return (bits & kExponent) == kExponent;
}

void ReportCoefficients(const char* ufunc, npy_intp count, const double* c0, const double* c1,
                        const double* c2) {
  std::uint64_t broken = 0;
  for (npy_intp i = 0; i < count; ++i)
    broken += NotFinite(c0[i]) | NotFinite(c1[i]) | NotFinite(c2[i]);
  Report(static_cast<npy_intp>(broken), [&](char* message, std::size_t size) {
    npy_intp i = 0;
    while (IsFinite(c0[i]) && IsFinite(c1[i]) && IsFinite(c2[i])) ++i;
    std::snprintf(message, size, "%s: a coefficient is not finite (c0=%.17g, c1=%.17g, c2=%.17g)",
                  ufunc, c0[i], c1[i], c2[i]);
  });
}

// quadratic_roots on contiguous arrays: solve_batch, then NaN for the roots that the counts leave
// unwritten, a block at a time, so that each block's coefficients and roots are still in the cache
// for the pass after solve_batch's. The outputs may be the inputs themselves (x1 is c0, say), as
// solve_batch allows; each block's coefficients are read for the report before it writes them.
void SolveQuadraticRun(npy_intp count, const double* c0, const double* c1, const double* c2, int* n,
                       double* x1, double* x2) {
  constexpr npy_intp kBlock = 2048;
  for (npy_intp start = 0; start < count; start += kBlock) {
    const npy_intp size = std::min(kBlock, count - start);
    ReportCoefficients("quadratic_roots", size, c0 + start, c1 + start, c2 + start);
    ZvMfQuadraticEquation::solve_batch(static_cast<std::size_t>(size), c0 + start, c1 + start,
                                       c2 + start, n + start, x1 + start, x2 + start);
    // Selections without branches (the counts of uniform coefficients are as unpredictable as a
    // coin), one root array at a time, so that the compiler vectorises them: an int array and a
    // double array cannot overlap, but x1 and x2 could.
    for (npy_intp i = start; i < start + size; ++i) x1[i] = n[i] >= 1 ? x1[i] : kNaN;
    for (npy_intp i = start; i < start + size; ++i) x2[i] = n[i] == 2 ? x2[i] : kNaN;
  }
}

// The operands of a ufunc loop are aligned for their type: NumPy copies unaligned arrays through
// aligned buffers for loops like these.
template <typename T>
T* Typed(char* operand) {
  return static_cast<T*>(static_cast<void*>(operand));
}

// Element i of a strided operand.
template <typename T>
T Load(char* operand, npy_intp step, npy_intp i) {
  return Typed<T>(operand + i * step)[0];
}
template <typename T>
void Store(char* operand, npy_intp step, npy_intp i, T value) {
  Typed<T>(operand + i * step)[0] = value;
}

// (c0, c1, c2) -> (n, x1, x2). Strided operands go through stack buffers, a chunk at a time, so
// that every run reaches solve_batch.
void QuadraticRootsLoop(char** args, const npy_intp* dimensions, const npy_intp* steps,
                        void*) noexcept {
  const FloatingPointFlagsKept flags;
  const npy_intp count = dimensions[0];
  const npy_intp d = sizeof(double);
  if (steps[0] == d && steps[1] == d && steps[2] == d && steps[3] == sizeof(int) && steps[4] == d &&
      steps[5] == d) {
    SolveQuadraticRun(count, Typed<double>(args[0]), Typed<double>(args[1]), Typed<double>(args[2]),
                      Typed<int>(args[3]), Typed<double>(args[4]), Typed<double>(args[5]));
    return;
  }
  constexpr npy_intp kChunk = 256;
  double c0[kChunk], c1[kChunk], c2[kChunk], x1[kChunk], x2[kChunk];
  int n[kChunk];
  for (npy_intp start = 0; start < count; start += kChunk) {
    const npy_intp size = std::min(kChunk, count - start);
    for (npy_intp i = 0; i < size; ++i) {
      c0[i] = Load<double>(args[0], steps[0], start + i);
      c1[i] = Load<double>(args[1], steps[1], start + i);
      c2[i] = Load<double>(args[2], steps[2], start + i);
    }
    SolveQuadraticRun(size, c0, c1, c2, n, x1, x2);
    for (npy_intp i = 0; i < size; ++i) {
      Store<int>(args[3], steps[3], start + i, n[i]);
      Store<double>(args[4], steps[4], start + i, x1[i]);
      Store<double>(args[5], steps[5], start + i, x2[i]);
    }
  }
}

// (c0, c1) -> (n, x), x NaN unless n is 1.
void LinearRootLoop(char** args, const npy_intp* dimensions, const npy_intp* steps,
                    void*) noexcept {
  const FloatingPointFlagsKept flags;
  const npy_intp count = dimensions[0];
  npy_intp broken = 0;
  npy_intp first_broken = 0;
  for (npy_intp i = 0; i < count; ++i) {
    const double c0 = Load<double>(args[0], steps[0], i);
    const double c1 = Load<double>(args[1], steps[1], i);
    if (!(IsFinite(c0) && IsFinite(c1)) && broken++ == 0) first_broken = i;
    int n = 0;
    double x = kNaN;
    ZvMfLinearEquation::solve(c0, c1, n, x);
    Store<int>(args[2], steps[2], i, n);
    Store<double>(args[3], steps[3], i, n == 1 ? x : kNaN);
  }
  Report(broken, [&](char* message, std::size_t size) {
    std::snprintf(message, size, "linear_root: a coefficient is not finite (c0=%.17g, c1=%.17g)",
                  Load<double>(args[0], steps[0], first_broken),
                  Load<double>(args[1], steps[1], first_broken));
  });
}

// (a, b, ta, tr) -> bool, through `test`, one of the library's inline tolerance tests.
template <bool (*test)(double, double, double, double)>
void ToleranceLoop(const char* ufunc, char** args, const npy_intp* dimensions,
                   const npy_intp* steps) {
  const FloatingPointFlagsKept flags;
  const npy_intp count = dimensions[0];
  npy_intp broken = 0;
  npy_intp first_broken = 0;
  for (npy_intp i = 0; i < count; ++i) {
    const double ta = Load<double>(args[2], steps[2], i);
    const double tr = Load<double>(args[3], steps[3], i);
    if (!(IsPositive(ta) && IsPositive(tr)) && broken++ == 0) first_broken = i;
    Store<npy_bool>(
        args[4], steps[4], i,
        test(Load<double>(args[0], steps[0], i), Load<double>(args[1], steps[1], i), ta, tr));
  }
  Report(broken, [&](char* message, std::size_t size) {
    std::snprintf(message, size, "%s: a tolerance is not positive (ta=%.17g, tr=%.17g)", ufunc,
                  Load<double>(args[2], steps[2], first_broken),
                  Load<double>(args[3], steps[3], first_broken));
  });
}

void DevLeTolLoop(char** args, const npy_intp* dimensions, const npy_intp* steps, void*) noexcept {
  ToleranceLoop<ZvMfDouble::dev_le_tol>("dev_le_tol", args, dimensions, steps);
}

void ErrLeTolLoop(char** args, const npy_intp* dimensions, const npy_intp* steps, void*) noexcept {
  ToleranceLoop<ZvMfDouble::err_le_tol>("err_le_tol", args, dimensions, steps);
}

// NumPy's own call of a ufunc, which the wrapper below runs.
vectorcallfunc numpy_ufunc_call = nullptr;

// A call of one of these ufuncs: NumPy's call with a fresh report, then the report's warning.
// The report of an enclosing call on the same thread (a nested call from a conversion, say) is
// kept aside meanwhile.
PyObject* CallAndWarn(PyObject* ufunc, PyObject* const* args, size_t nargsf, PyObject* kwnames) {
  const PreconditionReport enclosing = current_report;
  current_report = PreconditionReport();
  PyObject* result = numpy_ufunc_call(ufunc, args, nargsf, kwnames);
  const PreconditionReport report = current_report;
  current_report = enclosing;
  if (result != nullptr && report.count > 0 &&
      PyErr_WarnFormat(PyExc_RuntimeWarning, 1,
                       "%s; %zd element(s) of this call had a broken precondition", report.first,
                       static_cast<Py_ssize_t>(report.count)) < 0) {
    Py_DECREF(result);
    return nullptr;
  }
  return result;
}

struct UfuncDefinition {
  const char* name;
  PyUFuncGenericFunction loop;
  int inputs;
  int outputs;
  const char* types;  // the loop's NumPy types, inputs then outputs
  const char* doc;
};

const char kQuadraticTypes[] = {NPY_DOUBLE, NPY_DOUBLE, NPY_DOUBLE,
                                NPY_INT,    NPY_DOUBLE, NPY_DOUBLE};
const char kLinearTypes[] = {NPY_DOUBLE, NPY_DOUBLE, NPY_INT, NPY_DOUBLE};
const char kToleranceTypes[] = {NPY_DOUBLE, NPY_DOUBLE, NPY_DOUBLE, NPY_DOUBLE, NPY_BOOL};

const UfuncDefinition kUfuncs[] = {
    {"quadratic_roots", QuadraticRootsLoop, 3, 3, kQuadraticTypes,
     "Roots of c0 + c1 x + c2 x**2 = 0: (n, x1, x2).\n\n"
     "n is the root count: -1 when every x is a root (all coefficients zero), 0 when there is no\n"
     "real root, 1 for the linear root x1 (c2 zero), 2 for the roots x1 <= x2 (equal for a double\n"
     "root). Roots that the count does not give are NaN. For finite coefficients the count is\n"
     "that of the exact equation and each root is within a few ulps of the exact one. A\n"
     "coefficient that is not finite gives one RuntimeWarning for the call."},
    {"linear_root", LinearRootLoop, 2, 2, kLinearTypes,
     "Root of c0 + c1 x = 0: (n, x).\n\n"
     "n is -1 when every x is a root (c0 and c1 zero), 0 when there is none (c1 zero, c0 not),\n"
     "1 with the root x = -(c0 / c1); x is NaN unless n is 1. A coefficient that is not finite\n"
     "gives one RuntimeWarning for the call."},
    {"dev_le_tol", DevLeTolLoop, 4, 1, kToleranceTypes,
     "Whether a and b agree within the absolute tolerance ta or the relative tolerance tr.\n\n"
     "True when |a - b| <= ta or |a - b| / max(|a|, |b|) <= tr. A NaN gives False; a tolerance\n"
     "that is not positive gives one RuntimeWarning for the call, and the result is computed."},
    {"err_le_tol", ErrLeTolLoop, 4, 1, kToleranceTypes,
     "Whether a agrees with the reference b within the absolute tolerance ta or the relative\n"
     "tolerance tr.\n\n"
     "True when |a - b| <= ta or |a - b| / |b| <= tr. A NaN gives False; a tolerance that is not\n"
     "positive gives one RuntimeWarning for the call, and the result is computed."},
};

// PyUFunc_FromFuncAndData keeps these arrays: one loop per ufunc, without data.
PyUFuncGenericFunction loops[sizeof kUfuncs / sizeof kUfuncs[0]][1];
void* loop_data[1] = {nullptr};

int AddUfuncs(PyObject* module) {
  for (std::size_t i = 0; i < sizeof kUfuncs / sizeof kUfuncs[0]; ++i) {
    const UfuncDefinition& definition = kUfuncs[i];
    loops[i][0] = definition.loop;
    PyObject* ufunc = PyUFunc_FromFuncAndData(
        loops[i], loop_data, const_cast<char*>(definition.types), 1, definition.inputs,
        definition.outputs, PyUFunc_None, definition.name, definition.doc, 0);
    if (ufunc == nullptr) return -1;
    PyUFuncObject* object = reinterpret_cast<PyUFuncObject*>(ufunc);
    numpy_ufunc_call = object->vectorcall;
    object->vectorcall = CallAndWarn;
    if (PyModule_AddObject(module, definition.name, ufunc) < 0) {
      Py_DECREF(ufunc);
      return -1;
    }
  }
  return PyModule_AddStringConstant(module, "__version__", zvmf_version());
}

PyModuleDef module_definition = {PyModuleDef_HEAD_INIT,
                                 "zvmf._ufuncs",
                                 "NumPy ufuncs over the solvers and tolerance tests of ZORVzvmf.",
                                 -1,
                                 nullptr,
                                 nullptr,
                                 nullptr,
                                 nullptr,
                                 nullptr};

}  // namespace

PyMODINIT_FUNC PyInit__ufuncs() {
  import_array();
  import_umath();
  PyObject* module = PyModule_Create(&module_definition);
  if (module == nullptr) return nullptr;
  if (AddUfuncs(module) < 0) {
    Py_DECREF(module);
    return nullptr;
  }
  return module;
}
