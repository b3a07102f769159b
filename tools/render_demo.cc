// render_demo: writes what the renderer makes of a bulletin or a file list,
// for the end-to-end tests that open the results in a browser and replay
// them in a terminal emulator.
//
// Usage: render_demo html LIST OUTPUT      the list as a web page
//        render_demo ansi BULLETIN OUTPUT  the bulletin's screens as ANSI
//        render_demo cells BULLETIN OUTPUT the bulletin's final screens as JSON:
//            {"screens": [{"cursor": [ROW, COLUMN], "rows": [[[GLYPH, FG, BG, BLINK], ...80 cells], ...]}]}
//
// A LIST holds the board's name on its first line, then one file a line:
// DOWNLOADS, FILE_NAME and DESCRIPTION separated by tabs. In every field
// "\xNN" stands for the byte with hex value NN (code page 437) and "\\" for a
// backslash. Files are read and written as bytes.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "render/ansi_text.h"
#include "render/html_page.h"
#include "render/renderer.h"

namespace {

using namespace zolt::render;

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

int HexDigit(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}

std::string Unescape(const std::string& field) {
  std::string bytes;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 1 < field.size() && field[i + 1] == '\\') {
      bytes.push_back('\\');
      ++i;
    } else if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] == 'x' && HexDigit(field[i + 2]) >= 0 &&
               HexDigit(field[i + 3]) >= 0) {
      bytes.push_back(static_cast<char>(HexDigit(field[i + 2]) * 16 + HexDigit(field[i + 3])));
      i += 3;
    } else {
      bytes.push_back(field[i]);
    }
  }
  return bytes;
}

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::string field;
  std::istringstream in(line);
  while (std::getline(in, field, '\t')) fields.push_back(Unescape(field));
  return fields;
}

FileList ReadList(const std::string& path) {
  std::istringstream in(ReadBytes(path));
  FileList list;
  std::string line;
  bool first = true;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (first) {
      list.boardName = Unescape(line);
      first = false;
      continue;
    }
    if (line.empty()) continue;
    std::vector<std::string> fields = Fields(line);
    if (fields.size() < 2 || fields.size() > 3) throw std::runtime_error("a file line needs 2 or 3 fields: " + line);
    fields.resize(3);
    list.files.push_back({fields[1], static_cast<std::uint32_t>(std::stoul(fields[0])), fields[2]});
  }
  return list;
}

std::string CellsJson(const std::vector<Screen>& screens) {
  std::string json = "{\"screens\": [";
  for (std::size_t s = 0; s < screens.size(); ++s) {
    const Screen& screen = screens[s];
    if (s > 0) json += ", ";
    json += "{\"cursor\": [" + std::to_string(screen.cursor.row) + ", " + std::to_string(screen.cursor.column) +
            "], \"rows\": [";
    for (std::size_t r = 0; r < screen.rows.size(); ++r) {
      if (r > 0) json += ",";
      json += "\n[";
      for (std::size_t c = 0; c < screen.rows[r].size(); ++c) {
        const Cell& cell = screen.rows[r][c];
        if (c > 0) json += ",";
        json += "[" + std::to_string(cell.glyph) + "," + std::to_string(cell.attribute.foreground) + "," +
                std::to_string(cell.attribute.background) + "," + (cell.attribute.blink ? "1" : "0") + "]";
      }
      json += "]";
    }
    json += "]}";
  }
  json += "]}\n";
  return json;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: render_demo html|ansi|cells INPUT OUTPUT\n");
    return 2;
  }
  const std::string mode = argv[1];
  try {
    if (mode == "html") {
      WriteBytes(argv[3], HtmlPage(ReadList(argv[2])));
    } else if (mode == "ansi") {
      WriteBytes(argv[3], AnsiText(RenderPages(ReadBytes(argv[2]))));
    } else if (mode == "cells") {
      WriteBytes(argv[3], CellsJson(FinalScreens(RenderPages(ReadBytes(argv[2])))));
    } else {
      std::fprintf(stderr, "render_demo: unknown mode %s\n", argv[1]);
      return 2;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "render_demo: %s\n", e.what());
    return 1;
  }
  return 0;
}
