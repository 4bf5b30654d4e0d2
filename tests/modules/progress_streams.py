#!/usr/bin/env python3
"""Progress lines show while a chain runs: reads the standard output of a
long chain through a pipe, in our host (mexrun) and in Octave, and checks
that the lines arrive one by one, well before the chain ends, and that the
same chain without GIBBS_PROGRESS prints nothing; and that parallel chains
of chains_run (worker processes of the parallel package) print their lines,
labelled with the chain, after an earlier parallel run without them.
Usage: progress_streams.py MEXRUN MEX_DIR [OCTAVE_CLI]"""
import os
import random
import re
import subprocess
import sys
import tempfile
import time

# observations enough that each chain runs well beyond the 0.3 s spread
# the check asks for, on a fast machine too
N, DRAWS = 12000, 2500
LINE = re.compile(r"^(tembrik|nuvask): draw (\d+) of %d \(\d+%%\), .* elapsed, about .* left$" % DRAWS)
DONE = re.compile(r"^(tembrik|nuvask): %d draws done in " % DRAWS)


def timed_lines(command, env):
    """(seconds since start, line) of everything the command prints, as it
    arrives, and the seconds until it exits."""
    start = time.monotonic()
    proc = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                            env=env, text=True, bufsize=1)
    got = [(time.monotonic() - start, line.rstrip("\n")) for line in proc.stdout]
    proc.wait()
    return got, time.monotonic() - start, proc.returncode


def check(label, command, modules):
    env = dict(os.environ, GIBBS_PROGRESS="0.1")
    got, total, rc = timed_lines(command, env)
    text = "\n".join(l for _, l in got if not re.match(r"^[-0-9. e+]*$", l))
    if rc != 0:
        return ["%s: exit %d:\n%s" % (label, rc, text)]
    failures = []
    for module in modules:
        progress = [(t, LINE.match(l)) for t, l in got if LINE.match(l) and l.startswith(module)]
        done = [t for t, l in got if DONE.match(l) and l.startswith(module)]
        if len(done) != 1 or len(progress) < 3:
            failures.append("%s, %s: %d progress lines, %d closing lines:\n%s"
                            % (label, module, len(progress), len(done), text))
            continue
        # Flushed as printed: lines written 0.1 s apart over a chain of a
        # second or more arrive spread out, not all at once at the end.
        spread = done[0] - progress[0][0]
        if spread < 0.3:
            failures.append("%s, %s: the progress lines came within %.3f s of the chain's end: not flushed"
                            % (label, module, spread))
        counts = [int(m.group(2)) for _, m in progress]
        if counts != sorted(counts) or counts[-1] >= DRAWS:
            failures.append("%s, %s: draws counted %s" % (label, module, counts))
        print("%s, %s: %d progress lines, first at %.2f s, done at %.2f s"
              % (label, module, len(progress), progress[0][0], done[0]))
    env = dict(os.environ)
    env.pop("GIBBS_PROGRESS", None)
    quiet, _, rc = timed_lines(command, env)
    if rc != 0 or any(LINE.match(l) or DONE.match(l) for _, l in quiet):
        failures.append("%s without GIBBS_PROGRESS: exit %d, printed progress lines" % (label, rc))
    return failures


def check_parallel(octave, mexdir):
    """Two parallel runs of two chains in one session, the first without
    progress lines, the second with them by the option, a third by
    GIBBS_PROGRESS: the later runs print a closing line for each chain,
    labelled with its number."""
    inst = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "octave", "inst")
    code = ("try; pkg load parallel; catch; disp('no parallel'); exit (0); end; "
            "addpath('%s', '%s'); unsetenv('GIBBS_PROGRESS'); "
            "randn('state', 3); X = [ones(200, 1), randn(200, 1)]; "
            "y = double(X * [0; 1] + randn(200, 1) > 0); "
            "f = hetprobit(y, X, 'chains', 2, 'workers', 2, 'draws', 300, 'burnin', 0, 'seed', 'q'); "
            "disp('--- by option'); "
            "f = hetprobit(y, X, 'chains', 2, 'workers', 2, 'draws', 300, 'burnin', 0, 'seed', 'q', "
            "'progress', true); "
            "disp('--- by environment'); setenv('GIBBS_PROGRESS', 'on'); "
            "f = hetprobit(y, X, 'chains', 2, 'workers', 2, 'draws', 300, 'burnin', 0, 'seed', 'q'); "
            "disp('--- end')" % (inst, mexdir))
    env = dict(os.environ)
    env.pop("GIBBS_PROGRESS", None)
    got, _, rc = timed_lines([octave, "--no-gui", "--norc", "--quiet", "--no-history", "--eval",
                              code], env)
    lines = [l for _, l in got]
    text = "\n".join(lines)
    if "no parallel" in lines:
        print("parallel: the parallel package is not installed; not checked")
        return []
    if rc != 0 or "--- end" not in lines:
        return ["parallel: exit %d:\n%s" % (rc, text)]
    failures = []
    parts = {"quiet": lines[:lines.index("--- by option")],
             "by option": lines[lines.index("--- by option"):lines.index("--- by environment")],
             "by environment": lines[lines.index("--- by environment"):]}
    closing = re.compile(r"^nuvask: chain ([12]) of 2: 300 draws done in ")
    for name, part in parts.items():
        chains = sorted(m.group(1) for m in map(closing.match, part) if m)
        want = [] if name == "quiet" else ["1", "2"]
        if chains != want:
            failures.append("parallel, %s: closing lines of chains %s, not %s:\n%s"
                            % (name, chains, want, text))
    if not failures:
        print("parallel: both chains' labelled lines after a quiet parallel run")
    return failures


def main():
    mexrun, mexdir = sys.argv[1], os.path.abspath(sys.argv[2])
    octave = sys.argv[3] if len(sys.argv) > 3 else None
    failures = []
    rng = random.Random(17)
    with tempfile.TemporaryDirectory() as tmp:
        xfile, yfile = os.path.join(tmp, "X.txt"), os.path.join(tmp, "y.txt")
        with open(xfile, "w") as fx, open(yfile, "w") as fy:
            for _ in range(N):
                x1, x2 = rng.gauss(0, 1), rng.gauss(0, 1)
                fx.write("1 %.6f %.6f\n" % (x1, x2))
                fy.write("%.6f\n" % (1 + x1 - x2 + rng.gauss(0, 1)))
        # y, X, r0, ndraws, nburn, sig_df, sig_ss, r_rate, r_shape, prior_prec, prior_pm
        args = ["@" + yfile, "@" + xfile, "5", str(DRAWS), "100", "0", "0", "0", "0",
                "[0 0 0; 0 0 0; 0 0 0]", "[0; 0; 0]", "'stream'"]
        command = [mexrun, os.path.join(mexdir, "tembrik.so"), "4"] + args
        # mexrun prints the outputs after the call; the progress lines come first.
        failures += check("mexrun", command, ["tembrik"])
        if octave:
            code = ("addpath('%s'); y = load('%s'); X = load('%s'); "
                    "[b, s, v, r] = tembrik(y, X, 5, %d, 100, 0, 0, 0, 0, zeros(3), zeros(3, 1), 'stream'); "
                    "yb = double(y > 1); "
                    "[b, xb, v, r, z] = nuvask(yb, X, 5, %d, 100, 0, 0, zeros(3), zeros(3, 1), 'stream'); "
                    "disp(size(b))" % (mexdir, yfile, xfile, DRAWS, DRAWS))
            command = [octave, "--no-gui", "--norc", "--quiet", "--no-history", "--eval", code]
            failures += check("octave", command, ["tembrik", "nuvask"])
            failures += check_parallel(octave, mexdir)
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
