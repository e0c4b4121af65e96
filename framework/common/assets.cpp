// Looking up and serving the embedded page files.
#include <algorithm>

#include <brotli/decode.h>

#include "framework/assets.hpp"

namespace framework {
namespace {

struct ContentTypeRule {
  std::string_view extension;
  std::string_view content_type;
};
// The page's build output holds only these kinds; a module script must be served as a script.
constexpr ContentTypeRule kContentTypes[] = {
    {".html", "text/html"},
    {".js", "text/javascript"},
    {".json", "application/json"},
    {".png", "image/png"},
};

std::string_view content_type_of(std::string_view key) {
  for (const auto& rule : kContentTypes) {
    if (key.ends_with(rule.extension)) return rule.content_type;
  }
  return "application/octet-stream";
}

}  // namespace

const PageFile* PageFiles::find(std::string_view key) const {
  const PageFile* end = files + count;
  const PageFile* found = std::lower_bound(
      files, end, key, [](const PageFile& file, std::string_view k) { return file.key < k; });
  return found != end && found->key == key ? found : nullptr;
}

std::optional<ServedAsset> serve_asset(const PageFiles& files, std::string_view path) {
  const PageFile* file = files.find(path);
  if (file == nullptr) return std::nullopt;
  ServedAsset asset;
  asset.content_type = content_type_of(file->key);
  // One spare byte keeps the output buffer non-null for empty files and lets a stream that
  // decodes to more than the recorded size show up as a mismatch.
  asset.bytes.resize(file->plain_size + 1);
  std::size_t decoded = asset.bytes.size();
  const BrotliDecoderResult result = BrotliDecoderDecompress(
      file->compressed_size, file->compressed, &decoded, asset.bytes.data());
  if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded != file->plain_size) return std::nullopt;
  asset.bytes.resize(decoded);
  return asset;
}

}  // namespace framework
