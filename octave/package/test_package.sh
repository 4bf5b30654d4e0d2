#!/usr/bin/env bash
# Installs the package tarball in a clean Octave and checks it as a user
# would: pkg install (offline, into a temporary home and prefix), pkg load,
# help nuvask, demo tembrik in a headless run writing its figures, pkg test,
# and the installed modules' draws against those of the build tree.
#
#   test_package.sh TARBALL MEX_DIR OCTAVE_CLI [FIGURE_DIR [README]]
#
# FIGURE_DIR keeps the demo's PNG files (default: a temporary folder).
# With README, its walkthrough runs in the installed package and must
# print what the README shows.
set -euo pipefail
tarball=$(realpath "$1")
mexdir=$(realpath "$2")
octave=$3
here=$(dirname "$(realpath "$0")")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
figdir=${4:-$work/figures}
readme=${5:+$(realpath "$5")}
mkdir -p "$figdir" "$work/home"
figdir=$(realpath "$figdir")

# A home of its own: no user's octaverc, package list or history.
export HOME=$work/home
case "${LC_ALL:-${LANG:-}}" in
  *UTF-8*|*utf8*) ;;
  *) export LC_ALL=C.UTF-8 ;;
esac
# No network for the installation where a network namespace can be made.
isolate=()
if unshare -n true 2>/dev/null; then
  isolate=(unshare -n)
fi

mkdir -p "$work/pkg"
cd "$work"
GIBBS_PKG_TARBALL=$tarball GIBBS_PKG_ROOT=$work/pkg GIBBS_FIGURE_DIR=$figdir GIBBS_README=$readme \
  "${isolate[@]}" "$octave" --no-gui --norc --quiet --no-history --no-window-system \
  "$here/check_installed.m"

# The installed modules give the draws of the build tree's modules.
"$octave" --no-gui --norc --quiet --no-history --no-window-system --eval "
  addpath('$mexdir');
  load('$work/installed_draws.mat');
  [b1, s1, v1, r1] = tembrik(y, X, 4, 300, 50, 0, 0, 1, 4, eye(2)/100, zeros(2, 1), phrase);
  [c1, xb1, vm1, q1, z1] = nuvask(yb, X, 4, 300, 50, 0, 0, eye(2)/100, zeros(2, 1), phrase);
  if ~isequal(b1, b) || ~isequal(s1, s) || ~isequal(v1, v) || ~isequal(r1, r) || ...
     ~isequal(c1, c) || ~isequal(xb1, xb) || ~isequal(vm1, vm) || ~isequal(q1, q) || ...
     ~isequal(z1, z)
    error('the installed modules and the build tree''s modules give different draws');
  end
  disp('installed and build-tree modules: identical draws');"
