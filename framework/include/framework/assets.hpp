#pragma once
// The page's files, compiled into the program, each stored as one Brotli stream.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace framework {

struct PageFile {
  std::string_view key;            // "/index.html", "/sprites/moth-walk.png", ...
  const std::uint8_t* compressed;  // one Brotli stream (possibly shared by equal files)
  std::size_t compressed_size;
  std::size_t plain_size;
};

struct PageFiles {
  const PageFile* files = nullptr;  // sorted by key
  std::size_t count = 0;
  // Content-security hashes: one script hash for every document, none per document.
  std::vector<std::string> global_script_hashes;

  // The entry with exactly this key, or nullptr.
  const PageFile* find(std::string_view key) const;
};

struct ServedAsset {
  std::vector<std::uint8_t> bytes;
  std::string content_type;
};

// Answers a page path ("/index.html") with its plain bytes and content type; nothing for a path
// that is not a key. Every call decompresses afresh.
std::optional<ServedAsset> serve_asset(const PageFiles& files, std::string_view path);

}  // namespace framework
