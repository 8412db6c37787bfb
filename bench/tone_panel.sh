#!/usr/bin/env bash
# img2bitgraph's tone on a panel of real photos, larger than the screen, a
# third of them dark or low-key and one a star field: for each, how alike
# the dithered picture and the photo look, by the structural similarity
# (SSIM) of their lightness, CIE L*, once both are blurred by a Gaussian of
# 1.5 pixels (bench/picture_quality), for --gamma 1 (true to the light),
# --gamma 1.5 and the default; then each dithering method on the panel and
# on a dark-themed screenshot (bench/make_pictures dark-text), by the same
# measure and by its contrast and structure alone (cs: whether detail such
# as text is kept, whatever the tone around it); the default's texture (the
# dash and column-stripe indices, bench/bitmap_texture.h); and a sheet of
# the panel, photo, --gamma 1 and the default side by side
# (bench/tone_sheet).
#
# The photos are wallpapers from Debian's packages and scikit-image's Hubble
# Deep Field, downloaded with apt-get download and unpacked, not installed,
# into BUILD/bench-pictures/panel, never committed.
#
#   bench/tone_panel.sh [BUILD] [SHEET.png]
set -euo pipefail
build=${1:-build}
sheet=${2:-$build/bench-pictures/tone-panel.png}
img2bitgraph=$build/img2bitgraph
for tool in "$img2bitgraph" "$build/bench/picture_quality" "$build/bench/tone_sheet" \
  "$build/bench/make_pictures"; do
  [ -x "$tool" ] || { echo "tone_panel: $tool is missing: build first" >&2; exit 1; }
done
panel=$build/bench-pictures/panel
mkdir -p "$panel/debs"
# name, package, path in it; "dark" marks a dark or low-key photo.
photos="
mountains    lomiri-wallpapers-16.04 usr/share/backgrounds/aitzgorri_by_Aitzol_Berasategi.jpg
peaks        lomiri-wallpapers-16.04 usr/share/backgrounds/picosdeeuropa_by_Aitzol_Berasategi.jpg
dragonfly    lomiri-wallpapers-16.04 usr/share/backgrounds/Dragonfly_by_Bolly.jpg
dog          lomiri-wallpapers-16.04 usr/share/backgrounds/friends_by_Aitzol_Berasategi.jpg
room         lomiri-wallpapers-16.04 usr/share/backgrounds/Wine_by_Jakkub_Mede.jpg
bark         lomiri-wallpapers-20.04 usr/share/backgrounds/Kleiber_by_Lukas_Baubkus.jpg
dune         mate-backgrounds        usr/share/backgrounds/mate/nature/Dune.jpg
flower       mate-backgrounds        usr/share/backgrounds/mate/nature/Garden.jpg
pier         plasma-workspace-wallpapers usr/share/wallpapers/BytheWater/contents/images/2560x1600.jpg
fog          plasma-workspace-wallpapers usr/share/wallpapers/ColdRipple/contents/images/2560x1600.jpg
leaf         plasma-workspace-wallpapers usr/share/wallpapers/FallenLeaf/contents/images/2560x1600.jpg
dandelions   lomiri-wallpapers-16.04 usr/share/backgrounds/seeding_by_Clements_Engelhardt.jpg dark
storm        mate-backgrounds        usr/share/backgrounds/mate/nature/Storm.jpg dark
dusk-lake    plasma-workspace-wallpapers usr/share/wallpapers/DarkestHour/contents/images/2560x1600.jpg dark
forest       plasma-workspace-wallpapers usr/share/wallpapers/Path/contents/images/2560x1600.jpg dark
moss         plasma-workspace-wallpapers usr/share/wallpapers/OneStandsOut/contents/images/2560x1600.jpg dark
boats        plasma-workspace-wallpapers usr/share/wallpapers/EveningGlow/contents/images/2560x1600.jpg dark
stars        python3-skimage         usr/lib/python3/dist-packages/skimage/data/hubble_deep_field.jpg dark
"
while read -r name package path _; do
  [ -n "$name" ] || continue
  [ -s "$panel/$name.jpg" ] && continue
  if ! ls "$panel"/debs/"$package"_*.deb >/dev/null 2>&1; then
    # apt-get warns that its _apt user cannot write here; root can.
    (cd "$panel/debs" && apt-get download "$package" 2>&1 >/dev/null | grep -v unsandboxed >&2 || true)
  fi
  dpkg-deb --fsys-tarfile "$panel"/debs/"$package"_*.deb | tar -xO "./$path" > "$panel/$name.jpg"
done <<< "$photos"
screenshot=$panel/dark-screenshot.png
[ -s "$screenshot" ] || "$build/bench/make_pictures" dark-text "$screenshot"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The SSIM of L* of each bitmap against photo, one per line.
ssim() {
  local photo=$1
  shift
  "$build/bench/picture_quality" 1.5 "$photo" "$@" 2>/dev/null | awk '{ print $8 }'
}

echo "== tone: SSIM of L* (1 is alike), by --gamma"
printf '%-12s %-5s %8s %8s %8s %10s\n' photo kind "gamma 1" "1.5" default "default-1"
while read -r name _ _ dark; do
  [ -n "$name" ] || continue
  photo=$panel/$name.jpg
  "$img2bitgraph" --pbm --gamma 1 "$photo" > "$work/$name-1.pbm"
  "$img2bitgraph" --pbm --gamma 1.5 "$photo" > "$work/$name-1.5.pbm"
  "$img2bitgraph" --pbm "$photo" > "$work/$name-default.pbm"
  ssim "$photo" "$work/$name"-{1,1.5,default}.pbm | paste -sd ' ' |
    awk -v n="$name" -v k="${dark:-}" '{ printf "%-12s %-5s %8.4f %8.4f %8.4f %+10.4f\n", n, k, $1, $2, $3, $3 - $1 }'
done <<< "$photos" > "$work/tone"
cat "$work/tone"
awk '{ one += $(NF-3); fixed += $(NF-2); auto += $(NF-1); n++
       if ($NF < worst || n == 1) worst = $NF }
     END { printf "%-18s %8.4f %8.4f %8.4f %+10.4f (worst photo %+.4f)\n", "mean", one / n, fixed / n, auto / n, (auto - one) / n, worst }' "$work/tone"

echo "== the dithering methods, default tone: SSIM of L* / its cs"
methods="floyd-steinberg atkinson ordered threshold"
printf '%-16s' picture
for method in $methods; do printf ' %17s' "$method"; done
echo
for photo in "$panel"/*.jpg "$screenshot"; do
  name=$(basename "${photo%.*}")
  for method in $methods; do
    "$img2bitgraph" --pbm --dither "$method" "$photo" > "$work/m-$method.pbm"
  done
  printf '%-16s' "$name"
  "$build/bench/picture_quality" 1.5 "$photo" "$work"/m-{floyd-steinberg,atkinson,ordered,threshold}.pbm 2>/dev/null |
    awk '{ printf " %8.4f / %6.4f", $8, $10 }'
  echo
done

echo "== the default's texture: dash index, touching pairs side by side and one above the other per minority dot, column-stripe index"
printf '%-12s %8s %8s %8s %8s\n' photo dash side above stripe
while read -r name _; do
  [ -n "$name" ] || continue
  "$build/bench/picture_quality" 1.5 "$panel/$name.jpg" "$work/$name-default.pbm" 2>/dev/null |
    awk -v n="$name" '{ printf "%-12s %8.3f %8.4f %8.4f %8.3f\n", n, $12, $14, $16, $18 }'
done <<< "$photos"

sheet_args=()
while read -r name _; do
  [ -n "$name" ] || continue
  sheet_args+=("$panel/$name.jpg" "$work/$name-1.pbm" "$work/$name-default.pbm")
done <<< "$photos"
"$build/bench/tone_sheet" "$sheet" 200 "${sheet_args[@]}" 2>/dev/null
echo "== sheet: $sheet (each row: photo, --gamma 1, default)"
