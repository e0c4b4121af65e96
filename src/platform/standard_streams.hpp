#pragma once
// Descriptors 0 to 2 kept for the standard streams.

namespace vorn::platform {

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed, so that no file or socket
// opened later takes one of them and receives what is meant for a standard stream. Call it first
// thing, before anything opens a descriptor.
void keep_standard_streams_open();

}  // namespace vorn::platform
