#!/usr/bin/env python3
"""Runs the same module calls through two builds of our own host and
requires byte-identical output (mexrun prints every value in "%.17g").

One side is this machine's build, run directly; the other is a build for
another system run under its emulator (Wine, qemu), or this build again
with other settings (a C library variant forced through GLIBC_TUNABLES).

  compare_builds.py SET --work DIR
      --native MEXRUN MODULE_DIR PROBE_DIR SUFFIX
      --other MEXRUN MODULE_DIR PROBE_DIR SUFFIX
      [--runner 'PROGRAM ARGS'] [--env NAME=VALUE ...]

SET chooses the calls:
  exact   the generators that need no exponential or logarithm (the raw
          integers, uniforms, standard normals and exponentials) and the
          LU, inverse, determinant and Cholesky factorisations;
  libm    the chi-square, gamma and truncated-normal draws and both
          chains (r fixed and drawn, several phrases and shapes, one to
          four worker threads), which do;
  chains  the chains alone, larger (n = 20000, k = 5, 300 draws; the
          regression chain with r small, where the chi-square draws
          take the gamma generator's branches that call exp and log).

The inputs are dyadic fractions (m / 256), read exactly by any C library.
Each call's outputs are compared whole; a difference is reported with its
first differing line, so a chain's first differing draw can be read off.
"""
import argparse
import os
import random
import shlex
import subprocess
import sys


def matrix_file(path, rows):
    with open(path, "w") as f:
        for r in rows:
            f.write(" ".join(repr(v) for v in r) + "\n")
    return "@" + path


def dyadic(rng, scale=1.0):
    return round(rng.gauss(0.0, scale) * 256.0) / 256.0


def design(rng, n, k):
    return [[1.0] + [dyadic(rng) for _ in range(k - 1)] for _ in range(n)]


def probit_case(work, name, n, k, r0, ndraws, nburn, r_rate, r_shape, phrase, seed):
    rng = random.Random(seed)
    X = design(rng, n, k)
    beta = [0.5 if j == 0 else (-1.0) ** j * 0.75 for j in range(k)]
    y = []
    for row in X:
        eta = sum(a * b for a, b in zip(row, beta)) + rng.gauss(0.0, 1.0)
        y.append([1.0 if eta > 0 else 0.0])
    prec = [[0.0625 if i == j else 0.0 for j in range(k)] for i in range(k)]
    pm = [[0.0] for _ in range(k)]
    return ("nuvask", 5, [matrix_file(f"{work}/{name}.y", y), matrix_file(f"{work}/{name}.X", X),
                          repr(r0), repr(ndraws), repr(nburn), repr(r_rate), repr(r_shape),
                          matrix_file(f"{work}/{name}.P", prec), matrix_file(f"{work}/{name}.pm", pm),
                          "-s", phrase])


def regression_case(work, name, n, k, r0, ndraws, nburn, r_rate, r_shape, phrase, seed):
    rng = random.Random(seed)
    X = design(rng, n, k)
    beta = [1.0 if j == 0 else 0.5 * j for j in range(k)]
    y = [[round((sum(a * b for a, b in zip(row, beta)) + rng.gauss(0.0, 1.0) /
                 max(0.25, abs(rng.gauss(0.0, 1.0)))) * 256.0) / 256.0] for row in X]
    prec = [[0.0625 if i == j else 0.0 for j in range(k)] for i in range(k)]
    pm = [[0.0] for _ in range(k)]
    return ("tembrik", 4, [matrix_file(f"{work}/{name}.y", y), matrix_file(f"{work}/{name}.X", X),
                           repr(r0), repr(ndraws), repr(nburn), "2", "1", repr(r_rate), repr(r_shape),
                           matrix_file(f"{work}/{name}.P", prec), matrix_file(f"{work}/{name}.pm", pm),
                           "-s", phrase])


def stream_case(kind, count, seed1, seed2, param, threads=None):
    args = ["-s", kind, str(count), str(seed1), str(seed2), repr(param)]
    if threads is not None:
        args.append(str(threads))
    return ("stream_probe", 2, args)


def matrix_case(work, name, n, spd, seed):
    rng = random.Random(seed)
    B = [[dyadic(rng) for _ in range(n)] for _ in range(n)]
    if spd:
        A = [[sum(B[r][i] * B[r][j] for r in range(n)) + (n if i == j else 0.0)
              for j in range(n)] for i in range(n)]
    else:
        A = [[B[i][j] + (2.0 if i == j else 0.0) for j in range(n)] for i in range(n)]
    b = [[dyadic(rng)] for _ in range(n)]
    return ("matrix_probe", 5, [matrix_file(f"{work}/{name}.A", A), matrix_file(f"{work}/{name}.b", b)])


def cases(which, work):
    """(id, threads, (module, nlhs, args)) for the set."""
    out = []
    if which == "exact":
        for kind in ("ignraw", "unif01", "stdnormal", "stdexpo"):
            for s1, s2 in ((12345, 67890), (1, 2), (2147483000, 2147398000)):
                out.append((f"{kind}_{s1}", None, stream_case(kind, 200000, s1, s2, 0.0)))
        for n, spd in ((6, True), (10, False), (40, True)):
            out.append((f"matrix_{n}", None, matrix_case(work, f"matrix_{n}", n, spd, n)))
    elif which == "libm":
        out.append(("genchisq", None, stream_case("genchisq", 100000, 12345, 67890, 3.5)))
        out.append(("gengamma", None, stream_case("gengamma", 100000, 4321, 8765, 0.75)))
        for t in (1, 4):
            out.append((f"truncn_t{t}", t, stream_case("truncn", 20000, 777, 888, 1.5, t)))
        pro = [("pro_drawn", 600, 3, 4.0, 150, 20, 1.0, 4.0, "cross one", 1),
               ("pro_fixed", 600, 3, 6.0, 150, 0, 0.0, 1.0, "cross two", 2),
               ("pro_wide", 4000, 5, 4.0, 40, 5, 2.0, 3.0, "cross three", 3)]
        reg = [("reg_drawn", 600, 3, 5.0, 150, 20, 0.5, 3.0, "cross one", 4),
               ("reg_fixed", 600, 3, 5.0, 150, 0, 0.0, 3.0, "cross two", 5),
               ("reg_wide", 4000, 5, 5.0, 40, 5, 0.5, 3.0, "cross three", 6)]
        for name, *a in pro:
            for t in ((1, 2, 4) if "wide" in name else (1,)):
                out.append((f"{name}_t{t}", t, probit_case(work, name, *a)))
        for name, *a in reg:
            for t in ((1, 2, 4) if "wide" in name else (1,)):
                out.append((f"{name}_t{t}", t, regression_case(work, name, *a)))
    elif which == "chains":
        for t in (1, 4):
            out.append((f"nuvask_drawn_t{t}", t,
                        probit_case(work, "nuvask_drawn", 20000, 5, 4.0, 300, 0, 1.0, 4.0, "libm variants", 7)))
            out.append((f"nuvask_fixed_t{t}", t,
                        probit_case(work, "nuvask_fixed", 20000, 5, 6.0, 300, 0, 0.0, 1.0, "libm variants", 7)))
            out.append((f"tembrik_drawn_t{t}", t,
                        regression_case(work, "tembrik_drawn", 20000, 5, 0.5, 300, 0, 8.0, 1.0, "libm variants", 8)))
            out.append((f"tembrik_fixed_t{t}", t,
                        regression_case(work, "tembrik_fixed", 20000, 5, 0.5, 300, 0, 0.0, 1.0, "libm variants", 8)))
    else:
        raise SystemExit(f"unknown set {which}")
    return out


def run(side, prefix, env, call, threads):
    mexrun, module_dir, probe_dir, suffix = side
    module, nlhs, args = call
    folder = probe_dir if module.endswith("_probe") else module_dir
    e = dict(os.environ, **env)
    if threads is not None:
        e["GIBBS_THREADS"] = str(threads)
    cmd = prefix + [mexrun, os.path.join(folder, module + suffix), str(nlhs)] + args
    p = subprocess.run(cmd, env=e, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if p.returncode != 0 and prefix:
        # An emulator may fail to start while its previous server shuts
        # down (Wine); a failure of the call itself repeats.
        print(f"retrying after exit status {p.returncode}: {p.stderr.decode(errors='replace')[:300]}")
        p = subprocess.run(cmd, env=e, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if p.returncode != 0:
        raise RuntimeError(f"{shlex.join(cmd)} failed ({p.returncode}): {p.stderr.decode(errors='replace')}")
    return p.stdout


def first_difference(a, b):
    la, lb = a.split(b"\n"), b.split(b"\n")
    header, start = "", 0
    for i, (x, y) in enumerate(zip(la, lb)):
        if x.startswith(b"out"):
            header, start = x.decode(), i
        if x != y:
            return (f"row {i - start} of '{header}' (line {i + 1}): "
                    f"{x[:60].decode(errors='replace')} vs {y[:60].decode(errors='replace')}")
    return f"lengths differ ({len(a)} vs {len(b)} bytes)"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("set")
    ap.add_argument("--work", required=True)
    ap.add_argument("--native", nargs=4, required=True)
    ap.add_argument("--other", nargs=4, required=True)
    ap.add_argument("--runner", default="")
    ap.add_argument("--env", action="append", default=[])
    o = ap.parse_args()
    os.makedirs(o.work, exist_ok=True)
    prefix = shlex.split(o.runner)
    env = dict(kv.split("=", 1) for kv in o.env)
    failed = []
    todo = cases(o.set, o.work)
    for cid, threads, call in todo:
        try:
            mine = run(o.native, [], {}, call, threads)
            theirs = run(o.other, prefix, env, call, threads)
        except RuntimeError as e:
            failed.append(f"{cid}: {e}")
            continue
        if mine == theirs:
            print(f"{cid}: identical ({len(mine)} bytes)")
        else:
            failed.append(f"{cid}: outputs differ at {first_difference(mine, theirs)}")
    for f in failed:
        print("DIFFERS " + f)
    print(f"{len(todo) - len(failed)} of {len(todo)} calls identical")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
