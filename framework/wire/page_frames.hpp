#pragma once
// The frames of the page socket, the channel between a page's web process and the host: each
// frame is its length (four bytes, least significant first) and that many bytes, the message:
// its kind (one byte), an id (eight bytes, least significant first) and its body.
//
// One connection carries one document of one page. Its first message is the hello, which names
// the page, and it comes before anything else that document sends: so the host starts the
// window's new document before it serves any of that document's calls. Then the page sends calls
// (the id the page's own, the body the call's envelope) and the host answers those that wait for
// an answer, in any order, each with the id of its call.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace framework::page_frames {

inline constexpr std::size_t header_bytes = 4;
inline constexpr std::size_t message_head_bytes = 1 + 8;

// The largest frame either end writes or reads; a longer one ends the connection. The largest
// honest answer is read_text of a file at its 1 MiB limit, at most 6 MiB once JSON-escaped
// (\u00XX for each byte); the largest honest call, the agent list of emit_agents, is a few
// kilobytes an agent. An answer that would not fit is sent as a refusal instead, and the page
// refuses a call that would not fit itself.
inline constexpr std::size_t max_frame_bytes = std::size_t{8} << 20;

// Answer bytes a connection may hold unsent, waiting for the page to read them: two of the
// largest frames. A page waits for each answer of its scan before it makes the next call, so it
// never has more than one large answer unread; a peer that lets more pile up is disconnected
// rather than let the host's memory grow with what it will not read.
inline constexpr std::size_t max_unsent_bytes = 2 * max_frame_bytes;

enum class Kind : char {
  hello = 'h',   // page to host: a new document of the page whose id is the id; no body
  call = 'c',    // page to host: a call and its envelope
  answer = 'a',  // host to page: the answer's JSON text
  error = 'e',   // host to page: the call's refusal text
};

struct Message {
  Kind kind;
  std::uint64_t id;
  std::string_view body;
};

// Appends the frame holding `payload` to `out`.
void append_frame(std::string& out, std::string_view payload);
// Appends the frame holding one message.
void append_message(std::string& out, Kind kind, std::uint64_t id, std::string_view body = {});
// The frame's message, or nothing when the payload is none (too short, an unknown kind). The body
// points into `payload`.
std::optional<Message> read_message(std::string_view payload);

// The length a frame header announces.
std::uint32_t frame_length(const unsigned char* header);

// Frames from a byte stream that arrives in pieces.
class FrameReader {
 public:
  void feed(const char* data, std::size_t size);
  // The next whole frame's payload, or nothing while it has not all arrived (or after a failure).
  // It stays valid until the next call of feed or next.
  std::optional<std::string_view> next();
  // Set once a header announced a frame longer than max_frame_bytes: the stream cannot be read on.
  bool failed() const { return failed_; }

 private:
  std::string buffer_;
  std::size_t start_ = 0;  // where the unread bytes begin in buffer_
  bool failed_ = false;
};

}  // namespace framework::page_frames
