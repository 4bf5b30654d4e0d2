#!/usr/bin/python3
"""Reference table for the Octave distribution functions (dist_cdf,
dist_inv, dist_param, dist_pdf), from mpmath at 50 digits.

Writes tests/data/octave_dist_table.txt, one case per line:

    kind dist name a1 a2 a3 a4 want1 want2

kind   cdf:   a1 = x, a2.. the parameters; want1 = P(X <= x), want2 = P(X > x)
       inv:   a1 = p (lower tail), parameters; want1 = the point x
       invu:  a1 = q (upper tail), parameters; want1 = the point x
       param: name = the parameter sought, a1 = p, a2 = x, then the other
              parameters in order; want1 = the parameter
       pdf:   a1 = x, parameters; want1 = log density
Unused slots hold NaN; name is "-" except for param rows.  The
probabilities of the inv and param rows are doubles, and the wanted point
or parameter solves the equation for that double exactly (to 50 digits).

Run from the repository root:  /usr/bin/python3 scripts/gen_octave_dist_table.py
"""
import mpmath as mp

mp.mp.dps = 50
OUT = "tests/data/octave_dist_table.txt"


def poisson_mix(lam, term, terms=4000):
    """sum_j e^-lam lam^j / j! term(j), summed until the terms vanish"""
    total = mp.mpf(0)
    w = mp.exp(-lam)
    for j in range(terms):
        t = w * term(j)
        total += t
        if j > lam and t < mp.mpf(10) ** -60 * total:
            break
        w = w * lam / (j + 1)
    return total


def beta_tails(a, b, x, y):
    """I_x(a, b) and 1 - I_x(a, b) = I_y(b, a), y = 1 - x, each from its own
    integral (mpmath's upper-limit form loses a tiny upper tail)"""
    return (mp.betainc(a, b, 0, x, regularized=True),
            mp.betainc(b, a, 0, y, regularized=True))


def tails(dist, x, par):
    """(lower, upper) at x, both to 50 digits"""
    x = mp.mpf(x)
    par = [mp.mpf(v) for v in par]
    if dist == "t":
        df, = par
        w = df / (df + x * x)
        half = mp.betainc(df / 2, mp.mpf(1) / 2, 0, w, regularized=True) / 2
        return (half, 1 - half) if x < 0 else (1 - half, half)
    if dist == "normal":
        m, sd = par
        z = (x - m) / sd
        return mp.ncdf(z), mp.ncdf(-z)
    if dist == "beta":
        a, b = par
        return beta_tails(a, b, x, 1 - x)
    if dist == "chisq":
        df, = par
        return (mp.gammainc(df / 2, 0, x / 2, regularized=True),
                mp.gammainc(df / 2, x / 2, mp.inf, regularized=True))
    if dist == "gamma":
        shape, rate = par
        return (mp.gammainc(shape, 0, x * rate, regularized=True),
                mp.gammainc(shape, x * rate, mp.inf, regularized=True))
    if dist == "f":
        dfn, dfd = par
        den = dfn * x + dfd
        return beta_tails(dfn / 2, dfd / 2, dfn * x / den, dfd / den)
    if dist == "binom":
        n, pr = par
        s = mp.floor(x)
        # P(S <= s) = I_(1-pr)(n - s, s + 1), continued to real n
        return beta_tails(n - s, s + 1, 1 - pr, pr)
    if dist == "negbin":
        r, pr = par
        s = mp.floor(x)
        return beta_tails(r, s + 1, pr, 1 - pr)
    if dist == "poisson":
        lam, = par
        s = mp.floor(x)
        return (mp.gammainc(s + 1, lam, mp.inf, regularized=True),
                mp.gammainc(s + 1, 0, lam, regularized=True))
    if dist == "chisqnc":
        df, nc = par
        lo = poisson_mix(nc / 2, lambda j: mp.gammainc(df / 2 + j, 0, x / 2, regularized=True))
        hi = poisson_mix(nc / 2, lambda j: mp.gammainc(df / 2 + j, x / 2, mp.inf,
                                                       regularized=True))
        return lo, hi
    if dist == "fnc":
        dfn, dfd, nc = par
        den = dfn * x + dfd
        w, w1 = dfn * x / den, dfd / den
        lo = poisson_mix(nc / 2, lambda j: beta_tails(dfn / 2 + j, dfd / 2, w, w1)[0])
        hi = poisson_mix(nc / 2, lambda j: beta_tails(dfn / 2 + j, dfd / 2, w, w1)[1])
        return lo, hi
    raise ValueError(dist)


def logpdf(dist, x, par):
    x = mp.mpf(x)
    par = [mp.mpf(v) for v in par]
    if dist == "t":
        df, = par
        return (mp.loggamma((df + 1) / 2) - mp.loggamma(df / 2) - mp.log(mp.pi * df) / 2
                - (df + 1) / 2 * mp.log(1 + x * x / df))
    if dist == "normal":
        m, sd = par
        return -((x - m) / sd) ** 2 / 2 - mp.log(sd) - mp.log(2 * mp.pi) / 2
    if dist == "chisq":
        df, = par
        k = df / 2
        return -k * mp.log(2) + (k - 1) * mp.log(x) - x / 2 - mp.loggamma(k)
    if dist == "gamma":
        a, b = par
        return a * mp.log(b) + (a - 1) * mp.log(x) - b * x - mp.loggamma(a)
    if dist == "beta":
        a, b = par
        return (a - 1) * mp.log(x) + (b - 1) * mp.log(1 - x) - mp.log(mp.beta(a, b))
    raise ValueError(dist)


def solve(f, x0, lo=None):
    """a root of f near x0, to 50 digits"""
    return mp.findroot(f, mp.mpf(x0), solver="secant", tol=mp.mpf(10) ** -45)


def bisect(g, lo, hi):
    """the root of the increasing or decreasing g on [lo, hi], by bisection
    to 1e-35 of the variable"""
    glo = g(lo)
    while hi - lo > mp.mpf(10) ** -35 * (1 + abs(lo)):
        mid = (lo + hi) / 2
        gm = g(mid)
        if (gm < 0) == (glo < 0):
            lo, glo = mid, gm
        else:
            hi = mid
    return (lo + hi) / 2


def fmt(v):
    return "NaN" if v is None else repr(float(v))


rows = []


def row(kind, dist, name, args, w1, w2=None):
    a = list(args) + [None] * (4 - len(args))
    rows.append(" ".join([kind, dist, name] + [fmt(v) for v in a] + [fmt(w1), fmt(w2)]))


# --- cumulatives, both tails --------------------------------------------------
CDF = {
    "t": [([df], [-1e4, -30, -2.5, -0.1, 0.7, 3, 40]) for df in (0.7, 1, 4.5, 30, 1e5)],
    "normal": [([1.5, 2], [-75, -10, 0, 1.5, 4, 25, 60])],
    "beta": [([a, b], [1e-6, 0.01, 0.3, 0.5, 0.8, 0.999])
             for a, b in ((0.5, 0.5), (2, 5), (40, 60), (0.1, 300))],
    "chisq": [([df], [1e-4, 0.5, 3, 12, 60, 300]) for df in (0.5, 3, 50)],
    "gamma": [([shape, rate], [1e-3, 0.5, 2, 9, 40]) for shape, rate in ((0.3, 2), (7.5, 0.6))],
    "f": [([dfn, dfd], [1e-3, 0.4, 1, 3, 25, 1e3]) for dfn, dfd in ((1, 1), (4, 12), (60, 30))],
    "binom": [([n, pr], [0, 1, 5, 12, 19]) for n, pr in ((20, 0.3), (20, 0.01), (500, 0.5))],
    "negbin": [([r, pr], [0, 2, 10, 60]) for r, pr in ((3, 0.4), (0.5, 0.9))],
    "poisson": [([lam], [0, 1, 4, 10, 30]) for lam in (0.2, 4.5, 60)],
    "chisqnc": [([df, nc], [0.5, 3, 10, 40]) for df, nc in ((2, 1.5), (5, 20))],
    "fnc": [([dfn, dfd, nc], [0.3, 1, 3, 10]) for dfn, dfd, nc in ((3, 8, 2), (6, 20, 15))],
}
for dist, groups in CDF.items():
    for par, xs in groups:
        for x in xs:
            lo, hi = tails(dist, x, par)
            row("cdf", dist, "-", [x] + par, lo, hi)

# --- quantiles in either tail -------------------------------------------------
INV = {
    "t": [[1], [4.5], [30]],
    "normal": [[1.5, 2]],
    "beta": [[0.5, 0.5], [2, 5]],
    "chisq": [[0.5], [3], [50]],
    "gamma": [[0.3, 2], [7.5, 0.6]],
    "f": [[4, 12], [60, 30]],
    "chisqnc": [[5, 20]],
    "fnc": [[6, 20, 15]],
}
PROBS = [1e-10, 0.003, 0.2, 0.5, 0.75, 0.99]
# the variable the root is bracketed in, and its map to x: the support
# (0, inf) in log x, (0, 1) in logit x, the line in asinh x (normal: x)
TO_X = {"t": mp.sinh, "normal": lambda u: u,
        "beta": lambda u: 1 / (1 + mp.exp(-u))}
for dist, groups in INV.items():
    for par in groups:
        for p in PROBS:
            for kind, tail in (("inv", 0), ("invu", 1)):
                if dist in ("chisqnc", "fnc") and p < 1e-6:
                    continue  # beyond the noncentral cumulatives' own accuracy (1e-4)
                to_x = TO_X.get(dist, mp.exp)
                pd = mp.mpf(float(p))

                def g(u, pd=pd, tail=tail, dist=dist, par=par, to_x=to_x):
                    # a tail below the working precision counts as -inf
                    t = tails(dist, to_x(u), par)[tail]
                    return mp.log(t) - mp.log(pd) if t > 0 else mp.mpf(-1e6)
                u = bisect(g, mp.mpf(-700), mp.mpf(700))
                if abs(g(u)) > mp.mpf(10) ** -20:
                    raise RuntimeError("no root for %s %s %s" % (kind, dist, p))
                row(kind, dist, "-", [p] + par, to_x(u))

# --- parameters from the others -----------------------------------------------
PARAM = [  # dist, name, index of the parameter, p, x, the full parameter list (start)
    ("t", "df", 0, 0.975, 2.5, [5.0]),
    ("t", "df", 0, 1e-6, -30.0, [1.5]),
    ("chisq", "df", 0, 0.3, 4.0, [5.0]),
    ("beta", "b", 1, 0.6, 0.2, [2.0, 8.0]),
    ("gamma", "shape", 0, 0.4, 3.0, [2.0, 1.5]),
    ("gamma", "rate", 1, 0.4, 3.0, [2.0, 1.0]),
    ("f", "dfd", 1, 0.9, 2.5, [4.0, 8.0]),
    ("normal", "sd", 1, 0.9, 3.0, [1.0, 1.5]),
    ("poisson", "lambda", 0, 0.2, 4.0, [6.0]),
    ("binom", "n", 0, 0.05, 3.0, [60.0, 0.1]),
    ("binom", "prob", 1, 0.3, 4.0, [10.0, 0.5]),
    ("negbin", "prob", 1, 0.7, 5.0, [3.0, 0.4]),
]
for dist, name, j, p, x, start in PARAM:
    pd = mp.mpf(float(p))

    def h(v, dist=dist, j=j, x=x, start=start, pd=pd):
        par = list(start)
        par[j] = v
        return tails(dist, x, par)[0] - pd
    v = solve(h, start[j])
    others = [start[i] for i in range(len(start)) if i != j]
    row("param", dist, name, [p, x] + others, v)

# --- densities, as logarithms -------------------------------------------------
PDF = {
    "t": [([df], [-40, -2, 0, 0.5, 6]) for df in (0.5, 3, 99.9, 100.1, 2500, 1e6, 1e12)],
    "normal": [([-1, 0.3], [-9, -1, 0.5, 12])],
    "chisq": [([df], [1e-3, 0.7, 5, 80]) for df in (1, 4, 200)],
    "gamma": [([a, b], [1e-3, 0.7, 5, 80]) for a, b in ((0.4, 2), (30, 0.5))],
    "beta": [([a, b], [1e-4, 0.3, 0.5, 0.97]) for a, b in ((0.5, 0.5), (3, 9), (200, 80))],
}
for dist, groups in PDF.items():
    for par, xs in groups:
        for x in xs:
            row("pdf", dist, "-", [x] + par, logpdf(dist, x, par))

with open(OUT, "w") as f:
    f.write("# generated by scripts/gen_octave_dist_table.py (mpmath, 50 digits)\n")
    f.write("# kind dist name a1 a2 a3 a4 want1 want2\n")
    f.write("\n".join(rows) + "\n")
print("%d rows in %s" % (len(rows), OUT))
