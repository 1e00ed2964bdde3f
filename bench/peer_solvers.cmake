# zvmf_peer_solvers: the solvers the library's quadratic solver is compared with, shared by the
# benchmarks and the accuracy report: the textbook formula, and the adapters of GSL's and
# Boost.Math's solvers (peer_quadratic.h). The textbook formula has a source of its own so that,
# like the library's solver, it is called and not inlined; it is rounded operation by operation,
# like the library. Include this after finding GSL and Boost.
if(TARGET zvmf_peer_solvers)
  return()
endif()
add_library(zvmf_peer_solvers STATIC ${CMAKE_CURRENT_LIST_DIR}/textbook_quadratic.cpp)
target_include_directories(zvmf_peer_solvers PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(zvmf_peer_solvers PUBLIC GSL::gsl Boost::headers PRIVATE zvmf_warnings)
target_compile_options(zvmf_peer_solvers PRIVATE ${ZVMF_STRICT_FP_OPTIONS})
set_target_properties(zvmf_peer_solvers PROPERTIES CXX_EXTENSIONS OFF)
