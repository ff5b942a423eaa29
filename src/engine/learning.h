// Learning in memory: one learning step of the working copy held in a WorkingBase.
#pragma once

#include <string>

#include "engine/state.h"
#include "engine/working_base.h"

namespace pvx {

// Learns `reply` as a reply to state.Question: rebuilds Words/WordCount from Question, files
// the reply under Question's longest word (two of them unless an import asked for one), and
// ends with Question := LastAnswer. Reads ImportRunning, TwoKeys and RepeatCheck. The lists
// come out line for line as rewriting the two files after every pass would leave them; `changed`
// is set when a pass got that far.
void LearnReply(WorkingBase& base, ConversationState& state, const std::string& reply);

}  // namespace pvx
