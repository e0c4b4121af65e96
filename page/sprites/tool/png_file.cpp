/*
 * Encodes and decodes 8-bit RGBA PNG with libpng through in-memory byte buffers, and reads and
 * writes whole files. Both codec functions send libpng errors to on_png_error. It copies the
 * message into an ErrorSlot on the caller's stack and longjmps back to the caller's setjmp, where
 * the libpng structs are destroyed and a PngError is thrown. exif_block builds the big-endian TIFF
 * payload that encode_png embeds as the eXIf chunk.
 */
#include "png_file.hpp"

#include <png.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace sprites {

namespace {

// Big-endian, high byte first: 0x1234 gives 0x12 then 0x34; any bits above the low 16 are dropped.
void put16(Bytes& b, unsigned v) {
  b.push_back(static_cast<std::uint8_t>(v >> 8));
  b.push_back(static_cast<std::uint8_t>(v));
}
void put32(Bytes& b, std::uint32_t v) {
  put16(b, v >> 16);
  put16(b, v & 0xFFFF);
}

// One IFD entry whose value fits in its four value bytes.
void put_entry(Bytes& b, unsigned tag, unsigned type, std::uint32_t value) {
  constexpr unsigned kShort = 3;
  put16(b, tag);
  put16(b, type);
  put32(b, 1);
  if (type == kShort) {
    put16(b, value);
    put16(b, 0);
  } else {
    put32(b, value);
  }
}

// libpng reports errors by longjmp; the message is kept for the exception thrown afterwards.
struct ErrorSlot {
  // The initializer zero-fills the rest of the array, and on_png_error copies at most 255 bytes,
  // so the last byte always stays a terminator.
  char message[256] = "PNG error";
};

void on_png_error(png_structp png, png_const_charp message) {
  auto* slot = static_cast<ErrorSlot*>(png_get_error_ptr(png));
  std::strncpy(slot->message, message, sizeof slot->message - 1);
  // png_longjmp does not return; control resumes at the setjmp last made on this png struct's jump
  // buffer.
  png_longjmp(png, 1);
}
// Warnings are dropped; only errors abort.
void on_png_warning(png_structp, png_const_charp) {}

void append_to_bytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

struct ReadCursor {
  const Bytes* bytes;
  std::size_t pos;
};

void read_from_bytes(png_structp png, png_bytep data, png_size_t length) {
  auto* cur = static_cast<ReadCursor*>(png_get_io_ptr(png));
  // A read past the end raises a libpng error, which longjmps instead of copying partial data.
  if (cur->pos + length > cur->bytes->size()) png_error(png, "unexpected end of PNG data");
  std::memcpy(data, cur->bytes->data() + cur->pos, length);
  cur->pos += length;
}

}  // namespace

Bytes exif_block(int width, int height) {
  constexpr unsigned kShort = 3, kLong = 4;
  Bytes b = {'M', 'M', 0x00, 0x2A};
  put32(b, 8);  // IFD0 follows the header
  // 8 header bytes + 2 for the entry count + 12 for one entry + 4 for the next-IFD pointer = 26,
  // where the Exif IFD is appended directly after IFD0.
  constexpr std::uint32_t kExifIfdOffset = 8 + 2 + 12 + 4;
  // IFD0 holds exactly one entry, matching the 2 + 12 in the offset above.
  put16(b, 1);
  put_entry(b, 0x8769, kLong, kExifIfdOffset);  // ExifIFDPointer
  put32(b, 0);                                 // no next IFD
  // Three entries in the Exif IFD; the whole block is 26 + 2 + 36 + 4 = 68 bytes.
  put16(b, 3);
  put_entry(b, 0xA001, kShort, 1);  // ColorSpace: sRGB
  put_entry(b, 0xA002, kLong, static_cast<std::uint32_t>(width));   // PixelXDimension
  put_entry(b, 0xA003, kLong, static_cast<std::uint32_t>(height));  // PixelYDimension
  put32(b, 0);
  return b;
}

Bytes encode_png(const Image& img) {
  Bytes out;
  Bytes exif = exif_block(img.width, img.height);
  // libpng keeps a pointer to this slot, so it must live as long as png does.
  ErrorSlot error;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, on_png_error,
                                            on_png_warning);
  if (!png) throw PngError("cannot create a PNG writer");
  png_infop info = png_create_info_struct(png);
  // setjmp returns 0 when first called; a later libpng error jumps back here with a nonzero value,
  // so cleanup and the throw happen in this one place.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw PngError(error.message);
  }
  {
    png_set_write_fn(png, &out, append_to_bytes, nullptr);
    png_set_compression_level(png, 9);
    // One buffer larger than any of our images compresses to, so the data is one IDAT chunk.
    png_set_compression_buffer_size(png, 1 << 20);
    png_set_IHDR(png, info, static_cast<png_uint_32>(img.width),
                 static_cast<png_uint_32>(img.height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
    // The eXIf chunk carries exif_block's payload for this image's own width and height.
    png_set_eXIf_1(png, info, static_cast<png_uint_32>(exif.size()), exif.data());
    png_write_info(png, info);
    // Rows go out top to bottom straight from img.rgba; the const_cast is only there because
    // png_write_row takes a non-const pointer.
    for (int y = 0; y < img.height; ++y)
      png_write_row(png, const_cast<png_bytep>(img.at(0, y)));
    png_write_end(png, nullptr);
  }
  png_destroy_write_struct(&png, &info);
  return out;
}

Image decode_png(const Bytes& bytes) {
  ErrorSlot error;
  ReadCursor cur{&bytes, 0};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, on_png_error,
                                           on_png_warning);
  if (!png) throw PngError("cannot create a PNG reader");
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    throw PngError(error.message);
  }
  png_set_read_fn(png, &cur, read_from_bytes);
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
  // No libpng transformations are set, so only the exact layout encode_png writes is accepted;
  // anything else is rejected rather than converted.
  if (png_get_bit_depth(png, info) != 8 || png_get_color_type(png, info) != PNG_COLOR_TYPE_RGBA ||
      png_get_interlace_type(png, info) != PNG_INTERLACE_NONE) {
    png_destroy_read_struct(&png, &info, nullptr);
    throw PngError("not an 8-bit RGBA PNG without interlacing");
  }
  Image img(static_cast<int>(width), static_cast<int>(height));
  std::vector<png_bytep> rows(height);
  // The row pointers point into img's own buffer, so png_read_image decodes in place.
  for (png_uint_32 y = 0; y < height; ++y) rows[y] = img.at(0, static_cast<int>(y));
  // A new jump target now that the buffers exist, so that an error unwinds them normally.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    throw PngError(error.message);
  }
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return img;
}

Bytes read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  // Reads the whole file in binary mode; an empty file gives empty Bytes.
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // The stream state is checked after the write, so an open failure and a failed write both throw.
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace sprites
