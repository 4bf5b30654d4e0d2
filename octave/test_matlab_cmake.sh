#!/usr/bin/env bash
# Configures and builds the FindMatlab path (octave/matlab.cmake) against a
# stub MATLAB tree made here: the project's own mex.h as MATLAB's headers,
# empty libmx/libmex, a mexext script and a VersionInfo.xml.  This checks
# the CMake code and that both modules compile and link as matlab_add_mex
# targets exporting mexFunction; it cannot run them (no MATLAB).
#
#   test_matlab_cmake.sh SOURCE_DIR CMAKE NM
set -euo pipefail
src=$(realpath "$1")
cmake=$2
nm=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root=$work/MATLAB
mkdir -p "$root/bin/glnxa64" "$root/extern/include" "$root/extern/version" \
         "$root/extern/lib/glnxa64"
cp "$src"/host/include/mex.h "$root/extern/include/"
# the export list FindMatlab hands to the linker, as MATLAB ships one
printf '{ global: mexFunction; local: *; };\n' > "$root/extern/lib/glnxa64/mexFunction.map"
echo 'int mexapi_version_stub(void) { return 0; }' > "$root/extern/version/c_mexapi_version.c"
cp "$root/extern/version/c_mexapi_version.c" "$root/extern/version/cpp_mexapi_version.cpp"
echo 'void matlab_stub(void) {}' > "$work/stub.c"
for lib in mx mex mat eng; do
  cc -shared -fPIC -o "$root/bin/glnxa64/lib$lib.so" "$work/stub.c"
done
printf '#!/bin/sh\necho mexa64\n' > "$root/bin/mexext"
printf '#!/bin/sh\nexit 1\n' > "$root/bin/matlab"
chmod +x "$root/bin/mexext" "$root/bin/matlab"
printf '<?xml version="1.0" encoding="UTF-8"?>\n<MathWorks_version_info>\n  <version>9.13.0</version>\n  <release>R2022b</release>\n</MathWorks_version_info>\n' \
  > "$root/VersionInfo.xml"

"$cmake" -S "$src" -B "$work/build" -DCMAKE_BUILD_TYPE=Release -DGIBBS_MATLAB=ON \
  -DMatlab_ROOT_DIR="$root" -DGIBBS_OCTAVE=OFF -DGIBBS_BENCH=OFF > "$work/configure.log" \
  || { cat "$work/configure.log"; exit 1; }
"$cmake" --build "$work/build" -j2 --target nuvask_matlab tembrik_matlab hetdist_matlab > "$work/build.log" \
  || { cat "$work/build.log"; exit 1; }
for m in nuvask tembrik hetdist; do
  file=$work/build/matlab/$m.mexa64
  exports=$("$nm" -D --defined-only "$file" | awk '{print $NF}')
  [ "$exports" = mexFunction ] || { echo "$file exports: $exports"; exit 1; }
  [ -f "$work/build/matlab/$m.m" ] || { echo "no help file $m.m"; exit 1; }
done
echo "FindMatlab path: nuvask, tembrik and hetdist .mexa64 built, exporting mexFunction only"
