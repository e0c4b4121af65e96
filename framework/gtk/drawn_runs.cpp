#include "drawn_runs.hpp"

#include <algorithm>
#include <bit>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace framework {

bool RunCollector::row_extends_band() const {
  const std::size_t band_size = rectangles.size() - band_;
  if (band_size != row_.size()) return false;
  const ShapeRect* band = rectangles.data() + band_;
  if (band[0].y + band[0].height != row_[0].y) return false;
  for (std::size_t i = 0; i < band_size; ++i)
    if (band[i].x != row_[i].x || band[i].width != row_[i].width) return false;
  return true;
}

void RunCollector::end_row() {
  if (row_.empty()) return;
  if (row_extends_band()) {
    for (std::size_t i = band_; i < rectangles.size(); ++i) ++rectangles[i].height;
  } else {
    band_ = rectangles.size();
    rectangles.insert(rectangles.end(), row_.begin(), row_.end());
  }
  row_.clear();
}

namespace {

// Four pixels at a time: a channel above its threshold leaves a byte after a saturating
// subtraction, and pure black is drawn whatever its distance.
std::uint64_t drawn_bits_by_four(const std::uint32_t* pixels, int count) {
  std::uint64_t bits = 0;
  int i = 0;
#if defined(__SSE2__)
  // Bytes blue, green, red, alpha: over 9, 8, 8 is drawn, alpha never counts.
  const __m128i thresholds = _mm_set1_epi32(static_cast<int>(0xFF080809u));
  const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
  const __m128i zero = _mm_setzero_si128();
  for (; i + 4 <= count; i += 4) {
    const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + i));
    const __m128i faint = _mm_cmpeq_epi32(_mm_subs_epu8(p, thresholds), zero);
    const __m128i black = _mm_cmpeq_epi32(_mm_and_si128(p, colour), zero);
    const int background = _mm_movemask_ps(_mm_castsi128_ps(_mm_andnot_si128(black, faint)));
    bits |= static_cast<std::uint64_t>(~background & 0xF) << i;
  }
#endif
  for (; i < count; ++i)
    if (is_drawn(pixels[i])) bits |= std::uint64_t{1} << i;
  return bits;
}

#if defined(__x86_64__) && defined(__GNUC__)
// The same eight pixels at a time, for a whole word; most words of a frame are the key colour
// alone, known by one pass that compares them with it.
[[gnu::target("avx2")]] std::uint64_t drawn_bits_by_eight(const std::uint32_t* pixels, int count) {
  if (count != 64) return drawn_bits_by_four(pixels, count);
  const auto* words = reinterpret_cast<const __m256i*>(pixels);
  const __m256i key = _mm256_set1_epi32(static_cast<int>(key_pixel));
  __m256i other = _mm256_setzero_si256();
  for (int i = 0; i < 8; ++i) other = _mm256_or_si256(other, _mm256_xor_si256(_mm256_loadu_si256(words + i), key));
  if (_mm256_testz_si256(other, other)) return 0;
  const __m256i thresholds = _mm256_set1_epi32(static_cast<int>(0xFF080809u));
  const __m256i colour = _mm256_set1_epi32(0x00FFFFFF);
  const __m256i zero = _mm256_setzero_si256();
  std::uint64_t bits = 0;
  for (int i = 0; i < 8; ++i) {
    const __m256i p = _mm256_loadu_si256(words + i);
    const __m256i faint = _mm256_cmpeq_epi32(_mm256_subs_epu8(p, thresholds), zero);
    const __m256i black = _mm256_cmpeq_epi32(_mm256_and_si256(p, colour), zero);
    const int background = _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_andnot_si256(black, faint)));
    bits |= static_cast<std::uint64_t>(~background & 0xFF) << (8 * i);
  }
  return bits;
}
#endif

using DrawnBits = std::uint64_t (*)(const std::uint32_t*, int);

DrawnBits fastest_drawn_bits() {
#if defined(__x86_64__) && defined(__GNUC__)
  __builtin_cpu_init();  // may run before the processor's model is read
  if (__builtin_cpu_supports("avx2")) return drawn_bits_by_eight;
#endif
  return drawn_bits_by_four;
}

const DrawnBits classify_pixels = fastest_drawn_bits();

// Bits `from` to `to` - 1 of a word (0 <= from < to <= 64).
std::uint64_t bits_between(int from, int to) {
  const std::uint64_t below_to = to == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << to) - 1;
  return below_to & ~((std::uint64_t{1} << from) - 1);
}

// Runs of one row handed over a word at a time: a run may go on from one word into the next. Most
// words are empty, or full inside a pet: nothing begins or ends in them.
class RowRuns {
 public:
  RowRuns(RunCollector& out, int y) : out_(out), y_(y) {}
  // Bit i of `bits` stands for column `base` + i.
  void take(int base, std::uint64_t bits) {
    if (bits != 0 || start_ >= 0) take_runs(base, bits);  // most words: nothing begins here
  }
  void finish(int end) {
    if (start_ >= 0) out_.add(start_, y_, end - start_);
    out_.end_row();
  }

 private:
  void take_runs(int base, std::uint64_t bits) {
    int bit = 0;
    while (bit < 64) {
      const std::uint64_t looking = (start_ < 0 ? bits : ~bits) >> bit;
      if (looking == 0) break;
      bit += std::countr_zero(looking);
      if (start_ < 0) {
        start_ = base + bit;
      } else {
        out_.add(start_, y_, base + bit - start_);
        start_ = -1;
      }
    }
  }

  RunCollector& out_;
  int y_;
  int start_ = -1;
};

}  // namespace

std::uint64_t drawn_bits(const std::uint32_t* pixels, int count) { return classify_pixels(pixels, count); }

// A word of the record at a time: most words of an area change nothing (background that stays
// background, the inside of a pet that stays drawn) and cost one comparison once their pixels are
// classified.
void find_shape_changes(const std::uint32_t* rows, std::size_t stride, PixelArea area, DrawnRecord& drawn,
                        ShapeChanges& out) {
  const int end = area.x + area.width;
  for (int y = area.y; y < area.y + area.height; ++y) {
    const std::uint32_t* row = rows + static_cast<std::size_t>(y - area.y) * stride;
    std::uint64_t* record = drawn.row(y);
    RowRuns added(out.added, y), removed(out.removed, y);
    std::uint64_t row_bits = 0;
    for (int base = area.x & ~63; base < end; base += 64) {
      const int from = std::max(base, area.x), to = std::min(base + 64, end);
      const std::uint64_t now = classify_pixels(row + from, to - from) << (from - base);
      std::uint64_t& word = record[base / 64];
      const std::uint64_t changed = (now ^ word) & bits_between(from - base, to - base);
      added.take(base, changed & now);
      removed.take(base, changed & ~now);
      word ^= changed;
      row_bits |= now;
    }
    if (row_bits != 0) drawn.note_drawn_row(y);
    added.finish(end);
    removed.finish(end);
  }
}

void find_drawn_rectangles(const DrawnRecord& drawn, RunCollector& out) {
  out.clear();
  const std::size_t words = drawn.words_per_row();
  for (int y = drawn.first_drawn_row(); y < drawn.end_of_drawn_rows(); ++y) {
    const std::uint64_t* row = drawn.row(y);
    RowRuns runs(out, y);
    for (std::size_t i = 0; i < words; ++i) runs.take(static_cast<int>(i * 64), row[i]);
    runs.finish(drawn.width());
  }
}

}  // namespace framework
