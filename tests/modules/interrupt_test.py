#!/usr/bin/env python3
"""Ctrl-C during a long chain, in an interactive Octave session.

Usage: interrupt_test.py OCTAVE_CLI MEX_DIR

Starts octave-cli as an interactive session fed through a pipe, starts
tembrik and nuvask calls that would run for many minutes (many draws of 40
coefficients, or one draw of 2000 that alone takes many seconds), sends
SIGINT (what Ctrl-C sends) while each runs, and checks that the call ends within a second
or so, that no output is assigned, that the session goes on, and that
resident memory does not grow over repeated interrupted calls.  Prints the
figures; exits non-zero when a check fails.
"""
import os
import signal
import subprocess
import sys
import time

LATENCY_LIMIT = 2.0    # seconds from SIGINT to the prompt's next output
GROWTH_LIMIT_KB = 16384  # resident memory after the last vs the first interrupted call
ROUNDS = 4


def main():
    octave, mexdir = sys.argv[1], sys.argv[2]
    proc = subprocess.Popen(
        [octave, "--no-gui", "--norc", "--quiet", "--no-history", "--no-window-system",
         "--interactive", "--no-line-editing"],
        stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
        text=True, bufsize=1)

    def send(line):
        proc.stdin.write(line + "\n")
        proc.stdin.flush()

    def wait_for(tag, timeout=120):
        """Reads output until a line holding '<tag>' and returns that line."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            line = proc.stdout.readline()
            if not line:
                raise RuntimeError("Octave ended before printing " + tag)
            if tag in line:
                return line.strip()
        raise RuntimeError("no " + tag + " within %d s" % timeout)

    failures = []
    try:
        send("addpath('%s'); randn('state', 1);" % mexdir)
        send("function kb = rss(), f = fopen('/proc/self/status'); t = fread(f, Inf, 'char=>char')'; "
             "fclose(f); kb = sscanf(t(strfind(t, 'VmRSS:') + 6:end), '%d', 1); end")
        send("n = 20000; k = 40; X = [ones(n,1) randn(n,k-1)]; y = X*ones(k,1) + randn(n,1); "
             "yb = double(y > 20); P = eye(k)*1e-4; Pm = zeros(k,1);")
        send("yw = randn(3, 1); Xw = randn(3, 2000); Pw = eye(2000); Pmw = zeros(2000, 1);")
        send("printf('<ready> %d\\n', rss()); fflush(stdout);")
        wait_for("<ready>")
        def interrupted(name, call, round_no):
            """One call interrupted 1 s after it starts; its latency and the rss after."""
            send("clear o1 o2 o3 o4 o5; printf('<started>\\n'); fflush(stdout); " + call)
            send("printf('<ended> %d %d\\n', rss(), exist('o1')); fflush(stdout);")
            wait_for("<started>")
            time.sleep(1.0)
            t0 = time.time()
            proc.send_signal(signal.SIGINT)
            line = wait_for("<ended>", timeout=60)
            latency = time.time() - t0
            kb, assigned = (int(x) for x in line.split()[-2:])
            print("%s round %d: ended %.3f s after SIGINT, output assigned %d, rss %d kB"
                  % (name, round_no, latency, assigned, kb))
            if latency > LATENCY_LIMIT:
                failures.append("%s: %.2f s after SIGINT" % (name, latency))
            if assigned:
                failures.append("%s: outputs assigned after the interrupt" % name)
            return kb

        # Many draws of 40 coefficients: the session's memory must hold.
        rss = []
        for r in range(ROUNDS):
            rss.append(interrupted("tembrik", "[o1, o2, o3, o4] = tembrik(y, X, 5, 1e6, 0, 0, 0, "
                                   "0, 0, P, Pm, 'x');", r + 1))
            rss.append(interrupted("nuvask", "[o1, o2, o3, o4, o5] = nuvask(yb, X, 5, 1e6, 0, 0, "
                                   "0, P, Pm, 'x');", r + 1))
        if rss[-1] - rss[1] > GROWTH_LIMIT_KB:
            failures.append("resident memory grew from %d to %d kB" % (rss[1], rss[-1]))
        # 2000 coefficients: one draw alone takes many seconds; the poll
        # inside the factorisations ends it.  (Its large blocks make the
        # heap settle over a few calls, a plateau, so memory is checked
        # above only.)
        for r in range(2):
            interrupted("tembrik with 2000 columns", "[o1, o2, o3, o4] = tembrik(yw, Xw, 5, 5, "
                        "0, 0, 0, 0, 0, Pw, Pmw, 'x');", r + 1)
        send("[o1, o2, o3, o4] = tembrik(y, X, 5, 3, 0, 0, 0, 0, 0, P, Pm, 'x'); "
             "printf('<after> %d\\n', rows(o1)); fflush(stdout);")
        line = wait_for("<after>")
        if line.split()[-1] != "3":
            failures.append("the call after the interrupts did not run: " + line)
        print("session goes on after %d interrupted calls; rss %s kB" % (len(rss), rss))
        send("exit")
        proc.wait(timeout=30)
    finally:
        if proc.poll() is None:
            proc.kill()
    if failures:
        print("FAILED: " + "; ".join(failures))
        return 1
    print("interrupts: all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
