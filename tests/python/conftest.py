"""Shared by the tests of the Python package: the C interface of the same build, through ctypes,
as an independent way into the library. ctest passes the libraries' paths (tests/python)."""
import ctypes
import os

import pytest


def _library(variable):
    path = os.environ.get(variable)
    if not path:
        pytest.fail(f"{variable} must name the build's library (ctest sets it)")
    return ctypes.CDLL(path)


@pytest.fixture(scope="session")
def clib():
    """libZORVzvmf.so with the C interface's signatures."""
    lib = _library("ZVMF_LIBRARY")
    double, double_p, int_p = ctypes.c_double, ctypes.POINTER(ctypes.c_double), ctypes.POINTER(ctypes.c_int)
    lib.zvmf_quadratic_solve.argtypes = [double, double, double, double_p, double_p]
    lib.zvmf_quadratic_solve.restype = ctypes.c_int
    lib.zvmf_quadratic_solve_batch.argtypes = [ctypes.c_size_t, double_p, double_p, double_p,
                                               int_p, double_p, double_p]
    lib.zvmf_quadratic_solve_batch.restype = None
    lib.zvmf_linear_solve.argtypes = [double, double, double_p]
    lib.zvmf_linear_solve.restype = ctypes.c_int
    for name in ("zvmf_dev_le_tol", "zvmf_err_le_tol"):
        getattr(lib, name).argtypes = [double] * 4
        getattr(lib, name).restype = ctypes.c_int
    lib.zvmf_version.restype = ctypes.c_char_p
    return lib


@pytest.fixture(scope="session")
def core_library():
    """libZORVzv.so, which holds the assertion hook ctb_assertion_handler."""
    return _library("ZVMF_CORE_LIBRARY")
