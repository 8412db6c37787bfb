#!/usr/bin/env bash
# img2bitgraph on many pictures it did not choose: other projects' test
# pictures (valid, odd and broken ones), taken from Debian packages, and
# hostile files made here (cut short, bit-flipped, decompression bombs and
# tiled TIFFs, huge metadata, odd kinds of file and names with 8-bit
# control bytes, PNM images of every largest sample value, colour profiles
# named for what they are not). Each file gets its own run, output to
# /dev/null, bounded by `timeout 10`, with its time and peak memory; each
# run is classed as
#
#   converted  exit 0, nothing on stderr;
#   refused    exit 1, exactly one stderr line starting "img2bitgraph: ";
#   crash      any other end: a signal, another status, no message, more
#              than one line or a line without the prefix;
#   no end     still running after 10 s.
#
# The summary counts them by source and by kind, names the slowest run and
# the largest peak memory, lists every crash and no-end case and the most
# common messages. Then the made pictures that must come out right or be
# refused get their white share or their message, and two batches (the
# seed pictures to 400 files, and 8 pictures at the pixel limit) their
# peak memory beside that of their largest picture alone. The exit status is 0 when there is no crash and no
# no-end case, 1 otherwise.
#
#   bench/picture_corpus.sh [--quick] [IMG2BITGRAPH] [WORK_DIR]
#
# IMG2BITGRAPH is build/img2bitgraph by default, WORK_DIR
# build/picture-corpus. The packages are downloaded with `apt-get download`
# into WORK_DIR/debs and unpacked with `dpkg -x` into WORK_DIR/packages,
# never installed, and not fetched again once unpacked; the package lists
# must be current (`apt-get update`). --quick runs the made files alone and
# downloads nothing; their seed pictures then come from packages already
# unpacked in WORK_DIR, or else are made here. Needs bash, coreutils and
# python3 (its standard library alone).
set -euo pipefail
export LC_ALL=C

usage() {
  sed -n '2,/^set -euo/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//'
}

quick=false
positional=()
for arg in "$@"; do
  case $arg in
  --quick) quick=true ;;
  -h | --help)
    usage
    exit 0
    ;;
  -*)
    echo "picture_corpus: unknown option $arg (see --help)" >&2
    exit 2
    ;;
  *) positional+=("$arg") ;;
  esac
done
program=${positional[0]:-build/img2bitgraph}
work=${positional[1]:-build/picture-corpus}
[ -x "$program" ] || {
  echo "picture_corpus: $program is not a program: build img2bitgraph first" >&2
  exit 1
}
program=$(realpath "$program")
mkdir -p "$work"
work=$(realpath "$work")
seconds=10

# The packages, each with the folder inside it that holds its pictures.
packages=(
  "gdk-pixbuf-tests usr/libexec/installed-tests/gdk-pixbuf"   # GDK Pixbuf's tests: GIF suite, fail/ and randomly-modified/ files of many formats
  "librsvg2-tests usr/libexec/installed-tests/RSVG/fixtures"  # librsvg's tests: SVG reference renderings (PNG), crash and error cases
  "libsdl2-image-tests usr/libexec/installed-tests/SDL2_image" # SDL_image's tests: one sample of each format, AVIF, JPEG XL and QOI among them
  "libjxl-testdata usr/share/libjxl-testdata"                  # JPEG XL's test data: JPEG XL files, fuzzer cases, PNG, JPEG, GIF and PNM pictures
  "golang-golang-x-image-dev usr/share/gocode/src/golang.org/x/image" # Go's extra image packages: WebP (lossy, lossless), TIFF and BMP test files
  "golang-1.19-src usr/share/go-1.19/src/image"                # Go's image packages: PNG suite, invalid PNG, GIF and JPEG (progressive, truncated)
  "librust-jpeg-decoder-dev usr/share/cargo/registry"          # Rust's JPEG decoder: a few JPEG test pictures
  "librust-tiff-dev usr/share/cargo/registry"                  # Rust's TIFF library: a few TIFF test pictures
)

packages_dir=$work/packages
hostile=$work/made
runs=$work/runs
manifest=$work/manifest
results=$work/results
mkdir -p "$packages_dir"

# Downloads and unpacks each package not unpacked yet.
fetch_packages() {
  local entry name folder deb
  mkdir -p "$work/debs"
  for entry in "${packages[@]}"; do
    read -r name folder <<<"$entry"
    [ -e "$packages_dir/$name/.unpacked" ] && continue
    deb=$(compgen -G "$work/debs/${name}_*.deb" | head -n 1 || true)
    if [ -z "$deb" ]; then
      echo "picture_corpus: downloading $name" >&2
      if ! (cd "$work/debs" && apt-get download "$name" >&2); then
        echo "picture_corpus: apt-get download $name failed: are the package lists current? (run apt-get update as root)" >&2
        exit 1
      fi
      deb=$(compgen -G "$work/debs/${name}_*.deb" | head -n 1)
    fi
    rm -rf "${packages_dir:?}/$name"
    mkdir -p "$packages_dir/$name"
    dpkg -x "$deb" "$packages_dir/$name"
    [ -d "$packages_dir/$name/$folder" ] || {
      echo "picture_corpus: $name has no $folder: another release of it?" >&2
      exit 1
    }
    touch "$packages_dir/$name/.unpacked"
  done
}

# Appends SOURCE and each path after it to the manifest, NUL-separated.
add() {
  local source=$1 path
  shift
  for path in "$@"; do
    printf '%s\0%s\0' "$source" "$path" >>"$manifest"
  done
}

# The package's pictures: files named as pictures, and the JPEG XL fuzzer's
# cases, which have no extension. librsvg's 976 Adwaita icons are left out:
# more of the same SVG and PNG, at a minute and a half of runs.
list_package() {
  local name=$1 folder=$2
  find "$packages_dir/$name/$folder" -type f -not -path '*/reftests/adwaita/*' \( \
    -iname '*.png' -o -iname '*.gif' -o -iname '*.jpg' -o -iname '*.jpeg' -o \
    -iname '*.tif' -o -iname '*.tiff' -o -iname '*.webp' -o -iname '*.jxl' -o \
    -iname '*.svg' -o -iname '*.svgz' -o -iname '*.avif' -o -iname '*.heic' -o \
    -iname '*.heif' -o -iname '*.bmp' -o -iname '*.ico' -o -iname '*.cur' -o \
    -iname '*.icns' -o -iname '*.pbm' -o -iname '*.pgm' -o -iname '*.ppm' -o \
    -iname '*.pnm' -o -iname '*.pam' -o -iname '*.pfm' -o -iname '*.xpm' -o \
    -iname '*.xbm' -o -iname '*.qoi' -o -iname '*.tga' -o -iname '*.qtif' -o \
    -iname '*.pcx' -o -iname '*.xcf' -o -name 'clusterfuzz-testcase-*' \) -print0 |
    sort -z
}

# Seeds of the cut and flipped files: a picture of each format from the
# packages (package, then the path inside it). Those not unpacked are
# replaced by pictures made by the helper.
seed_paths=(
  "golang-1.19-src usr/share/go-1.19/src/image/testdata/video-001.png"
  "golang-1.19-src usr/share/go-1.19/src/image/png/testdata/gray-gradient.interlaced.png"
  "golang-1.19-src usr/share/go-1.19/src/image/testdata/video-001.gif"
  "golang-1.19-src usr/share/go-1.19/src/image/testdata/video-001.jpeg"
  "golang-1.19-src usr/share/go-1.19/src/image/testdata/video-001.progressive.jpeg"
  "golang-golang-x-image-dev usr/share/gocode/src/golang.org/x/image/testdata/video-001.tiff"
  "golang-golang-x-image-dev usr/share/gocode/src/golang.org/x/image/testdata/yellow_rose.lossy.webp"
  "golang-golang-x-image-dev usr/share/gocode/src/golang.org/x/image/testdata/yellow_rose.lossless.webp"
  "libsdl2-image-tests usr/libexec/installed-tests/SDL2_image/sample.avif"
  "libsdl2-image-tests usr/libexec/installed-tests/SDL2_image/svg.svg"
  "libsdl2-image-tests usr/libexec/installed-tests/SDL2_image/sample.pnm"
)

# Makes the cut, flipped and bomb files (python3, its standard library
# alone): made-dir, then the seed pictures.
make_files() {
  python3 - "$@" <<'PY'
import os, random, struct, sys, zlib

out = sys.argv[1]
seeds = sys.argv[2:]

def write(folder, name, data):
    os.makedirs(os.path.join(out, folder), exist_ok=True)
    with open(os.path.join(out, folder, name), "wb") as f:
        f.write(data)

# PNG: chunks with their CRC.
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

def png(width, height, depth, colour, idat, extra=b""):
    ihdr = struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + extra + chunk(b"IDAT", idat) + chunk(b"IEND", b"")

def zeros_compressed(count, block=1 << 20):
    packer = zlib.compressobj(9)
    parts = []
    zero = bytes(block)
    while count > 0:
        n = min(count, block)
        parts.append(packer.compress(zero[:n]))
        count -= n
    parts.append(packer.flush())
    return b"".join(parts)

# GIF: LZW codes packed from the low bit, code width growing as the
# decoder's table does, in sub-blocks of at most 255 bytes.
class Codes:
    def __init__(self):
        self.bits = 0
        self.count = 0
        self.data = bytearray()
    def put(self, code, width):
        self.bits |= code << self.count
        self.count += width
        while self.count >= 8:
            self.data.append(self.bits & 0xFF)
            self.bits >>= 8
            self.count -= 8
    def blocks(self):
        if self.count:
            self.data.append(self.bits & 0xFF)
        data = bytes(self.data)
        return b"".join(bytes([len(data[i:i + 255])]) + data[i:i + 255]
                        for i in range(0, len(data), 255)) + b"\0"

def lzw(pixels, minimum):
    clear, end = 1 << minimum, (1 << minimum) + 1
    codes = Codes()
    table, width, free = {}, minimum + 1, end + 1
    codes.put(clear, width)
    current = None
    for p in pixels:
        if current is None:
            current = p
            continue
        key = (current, p)
        if key in table:
            current = table[key]
            continue
        codes.put(current, width)
        if free < 4096:
            table[key] = free
            if free == 1 << width and width < 12:
                width += 1
            free += 1
        else:
            codes.put(clear, width)
            table, width, free = {}, minimum + 1, end + 1
        current = p
    if current is not None:
        codes.put(current, width)
    codes.put(end, width)
    return codes.blocks()

def lzw_zeros(count, minimum):
    # The codes lzw() gives for COUNT zero pixels, without a loop per pixel:
    # after a clear, the n-th code stands for n zeros.
    clear, end = 1 << minimum, (1 << minimum) + 1
    codes = Codes()
    width, free, length = minimum + 1, end + 1, 1
    codes.put(clear, width)
    while count > 0:
        n = min(length, count)
        codes.put(0 if n == 1 else end + n - 1, width)
        count -= n
        if count == 0:
            break
        if free < 4096:
            if free == 1 << width and width < 12:
                width += 1
            free += 1
            length += 1
        else:
            codes.put(clear, width)
            width, free, length = minimum + 1, end + 1, 1
    codes.put(end, width)
    return codes.blocks()

def gif(width, height, data, minimum=8):
    palette = bytes(v for i in range(256) for v in (i, i, i))
    return (b"GIF89a" + struct.pack("<HHBBB", width, height, 0xF7, 0, 0) + palette +
            b"," + struct.pack("<HHHHB", 0, 0, width, height, 0) + bytes([minimum]) + data + b";")

# Lossless WebP whose five prefix codes each hold one symbol: every pixel
# then takes no bits, and a few bytes make any size up to 16384 x 16384.
class Bits:
    def __init__(self):
        self.value = 0
        self.count = 0
    def put(self, value, width):
        self.value |= value << self.count
        self.count += width
    def bytes(self):
        return self.value.to_bytes((self.count + 7) // 8 + 4, "little")

def webp_flat(width, height, grey):
    b = Bits()
    b.put(0x2F, 8)
    b.put(width - 1, 14)
    b.put(height - 1, 14)
    b.put(0, 1)   # no alpha
    b.put(0, 3)   # version
    b.put(0, 1)   # no transform
    b.put(0, 1)   # no colour cache
    b.put(0, 1)   # no meta prefix codes
    for symbol in (grey, grey, grey, 255, 0):  # green, red, blue, alpha, distance
        b.put(1, 1)  # simple code
        b.put(0, 1)  # one symbol
        b.put(1, 1)  # of 8 bits
        b.put(symbol, 8)
    data = b.bytes()
    if len(data) % 2:
        data += b"\0"
    body = b"WEBP" + b"VP8L" + struct.pack("<I", len(data)) + data
    return b"RIFF" + struct.pack("<I", len(body)) + body

# Seeds made here when none was unpacked.
if not seeds:
    made = os.path.join(out, "seeds")
    w, h = 96, 64
    rows = b"".join(b"\0" + bytes((x * 255 // (w - 1)) for x in range(w)) for y in range(h))
    write("seeds", "ramp.png", png(w, h, 8, 0, zlib.compress(rows)))
    pixels = [((x + y) * 255 // (w + h)) for y in range(h) for x in range(w)]
    write("seeds", "ramp.gif", gif(w, h, lzw(pixels, 8)))
    write("seeds", "ramp.pgm", b"P5\n%d %d\n255\n" % (w, h) + bytes(pixels))
    write("seeds", "flat.webp", webp_flat(w, h, 128))
    write("seeds", "circle.svg", b'<svg xmlns="http://www.w3.org/2000/svg" width="96" height="64">'
          b'<circle cx="48" cy="32" r="30" fill="#888"/></svg>\n')
    seeds = [os.path.join(made, n) for n in sorted(os.listdir(made))]

def stem(path):
    base = os.path.basename(path)
    name, dot, ext = base.rpartition(".")
    return (name, ext.lower()) if dot else (base, "")

# Cut short at 27 points: fixed offsets and shares of the size.
for seed in seeds:
    data = open(seed, "rb").read()
    name, ext = stem(seed)
    points = {0, 1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 16, 20, 24, 32, 48, 64, 100, 128, 256, 512, 1024}
    for share in (0.1, 0.25, 0.5, 0.75, 0.9):
        points.add(int(len(data) * share))
    points.add(len(data) - 1)
    for point in sorted(p for p in points if p < len(data)):
        write("cut", "%s-at-%07d.%s" % (name, point, ext), data[:point])
    if ext in ("jpg", "jpeg"):
        write("cut", "%s-half-with-end-marker.%s" % (name, ext), data[:len(data) // 2] + b"\xff\xd9")

# Bit flips, reproducible: 30 files per seed, 1 to 8 flips each, half of
# them within the first 64 bytes, where the headers are.
for index, seed in enumerate(seeds):
    data = open(seed, "rb").read()
    name, ext = stem(seed)
    if not data:
        continue
    chance = random.Random(1000 + index)
    for variant in range(30):
        flipped = bytearray(data)
        for _ in range(chance.randint(1, 8)):
            span = min(len(data), 64) if chance.random() < 0.5 else len(data)
            at = chance.randrange(span)
            flipped[at] ^= 1 << chance.randrange(8)
        write("flip", "%s-flip-%02d.%s" % (name, variant, ext), bytes(flipped))

# Bombs: small files of huge pictures, and huge metadata.
write("bomb", "png-268435456x1-grey1.png", png(268435456, 1, 1, 0, zeros_compressed(1 + 268435456 // 8)))
write("bomb", "png-268435457x1-claimed.png", png(268435457, 1, 1, 0, zlib.compress(bytes(64))))
write("bomb", "png-65535x65535-claimed.png", png(65535, 65535, 8, 0, zlib.compress(bytes(64))))
write("bomb", "png-16384x16384-grey8.png", png(16384, 16384, 8, 0, zeros_compressed(16384 * 16385)))
write("bomb", "png-16384x16384-grey8-data-cut.png", png(16384, 16384, 8, 0, zeros_compressed(16384 * 16385)[:4096]))
ztxt = chunk(b"zTXt", b"Comment\0\0" + zeros_compressed(256 << 20))
write("bomb", "png-1x1-ztxt-256MiB.png", png(1, 1, 8, 0, zlib.compress(b"\0\0"), ztxt))
iccp = chunk(b"iCCP", b"icc\0\0" + zeros_compressed(64 << 20))
write("bomb", "png-1x1-iccp-64MiB.png", png(1, 1, 8, 0, zlib.compress(b"\0\0"), iccp))
write("bomb", "gif-16000x16000-claimed.gif", gif(16000, 16000, lzw_zeros(64, 8)))
write("bomb", "gif-16000x16000-zeros.gif", gif(16000, 16000, lzw_zeros(16000 * 16000, 8)))
write("bomb", "gif-16384x16385-claimed.gif", gif(16384, 16385, lzw_zeros(64, 8)))
write("bomb", "webp-16383x16383-lossless.webp", webp_flat(16383, 16383, 128))
write("bomb", "webp-16384x1-lossless.webp", webp_flat(16384, 1, 128))
write("bomb", "webp-16383x1-lossless.webp", webp_flat(16383, 1, 128))

# A TIFF of 16384 x 16384 grey pixels in one Deflate strip of zeros.
strip = zeros_compressed(16384 * 16384)
entries = [(256, 4, 16384), (257, 4, 16384), (258, 3, 8), (259, 3, 8), (262, 3, 1),
           (273, 4, 0), (277, 3, 1), (278, 4, 16384), (279, 4, len(strip))]
start = 8 + 2 + 12 * len(entries) + 4
ifd = struct.pack("<H", len(entries)) + b"".join(
    struct.pack("<HHI", tag, kind, 1) + (struct.pack("<HH", value, 0) if kind == 3 else struct.pack("<I", start if tag == 273 else value))
    for tag, kind, value in entries) + b"\0\0\0\0"
write("bomb", "tiff-16384x16384-one-deflate-strip.tiff", b"II*\0" + struct.pack("<I", 8) + ifd + strip)
write("bomb", "tiff-16384x16384-strip-cut.tiff", (b"II*\0" + struct.pack("<I", 8) + ifd + strip)[:600])

# Tiled TIFFs: each tile of zeros deflated once and shared by every tile.
def tiff_tiled(width, height, tile_width, tile_height, bits, samples):
    tile = zeros_compressed(tile_width * tile_height * samples * bits // 8)
    tiles = ((width + tile_width - 1) // tile_width) * ((height + tile_height - 1) // tile_height)
    entries = [(256, 4, 1, width), (257, 4, 1, height), (258, 3, 1, bits), (259, 3, 1, 8),
               (262, 3, 1, 2 if samples >= 3 else 1), (277, 3, 1, samples),
               (322, 4, 1, tile_width), (323, 4, 1, tile_height),
               (324, 4, tiles, None), (325, 4, tiles, None)]
    ifd_size = 2 + 12 * len(entries) + 4
    offsets_at = 8 + ifd_size
    counts_at = offsets_at + 4 * tiles
    data_at = counts_at + 4 * tiles
    def field(tag, kind, count, value):
        if tag == 324:
            return struct.pack("<HHII", tag, kind, count, offsets_at if count > 1 else data_at)
        if tag == 325:
            return struct.pack("<HHII", tag, kind, count, counts_at if count > 1 else len(tile))
        packed = struct.pack("<HH", value, 0) if kind == 3 else struct.pack("<I", value)
        return struct.pack("<HHI", tag, kind, count) + packed
    ifd = struct.pack("<H", len(entries)) + b"".join(field(*e) for e in entries) + b"\0\0\0\0"
    arrays = struct.pack("<%dI" % tiles, *([data_at] * tiles)) + struct.pack("<%dI" % tiles, *([len(tile)] * tiles))
    return b"II*\0" + struct.pack("<I", 8) + ifd + (arrays if tiles > 1 else b"") + tile

write("bomb", "tiff-16384x4096-tiles-4096-grey8.tiff", tiff_tiled(16384, 4096, 4096, 4096, 8, 1))
write("bomb", "tiff-16384x4096-tiles-4096-grey16.tiff", tiff_tiled(16384, 4096, 4096, 4096, 16, 1))
write("bomb", "tiff-16384x4096-tiles-4096-rgb8.tiff", tiff_tiled(16384, 4096, 4096, 4096, 8, 3))
write("bomb", "tiff-4096x16384-tiles-4096-rgb16.tiff", tiff_tiled(4096, 16384, 4096, 4096, 16, 3))
write("bomb", "tiff-64x64-one-tile-16384-grey8.tiff", tiff_tiled(64, 64, 16384, 16384, 8, 1))

# PNG metadata of 128 and 256 MiB, stored as it is (an eXIf chunk is never
# compressed): big files on disk.
for mib in (128, 256):
    exif = chunk(b"eXIf", b"MM\0*\0\0\0\x08\0\0" + bytes((mib << 20) - 10))
    write("bomb", "png-1x1-exif-%dMiB.png" % mib, png(1, 1, 8, 0, zlib.compress(b"\0\0"), exif))

# PGM and PPM of every kind of largest sample value, and samples above it:
# a left half black and a right half white, or a ramp across.
def pnm(kind, width, height, maxval, sample, plain=False):
    wide = maxval > 255
    values = [sample(x, y) for y in range(height) for x in range(width) for _ in range(3 if kind in (3, 6) else 1)]
    head = b"P%d\n%d %d\n%d\n" % (kind - 3 if plain else kind, width, height, maxval)
    if plain:
        return head + b"\n".join(b" ".join(b"%d" % v for v in values[i:i + 16]) for i in range(0, len(values), 16)) + b"\n"
    return head + (struct.pack(">%dH" % len(values), *values) if wide else bytes(values))

half = lambda top: (lambda x, y: top if x >= 32 else 0)
ramp = lambda top: (lambda x, y: x * top // 63)
for maxval in (1, 15, 255, 1000, 65535):
    write("wrong", "pgm-half-maxval-%d.pgm" % maxval, pnm(5, 64, 32, maxval, half(maxval)))
    write("wrong", "pgm-ramp-maxval-%d.pgm" % maxval, pnm(5, 64, 32, maxval, ramp(maxval)))
    write("wrong", "pgm-plain-ramp-maxval-%d.pgm" % maxval, pnm(5, 64, 32, maxval, ramp(maxval), plain=True))
    write("wrong", "ppm-half-maxval-%d.ppm" % maxval, pnm(6, 64, 32, maxval, half(maxval)))
write("wrong", "pgm-samples-above-maxval-100.pgm", pnm(5, 64, 32, 100, half(200)))
write("wrong", "pgm-16bit-samples-above-maxval-1000.pgm", pnm(5, 64, 32, 1000, half(2000)))
write("wrong", "pgm-plain-samples-above-maxval-15.pgm", pnm(5, 64, 32, 15, half(16), plain=True))
write("wrong", "pbm-plain-stray-characters.pbm", b"P1\n4 2\n0 1 x 1\n1 0 1 0\n")
write("wrong", "pbm-plain-letters.pbm", b"P1\n4 2\n0 1 0 1\n1 0 1 a\n")
write("wrong", "pgm-width-9-digits.pgm", b"P5\n123456789 1\n255\n\0")
write("wrong", "pgm-width-30-digits.pgm", b"P5\n" + b"9" * 30 + b" 1\n255\n\0")
write("wrong", "pgm-comment-600-bytes.pgm", b"P5\n#" + b"c" * 600 + b"\n64 32\n255\n" + bytes(range(64)) * 32)

# Colour profiles: a version 2 matrix and curve profile with sRGB's
# colorants under D50 and a linear curve, by two descriptions.
def icc_linear(description):
    def s15(v):
        return struct.pack(">i", int(round(v * 65536)))
    def xyz(x, y, z):
        return b"XYZ \0\0\0\0" + s15(x) + s15(y) + s15(z)
    text = description.encode() + b"\0"
    desc = b"desc\0\0\0\0" + struct.pack(">I", len(text)) + text + bytes(4 + 4 + 2 + 1 + 67)
    tags = [(b"desc", desc), (b"wtpt", xyz(0.9642, 1.0, 0.8249)),
            (b"rXYZ", xyz(0.4361, 0.2225, 0.0139)), (b"gXYZ", xyz(0.3851, 0.7169, 0.0971)),
            (b"bXYZ", xyz(0.1431, 0.0606, 0.7141)), (b"rTRC", b"curv\0\0\0\0\0\0\0\0")]
    tags += [(b"gTRC", None), (b"bTRC", None)]  # the red curve's data, shared
    table_size = 4 + 12 * len(tags)
    at = 128 + table_size
    table, data, placed = b"", b"", {}
    for sig, body in tags:
        if body is None:
            offset, size = placed[b"rTRC"]
        else:
            while len(data) % 4:
                data += b"\0"
            offset, size = at + len(data), len(body)
            placed[sig] = (offset, size)
            data += body
        table += sig + struct.pack(">II", offset, size)
    size = 128 + table_size + len(data)
    header = (struct.pack(">I", size) + b"\0\0\0\0" + b"\x02\x10\0\0" + b"mntrRGB XYZ " + bytes(12) +
              b"acsp" + bytes(24) + struct.pack(">I", 0) + s15(0.9642) + s15(1.0) + s15(0.8249) + bytes(48))
    return header + struct.pack(">I", len(tags)) + table + data

rows = b"".join(b"\0" + b"".join(bytes((v, v, v)) for v in (x * 255 // 63 for x in range(64))) for y in range(32))
for name, description in (("named-srgb", "Linear sRGB"), ("renamed", "Linear RGB")):
    iccp = chunk(b"iCCP", b"linear\0\0" + zlib.compress(icc_linear(description)))
    write("wrong", "png-linear-profile-%s.png" % name, png(64, 32, 8, 2, zlib.compress(rows), iccp))
    for seed in seeds:
        data = open(seed, "rb").read()
        if stem(seed)[1] in ("jpg", "jpeg") and data.startswith(b"\xff\xd8"):
            profile = icc_linear(description)
            app2 = b"ICC_PROFILE\0\x01\x01" + profile
            write("wrong", "jpeg-linear-profile-%s.jpg" % name,
                  b"\xff\xd8\xff\xe2" + struct.pack(">H", len(app2) + 2) + app2 + data[2:])
            break

# SVG: a huge canvas, nested entities, nested uses.
write("bomb", "svg-1000000x1000000.svg", b'<svg xmlns="http://www.w3.org/2000/svg" width="1000000" height="1000000">'
      b'<rect width="100%" height="100%" fill="#777"/></svg>\n')
write("bomb", "svg-16384x16384.svg", b'<svg xmlns="http://www.w3.org/2000/svg" width="16384" height="16384">'
      b'<rect width="100%" height="100%" fill="#777"/></svg>\n')
entities = "".join('<!ENTITY e%d "&e%d;&e%d;&e%d;&e%d;&e%d;&e%d;&e%d;&e%d;&e%d;&e%d;">' % ((i,) + (i - 1,) * 10)
                   for i in range(1, 10))
write("bomb", "svg-entities.svg", ('<?xml version="1.0"?><!DOCTYPE svg [<!ENTITY e0 "lol">%s]>'
      '<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100"><text y="20">&e9;</text></svg>\n'
      % entities).encode())
uses = "".join('<g id="g%d"><use href="#g%d"/><use href="#g%d"/><use href="#g%d"/><use href="#g%d"/></g>' % (i, i - 1, i - 1, i - 1, i - 1)
               for i in range(1, 16))
write("bomb", "svg-nested-use.svg", ('<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100"><defs>'
      '<rect id="g0" width="1" height="1"/>%s</defs><use href="#g15"/></svg>\n' % uses).encode())

# Seeds' headers claiming other sizes: JPEG frames and AVIF (ispe) boxes.
for seed in seeds:
    data = open(seed, "rb").read()
    name, ext = stem(seed)
    if ext in ("jpg", "jpeg"):
        for marker in (b"\xff\xc0", b"\xff\xc2"):
            at = data.find(marker)
            if at > 0:
                for w, h in ((65500, 65500), (16384, 16384), (0, 1)):
                    patched = data[:at + 5] + struct.pack(">HH", h, w) + data[at + 9:]
                    write("bomb", "%s-frame-%dx%d.%s" % (name, w, h, ext), patched)
                break
    if ext == "avif":
        at = data.find(b"ispe")
        if at > 0:
            for w, h in ((65535, 65535), (16384, 16384), (0, 0)):
                patched = data[:at + 8] + struct.pack(">II", w, h) + data[at + 16:]
                write("bomb", "%s-ispe-%dx%d.%s" % (name, w, h, ext), patched)
PY
}

# The odd files: names, kinds of file and sizes no picture has.
make_odd() {
  local odd=$hostile/odd seed=$1
  mkdir -p "$odd"
  : >"$odd/empty.png"
  head -c 1000 /dev/zero >"$odd/zeros-1000.png"
  mkdir -p "$odd/a-folder.png"
  mkfifo "$odd/endless-zeros-fifo.png"
  truncate -s 2G "$odd/sparse-zeros-2GiB.png"
  cp "$seed" "$odd/$(printf 'control-\001\033[31m-\r-\n-\t.png')"
  cp "$seed" "$odd/$(printf '%0251d' 0).png"
  cp "$seed" "$odd/$(printf 'csi-8-bit-\x9b31m-red.png')"
  cp "$seed" "$odd/$(printf 'c1-encoded-\xc2\x9b31m-red.png')"
  cp "$seed" "$odd/$(printf '\x01\x02\x1b\x7f\x9b')"
  printf '<svg xmlns="http://www.w3.org/2000/svg"/>' >"$odd/svg-no-size.svg"
  printf '\x89PNG\r\n\x1a\n' >"$odd/png-signature-only.png"
  printf 'GIF89a' >"$odd/gif-signature-only.gif"
  printf '\xff\xd8\xff' >"$odd/jpeg-signature-only.jpg"
  printf 'RIFF\x04\x00\x00\x00WEBP' >"$odd/webp-riff-only.webp"
  printf '\x00\x00\x00\x18ftypavif\x00\x00\x00\x00avifmif1' >"$odd/avif-ftyp-only.avif"
  printf '\x00\x00\x00\x18ftypheic\x00\x00\x00\x00heicmif1' >"$odd/heic-ftyp-only.heic"
  printf 'II*\x00\x08\x00\x00\x00' >"$odd/tiff-header-only.tif"
  printf 'P4\n1000000 1000000\n' >"$odd/pbm-header-only.pbm"
  printf 'P5\n0 0\n255\n' >"$odd/pgm-zero-size.pgm"
  ln -sf /nonexistent/picture.png "$odd/dangling-link.png"
  ln -sfn link-loop-b.png "$odd/link-loop-a.png"
  ln -sfn link-loop-a.png "$odd/link-loop-b.png"
  printf 'unreadable' >"$odd/unreadable.png"
  chmod 000 "$odd/unreadable.png"
}

rm -rf "$hostile" "$runs"
rm -f "$manifest" "$results"
mkdir -p "$hostile" "$runs"
: >"$manifest"

if ! $quick; then
  fetch_packages
  for entry in "${packages[@]}"; do
    read -r name folder <<<"$entry"
    mapfile -d '' files < <(list_package "$name" "$folder")
    add "$name" "${files[@]}"
  done
fi

seeds=()
for entry in "${seed_paths[@]}"; do
  read -r name path <<<"$entry"
  [ -f "$packages_dir/$name/$path" ] && seeds+=("$packages_dir/$name/$path")
done
echo "picture_corpus: making the hostile files from ${#seeds[@]} seed pictures" >&2
make_files "$hostile" "${seeds[@]}"
[ ${#seeds[@]} -gt 0 ] || seeds=("$hostile"/seeds/*)
odd_seed=${seeds[0]}
for seed in "${seeds[@]}"; do
  if [[ $seed == *.png ]]; then
    odd_seed=$seed
    break
  fi
done
make_odd "$odd_seed"
for kind in cut flip bomb wrong; do
  mapfile -d '' files < <(find "$hostile/$kind" -type f -print0 | sort -z)
  add "$kind" "${files[@]}"
done
mapfile -d '' files < <(find "$hostile/odd" -mindepth 1 -maxdepth 1 -print0 | sort -z)
add odd "${files[@]}" /dev/zero "$hostile/odd/missing.png" \
  "$hostile/odd/$(printf '%0300d' 0).png" "$hostile/odd/empty.png/inside.png"

# Peak memory: GNU time where it is, else a python3 wrapper reading the
# children's peak resident size. Either ends with the status of what it
# ran, 128 + the signal for one killed by a signal.
timer=$(type -P time || true)
if [ -n "$timer" ] && [ -z "${PICTURE_CORPUS_PYTHON_TIMER:-}" ] &&
  "$timer" -f %M -o /dev/null true 2>/dev/null; then
  measure() {
    local memory=$1
    shift
    "$timer" -f %M -o "$memory" "$@"
  }
else
  measure() {
    python3 -c '
import resource, subprocess, sys
status = subprocess.call(sys.argv[2:])
with open(sys.argv[1], "w") as f:
    print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss, file=f)
sys.exit(128 - status if status < 0 else status)' "$@"
  }
fi

writer=
stop_writer() {
  if [ -n "$writer" ]; then
    kill "$writer" 2>/dev/null || true
    wait "$writer" 2>/dev/null || true
    writer=
  fi
}
trap stop_writer EXIT

mapfile -d '' entries <"$manifest"
total=$((${#entries[@]} / 2))
echo "picture_corpus: $total runs of $program, $seconds s each at most" >&2
: >"$results"
for ((i = 0; i < total; i++)); do
  path=${entries[2 * i + 1]}
  # A FIFO gets zeros for as long as it is read.
  if [ -p "$path" ]; then
    cat /dev/zero >"$path" 2>/dev/null &
    writer=$!
  fi
  start=$EPOCHREALTIME
  status=0
  measure "$runs/$i.memory" timeout -k 2 "$seconds" "$program" "$path" \
    </dev/null >/dev/null 2>"$runs/$i.err" || status=$?
  end=$EPOCHREALTIME
  stop_writer
  memory=$(tail -n 1 "$runs/$i.memory" 2>/dev/null || echo 0)
  printf '%d %d %s %s %s\n' "$i" "$status" "$start" "$end" "${memory:-0}" >>"$results"
  if (((i + 1) % 100 == 0)); then
    echo "picture_corpus: $((i + 1)) of $total" >&2
  fi
done
chmod 600 "$hostile/odd/unreadable.png" 2>/dev/null || true

# The pictures that came out wrong with no word: the white share of each
# one converted, beside what was said of the others.
echo "== pictures that must be right or refused: white share, or the message"
for path in "$hostile"/wrong/*; do
  if err=$("$program" --pbm "$path" 2>&1 >"$runs/wrong.pbm"); then
    share=$(python3 -c '
import sys
data = open(sys.argv[1], "rb").read()
fields = data.split(maxsplit=3)
width, height = int(fields[1]), int(fields[2])
raster = fields[3][: (width + 7) // 8 * height]
black = sum(bin(b).count("1") for b in raster)
print("%.1f%% white" % (100 - 100.0 * black / (width * height)))' "$runs/wrong.pbm")
  else
    share=${err#"img2bitgraph: $path: "}
  fi
  printf '  %-44s %s\n' "$(basename "$path")" "$share"
done

# Batches: one run of many pictures, whose peak memory is held against that
# of the largest of them alone.
batch() {
  local title=$1 files=("${@:2}") alone=0 peak status=0 path kib
  for path in $(printf '%s\n' "${files[@]}" | sort -u); do
    measure "$runs/alone.memory" "$program" "$path" >/dev/null 2>&1 </dev/null || true
    kib=$(tail -n 1 "$runs/alone.memory")
    ((kib > alone)) && alone=$kib
  done
  local start=$EPOCHREALTIME
  measure "$runs/batch.memory" timeout -k 2 $((seconds * ${#files[@]})) "$program" "${files[@]}" \
    </dev/null >/dev/null 2>"$runs/batch.err" || status=$?
  peak=$(tail -n 1 "$runs/batch.memory")
  awk -v t="$title" -v s="$status" -v a="$start" -v b="$EPOCHREALTIME" -v p="$peak" -v o="$alone" \
    'BEGIN { printf "  %-44s status %d, %.1f s, peak %.1f MiB, the largest alone %.1f MiB\n", t, s, b - a, p / 1024, o / 1024 }'
}
echo "== batches"
mapfile -t photos < <(printf '%s\n' "${seeds[@]}" | grep -iE '\.(png|jpe?g|gif|webp|tiff?)$')
long=()
while ((${#long[@]} < 400)); do long+=("${photos[@]}"); done
batch "the seeds, ${#photos[@]} of them to 400 files" "${long[@]:0:400}"
limit=$hostile/bomb/png-16384x16384-grey8.png
batch "8 pictures at the pixel limit" "$limit" "$limit" "$limit" "$limit" "$limit" "$limit" \
  "$limit" "$limit"

python3 - "$manifest" "$results" "$runs" "$work" "$seconds" <<'PY'
import collections, os, sys

manifest, results, runs, work, seconds = sys.argv[1:6]
seconds = float(seconds)
fields = open(manifest, "rb").read().split(b"\0")[:-1]
sources = [fields[i].decode() for i in range(0, len(fields), 2)]
paths = [fields[i] for i in range(1, len(fields), 2)]
prefix = "img2bitgraph: "

def shown(path):
    text = os.fsdecode(path)
    if text.startswith(work + "/"):
        text = text[len(work) + 1:]
    if text.startswith("packages/"):
        parts = text.split("/")
        # packages/NAME/usr/.../file: the package and the last folders.
        text = parts[1] + ":" + "/".join(parts[-3:])
    text = text.encode("utf-8", "surrogateescape").decode("utf-8", "backslashreplace")
    text = "".join(c if c.isprintable() else "\\x%02x" % ord(c) for c in text)
    return text if len(text) <= 90 else text[:60] + "..." + text[-25:]

def kind(path, source):
    if source == "odd":
        return "odd"
    base = os.path.basename(os.fsdecode(path))
    name, dot, ext = base.rpartition(".")
    return ext.lower() if dot and len(ext) <= 5 else "(none)"

runs_seen = []
for line in open(results):
    index, status, start, end, memory = line.split()
    index = int(index)
    status = int(status)
    elapsed = float(end) - float(start)
    kib = int(memory) if memory.isdigit() else 0
    err = open(os.path.join(runs, "%d.err" % index), "rb").read()
    lines = err.decode("utf-8", "backslashreplace").splitlines()
    if status == 124 or (status == 137 and elapsed >= seconds):
        outcome, why = "no end", "still running after %g s" % seconds
    elif status == 0 and not lines:
        outcome, why = "converted", ""
    elif status == 1 and len(lines) == 1 and lines[0].startswith(prefix):
        outcome, why = "refused", ""
    elif status > 128:
        outcome, why = "crash", "killed by signal %d" % (status - 128)
    elif status not in (0, 1):
        outcome, why = "crash", "exit %d" % status
    elif not lines:
        outcome, why = "crash", "exit 1 without a message"
    elif len(lines) > 1:
        outcome, why = "crash", "exit %d with %d stderr lines" % (status, len(lines))
    elif status == 0:
        outcome, why = "crash", "exit 0 with a message"
    else:
        outcome, why = "crash", "a message without the prefix"
    runs_seen.append((index, outcome, why, elapsed, kib, lines))

def problem(index, lines):
    if not lines:
        return "(nothing on stderr)"
    text = lines[0]
    if not text.startswith(prefix):
        return "(no prefix) " + text[:120]
    text = text[len(prefix):]
    name = os.fsdecode(paths[index])
    if text.startswith(name + ": "):
        text = text[len(name) + 2:]
    elif ": " in text:
        text = text.split(": ", 1)[1]
    text = text.replace(name, "FILE").replace(os.path.basename(name), "FILE")
    return text

outcomes = ["converted", "refused", "crash", "no end"]
count = collections.Counter(r[1] for r in runs_seen)
print("== %d runs: %s" % (len(runs_seen), ", ".join("%s %d" % (o, count[o]) for o in outcomes)))

def table(title, key):
    groups = collections.defaultdict(collections.Counter)
    for r in runs_seen:
        groups[key(r[0])][r[1]] += 1
    print("== by %s" % title)
    print("%-28s %6s %9s %8s %6s %7s" % (title, "files", "converted", "refused", "crash", "no end"))
    for name in sorted(groups):
        g = groups[name]
        print("%-28s %6d %9d %8d %6d %7d" % (name, sum(g.values()), g["converted"], g["refused"], g["crash"], g["no end"]))

table("source", lambda i: sources[i])
table("kind", lambda i: kind(paths[i], sources[i]))

print("== slowest runs")
for r in sorted(runs_seen, key=lambda r: -r[3])[:8]:
    print("%7.3f s %7.1f MiB  %-9s %s" % (r[3], r[4] / 1024, r[1], shown(paths[r[0]])))
print("== largest peak memory")
for r in sorted(runs_seen, key=lambda r: -r[4])[:8]:
    print("%7.1f MiB %7.3f s  %-9s %s" % (r[4] / 1024, r[3], r[1], shown(paths[r[0]])))
slow = [r for r in runs_seen if r[3] > 1.0]
big = [r for r in runs_seen if r[4] > 400 * 1024]
print("== over 1 s: %d run(s); over 400 MiB: %d run(s)" % (len(slow), len(big)))
for r in sorted({r[0]: r for r in slow + big}.values(), key=lambda r: r[0]):
    print("  %7.3f s %7.1f MiB  %-9s %s" % (r[3], r[4] / 1024, r[1], shown(paths[r[0]])))

bad = [r for r in runs_seen if r[1] in ("crash", "no end")]
print("== crash and no-end cases: %d" % len(bad))
for r in bad:
    print("  %-7s %-40s %s" % (r[1], r[2], shown(paths[r[0]])))
    for line in r[5][:3]:
        print("          stderr: %s" % line[:160])

messages = collections.Counter(problem(r[0], r[5]) for r in runs_seen if r[1] != "converted")
print("== messages: %d distinct, the most common" % len(messages))
for text, n in messages.most_common(30):
    print("%6d  %s" % (n, text[:150]))
sys.exit(1 if bad else 0)
PY
