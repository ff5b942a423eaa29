// Texts of the dialogue import: its boxes, labels and the seed of a new base (UTF-8; convert
// with W()).
#pragma once

#include <string_view>

namespace pvx::text {

inline constexpr std::string_view kImportTitle = "Импорт диалога";
inline constexpr std::string_view kCannotReadFile = "Не могу прочитать файл.";
inline constexpr std::string_view kBaseExists = "База с таким именем уже существует. Дополнить?";
inline constexpr std::string_view kBadBaseName =
    "Недопустимое имя базы. Имя не может содержать символы \"/\" и \"\\\" и не может быть "
    "\".\" или \"..\".";
inline constexpr std::string_view kTotalLabel = "Всего строк: ";
// A book, subtitles or a chat are counted in replies.
inline constexpr std::string_view kTotalRepliesLabel = "Всего реплик: ";
inline constexpr std::string_view kProgressLabel = "Обработано: ";
inline constexpr std::string_view kLoadNewBase = "Загрузить новую базу?";

// A new base starts with one sentence and its keyword line.
inline constexpr std::string_view kSeedSentence = "Привет";
inline constexpr std::string_view kSeedKeywordLine = "Привет>1-";

// A file that is not what its format says.
inline constexpr std::string_view kNotABook =
    "Файл не удалось прочитать как книгу (FictionBook или текст). Импорт не начат.";
inline constexpr std::string_view kNotSubtitles =
    "Файл не удалось прочитать как субтитры SubRip (.srt). Импорт не начат.";
inline constexpr std::string_view kNotTelegram =
    "Файл не удалось прочитать как переписку, выгруженную из Telegram Desktop (result.json). "
    "Импорт не начат.";

// A zipped book that cannot be read, by its cause.
inline constexpr std::string_view kZipEmpty = "Zip-архив пуст: в нём нет книги. Импорт не начат.";
inline constexpr std::string_view kZipNoBook =
    "В zip-архиве нет книги FictionBook (файла .fb2). Импорт не начат.";
inline constexpr std::string_view kZipDamaged =
    "Zip-архив повреждён: книгу из него не удалось распаковать. Импорт не начат.";
inline constexpr std::string_view kZipEncrypted =
    "Книга в zip-архиве зашифрована. Распакуйте её, указав пароль, и импортируйте файл .fb2. "
    "Импорт не начат.";
inline constexpr std::string_view kZipTooLarge =
    "Книга в zip-архиве слишком велика: распакованная, она больше 1 ГБ. Импорт не начат.";
inline constexpr std::string_view kZipBomb =
    "Книга в zip-архиве распаковывается во много раз больше своего сжатого размера, как "
    "архивная бомба. Импорт не начат.";

// A file that could not be read, by its cause; other causes have kCannotReadFile.
inline constexpr std::string_view kImportNotText =
    "Это не текстовый файл, а программа, архив, картинка или другие данные. Базы остались "
    "прежними.";
inline constexpr std::string_view kSourceOutOfMemory =
    "Не хватило памяти, чтобы прочитать этот файл. Импорт не начат, базы остались прежними.";
inline constexpr std::string_view kSourceTooLarge =
    "Файл слишком велик: из канала или устройства читается не более 1 ГБ (1073741824 байт). "
    "Импорт не начат.";

// Failures that stop an import once it has begun.
inline constexpr std::string_view kImportCannotPrepare =
    "Не удалось подготовить рабочую копию базы (файлы SentList.dat и WordList.dat в папке "
    "программы). Импорт прерван.";
inline constexpr std::string_view kImportCannotSave =
    "Не удалось записать рабочую копию базы (файлы SentList.dat и WordList.dat в папке "
    "программы). Импорт прерван, текущая база загружена заново.";
inline constexpr std::string_view kImportCannotStore =
    "Не удалось записать импортированную базу в её папку; прежние файлы этой базы остались "
    "целыми, их копии есть и в файлах SentList.bk1 и WordList.bk1 в папке программы.";
inline constexpr std::string_view kImportTooLarge =
    "Файл слишком велик: из канала или устройства читается не более 1 ГБ (1073741824 байт). "
    "Импорт прерван.";
inline constexpr std::string_view kImportOutOfMemory =
    "Не хватило памяти для импорта этого файла. Импорт прерван, базы остались прежними.";
inline constexpr std::string_view kImportCannotStoreNew =
    "Не удалось записать импортированную базу в её папку.";
// The target base is being written by another run; the cause follows.
inline constexpr std::string_view kImportBaseLocked = "Импорт не начат.";

}  // namespace pvx::text
