// The framework's page-bridge script, compiled in as text.
#include "context/embedded.hpp"

namespace context {
namespace {
// Generated from framework/bridge/page_bridge.js, with a closing NUL.
const char kScript[] = {
#include "page_bridge.inc"
    , 0};
}  // namespace

std::string_view page_api_script() { return {kScript, sizeof(kScript) - 1}; }

}  // namespace context
