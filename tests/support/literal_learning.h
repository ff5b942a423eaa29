// Learning done the slow, literal way, for tests and benchmarks: every pass reads the two files
// of a folder whole and writes them back whole, step by step as the learning rules are written,
// and a dialogue file is paired line by line as its rules are written. The in-memory learning
// must leave exactly the same files and state.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/state.h"

namespace pvx::test {

// Learns `reply` as a reply to state.Question in folder/SentList.dat and folder/WordList.dat.
// A missing file is read as an empty list. Throws std::runtime_error when a file cannot be
// read or written.
void LiteralUpdateBase(const std::filesystem::path& folder, ConversationState& state,
                       const std::string& reply);

// The question/answer pairs of a dialogue file's bytes (Windows-1251), as the import's cycle
// has always found them, with the end of the file dropping a question that has no answer.
std::vector<std::pair<std::string, std::string>> LiteralPairs(const std::string& file);

}  // namespace pvx::test
