/*
 * Encodes and decodes the page socket's frames. The append functions write a length header and
 * then the payload, or a message head and body. read_message splits a payload into kind, id and
 * body. FrameReader collects stream pieces through feed, and next hands out each whole payload as
 * a view into its buffer.
 */
#include "page_frames.hpp"

namespace framework::page_frames {
namespace {

// Writes the low `bytes` bytes of value, least significant first: 0x0102 over four bytes gives 02
// 01 00 00.
void append_little_endian(std::string& out, std::uint64_t value, std::size_t bytes) {
  for (std::size_t i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A buffer this large is let go once it has been read out, not kept for the connection's life.
constexpr std::size_t kept_capacity = std::size_t{1} << 20;

}  // namespace

void append_frame(std::string& out, std::string_view payload) {
  append_little_endian(out, payload.size(), header_bytes);
  out.append(payload);
}

void append_message(std::string& out, Kind kind, std::uint64_t id, std::string_view body) {
  // The length covers kind and id as well as the body, so a five-byte body announces 14.
  append_little_endian(out, message_head_bytes + body.size(), header_bytes);
  out.push_back(static_cast<char>(kind));
  append_little_endian(out, id, 8);
  out.append(body);
}

std::optional<Message> read_message(std::string_view payload) {
  if (payload.size() < message_head_bytes) return std::nullopt;
  const auto kind = static_cast<Kind>(payload[0]);
  // The cast takes any byte, so only the four known kinds pass.
  if (kind != Kind::hello && kind != Kind::call && kind != Kind::answer && kind != Kind::error) return std::nullopt;
  std::uint64_t id = 0;
  for (std::size_t i = 0; i < 8; ++i) id |= std::uint64_t{static_cast<unsigned char>(payload[1 + i])} << (8 * i);
  return Message{kind, id, payload.substr(message_head_bytes)};
}

std::uint32_t frame_length(const unsigned char* header) {
  std::uint32_t length = 0;
  for (std::size_t i = 0; i < header_bytes; ++i) length |= std::uint32_t{header[i]} << (8 * i);
  return length;
}

void FrameReader::feed(const char* data, std::size_t size) {
  if (failed_) return;
  // Bytes already handed out are dropped before the buffer grows again.
  if (start_ > 0 && start_ == buffer_.size()) {
    // Swapping with an empty string releases the memory, which clear would keep.
    if (buffer_.capacity() > kept_capacity) std::string().swap(buffer_);
    else buffer_.clear();
    start_ = 0;
  } else if (start_ > 0 && start_ >= buffer_.size() / 2) {
    // Erasing only once at least half the buffer is read ties the cost of moving bytes to bytes
    // already consumed.
    buffer_.erase(0, start_);
    start_ = 0;
  }
  buffer_.append(data, size);
}

std::optional<std::string_view> FrameReader::next() {
  // start_ never passes size(), so these subtractions cannot wrap.
  if (failed_ || buffer_.size() - start_ < header_bytes) return std::nullopt;
  const std::uint32_t length = frame_length(reinterpret_cast<const unsigned char*>(buffer_.data() + start_));
  if (length > max_frame_bytes) {
    // The failure is permanent: feed and next do nothing afterwards, and the buffer's memory is
    // released.
    failed_ = true;
    std::string().swap(buffer_);
    start_ = 0;
    return std::nullopt;
  }
  if (buffer_.size() - start_ - header_bytes < length) {
    // Room for the whole frame at once, rather than doubling towards it as its pieces come.
    buffer_.reserve(start_ + header_bytes + length);
    return std::nullopt;
  }
  const std::string_view payload(buffer_.data() + start_ + header_bytes, length);
  start_ += header_bytes + length;
  return payload;
}

}  // namespace framework::page_frames
