"""The ufuncs as NumPy ufuncs: scalars, shapes, broadcasting, out=, strided and non-contiguous
operands, casting, the NaN convention, the warnings for broken preconditions, threads, and bit
equality with the C interface and its solve_batch."""
import ctypes
import math
import threading
import warnings

import numpy as np
import pytest

import zvmf

SPECIAL = np.array([0.0, -0.0, 1.0, -1.0, 2.0, -3.0, 0.5, 1e300, -1e-300, 5e-324,
                    np.finfo(float).max, np.inf, -np.inf, np.nan])


def coefficient_grid():
    """Every triple of the special values, and uniform random ones."""
    grid = np.array(np.meshgrid(SPECIAL, SPECIAL, SPECIAL)).reshape(3, -1)
    rng = np.random.default_rng(26)
    return np.concatenate((grid, rng.uniform(-1.0, 1.0, (3, 5000))), axis=1)


def same_bits(a, b):
    a, b = np.asarray(a), np.asarray(b)
    return a.dtype == b.dtype and a.shape == b.shape and a.tobytes() == b.tobytes()


def quiet(function, *args, **kwargs):
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", RuntimeWarning)
        return function(*args, **kwargs)


@pytest.mark.parametrize("ufunc, nin, nout, types", [
    (zvmf.quadratic_roots, 3, 3, ["ddd->idd"]),
    (zvmf.linear_root, 2, 2, ["dd->id"]),
    (zvmf.dev_le_tol, 4, 1, ["dddd->?"]),
    (zvmf.err_le_tol, 4, 1, ["dddd->?"]),
])
def test_real_ufuncs(ufunc, nin, nout, types):
    assert isinstance(ufunc, np.ufunc)
    assert (ufunc.nin, ufunc.nout, ufunc.types) == (nin, nout, types)


def test_version_is_the_librarys(clib):
    assert zvmf.__version__ == clib.zvmf_version().decode()


def test_scalars_give_scalars():
    n, x1, x2 = zvmf.quadratic_roots(2.0, -3.0, 1.0)
    assert (n, x1, x2) == (2, 1.0, 2.0)
    assert np.ndim(n) == 0 and np.issubdtype(np.asarray(n).dtype, np.integer)
    assert isinstance(zvmf.dev_le_tol(1.0, 1.0 + 1e-12, 1e-15, 1e-9), np.bool_)


def test_nan_convention_and_order():
    c0, c1, c2 = coefficient_grid()
    n, x1, x2 = quiet(zvmf.quadratic_roots, c0, c1, c2)
    finite = np.isfinite(c0) & np.isfinite(c1) & np.isfinite(c2)
    assert np.all(np.isnan(x1[n <= 0])) and np.all(np.isnan(x2[n <= 0]))
    assert np.all(np.isnan(x2[n == 1])) and np.all(c2[n == 1] == 0.0)
    assert np.all(x1[(n == 2) & finite] <= x2[(n == 2) & finite])
    n_lin, x = quiet(zvmf.linear_root, c0, c1)
    assert np.all(np.isnan(x[n_lin != 1]))


def test_shapes_and_broadcasting_match_element_by_element():
    rng = np.random.default_rng(1)
    c0 = rng.uniform(-1, 1, (4, 1, 5))
    c1 = rng.uniform(-1, 1, (3, 1))
    c2 = 0.75
    n, x1, x2 = zvmf.quadratic_roots(c0, c1, c2)
    assert n.shape == x1.shape == x2.shape == (4, 3, 5)
    for index in np.ndindex(4, 3, 5):
        one = zvmf.quadratic_roots(c0[index[0], 0, index[2]], c1[index[1], 0], c2)
        assert same_bits(np.array([n[index]]), np.array([one[0]]))
        assert same_bits(np.array([x1[index], x2[index]]), np.array(one[1:]))


def test_out_arguments_are_filled_and_returned():
    c0, c1, c2 = coefficient_grid()[:, -1000:]
    expected = zvmf.quadratic_roots(c0, c1, c2)
    out = (np.empty(1000, np.int64), np.empty(1000), np.empty(1000))  # n cast to int64
    result = zvmf.quadratic_roots(c0, c1, c2, out=out)
    assert all(r is o for r, o in zip(result, out))
    assert np.array_equal(out[0], expected[0])
    assert same_bits(out[1], expected[1]) and same_bits(out[2], expected[2])
    flags = np.empty(1000, bool)
    assert zvmf.dev_le_tol(c0, c1, 0.5, 0.5, out=flags) is flags


def test_outputs_in_place_of_inputs():
    c0, c1, c2 = coefficient_grid()[:, -1000:]
    expected = zvmf.quadratic_roots(c0, c1, c2)
    a, b = c0.copy(), c1.copy()
    zvmf.quadratic_roots(a, b, c2, out=(np.empty(1000, np.intc), a, b))
    assert same_bits(a, expected[1]) and same_bits(b, expected[2])


@pytest.mark.parametrize("layout", ["step 3", "reversed", "transposed", "fortran", "unaligned"])
def test_strided_and_non_contiguous_operands(layout):
    rng = np.random.default_rng(3)
    base = rng.uniform(-1, 1, (3, 3000))
    if layout == "step 3":
        operands = [row[::3] for row in base]
    elif layout == "reversed":
        operands = [row[::-1] for row in base]
    elif layout == "transposed":
        operands = [row.reshape(50, 60).T for row in base]
    elif layout == "fortran":
        operands = [np.asfortranarray(row.reshape(60, 50)) for row in base]
    else:
        raw = np.zeros(3 * 3000 * 8 + 1, np.uint8)[1:].view(np.float64).reshape(3, 3000)
        raw[...] = base
        operands = list(raw)
    expected = zvmf.quadratic_roots(*[np.ascontiguousarray(o) for o in operands])
    result = zvmf.quadratic_roots(*operands)
    for got, want in zip(result, expected):
        assert same_bits(np.ascontiguousarray(got), want)
    # Strided outputs too.
    outputs = (np.empty((2, 3000), np.intc)[0, ::3], np.empty((2, 3000))[1, ::3],
               np.empty(6000)[::6])
    if layout == "step 3":
        zvmf.quadratic_roots(*operands, out=outputs)
        for got, want in zip(outputs, expected):
            assert same_bits(np.ascontiguousarray(got), want)


@pytest.mark.parametrize("dtype", [np.int8, np.int32, np.int64, np.uint16, np.float32, np.float16,
                                   bool])
def test_integer_and_float32_inputs_cast_to_double(dtype):
    rng = np.random.default_rng(4)
    values = rng.integers(-5, 6, (3, 20000))
    c = [v.astype(dtype) for v in values]
    assert all(same_bits(g, w) for g, w in zip(zvmf.quadratic_roots(*c),
                                               zvmf.quadratic_roots(*[v.astype(float) for v in c])))
    assert same_bits(zvmf.linear_root(c[0], c[1])[1],
                     zvmf.linear_root(c[0].astype(float), c[1].astype(float))[1])


@pytest.mark.parametrize("operand", [np.array(["1.0"]), np.array([1.0], dtype=object), "1.0",
                                     np.array([1 + 1j]), np.array([1.0], np.longdouble)])
def test_what_cannot_be_cast_safely_is_a_type_error(operand):
    with pytest.raises(TypeError):
        zvmf.quadratic_roots(operand, 1.0, 1.0)
    with pytest.raises(TypeError):
        zvmf.dev_le_tol(1.0, operand, 1.0, 1.0)


def test_bit_equality_with_the_c_interface(clib):
    c0, c1, c2 = coefficient_grid()
    n, x1, x2 = quiet(zvmf.quadratic_roots, c0, c1, c2)
    count = len(c0)
    # The C batch solver on the whole arrays, with the ufunc's NaN for roots left unwritten.
    batch_n = np.zeros(count, np.intc)
    batch_x1 = np.full(count, np.nan)
    batch_x2 = np.full(count, np.nan)
    pointer = lambda a, t: a.ctypes.data_as(ctypes.POINTER(t))
    clib.zvmf_quadratic_solve_batch(count, pointer(c0, ctypes.c_double), pointer(c1, ctypes.c_double),
                                    pointer(c2, ctypes.c_double), pointer(batch_n, ctypes.c_int),
                                    pointer(batch_x1, ctypes.c_double),
                                    pointer(batch_x2, ctypes.c_double))
    assert same_bits(n, batch_n) and same_bits(x1, batch_x1) and same_bits(x2, batch_x2)
    # The scalar C solver element by element.
    a, b, d = ctypes.c_double(), ctypes.c_double(), ctypes.c_double()
    for i in range(count):
        a.value = b.value = math.nan
        count_i = clib.zvmf_quadratic_solve(c0[i], c1[i], c2[i], ctypes.byref(a), ctypes.byref(b))
        assert same_bits(np.array([n[i], count_i], np.intc)[:1], np.array([count_i], np.intc))
        assert same_bits(np.array([x1[i], x2[i]]), np.array([a.value, b.value]))
    n_lin, x = quiet(zvmf.linear_root, c0, c1)
    for i in range(count):
        d.value = math.nan
        assert n_lin[i] == clib.zvmf_linear_solve(c0[i], c1[i], ctypes.byref(d))
        assert same_bits(np.array([x[i]]), np.array([d.value]))


@pytest.mark.parametrize("ufunc, cfunc", [(zvmf.dev_le_tol, "zvmf_dev_le_tol"),
                                          (zvmf.err_le_tol, "zvmf_err_le_tol")])
def test_tolerance_tests_are_the_c_interfaces(clib, ufunc, cfunc):
    values = SPECIAL[[0, 1, 2, 3, 6, 7, 8, 9, 11, 13]]
    a, b, ta, tr = np.array(np.meshgrid(values, values, values, values)).reshape(4, -1)
    result = quiet(ufunc, a, b, ta, tr)
    expected = [getattr(clib, cfunc)(*v) == 1 for v in zip(a, b, ta, tr)]
    assert np.array_equal(result, expected)


def test_one_warning_per_call_with_the_first_message_and_the_count():
    c0 = np.ones(50000)
    c0[[7, 100, 20000]] = [np.nan, np.nan, -np.inf]
    # Integer coefficients go through NumPy's buffers, a loop call per buffer: still one warning.
    for c1 in (np.full(50000, -3.0), np.full(50000, -3, np.int64)):
        with warnings.catch_warnings(record=True) as caught:
            warnings.simplefilter("always")
            n, _, _ = zvmf.quadratic_roots(c0, c1, 1.0)
        assert [w.category for w in caught] == [RuntimeWarning]
        message = str(caught[0].message)
        assert "quadratic_roots" in message and "c0=nan" in message
        assert "3 element(s)" in message
        assert np.all(n[[7, 100]] == 0) and np.all(n[:7] == 2)
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        zvmf.linear_root([1.0, np.nan, 2.0], [np.inf, 1.0, 1.0])
        zvmf.dev_le_tol(1.0, [1.0, 2.0, 3.0], [0.0, -1.0, 1.0], np.array([1.0, 1.0, np.nan]))
        zvmf.err_le_tol(1.0, 1.0, 1.0, 1.0)
    assert [str(w.message).split(":")[0] for w in caught] == ["linear_root", "dev_le_tol"]
    assert "c0=1, c1=inf" in str(caught[0].message) and "2 element(s)" in str(caught[0].message)
    assert "ta=0, tr=1" in str(caught[1].message) and "3 element(s)" in str(caught[1].message)


def test_no_warning_and_no_floating_point_error_for_sound_inputs():
    rng = np.random.default_rng(5)
    c = rng.uniform(-1, 1, (3, 100000))
    c[2, ::7] = 0.0  # linear equations
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        with np.errstate(all="raise"):
            zvmf.quadratic_roots(*c)
            zvmf.linear_root(c[0], c[1])
            zvmf.dev_le_tol(c[0], c[1], 1e-3, 1e-3)


def test_warning_as_error_raises_and_leaves_no_state_behind():
    with warnings.catch_warnings():
        warnings.simplefilter("error", RuntimeWarning)
        with pytest.raises(RuntimeWarning, match="1 element"):
            zvmf.quadratic_roots(np.nan, 1.0, 1.0)
        zvmf.quadratic_roots(1.0, 1.0, 1.0)  # a sound call after it does not warn


def test_reports_are_kept_per_thread():
    """Threads run their loops at the same time, without the GIL: each call warns of its own
    elements only."""
    size, rounds = 20000, 20
    clean = np.random.default_rng(6).uniform(-1, 1, (3, size))
    broken = clean.copy()
    broken[0, ::1000] = np.nan
    outcomes = {}

    def work(name, c):
        counts = []
        for _ in range(rounds):
            try:
                zvmf.quadratic_roots(*c)
                counts.append(0)
            except RuntimeWarning as warning:
                counts.append(int(str(warning).split("; ")[1].split()[0]))
        outcomes[name] = counts

    with warnings.catch_warnings():
        warnings.simplefilter("error", RuntimeWarning)
        threads = [threading.Thread(target=work, args=(f"{kind}{i}", c))
                   for i in range(3) for kind, c in (("clean", clean), ("broken", broken))]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
    assert len(outcomes) == 6
    for name, counts in outcomes.items():
        assert counts == [size // 1000 if name.startswith("broken") else 0] * rounds, name


def test_an_installed_hook_sees_the_librarys_checks(core_library):
    """The library's checks call the application's hook as usual; the warning is the ufunc's."""
    hook_type = ctypes.CFUNCTYPE(None, ctypes.c_char_p, ctypes.c_int)
    calls = []
    hook = hook_type(lambda file, line: calls.append(file.decode()))
    handler = ctypes.c_void_p.in_dll(core_library, "ctb_assertion_handler")
    previous = handler.value
    handler.value = ctypes.cast(hook, ctypes.c_void_p).value
    try:
        with warnings.catch_warnings(record=True) as caught:
            warnings.simplefilter("always")
            n, _, _ = zvmf.quadratic_roots([np.nan, 2.0], -3.0, 1.0)
    finally:
        handler.value = previous
    assert list(n) == [0, 2]
    assert calls and all(file.endswith("zvmf_quadratic_equation.cpp") for file in calls)
    assert len(caught) == 1 and "1 element(s)" in str(caught[0].message)
