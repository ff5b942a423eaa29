/*
 * Renders a base as UTF-8 text. ExportBase walks the keyword lines and, through AppendShown,
 * writes each keyword and the sentences its ids name, escaped so that each line can be split back.
 */
#include "engine/base_export.h"

#include "common/cp1251.h"
#include "engine/keyword_ids.h"

namespace pvx {

// Escaping comes after conversion. UTF-8 multibyte sequences hold only bytes of 0x80 and above, so
// they never match the three marks.
void AppendShown(std::string& out, std::string_view text) {
  const std::string utf8 = Cp1251ToUtf8(text);
  for (const char c : utf8) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '|':
        out += "\\|";
        break;
      case '\n':
        out += "\\n";
        break;
      default:
        out += c;
    }
  }
}

void ExportBase(LineList sentences, LineList keywords, std::string& out) {
  for (size_t i = 0; i < keywords.size(); ++i) {
    const std::string_view line = keywords[i];
    const size_t mark = line.find('>');
    if (mark == std::string_view::npos) continue;
    AppendShown(out, line.substr(0, mark));
    out += " >";
    const char* separator = " ";
    VisitIds(line, mark, sentences.size(), [&](std::string_view text, size_t id) {
      out += separator;
      separator = " | ";
      if (id != 0) {
        AppendShown(out, sentences[id - 1]);
      } else {
        out += "[no sentence: ";
        AppendShown(out, text);
        out += ']';
      }
      return true;
    });
    out += '\n';
  }
}

}  // namespace pvx
