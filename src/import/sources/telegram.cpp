#include "import/sources/telegram.h"

#include <simdjson.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "common/cp1251.h"
#include "common/text_decoding.h"
#include "common/text_file.h"
#include "import/sources/source_text.h"

namespace pvx {

namespace {

namespace od = simdjson::ondemand;
using simdjson::error_code;

// Stops the reading at the first error of the parser.
#define PVX_TRY(expression)                             \
  do {                                                  \
    if (const error_code e = (expression); e) return e; \
  } while (false)

// A string value; empty when the value is null or of another kind.
error_code StringOf(od::value& value, std::string_view& out) {
  od::json_type type;
  PVX_TRY(value.type().get(type));
  out = {};
  return type == od::json_type::string ? value.get_string().get(out) : simdjson::SUCCESS;
}

bool ChatIsRead(std::string_view type) {
  return type == "personal_chat" || type == "private_group" || type == "private_supergroup" ||
         type == "public_supergroup";
}

// "2023-04-01T18:30:05" in seconds since 1970, or nothing.
std::optional<long long> SecondsOfDate(std::string_view date) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  const auto number = [&](size_t at, size_t n, int& value) {
    if (date.size() < at + n) return false;
    const auto r = std::from_chars(date.data() + at, date.data() + at + n, value);
    return r.ec == std::errc() && r.ptr == date.data() + at + n;
  };
  if (!number(0, 4, y) || !number(5, 2, mo) || !number(8, 2, d) || !number(11, 2, h) ||
      !number(14, 2, mi) || !number(17, 2, s)) {
    return std::nullopt;
  }
  const std::chrono::year_month_day day{std::chrono::year(y), std::chrono::month(unsigned(mo)),
                                        std::chrono::day(unsigned(d))};
  if (!day.ok()) return std::nullopt;
  const long long days = std::chrono::sys_days(day).time_since_epoch().count();
  return ((days * 24 + h) * 60 + mi) * 60 + s;
}

std::optional<long long> SecondsOfUnixTime(std::string_view text) {
  long long value = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
  if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

// A whole number, as a message's id is written; nothing for a value of another kind.
error_code IdOf(od::value& value, std::optional<long long>& out) {
  od::json_type type;
  PVX_TRY(value.type().get(type));
  out.reset();
  if (type != od::json_type::number) return simdjson::SUCCESS;
  std::string_view token = value.raw_json_token();  // with the spaces after it
  token = token.substr(0, token.find_first_of(" \t\r\n"));
  long long number = 0;
  const auto r = std::from_chars(token.data(), token.data() + token.size(), number);
  if (r.ec == std::errc() && r.ptr == token.data() + token.size()) out = number;
  return simdjson::SUCCESS;
}

// One chat's messages into dialogues: a sender's consecutive messages are gathered into one
// reply, which is added when another sender speaks, after a long pause, or at the chat's end.
// In a group, where many talk at once, a message that answers an older one by its reply link
// is the answer to the reply that message was gathered into, and the chat goes on from it.
class ChatReader {
 public:
  ChatReader(Dialogues& out, bool followsLinks, ConversionLoss& loss)
      : out_(out), followsLinks_(followsLinks), loss_(loss), textBefore_(out.TextSize()) {}

  error_code Messages(od::array messages) {
    for (auto element : messages) {
      od::object message;
      PVX_TRY(element.get_object().get(message));
      PVX_TRY(Message(message));
    }
    Flush();
    out_.EndDialogue();
    return simdjson::SUCCESS;
  }

 private:
  error_code Message(od::object message) {
    std::string_view type, sender, senderName, unixTime, date;
    std::optional<long long> id, answers;
    bool forwarded = false, toOtherChat = false;
    text_.clear();
    for (auto each : message) {
      od::field field;
      PVX_TRY(std::move(each).get(field));
      const od::raw_json_string key = field.key();
      od::value& value = field.value();
      if (key == "type") {
        PVX_TRY(StringOf(value, type));
      } else if (key == "from_id") {
        PVX_TRY(StringOf(value, sender));
      } else if (key == "from") {
        PVX_TRY(StringOf(value, senderName));
      } else if (key == "date_unixtime") {
        PVX_TRY(StringOf(value, unixTime));
      } else if (key == "date") {
        PVX_TRY(StringOf(value, date));
      } else if (key == "forwarded_from") {
        forwarded = true;
      } else if (key == "id") {
        PVX_TRY(IdOf(value, id));
      } else if (key == "reply_to_message_id") {
        PVX_TRY(IdOf(value, answers));
      } else if (key == "reply_to_peer_id") {
        toOtherChat = true;
      } else if (key == "text") {
        PVX_TRY(Text(value));
      }
    }
    if (type != "message" || forwarded) return simdjson::SUCCESS;
    const std::string reply = ReplyTextOf(text_, &loss_);
    if (reply.find_first_not_of(" \t\r\n") == std::string::npos) return simdjson::SUCCESS;

    std::optional<long long> time = SecondsOfUnixTime(unixTime);
    if (!time) time = SecondsOfDate(date);
    if (sender.empty()) sender = senderName;
    if (time && last_ && *time - *last_ > kChatGapSeconds) {
      Flush();
      out_.EndDialogue();
      answered_.reset();
    }
    if (time) last_ = time;
    const std::optional<size_t> answered =
        answers && !toOtherChat ? AnsweredReply(*answers, sender == sender_) : std::nullopt;
    if (answered) {
      Flush();
      out_.EndDialogue();
      const std::string older(out_.Reply(*answered));  // Add may move the text it is in
      out_.Add(older);
      copied_ += older.size();
      answered_ = answered;
      sender_.assign(sender);
    } else if (sender != sender_) {
      Flush();
      sender_.assign(sender);
    }
    if (!reply_.empty()) reply_ += ' ';
    reply_ += reply;
    if (followsLinks_ && id) gathered_.push_back(*id);
    return simdjson::SUCCESS;
  }

  // The reply that the message `id` was gathered into, when following the link changes what
  // the message answers: not when it is in the reply being gathered, which the message answers
  // or goes on, nor when it is the reply that a message of the same sender goes on answering.
  std::optional<size_t> AnsweredReply(long long id, bool sameSender) const {
    // The ids come in the order of the chat, so both lists are searched by halves (a list out
    // of order may miss a link, but never takes long).
    if (!followsLinks_ || std::binary_search(gathered_.begin(), gathered_.end(), id)) {
      return std::nullopt;
    }
    const auto found = std::lower_bound(
        replyOf_.begin(), replyOf_.end(), id,
        [](const std::pair<long long, size_t>& each, long long key) { return each.first < key; });
    if (found == replyOf_.end() || found->first != id) return std::nullopt;
    if (sameSender && answered_ == found->second) return std::nullopt;
    // The answered reply is written again; all such copies together stay within the size of
    // the chat's replies, so that many links to one long message cannot fill the memory.
    const size_t read = out_.TextSize() - textBefore_ - copied_;
    if (copied_ + out_.Reply(found->second).size() > read) {
      return std::nullopt;
    }
    return found->second;
  }

  // The text is a string, or a list of pieces that are strings or marked-up entities with a
  // "text" of their own.
  error_code Text(od::value& value) {
    od::json_type type;
    PVX_TRY(value.type().get(type));
    std::string_view text;
    if (type == od::json_type::string) {
      PVX_TRY(value.get_string().get(text));
      text_ += text;
      return simdjson::SUCCESS;
    }
    if (type != od::json_type::array) return simdjson::SUCCESS;
    od::array pieces;
    PVX_TRY(value.get_array().get(pieces));
    for (auto each : pieces) {
      od::value piece;
      PVX_TRY(each.get(piece));
      PVX_TRY(piece.type().get(type));
      if (type == od::json_type::string) {
        PVX_TRY(piece.get_string().get(text));
        text_ += text;
      } else if (type == od::json_type::object) {
        od::object entity;
        PVX_TRY(piece.get_object().get(entity));
        for (auto inner : entity) {
          od::field field;
          PVX_TRY(std::move(inner).get(field));
          if (field.key() == "text") {
            PVX_TRY(StringOf(field.value(), text));
            text_ += text;
          }
        }
      }
    }
    return simdjson::SUCCESS;
  }

  void Flush() {
    const size_t index = out_.ReplyCount();
    out_.Add(reply_);
    reply_.clear();
    if (out_.ReplyCount() > index) {
      answered_ = index;
      // An id out of the chat's order is not kept, and cannot be answered by a link.
      for (long long id : gathered_) {
        if (replyOf_.empty() || id > replyOf_.back().first) replyOf_.emplace_back(id, index);
      }
    }
    gathered_.clear();
  }

  Dialogues& out_;
  const bool followsLinks_;
  ConversionLoss& loss_;                               // what the replies kept had to give up
  std::vector<long long> gathered_;                    // the ids of the messages in reply_
  std::vector<std::pair<long long, size_t>> replyOf_;  // id -> the reply it was gathered into
  std::optional<size_t> answered_;  // the reply that the one being gathered answers
  const size_t textBefore_;         // the text of the chats read before this one
  size_t copied_ = 0;               // the text of the answered replies written again
  std::string reply_;               // the sender's messages so far, in Windows-1251
  std::string sender_;
  std::optional<long long> last_;  // when the message before was sent
  std::string text_;               // the text of the message being read, in UTF-8
};

// What was found while reading: whether the JSON had the shape of an export at all.
struct Reading {
  Dialogues& out;
  bool shaped = false;
  ConversionLoss loss;  // characters of the replies kept that the code page lacks
};

error_code ReadChats(od::value& chats, Reading& r);

// A chat, or the top of a one-chat export: its messages count only for a type that is read,
// which may stand before or after them.
error_code ReadChat(od::object chat, Reading& r, bool top) {
  std::string_view type;
  bool hasMessages = false;
  const Dialogues::Mark before = r.out.Here();
  const ConversionLoss lossBefore = r.loss;
  for (auto each : chat) {
    od::field field;
    PVX_TRY(std::move(each).get(field));
    const od::raw_json_string key = field.key();
    od::value& value = field.value();
    if (key == "type") {
      PVX_TRY(StringOf(value, type));
    } else if (key == "messages") {
      od::array messages;
      PVX_TRY(value.get_array().get(messages));
      r.shaped = true;
      hasMessages = true;
      r.out.EndDialogue();
      // Reply links are followed in groups; a chat whose type is not yet known when its
      // messages come is read as a personal chat is.
      ChatReader reader(r.out, !type.empty() && type != "personal_chat", r.loss);
      PVX_TRY(reader.Messages(messages));
    } else if (top && (key == "chats" || key == "left_chats")) {
      PVX_TRY(ReadChats(value, r));
    }
  }
  if (hasMessages && !ChatIsRead(type)) {
    r.out.BackTo(before);
    r.loss = lossBefore;
  }
  r.out.EndDialogue();
  return simdjson::SUCCESS;
}

// An account's chats: {"about": ..., "list": [chat, ...]}.
error_code ReadChats(od::value& chats, Reading& r) {
  od::object object;
  PVX_TRY(chats.get_object().get(object));
  for (auto each : object) {
    od::field field;
    PVX_TRY(std::move(each).get(field));
    if (!(field.key() == "list")) continue;
    od::array list;
    PVX_TRY(field.value().get_array().get(list));
    r.shaped = true;
    for (auto element : list) {
      od::object chat;
      PVX_TRY(element.get_object().get(chat));
      PVX_TRY(ReadChat(chat, r, false));
    }
  }
  return simdjson::SUCCESS;
}

// Whether the text opens as a JSON object does, after white space.
bool OpensAsObject(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  return first != std::string_view::npos && text[first] == '{';
}

SourceOutcome ReadDocument(simdjson::padded_string_view json, Dialogues& out) {
  od::parser parser;
  od::document document;
  Reading r{out, false, {}};
  error_code e = parser.iterate(json).get(document);
  od::object top;
  bool object = false;
  if (!e) {
    e = document.get_object().get(top);
    object = !e;
  }
  if (!e) e = ReadChat(top, r, true);
  if (!e && !r.shaped) {
    return SourceOutcome::Wrong(
        "it is JSON but no Telegram export: it has neither \"messages\" "
        "nor a list of \"chats\"");
  }
  if (!e) {
    SourceOutcome done;
    done.decision.loss = r.loss;
    return done;
  }
  if (e == simdjson::MEMALLOC) return SourceOutcome::Unreadable(FsError::OutOfMemory);
  const std::string why = simdjson::error_message(e);
  // An object that cannot be read to its end was meant as JSON, and is taken for an export
  // that went wrong rather than for text of another kind.
  if (r.shaped || object || (e != simdjson::INCORRECT_TYPE && OpensAsObject(json))) {
    return SourceOutcome::Broken("the export goes wrong inside (" + why + ")");
  }
  return SourceOutcome::Wrong("it is no Telegram export (" + why + ")");
}

// Reads an export whatever its byte order mark: one of UTF-8 is passed over, and text in
// UTF-16, marked or not, is read in UTF-8. `bytes` may be replaced by its UTF-8; the parser
// reads a little past the end of its text, and the room for that is made in place.
SourceOutcome ReadMarkedDocument(std::string& bytes, Dialogues& out) {
  const TextDecision decision = DecideEncoding(bytes);
  size_t mark = MarkLength(decision);
  ConversionLoss utf16Loss;
  try {
    if (decision.encoding == TextEncoding::Utf16Le || decision.encoding == TextEncoding::Utf16Be) {
      bytes = Utf16ToUtf8(std::string_view(bytes).substr(mark),
                          decision.encoding == TextEncoding::Utf16Be, utf16Loss);
      mark = 0;
    }
    bytes.reserve(bytes.size() + simdjson::SIMDJSON_PADDING);
  } catch (const std::bad_alloc&) {
    return SourceOutcome::Unreadable(FsError::OutOfMemory);
  }
  SourceOutcome outcome = ReadDocument(
      simdjson::padded_string_view(bytes.data() + mark, bytes.size() - mark,
                                   bytes.capacity() - mark),
      out);
  const ConversionLoss loss = outcome.decision.loss;
  outcome.decision = decision;
  outcome.decision.loss = loss;
  outcome.decision.loss.badBytes += utf16Loss.badBytes;
  return outcome;
}

}  // namespace

SourceOutcome ReadTelegramFile(const std::filesystem::path& file, Dialogues& out, size_t limit) {
  // Read as every source is, so that a pipe or a device is read too, up to the limit.
  std::string bytes;
  if (const FsError e = ReadInput(file, bytes, limit); e != FsError::None) {
    return SourceOutcome::Unreadable(e);
  }
  return ReadMarkedDocument(bytes, out);
}

SourceOutcome ReadTelegram(std::string_view json, Dialogues& out) {
  std::string bytes(json);
  return ReadMarkedDocument(bytes, out);
}

}  // namespace pvx
