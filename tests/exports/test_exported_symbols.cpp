// Each mangled name that the tests look up (tests/support/exported_symbols.h) demangles to its
// stated name, and that name is one of the library's exports.
#include <gtest/gtest.h>

#include <cxxabi.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <string>

#include "support/exported_symbols.h"

namespace {

std::set<std::string> ExpectedExports() {
  std::ifstream file(ZVMF_EXPECTED_EXPORTS);
  std::set<std::string> names;
  for (std::string line; std::getline(file, line);) names.insert(line);
  return names;
}

// The demangled name, or an empty string where `mangled` is no mangled name.
std::string Demangled(const char* mangled) {
  int status = 0;
  const std::unique_ptr<char, decltype(&std::free)> demangled(
      abi::__cxa_demangle(mangled, nullptr, nullptr, &status), &std::free);
  return status == 0 ? demangled.get() : "";
}

TEST(ExportedSymbols, EachMangledNameIsAListedExport) {
  const std::set<std::string> exports = ExpectedExports();
  ASSERT_FALSE(exports.empty()) << "cannot read " << ZVMF_EXPECTED_EXPORTS;
  for (const zvmf_test::ExportedSymbol& symbol : zvmf_test::kExportedSymbols) {
    EXPECT_EQ(Demangled(symbol.mangled), symbol.demangled) << symbol.mangled;
    EXPECT_EQ(exports.count(symbol.demangled), 1u) << symbol.demangled;
  }
}

TEST(ExportedSymbols, EachDataMemberIsAListedExport) {
  const std::set<std::string> exports = ExpectedExports();
  for (const zvmf_test::DataMember& member : zvmf_test::kZvMfDoubleDataMembers) {
    const std::string demangled = Demangled(zvmf_test::MangledDataMemberName(member.name).c_str());
    EXPECT_EQ(demangled, std::string("ZvMfDouble::") + member.name);
    EXPECT_EQ(exports.count(demangled), 1u) << demangled;
  }
}

}  // namespace
