/*
 * Frames a byte stream as a four-byte little-endian length followed by the payload; FrameReader
 * buffers the pieces given to feed, and each next call returns one whole payload until none is
 * complete.
 */
#include "page_frames.hpp"

namespace framework::page_frames {

void append_frame(std::string& out, std::string_view payload) {
  const auto length = static_cast<std::uint32_t>(payload.size());
  // Least significant byte first: a 300-byte payload gets the header 2C 01 00 00.
  for (std::size_t i = 0; i < header_bytes; ++i) out.push_back(static_cast<char>((length >> (8 * i)) & 0xFF));
  out.append(payload);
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
    buffer_.clear();
    start_ = 0;
  } else if (start_ > 0 && start_ >= buffer_.size() / 2) {
    buffer_.erase(0, start_);
    start_ = 0;
  }
  buffer_.append(data, size);
}

std::optional<std::string> FrameReader::next() {
  if (failed_ || buffer_.size() - start_ < header_bytes) return std::nullopt;
  const std::uint32_t length = frame_length(reinterpret_cast<const unsigned char*>(buffer_.data() + start_));
  if (length > max_frame_bytes) {
    failed_ = true;
    buffer_.clear();
    start_ = 0;
    return std::nullopt;
  }
  // The payload is incomplete: start_ stays put, so the header is read again on the next call.
  if (buffer_.size() - start_ - header_bytes < length) return std::nullopt;
  std::string payload = buffer_.substr(start_ + header_bytes, length);
  start_ += header_bytes + length;
  return payload;
}

}  // namespace framework::page_frames
