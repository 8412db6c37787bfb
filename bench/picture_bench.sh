#!/usr/bin/env bash
# img2bitgraph's speed, memory and quality, on pictures made by
# bench/make_pictures (libvips) in BUILD/bench-pictures, never committed:
#
#   - a photo-like 4000 x 3000 JPEG to 768 x 1024: img2bitgraph against
#     img2sixel -w 768 (Debian: libsixel-bin) and chafa (Debian: chafa), each
#     pair of commands in turns, A B A B ..., by bench/paired_runs; and a
#     batch of 8 such files in one call, against one file alone;
#   - peak memory for that JPEG and for a 12000 x 12000 PNG;
#   - quality on photos: the low-pass error (both blurred by a Gaussian of
#     1.5 pixels, compared in linear light; bench/picture_quality) of
#     img2bitgraph true to the light (--gamma 1), by each method, and of the
#     ImageMagick recipe of doc/recipes.md (Debian: imagemagick). The photos
#     are those that scikit-image ships as its sample data, taken from its Debian
#     package (python3-skimage, downloaded with apt-get download and
#     unpacked here, not installed); PHOTOS names a folder of others instead.
#
#   bench/picture_bench.sh [BUILD] [RUNS]
set -euo pipefail
build=${1:-build}
runs=${2:-11}
img2bitgraph=$(realpath "$build/img2bitgraph")
paired=$build/bench/paired_runs
maker=$build/bench/make_pictures
quality=$build/bench/picture_quality
for tool in "$img2bitgraph" "$paired" "$maker" "$quality"; do
  [ -x "$tool" ] || { echo "picture_bench: $tool is missing: build first" >&2; exit 1; }
done
pictures=$build/bench-pictures
mkdir -p "$pictures"
photo=$pictures/photo-4000x3000.jpg
huge=$pictures/plain-12000x12000.png
[ -s "$photo" ] || "$maker" photo 4000 3000 "$photo"
[ -s "$huge" ] || "$maker" plain 12000 12000 "$huge"
for i in 1 2 3 4 5 6 7 8; do
  [ -e "$pictures/batch-$i.jpg" ] || ln -s "$(basename "$photo")" "$pictures/batch-$i.jpg"
done

# paired_runs prints: median A, median B, median B / A, peak KiB A, peak KiB B.
pair() {
  local label=$1
  shift
  read -r a b ratio peak_a peak_b < <("$paired" "$runs" "$@")
  printf '%-44s A %.3f s  B %.3f s  B/A %.2f  peak A %d MiB  B %d MiB\n' "$label" "$a" "$b" \
    "$ratio" $((peak_a / 1024)) $((peak_b / 1024))
}

echo "== speed: $photo to 768 x 1024, $runs pairs each"
pair "img2bitgraph (A) / img2sixel -w 768 (B)" /dev/null "$img2bitgraph" "$photo" -- \
  /dev/null "$(command -v img2sixel)" -w 768 "$photo"
pair "img2bitgraph (A) / chafa (B)" /dev/null "$img2bitgraph" "$photo" -- \
  /dev/null "$(command -v chafa)" "$photo"
pair "one file (A) / a batch of 8 in one call (B)" /dev/null "$img2bitgraph" "$photo" -- \
  /dev/null "$img2bitgraph" "$pictures"/batch-{1..8}.jpg

echo "== peak memory (/usr/bin/time -v)"
for picture in "$photo" "$huge"; do
  /usr/bin/time -v "$img2bitgraph" "$picture" 2>&1 >/dev/null |
    awk -v p="$(basename "$picture")" '/Maximum resident/ { printf "%s: %.0f MiB\n", p, $6 / 1024 }'
done

echo "== quality: low-pass error in linear light (Gaussian of 1.5 pixels)"
photos=${PHOTOS:-}
if [ -z "$photos" ]; then
  photos=$pictures/photos
  if ! [ -s "$photos/astronaut.png" ]; then
    mkdir -p "$photos/deb"
    # apt-get warns that its _apt user cannot write here; root can.
    (cd "$photos/deb" && apt-get download python3-skimage 2>&1 >/dev/null | grep -v unsandboxed >&2 || true)
    dpkg-deb -x "$photos"/deb/python3-skimage_*.deb "$photos/deb/root"
    for name in astronaut.png chelsea.png coffee.png camera.png motorcycle_left.png rocket.jpg; do
      cp "$photos/deb/root/usr/lib/python3/dist-packages/skimage/data/$name" "$photos/"
    done
    rm -rf "$photos/deb"
  fi
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '%-20s %10s %10s %10s %10s %10s %10s\n' photo default atkinson ordered threshold ImageMagick "IM/default"
for path in "$photos"/*; do
  name=$(basename "$path")
  for method in floyd-steinberg atkinson ordered threshold; do
    "$img2bitgraph" --pbm --gamma 1 --dither "$method" "$path" > "$work/$method.pbm"
  done
  convert "$path" -auto-orient -background white -alpha remove -alpha off -resize '768x1024>' \
    -colorspace gray -dither FloydSteinberg -remap pattern:gray50 pbm:- > "$work/im.pbm"
  "$quality" 1.5 "$path" "$work"/{floyd-steinberg,atkinson,ordered,threshold,im}.pbm |
    awk -v n="$name" '{ rms[NR] = $4 } END {
      printf "%-20s %10.4f %10.4f %10.4f %10.4f %10.4f %10.2f\n", n, rms[1], rms[2], rms[3], rms[4], rms[5], rms[5] / rms[1] }'
done
