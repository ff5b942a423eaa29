// Texts of the conversation's own questions and error boxes (UTF-8; convert with W()).
#pragma once

#include <string_view>

namespace pvx::text {

// The question put when a typed phrase holds no Russian letter: it asks whether to cancel the
// input.
inline constexpr std::string_view kNoRussianLetter =
    "В введенной фразе нет ни одной русской буквы. Отменить ввод ?";
inline constexpr std::string_view kNewDialogue = "Начать новый диалог ?";
// Shown when the working copy in SentList.dat and WordList.dat cannot be read; it tells the user
// the phrase was not processed.
inline constexpr std::string_view kCannotReadWorkingCopy =
    "Не удалось прочитать рабочую копию базы (файлы SentList.dat и WordList.dat в папке "
    "программы). Фраза не обработана.";
// Shown when writing the working copy fails after learning; it tells the user the last phrase was
// not learned and the earlier base files are intact.
inline constexpr std::string_view kCannotWriteWorkingCopy =
    "Не удалось записать рабочую копию базы (файлы SentList.dat и WordList.dat в папке "
    "программы). Последняя фраза не выучена; прежние файлы базы остались целыми.";
inline constexpr std::string_view kTurnOutOfMemory =
    "Не хватило памяти, чтобы обработать фразу. Она не выучена; файлы базы остались прежними.";

// Forgetting the last answer: the question shows the answer between the two parts.
inline constexpr std::string_view kForgetAnswerBefore = "Забыть последний ответ «";
inline constexpr std::string_view kForgetAnswerAfter = "» ?";
// kCannotForget and kCannotWriteEdits begin as kCannotWriteWorkingCopy does and differ only in
// their last sentence: the answer was not forgotten, or the changes were not saved.
inline constexpr std::string_view kCannotForget =
    "Не удалось записать рабочую копию базы (файлы SentList.dat и WordList.dat в папке "
    "программы). Ответ не забыт; прежние файлы базы остались целыми.";
inline constexpr std::string_view kCannotWriteEdits =
    "Не удалось записать рабочую копию базы (файлы SentList.dat и WordList.dat в папке "
    "программы). Изменения не сохранены; прежние файлы базы остались целыми.";

}  // namespace pvx::text
