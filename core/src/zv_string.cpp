/*
 * Owns a copied text and tallies object lifetimes in two shared atomics.
 */
#include "zv_string.h"

#include <atomic>

namespace {
std::atomic<long> constructed{0};
std::atomic<long> destroyed{0};
}  // namespace

// If copying the text throws, neither count changes, as no destructor runs.
ZvString::ZvString(const char* text) : text_(text != nullptr ? text : "") { ++constructed; }

ZvString::~ZvString() { ++destroyed; }

const char* ZvString::c_str() const { return text_.c_str(); }

long ZvString::constructions() { return constructed.load(); }

long ZvString::destructions() { return destroyed.load(); }
