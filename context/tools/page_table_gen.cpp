// page_table_gen [--allow-missing] DIST_DIR OUTPUT NAMESPACE
// Compiles a page build folder into a C++ source that defines
//   const framework::PageFiles& NAMESPACE::page_files();
// Every file becomes one Brotli stream (quality 11); files with equal bytes share one stream. The
// keys are the files' paths below DIST_DIR with a leading "/", sorted byte for byte. Every ".js"
// file's content-security hash ("'sha256-<Base64>'") goes into the global hash list.
// OUTPUT is left untouched when its inputs have not changed, so the build recompiles only then.
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <brotli/encode.h>
#include <glib.h>

#include "c_bytes.hpp"

namespace fs = std::filesystem;
namespace {

// Bump when the emitted source changes shape, so existing outputs are regenerated.
constexpr std::string_view kFormat = "page-table-1";

struct Entry {
  std::string key;
  std::string bytes;
  std::size_t stream = 0;
};

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<Entry> collect(const fs::path& dist) {
  std::vector<Entry> entries;
  for (const auto& item : fs::recursive_directory_iterator(dist)) {
    if (!item.is_regular_file()) continue;
    entries.push_back({"/" + fs::relative(item.path(), dist).generic_string(),
                       read_file(item.path())});
  }
  std::sort(entries.begin(), entries.end(),
            [](const Entry& a, const Entry& b) { return a.key < b.key; });
  return entries;
}

std::string compress(const std::string& plain) {
  std::string out(std::max<std::size_t>(BrotliEncoderMaxCompressedSize(plain.size()), 64), '\0');
  std::size_t size = out.size();
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                             plain.size(), reinterpret_cast<const std::uint8_t*>(plain.data()),
                             &size, reinterpret_cast<std::uint8_t*>(out.data()))) {
    throw std::runtime_error("Brotli compression failed");
  }
  out.resize(size);
  return out;
}

// Compresses the distinct contents on all cores: quality 11 is slow.
std::vector<std::string> compress_all(const std::vector<const std::string*>& contents) {
  std::vector<std::string> streams(contents.size());
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t i; (i = next++) < contents.size();) streams[i] = compress(*contents[i]);
  };
  std::vector<std::jthread> workers;
  const unsigned count = std::max(1u, std::thread::hardware_concurrency());
  for (unsigned w = 1; w < count; ++w) workers.emplace_back(work);
  work();
  return streams;
}

std::string sha256(std::string_view bytes) {
  GChecksum* checksum = g_checksum_new(G_CHECKSUM_SHA256);
  g_checksum_update(checksum, reinterpret_cast<const guchar*>(bytes.data()),
                    static_cast<gssize>(bytes.size()));
  guint8 digest[32];
  gsize length = sizeof digest;
  g_checksum_get_digest(checksum, digest, &length);
  g_checksum_free(checksum);
  return {reinterpret_cast<const char*>(digest), length};
}

std::string base64(std::string_view bytes) {
  gchar* text = g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
  std::string out(text);
  g_free(text);
  return out;
}

std::string hex(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) {
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}

// A C++ string literal for any text: printable ASCII as is, everything else as octal escapes.
std::string literal(std::string_view text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\' && c != '?') {
      out += static_cast<char>(c);
    } else {
      const char escape[] = {'\\', char('0' + (c >> 6)), char('0' + ((c >> 3) & 7)),
                             char('0' + (c & 7))};
      out.append(escape, sizeof escape);
    }
  }
  return out + "\"";
}

std::string fingerprint(const std::vector<Entry>& entries, std::string_view ns) {
  std::string all(kFormat);
  all.append(ns).push_back('\0');
  for (const Entry& e : entries) {
    all.append(e.key).push_back('\0');
    all.append(std::to_string(e.bytes.size())).push_back('\0');
    all.append(sha256(e.bytes));
  }
  return "// fingerprint " + hex(sha256(all));
}

std::string first_line(const fs::path& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  bool allow_missing = false;
  if (!args.empty() && args[0] == "--allow-missing") {
    allow_missing = true;
    args.erase(args.begin());
  }
  if (args.size() != 3) {
    std::cerr << "usage: page_table_gen [--allow-missing] DIST_DIR OUTPUT NAMESPACE\n";
    return 2;
  }
  const fs::path dist = args[0];
  const fs::path output = args[1];
  const std::string& ns = args[2];
  try {
    std::vector<Entry> entries;
    if (fs::is_directory(dist)) {
      entries = collect(dist);
    } else if (!allow_missing) {
      std::cerr << "page_table_gen: the page build output " << dist << " is missing\n";
      return 1;
    }
    const std::string stamp = fingerprint(entries, ns);
    if (first_line(output) == stamp) return 0;

    // One stream per distinct content, in order of first appearance.
    std::map<std::string_view, std::size_t> stream_of;
    std::vector<const std::string*> contents;
    for (Entry& e : entries) {
      auto [it, fresh] = stream_of.try_emplace(e.bytes, contents.size());
      if (fresh) contents.push_back(&e.bytes);
      e.stream = it->second;
    }
    const std::vector<std::string> streams = compress_all(contents);

    std::ostringstream out;
    out << stamp << "\n// Generated by page_table_gen from the page build output; do not edit.\n"
        << "#include <iterator>\n\n#include \"framework/assets.hpp\"\n\nnamespace {\n";
    for (std::size_t s = 0; s < streams.size(); ++s) {
      out << "const std::uint8_t kStream" << s << "[] = {\n";
      write_c_bytes(out, streams[s]);
      out << "};\n";
    }
    if (!entries.empty()) {
      out << "const framework::PageFile kFiles[] = {\n";
      for (const Entry& e : entries) {
        out << "    {std::string_view(" << literal(e.key) << ", " << e.key.size() << "), kStream"
            << e.stream << ", sizeof kStream" << e.stream << ", " << e.bytes.size() << "},\n";
      }
      out << "};\n";
    }
    out << "}  // namespace\n\nnamespace " << ns << " {\n"
        << "const framework::PageFiles& page_files() {\n"
        << "  static const framework::PageFiles files{"
        << (entries.empty() ? "nullptr, 0" : "kFiles, std::size(kFiles)") << ", {";
    for (const Entry& e : entries) {
      if (e.key.ends_with(".js")) out << literal("'sha256-" + base64(sha256(e.bytes)) + "'") << ", ";
    }
    out << "}};\n  return files;\n}\n}  // namespace " << ns << "\n";

    std::size_t plain = 0, stored = 0, distinct = 0;
    for (const Entry& e : entries) {
      plain += e.bytes.size();
      stored += streams[e.stream].size();
    }
    for (const std::string& s : streams) distinct += s.size();
    std::cout << "page files: " << entries.size() << " keys, " << streams.size() << " streams, "
              << plain << " bytes plain, " << stored << " stored (" << distinct << " distinct)\n";

    const fs::path temporary = output.string() + ".tmp";
    {
      std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
      file << out.str();
      if (!file) throw std::runtime_error("cannot write " + temporary.string());
    }
    fs::rename(temporary, output);
  } catch (const std::exception& error) {
    std::cerr << "page_table_gen: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
