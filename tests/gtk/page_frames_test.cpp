#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "page_frames.hpp"

namespace framework::page_frames {
namespace {

std::vector<std::string> read_all(FrameReader& reader) {
  std::vector<std::string> frames;
  while (auto frame = reader.next()) frames.emplace_back(*frame);
  return frames;
}

// Frames come back whole and in order however the stream is cut: all at once, byte by byte, or in
// pieces that end inside headers and payloads.
TEST(PageFrames, ReadBackHoweverTheStreamIsCut) {
  const std::vector<std::string> sent = {"", "a", std::string(300, 'x'), std::string(70000, '\0') + "end",
                                         "e\xC3\xBC"};
  std::string stream;
  for (const std::string& payload : sent) append_frame(stream, payload);
  for (std::size_t piece : {stream.size(), std::size_t{1}, std::size_t{3}, std::size_t{4097}}) {
    FrameReader reader;
    std::vector<std::string> received;
    for (std::size_t at = 0; at < stream.size(); at += piece) {
      reader.feed(stream.data() + at, std::min(piece, stream.size() - at));
      for (std::string& frame : read_all(reader)) received.push_back(std::move(frame));
    }
    EXPECT_EQ(received, sent) << "pieces of " << piece;
    EXPECT_FALSE(reader.failed());
  }
}

TEST(PageFrames, HeaderIsTheLengthLeastSignificantByteFirst) {
  std::string stream;
  append_frame(stream, std::string(0x0102, 'x'));
  EXPECT_EQ(stream.substr(0, header_bytes), std::string("\x02\x01\x00\x00", 4));
  EXPECT_EQ(frame_length(reinterpret_cast<const unsigned char*>("\x04\x03\x02\x01")), 0x01020304u);
}

TEST(PageFrames, IncompleteFrameWaitsForTheRest) {
  std::string stream;
  append_frame(stream, "hello");
  FrameReader reader;
  reader.feed(stream.data(), stream.size() - 1);
  EXPECT_FALSE(reader.next());
  reader.feed(stream.data() + stream.size() - 1, 1);
  EXPECT_EQ(reader.next(), std::optional<std::string_view>("hello"));
  EXPECT_FALSE(reader.next());
}

// A header announcing more than a frame may hold ends the stream: nothing after it is read.
TEST(PageFrames, OverlongFrameFailsTheStream) {
  for (std::uint32_t length : {static_cast<std::uint32_t>(max_frame_bytes + 1), 0xFFFFFFFFu}) {
    std::string stream;
    for (std::size_t i = 0; i < header_bytes; ++i) stream.push_back(static_cast<char>((length >> (8 * i)) & 0xFF));
    append_frame(stream, "after");
    FrameReader reader;
    reader.feed(stream.data(), stream.size());
    EXPECT_FALSE(reader.next());
    EXPECT_TRUE(reader.failed());
    reader.feed(stream.data() + header_bytes, stream.size() - header_bytes);
    EXPECT_FALSE(reader.next());
  }
}

}  // namespace
}  // namespace framework::page_frames
