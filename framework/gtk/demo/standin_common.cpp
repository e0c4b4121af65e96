// Stand-ins for the shared page-file and permission pieces, used only while the build has no
// framework_common: enough for the demo to serve its folder and gate the event built-ins.
#include <brotli/decode.h>

#include "framework/acl.hpp"
#include "framework/assets.hpp"

namespace framework {

const PageFile* PageFiles::find(std::string_view key) const {
  for (std::size_t i = 0; i < count; ++i)
    if (files[i].key == key) return &files[i];
  return nullptr;
}

std::optional<ServedAsset> serve_asset(const PageFiles& files, std::string_view path) {
  const PageFile* file = files.find(path);
  if (file == nullptr) return std::nullopt;
  ServedAsset asset;
  asset.bytes.resize(file->plain_size);
  std::size_t size = asset.bytes.size();
  if (BrotliDecoderDecompress(file->compressed_size, file->compressed, &size, asset.bytes.data()) !=
      BROTLI_DECODER_RESULT_SUCCESS)
    return std::nullopt;
  asset.bytes.resize(size);
  auto ends = [&](std::string_view suffix) { return path.ends_with(suffix); };
  asset.content_type = ends(".html") ? "text/html"
                       : ends(".js") ? "text/javascript"
                       : ends(".json") ? "application/json"
                       : ends(".png") ? "image/png"
                       : ends(".css") ? "text/css"
                                      : "application/octet-stream";
  return asset;
}

Status permission_gate(const ResolvedPermissions& table, std::string_view name, std::string_view,
                       std::string_view, bool local_content) {
  if (local_content && table.allowed.contains(std::string(name))) return {};
  return Error{"Command " + std::string(name) + " not allowed by ACL"};
}

}  // namespace framework
