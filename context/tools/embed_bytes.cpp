// embed_bytes INPUT OUTPUT [EXPECTED_SIZE]
// Writes INPUT's bytes as an initializer list ("0x..,0x..,") for `#include` inside an array.
// With EXPECTED_SIZE, an input of any other size fails the build.
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

#include "c_bytes.hpp"

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::cerr << "usage: embed_bytes INPUT OUTPUT [EXPECTED_SIZE]\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "embed_bytes: cannot read " << argv[1] << "\n";
    return 1;
  }
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (argc == 4 && bytes.size() != std::stoull(argv[3])) {
    std::cerr << "embed_bytes: " << argv[1] << " holds " << bytes.size() << " bytes, expected "
              << argv[3] << "\n";
    return 1;
  }
  if (bytes.empty()) {
    std::cerr << "embed_bytes: " << argv[1] << " is empty\n";
    return 1;
  }
  std::ostringstream text;
  write_c_bytes(text, bytes);
  std::string body = text.str();
  if (body.back() == '\n') body.pop_back();
  if (body.back() == ',') body.pop_back();  // the includer adds what follows
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out << body << '\n';
  if (!out) {
    std::cerr << "embed_bytes: cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
