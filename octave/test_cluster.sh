#!/usr/bin/env bash
# Runs chains_run over a cluster of the parallel package on this machine:
# a client and three servers (pserver), each in a network namespace of its
# own on a private bridge that the test makes and removes, so the servers
# can all listen on the package's fixed ports.  The chains computed on the
# servers must equal the same chains computed locally.
#
#   test_cluster.sh MEX_DIR OCTAVE_CLI
#
# Exits with 77 (skipped) where network namespaces cannot be made (not
# root, no ip or bridge support) or the parallel package is missing.
set -uo pipefail
mexdir=$(realpath "$1")
octave=$2
here=$(dirname "$(realpath "$0")")
skip() { echo "skipped: $*"; exit 77; }

[ "$(id -u)" -eq 0 ] || skip "needs root for network namespaces"
command -v ip >/dev/null || skip "no ip command"
server=/usr/libexec/octave-pserver
[ -x "$server" ] || skip "no $server (Debian package octave-parallel)"
user=nobody    # the server refuses to run as root

tag=g15$$
work=$(mktemp -d)
chmod 755 "$work"
nodes=(c s1 s2 s3)
cleanup() {
  for node in "${nodes[@]}" hub; do
    for pid in $(ip netns pids "$tag$node" 2>/dev/null); do
      kill "$pid" 2>/dev/null
    done
  done
  sleep 0.5
  for node in "${nodes[@]}" hub; do
    for pid in $(ip netns pids "$tag$node" 2>/dev/null); do
      kill -9 "$pid" 2>/dev/null
    done
    ip netns del "$tag$node" 2>/dev/null
  done
  rm -f /tmp/.octave-"$tag"*.pid /tmp/octave_error-"$tag"*.log
  rm -rf "$work"
}
trap cleanup EXIT

ip netns add "${tag}hub" 2>/dev/null || skip "cannot make a network namespace"
ip -n "${tag}hub" link add br0 type bridge 2>/dev/null || skip "no bridge support"
ip -n "${tag}hub" link set br0 up
# Each node: a veth pair from its namespace to the bridge, an address on
# the bridge's subnet, its own host name in its own hosts file.
printf '127.0.0.1 localhost\n' > "$work/hosts"
i=1
for node in "${nodes[@]}"; do
  printf '10.217.%d.%d %s\n' $(( $$ % 250 )) "$i" "$tag$node" >> "$work/hosts"
  i=$((i + 1))
done
chmod 644 "$work/hosts"
i=1
for node in "${nodes[@]}"; do
  ns=$tag$node
  ip netns add "$ns" || skip "cannot make namespace $ns"
  ip link add "${tag}v$i" type veth peer name eth0 netns "$ns" || skip "no veth support"
  ip link set "${tag}v$i" netns "${tag}hub"
  ip -n "${tag}hub" link set "${tag}v$i" master br0 up
  ip -n "$ns" addr add "10.217.$(( $$ % 250 )).$i/24" dev eth0
  ip -n "$ns" link set eth0 up
  ip -n "$ns" link set lo up
  i=$((i + 1))
done

# Runs a command in a node's namespace with its host name and hosts file.
in_node() {
  local node=$1; shift
  ip netns exec "$tag$node" unshare --uts --mount sh -c \
    'mount --bind "$0" /etc/hosts && hostname "$1" && shift && exec "$@"' \
    "$work/hosts" "$tag$node" "$@"
}

# The servers' user reads the modules and functions from a copy here, so
# the test does not depend on who may read the build tree.
mkdir -p "$work/lib"
cp "$mexdir"/nuvask.mex "$mexdir"/tembrik.mex "$here"/inst/*.m "$work/lib/"
chmod -R a+rX "$work/lib"
for node in s1 s2 s3; do
  mkdir -p "$work/home-$node"
  chown "$user" "$work/home-$node"
  in_node "$node" setpriv --reuid="$user" --regid="$(id -g "$user")" --clear-groups \
    env HOME="$work/home-$node" "$server" --octave-binary="$(realpath "$(command -v "$octave")")" \
    --no-auth > "$work/server-$node.log" 2>&1 || { cat "$work/server-$node.log"; exit 1; }
done
sleep 1

cd "$work"
in_node c env HOME="$work" GIBBS_CLUSTER_HOSTS="${tag}s1 ${tag}s2 ${tag}s3" \
  GIBBS_LIB_DIR="$work/lib" \
  "$octave" --no-gui --norc --quiet --no-history --no-window-system "$here/test_cluster.m"
status=$?
if [ $status -ne 0 ]; then
  for f in /tmp/octave_error-"$tag"*.log; do
    [ -s "$f" ] && { echo "== $f"; cat "$f"; }
  done
fi
exit $status
