// The default window icon's pixels, compiled in.
#include "context/embedded.hpp"

namespace context {
namespace {
constexpr std::size_t kIconBytes = std::size_t{kAppIconSide} * kAppIconSide * 4;

// Generated from icons/app_icon.rgba (the build checks its size).
const std::uint8_t kIconRgba[] = {
#include VORN_APP_ICON_INC
};
static_assert(sizeof(kIconRgba) == kIconBytes, "the application icon must be 256 x 256 RGBA");
}  // namespace

framework::Image app_icon() { return {kIconRgba, kAppIconSide, kAppIconSide}; }

}  // namespace context
