/*
 * Goes from an exported symbol to the name of the code bound to it: dlsym gives the address,
 * dladdr turns it into a file and a load base, and the symbol table read from that file on disk
 * names the function at the remaining offset. The target is then cut out of the demangled
 * namespace. Failures travel as text: function_at returns an empty string, which holds no target
 * prefix, so version_of reports it as unknown.
 */
#include "support/dispatched_versions.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <elf.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "support/exported_symbols.h"

namespace zvmf_test {
namespace {

constexpr char kTargetPrefix[] = "zvmf_quadratic_";

// The demangled name of the function symbol at `offset` from the start of the ELF file `path`, or
// an empty string.
std::string function_at(const char* path, Elf64_Addr offset) {
  std::ifstream file(path, std::ios::binary);
  const std::vector<char> image((std::istreambuf_iterator<char>(file)),
                                std::istreambuf_iterator<char>());
  if (image.size() < sizeof(Elf64_Ehdr)) return "";
  Elf64_Ehdr header;
  std::memcpy(&header, image.data(), sizeof header);
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64 ||
      header.e_shoff + std::size_t{header.e_shnum} * sizeof(Elf64_Shdr) > image.size()) {
    return "";
  }
  std::vector<Elf64_Shdr> sections(header.e_shnum);
  std::memcpy(sections.data(), image.data() + header.e_shoff, sections.size() * sizeof(Elf64_Shdr));
  for (const Elf64_Shdr& section : sections) {
    // SHT_SYMTAB is the full table, which also lists local functions; the dynamic table would give
    // only what the library exports. Its sh_link is the index of the string table holding the
    // names.
    if (section.sh_type != SHT_SYMTAB || section.sh_link >= sections.size()) continue;
    const Elf64_Shdr& names = sections[section.sh_link];
    if (section.sh_offset + section.sh_size > image.size() ||
        names.sh_offset + names.sh_size > image.size()) {
      return "";
    }
    for (std::size_t i = 0; i < section.sh_size / sizeof(Elf64_Sym); ++i) {
      Elf64_Sym symbol;
      std::memcpy(&symbol, image.data() + section.sh_offset + i * sizeof symbol, sizeof symbol);
      if (ELF64_ST_TYPE(symbol.st_info) != STT_FUNC || symbol.st_value != offset ||
          symbol.st_name >= names.sh_size) {
        continue;
      }
      const char* mangled = image.data() + names.sh_offset + symbol.st_name;
      // The name must end inside the string table, because __cxa_demangle and std::string both
      // read up to the terminating NUL.
      if (std::memchr(mangled, '\0', names.sh_size - symbol.st_name) == nullptr) return "";
      int status = 0;
      const std::unique_ptr<char, decltype(&std::free)> demangled(
          abi::__cxa_demangle(mangled, nullptr, nullptr, &status), &std::free);
      // A name that does not demangle is returned as it stands; without a "::" it ends up as
      // unknown in version_of.
      return status == 0 ? demangled.get() : mangled;
    }
  }
  return "";
}

// The version of the function that the dynamic symbol `symbol` was bound to.
std::string version_of(const char* symbol) {
  const void* function = dlsym(RTLD_DEFAULT, symbol);
  Dl_info info;
  if (function == nullptr || dladdr(function, &info) == 0 || info.dli_fname == nullptr) {
    return std::string("unknown (") + symbol + " not found)";
  }
  const auto offset = static_cast<Elf64_Addr>(static_cast<const char*>(function) -
                                              static_cast<const char*>(info.dli_fbase));
  const std::string name = function_at(info.dli_fname, offset);
  const std::size_t prefix = name.find(kTargetPrefix);
  const std::size_t end = name.find("::", prefix);
  if (prefix == std::string::npos || end == std::string::npos) {
    return "unknown (no target function at that address in " + std::string(info.dli_fname) + ")";
  }
  // sizeof counts the terminating NUL, hence the - 1. For zvmf_quadratic_avx2::solve, prefix is 0,
  // start 15 and end 19, which leaves avx2.
  const std::size_t start = prefix + sizeof kTargetPrefix - 1;
  return name.substr(start, end - start);
}

}  // namespace

DispatchedVersions dispatched_versions() {
  return {version_of(kQuadraticSolveSymbol.mangled),
          version_of(kQuadraticSolveBatchSymbol.mangled)};
}

}  // namespace zvmf_test
