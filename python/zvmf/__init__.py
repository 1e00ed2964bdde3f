"""ZORVzvmf's solvers and tolerance tests as NumPy ufuncs.

quadratic_roots(c0, c1, c2) -> (n, x1, x2)   roots of c0 + c1 x + c2 x**2 = 0
linear_root(c0, c1) -> (n, x)                root of c0 + c1 x = 0
dev_le_tol(a, b, ta, tr) -> bool             agreement within tolerances, symmetric
err_le_tol(a, b, ta, tr) -> bool             the same with b as the reference

n is the root count (-1: every x, 0: none, 1: the linear root, 2: two roots x1 <= x2); roots
that the count does not give are NaN. They broadcast, take out=, cast integer and float32 inputs
to double, and give one RuntimeWarning per call for broken preconditions (a coefficient that is
not finite, a tolerance that is not positive).
"""
from zvmf._ufuncs import __version__, dev_le_tol, err_le_tol, linear_root, quadratic_roots

__all__ = ["quadratic_roots", "linear_root", "dev_le_tol", "err_le_tol", "__version__"]
