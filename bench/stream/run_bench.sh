#!/usr/bin/env bash
# Makes the two benchmark trees under /tmp once (kept for later runs) and runs the stream
# benchmark. Without an argument it first builds the benchmark in a Release tree without
# sanitizers; with one, it runs that stream_bench binary.
#   bench/stream/run_bench.sh [path/to/stream_bench]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
large=/tmp/vellomar-stream-bench-100k
small=/tmp/vellomar-stream-bench-1k
if [ $# -ge 1 ]; then
  bench=$1
else
  build=/tmp/vellomar-stream-bench-build
  cmake -S "$here/../.." -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELLOMAR_SANITIZE=OFF >/dev/null
  cmake --build "$build" --target stream_bench -j8 >/dev/null
  bench=$build/bin/stream_bench
fi
[ -d "$large" ] || python3 "$here/make_tree.py" "$large" 100000 3 64
[ -d "$small" ] || python3 "$here/make_tree.py" "$small" 1000
"$bench" "$large" "$small"
