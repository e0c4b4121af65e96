#include "actions.hpp"

#include <array>
#include <string_view>
#include <vector>

#include "marker_dir.hpp"
#include "marker_folder.hpp"
#include "platform/files.hpp"
#include "platform/process_start.hpp"

namespace vorn {
namespace {

constexpr const char* kUrlHandler = "xdg-open";

// The terminal is started in the folder itself; no page text reaches a shell or an argument.
// The fixed script runs the agent and then leaves the user in an interactive shell.
constexpr const char* kShellScript = "claude; exec \"${SHELL:-/bin/sh}\" -i";
constexpr std::array<const char*, 2> kTerminals = {"x-terminal-emulator", "xterm"};

bool has_nul(const std::string& text) { return text.find('\0') != std::string::npos; }

bool starts_with(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

bool is_plain_file_name(const std::string& id) {
  // Only "/" separates path parts here; a backslash is part of a name. The colon stays refused as
  // the agents' side expects, though nothing on this system needs it.
  return id.find_first_of(std::string_view("/:\0", 3)) == std::string::npos;
}

void answer(std::string id, std::string verdict) {
  if (verdict != "allow" && verdict != "deny") return;
  if (!is_plain_file_name(id)) return;
  const std::string folder = resolve_marker_dir();
  if (has_nul(folder)) return;
  // The folder is not created here: without it nothing is written.
  if (auto handle = open_marker_folder(folder)) handle->replace_file(id + ".ans", verdict);
}

void dismiss(std::string id) {
  if (!is_plain_file_name(id)) return;
  const std::string folder = resolve_marker_dir();
  if (has_nul(folder)) return;
  // Unlinking needs only the folder's write permission, so a read-only flag file goes too.
  if (auto handle = open_marker_folder(folder)) handle->remove_file(id + ".flag");
}

void open_link(std::string url) {
  if (!starts_with(url, "https://") && !starts_with(url, "http://")) return;
  if (has_nul(url)) return;
  platform::start_program(kUrlHandler, {url});
}

void start_fresh(std::string cwd) {
  if (cwd.empty() || has_nul(cwd)) return;
  if (!platform::is_directory(cwd)) return;
  const std::vector<std::string> arguments = {"-e", "/bin/sh", "-c", kShellScript};
  for (const char* terminal : kTerminals) {
    // The next terminal is tried only when this one could not be started at all.
    if (platform::start_program(terminal, arguments, cwd)) return;
  }
}

}  // namespace vorn
