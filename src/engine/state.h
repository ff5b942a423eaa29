// The conversation state: one record per main window, shared by the whole engine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pvx {

struct ConversationState {
  int32_t BackupOn = 0;        // 1: back up the stored base whenever it is loaded
  bool TwoKeys = false;        // import option: learn under two keywords
  bool RepeatCheck = false;    // import option: look for an equal sentence before appending
  bool ImportRunning = false;  // true while an import feeds exchanges to learning
  std::string Question;        // the program phrase that the user's next phrase answers
  std::string LastAnswer;      // the program's most recent phrase
  std::string BaseName;        // name of the current base (folder "Base" + name)
  std::vector<std::string> Words;  // words of the phrase under analysis (Words[0] is word 1)
  int32_t WordCount = 0;           // 0: no words; -1: every word tried and removed
};

}  // namespace pvx
