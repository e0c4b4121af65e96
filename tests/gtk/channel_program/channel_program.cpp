// vorn_channel_program PAGE_DIR [--entry=DOC] [--take-mouse] [--fail-setup=TEXT]: the GTK backend's
// test program. It shows the files of PAGE_DIR (DOC, index.html by default) in one window per
// monitor, labelled "strip<i>" and made as the program makes its strips, with the program's own
// page bridge, and a tray icon whose "Quit" item ends it. The windows pass the mouse through unless
// --take-mouse; --fail-setup makes the setup hook fail with TEXT. Commands:
//   report {line}          prints "report: <line>" on standard output
//   echo {…}               answers its arguments
//   later {…}              answers its arguments from another thread after 10 ms
//   drop / drop_later      takes the call and never answers it (here, or on another thread)
//   twice                  answers "first", then rejects, then claims it was not handled
//   emit {name, payload}   emit_to_all
//   geometry               the window's outer position, inner size, scale and the monitors
//   pass_through {ignore}  set_pass_through on the calling window
//   close_me               close_web_window on the calling window
//   quit {code}            ask_exit
//   tick / tick_report     host-side round-trip timing of back-to-back calls
//   mark {token} / marked  keeps a token for the calling window, which its next document forgets
//                          (the page-load hook), and answers it (or null)
// Lines on standard input drive it from a test, each from a reader thread:
//   pass LABEL 0|1   set_pass_through      close LABEL   close_web_window
//   open LABEL       one more window, on the first monitor
//   quit CODE        ask_exit              windows       prints the labels of the open windows
//   move LABEL X Y   move_window           resize LABEL W H   resize_window
//   geometry LABEL   prints the outer position and inner size
//   busy MS EVERY    keeps the event loop busy for MS of every EVERY milliseconds (0 0: stops)
//   spawn PROGRAM ARG...  starts a child process of the program, with its standard output
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include <brotli/encode.h>
#include <glib.h>

#include "context/embedded.hpp"
#include "framework/app.hpp"
#include "framework/context.hpp"
#include "framework/event.hpp"
#include "framework/invoke.hpp"
#include "framework/tray.hpp"
#include "framework/window.hpp"
#include "strips.hpp"

using namespace framework;

namespace {

struct OwnedPage {
  std::vector<std::string> keys;
  std::vector<std::vector<std::uint8_t>> streams;
  std::vector<PageFile> files;
  PageFiles table;
};

OwnedPage load_page_dir(const std::filesystem::path& dir) {
  OwnedPage page;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    page.keys.push_back("/" + std::filesystem::relative(entry.path(), dir).generic_string());
  }
  std::sort(page.keys.begin(), page.keys.end());
  std::vector<std::size_t> plain_sizes;
  for (const std::string& key : page.keys) {
    std::ifstream in(dir / key.substr(1), std::ios::binary);
    std::vector<std::uint8_t> plain((std::istreambuf_iterator<char>(in)), {});
    std::vector<std::uint8_t> stream(BrotliEncoderMaxCompressedSize(plain.size()) + 16);
    std::size_t size = stream.size();
    BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, plain.size(), plain.data(), &size,
                          stream.data());
    stream.resize(size);
    plain_sizes.push_back(plain.size());
    page.streams.push_back(std::move(stream));
  }
  for (std::size_t i = 0; i < page.keys.size(); ++i)
    page.files.push_back(PageFile{page.keys[i], page.streams[i].data(), page.streams[i].size(), plain_sizes[i]});
  page.table.files = page.files.data();
  page.table.count = page.files.size();
  return page;
}

struct Options {
  std::filesystem::path page_dir;
  std::string entry = "index.html";
  bool take_mouse = false;
  std::optional<std::string> fail_setup;
};

Options options;

struct Ticks {
  std::vector<std::chrono::steady_clock::time_point> arrivals;
};

// Tokens by window label; touched on the event-loop thread only.
struct Marks {
  std::map<std::string, std::string> by_label;
};

// The program's own strip window settings, so that the backend is tested with what it serves.
WindowSettings strip_settings(std::size_t index, const Monitor& monitor) {
  WindowSettings settings = vorn::strip_window_settings(index, monitor);
  settings.entry_document = options.entry;
  return settings;
}

void print_line(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

bool handle_command(InvokeCall&& call) {
  const std::string& name = call.name();
  const Json args = std::holds_alternative<Json>(call.body()) ? std::get<Json>(call.body()) : Json();
  HostHandle host = call.host();
  if (name == "report") {
    print_line("report: " + args.value("line", std::string()));
    resolve_invoke(std::move(call), nullptr);
  } else if (name == "echo") {
    resolve_invoke(std::move(call), args);
  } else if (name == "later") {
    auto moved = std::make_shared<InvokeCall>(std::move(call));
    std::thread([moved, args] {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      resolve_invoke(std::move(*moved), args);
    }).detach();
  } else if (name == "drop") {
    InvokeCall dropped = std::move(call);
  } else if (name == "drop_later") {
    auto moved = std::make_shared<InvokeCall>(std::move(call));
    std::thread([moved]() mutable {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      moved.reset();
    }).detach();
  } else if (name == "twice") {
    resolve_invoke(std::move(call), "first");
    reject_invoke(std::move(call), "second");
    return false;
  } else if (name == "emit") {
    Status sent = emit_to_all(host, args.value("name", std::string()), args.value("payload", Json()));
    if (sent) resolve_invoke(std::move(call), nullptr);
    else reject_invoke(std::move(call), sent.error().message);
  } else if (name == "geometry") {
    const Window window = call.window();
    auto position = window_outer_position(host, window);
    auto size = window_inner_size(host, window);
    auto scale = window_scale_factor(host, window);
    Json monitors = Json::array();
    for (const Monitor& m : list_monitors(host))
      monitors.push_back({m.work_position.x, m.work_position.y, m.work_size.width, m.work_size.height});
    auto cursor = cursor_screen_position(host);
    resolve_invoke(std::move(call),
                   Json{{"label", window.label},
                        {"x", position ? position.value().x : -1},
                        {"y", position ? position.value().y : -1},
                        {"width", size ? size.value().width : 0},
                        {"height", size ? size.value().height : 0},
                        {"scale", scale ? scale.value() : 0.0},
                        {"cursor", cursor ? Json{cursor.value().x, cursor.value().y} : Json()},
                        {"monitors", monitors}});
  } else if (name == "pass_through") {
    Status done = set_pass_through(host, call.window(), args.value("ignore", true));
    resolve_invoke(std::move(call), done.ok());
  } else if (name == "close_me") {
    Status done = close_web_window(host, call.window());
    resolve_invoke(std::move(call), done.ok());
  } else if (name == "quit") {
    ask_exit(host, args.value("code", 0));
    resolve_invoke(std::move(call), nullptr);
  } else if (name == "tick") {
    lookup_state<Ticks>(host)->arrivals.push_back(std::chrono::steady_clock::now());
    resolve_invoke(std::move(call), nullptr);
  } else if (name == "tick_report") {
    auto& arrivals = lookup_state<Ticks>(host)->arrivals;
    std::vector<double> gaps;
    for (std::size_t i = 1; i < arrivals.size(); ++i)
      gaps.push_back(std::chrono::duration<double, std::milli>(arrivals[i] - arrivals[i - 1]).count());
    std::sort(gaps.begin(), gaps.end());
    Json answer = {{"calls", arrivals.size()},
                   {"median_ms", gaps.empty() ? 0.0 : gaps[gaps.size() / 2]},
                   {"p95_ms", gaps.empty() ? 0.0 : gaps[gaps.size() * 95 / 100]}};
    arrivals.clear();
    resolve_invoke(std::move(call), answer);
  } else if (name == "mark") {
    lookup_state<Marks>(host)->by_label[call.window().label] = args.value("token", std::string());
    resolve_invoke(std::move(call), nullptr);
  } else if (name == "marked") {
    auto& marks = lookup_state<Marks>(host)->by_label;
    auto found = marks.find(call.window().label);
    resolve_invoke(std::move(call), found == marks.end() ? Json() : Json(found->second));
  } else {
    return false;
  }
  return true;
}

void forget_mark(const HostHandle& host, const Window& window) {
  lookup_state<Marks>(host)->by_label.erase(window.label);
}

// Keeps the event loop busy for `busy` of every `every` milliseconds, as a host whose commands
// are slow would; both 0: idle.
struct BusyLoop {
  std::atomic<int> busy_ms{0};
  std::atomic<int> every_ms{0};
  std::once_flag started;

  void run(HostHandle host) {
    for (;;) {
      const int every = every_ms.load();
      std::this_thread::sleep_for(std::chrono::milliseconds(every > 0 ? every : 50));
      const int busy = busy_ms.load();
      if (busy <= 0) continue;
      (void)post_to_event_loop(host, [busy] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(busy);
        while (std::chrono::steady_clock::now() < until) {
        }
      });
    }
  }
};

BusyLoop busy_loop;

void spawn(const std::vector<std::string>& words) {
  std::vector<char*> argv;
  for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  // A child of the program itself (GLib would otherwise start it through a grandchild), reaped
  // by the event loop when it ends.
  GError* error = nullptr;
  GPid child = 0;
  if (!g_spawn_async(nullptr, argv.data(), nullptr,
                     GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD), nullptr, nullptr, &child,
                     &error)) {
    print_line(std::string("spawn failed: ") + error->message);
    g_error_free(error);
    return;
  }
  g_child_watch_add(child, [](GPid pid, gint, gpointer) { g_spawn_close_pid(pid); }, nullptr);
}

void read_driver_lines(HostHandle host) {
  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream words(line);
    std::string verb, label;
    words >> verb;
    if (verb == "pass") {
      int ignore = 1;
      words >> label >> ignore;
      auto window = find_window(host, label);
      print_line("did " + line + (window && set_pass_through(host, *window, ignore != 0) ? " ok" : " failed"));
    } else if (verb == "close") {
      words >> label;
      auto window = find_window(host, label);
      print_line("did " + line + (window && close_web_window(host, *window) ? " ok" : " failed"));
    } else if (verb == "open") {
      words >> label;
      std::vector<Monitor> monitors = list_monitors(host);
      Result<Window> built = Error{"no monitor"};
      if (!monitors.empty()) {
        WindowSettings settings = strip_settings(0, monitors[0]);
        settings.label = label;
        built = build_web_window(host, settings);
        if (built && !options.take_mouse) (void)set_pass_through(host, built.value(), true);
      }
      print_line("did " + line + (built ? " ok" : " failed: " + built.error().message));
    } else if (verb == "quit") {
      int code = 0;
      words >> code;
      print_line("did " + line);
      ask_exit(host, code);
    } else if (verb == "resize" || verb == "move") {
      long a = 0, b = 0;
      words >> label >> a >> b;
      auto window = find_window(host, label);
      Status done = !window ? Status(Error{"no window"})
                    : verb == "move" ? move_window(host, *window, static_cast<std::int32_t>(a), static_cast<std::int32_t>(b))
                                     : resize_window(host, *window, static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(b));
      print_line("did " + line + (done ? " ok" : " failed"));
    } else if (verb == "geometry") {
      words >> label;
      auto window = find_window(host, label);
      auto position = window ? window_outer_position(host, *window) : Result<PhysicalPosition>(Error{"no window"});
      auto size = window ? window_inner_size(host, *window) : Result<PhysicalSize>(Error{"no window"});
      print_line("geometry " + label + (position && size ? " " + std::to_string(position.value().x) + " " +
                 std::to_string(position.value().y) + " " + std::to_string(size.value().width) + " " +
                 std::to_string(size.value().height) : " failed"));
    } else if (verb == "windows") {
      std::string labels;
      for (const auto& [name, window] : list_webview_windows(host)) labels += name + " ";
      print_line("windows: " + labels);
    } else if (verb == "busy") {
      int busy = 0, every = 0;
      words >> busy >> every;
      busy_loop.every_ms = every;
      busy_loop.busy_ms = busy;
      std::call_once(busy_loop.started, [&host] { std::thread([host] { busy_loop.run(host); }).detach(); });
      print_line("did " + line);
    } else if (verb == "spawn") {
      std::vector<std::string> argv;
      for (std::string word; words >> word;) argv.push_back(word);
      if (!argv.empty()) spawn(argv);
    }
  }
}

Status open_strips(App& app) {
  const HostHandle& host = app.handle();
  std::vector<Monitor> monitors = list_monitors(host);
  for (std::size_t i = 0; i < monitors.size(); ++i) {
    auto window = build_web_window(host, strip_settings(i, monitors[i]));
    if (!window) return window.error();
    if (!options.take_mouse) (void)set_pass_through(host, window.value(), true);
  }
  auto item = create_menu_item(app, "quit", "Quit", true, std::nullopt);
  auto menu = create_menu(app);
  if (!item || !menu) return Error{"menu error"};
  if (Status appended = append_menu_item(menu.value(), item.value()); !appended) return appended;
  std::vector<std::uint8_t>* icon = new std::vector<std::uint8_t>(16 * 16 * 4, 0);
  for (std::size_t i = 0; i < icon->size(); i += 4) (*icon)[i] = 255, (*icon)[i + 3] = 255;
  auto tray = create_tray_icon(app, Image{icon->data(), 16, 16}, "Vorn channel program", menu.value(),
                               [](const HostHandle& h, const MenuEvent& event) {
                                 if (event.id == "quit") ask_exit(h, 0);
                               });
  if (!tray) return tray.error();
  std::thread(read_driver_lines, app.handle().clone()).detach();
  return {};
}

std::optional<Options> read_options(int argc, char** argv) {
  Options read;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument.starts_with("--entry=")) read.entry = argument.substr(8);
    else if (argument == "--take-mouse") read.take_mouse = true;
    else if (argument.starts_with("--fail-setup=")) read.fail_setup = std::string(argument.substr(13));
    else if (read.page_dir.empty() && !argument.starts_with("--")) read.page_dir = argument;
    else return std::nullopt;
  }
  if (read.page_dir.empty()) return std::nullopt;
  return read;
}

}  // namespace

int main(int argc, char** argv) {
  auto read = read_options(argc, argv);
  if (!read) {
    std::fprintf(stderr, "usage: vorn_channel_program PAGE_DIR [--entry=DOC] [--take-mouse] [--fail-setup=TEXT]\n");
    return 2;
  }
  options = std::move(*read);
  static OwnedPage page = load_page_dir(options.page_dir);

  AppBuilder builder = new_app_builder();
  manage_state(builder, std::make_shared<Ticks>());
  manage_state(builder, std::make_shared<Marks>());
  register_command_handler(builder, handle_command);
  register_setup_hook(builder, open_strips);
  register_page_load_hook(builder, forget_mark);
  if (options.fail_setup) {
    register_setup_hook(builder, [](App&) -> Status { return Error{*options.fail_setup}; });
  }

  AppContext context;
  context.config.product_name = "Vorn channel program";
  context.config.identifier = "vorn-channel-program";
  context.config.global_page_bridge = true;
  context.page_files = &page.table;
  context.page_api_script = {context::page_api_script()};
  for (const char* op : {"plugin:event|listen", "plugin:event|unlisten"}) {
    Grant grant;
    grant.windows.push_back(std::get<WildcardPattern>(compile_wildcard("strip*")));
    context.permissions.resolved.allowed[op].push_back(grant);
  }

  Result<App> app = build_app(std::move(builder), std::move(context));
  if (!app) {
    std::fprintf(stderr, "vorn_channel_program: failed to start: %s\n", app.error().message.c_str());
    return 101;
  }
  run_app(std::move(app).value(), [](const HostHandle&, RunEvent& event) {
    if (event.kind != RunEvent::Kind::ExitRequested) return;
    print_line(event.exit_code ? "exit requested: " + std::to_string(*event.exit_code) : "exit requested: none");
    if (!event.exit_code) refuse_exit(event);
  });
}
