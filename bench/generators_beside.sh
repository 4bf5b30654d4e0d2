#!/usr/bin/env bash
# generators_beside.sh: the generators of this tree and of an older one,
# timed in turns by the same program (bench_generators_beside.cpp, which
# uses only the package's public calls), one pinned core; prints ns per
# variate (per element for the runs) and the ratios older / this.
#
#   bench/generators_beside.sh OLD_SOURCE OLD_BUILD [BUILD]   (BUILD: build)
#
# OLD_SOURCE is a checkout of the older tree (git archive <commit> | tar -x)
# and OLD_BUILD a Release build of it with its support library built
# (cmake --build OLD_BUILD --target support).  Both are compiled alike.
#   GEN_CORE=<cpu>  the core to pin to (default 1)   GEN_ROUNDS=<count> (3)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
old_src=$1
old_build=$2
build=${3:-$here/../build}
core=${GEN_CORE:-1}
rounds=${GEN_ROUNDS:-3}
host=$(find "$build" -name libmexhost.so -not -path '*fuzz*' | head -1)
[ -n "$host" ] || { echo "generators_beside: no libmexhost.so in $build" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
flags=(-std=c++17 -O3 -DNDEBUG -ffp-contract=off -fno-fast-math -fPIC)
g++ "${flags[@]}" -I"$old_src/support/random" "$here/bench_generators_beside.cpp" \
    "$old_build/libsupport.a" "$host" -Wl,-rpath,"$(dirname "$host")" -lbenchmark -lpthread -o "$work/old"
g++ "${flags[@]}" -I"$here/../support/random" "$here/bench_generators_beside.cpp" \
    "$build/libsupport.a" "$host" -Wl,-rpath,"$(dirname "$host")" -lbenchmark -lpthread -o "$work/new"
for r in $(seq "$rounds"); do
  for v in old new; do
    taskset -c "$core" "$work/$v" --benchmark_min_time=0.3 --benchmark_format=csv 2>/dev/null |
      awk -F, -v v=$v '/^"BM_/ {gsub(/"/, "", $1); print v, $1, ($7 != "" ? 1e9 / $7 : $3)}' >> "$work/times"
  done
done
python3 - "$work/times" <<'PY'
import sys, statistics
t = {}
for line in open(sys.argv[1]):
    v, name, ns = line.split()
    t.setdefault((v, name), []).append(float(ns))
names = sorted({n for _, n in t}, key=lambda n: list(dict.fromkeys(n for _, n in t)).index(n))
print("| generator | older (ns) | this tree (ns) | older / this |")
print("|---|---|---|---|")
for n in names:
    o, c = statistics.median(t[("old", n)]), statistics.median(t[("new", n)])
    print("| %s | %.1f | %.1f | %.2f |" % (n[3:], o, c, o / c))
PY
