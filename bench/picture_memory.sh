#!/usr/bin/env bash
# img2bitgraph's peak memory at the pixel limit, per format and kind: for
# each, the largest picture that it takes by default, and one just above,
# which it refuses. Pictures read a strip at a time are limited by
# --max-pixels (16384 x 16384); pictures decoded whole by the bytes that
# decoding them holds (src/picture/read.cc: 320 MiB, at so many bytes per
# pixel), so their largest is the largest square, or square and one column,
# under that. The pictures are made by bench/make_pictures (libvips) in a
# scratch folder, one at a time, and deleted once measured. Prints a
# Markdown table: peak memory is the maximum resident size that
# /usr/bin/time (GNU time) reports, seconds its wall time, output to
# /dev/null.
#
#   bench/picture_memory.sh [BUILD] [KIND]...
#
# KIND: jpeg, jpeg-progressive, png, png-interlaced, tiff, tiff-tiled, ppm,
# gif, webp, webp-lossless, avif, batch (all of them when none is given).
# tiff-tiled: tiles of 4096 x 4096, whose decoding holds three rows of
# tiles and two tiles more, 16384 pixels high: the widest that fits is one
# tile across. batch: the largest picture taken of each kind decoded whole
# (jpeg-progressive, png-interlaced, gif, webp-lossless), each four times,
# in one call.
set -euo pipefail
build=${1:-build}
shift || true
img2bitgraph=$build/img2bitgraph
maker=$build/bench/make_pictures
for tool in "$img2bitgraph" "$maker" /usr/bin/time; do
  [ -x "$tool" ] || { echo "picture_memory: $tool is missing: build first" >&2; exit 1; }
done
scratch=$(mktemp -d "${TMPDIR:-/tmp}/picture_memory.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

budget=$((320 * 1024 * 1024))

# Each kind: its name in the table, and the tenths of a byte that its
# decoding holds per pixel (read.cc's bytes per pixel, plus its bytes per
# sample byte times the 3 bytes of an 8-bit RGB pixel), or 0 when it is read
# a strip at a time, up to 16384 x 16384 (the default --max-pixels). A plain
# lossy WebP is decoded already scaled down, so
# only --max-pixels and WebP's own largest side, 16383, limit it.
declare -A label=(
  [jpeg]="JPEG baseline" [jpeg-progressive]="JPEG progressive" [png]="PNG"
  [png-interlaced]="PNG interlaced" [tiff]="TIFF (strips, deflate)"
  [tiff-tiled]="TIFF (tiles of 4096 x 4096, deflate)" [ppm]="PPM (raw)"
  [gif]="GIF" [webp]="WebP lossy" [webp-lossless]="WebP lossless" [avif]="AVIF"
  [batch]="batch of 16"
)
declare -A tenths=(
  [jpeg]=0 [jpeg-progressive]=60 [png]=0 [png-interlaced]=33 [tiff]=0 [ppm]=0
  [gif]=60 [webp]=0 [webp-lossless]=50 [avif]=75
)
kinds=("$@")
[ ${#kinds[@]} -gt 0 ] ||
  kinds=(jpeg jpeg-progressive png png-interlaced tiff tiff-tiled ppm gif webp webp-lossless
    avif batch)

# Measures img2bitgraph on a KIND picture of WIDTH x HEIGHT and prints its
# row of the table.
measure() {
  local kind=$1 width=$2 height=$3
  local picture=$scratch/picture.$kind outcome status=0 seconds kib
  echo "picture_memory: making $kind $width x $height" >&2
  "$maker" limit "$kind" "$width" "$height" "$picture"
  sync
  /usr/bin/time -f '%e %M' -o "$scratch/time" "$img2bitgraph" "$picture" \
    > /dev/null 2> "$scratch/message" || status=$?
  # GNU time puts "Command exited with non-zero status N" before its figures.
  read -r seconds kib < <(tail -n 1 "$scratch/time")
  if [ "$status" -eq 0 ]; then
    outcome=converted
  else
    # The message without the program's and the file's names.
    outcome="refused: $(sed "s|^img2bitgraph: $picture: ||" "$scratch/message")"
  fi
  rm -f "$picture"
  printf '| %s | %d x %d | %d | %s | %s | %d |\n' "${label[$kind]}" "$width" "$height" \
    $((width * height)) "$outcome" "$seconds" $(((kib + 512) / 1024))
}

# The batch: each kind decoded whole at its largest, four times over, in one
# call; its row gives the pictures' sizes.
measure_batch() {
  local files=() sizes="" status=0 seconds kib kind size
  for kind in jpeg-progressive:7478x7478 png-interlaced:10084x10083 gif:7478x7478 \
    webp-lossless:8192x8192; do
    size=${kind#*:}
    kind=${kind%%:*}
    echo "picture_memory: making $kind $size" >&2
    "$maker" limit "$kind" "${size%x*}" "${size#*x}" "$scratch/batch.$kind"
    sizes="$sizes ${size/x/ x }"
  done
  for _ in 1 2 3 4; do
    files+=("$scratch"/batch.*)
  done
  sync
  /usr/bin/time -f '%e %M' -o "$scratch/time" "$img2bitgraph" "${files[@]}" \
    > /dev/null 2> "$scratch/message" || status=$?
  read -r seconds kib < <(tail -n 1 "$scratch/time")
  rm -f "$scratch"/batch.*
  printf '| %s | %s | | %s | %s | %d |\n' "${label[batch]}" "${sizes# }" \
    "$([ "$status" -eq 0 ] && echo converted || echo failed)" "$seconds" \
    $(((kib + 512) / 1024))
}

echo "| format | size | pixels | outcome | seconds | peak MiB |"
echo "|---|---|---|---|---|---|"
for kind in "${kinds[@]}"; do
  [ -n "${label[$kind]:-}" ] || { echo "picture_memory: unknown kind $kind" >&2; exit 2; }
  if [ "$kind" = batch ]; then
    measure_batch
    continue
  fi
  if [ "$kind" = tiff-tiled ]; then
    measure tiff-tiled 4096 16384
    measure tiff-tiled 4097 16384
    continue
  fi
  if [ "$kind" = webp ]; then
    measure webp 16383 16383
    echo "| ${label[webp]} | none larger: WebP's sides end at 16383 | | | | |"
    continue
  fi
  if [ "${tenths[$kind]}" -eq 0 ]; then
    measure "$kind" 16384 16384
    measure "$kind" 16384 16385
    continue
  fi
  # The most pixels whose decoding fits the budget, and the largest square,
  # or square and a column, of at most that many.
  most=$((budget * 10 / tenths[$kind]))
  side=$(awk -v n="$most" 'BEGIN { printf "%d", sqrt(n) }')
  while [ $((side * side)) -gt "$most" ]; do side=$((side - 1)); done
  while [ $(((side + 1) * (side + 1))) -le "$most" ]; do side=$((side + 1)); done
  if [ $(((side + 1) * side)) -le "$most" ]; then
    measure "$kind" $((side + 1)) "$side"
    measure "$kind" $((side + 1)) $((side + 1))
  else
    measure "$kind" "$side" "$side"
    measure "$kind" $((side + 1)) "$side"
  fi
done
