/*
 * Reads one species source text, line by line, into a SpeciesArt. parse_species first sorts each
 * line into the section named by the last unindented heading, keeping map rows together with their
 * line numbers. Only once the whole text has been read does it check the counts and turn rows into
 * cells, so an error about a row still names that row's own line. Reader carries the origin name
 * into every error message.
 */
#include "species_art.hpp"

#include <charconv>
#include <sstream>
#include <tuple>

namespace sprites {

const LegendEntry* Legend::find(char symbol) const {
  // Linear scan that returns the first match; parse_species refuses duplicate symbols, so a parsed
  // legend has at most one.
  for (const auto& e : entries)
    if (e.symbol == symbol) return &e;
  return nullptr;
}

Rgb Legend::border() const {
  for (const auto& e : entries)
    if (e.role == Role::Border) return e.colour;
  // A legend without a border entry yields black from the value-initialised Rgb.
  return {};
}

std::vector<Rgb> Legend::body() const {
  std::vector<Rgb> out;
  for (const auto& e : entries)
    if (e.role == Role::Body) out.push_back(e.colour);
  return out;
}

namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

struct Reader {
  const std::string& origin;
  [[noreturn]] void fail(int line_no, const std::string& what) const {
    throw SourceError(origin + ":" + std::to_string(line_no) + ": " + what);
  }
};

std::optional<Rgb> parse_hex(std::string_view s) {
  // Only '#' followed by exactly six characters is considered.
  if (s.size() != 7 || s[0] != '#') return std::nullopt;
  unsigned value = 0;
  auto [end, ec] = std::from_chars(s.data() + 1, s.data() + 7, value, 16);
  // end must reach the seventh character, so any character that is not a hex digit fails the
  // parse.
  if (ec != std::errc() || end != s.data() + 7) return std::nullopt;
  // For example "#9E330D" reads as 0x9E330D, giving r = 0x9E, g = 0x33, b = 0x0D; each cast keeps
  // the low 8 bits.
  return Rgb{static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
             static_cast<std::uint8_t>(value)};
}

// "|....|" -> the cells between the bars, or nullopt when the line is not a map row.
std::optional<std::string_view> map_row(std::string_view line) {
  if (line.size() < 2 || line.front() != '|' || line.back() != '|') return std::nullopt;
  return line.substr(1, line.size() - 2);
}

Cell to_cell(char symbol, const Legend& legend, const Reader& rd, int line_no) {
  // '.' and '@' are decided before any legend lookup, which is why the legend reserves them.
  if (symbol == '.') return {};
  if (symbol == '@') return {CellKind::Eye, {0x1F, 0x1F, 0x1F}, '@'};
  const LegendEntry* e = legend.find(symbol);
  // fail never returns, so e is non-null from here on.
  if (!e) rd.fail(line_no, std::string("symbol '") + symbol + "' is not in the legend");
  return {CellKind::Colour, e->colour, symbol};
}

void fill_row(Figure& fig, int row, std::string_view cells, const Legend& legend, const Reader& rd,
              int line_no) {
  if (static_cast<int>(cells.size()) != fig.cols)
    rd.fail(line_no, "a row has " + std::to_string(cells.size()) + " cells, expected " +
                         std::to_string(fig.cols));
  for (int c = 0; c < fig.cols; ++c) fig.at(c, row) = to_cell(cells[c], legend, rd, line_no);
}

}  // namespace

SpeciesArt parse_species(std::string_view text, const std::string& name, const std::string& origin) {
  Reader rd{origin};
  SpeciesArt art;
  art.name = name;

  enum class Section { None, Legend, Base, Walk, Hang } section = Section::None;
  std::vector<std::pair<int, std::string>> base_rows, hang_rows;
  std::vector<std::tuple<int, int, std::string>> walk_rows;  // line, row, cells
  bool saw_base = false, saw_walk = false;

  std::istringstream in{std::string(text)};
  std::string raw;
  int line_no = 0;
  while (std::getline(in, raw)) {
    ++line_no;
    std::string_view line = trim(raw);
    if (line.empty()) continue;
    // Indentation is judged on the raw line: headings and comments start at column 0, and all
    // content is indented.
    bool indented = raw.front() == ' ' || raw.front() == '\t';
    if (!indented) {
      // Only an unindented '#' starts a comment; an indented '#' is the border symbol in the
      // legend.
      if (line.front() == '#') continue;  // comment
      if (line == "legend") section = Section::Legend;
      else if (line == "base") section = Section::Base, saw_base = true;
      else if (line == "walk") section = Section::Walk, saw_walk = true;
      else if (line == "hang") section = Section::Hang;
      else rd.fail(line_no, "unknown section '" + std::string(line) + "'");
      continue;
    }
    switch (section) {
      // fail never returns, so this case cannot fall through into Legend.
      case Section::None: rd.fail(line_no, "content before the first section");
      case Section::Legend: {
        // "<symbol> = #RRGGBB <role>"
        std::istringstream fields{std::string(line)};
        std::string sym, eq, hex, role;
        // Missing fields stay empty and fail the checks below; any words after the role are
        // ignored.
        fields >> sym >> eq >> hex >> role;
        auto colour = parse_hex(hex);
        if (sym.size() != 1 || eq != "=" || !colour)
          rd.fail(line_no, "expected '<symbol> = #RRGGBB border|body|accent'");
        if (sym[0] == '.' || sym[0] == '@' || sym[0] == '|')
          rd.fail(line_no, "'.', '@' and '|' are reserved symbols");
        if (art.legend.find(sym[0])) rd.fail(line_no, "symbol '" + sym + "' given twice");
        // r is set on every path that reaches its use, because the last branch calls fail.
        Role r;
        if (role == "border") r = Role::Border;
        else if (role == "body") r = Role::Body;
        else if (role == "accent") r = Role::Accent;
        else rd.fail(line_no, "role must be border, body or accent");
        // A second border entry is refused even when it uses a new symbol.
        if (r == Role::Border)
          for (const auto& e : art.legend.entries)
            if (e.role == Role::Border) rd.fail(line_no, "a second border colour");
        art.legend.entries.push_back({sym[0], *colour, r});
        break;
      }
      case Section::Base:
      case Section::Hang: {
        auto cells = map_row(line);
        if (!cells) rd.fail(line_no, "expected a map row '|...|'");
        (section == Section::Base ? base_rows : hang_rows).emplace_back(line_no, std::string(*cells));
        break;
      }
      case Section::Walk: {
        if (line == "same") {
          art.walk_is_base = true;
          break;
        }
        int row = -1;
        // from_chars reads the leading row number, and end marks where the map row begins after
        // optional spaces.
        auto [end, ec] = std::from_chars(line.data(), line.data() + line.size(), row);
        auto cells = map_row(trim(line.substr(end - line.data())));
        if (ec != std::errc() || !cells || row < 0 || row >= kGridRows)
          rd.fail(line_no, "expected '<row 0-10> |...|' or 'same'");
        walk_rows.emplace_back(line_no, row, std::string(*cells));
        break;
      }
    }
  }

  // '#' must be in the legend and must be the border; errors found after the loop name the last
  // line read.
  if (art.legend.entries.empty() || art.legend.find('#') == nullptr ||
      art.legend.find('#')->role != Role::Border)
    rd.fail(line_no, "the legend needs the border colour as '#'");
  if (!saw_base || base_rows.size() != kGridRows)
    rd.fail(line_no, "the base map needs " + std::to_string(kGridRows) + " rows");
  if (!saw_walk) rd.fail(line_no, "a walk section is missing");
  if (art.walk_is_base && !walk_rows.empty()) rd.fail(line_no, "walk is 'same' and has rows too");

  art.base = Figure(kGridCols, kGridRows);
  for (int r = 0; r < kGridRows; ++r)
    fill_row(art.base, r, base_rows[r].second, art.legend, rd, base_rows[r].first);
  // walk starts as a copy of base, and each walk line replaces one whole row; if a row number
  // repeats, the later line wins.
  art.walk = art.base;
  for (const auto& [ln, row, cells] : walk_rows) fill_row(art.walk, row, cells, art.legend, rd, ln);

  // The hang map is optional, but when it is present it needs all kGridRows rows.
  if (!hang_rows.empty()) {
    if (hang_rows.size() != kGridRows)
      rd.fail(line_no, "the hang map needs " + std::to_string(kGridRows) + " rows");
    art.hang = Figure(kGridCols, kGridRows);
    for (int r = 0; r < kGridRows; ++r)
      fill_row(*art.hang, r, hang_rows[r].second, art.legend, rd, hang_rows[r].first);
  }
  return art;
}

}  // namespace sprites
