#!/usr/bin/env bash
# peer_bench.sh: the two modules against their peers, side by side in one
# run on the same simulated data (k = 10 regressors, or PEER_K), one BLAS thread:
#   tembrik and nuvask, with one thread and with the default thread count;
#   plain vectorised Octave chains of the same two models (Octave and R on
#   OpenBLAS, whatever BLAS the system's libblas.so.3 alternative names);
#   MCMCpack's MCMCregress and MCMCprobit (homoscedastic models: less work
#   per draw than either module);
#   OpenBLAS dsyrk forming X'X of the n-by-k matrix, through Octave.
# Prints seconds per 1000 draws (per 1000 products for dsyrk) and the ratios.
#
#   bench/peer/peer_bench.sh [BUILD_DIR]     (default: build)
#   PEER_SIZES="10000 100000"  PEER_REPS=3  PEER_MEX_DIR=<dir of the .mex files>
#   PEER_K=<regressors>        (default 10)
#   PEER_BEFORE_MEX_DIR=<dir>  also times an older build of the two modules
#   GIBBS_THREADS=<count>      the modules' thread count for the "thr" columns
#   PEER_BLAS_DIR=<dir>        the directory of OpenBLAS's libblas.so.3
#                              (default: Debian's libopenblas0-pthread)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
mexdir=${PEER_MEX_DIR:-$build/mex}
sizes=${PEER_SIZES:-"10000 100000"}
reps=${PEER_REPS:-3}
k=${PEER_K:-10}
cores=$(nproc)
export OPENBLAS_NUM_THREADS=1 OMP_NUM_THREADS=1
blasdir=${PEER_BLAS_DIR:-/usr/lib/x86_64-linux-gnu/openblas-pthread}
[ -f "$blasdir/libblas.so.3" ] || { echo "peer_bench: no OpenBLAS in $blasdir (libopenblas0)" >&2; exit 2; }
export LD_LIBRARY_PATH=$blasdir${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
results=$data/results.txt

for m in nuvask tembrik; do
  [ -f "$mexdir/$m.mex" ] || { echo "peer_bench: $mexdir/$m.mex not built" >&2; exit 2; }
done
octave-cli --no-gui --norc --quiet --no-history --eval 'printf("Octave %s, BLAS: %s\n", version(), strtrim(version("-blas")))' | head -c 300
echo
echo "threads: default for $cores cores here; GIBBS_THREADS=${GIBBS_THREADS:-<unset>}"

for n in $sizes; do
  # enough draws for a run of a few tenths of a second at the least
  draws=$(( n >= 1000000 ? 20 : (n >= 100000 ? 100 : (n >= 10000 ? 500 : 2000)) ))
  PEER_BEFORE_MEX_DIR=${PEER_BEFORE_MEX_DIR:-} PEER_MEX_DIR=$mexdir PEER_DATA=$data PEER_N=$n PEER_K=$k PEER_DRAWS=$draws PEER_REPS=$reps \
    octave-cli --no-gui --norc --quiet --no-history "$here/peer_chains.m" | tee -a "$results"
  Rscript "$here/peer_mcmcpack.R" "$data" "$n" "$k" "$draws" "$reps" | tee -a "$results"
done

python3 - "$results" "$k" <<'PY'
import sys
t = {}
for line in open(sys.argv[1]):
    name, n, s = line.split()
    t[(name, int(n))] = float(s)
sizes = sorted({n for _, n in t})
have = {name for name, _ in t}
cols = [("tembrik_before", "tembrik before"), ("tembrik_1thread", "tembrik 1 thr"), ("tembrik_threads", "tembrik thr"),
        ("octave_regression", "Octave chain"), ("MCMCregress", "MCMCregress"),
        ("nuvask_before", "nuvask before"), ("nuvask_1thread", "nuvask 1 thr"), ("nuvask_threads", "nuvask thr"),
        ("octave_probit", "Octave chain"), ("MCMCprobit", "MCMCprobit"), ("dsyrk", "dsyrk")]
cols = [c for c in cols if c[0] in have]
print("\nSeconds per 1000 draws (dsyrk: per 1000 products), k = %s, one BLAS thread" % sys.argv[2])
print("| n | " + " | ".join(c[1] for c in cols) + " |")
print("|---" * (len(cols) + 1) + "|")
for n in sizes:
    print("| %g | " % n + " | ".join("%.3g" % t.get((c[0], n), float("nan")) for c in cols) + " |")
print("\nRatios (>1: the module is faster)")
rat = [("Octave / tembrik before", "octave_regression", "tembrik_before"),
       ("Octave / tembrik 1 thr", "octave_regression", "tembrik_1thread"),
       ("Octave / tembrik thr", "octave_regression", "tembrik_threads"),
       ("MCMCregress / tembrik thr", "MCMCregress", "tembrik_threads"),
       ("Octave / nuvask before", "octave_probit", "nuvask_before"),
       ("Octave / nuvask 1 thr", "octave_probit", "nuvask_1thread"),
       ("Octave / nuvask thr", "octave_probit", "nuvask_threads"),
       ("MCMCprobit / nuvask thr", "MCMCprobit", "nuvask_threads")]
rat = [r for r in rat if r[1] in have and r[2] in have]
print("| n | " + " | ".join(r[0] for r in rat) + " |")
print("|---" * (len(rat) + 1) + "|")
for n in sizes:
    print("| %g | " % n + " | ".join("%.2f" % (t[(a, n)] / t[(b, n)]) for _, a, b in rat) + " |")
PY
