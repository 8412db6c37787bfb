#!/usr/bin/env bash
# Times the programs on the benchmark images against what they are measured
# by: the baseline converter (bench/baseline.cc) on the same pixels, the
# encoder for the decoder, and cat for a small image. Each pair of commands
# runs in turns, A B A B ..., so that both see the same load; a ratio is the
# median over the pairs of B's time over A's. The images (and their streams)
# are made on demand in BUILD/bench-images (default build/), never committed.
#
#   bench/run_bench.sh [BUILD] [RUNS]
#
# PBM2BITGRAPH and BITGRAPH2PBM, when set, name other builds of the programs
# to time (e.g. those of an earlier commit) with this build's tools.
set -euo pipefail
build=${1:-build}
runs=${2:-11}
encoder=${PBM2BITGRAPH:-$build/pbm2bitgraph}
decoder=${BITGRAPH2PBM:-$build/bitgraph2pbm}
generator=$build/bench/make_bench_image
baseline=$build/bench/baseline
paired=$build/bench/paired_runs
images=$build/bench-images
for tool in "$encoder" "$decoder" "$generator" "$baseline" "$paired"; do
  [ -x "$tool" ] || { echo "run_bench: $tool is missing: build first" >&2; exit 1; }
done
cat=$(command -v cat)
mkdir -p "$images"

# name  kind  width  height
for entry in "noise-20000 noise 20000 20000" "text-20000 text 20000 20000" \
  "noise-4000 noise 4000 4000" "plain-8000 plain 8000 8000" \
  "noise-768x1024 noise 768 1024" "noise-20000x200 noise 20000 200"; do
  read -r name kind width height <<<"$entry"
  [ -s "$images/$name.pbm" ] || "$generator" "$kind" "$width" "$height" >"$images/$name.pbm"
done
# The plain image's pixels in raw form, for the baseline, which reads only
# raw images; and the streams, for the decoder.
[ -s "$images/plain-8000-raw.pbm" ] ||
  "$encoder" <"$images/plain-8000.pbm" | "$decoder" >"$images/plain-8000-raw.pbm"
for name in noise-20000 text-20000; do
  [ -s "$images/$name.bg" ] || "$encoder" <"$images/$name.pbm" >"$images/$name.bg"
done

# The programs must write what the baseline writes.
for name in noise-20000 text-20000 noise-4000 plain-8000-raw; do
  cmp -s <("$encoder" <"$images/$name.pbm") <("$baseline" <"$images/$name.pbm") || {
    echo "run_bench: pbm2bitgraph and the baseline differ on $name" >&2
    exit 1
  }
done
cmp -s <("$encoder" <"$images/plain-8000.pbm") <("$baseline" <"$images/plain-8000-raw.pbm") ||
  { echo "run_bench: the plain and raw forms of plain-8000 give different streams" >&2; exit 1; }

echo "median of $runs paired runs (A B A B ...), output to /dev/null; $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-36s %10s %10s %8s %8s\n' "B against A" "A (s)" "B (s)" "B / A" goal
peak_rss=""
# One row: what, goal, input A, command A, then --, input B, command B.
compare() {
  local what=$1 goal=$2
  shift 2
  local result
  result=$("$paired" "$runs" "$@")
  read -r time_a time_b ratio _ rss_b <<<"$result"
  last_rss_b=$rss_b
  printf '%-36s %10.4f %10.4f %8.3f %8s\n' "$what" "$time_a" "$time_b" "$ratio" "$goal"
}
compare "encode noise 20000 / baseline" "<= 0.40" \
  "$images/noise-20000.pbm" "$baseline" -- "$images/noise-20000.pbm" "$encoder"
peak_rss=$last_rss_b
compare "encode text 20000 / baseline" "<= 0.35" \
  "$images/text-20000.pbm" "$baseline" -- "$images/text-20000.pbm" "$encoder"
compare "encode noise 4000 / baseline" "<= 0.45" \
  "$images/noise-4000.pbm" "$baseline" -- "$images/noise-4000.pbm" "$encoder"
compare "encode plain 8000 / baseline on raw" "<= 1.0" \
  "$images/plain-8000-raw.pbm" "$baseline" -- "$images/plain-8000.pbm" "$encoder"
compare "decode noise 20000 / encode" "<= 1.0" \
  "$images/noise-20000.pbm" "$encoder" -- "$images/noise-20000.bg" "$decoder"
compare "decode text 20000 / encode" "<= 1.0" \
  "$images/text-20000.pbm" "$encoder" -- "$images/text-20000.bg" "$decoder"
compare "encode 768x1024 / cat" "<= 1.10" \
  "$images/noise-768x1024.pbm" "$cat" -- "$images/noise-768x1024.pbm" "$encoder"
read -r _ _ _ _ short_rss <<<"$("$paired" 1 "$images/noise-768x1024.pbm" "$cat" -- \
  "$images/noise-20000x200.pbm" "$encoder")"
awk -v tall="$peak_rss" -v short="$short_rss" 'BEGIN {
  printf "peak RSS of pbm2bitgraph, 20000 wide: %.1f MiB (20000 high), %.1f MiB (200 high); goal < 4 MiB\n",
    tall / 1024, short / 1024 }'
