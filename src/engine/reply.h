// Reply selection on the working copy held in memory: the sentence that Answer shows.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/random.h"
#include "engine/working_base.h"

namespace pvx {

// The hint shown for a phrase without words (its c's are Latin letters).
std::string AnswerHint();

// The reply for the word `s`, by WordCount: 0 gives the hint; -1 a random sentence; otherwise
// a sentence linked to the first keyword line that matches s, or nothing when no line does.
//
// Damaged lists are answered soundly: ids that are not a whole number from 1 to the number of
// sentences are left out of the draw, and a matching line without a usable id is passed over;
// an empty keyword never matches. A drawn sentence that is empty or only spaces is never the
// reply: the draw is repeated among the remaining ids that name a non-blank sentence, then
// among all non-blank sentences, and with none the hint is the reply.
std::optional<std::string> ChooseReply(const WorkingBase& base, int wordCount, std::string_view s,
                                       RandomSource& random);

// The keyword matching rule: position-by-position agreement, letter case disregarded; a
// keyword of up to 5 characters must agree in every position, a longer one in more than half.
bool KeywordMatches(std::string_view keyword, std::string_view word);

}  // namespace pvx
