/*
 * Looks for the web-process extension module, first in the installed layout and then in the build
 * tree, and answers the first folder that holds it as a regular file.
 */
#include "web_process_dir.hpp"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace framework {

namespace {

namespace fs = std::filesystem;

bool holds_extension(const fs::path& folder) {
  std::error_code error;
  return fs::is_regular_file(folder / VORN_WEB_PROCESS_MODULE, error);
}

}  // namespace

std::optional<std::string> web_process_extension_dir() {
  std::error_code error;
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  if (error) return std::nullopt;
  const fs::path installed = program.parent_path().parent_path() / "lib" / "vorn" / "web-process";
  if (holds_extension(installed)) return installed.string();
  // The build tree's folder serves only the programs built in that tree, never an installed one.
  const fs::path build_tree = VORN_BUILD_TREE;
  const auto [tree_end, program_end] =
      std::mismatch(build_tree.begin(), build_tree.end(), program.begin(), program.end());
  const fs::path built = VORN_BUILD_WEB_PROCESS_DIR;
  // tree_end reaches the end only when every component of the build-tree path starts the program's
  // path, as for a program at <tree>/bin/app.
  if (tree_end == build_tree.end() && holds_extension(built)) return built.string();
  return std::nullopt;
}

}  // namespace framework
