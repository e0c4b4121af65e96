#pragma once
// Data compiled into the program: the page files, the default window icon, the page-bridge script.
#include <cstdint>
#include <string_view>

#include "framework/assets.hpp"
#include "framework/image.hpp"

namespace context {

inline constexpr std::uint32_t kAppIconSide = 256;

// The page's build output, each file one Brotli stream, sorted by key.
const framework::PageFiles& page_files();

// The default window icon: 256 x 256 RGBA, read-only for the life of the process.
framework::Image app_icon();

// The framework's page-bridge script, installed in every page.
std::string_view page_api_script();

}  // namespace context
