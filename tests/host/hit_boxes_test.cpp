/*
 * Tests reading hit boxes from JSON, the box containment rule, and that snapshots of the shared
 * box map are independent values. Reader is the framework's argument reader for a list of boxes;
 * box_contains takes a box centred on (x, y) with full width w and height h; Hits maps each window
 * label to its boxes, changed with replace and read with snapshot.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "hit_boxes.hpp"

namespace {

using framework::Json;
using Reader = framework::ArgumentReader<std::vector<vorn::HitBox>>;

TEST(HitBoxReader, ObjectAndArrayFormsGiveTheSameBox) {
  // Object keys may come in any order, extra keys are ignored and 1e2 equals 100; the array form
  // is x, y, w, h in order. Negative and zero sizes are accepted when reading and only matter for
  // containment.
  auto read = Reader::read(Json::parse(
      R"([{"x":100,"y":2.5,"w":-3,"h":0,"label":"ignored"}, [100, 2.5, -3, 0], {"h":0,"w":-3,"y":2.5,"x":1e2}])"));
  ASSERT_TRUE(read) << read.error().message;
  const vorn::HitBox box{100, 2.5, -3, 0};
  EXPECT_EQ(read.value(), (std::vector<vorn::HitBox>{box, box, box}));
  auto empty = Reader::read(Json::array());
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty.value().empty());
}

TEST(HitBoxReader, FailuresCarryTheReadersTexts) {
  const std::pair<const char*, const char*> cases[] = {
      {R"({"x":1})", "invalid type: map, expected a sequence"},
      {R"(null)", "invalid type: null, expected a sequence"},
      {R"([5])", "invalid type: integer `5`, expected struct HitBox"},
      {R"(["box"])", "invalid type: string \"box\", expected struct HitBox"},
      {R"([[1,2,3]])", "invalid length 3, expected struct HitBox with 4 elements"},
      {R"([[]])", "invalid length 0, expected struct HitBox with 4 elements"},
      {R"([[1,2,3,4,5]])", "invalid length 5, expected fewer elements in array"},
      {R"([[1,2,"3",4,5]])", "invalid type: string \"3\", expected f64"},
      {R"([[1,"2"]])", "invalid type: string \"2\", expected f64"},
      {R"([{"x":1,"y":2,"w":3}])", "missing field `h`"},
      {R"([{"h":1,"w":2}])", "missing field `x`"},
      // Values are read in key order (h, w, x, y) before missing keys are looked for.
      {R"([{"y":true,"h":null}])", "invalid type: null, expected f64"},
      {R"([{"y":true}])", "invalid type: boolean `true`, expected f64"},
      {R"([[1,1,1,1],{"x":1,"y":1,"w":1,"h":[]}])", "invalid type: sequence, expected f64"},
  };
  for (auto [json, text] : cases) {
    auto read = Reader::read(Json::parse(json));
    ASSERT_FALSE(read) << json;
    EXPECT_EQ(read.error().message, text) << json;
  }
}

TEST(HitBoxContains, EdgesAreInsideAndNaNIsOutside) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    vorn::HitBox box;
    double px, py;
    bool inside;
  } cases[] = {
      {{10, 10, 4, 4}, 12, 8, true},      // corner, exactly on both edges
      {{10, 10, 4, 4}, 12.0001, 10, false},
      {{10, 10, 0, 4}, 10, 11, true},     // zero width: only the centre line
      {{10, 10, 0, 4}, 10.0001, 10, false},
      {{10, 10, -2, 4}, 10, 10, false},   // negative width: never
      {{10, 10, 4, -2}, 10, 10, false},
      {{10, 10, 4, 4}, nan, 10, false},
      {{nan, 10, 4, 4}, 10, 10, false},
      {{10, 10, 4, nan}, 10, 10, false},
  };
  // With centre 10 and size 4 the box spans 8..12 on each axis, so (12, 8) sits on two edges; a
  // NaN anywhere fails every comparison and counts as outside.
  for (const auto& c : cases)
    EXPECT_EQ(vorn::box_contains(c.box, c.px, c.py), c.inside) << c.px << "," << c.py;
}

}  // namespace

namespace {

TEST(Hits, ASnapshotIsNotChangedByLaterReplacements) {
  vorn::Hits hits;
  ASSERT_TRUE(hits.replace("strip0", {{1, 2, 3, 4}}));
  // The snapshot taken here must keep strip0's one box after strip0 is emptied and strip1 is
  // added.
  auto taken = hits.snapshot();
  ASSERT_TRUE(hits.replace("strip0", {}));
  ASSERT_TRUE(hits.replace("strip1", {{5, 6, 7, 8}}));
  EXPECT_EQ(*taken, (vorn::HitMap{{"strip0", {{1, 2, 3, 4}}}}));
  EXPECT_EQ(*hits.snapshot(), (vorn::HitMap{{"strip0", {}}, {"strip1", {{5, 6, 7, 8}}}}));
}

}  // namespace
