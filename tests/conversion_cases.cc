/*
 * Builds the same list of images, arguments and PBM inputs on each call, because the generator
 * starts from fixed seeds. The order of the draws is part of the result: adding or moving one
 * changes the cases drawn after it, up to the next seeding.
 */
#include "conversion_cases.h"

#include <random>

std::vector<conversion_case> random_conversions() {
  std::vector<conversion_case> cases;
  std::mt19937 random(2024);
  const std::vector<std::vector<std::string>> wide_args = {{}, {"5"}, {"-1", "77"}};
  std::vector<int> widths;
  for (int w = 0; w <= 70; ++w)
    widths.push_back(w);
  for (int w : {127, 128, 129, 255, 256, 257, 1000, 1023, 4099, 8200, 20000})
    widths.push_back(w);
  for (int cols : widths) {
    // Pictures wider than 1000 columns get 0 to 3 rows, the others 0 to 39, so empty pictures
    // occur too.
    int rows = static_cast<int>(random() % (cols > 1000 ? 4 : 40));
    int black = std::vector<int>{0, 3, 50, 97, 100}[random() % 5];
    test_image image = random_image(random, cols, rows, black);
    cases.push_back({image,
                     wide_args[static_cast<std::size_t>(cols) % wide_args.size()],
                     {raw_pbm(image, true), raw_pbm(image, false),
                      plain_pbm(image, static_cast<int>(random() % 4))}});
  }
  // Seeded anew, so that changing the widths above leaves the small cases as they are.
  random.seed(5);
  const std::vector<std::vector<std::string>> small_args = {
      {}, {"9"}, {"3", "4"}, {"-1", "0", "12x"}, {"1", "2", "3", "4"}};
  for (int trial = 0; trial < 40; ++trial) {
    int cols = static_cast<int>(random() % 100);
    int rows = static_cast<int>(random() % 30);
    test_image image = random_image(random, cols, rows, static_cast<int>(random() % 101));
    cases.push_back({image,
                     small_args[static_cast<std::size_t>(trial) % small_args.size()],
                     {raw_pbm(image, trial % 2 == 1), plain_pbm(image, trial % 4)}});
  }
  return cases;
}
