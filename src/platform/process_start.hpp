#pragma once
// Starting programs without waiting for them.
#include <optional>
#include <string>
#include <vector>

namespace vorn::platform {

// Starts `program` (looked up on PATH) with exactly these arguments, each reaching it as one
// argument, with the environment the process started with (start_environment), its standard
// streams and no other descriptor, in `working_directory` when given.
// Never waits for the program; its exit is reaped in the background so no zombie stays.
// False when it could not be started (not found, not executable, no such folder).
bool start_program(const std::string& program, const std::vector<std::string>& arguments,
                   const std::optional<std::string>& working_directory = std::nullopt);

}  // namespace vorn::platform
