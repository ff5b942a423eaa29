// Telegram Desktop's chat exports: which chats and messages count, how a sender's messages
// make one reply, and what happens to files that are no export.
#include "import/sources/telegram.h"

#include <gtest/gtest.h>

#include <string>

#include "import/sources/dialogue_lists.h"

namespace pvx {
namespace {

using test::DialogueList;
using test::ListOf;

// A message of the export; `extra` is more fields, with a comma before each.
std::string Message(const char* from, long long time, const std::string& text,
                    const std::string& extra = "") {
  // The text is spliced in as raw JSON, so callers pass a quoted string or an array. Every message
  // gets id 1 and a from_id of "user_" plus the sender. Any extra fields must already start with a
  // comma.
  return std::string(R"({"id": 1, "type": "message", "date_unixtime": ")") + std::to_string(time) +
         R"(", "from": ")" + from + R"(", "from_id": "user_)" + from + R"(", "text": )" + text +
         extra + "}";
}

std::string Chat(const char* type, const std::vector<std::string>& messages) {
  // Messages are joined with ", " inside the "messages" array of a chat object whose type the
  // caller chooses.
  std::string json = std::string(R"({"name": "Чат", "type": ")") + type + R"(", "messages": [)";
  for (size_t i = 0; i < messages.size(); ++i) json += (i ? ", " : "") + messages[i];
  return json + "]}";
}

// A message with its id, answering the message `answers` by a reply link when that is not 0.
std::string Linked(int id, const char* from, long long time, const char* text, int answers = 0,
                   const std::string& extra = "") {
  // Message always puts "id": 1 first, so find hits that field, and its 7 characters are replaced.
  // The link is inserted right after the opening brace. For example, Linked(4, "D", 130, "x", 1)
  // starts {"reply_to_message_id": 1, "id": 4, ...
  std::string message = Message(from, time, std::string("\"") + text + "\"", extra);
  message.replace(message.find("\"id\": 1"), 7, "\"id\": " + std::to_string(id));
  if (answers) message.insert(1, "\"reply_to_message_id\": " + std::to_string(answers) + ", ");
  return message;
}

// In groups, a link to an older message starts a new dialogue from the linked sender's whole
// reply, and later messages continue there. A personal chat ignores links and keeps its order. A
// pause of 3600 s, from 0 to 3600, is kept, while 3601 s, from 3600 to 7201, splits. Dates run
// from 23:30 to 01:00, which is 1.5 h, so they split too. Channels and saved messages give no
// dialogues. Three links to message 1 do not each get a copy: "Может" continues the "Нет"
// dialogue.
TEST(Telegram, TableOfChats) {
  // A group talks of two things at once; reply links tell which answers which.
  const std::vector<std::string> talk = {
      Linked(1, "A", 100, "Кто видел мои ключи?"), Linked(2, "B", 110, "Какой сегодня день?"),
      Linked(3, "C", 120, "Среда"), Linked(4, "D", 130, "На столе лежат", 1),
      Linked(5, "A", 140, "Спасибо")};
  struct Case {
    const char* name;
    std::string json;
    DialogueList expected;
  } cases[] = {
      {"replies alternate between senders",
       Chat("personal_chat", {Message("A", 100, R"("Привет")"), Message("B", 110, R"("Привет!")"),
                              Message("A", 120, R"("Как ты?")")}),
       {{"Привет", "Привет!", "Как ты?"}}},
      {"one sender's messages in a row are one reply",
       Chat("personal_chat", {Message("A", 100, R"("Слушай")"), Message("A", 101, R"("Есть идея")"),
                              Message("B", 110, R"("Какая?")")}),
       {{"Слушай Есть идея", "Какая?"}}},
      {"text given in pieces, line breaks, pictographs",
       Chat("personal_chat",
            {Message("A", 100, R"(["Смотри: ", {"type": "link", "text": "example.org"}, " 😀"])"),
             Message("B", 110, R"("Вижу,\nкрасиво \ud83d\udc4d")")}),
       {{"Смотри: example.org", "Вижу, красиво"}}},
      {"service, forwarded and empty messages are left out",
       Chat(
           "personal_chat",
           {Message("A", 100, R"("Раз")"),
            R"({"id": 2, "type": "service", "date_unixtime": "101", "actor": "A", "text": "Звонок"})",
            Message("B", 102, R"("Чужое")", R"(, "forwarded_from": "Канал")"),
            Message("B", 103, R"("")", R"(, "photo": "photo.jpg")"), Message("B", 104, R"([])"),
            Message("B", 105, R"("Два")")}),
       {{"Раз", "Два"}}},
      {"a pause of more than an hour ends the dialogue",
       Chat("private_group", {Message("A", 0, R"("Раз")"), Message("B", 3600, R"("Два")"),
                              Message("C", 7201, R"("Три")"), Message("C", 7202, R"("Четыре")")}),
       {{"Раз", "Два"}, {"Три Четыре"}}},
      {"dates without a unix time",
       Chat(
           "personal_chat",
           {R"({"type": "message", "date": "2023-12-31T23:30:00", "from": "A", "text": "С наступающим"})",
            R"({"type": "message", "date": "2024-01-01T01:00:00", "from": "B", "text": "С Новым годом"})"}),
       {{"С наступающим"}, {"С Новым годом"}}},
      {"channels are not read",
       Chat("public_channel", {Message("A", 1, R"("Новость")"), Message("B", 2, R"("Ещё")")}),
       {}},
      {"saved messages are not read", Chat("saved_messages", {Message("A", 1, R"("Себе")")}), {}},
      {"groups are",
       Chat("public_supergroup", {Message("A", 1, R"("Всем привет")")}),
       {{"Всем привет"}}},
      {"a link to an older message answers its reply; the chat goes on from there",
       Chat("private_supergroup", talk),
       {{"Кто видел мои ключи?", "Какой сегодня день?", "Среда"},
        {"Кто видел мои ключи?", "На столе лежат", "Спасибо"}}},
      {"a personal chat keeps its order",
       Chat("personal_chat", talk),
       {{"Кто видел мои ключи?", "Какой сегодня день?", "Среда", "На столе лежат", "Спасибо"}}},
      {"the linked message's whole reply; a link to the reply just before changes nothing",
       Chat("private_group",
            {Linked(1, "A", 100, "Слушай"), Linked(2, "A", 101, "Есть вопрос"),
             Linked(3, "B", 110, "Какой?", 2), Linked(4, "B", 111, "Спрашивай", 2),
             Linked(5, "C", 120, "Я тоже слушаю", 1), Linked(6, "C", 121, "Давай")}),
       {{"Слушай Есть вопрос", "Какой? Спрашивай"}, {"Слушай Есть вопрос", "Я тоже слушаю Давай"}}},
      {"a link across a long pause",
       Chat("public_supergroup",
            {Linked(7, "A", 0, "Кто придёт завтра?"), Linked(8, "B", 9000, "Я приду", 7)}),
       {{"Кто придёт завтра?"}, {"Кто придёт завтра?", "Я приду"}}},
      {"links to another chat, to no message read, and to a later one are not followed",
       Chat("private_group", {Linked(1, "A", 100, "Раз"), Linked(2, "B", 110, "Два"),
                              Linked(3, "C", 120, "Три", 1, R"(, "reply_to_peer_id": "channel9")"),
                              Linked(4, "A", 130, "Четыре", 99), Linked(5, "B", 140, "Пять", 6),
                              Linked(6, "C", 150, "Шесть", 2)}),
       {{"Раз", "Два", "Три", "Четыре", "Пять"}, {"Два", "Шесть"}}},
      {"answered replies are written again only up to the size of the chat's own",
       Chat("private_group",
            {Linked(1, "A", 100, "Очень длинное сообщение"), Linked(2, "B", 110, "Да", 1),
             Linked(3, "C", 120, "Нет", 1), Linked(4, "D", 130, "Может", 1)}),
       {{"Очень длинное сообщение", "Да"}, {"Очень длинное сообщение", "Нет", "Может"}}},
  };
  // Each chat is read into a fresh Dialogues, and the outcome must be Ok even when nothing is
  // read, as for channels.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Dialogues d;
    const SourceOutcome outcome = ReadTelegram(c.json, d);
    ASSERT_TRUE(outcome.Ok()) << outcome.detail;
    EXPECT_EQ(ListOf(d), c.expected);
  }
}

// The fixture's two dialogues also show a sender's two messages joined into one reply, with a
// linked piece kept as text.
TEST(Telegram, OneChatExport) {
  Dialogues d;
  ASSERT_TRUE(ReadTelegramFile(test::Fixture("chat.json"), d).Ok());
  EXPECT_EQ(ListOf(d),
            DialogueList({
                {"Привет! Ты дома?", "Да, только пришёл Смотри, что нашёл: example.org/pirog",
                 "Выглядит вкусно"},
                {"Спокойной ночи", "И тебе, до завтра"},
            }));
}

// A whole-account export holds several chats, and the dialogues of all the chats read come out in
// one list.
TEST(Telegram, WholeAccountExport) {
  Dialogues d;
  ASSERT_TRUE(ReadTelegramFile(test::Fixture("account.json"), d).Ok());
  EXPECT_EQ(ListOf(d), DialogueList({
                           {"Ты забрал посылку?", "Забрал, она тяжёлая"},
                           {"Кто идёт в субботу в поход?", "Я иду", "И я, если не будет дождя",
                            "Отлично, беру палатку"},
                           {"Встреча выпускников в пятницу", "Приду обязательно"},
                       }));
}

// Text that never looks like a chat export is NotThatFormat, with "no Telegram export": prose,
// JSON of another shape, a top-level list, or empty text. JSON that starts like an export and then
// breaks is Damaged, with "goes wrong inside". That covers cut short before or inside the
// messages, a "messages" that is no list, and a message that is no object.
TEST(Telegram, FilesThatAreNoExportSayWhy) {
  struct Case {
    const char* name;
    std::string json;
    SourceError error;
    const char* detail;
  } cases[] = {
      {"not JSON", "Привет\r\nКак дела\r\n", SourceError::NotThatFormat, "no Telegram export"},
      {"JSON of something else", R"({"name": "x", "items": [1, 2]})", SourceError::NotThatFormat,
       "no Telegram export"},
      {"a list at the top", "[1, 2, 3]", SourceError::NotThatFormat, "no Telegram export"},
      {"empty", "", SourceError::NotThatFormat, "no Telegram export"},
      {"an object cut short before the messages", R"( {"name": "Чат", "type": "perso)",
       SourceError::Damaged, "goes wrong inside"},
      {"cut short inside the messages",
       R"({"type": "personal_chat", "messages": [{"type": "message", "text": "Раз"}, {"type": )",
       SourceError::Damaged, "goes wrong inside"},
      {"messages that are no list", R"({"type": "personal_chat", "messages": 5})",
       SourceError::Damaged, "goes wrong inside"},
      {"a message that is no object", R"({"type": "personal_chat", "messages": [1]})",
       SourceError::Damaged, "goes wrong inside"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Dialogues d;
    const SourceOutcome outcome = ReadTelegram(c.json, d);
    EXPECT_EQ(outcome.error, c.error);
    EXPECT_NE(outcome.detail.find(c.detail), std::string::npos) << outcome.detail;
  }
  Dialogues d;
  // A missing file is only reported through ReadTelegramFile, as a file-system error rather than a
  // source error.
  EXPECT_EQ(ReadTelegramFile(test::Fixture("missing.json"), d).fsError, FsError::FileNotFound);
}

}  // namespace
}  // namespace pvx
