/*
 * Tests the page file table. A fixture table is compared file by file with the fixture folder, and
 * its content types, exact-match misses and per-request buffers are checked, as well as an empty
 * table. The real table is compared with the page build output when that output exists, including
 * its script hashes, sprite names and shared streams; otherwise that test is skipped. The app icon
 * is compared with its raw RGBA file.
 */
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>

#include <gtest/gtest.h>

#include "context/embedded.hpp"
#include "framework/assets.hpp"

namespace fixture_table {
// The fixture table compared below against VORN_PAGE_FIXTURE.
const framework::PageFiles& page_files();
}

namespace {
namespace fs = std::filesystem;

// Reads the whole file as binary; a file that cannot be opened gives an empty vector.
std::vector<std::uint8_t> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every file under `dist` is a key whose served bytes are the file's, and there is no other key.
void expect_round_trip(const framework::PageFiles& table, const fs::path& dist) {
  std::set<std::string> keys_on_disk;
  for (const auto& item : fs::recursive_directory_iterator(dist)) {
    if (!item.is_regular_file()) continue;
    // The key is "/" plus the relative path with '/' separators, so "sprites/moth.png" becomes
    // "/sprites/moth.png".
    const std::string key = "/" + fs::relative(item.path(), dist).generic_string();
    keys_on_disk.insert(key);
    const auto served = framework::serve_asset(table, key);
    ASSERT_TRUE(served.has_value()) << key;
    EXPECT_EQ(served->bytes, read_file(item.path())) << key;
  }
  std::set<std::string> keys_in_table;
  // Keys come from the table's own array, so a key with no file on disk makes the sets differ.
  for (std::size_t i = 0; i < table.count; ++i) keys_in_table.emplace(table.files[i].key);
  EXPECT_EQ(keys_in_table, keys_on_disk);
}

TEST(PageFileTable, FixtureRoundTripsAndSharesEqualFiles) {
  const framework::PageFiles& table = fixture_table::page_files();
  expect_round_trip(table, VORN_PAGE_FIXTURE);

  const auto* hush = table.find("/sprites/hush.png");
  const auto* hush_walk = table.find("/sprites/hush-walk.png");
  const auto* moth = table.find("/sprites/moth.png");
  ASSERT_TRUE(hush && hush_walk && moth);
  // Pointers are compared, not bytes: equal files share one stored stream, and different files do
  // not.
  EXPECT_EQ(hush->compressed, hush_walk->compressed);
  EXPECT_NE(hush->compressed, moth->compressed);

  // A zero-length file is still a key and is served as empty bytes.
  const auto empty = framework::serve_asset(table, "/sprites/empty.png");
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->bytes.empty());

  EXPECT_EQ(table.global_script_hashes,
            std::vector<std::string>{"'sha256-Zsik7tliXt9TZiVI98JWOT0LuTrsIXs8cXSzpfU58sc='"});
}

TEST(PageFileTable, ServesContentTypesAndMissesExactly) {
  const framework::PageFiles& table = fixture_table::page_files();
  const struct {
    std::string_view path, content_type;
  } found[] = {
      {"/index.html", "text/html"},
      {"/assets/index-t3st.js", "text/javascript"},
      {"/fixture.json", "application/json"},
      {"/sprites/moth.png", "image/png"},
  };
  for (const auto& f : found) {
    const auto served = framework::serve_asset(table, f.path);
    ASSERT_TRUE(served.has_value()) << f.path;
    EXPECT_EQ(served->content_type, f.content_type) << f.path;
  }
  // Lookup is exact: no case folding, no added or removed slash, no "./" or "//" normalisation,
  // and no match on folder names.
  for (const char* miss : {"/Index.html", "/INDEX.HTML", "index.html", "./index.html", "",
                           "/", "/sprites", "/sprites/", "/index.html/", "//index.html",
                           "/index.htm", "/sprites/nope.png"}) {
    EXPECT_EQ(table.find(miss), nullptr) << miss;
    EXPECT_FALSE(framework::serve_asset(table, miss).has_value()) << miss;
  }
  // Each request gets its own buffer.
  auto first = framework::serve_asset(table, "/index.html");
  auto second = framework::serve_asset(table, "/index.html");
  ASSERT_TRUE(first && second);
  // The two results are equal in content but held in different buffers.
  EXPECT_NE(first->bytes.data(), second->bytes.data());
  EXPECT_EQ(first->bytes, second->bytes);
}

TEST(PageFileTable, EmptyTableFindsNothing) {
  const framework::PageFiles none{};
  EXPECT_EQ(none.find("/index.html"), nullptr);
  EXPECT_FALSE(framework::serve_asset(none, "/index.html").has_value());
}

TEST(PageFiles, MatchThePageBuildOutput) {
  const fs::path dist = VORN_PAGE_DIST;
  // Skipped when no page build output exists.
  if (!fs::is_directory(dist)) GTEST_SKIP() << "no page build output at " << dist;
  const framework::PageFiles& table = context::page_files();
  expect_round_trip(table, dist);

  std::size_t plain = 0, stored = 0, distinct = 0;
  std::set<const std::uint8_t*> streams;
  for (std::size_t i = 0; i < table.count; ++i) {
    const auto& file = table.files[i];
    plain += file.plain_size;
    stored += file.compressed_size;
    // Streams are counted once per pointer, so distinct sums only the stored size of unique
    // streams.
    if (streams.insert(file.compressed).second) distinct += file.compressed_size;
  }
  std::cout << "page files: " << table.count << " keys, " << streams.size() << " streams, "
            << plain << " bytes plain, " << stored << " stored (" << distinct << " distinct)\n";

  const auto index = framework::serve_asset(table, "/index.html");
  ASSERT_TRUE(index.has_value());
  EXPECT_EQ(index->content_type, "text/html");
  EXPECT_EQ(table.global_script_hashes.size(), 1u);
  for (const auto& hash : table.global_script_hashes) {
    // 53 = 8 for "'sha256-" + 44 for the base64 of a 32-byte digest + 1 for the closing quote.
    EXPECT_EQ(hash.size(), 53u);
    EXPECT_TRUE(hash.starts_with("'sha256-") && hash.ends_with("'")) << hash;
  }
  // The sprites arrive with the sprite set; once any is there, every name the page forms must be.
  bool has_sprites = false;
  for (std::size_t i = 0; i < table.count; ++i) {
    has_sprites = has_sprites || table.files[i].key.starts_with("/sprites/");
  }
  // Without any sprite the sprite checks are skipped.
  if (!has_sprites) return;
  // 17 species times 3 variants: 51 keys, each served as PNG.
  for (const char* species : {"ember", "sprout", "puddle", "spark", "boulder", "breeze", "moth",
                              "grub", "glitch", "beacon", "spindle", "quill", "hush", "squall",
                              "anvil", "dart", "mimic"}) {
    for (const char* variant : {"", "-walk", "-sleep"}) {
      const std::string key = std::string("/sprites/") + species + variant + ".png";
      const auto served = framework::serve_asset(table, key);
      ASSERT_TRUE(served.has_value()) << key;
      EXPECT_EQ(served->content_type, "image/png");
    }
  }
  // Spindle alone has an extra hanging image.
  ASSERT_NE(table.find("/sprites/spindle-hang.png"), nullptr);
  // Walking hush and spark take no visible step: their two images are one stored stream.
  for (const char* species : {"hush", "spark"}) {
    const auto* base = table.find(std::string("/sprites/") + species + ".png");
    const auto* walk = table.find(std::string("/sprites/") + species + "-walk.png");
    // The base and walking images of these species must share one stream pointer.
    EXPECT_EQ(base->compressed, walk->compressed) << species;
  }
}

TEST(AppIcon, IsTheIconFileWhole) {
  const framework::Image icon = context::app_icon();
  EXPECT_EQ(icon.width, 256u);
  EXPECT_EQ(icon.height, 256u);
  ASSERT_NE(icon.rgba, nullptr);
  const fs::path file = VORN_APP_ICON_RGBA;
  if (!fs::exists(file)) GTEST_SKIP() << "no icon file at " << file;
  const std::vector<std::uint8_t> bytes = read_file(file);
  // 256 * 256 pixels * 4 bytes = 262144.
  ASSERT_EQ(bytes.size(), 262144u);
  // Compares every byte of the file with the icon's pixels.
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), icon.rgba));
}

}  // namespace
