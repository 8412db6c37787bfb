#!/usr/bin/env bash
# Times the whole program on the benchmark images: the median of several
# runs, the throughput and the peak resident memory. The images are made on
# demand in BUILD/bench-images (default build/), never committed.
#
#   bench/run_bench.sh [BUILD] [RUNS]
set -euo pipefail
build=${1:-build}
runs=${2:-15}
program=$build/pbm2bitgraph
generator=$build/bench/make_bench_image
images=$build/bench-images
for tool in "$program" "$generator"; do
  [ -x "$tool" ] || { echo "run_bench: $tool is missing: build first" >&2; exit 1; }
done
mkdir -p "$images"

# name  kind  width  height
set_list=(
  "noise-20000 noise 20000 20000"
  "text-20000 text 20000 20000"
  "plain-8000 plain 8000 8000"
)

printf '%-12s %10s %12s %12s %10s\n' image median Mpixel/s "input MB/s" "peak RSS"
for entry in "${set_list[@]}"; do
  read -r name kind width height <<<"$entry"
  image=$images/$name.pbm
  [ -s "$image" ] || "$generator" "$kind" "$width" "$height" >"$image"
  bytes=$(stat -c %s "$image")
  pixels=$((width * height))

  times=()
  if command -v hyperfine >/dev/null; then
    json=$(mktemp)
    hyperfine --style none --warmup 2 --runs "$runs" --export-json "$json" \
      "$program < $image > /dev/null" >/dev/null 2>&1
    median=$(sed -n "s/.*\"median\": *\([0-9.e-]*\).*/\1/p" "$json" | head -n 1)
    rm -f "$json"
  else
    for _ in $(seq "$runs"); do
      times+=("$( { /usr/bin/time -f %e "$program" <"$image" >/dev/null; } 2>&1)")
    done
    median=$(printf '%s\n' "${times[@]}" | sort -g | sed -n "$(((runs + 1) / 2))p")
  fi
  rss=$( { /usr/bin/time -f %M "$program" <"$image" >/dev/null; } 2>&1)
  awk -v n="$name" -v t="$median" -v p="$pixels" -v b="$bytes" -v r="$rss" 'BEGIN {
    printf "%-12s %8.3f s %12.0f %12.0f %7.1f MiB\n", n, t, p / t / 1e6, b / t / 1e6, r / 1024 }'
done
