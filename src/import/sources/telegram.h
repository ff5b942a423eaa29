// Chats exported by Telegram Desktop as JSON: result.json of one chat, or of a whole account
// with its list of chats, read with simdjson's on-demand parser straight over the file's
// bytes, so that an export of hundreds of megabytes is never copied into a tree.
//
// Personal chats and groups are read; channels, bots and saved messages are not. A message's
// text is its plain text; service messages, forwarded messages and messages without text are
// left out. One sender's consecutive messages make one reply; a pause of more than an hour,
// or the end of a chat, ends the dialogue.
#pragma once

#include <filesystem>
#include <string_view>

#include "common/text_file.h"
#include "import/sources/dialogues.h"
#include "import/sources/source_outcome.h"

namespace pvx {

// A pause between messages longer than this ends the dialogue.
inline constexpr long long kChatGapSeconds = 60 * 60;

// Reads the export in `file`. A file that is no JSON, or JSON without a chat's messages or an
// account's list of chats, is NotThatFormat; an export that goes wrong inside is Damaged. The
// file may be a pipe or a device, read up to `limit` bytes (TooLarge past them).
SourceOutcome ReadTelegramFile(const std::filesystem::path& file, Dialogues& out,
                               size_t limit = kInputLimit);
// The same for an export held in memory.
SourceOutcome ReadTelegram(std::string_view json, Dialogues& out);

}  // namespace pvx
