#pragma once
// Where the web-process extension lies (the folder WebKit loads it from), if it is there.
#include <optional>
#include <string>

namespace framework {

// Installed, the folder lib/vorn/web-process beside the program's bin folder; for a program run
// from its build tree, the build tree's folder. Nothing when neither holds it.
std::optional<std::string> web_process_extension_dir();

}  // namespace framework
