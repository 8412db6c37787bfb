#include "picture/tone.h"

#include <algorithm>
#include <cmath>

double chosen_gamma(const grey_picture &grey) {
  // Black to the eye: below L* 4.5.
  constexpr float black = 0.005f;
  std::size_t dark = static_cast<std::size_t>(std::count_if(
      grey.light.begin(), grey.light.end(), [](float v) { return v < black; }));
  double share = grey.light.empty() ? 0 : static_cast<double>(dark) / grey.light.size();
  // 1.5 up to half black, 1 from three quarters, straight between.
  return 1.5 - 0.5 * std::clamp((share - 0.5) / 0.25, 0.0, 1.0);
}

void apply_gamma(grey_picture *grey, double gamma) {
  if (gamma == 1)
    return;
  const float power = static_cast<float>(1 / gamma);
  for (float &v : grey->light)
    v = v > 0.0f ? (v < 1.0f ? std::pow(v, power) : 1.0f) : 0.0f;
}
