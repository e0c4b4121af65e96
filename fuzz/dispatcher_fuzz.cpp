// The host's command dispatcher on the headless backend, as a page reaches it: any command name and
// argument body is answered exactly once, a name that is no command is refused with its own text.
//
// Input: the command name, a newline, then the argument body as JSON text. The body goes into a
// call's envelope and through the channel's reader of envelopes, as a page's call does; a body the
// reader refuses (not JSON, nested too deep) is sent as a raw byte body. The harness keeps every effect in its own temporary folder: the
// marker folder is there, each "file", "dir" and "cwd" text is taken as a name inside it, and the
// programs that open_link and start_fresh start (xdg-open, x-terminal-emulator, xterm) are stubs
// there that exit at once, found first on PATH.
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "fuzz_support.hpp"
#include "page_call.hpp"
#include "support.hpp"

namespace {

using framework::Json;

constexpr const char* kCommands[] = {"beat", "mtime", "answer", "dismiss", "read_dir", "read_text",
                                     "open_link", "marker_dir", "emit_agents", "start_fresh",
                                     "set_hitboxes"};

struct Harness {
  test::TempDir root;
  std::string markers = root / "markers";
  test::HeadlessApp app;

  Harness() {
    const std::string bin = root / "bin";
    fuzz::check(::mkdir(bin.c_str(), 0700) == 0, "the stub folder is made");
    for (const char* program : {"xdg-open", "x-terminal-emulator", "xterm"}) {
      const std::string path = bin + "/" + program;
      test::write(path, "#!/bin/sh\nexit 0\n");
      fuzz::check(::chmod(path.c_str(), 0700) == 0, "the stub can run");
    }
    const char* path = std::getenv("PATH");
    ::setenv("PATH", (bin + ":" + (path ? path : "/usr/bin:/bin")).c_str(), 1);
    ::setenv("VORN_MARKER_DIR", markers.c_str(), 1);
    ::setenv("TMPDIR", root.path().c_str(), 1);
    app.add_window("strip0");
    app.world().windows.at("strip0").page_listeners["vorn:agents"] = {1};
  }

  // A path text as a name inside the marker folder; "." and ".." (up to a NUL) get a prefix.
  std::string confined(std::string path) const {
    for (char& c : path)
      if (c == '/') c = '_';
    const std::string head = path.substr(0, path.find('\0'));
    if (head == "." || head == "..") path.insert(0, "_");
    return markers + "/" + path;
  }

  void confine_paths(Json& args) const {
    if (!args.is_object()) return;
    for (const char* key : {"file", "dir", "cwd"}) {
      auto member = args.find(key);
      if (member != args.end() && member->is_string()) *member = confined(member->get<std::string>());
    }
  }
};

bool is_command(const std::string& name) {
  for (const char* command : kCommands)
    if (name == command) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Harness harness;
  const std::string_view input = fuzz::as_text(data, size);
  const std::size_t newline = input.find('\n');
  const std::string name(input.substr(0, newline));
  const std::string_view rest = newline == std::string_view::npos ? "" : input.substr(newline + 1);

  framework::InvokeBody body;
  const std::string envelope = "{\"cmd\":\"\",\"args\":" + std::string(rest) + "}";
  auto call = framework::read_page_call(envelope);
  if (!call) {
    body = std::vector<std::uint8_t>(rest.begin(), rest.end());
  } else {
    Json& args = std::get<Json>(call.value().args);
    harness.confine_paths(args);
    body = std::move(args);
  }
  auto answer = framework::headless::invoke(harness.app.host(), "strip0", name, std::move(body));
  framework::headless::run_pending(harness.app.host());
  harness.app.world().deliveries.clear();

  if (is_command(name)) {
    fuzz::check(answer || (answer.error().message != "the call was never answered" &&
                           answer.error().message != "the command ended without an answer"),
                "every command answers");
  } else if (name.rfind("plugin:", 0) != 0) {
    fuzz::check(!answer && answer.error().message == "Command " + name + " not found",
                "another name is refused as not found");
  }
  return 0;
}
