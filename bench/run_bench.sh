#!/usr/bin/env bash
# Times the whole programs on the benchmark images: the median of several
# runs, the throughput and the peak resident memory. The images (and their
# streams, for timing bitgraph2pbm) are made on demand in BUILD/bench-images
# (default build/), never committed.
#
#   bench/run_bench.sh [BUILD] [RUNS]
set -euo pipefail
build=${1:-build}
runs=${2:-15}
encoder=$build/pbm2bitgraph
decoder=$build/bitgraph2pbm
generator=$build/bench/make_bench_image
images=$build/bench-images
for tool in "$encoder" "$decoder" "$generator"; do
  [ -x "$tool" ] || { echo "run_bench: $tool is missing: build first" >&2; exit 1; }
done
mkdir -p "$images"

# Median wall time in seconds of "program < input > /dev/null".
median_time() {
  local program=$1 input=$2
  if command -v hyperfine >/dev/null; then
    local json
    json=$(mktemp)
    hyperfine --style none --warmup 2 --runs "$runs" --export-json "$json" \
      "$program < $input > /dev/null" >/dev/null 2>&1
    sed -n 's/.*"median": *\([0-9.e-]*\).*/\1/p' "$json" | head -n 1
    rm -f "$json"
  else
    for _ in $(seq "$runs"); do
      { /usr/bin/time -f %e "$program" <"$input" >/dev/null; } 2>&1
    done | sort -g | sed -n "$(((runs + 1) / 2))p"
  fi
}

# One table row: what, program, input, pixels.
report() {
  local what=$1 program=$2 input=$3 pixels=$4
  local median rss bytes
  median=$(median_time "$program" "$input")
  rss=$( { /usr/bin/time -f %M "$program" <"$input" >/dev/null; } 2>&1)
  bytes=$(stat -c %s "$input")
  awk -v n="$what" -v t="$median" -v p="$pixels" -v b="$bytes" -v r="$rss" 'BEGIN {
    printf "%-20s %8.3f s %12.0f %12.0f %7.1f MiB\n", n, t, p / t / 1e6, b / t / 1e6, r / 1024 }'
}

printf '%-20s %10s %12s %12s %10s\n' run median Mpixel/s "input MB/s" "peak RSS"
# name  kind  width  height
for entry in "noise-20000 noise 20000 20000" "text-20000 text 20000 20000" \
  "plain-8000 plain 8000 8000"; do
  read -r name kind width height <<<"$entry"
  image=$images/$name.pbm
  [ -s "$image" ] || "$generator" "$kind" "$width" "$height" >"$image"
  report "encode $name" "$encoder" "$image" $((width * height))
done
for name in noise-20000 text-20000; do
  stream=$images/$name.bg
  [ -s "$stream" ] || "$encoder" <"$images/$name.pbm" >"$stream"
  report "decode $name" "$decoder" "$stream" $((20000 * 20000))
done
