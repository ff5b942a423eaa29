// The program's own texts that more than one subsystem uses, written here in UTF-8 and turned
// into Windows-1251 with W() where the core needs them.
#pragma once

#include <string>
#include <string_view>

#include "common/cp1251.h"
#include "common/fs_error.h"

namespace pvx {

inline std::string W(std::string_view utf8) { return Utf8ToCp1251(utf8); }

// A message of a box followed by the sentence that names the cause of the failure.
inline std::string WithCause(std::string_view utf8, FsError cause) {
  return W(utf8) + " " + W(FsErrorReasonRussian(cause));
}

namespace text {
inline constexpr std::string_view kTitle = "Parlovex";
inline constexpr std::string_view kGreeting =
    "Вас Приветствует программа искусственного интеллекта Parlovex.";
inline constexpr std::string_view kInstruction = "Введите фразу в окошко ввода и нажмите Enter.";
inline constexpr std::string_view kStartQuestion = "Здорово";
inline constexpr std::string_view kResetQuestion = "Привет";
inline constexpr std::string_view kUtterancePrefix = " -";
}  // namespace text

}  // namespace pvx
