// The mangled names of the library's exports that tests look up by name (dlsym): their one home.
// tests/exports/test_exported_symbols.cpp checks each against its demangled name and against the
// list of exports, tests/exports/expected_exports.txt, so that a renamed member fails there.
#ifndef ZVMF_TESTS_SUPPORT_EXPORTED_SYMBOLS_H
#define ZVMF_TESTS_SUPPORT_EXPORTED_SYMBOLS_H

#include <cstddef>
#include <string>

namespace zvmf_test {

// One export in both spellings. The two strings are written by hand and must change together;
// nothing here derives one from the other.
struct ExportedSymbol {
  // The exact string to give to dlsym, which does no demangling of its own.
  const char* mangled;
  const char* demangled;  // as nm -C and expected_exports.txt write it
};

// In the Itanium C++ ABI's mangling each name follows its length: 21 for ZvMfQuadraticEquation, 5
// for solve. After the E come the parameters: ddd for three doubles, Ri for int&, Rd for double&,
// and S1_ which repeats double&. Changing a parameter's type therefore changes the symbol, even
// when the member keeps its name.
constexpr ExportedSymbol kQuadraticSolveSymbol = {
    "_ZN21ZvMfQuadraticEquation5solveEdddRiRdS1_",
    "ZvMfQuadraticEquation::solve(double, double, double, int&, double&, double&)"};
// The m stands for unsigned long, which is std::size_t on 64-bit Linux. S1_ repeats double const*
// and S3_ repeats double*; these back-references are numbered by order of appearance, so
// reordering the parameters can renumber them.
constexpr ExportedSymbol kQuadraticSolveBatchSymbol = {
    "_ZN21ZvMfQuadraticEquation11solve_batchEmPKdS1_S1_PiPdS3_",
    "ZvMfQuadraticEquation::solve_batch(unsigned long, double const*, double const*, double "
    "const*, int*, double*, double*)"};
constexpr ExportedSymbol kPackageIdSymbol = {"_ZN4ZvMf10package_idEv", "ZvMf::package_id()"};
// A static data member has no parameter list, so its symbol ends at the E and does not encode its
// type. A change from bool to int would leave this name as it is.
constexpr ExportedSymbol kInfAndNanAreGeneratedSymbol = {
    "_ZN10ZvMfDouble26inf_and_nan_are_generated_E", "ZvMfDouble::inf_and_nan_are_generated_"};
constexpr ExportedSymbol kInfPosSymbol = {"_ZN10ZvMfDouble8inf_pos_E", "ZvMfDouble::inf_pos_"};
constexpr ExportedSymbol kInfNegSymbol = {"_ZN10ZvMfDouble8inf_neg_E", "ZvMfDouble::inf_neg_"};
constexpr ExportedSymbol kNanSymbol = {"_ZN10ZvMfDouble4nan_E", "ZvMfDouble::nan_"};
constexpr ExportedSymbol kHasInfSymbol = {"_ZN10ZvMfDouble8has_inf_E", "ZvMfDouble::has_inf_"};
constexpr ExportedSymbol kHasNanSymbol = {"_ZN10ZvMfDouble8has_nan_E", "ZvMfDouble::has_nan_"};
constexpr ExportedSymbol kHasDenormalSymbol = {"_ZN10ZvMfDouble13has_denormal_E",
                                               "ZvMfDouble::has_denormal_"};

// From here to kErrLeTolSymbol the constants are not elements of kExportedSymbols, so a loop over
// that array does not reach them.
constexpr ExportedSymbol kDig10OutInDataSymbol = {"_ZN10ZvMfDouble13dig10_out_in_E",
                                                  "ZvMfDouble::dig10_out_in_"};
constexpr ExportedSymbol kValMinPosAuxDataSymbol = {"_ZN10ZvMfDouble16val_min_pos_aux_E",
                                                    "ZvMfDouble::val_min_pos_aux_"};
constexpr ExportedSymbol kValMinPosDataSymbol = {"_ZN10ZvMfDouble12val_min_pos_E",
                                                 "ZvMfDouble::val_min_pos_"};
// The function, not the data member: dig10_out_in has 12 characters and a v for its empty
// parameter list, while dig10_out_in_ above has 13 and no v. The address found for this one is to
// be called, the other to be read.
constexpr ExportedSymbol kDig10OutInSymbol = {"_ZN10ZvMfDouble12dig10_out_inEv",
                                              "ZvMfDouble::dig10_out_in()"};
constexpr ExportedSymbol kValMinPosSymbol = {"_ZN10ZvMfDouble11val_min_posEv",
                                             "ZvMfDouble::val_min_pos()"};
constexpr ExportedSymbol kValMinPosNormalSymbol = {"_ZN10ZvMfDouble18val_min_pos_normalEv",
                                                   "ZvMfDouble::val_min_pos_normal()"};
// Here the accessor carries the longer constant name, because kNanSymbol is already the data
// member nan_.
constexpr ExportedSymbol kNanAccessorSymbol = {"_ZN10ZvMfDouble3nanEv", "ZvMfDouble::nan()"};
constexpr ExportedSymbol kHasDenormalAccessorSymbol = {"_ZN10ZvMfDouble12has_denormalEv",
                                                       "ZvMfDouble::has_denormal()"};
constexpr ExportedSymbol kDevLeTolSymbol = {
    "_ZN10ZvMfDouble10dev_le_tolEdddd", "ZvMfDouble::dev_le_tol(double, double, double, double)"};
constexpr ExportedSymbol kErrLeTolSymbol = {
    "_ZN10ZvMfDouble10err_le_tolEdddd", "ZvMfDouble::err_le_tol(double, double, double, double)"};

// The list is kept by hand: a constant declared above joins it only when it is added here too.
constexpr ExportedSymbol kExportedSymbols[] = {kQuadraticSolveSymbol,
                                               kQuadraticSolveBatchSymbol,
                                               kPackageIdSymbol,
                                               kInfAndNanAreGeneratedSymbol,
                                               kInfPosSymbol,
                                               kInfNegSymbol,
                                               kNanSymbol,
                                               kHasInfSymbol,
                                               kHasNanSymbol,
                                               kHasDenormalSymbol};

// The private static data members of ZvMfDouble that the library exports, with their sizes.
struct DataMember {
  // The bare member name with its trailing underscore, in the form MangledDataMemberName takes.
  const char* name;
  std::size_t size;
};
// The sizes come from sizeof on the type each member is expected to have, so an entry has to be
// changed along with its member's type. The mangled name would not show such a change.
constexpr DataMember kZvMfDoubleDataMembers[] = {
    {"radix_", sizeof(int)},
    {"dig_", sizeof(int)},
    {"dig10_in_out_", sizeof(int)},
    {"dig10_out_in_", sizeof(int)},
    {"exp_min_", sizeof(int)},
    {"exp_max_", sizeof(int)},
    {"eps_", sizeof(double)},
    {"val_max_", sizeof(double)},
    {"val_min_pos_normal_", sizeof(double)},
    {"val_min_pos_aux_", sizeof(double)},
    {"val_min_pos_", sizeof(double)},
    {"inf_and_nan_are_generated_", sizeof(bool)},
    {"inf_pos_", sizeof(double)},
    {"inf_neg_", sizeof(double)},
    {"nan_", sizeof(double)},
    {"has_inf_", sizeof(bool)},
    {"has_nan_", sizeof(bool)},
    {"has_denormal_", sizeof(bool)},
};

// The mangled name of ZvMfDouble's static data member `member`.
inline std::string MangledDataMemberName(const std::string& member) {
  // The 10 is the length of ZvMfDouble. For nan_ the size is 4 and the result
  // _ZN10ZvMfDouble4nan_E, the same string as in kNanSymbol. The member must be given unqualified,
  // since a ZvMfDouble:: in front would be counted as part of its name.
  return "_ZN10ZvMfDouble" + std::to_string(member.size()) + member + "E";
}

}  // namespace zvmf_test

#endif  // ZVMF_TESTS_SUPPORT_EXPORTED_SYMBOLS_H
