// Learning done the slow, literal way, for tests and benchmarks: every pass reads the two files
// of a folder whole and writes them back whole, step by step as the learning rules are written.
// The in-memory learning must leave exactly the same files and state.
#pragma once

#include <filesystem>
#include <string>

#include "engine/state.h"

namespace pvx::test {

// Learns `reply` as a reply to state.Question in folder/SentList.dat and folder/WordList.dat.
// A missing file is read as an empty list. Throws std::runtime_error when a file cannot be
// read or written.
void LiteralUpdateBase(const std::filesystem::path& folder, ConversationState& state,
                       const std::string& reply);

}  // namespace pvx::test
