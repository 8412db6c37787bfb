#include "picture/resample.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>

namespace {

constexpr double lobes = 3;

double lanczos(double x) {
  if (x == 0)
    return 1;
  if (std::fabs(x) >= lobes)
    return 0;
  double px = std::numbers::pi * x;
  return lobes * std::sin(px) * std::sin(px / lobes) / (px * px);
}

resample_axis make_axis(int in, int out) {
  resample_axis a;
  a.box = std::max(1, in / (2 * out));
  a.boxed = (in + a.box - 1) / a.box;
  // Boxed pixels per output pixel; the filter widens by it when shrinking.
  double step = static_cast<double>(in) / a.box / out;
  double width = std::max(1.0, step);
  double support = lobes * width;
  // Taps in fours where the row is wide enough, for filtered's four sums.
  a.taps = static_cast<int>(2 * support) + 2;
  a.taps = std::min(a.boxed, (a.taps + 3) / 4 * 4);
  a.first.resize(static_cast<std::size_t>(out));
  a.weights.assign(static_cast<std::size_t>(out) * a.taps, 0.0f);
  std::vector<double> w(static_cast<std::size_t>(a.taps));
  for (int x = 0; x < out; ++x) {
    double centre = (x + 0.5) * step - 0.5;
    int low = static_cast<int>(std::ceil(centre - support));
    int high = static_cast<int>(std::floor(centre + support));
    // Clamped into the row, every tap falls within [first, first + taps).
    int first = std::min(std::max(low, 0), a.boxed - a.taps);
    std::fill(w.begin(), w.end(), 0.0);
    double total = 0;
    for (int i = low; i <= high; ++i) {
      double weight = lanczos((i - centre) / width);
      w[static_cast<std::size_t>(std::clamp(i, 0, a.boxed - 1) - first)] += weight;
      total += weight;
    }
    a.first[static_cast<std::size_t>(x)] = first;
    for (int t = 0; t < a.taps; ++t)
      a.weights[static_cast<std::size_t>(x) * a.taps + t] =
          static_cast<float>(w[static_cast<std::size_t>(t)] / total);
  }
  return a;
}

// in summed by boxes of box pixels and added to sum; the last box may hold
// fewer, whose sum is scaled to a whole box's.
void add_boxes(const float *in, int size, int box, float *sum) {
  int whole = size / box;
  for (int o = 0; o < whole; ++o) {
    const float *p = in + static_cast<std::ptrdiff_t>(o) * box;
    float s = 0;
    for (int i = 0; i < box; ++i)
      s += p[i];
    sum[o] += s;
  }
  int rest = size - whole * box;
  if (rest > 0) {
    float s = 0;
    for (int i = whole * box; i < size; ++i)
      s += in[i];
    sum[whole] += s * static_cast<float>(box) / static_cast<float>(rest);
  }
}

// Output pixel x of axis a from the boxed pixels at in: four sums, which
// the processor adds side by side, when the taps come in fours.
inline float filtered(const resample_axis &a, int x, const float *in) {
  const float *w = a.weights.data() + static_cast<std::size_t>(x) * a.taps;
  const float *p = in + a.first[static_cast<std::size_t>(x)];
  float sum[4] = {0, 0, 0, 0};
  int t = 0;
  for (; t + 4 <= a.taps; t += 4)
    for (int i = 0; i < 4; ++i)
      sum[i] += w[t + i] * p[t + i];
  for (; t < a.taps; ++t)
    sum[0] += w[t] * p[t];
  return (sum[0] + sum[1]) + (sum[2] + sum[3]);
}

} // namespace

void resample_start(resampler *r, int in_width, int in_height, int out_width,
                    int out_height, std::vector<float> *out) {
  r->in_width = in_width;
  r->out_width = out_width;
  r->in_height = in_height;
  r->across = make_axis(in_width, out_width);
  r->down = make_axis(in_height, out_height);
  r->sum.assign(static_cast<std::size_t>(r->across.boxed), 0.0f);
  r->summed = 0;
  r->taken = 0;
  r->window.assign(static_cast<std::size_t>(r->down.taps) * out_width, 0.0f);
  r->boxed_rows = 0;
  r->written = 0;
  r->out = out;
  out->assign(static_cast<std::size_t>(out_width) * out_height, 0.0f);
}

// Writes each output row whose boxed rows are all in the window.
static void write_rows(resampler *r) {
  const resample_axis &down = r->down;
  std::size_t width = static_cast<std::size_t>(r->out_width);
  int height = static_cast<int>(down.first.size());
  for (; r->written < height; ++r->written) {
    std::size_t y = static_cast<std::size_t>(r->written);
    if (down.first[y] + down.taps > r->boxed_rows)
      return;
    float *to = r->out->data() + y * width;
    const float *w = down.weights.data() + y * down.taps;
    for (int t = 0; t < down.taps; ++t) {
      const float *from =
          r->window.data() +
          static_cast<std::size_t>((down.first[y] + t) % down.taps) * width;
      for (std::size_t x = 0; x < width; ++x)
        to[x] += w[t] * from[x];
    }
  }
}

void resample_row(resampler *r, const float *row) {
  // The rows of a box down are summed, each in boxes across, and filtered
  // across once for the whole box.
  add_boxes(row, r->in_width, r->across.box, r->sum.data());
  ++r->taken;
  if (++r->summed == r->down.box || r->taken == r->in_height) {
    float scale = 1.0f / static_cast<float>(r->summed * r->across.box);
    float *to = r->window.data() +
                static_cast<std::size_t>(r->boxed_rows % r->down.taps) * r->out_width;
    for (int x = 0; x < r->out_width; ++x)
      to[x] = filtered(r->across, x, r->sum.data()) * scale;
    std::fill(r->sum.begin(), r->sum.end(), 0.0f);
    r->summed = 0;
    ++r->boxed_rows;
    write_rows(r);
  }
}
