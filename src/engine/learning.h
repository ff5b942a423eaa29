// Learning in memory: the learning step of the working copy held in a WorkingBase.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "engine/state.h"
#include "engine/working_base.h"

namespace pvx {

// Learns `reply` as a reply to state.Question: rebuilds Words/WordCount from Question, files
// the reply under Question's longest word (two of them unless an import asked for one), and
// ends with Question := LastAnswer. Reads ImportRunning, TwoKeys and RepeatCheck. The lists
// come out line for line as rewriting the two files after every pass would leave them; the
// base counts as changed when a pass got that far.
void LearnReply(WorkingBase& base, ConversationState& state, const std::string& reply);

// How many passes a learning step makes: one for an import that asked for one key, else two.
int LearningPasses(const ConversationState& state);
// Whether a learning step looks for an equal sentence before adding the reply.
bool LearningCompares(const ConversationState& state);

// The words the passes of a learning step file a reply under: Words/WordCount are rebuilt from
// `question` and every pass takes its longest word out, until a word is shorter than four
// letters. Writes them to `out` (capacity for `passes` words) and returns how many there are;
// the state's words are left as the step leaves them.
int StepWords(ConversationState& state, std::string_view question, int passes, std::string* out);

// The same words without a state, found faster, for an import that learns many questions: views
// into `question`, or into `glued` for a word that a dropped sign glued together. `glued` is
// reused from call to call; its views last until the next call.
int StepWords(std::string_view question, int passes, std::string& glued, std::string_view* out);

// Files `reply` under `words` as the passes of a learning step do, one pass a word.
void FileReply(WorkingBase& base, bool compare, std::string_view reply,
               std::span<const std::string_view> words);

}  // namespace pvx
