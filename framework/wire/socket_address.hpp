#pragma once
// The page socket's address: a name in the abstract namespace of Unix sockets, which leaves
// nothing on disk and goes with the process that bound it.
#include <sys/socket.h>
#include <sys/un.h>

#include <cstddef>
#include <cstring>
#include <string_view>

namespace framework::page_frames {

// Fills `address` with the abstract name and gives its length, or 0 when the name is empty or
// too long for an address.
inline socklen_t abstract_socket_address(std::string_view name, sockaddr_un& address) {
  address = sockaddr_un{};
  address.sun_family = AF_UNIX;
  if (name.empty() || name.size() + 1 > sizeof address.sun_path) return 0;
  std::memcpy(address.sun_path + 1, name.data(), name.size());  // a leading NUL: abstract
  return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
}

}  // namespace framework::page_frames
