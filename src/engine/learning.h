// Learning in memory: one learning step of the working copy held in a WorkingBase.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/state.h"
#include "engine/working_base.h"

namespace pvx {

// Learns `reply` as a reply to state.Question: rebuilds Words/WordCount from Question, files
// the reply under Question's longest word (two of them unless an import asked for one), and
// ends with Question := LastAnswer. Reads ImportRunning, TwoKeys and RepeatCheck. The lists
// come out line for line as rewriting the two files after every pass would leave them; `changed`
// is set when a pass got that far.
void LearnReply(WorkingBase& base, ConversationState& state, const std::string& reply);

// The two halves of LearnReply, for a caller that finds the words of many questions ahead of
// filing their replies (an import does so on a second thread).

// How many passes a learning step makes: one for an import that asked for one key, else two.
int LearningPasses(const ConversationState& state);
// Whether a learning step looks for an equal sentence before adding the reply.
bool LearningCompares(const ConversationState& state);

// A word a learning pass files a reply under, with its CaseBlindTable::Hash.
struct StepWord {
  std::string_view text;
  uint32_t hash = 0;
};

// The words the passes of a learning step file a reply under: Words/WordCount are rebuilt from
// `question` and every pass takes its longest word out, until a word is shorter than four
// letters. Writes them to `out` (room for `passes` words) and returns how many there are; the
// state's words are left as the step leaves them.
int StepWords(ConversationState& state, std::string_view question, int passes, std::string* out);

// The same words without a state, for a caller that only needs them: views into `question`,
// or into `room` for a word that a dropped sign glued together. The room is reused from call
// to call.
struct StepWordRoom {
  std::string glued;
};
int StepWords(std::string_view question, int passes, StepWordRoom& room, std::string_view* out);

// LearnReply but for its last step, with the question given: its words found on `state` and
// `reply` filed under them.
void FileUnderQuestion(WorkingBase& base, ConversationState& state, std::string_view question,
                       std::string_view reply, int passes, bool compare);

// The two halves of one pass, which touch different lists and can run on different threads.
// The sentence step: the id of the last sentence equal to `reply` (with `compare`), or of the
// reply appended; `previous` is the id the step's previous pass found (0 on the first).
size_t SentenceStep(WorkingBase& base, bool compare, std::string_view reply, uint32_t replyHash,
                    size_t& previous);
// The keyword step: files `id` in the first line of `word` that holds an id, or appends a line
// for it. `linked` is carried from pass to pass of one step.
void KeywordStep(WorkingBase& base, const StepWord& word, size_t id, bool& linked);

// Whether a learning step on `question` files anything: whether StepWords finds a word, that
// is, whether the question holds a word of at least four letters. Cheaper than finding them.
bool HasStepWord(std::string_view question);

// Files `reply` under `words` as the passes of a learning step do. `replyHash` is the reply's
// CaseBlindTable::Hash; it is read only when the base is indexed.
void FileReply(WorkingBase& base, bool compare, std::string_view reply, uint32_t replyHash,
               std::span<const StepWord> words);

}  // namespace pvx
