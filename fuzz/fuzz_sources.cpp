// Fuzz target: a book, subtitle file or chat export. Whatever the bytes, reading them must end
// with replies that are single tidy lines, and the dialogue file that --extract writes must
// teach exactly the pairs that the dialogues give.
//
// Input: a flag byte, then the file. The flag's two lowest bits choose plain-text book,
// FictionBook, subtitles or Telegram export.
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "import/dialogue_file.h"
#include "import/pairing.h"
#include "import/sources/chained_pairs.h"
#include "import/sources/dialogues.h"
#include "import/sources/fiction_book.h"
#include "import/sources/plain_book.h"
#include "import/sources/subtitles.h"
#include "import/sources/telegram.h"

using namespace pvx;
using pvx::fuzz::Check;

namespace {

class PairList : public PairSink {
 public:
  std::vector<std::pair<std::string, std::string>> pairs;
  void Pair(std::string_view q, std::string_view a) override { pairs.emplace_back(q, a); }
  void CycleDone(size_t) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FuzzInput input(data, size);
  const uint8_t flags = input.Byte();
  const std::string bytes = input.Rest();
  Dialogues dialogues;
  switch (flags & 3) {
    case 0:
      ReadPlainBook(bytes, dialogues);
      break;
    case 1:
      ReadFictionBook(bytes, dialogues);
      break;
    case 2:
      ReadSubtitles(bytes, dialogues);
      break;
    default:
      ReadTelegram(bytes, dialogues);
      break;
  }
  for (size_t i = 0; i < dialogues.ReplyCount(); ++i) {
    const std::string_view reply = dialogues.Reply(i);
    Check(!reply.empty() && reply.front() != ' ' && reply.back() != ' ', "an untidy reply");
    Check(reply.find_first_of("\r\n\t") == std::string_view::npos, "a reply of several lines");
    Check(ClassifyLine(reply) == LineKind::Utterance, "a reply a dialogue file would drop");
  }
  std::ostringstream extract;
  WriteChainedPairs(dialogues, extract);
  DialogueText file;
  file.Assign(extract.str());
  PairList fromFile, direct;
  PairDialogue(file.text, fromFile);
  PairDialogues(dialogues, direct);
  Check(fromFile.pairs == direct.pairs, "the extracted file teaches other pairs");
  Check(direct.pairs.size() == dialogues.PairCount(), "the pairs are miscounted");
  return 0;
}
