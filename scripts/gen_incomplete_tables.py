#!/usr/bin/python3
"""Reference values for the incomplete gamma and beta ratios and the
cumulatives built on them, with mpmath at 50 digits.

Writes into tests/data/:
  incgam_table.inc      {a, x, P, Q}          P(a, x), Q(a, x) = 1 - P
  incgaminv_table.inc   {a, p, q, x}          x with P(a, x) = p
  incbeta_table.inc     {a, b, x, y, w, w1}   I_x(a, b) and 1 - I_x(a, b)
  incbeta_binomial.inc  {a, b, x, y, w, w1}   integer a, b: the exact binomial sum
  tcum_table.inc        {t, df, cum, ccum}
  fcum_table.inc        {f, dfn, dfd, cum, ccum}
  bincum_table.inc      {s, n, pr, ompr, cum, ccum}
  nbincum_table.inc     {s, n, pr, ompr, cum, ccum}
  poicum_table.inc      {s, lambda, cum, ccum}
  chicum_table.inc      {x, df, cum, ccum}
  chincum_table.inc     {x, df, nc, cum, ccum}      fully summed Poisson mixture
  fnccum_table.inc      {f, dfn, dfd, nc, cum, ccum} fully summed Poisson mixture
  noncentral_far_tail.inc {x, df, dfd, nc, cum}    far lower tails of both
                        noncentral cumulatives (dfd 0: the chi-square)

The points cross every threshold of the incomplete gamma ratio's choice of
method (a = 0.5, 1, 20; x = 0.25, 1.1, a, 2.30258509299405, 31; |1 - x/a| =
0.4, 0.001 and 0.00025/sqrt(a)) and of the incomplete beta ratio's decision
tree (min(a, b) = 1, x = 0.5, the vanishing-parameter bounds, a0 = 0.2 and
x0^a0 = 0.9, x0 = 0.3 and 0.1, (x0 b0)^a0 = 0.7, b0 = 15, b0 x0 = 0.7,
x0 = 0.7, a0 = 15, b0 = 40, min(a0, b0) = 100, lambda = 0.03 min(a0, b0)),
with both tails down to 1e-300.

Further rows sit at the ends of the double range, where the cumulatives
take a limit: t with df beyond 1e30 or infinite (the normal cumulative) and
df = 5e-324; F with dfd or dfn beyond 1e306 or infinite and noncentral F with
dfd from 1e12 (the chi-square forms at dfn f); the noncentral F with
points and dfn near the smallest double; the noncentral chi-square at
x = 5e-324.

Beta arguments x are multiples of 2^-53, so that y = 1 - x is exact in
double and the pair passed to the routine is the pair the reference uses.
The incomplete beta reference sums the hypergeometric series of the side
that converges without cancellation, I_x(a, b) = x^a y^b/(a B(a, b))
sum_n (a + b)_n/(a + 1)_n x^n, and takes the other tail by subtraction at a
working precision raised to cover the cancellation.

Run from the repository root:  /usr/bin/python3 scripts/gen_incomplete_tables.py
"""
import mpmath as mp

DPS = 50
mp.mp.dps = DPS
OUT = "tests/data/"


def d(v):
    v = float(v)
    return "HUGE_VAL" if v == float("inf") else repr(v)


DBL_MAX = 1.7976931348623157e308
DBL_TRUE_MIN = 5e-324


def snap(x):
    """x rounded to a multiple of 2^-53 (so 1 - x is exact), kept in (0, 1)."""
    if x < 2.0 ** -30:
        return x
    k = round(x * 2.0 ** 53)
    return k / 2.0 ** 53


def nextafter(x, direction):
    import math
    return math.nextafter(x, direction)


# ---------------------------------------------------------------- gamma side

def ref_gamma(a, x):
    """(P(a, x), Q(a, x)), each to 50 digits.  mpmath's lower series converges
    too slowly for large a near x = a; there P = 1 - Q at a precision raised
    by the digits that the subtraction cancels.  A P below 1e-400 is
    returned as 0 (with Q = 1); such rows are left out of the table."""
    a, x = mp.mpf(a), mp.mpf(x)
    if a < 1000 or x > a:
        q = mp.gammainc(a, x, mp.inf, regularized=True)
        try:
            return mp.gammainc(a, 0, x, regularized=True), q
        except mp.libmp.NoConvergence:
            if x > a:
                return 1 - q, q  # P > 1/2 here: no cancellation
    # P >= x^a e^-x / Gamma(a + 1), and P < 10 times that for x < 0.9 a
    lp = (a * mp.log(x) - x - mp.loggamma(a + 1)) / mp.log(10)
    if lp < -400:
        return mp.mpf(0), mp.mpf(1)
    extra = int(max(0, -lp)) + 20
    with mp.workdps(DPS + extra):
        q = mp.gammainc(mp.mpf(a), mp.mpf(x), mp.inf, regularized=True)
        p = 1 - q
    return +p, +q


def solve_tail_x(a, target, upper):
    """x with Q(a, x) = target (upper) or P(a, x) = target (lower), as a double;
    None when that x is not a positive double."""
    a = mp.mpf(a)
    lt = mp.log(mp.mpf(target))
    if upper:
        g = lambda lx: mp.log(mp.gammainc(a, mp.exp(lx), mp.inf, regularized=True))
        lo, hi = mp.log(a), mp.log(a + 2000 + 50 * mp.sqrt(a))
    else:
        g = lambda lx: mp.log(mp.gammainc(a, 0, mp.exp(lx), regularized=True))
        lo, hi = mp.log(mp.mpf("1e-300")), mp.log(a)
        if g(lo) > lt:
            return None
    for _ in range(200):
        mid = (lo + hi) / 2
        if (g(mid) > lt) == upper:
            lo = mid
        else:
            hi = mid
        if hi - lo < mp.mpf("1e-18"):
            break
    return float(mp.exp((lo + hi) / 2))


def gamma_points():
    pts = []
    # a < 1, a = 0.5 with x on both sides of 0.25
    for a in (0.5,):
        for x in (1e-300, 1e-20, 1e-3, 0.1, 0.2499, 0.25, 0.2501, 1.0, 5.0, 30.0, 200.0, 690.0):
            pts.append((a, x))
    # a < 1: the Taylor series (x < 1.1) in both of its forms, then the continued fraction
    for a in (1e-20, 1e-10, 1e-3, 0.05, 0.1, 0.3, 0.4999, 0.5001, 0.7, 0.9, 0.999999):
        for x in (1e-300, 1e-30, 1e-8, 1e-3, 0.01, 0.1, 0.2, 0.2499, 0.25, 0.3, 0.5, 0.8,
                  1.0, 1.0999999999, 1.1, 1.5, 2.0, 5.0, 20.0, 100.0, 500.0):
            pts.append((a, x))
    # the boundary of the two Taylor forms: a = x/2.59 (x >= 0.25), a ln x = -0.13394 (x < 0.25)
    for x in (0.3, 0.6, 1.0):
        a = x / 2.59
        pts += [(nextafter(a, 0), x), (a, x), (nextafter(a, 1), x)]
    for a in (0.05, 0.1):
        x = float(mp.exp(mp.mpf(-0.13394) / a))
        if x < 0.25:
            pts += [(a, nextafter(x, 0)), (a, x), (a, nextafter(x, 1))]
    # 1 <= a < 20: integer and half-integer sums (a <= x < 31), series, continued
    # fraction, asymptotic series
    for a in (1.0, 1.5, 2.0, 2.5, 3.0, 5.0, 7.5, 10.0, 15.5, 19.0, 19.5):
        for x in (1e-10, 0.1, 0.5 * a, nextafter(a, 0), a, a + 1, 2 * a, 30.9999, 31.0,
                  40.0, 100.0, 700.0):
            if x > 0:
                pts.append((a, x))
    for a in (1.0000001, 1.2, 1.7, 2.2, 2.30258509299405, 3.3, 6.6, 12.3, 19.999999):
        for x in (1e-200, 1e-5, 0.5, 1.0, 2.0, 2.30258509299405, 2.3025850929941, 3.0,
                  nextafter(a, 0), a, nextafter(a, 40), 1.5 * a, 2 * a, 25.0,
                  nextafter(31.0, 0), 31.0, 35.0, 60.0, 300.0):
            pts.append((a, x))
    # a >= 20: the Stirling prefactor with |1 - x/a| > 0.4, Temme's expansion in its
    # full and short forms (|1 - x/a| about 0.001) and its second form
    # (|1 - x/a| <= 0.00025/sqrt(a))
    for a in (20.0, 21.5, 30.0, 50.0, 100.0, 250.5, 1000.0, 1e4, 1e5, 1e6, 1e8, 1e10):
        ra = float(mp.sqrt(a))
        for s in (-0.9, -0.6, -0.41, -0.4, -0.39, -0.2, -0.05, -0.0010001, -0.001, -0.0009999,
                  -1e-4, -0.00025 / ra * 1.001, -0.00025 / ra * 0.999, -1e-9, 0.0, 1e-9,
                  0.00025 / ra * 0.999, 0.00025 / ra * 1.001, 1e-4, 0.0009999, 0.001,
                  0.0010001, 0.05, 0.2, 0.39, 0.4, 0.41, 0.6, 1.0, 2.0, 5.0):
            x = a * (1.0 + s)
            if x > 0:
                pts.append((a, x))
        for x in (nextafter(31.0, 0), 31.0):
            pts.append((a, x))
    # a x below the double range with x <= a: P = x^a / Gamma(1 + a)
    pts += [(5e-301, 2e-301), (1e-200, 4e-201), (1e-10, 1e-320), (0.01, 1e-323), (0.3, 5e-324)]
    # both tails down to 1e-300
    for a in (0.01, 0.3, 0.7, 1.0, 1.5, 2.0, 4.5, 10.0, 19.5, 20.0, 33.3, 100.0, 1000.0):
        for target in (1e-20, 1e-100, 1e-200, 1e-300):
            pts.append((a, solve_tail_x(a, target, True)))
            if a >= 1.0 or target >= 1e-100:
                xl = solve_tail_x(a, target, False)
                if xl:
                    pts.append((a, xl))
    return sorted(set(pts))


def gamma_tables():
    rows = []
    for a, x in gamma_points():
        p, q = ref_gamma(a, x)
        if min(p, q) < mp.mpf("1e-305"):
            continue
        rows.append("{%s, %s, %s, %s},\n" % (d(a), d(x), d(p), d(q)))
    with open(OUT + "incgam_table.inc", "w") as f:
        f.write("// generated by scripts/gen_incomplete_tables.py (mpmath, 50 digits): "
                "{a, x, P, Q}\n")
        f.writelines(rows)

    # inverse: x from P(a, x) = p, solved on the smaller tail
    rows = []
    tails = ("1e-250", "1e-100", "1e-30", "1e-10", "1e-5", "1e-3", "0.01", "0.1", "0.3", "0.5")
    for a in (1e-3, 0.05, 0.2, 0.5, 0.9, 1.0, 1.3, 2.0, 5.5, 10.0, 50.0, 400.0, 600.0,
              5000.0, 1e5):
        for t in tails:
            for pm in (mp.mpf(t), 1 - mp.mpf(t)):
                if t == "0.5" and pm != mp.mpf(t):
                    continue
                qm = 1 - pm
                x = _inverse(a, pm, qm)
                if x is None:
                    continue
                rows.append("{%s, %s, %s, %s},\n" % (d(a), d(pm), d(qm), d(x)))
    with open(OUT + "incgaminv_table.inc", "w") as f:
        f.write("// generated by scripts/gen_incomplete_tables.py (mpmath, 50 digits): "
                "{a, p, q, x}\n")
        f.writelines(rows)


def _inverse(a, p, q):
    """x with P(a, x) = p, found on the smaller tail in log x; None when x is
    not a normal double."""
    lower = p <= q
    target = mp.log(p if lower else q)

    def f(lx):
        pp, qq = ref_gamma(a, mp.exp(lx))
        t = pp if lower else qq
        return (mp.log(t) if t > 0 else mp.mpf(-1e6)) - target

    lo = mp.log(mp.mpf("1e-300"))
    hi = mp.log(mp.mpf(a) + 50 * mp.sqrt(a) + 1000)
    flo, fhi = f(lo), f(hi)
    if flo * fhi > 0:
        return None
    # Illinois (regula falsi with halving) in log x
    side = 0
    for _ in range(200):
        lx = (lo * fhi - hi * flo) / (fhi - flo)
        fx = f(lx)
        if abs(fx) < mp.mpf("1e-40") or hi - lo < mp.mpf("1e-30"):
            break
        if (fx < 0) == (flo < 0):
            lo, flo = lx, fx
            if side == -1:
                fhi /= 2
            side = -1
        else:
            hi, fhi = lx, fx
            if side == 1:
                flo /= 2
            side = 1
    x = mp.exp(lx)
    if x < mp.mpf("2.3e-308"):
        return None
    return x


def cum_gamma_tables():
    rows = []
    for df in (0.1, 1.0, 2.0, 3.0, 7.5, 40.0, 301.0, 5000.0):
        for x in (1e-200, 1e-8, 0.1, 1.0, 0.5 * df, df, 2 * df + 5, 4 * df + 60, 1300.0):
            p, q = ref_gamma(df / 2, x / 2)
            if min(p, q) >= mp.mpf("1e-305"):
                rows.append("{%s, %s, %s, %s},\n" % (d(x), d(df), d(p), d(q)))
    with open(OUT + "chicum_table.inc", "w") as f:
        f.write("// generated by scripts/gen_incomplete_tables.py (mpmath, 50 digits): "
                "{x, df, cum, ccum}\n")
        f.writelines(rows)

    rows = []
    for lam in (1e-10, 0.01, 0.5, 1.0, 3.7, 10.0, 55.5, 300.0, 2500.0):
        for s in (0.0, 1.0, 2.0, 5.0, 9.0, 20.0, 60.0, 250.0, 400.0, 2400.0, 3000.0):
            # P(S <= s) = Q(s + 1, lambda)
            q, p = ref_gamma(s + 1, lam)
            if min(p, q) >= mp.mpf("1e-305"):
                rows.append("{%s, %s, %s, %s},\n" % (d(s), d(lam), d(p), d(q)))
    with open(OUT + "poicum_table.inc", "w") as f:
        f.write("// generated by scripts/gen_incomplete_tables.py (mpmath, 50 digits): "
                "{s, lambda, cum, ccum}\n")
        f.writelines(rows)

    rows = []
    for df in (0.5, 1.0, 3.0, 10.0, 55.0):
        for nc in (2e-10, 0.5, 1.9, 3.0, 10.0, 77.7, 400.0):
            for x in (0.01, 0.3 * (df + nc), df + nc, 1.5 * (df + nc) + 3, 3 * (df + nc) + 20):
                tot = _chisq_mixture(x, df, nc)
                rows.append("{%s, %s, %s, %s, %s},\n" % (d(x), d(df), d(nc), d(tot), d(1 - tot)))
    # the smallest subnormal point, whose half underflows in double: the
    # lower tail lies below the double range
    for df in (3.0, 10.0):
        for nc in (1.5, 30.0):
            tot = _chisq_mixture(DBL_TRUE_MIN, df, nc)
            rows.append("{%s, %s, %s, %s, %s},\n" % (d(DBL_TRUE_MIN), d(df), d(nc), d(tot),
                                                    d(1 - tot)))
    with open(OUT + "chincum_table.inc", "w") as f:
        f.write("// generated by scripts/gen_incomplete_tables.py (mpmath, 50 digits): "
                "{x, df, nc, cum, ccum}, the Poisson mixture fully summed\n")
        f.writelines(rows)


def _chisq_mixture(x, df, nc):
    """P(X <= x) for X noncentral chi-square, the Poisson mixture fully summed"""
    lam = mp.mpf(nc) / 2
    nmax = int(float(lam) + 60 * mp.sqrt(lam) + 200)
    tot = mp.mpf(0)
    for i in range(nmax):
        wgt = mp.exp(-lam + i * mp.log(lam) - mp.loggamma(i + 1))
        tot += wgt * mp.gammainc(mp.mpf(df) / 2 + i, 0, mp.mpf(x) / 2, regularized=True)
    return tot


# ---------------------------------------------------------------- beta side

def _series(a, b, x, y):
    """x^a y^b/(a B(a, b)) sum (a + b)_n/(a + 1)_n x^n, for x <= (a + 1)/(a + b)."""
    pref = mp.exp(a * mp.log(x) + b * mp.log(y) - (mp.loggamma(a) + mp.loggamma(b)
                                                    - mp.loggamma(a + b))) / a
    t = mp.mpf(1)
    s = mp.mpf(1)
    n = 0
    eps = mp.mpf(10) ** (-mp.mp.dps - 5)
    while True:
        t *= (a + b + n) / (a + 1 + n) * x
        n += 1
        s += t
        if t < eps * s:
            break
        if n > 5000000:
            raise RuntimeError("series did not converge: %r %r %r" % (a, b, x))
    return pref * s


def _terms(a, b, x, y):
    """rough count of the terms the x-side series needs: those that grow,
    then those of the geometric decay at the rate x"""
    if x >= 1 or y <= 0:
        return float("inf")
    grow = max(0.0, float(((a + b) * x - a) / y))
    return grow + 150.0 / float(-mp.log(x))


def ref_beta(a, b, x, y):
    """(I_x(a, b), 1 - I_x(a, b)) for exact x + y = 1: the cheaper of the two
    series, the other tail by subtraction at a precision that covers the
    cancellation."""
    a, b, x, y = mp.mpf(a), mp.mpf(b), mp.mpf(x), mp.mpf(y)
    lower = _terms(a, b, x, y) <= _terms(b, a, y, x)
    dps = DPS + 20
    while True:
        with mp.workdps(dps):
            v = _series(a, b, x, y) if lower else _series(b, a, y, x)
            other = 1 - v
        if other > mp.mpf(10) ** (DPS + 10 - dps):
            break
        dps = DPS + 20 + int(-mp.log10(other)) if other > 0 else 2 * dps
    return (+v, +other) if lower else (+other, +v)


def beta_row(a, b, x):
    x = snap(x)
    if not (0.0 < x < 1.0):
        return None
    y = 1.0 - x
    w, w1 = ref_beta(a, b, x, mp.mpf(1) - mp.mpf(x))
    if w < mp.mpf("1e-305") and w1 < mp.mpf("1e-305"):
        return None
    if min(w, w1) < mp.mpf("1e-305"):
        return None
    return "{%s, %s, %s, %s, %s, %s},\n" % (d(a), d(b), d(x), d(y), d(w), d(w1))


def solve_beta_tail(a, b, target, upper):
    """x where the lower (upper=False) or upper tail of I_x(a, b) equals target."""
    lt = mp.log(mp.mpf(target))
    m = a / (a + b)

    def tail(x):
        w, w1 = ref_beta(a, b, snap(float(x)), 1 - mp.mpf(snap(float(x))))
        return w1 if upper else w

    lo, hi = (m, 1.0) if upper else (0.0, m)
    for _ in range(80):
        mid = 0.5 * (lo + hi)
        sx = snap(mid)
        if sx <= 0 or sx >= 1:
            break
        v = tail(sx)
        if v == 0 or mp.log(v) < lt:
            if upper:
                hi = mid
            else:
                lo = mid
        else:
            if upper:
                lo = mid
            else:
                hi = mid
        if hi - lo < 1e-15 * max(mid, 1e-300):
            break
    return 0.5 * (lo + hi)


def beta_cases():
    c = []
    # min(a, b) <= 1: the swap at x = 0.5, the vanishing-parameter series
    for (a, b) in ((0.3, 0.7), (0.7, 0.3), (1.0, 1.0), (0.5, 5.0), (5.0, 0.5)):
        for x in (0.49999999, 0.5, 0.50000001):
            c.append((a, b, x))
    for (a, b) in ((2.0, 1e-16), (0.5, 4e-16), (0.5, 6e-16), (3.0, 9.99e-16), (3.0, 1.001e-15),
                   (1e-16, 5.0), (1e-16, 0.5), (4e-16, 0.5), (1e-17, 50.0), (1e-16, 1e6)):
        for x in (1e-5, 0.01, 0.1, 0.3, 0.5, 0.7, 0.99):
            c.append((a, b, x))
    # max(a, b) <= 1: a0 >= min(0.2, b0) -> S1; x0^a0 <= 0.9 -> S1; x0 >= 0.3 -> S2; else G20
    for (a, b) in ((0.2, 0.5), (0.19999, 0.5), (0.1, 0.05), (0.1, 0.5), (0.01, 0.5),
                   (0.001, 1.0), (0.05, 0.9), (1.0, 0.01), (0.999, 0.001)):
        for x in (1e-8, 0.01, 0.1, 0.2, 0.29, 0.3, 0.31, 0.45, 0.6, 0.9, 0.999):
            c.append((a, b, x))
    # min <= 1 < max: b0 <= 1 -> S1; x0 >= 0.3 -> S2; x0 < 0.1 and (x0 b0)^a0 <= 0.7 -> S1;
    # b0 > 15 -> G0; else G20
    for (a, b) in ((5.0, 0.5), (30.0, 1.0), (0.5, 5.0), (0.5, 14.9), (0.5, 15.0), (0.5, 15.1),
                   (0.9, 20.0), (0.1, 40.0), (1.0, 3.0), (0.3, 1000.0), (0.05, 2.0),
                   (1e-3, 300.0)):
        for x in (1e-6, 1e-3, 0.02, 0.05, 0.0999, 0.1, 0.15, 0.25, 0.2999, 0.3, 0.4, 0.6,
                  0.8, 0.99):
            c.append((a, b, x))
    # a0, b0 > 1: b0 < 40 with b0 x0 <= 0.7 -> S1; with x0 <= 0.7 -> step + series;
    # x0 > 0.7 -> step (+ 20 steps when a0 <= 15) + expansion; b0 >= 40 -> continued
    # fraction or, for min > 100 and lambda <= 0.03 min, the asymptotic expansion
    for (a, b) in ((3.0, 5.0), (5.0, 3.0), (10.0, 5.0), (10.0, 2.0), (20.0, 3.0), (14.9, 2.5),
                   (15.1, 2.5), (2.0, 39.0), (2.0, 39.99), (2.0, 40.0), (1.5, 60.0),
                   (50.0, 50.0), (39.0, 41.0), (99.0, 150.0), (101.0, 150.0), (150.0, 160.0),
                   (500.0, 500.0), (1200.0, 800.0), (1e4, 2e4), (5.5, 1e5), (1e5, 3e5)):
        m = a / (a + b)
        for x in (1e-4, 0.7 / b * 0.999, 0.7 / b * 1.001, 0.3 * m, 0.6 * m, 0.9 * m, 0.97 * m,
                  0.995 * m, m, 1.005 * m, 1.03 * m, 1.1 * m, m + 0.5 * (1 - m),
                  m + 0.9 * (1 - m), 0.69, 0.7, 0.71, 0.75, 0.9, 0.999):
            if 0 < x < 1:
                c.append((a, b, x))
    # lambda = 0.03 min(a, b) on both sides, min(a, b) = 100 on both sides
    for (a, b) in ((150.0, 160.0), (2000.0, 3000.0), (100.0, 300.0), (100.5, 300.0)):
        for f in (0.0299, 0.03, 0.0301):
            lam = f * min(a, b)
            # lambda = a - (a + b) x  (a <= b)  ->  x = (a - lambda)/(a + b)
            c.append((a, b, (a - lam) / (a + b)))
            c.append((a, b, (a + lam) / (a + b)))
    # the identities' and examples' own cases
    c += [(50.0, 50.0, 0.05), (150.0, 160.0, 0.47), (500.0, 500.0, 0.5), (60.0, 2.0, 0.9),
          (300.0, 1.0, 0.99)]
    return c


def beta_tables():
    rows = []
    for (a, b, x) in beta_cases():
        r = beta_row(a, b, x)
        if r:
            rows.append(r)
    # both tails down to 1e-300
    for (a, b) in ((0.5, 0.5), (0.1, 3.0), (2.0, 0.3), (5.0, 7.0), (20.0, 1.5), (50.0, 50.0),
                   (300.0, 40.0), (1000.0, 1000.0)):
        for target in (1e-30, 1e-100, 1e-200, 1e-300):
            for upper in (False, True):
                x = solve_beta_tail(a, b, target, upper)
                r = beta_row(a, b, x)
                if r:
                    rows.append(r)
    with open(OUT + "incbeta_table.inc", "w") as f:
        f.write("// generated by scripts/gen_incomplete_tables.py (mpmath, 50 digits): "
                "{a, b, x, y, w = I_x(a, b), w1 = 1 - w}\n")
        f.writelines(rows)

    # integer a, b: I_x(a, b) = sum_{j=a}^{a+b-1} C(a+b-1, j) x^j y^(a+b-1-j), exactly
    rows = []
    ints = ((1, 1), (1, 7), (7, 1), (2, 3), (3, 2), (5, 14), (5, 15), (5, 16), (2, 39),
            (2, 40), (3, 41), (20, 3), (12, 2), (16, 2), (40, 40), (99, 120), (101, 120),
            (150, 160), (130, 300))
    for (a, b) in ints:
        m = a / (a + b)
        for x in (1e-3, 0.05, 0.0999, 0.1001, 0.2999, 0.3001, 0.7 / b * 0.99, 0.7 / b * 1.01,
                  0.4999, 0.5, 0.5001, 0.6999, 0.7001, 0.97 * m, m, 1.03 * m, 0.9, 0.999):
            x = snap(x)
            if not (0 < x < 1):
                continue
            xf = mp.mpf(x)
            yf = 1 - xf
            n = a + b - 1
            with mp.workdps(400):
                xf = mp.mpf(x)
                yf = 1 - xf
                w = mp.fsum(mp.binomial(n, j) * xf ** j * yf ** (n - j) for j in range(a, n + 1))
                w1 = mp.fsum(mp.binomial(n, j) * xf ** j * yf ** (n - j) for j in range(0, a))
            if min(w, w1) < mp.mpf("1e-305"):
                continue
            rows.append("{%s, %s, %s, %s, %s, %s},\n" % (d(a), d(b), d(x), d(1.0 - x), d(w),
                                                         d(w1)))
    with open(OUT + "incbeta_binomial.inc", "w") as f:
        f.write("// generated by scripts/gen_incomplete_tables.py (exact binomial sums at 400 "
                "digits): {a, b, x, y, w, w1}\n")
        f.writelines(rows)


def cum_beta_tables():
    # t: P(T <= t) = 1 - I_{df/(df+t^2)}(df/2, 1/2)/2 for t > 0
    rows = []
    for df in (0.3, 1.0, 2.0, 3.5, 10.0, 30.0, 200.0, 1e5):
        # beyond 1.3e154 t^2 overflows in double precision
        for t in (-1e300, -1e200, -1e150, -1e10, -300.0, -20.0, -3.0, -1.0, -0.1, -1e-8, 1e-8,
                  0.1, 1.0, 2.5, 7.0, 40.0, 1e5, 1e20, 2e154, 1e300):
            tm = mp.mpf(t)
            with mp.workdps(DPS + 20):
                xx = mp.mpf(df) / (mp.mpf(df) + tm * tm)
                yy = tm * tm / (mp.mpf(df) + tm * tm)
                if xx < yy:
                    half = _series(mp.mpf(df) / 2, mp.mpf(0.5), xx, yy) / 2
                else:
                    half = (1 - _series(mp.mpf(0.5), mp.mpf(df) / 2, yy, xx)) / 2
                # half = P(T > |t|)
            if half < mp.mpf("1e-305"):
                continue
            cum, ccum = (half, 1 - half) if t < 0 else (1 - half, half)
            rows.append("{%s, %s, %s, %s},\n" % (d(t), d(df), d(cum), d(ccum)))
    # df at the ends of the double range: beyond 1e30 the t cumulative is
    # the normal one to O(t^4 / df); a df whose half underflows in double
    # leaves 1/2 in each tail to within 1e-320
    for df in (1e31, 1e300, DBL_MAX, float("inf")):
        for t in (-37.0, -20.0, -3.0, -1.0, -1e-8, 0.1, 2.5, 7.0, 37.0):
            cum, ccum = mp.ncdf(t), mp.ncdf(-t)
            if min(cum, ccum) >= mp.mpf("1e-305"):
                rows.append("{%s, %s, %s, %s},\n" % (d(t), d(df), d(cum), d(ccum)))
    df = DBL_TRUE_MIN
    for t in (-1e300, -3.0, -1e-8, 1e-8, 7.0, 1e300):
        with mp.workdps(DPS + 20):
            tm, dm = mp.mpf(t), mp.mpf(df)
            half = _series(dm / 2, mp.mpf(0.5), dm / (dm + tm * tm), tm * tm / (dm + tm * tm)) / 2
        cum, ccum = (half, 1 - half) if t < 0 else (1 - half, half)
        rows.append("{%s, %s, %s, %s},\n" % (d(t), d(df), d(cum), d(ccum)))
    with open(OUT + "tcum_table.inc", "w") as f:
        f.write("// generated by scripts/gen_incomplete_tables.py (mpmath, 50 digits): "
                "{t, df, cum, ccum}\n")
        f.writelines(rows)

    # F: P(F <= f) = I_{dfn f/(dfd + dfn f)}(dfn/2, dfd/2)
    rows = []
    for (dfn, dfd) in ((1.0, 1.0), (2.0, 4.0), (5.0, 2.0), (3.3, 17.0), (10.0, 10.0),
                       (50.0, 80.0), (1.0, 300.0), (400.0, 3.0)):
        for f in (1e-100, 1e-6, 0.05, 0.3, 1.0, 1.7, 4.0, 20.0, 500.0, 1e8, 1e60):
            with mp.workdps(DPS + 20):
                fm = mp.mpf(f)
                xx = mp.mpf(dfn) * fm / (mp.mpf(dfd) + mp.mpf(dfn) * fm)
                yy = mp.mpf(dfd) / (mp.mpf(dfd) + mp.mpf(dfn) * fm)
            cum, ccum = ref_beta(mp.mpf(dfn) / 2, mp.mpf(dfd) / 2, xx, yy)
            if min(cum, ccum) < mp.mpf("1e-305"):
                continue
            rows.append("{%s, %s, %s, %s, %s},\n" % (d(f), d(dfn), d(dfd), d(cum), d(ccum)))
    # dfd beyond 1e306: F is dfn^-1 times a chi-square with dfn degrees of
    # freedom to O(1 / dfd)
    for dfd in (1e306, DBL_MAX, float("inf")):
        for dfn in (1.0, 3.0, 5.0, 30.0):
            for f in (1e-6, 0.3, 1.0, 4.0, 20.0):
                x = mp.mpf(dfn) * mp.mpf(f) / 2
                cum = mp.gammainc(mp.mpf(dfn) / 2, 0, x, regularized=True)
                ccum = mp.gammainc(mp.mpf(dfn) / 2, x, mp.inf, regularized=True)
                if min(cum, ccum) >= mp.mpf("1e-305"):
                    rows.append("{%s, %s, %s, %s, %s},\n" % (d(f), d(dfn), d(dfd), d(cum),
                                                            d(ccum)))
        # dfn f below the smallest double
        for (f, dfn) in ((1e-30, 1e-300), (1e-20, 1e-305)):
            x = mp.mpf(dfn) * mp.mpf(f) / 2
            cum = mp.gammainc(mp.mpf(dfn) / 2, 0, x, regularized=True)
            ccum = mp.gammainc(mp.mpf(dfn) / 2, x, mp.inf, regularized=True)
            rows.append("{%s, %s, %s, %s, %s},\n" % (d(f), d(dfn), d(dfd), d(cum), d(ccum)))
    # dfn beyond 1e306: F is dfd over a chi-square with dfd degrees of
    # freedom, so P(F <= f) is that chi-square's upper tail at dfd/f
    for dfn in (1e306, DBL_MAX, float("inf")):
        for dfd in (1.0, 3.0, 5.0, 30.0):
            for f in (0.05, 0.3, 1.0, 4.0, 1e6):
                x = mp.mpf(dfd) / mp.mpf(f) / 2
                cum = mp.gammainc(mp.mpf(dfd) / 2, x, mp.inf, regularized=True)
                ccum = mp.gammainc(mp.mpf(dfd) / 2, 0, x, regularized=True)
                if min(cum, ccum) >= mp.mpf("1e-305"):
                    rows.append("{%s, %s, %s, %s, %s},\n" % (d(f), d(dfn), d(dfd), d(cum),
                                                            d(ccum)))
    with open(OUT + "fcum_table.inc", "w") as f:
        f.write("// generated by scripts/gen_incomplete_tables.py (mpmath, 50 digits): "
                "{f, dfn, dfd, cum, ccum}\n")
        f.writelines(rows)

    # binomial and negative binomial with exact sums
    rows_b, rows_nb = [], []
    for (n, pr) in ((10, 0.5), (10, 0.1), (40, 0.03), (200, 0.5), (1000, 0.9), (1000, 0.001),
                    (57, 0.37)):
        for s in (0, 1, 2, 3, n // 10, n // 4, n // 2, (3 * n) // 4, n - 2, n - 1):
            if not (0 <= s < n):
                continue
            with mp.workdps(400):
                p = mp.mpf(pr)
                q = 1 - p
                cum = mp.fsum(mp.binomial(n, j) * p ** j * q ** (n - j) for j in range(0, s + 1))
                ccum = mp.fsum(mp.binomial(n, j) * p ** j * q ** (n - j)
                               for j in range(s + 1, n + 1))
            if min(cum, ccum) >= mp.mpf("1e-305"):
                rows_b.append("{%s, %s, %s, %s, %s, %s},\n" % (d(s), d(n), d(pr), d(1.0 - pr),
                                                               d(cum), d(ccum)))
    for (r, pr) in ((1, 0.5), (3, 0.5), (5, 0.2), (20, 0.9), (2.5, 0.3), (100, 0.01)):
        for s in (0, 1, 2, 5, 10, 30, 100, 1000, 20000):
            # P(S <= s) = I_pr(r, s + 1)
            with mp.workdps(DPS + 20):
                cum, ccum = ref_beta(mp.mpf(r), mp.mpf(s + 1), mp.mpf(pr), 1 - mp.mpf(pr))
            if min(cum, ccum) >= mp.mpf("1e-305"):
                rows_nb.append("{%s, %s, %s, %s, %s, %s},\n" % (d(s), d(r), d(pr), d(1.0 - pr),
                                                                d(cum), d(ccum)))
    with open(OUT + "bincum_table.inc", "w") as f:
        f.write("// generated by scripts/gen_incomplete_tables.py (exact sums at 400 digits): "
                "{s, n, pr, ompr, cum, ccum}\n")
        f.writelines(rows_b)
    with open(OUT + "nbincum_table.inc", "w") as f:
        f.write("// generated by scripts/gen_incomplete_tables.py (mpmath, 50 digits): "
                "{s, n, pr, ompr, cum, ccum}\n")
        f.writelines(rows_nb)

    # noncentral F, the Poisson mixture fully summed
    rows = []
    for (dfn, dfd) in ((2.0, 4.0), (1.0, 10.0), (5.0, 20.0), (12.0, 3.0)):
        for nc in (2e-10, 0.5, 1.5, 3.0, 9.0, 40.0, 150.0):
            for f in (0.05, 0.5, 1.0, 2.0, 5.0, 20.0):
                rows.append(_fnc_row(f, dfn, dfd, nc, _fnc_mixture(f, dfn, dfd, nc)))
    # points and dfn so small that the quotient dfn f / (dfd + dfn f) nears
    # or passes the smallest double (a dfn whose half underflows leaves
    # e^(-nc/2) in the first term)
    for (f, dfn) in ((1e-300, 0.6), (1e-300, 2.0), (1e-310, 0.6), (1e-310, 2.0),
                     (0.4, DBL_TRUE_MIN), (3.0, DBL_TRUE_MIN), (0.4, 1e-310), (3.0, 1e-300)):
        for dfd in (0.3, 4.0):
            for nc in (0.7, 3.0):
                rows.append(_fnc_row(f, dfn, dfd, nc, _fnc_mixture(f, dfn, dfd, nc)))
    # dfd large: up to 1e10 the mixture of beta ratios, beyond it the
    # noncentral chi-square at dfn f (exact to O(1 / dfd))
    for (f, dfn, nc) in ((0.4, 0.6, 0.7), (3.0, 4.0, 30.0), (1.0, 10.0, 2.0), (0.05, 2.0, 9.0),
                         (1e-30, 1e-300, 0.7)):  # the last: dfn f below the smallest double
        rows.append(_fnc_row(f, dfn, 1e9, nc, _fnc_mixture(f, dfn, 1e9, nc)))
        for dfd in (1e12, 1e306, DBL_MAX, float("inf")):
            rows.append(_fnc_row(f, dfn, dfd, nc, _chisq_mixture(mp.mpf(dfn) * mp.mpf(f), dfn, nc)))
    with open(OUT + "fnccum_table.inc", "w") as f:
        f.write("// generated by scripts/gen_incomplete_tables.py (mpmath, 50 digits): "
                "{f, dfn, dfd, nc, cum, ccum}, the Poisson mixture fully summed\n")
        f.writelines(rows)


def _fnc_mixture(f, dfn, dfd, nc):
    """P(F <= f) for F noncentral, the Poisson mixture of beta ratios fully summed"""
    lam = mp.mpf(nc) / 2
    with mp.workdps(DPS + 10):
        fm = mp.mpf(f)
        xx = mp.mpf(dfn) * fm / (mp.mpf(dfd) + mp.mpf(dfn) * fm)
        yy = mp.mpf(dfd) / (mp.mpf(dfd) + mp.mpf(dfn) * fm)
    # I_x(a + i + 1, b) = I_x(a + i, b) - x^(a+i) y^b / ((a + i) B(a + i, b))
    with mp.workdps(DPS + 30):
        a0, b0 = mp.mpf(dfn) / 2, mp.mpf(dfd) / 2
        ib = ref_beta(a0, b0, xx, yy)[0]
        lterm = (a0 * mp.log(xx) + b0 * mp.log(yy) - mp.log(a0)
                 - (mp.loggamma(a0) + mp.loggamma(b0) - mp.loggamma(a0 + b0)))
        tot = mp.mpf(0)
        nmax = int(float(lam) + 40 * mp.sqrt(lam) + 200)
        for i in range(nmax):
            wgt = mp.exp(-lam + i * mp.log(lam) - mp.loggamma(i + 1))
            tot += wgt * ib
            a = a0 + i
            ib -= mp.exp(lterm)
            # next term: times x (a + b)/(a + 1) ... in logs
            lterm += mp.log(xx) + mp.log(a + b0) - mp.log(a + 1)
    return tot


def _fnc_row(f, dfn, dfd, nc, tot):
    return "{%s, %s, %s, %s, %s, %s},\n" % (d(f), d(dfn), d(dfd), d(nc), d(tot), d(1 - tot))


def _fnc_mixture_direct(f, dfn, dfd, nc):
    """P(F <= f) for F noncentral, the Poisson mixture with every beta ratio
    computed by itself: the recurrence of _fnc_mixture subtracts terms from
    I_x(dfn/2, dfd/2), which loses everything once the ratios fall far below
    it (x near 0)"""
    lam = mp.mpf(nc) / 2
    with mp.workdps(DPS + 10):
        fm = mp.mpf(f)
        xx = mp.mpf(dfn) * fm / (mp.mpf(dfd) + mp.mpf(dfn) * fm)
        a0, b0 = mp.mpf(dfn) / 2, mp.mpf(dfd) / 2
        tot = mp.mpf(0)
        nmax = int(float(lam) + 40 * mp.sqrt(lam) + 200)
        for i in range(nmax):
            wgt = mp.exp(-lam + i * mp.log(lam) - mp.loggamma(i + 1))
            tot += wgt * mp.betainc(a0 + i, b0, 0, xx, regularized=True)
    return tot


def far_tail_table():
    """Far lower tails of the noncentral chi-square and F, where the central
    Poisson term underflows or is negligible and the mass sits at the first
    indices: small df (the first terms are near x^(df/2)), points down to
    1e-300, noncentralities up to 1400 (e^(-700) at index 0)."""
    rows = []
    for x in (1e-300, 1e-100, 1e-30, 1e-8):
        for df in (0.01, 0.5, 3.0):
            for nc in (2.0, 40.0, 400.0, 1400.0):
                tot = _chisq_mixture(x, df, nc)
                if tot >= mp.mpf("1e-300"):
                    rows.append("{%s, %s, 0.0, %s, %s},\n" % (d(x), d(df), d(nc), d(tot)))
    for f in (1e-300, 1e-100, 1e-40, 1e-10):
        for dfn in (0.01, 0.02, 1.0):
            for dfd in (4.0, 20.0):
                for nc in (2.0, 20.0, 40.0, 400.0):
                    tot = _fnc_mixture_direct(f, dfn, dfd, nc)
                    if tot >= mp.mpf("1e-300"):
                        rows.append("{%s, %s, %s, %s, %s},\n" % (d(f), d(dfn), d(dfd), d(nc),
                                                                 d(tot)))
    with open(OUT + "noncentral_far_tail.inc", "w") as f:
        f.write("// generated by scripts/gen_incomplete_tables.py (mpmath, 50 digits): "
                "{x, df (dfn), dfd (0 for the chi-square), nc, cum}, the Poisson mixture "
                "fully summed\n")
        f.writelines(rows)


def main():
    import sys
    parts = sys.argv[1:] or ["gamma", "cumgamma", "beta", "cumbeta", "fartail"]
    if "gamma" in parts:
        gamma_tables()
    if "cumgamma" in parts:
        cum_gamma_tables()
    if "beta" in parts:
        beta_tables()
    if "cumbeta" in parts:
        cum_beta_tables()
    if "fartail" in parts:
        far_tail_table()


if __name__ == "__main__":
    main()
