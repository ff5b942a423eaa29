// Dialogues as lists of UTF-8 replies, so that tests can write what a source should give as
// a table, and the fixtures the tests read.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "common/cp1251.h"
#include "common/text_file.h"
#include "import/sources/dialogues.h"
#include "import/sources/source_text.h"
#include "support/temp_folder.h"

namespace pvx::test {

using DialogueList = std::vector<std::vector<std::string>>;

inline DialogueList ListOf(const Dialogues& dialogues) {
  DialogueList list;
  for (size_t d = 0; d < dialogues.DialogueCount(); ++d) {
    list.emplace_back();
    for (size_t i = dialogues.DialogueBegin(d); i < dialogues.DialogueEnd(d); ++i) {
      list.back().push_back(Cp1251ToUtf8(dialogues.Reply(i)));
    }
  }
  return list;
}

inline std::filesystem::path Fixture(const char* name) {
  return std::filesystem::path(PVX_IMPORT_FIXTURES) / name;
}

inline std::string FixtureBytes(const char* name) {
  std::string bytes;
  if (ReadFile(Fixture(name), bytes) != FsError::None) return "<missing fixture>";
  return bytes;
}

// The same text with LF, CR LF or lone CR line ends, whatever it had.
inline std::string WithLineEnds(std::string_view text, std::string_view end) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += end;
    } else {
      out += text[i];
    }
  }
  return out;
}

// UTF-8 text as a Windows-1251 file would hold it: without the byte order mark and without
// the pictographs, which the code page lacks.
inline std::string As1251(std::string_view utf8) {
  if (utf8.starts_with("\xEF\xBB\xBF")) utf8.remove_prefix(3);
  std::string text(utf8);
  DropPictographs(text);
  return Utf8ToCp1251(text);
}

}  // namespace pvx::test
