/* The equations and tolerance tests that the C consumer and its C++ twin answer, in C that both
 * languages compile: the answers must be the same bits. */
#ifndef ZVMF_CONSUMER_EQUATIONS_H
#define ZVMF_CONSUMER_EQUATIONS_H

/* c0, c1, c2 of c0 + c1 x + c2 x^2 = 0; c2 = 0 makes a linear one. */
static const double consumer_equations[][3] = {
    {2.0, -3.0, 1.0},        {6.0, 5.0, 1.0},
    {1.0, 2.0, 1.0},         {1.0, 0.0, 1.0},
    {4.0, 2.0, 0.0},         {0.0, 0.0, 0.0},
    {3.0, 0.0, 0.0},         {0.0, 1.0, 1.0},
    {0.1, 0.7, -0.3},        {1.0, -2.0 * (1.0 + 0x1p-27), 1.0 + 0x1p-26},
    {1e300, 1e300, 1e-300},  {0x1p-1000, 0x1p-500, 0x1p-2},
    {-1e-300, 3e-310, 1e300}};
/* a, b, ta, tr of the tolerance tests. */
static const double consumer_tolerances[][4] = {{1.0, 1.0 + 1e-12, 1e-15, 1e-9},
                                                {1.0, 1.0 + 1e-12, 1e-15, 1e-13},
                                                {0.0, 1e-20, 1e-30, 0.5},
                                                {1e-20, 0.0, 1e-30, 0.5},
                                                {2.0, 1.0, 1e-3, 0.6}};

#endif /* ZVMF_CONSUMER_EQUATIONS_H */
