#include "picture/pnm_raster.h"

#include "run/message.h"

#include <algorithm>

namespace {

bool is_space(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool plain(const pnm_header &header) {
  return header.kind <= '3';
}

// Whether the loader gets other bytes than the input's: a plain image as
// raw, and 16-bit samples scaled to 65535.
bool rewritten(const pnm_header &header) {
  return plain(header) || (header.maxval > 255 && header.maxval < 65535);
}

int bands(const pnm_header &header) {
  return header.kind == '3' || header.kind == '6' ? 3 : 1;
}

// The row, from 1, of the sample numbered index from 0.
std::string row_of(const pnm_raster &r, long long index) {
  long long per_row = static_cast<long long>(r.header.width) * bands(r.header);
  return "row " + std::to_string(index / per_row + 1);
}

bool fail(pnm_raster *r, std::string fault) {
  r->fault = std::move(fault);
  return false;
}

// Refuses the sample numbered r->done when its value is above the largest.
bool check_sample(pnm_raster *r, long long value) {
  if (value <= r->header.maxval)
    return true;
  std::string shown = value > 65535 ? "more than 65535" : std::to_string(value);
  return fail(r, "a sample of " + shown + " in " + row_of(*r, r->done) +
                     ", above its largest sample value " +
                     std::to_string(r->header.maxval));
}

// Hands on a sample as the raw image that the loader reads holds it: 16-bit
// ones scaled to 65535, rounded.
void put_sample(pnm_raster *r, long long value, std::string *out) {
  const long long maxval = r->header.maxval;
  if (maxval > 255) {
    value = (value * 65535 + maxval / 2) / maxval;
    out->push_back(static_cast<char>(value >> 8));
  }
  out->push_back(static_cast<char>(value & 0xFF));
}

// The raster's bytes of a raw image, bytes[0, size): checked only where a
// byte or two could hold a value above the largest, and 16-bit samples
// below 65535 scaled into *out.
bool take_raw(pnm_raster *r, const unsigned char *bytes, std::size_t size,
              std::string *out) {
  const int maxval = r->header.maxval;
  if (r->header.kind == '4' || maxval == 255 || maxval == 65535) {
    r->done += static_cast<long long>(size);
    return true;
  }
  for (std::size_t i = 0; i < size; ++i) {
    if (maxval < 256) {
      if (!check_sample(r, bytes[i]))
        return false;
      ++r->done;
    } else if (r->done % 2 == 0) {
      r->high = bytes[i];
      ++r->done;
    } else {
      long long index = r->done / 2;
      long long value = r->high << 8 | bytes[i];
      if (value > maxval) {
        r->done = index;
        return check_sample(r, value);
      }
      put_sample(r, value, out);
      ++r->done;
    }
  }
  return true;
}

// The number ended by the byte after it.
bool end_number(pnm_raster *r, std::string *out) {
  r->in_number = false;
  if (!check_sample(r, r->value))
    return false;
  put_sample(r, r->value, out);
  ++r->done;
  r->value = 0;
  return true;
}

// The raster's bytes of a plain image, bytes[0, size).
bool take_plain(pnm_raster *r, const unsigned char *bytes, std::size_t size,
                std::string *out) {
  const bool bitmap = r->header.kind == '1';
  for (std::size_t i = 0; i < size && !pnm_raster_whole(*r); ++i) {
    unsigned char c = bytes[i];
    if (r->in_comment) {
      r->in_comment = c != '\n';
    } else if (bitmap && (c == '0' || c == '1')) {
      // 1 is black.
      put_sample(r, c == '0' ? 255 : 0, out);
      ++r->done;
    } else if (!bitmap && c >= '0' && c <= '9') {
      r->in_number = true;
      r->value = std::min(r->value * 10 + (c - '0'), 65536LL);
    } else if (is_space(c) || c == '#') {
      if (r->in_number && !end_number(r, out))
        return false;
      r->in_comment = c == '#';
    } else {
      char shown[32];
      describe_byte(c, shown, sizeof shown);
      return fail(r,
                  shown + (" in " + row_of(*r, r->done)) +
                      (bitmap ? ", not a pixel (0 or 1)" : ", not a digit of a sample"));
    }
  }
  return true;
}

} // namespace

void pnm_raster_start(pnm_raster *r, const pnm_header &header) {
  *r = pnm_raster();
  r->header = header;
  long long pixels = static_cast<long long>(header.width) * header.height;
  if (header.kind == '4')
    r->samples = (header.width + 7LL) / 8 * header.height;
  else
    r->samples = pixels * bands(header) * (!plain(header) && header.maxval > 255 ? 2 : 1);
}

int pnm_loaded_maxval(const pnm_header &header) {
  if (header.kind == '1' || header.kind == '4')
    return 255;
  return header.maxval > 255 ? 65535 : header.maxval;
}

bool pnm_raster_take(pnm_raster *r, const unsigned char *bytes, std::size_t size,
                     std::string *out) {
  const pnm_header &h = r->header;
  // The header is always written here, without the input's comments, so
  // that the loader reads the sides and the largest value checked, however
  // it would have read the comments.
  if (r->taken == 0) {
    char kind = h.kind == '4' ? '4' : bands(h) == 3 ? '6' : '5';
    *out += std::string("P") + kind + "\n" + std::to_string(h.width) + " " +
            std::to_string(h.height) + "\n";
    if (kind != '4')
      *out += std::to_string(pnm_loaded_maxval(h)) + "\n";
  }
  long long header_left = std::max(0LL, static_cast<long long>(h.raster) - r->taken);
  std::size_t skip = static_cast<std::size_t>(std::min<long long>(header_left, size));
  r->taken += static_cast<long long>(size);
  if (plain(h))
    return take_plain(r, bytes + skip, size - skip, out);
  if (!rewritten(h))
    out->append(reinterpret_cast<const char *>(bytes + skip), size - skip);
  // What follows the raster goes on unchecked.
  long long raster_left = r->samples - r->done;
  std::size_t raster =
      static_cast<std::size_t>(std::min<long long>(raster_left, size - skip));
  if (!take_raw(r, bytes + skip, raster, out))
    return false;
  if (rewritten(h))
    out->append(reinterpret_cast<const char *>(bytes + skip + raster),
                size - skip - raster);
  return true;
}

bool pnm_raster_end(pnm_raster *r, std::string *out) {
  if (r->in_number && !end_number(r, out))
    return false;
  // Said here, and not left to the loader, which does not always say it.
  if (r->done < r->samples)
    return fail(r, "cut short");
  return true;
}

bool pnm_raster_whole(const pnm_raster &r) {
  return plain(r.header) && r.done == r.samples;
}
