#pragma once
// The frames of the page socket, the channel between a page's web process and the host: each
// frame is its length (four bytes, least significant first) and that many bytes. The page's first
// frame names its page; then each frame from the page is one call's envelope, and each frame from
// the host one answer: "a" and the answer's JSON text, or "e" and the error text.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace framework::page_frames {

inline constexpr std::size_t header_bytes = 4;
// A longer frame is refused: a page's call or a host's answer is a few kilobytes, a file the host
// reads at most a megabyte.
inline constexpr std::size_t max_frame_bytes = std::size_t{64} << 20;

inline constexpr char answer_mark = 'a';
inline constexpr char error_mark = 'e';

// Appends the frame holding `payload` to `out`.
void append_frame(std::string& out, std::string_view payload);

// The length a frame header announces.
std::uint32_t frame_length(const unsigned char* header);

// Frames from a byte stream that arrives in pieces.
class FrameReader {
 public:
  void feed(const char* data, std::size_t size);
  // The next whole frame's payload, or nothing while it has not all arrived (or after a failure).
  std::optional<std::string> next();
  // Set once a header announced a frame longer than max_frame_bytes: the stream cannot be read on.
  bool failed() const { return failed_; }

 private:
  std::string buffer_;
  std::size_t start_ = 0;  // where the unread bytes begin in buffer_
  bool failed_ = false;
};

}  // namespace framework::page_frames
