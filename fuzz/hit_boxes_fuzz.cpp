// The page's click-target list: any JSON value is read without fault, and a list that is taken
// holds exactly the numbers the page sent, one box per element.
#include <cmath>
#include <vector>

#include "fuzz_support.hpp"
#include "hit_boxes.hpp"

namespace {

using Json = nlohmann::json;

double field(const Json& element, std::size_t index) {
  static constexpr const char* keys[] = {"x", "y", "w", "h"};
  return element.is_array() ? element[index].get<double>() : element.at(keys[index]).get<double>();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Json value = fuzz::parse_json(fuzz::as_text(data, size));
  if (value.is_discarded()) return 0;
  auto boxes = framework::ArgumentReader<std::vector<vorn::HitBox>>::read(value);
  if (!boxes) {
    fuzz::check(!boxes.error().message.empty(), "a refusal says why");
    return 0;
  }
  fuzz::check(value.is_array() && boxes.value().size() == value.size(), "one box per element");
  for (std::size_t i = 0; i < value.size(); ++i) {
    const vorn::HitBox& box = boxes.value()[i];
    const double sent[] = {field(value[i], 0), field(value[i], 1), field(value[i], 2), field(value[i], 3)};
    fuzz::check(box == vorn::HitBox{sent[0], sent[1], sent[2], sent[3]}, "the box holds what was sent");
    const bool finite = std::isfinite(box.x) && std::isfinite(box.y) && std::isfinite(box.w) &&
                        std::isfinite(box.h);
    if (finite && box.w >= 0 && box.h >= 0)
      fuzz::check(vorn::box_contains(box, box.x, box.y), "a box contains its centre");
  }
  return 0;
}
