// Draws the sprite set and the icons from their text sources.
//
//   vorn-sprite-gen <source dir> <sprite dir> <icon dir> [<contact sheet .png>]
#include <cstdio>
#include <exception>
#include <filesystem>

#include "contact_sheet.hpp"
#include "icons.hpp"
#include "png_file.hpp"
#include "render.hpp"
#include "sprite_set.hpp"

namespace fs = std::filesystem;
using namespace sprites;

namespace {

// The application icon draws its outline at alpha 236; the sprites use 235.
constexpr std::uint8_t kIconOutlineAlpha = 236;

}  // namespace

int main(int argc, char** argv) {
  // The program name, three directories and an optional contact sheet path; any other argument
  // count exits with 2 before anything is read.
  if (argc != 4 && argc != 5) {
    std::fprintf(stderr, "usage: %s <source dir> <sprite dir> <icon dir> [<contact sheet .png>]\n",
                 argv[0]);
    return 2;
  }
  try {
    const fs::path source_dir = argv[1], sprite_dir = argv[2], icon_dir = argv[3];
    // Source errors throw before any directory is created, so a failed build writes nothing.
    SpriteSet set = build_sprite_set(source_dir);
    fs::create_directories(sprite_dir);
    for (const auto& img : set.images) write_file(sprite_dir / (img.name + ".png"), encode_png(img.image));

    // The icon is the first species' base figure with the icon outline alpha, stretched by
    // fill_square to its default 256 pixels.
    const Image icon = fill_square(render(set.species[0].base, kIconOutlineAlpha));
    fs::create_directories(icon_dir);
    write_file(icon_dir / "app_icon.rgba", icon.rgba);
    // The order 32, 128, 256 matters because the file names below pick entries by index; the 256
    // entry is the unshrunk icon and is also written as 128x128@2x.
    const std::vector<IconEntry> entries = {{32, encode_png(shrink(icon, 32))},
                                            {128, encode_png(shrink(icon, 128))},
                                            {256, encode_png(icon)}};
    write_file(icon_dir / "32x32.png", entries[0].png);
    write_file(icon_dir / "128x128.png", entries[1].png);
    write_file(icon_dir / "128x128@2x.png", entries[2].png);
    write_file(icon_dir / "icon.ico", ico_file(entries));
    write_file(icon_dir / "icon.icns", icns_file(entries));

    if (argc == 5) {
      const fs::path sheet = argv[4];
      // A bare file name has no parent path, so no directory is created for it.
      if (sheet.has_parent_path()) fs::create_directories(sheet.parent_path());
      write_file(sheet, encode_png(contact_sheet(set, icon)));
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vorn-sprite-gen: %s\n", e.what());
    return 1;
  }
  return 0;
}
