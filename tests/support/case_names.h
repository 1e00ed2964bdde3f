// Names of the cases of parameterised GoogleTest suites.
#ifndef ZVMF_TESTS_SUPPORT_CASE_NAMES_H
#define ZVMF_TESTS_SUPPORT_CASE_NAMES_H

#include <gtest/gtest.h>

#include <string>

// For INSTANTIATE_TEST_SUITE_P: each case is named by the `name` member of its parameter, so that
// its name says what it tests and stays the same from run to run.
struct NameMember {
  template <typename Param>
  std::string operator()(const testing::TestParamInfo<Param>& case_info) const {
    return case_info.param.name;
  }
};

#endif  // ZVMF_TESTS_SUPPORT_CASE_NAMES_H
