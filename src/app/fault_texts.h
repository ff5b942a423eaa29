// What a fault of a base is, in words: English for the base tool, Russian (Windows-1251) for
// the window. The file and line are the caller's to add.
#pragma once

#include <cstddef>
#include <string>

#include "engine/base_check.h"

namespace pvx {

// "id \"12\" is out of range (the base has 10 sentences)".
std::string FaultWhat(size_t sentenceCount, const Fault& fault);
// The same in Russian, Windows-1251.
std::string FaultWhatRussian(size_t sentenceCount, const Fault& fault);

}  // namespace pvx
