// The drawing machinery on small fixtures: the outline, the eye disc, the derived variants and
// the source reader's errors.
#include <gtest/gtest.h>

#include "render.hpp"
#include "rules.hpp"
#include "species_art.hpp"

namespace sprites {
namespace {

const Rgb kRed{200, 0, 0};

// Builds a full 16×11 frame grid in which only (c, r) holds a red colour cell with symbol 'a';
// every other cell keeps the default Empty kind.
Figure one_cell_at(int c, int r) {
  Figure fig(kGridCols, kGridRows);
  fig.at(c, r) = {CellKind::Colour, kRed, 'a'};
  return fig;
}

// The fourth byte of an RGBA pixel is its alpha.
int alpha(const Image& img, int x, int y) { return img.at(x, y)[3]; }

// Cell (5, 5) spans pixels 200..239, so the 10-pixel outline occupies 190..199 on the left and
// 240..249 on the right, with the same bands above and below. The corner value 253 matches two 235
// strokes laid over each other: 255 − 20·20/255 ≈ 253.
TEST(Render, OutlineIsTenPixelsOutsideAndDenserAtCorners) {
  Image img = render(one_cell_at(5, 5));  // the cell covers pixels 200..239 both ways
  // Inside the cell the pixel is fully opaque and keeps the cell's red channel of 200.
  EXPECT_EQ(alpha(img, 220, 220), 255);
  EXPECT_EQ(img.at(220, 220)[0], 200);
  struct Case {
    int x, y, alpha;
  } cases[] = {
      {195, 220, 235}, {190, 220, 235}, {189, 220, 0},  // left stroke, 10 wide
      {249, 220, 235}, {250, 220, 0},                   // right stroke
      {220, 190, 235}, {220, 249, 235},                 // top and bottom strokes
      {195, 195, 253}, {249, 249, 253}, {190, 249, 253},  // corners: two strokes overlap
      {189, 189, 0},   {250, 250, 0},
  };
  // Streaming the coordinates makes any failure name the pixel it happened at.
  for (const auto& c : cases) EXPECT_EQ(alpha(img, c.x, c.y), c.alpha) << c.x << "," << c.y;
  EXPECT_EQ(img.at(195, 220)[0], 0);  // black
}

// Cell (0, 10) spans x 0..39 and y 400..439. Its left and bottom strokes would fall outside the
// 640×440 frame, so only the top and right strokes remain, and the right stroke runs down to the
// last pixel row.
TEST(Render, OutlineIsCutAtTheFrameEdge) {
  Image img = render(one_cell_at(0, kGridRows - 1));  // bottom-left corner cell
  EXPECT_EQ(alpha(img, 0, 439), 255);
  EXPECT_EQ(alpha(img, 20, 395), 235);   // top stroke stays
  EXPECT_EQ(alpha(img, 45, 439), 235);   // right stroke runs to the last row
  // This pixel is where the top and right strokes cross, so it gets the denser corner alpha.
  EXPECT_EQ(alpha(img, 45, 395), 253);
}

// Cells (5, 5) and (6, 5) span x 200..279. Above their join at x 240, a value of 235 rather than
// 253 shows that the top edge is drawn as one stroke.
TEST(Render, OutlineFollowsStraightRunsWithoutSeams) {
  // Two cells side by side: the top edge is one stroke, not two that overlap between them.
  Figure fig = one_cell_at(5, 5);
  fig.at(6, 5) = fig.at(5, 5);
  Image img = render(fig);
  EXPECT_EQ(alpha(img, 240, 195), 235);
  EXPECT_EQ(alpha(img, 240, 220), 255);  // no outline between the two cells
}

// The eye cell (2, 2) spans pixels 80..119. Its corner keeps the cell's 0x1F grey, and its disc is
// 0xF4 white.
TEST(Render, EyeIsASmoothedWhiteDiscOnDarkGrey) {
  Figure fig(kGridCols, kGridRows);
  fig.at(2, 2) = {CellKind::Eye, {0x1F, 0x1F, 0x1F}, '@'};
  Image img = render(fig);
  const int x0 = 80, y0 = 80;
  EXPECT_EQ(img.at(x0 + 13, y0 + 12)[0], 0xF4);
  EXPECT_EQ(img.at(x0 + 1, y0 + 38)[0], 0x1F);
  // Along row y0 + 12, `bright` counts pixels above the midpoint (31 + 244) / 2 = 137. `between`
  // counts blended pixels, which are neither pure grey nor pure white.
  int bright = 0, between = 0;
  for (int x = 0; x < kCell; ++x) {
    int v = img.at(x0 + x, y0 + 12)[0];
    bright += v > (0x1F + 0xF4) / 2;
    between += v != 0x1F && v != 0xF4;
  }
  EXPECT_NEAR(bright, 17, 1);  // about 17 pixels across
  EXPECT_GT(between, 0);       // smoothed at its edge
}

// One border colour and three body colours of different lightness. 'a' (100) is listed first, 'b'
// (240) is the lightest and 'c' (50) is the darkest, which lets the sleep test tell the three
// picks apart.
Legend fixture_legend() {
  return {{{'#', {10, 10, 10}, Role::Border},
           {'a', {100, 100, 100}, Role::Body},
           {'b', {240, 240, 240}, Role::Body},
           {'c', {50, 50, 50}, Role::Body}}};
}

TEST(Rules, BlinkTakesTheFirstBodyColourBeside) {
  Legend legend = fixture_legend();
  // A 1×3 row of border, eye and body 'b'. The shut eye takes body 'b' even though the border cell
  // comes first.
  Figure fig(3, 1);
  fig.at(0, 0) = {CellKind::Colour, {10, 10, 10}, '#'};
  fig.at(1, 0) = {CellKind::Eye, {}, '@'};
  fig.at(2, 0) = {CellKind::Colour, {240, 240, 240}, 'b'};
  Figure shut = blink(fig, legend);
  EXPECT_EQ(shut.at(1, 0).colour, (Rgb{240, 240, 240}));  // the border on the left is skipped
  EXPECT_EQ(eye_count(shut), 0);

  // With a border cell on both sides, no body colour is beside the eye, and blink reports that as
  // a SourceError.
  fig.at(2, 0) = fig.at(0, 0);
  EXPECT_THROW(blink(fig, legend), SourceError);
}

TEST(Rules, SleepColoursTheShapeByLightness) {
  // A 4×1 shape. The expectations below show '#' becoming the border colour and 'L', 'M' and 'D'
  // becoming the lightest, the first-listed and the darkest body colours.
  SleepShape shape{4, 1, "#LMD"};
  Figure lying = sleep(shape, fixture_legend());
  EXPECT_EQ(lying.origin_x, 80);
  EXPECT_EQ(lying.origin_y, 100);
  EXPECT_EQ(lying.at(0, 0).colour, (Rgb{10, 10, 10}));
  EXPECT_EQ(lying.at(1, 0).colour, (Rgb{240, 240, 240}));  // lightest body colour
  EXPECT_EQ(lying.at(2, 0).colour, (Rgb{100, 100, 100}));  // the first, most used one
  EXPECT_EQ(lying.at(3, 0).colour, (Rgb{50, 50, 50}));     // darkest
}

TEST(Rules, BorderProblemsNameBodyCellsOnTheEdge) {
  Legend legend = fixture_legend();
  // A 3×3 grid of border cells with a single body cell in the middle has no body cell on its edge,
  // so no problem is reported.
  Figure fig(3, 3);
  for (auto& cell : fig.cells) cell = {CellKind::Colour, {10, 10, 10}, '#'};
  fig.at(1, 1) = {CellKind::Colour, {100, 100, 100}, 'a'};
  EXPECT_TRUE(border_problems(fig, legend).empty());
  fig.at(2, 1) = fig.at(1, 1);  // now on the right edge
  auto problems = border_problems(fig, legend);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("column 2, row 1"), std::string::npos) << problems[0];
}

const char* kGoodSource = R"(# fixture
legend
  # = #101010 border
  a = #808080 body
base
  |................|
  |................|
  |................|
  |................|
  |................|
  |................|
  |................|
  |................|
  |......###.......|
  |......#@#.......|
  |......#.#.......|
walk
  10 |.....#...#......|
)";

// The walk section only gives row 10, so rows 0..9 of walk must equal base. In the new row 10, the
// '#' cells sit at columns 5 and 9.
TEST(SpeciesSource, WalkRowsReplaceOnlyTheirRows) {
  SpeciesArt art = parse_species(kGoodSource, "fixture", "fixture.txt");
  EXPECT_FALSE(art.walk_is_base);
  for (int r = 0; r < kGridRows - 1; ++r)
    for (int c = 0; c < kGridCols; ++c) EXPECT_EQ(art.walk.at(c, r), art.base.at(c, r));
  EXPECT_TRUE(art.walk.filled(5, 10));
  EXPECT_FALSE(art.walk.filled(6, 10));
  // Cell (7, 9) is the '@' in the base row "#@#".
  EXPECT_EQ(art.base.at(7, 9).kind, CellKind::Eye);
}

// Each case edits one piece of the good source and expects the error message to contain the given
// text. The cases are an unknown symbol, a 15-cell row, a five-digit colour, a walk row number
// past 10, and a walk section that is both 'same' and has rows.
TEST(SpeciesSource, ErrorsNameTheFileAndLine) {
  struct Case {
    const char* from;
    const char* to;
    const char* message;
  } cases[] = {
      {"|......#@#.......|", "|......#x#.......|", "fixture.txt:15: symbol 'x'"},
      {"|......#@#.......|", "|......#@#......|", "fixture.txt:15: a row has 15 cells"},
      {"  a = #808080 body", "  a = #80808 body", "fixture.txt:4: expected"},
      {"  10 |.....#...#......|", "  11 |.....#...#......|", "fixture.txt:18: expected"},
      {"walk\n", "walk\n  same\n", "walk is 'same' and has rows too"},
  };
  for (const auto& c : cases) {
    std::string text = kGoodSource;
    // Only the first occurrence of `from` is replaced. For "walk\n", that is the section header.
    text.replace(text.find(c.from), std::string(c.from).size(), c.to);
    try {
      parse_species(text, "fixture", "fixture.txt");
      // ADD_FAILURE records the failure but lets the loop go on to the remaining cases.
      ADD_FAILURE() << "no error for: " << c.to;
    } catch (const SourceError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace sprites
