// Books: replies are the paragraphs that open with a dash, without the author's words; plain
// text (wrapped or not) and FictionBook, zipped or not.
#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "import/import_texts.h"
#include "import/sources/archive_entry.h"
#include "import/sources/book_replies.h"
#include "import/sources/dialogue_lists.h"
#include "import/sources/fiction_book.h"
#include "import/sources/line_breaks.h"
#include "import/sources/plain_book.h"

namespace pvx {
namespace {

using test::As1251;
using test::DialogueList;
using test::ListOf;
using test::W1251;

TEST(BookReplies, AuthorsWordsAreLeftOut) {
  struct Case {
    const char* paragraph;
    const char* expected;  // nullptr: not a reply
  } cases[] = {
      {"— Привет! — улыбнулась она. — Как дела?", "Привет! Как дела?"},
      {"— Пойдём, — сказал он, — погуляем.", "Пойдём, погуляем."},
      {"— Не знаю, — ответил Иван.", "Не знаю."},
      {"— Да, — сказал он и добавил: — Завтра.", "Да. Завтра."},
      {"— Просто реплика.", "Просто реплика."},
      {"– Короткое тире.", "Короткое тире."},
      {"- Дефис, — сказал он.", "Дефис."},
      {"  \u00A0—\u00A0Отступ и неразрывный пробел.", "Отступ и неразрывный пробел."},
      {"— Кто-то пришёл — или мне кажется?", "Кто-то пришёл — или мне кажется?"},
      {"— Сегодня – руку, завтра – ногу?", "Сегодня – руку, завтра – ногу?"},
      {"— Город\u00A0— это шум, — сказала она.", "Город\u00A0— это шум."},
      {"– Да, дом у него большой, – подтвердил сторож. – Гости его прямо любили. Позвать к "
       "себе – пожалуйста!",
       "Да, дом у него большой. Гости его прямо любили. Позвать к себе – пожалуйста!"},
      {"– Куда – не важно, – ответил я, застёгивая куртку, – важно с кем",
       "Куда – не важно, важно с кем"},
      {"— Дом — это стены, — сказал старик, — а стены — это камни.",
       "Дом — это стены, а стены — это камни."},
      {"— Ну, — сказал он — тихо, почти шёпотом. — Иди.", "Ну. Иди."},
      {"— Последним было «Беги!» — вздохнул он. — И я побежал.",
       "Последним было «Беги!» И я побежал."},
      {"— Уже? — Она взглянула на часы: — Пора.", "Уже? Пора."},
      {"— Стой!.. — крикнул он вслед. — Вернись…", "Стой!.. Вернись…"},
      {"— Раз, — начал он, — два, — и замолчал, — три.", "Раз, два, три."},
      {"— Я думал —", "Я думал —"},
      {"—Слитно с тире", nullptr},
      {"Он сказал: — Нет.", nullptr},
      {"Обычный абзац.", nullptr},
      {"—", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.paragraph);
    const std::optional<std::string> reply = ReplyOfParagraph(W1251(c.paragraph));
    if (c.expected == nullptr) {
      EXPECT_FALSE(reply.has_value());
    } else {
      ASSERT_TRUE(reply.has_value());
      EXPECT_EQ(*reply, W1251(c.expected));
    }
  }
}

// The paragraphs of a small story, as they are written out below in several ways.
const std::vector<std::string> kStory = {
    "Глава первая",
    "Дождь шёл с самого утра, и в маленьком кафе на углу было непривычно людно и шумно.",
    "— Здесь свободно? — спросила девушка с мокрым зонтом в руках.",
    "— Садитесь, — ответил старик и подвинул свою чашку. — Я всё равно скоро уйду.",
    "— Спасибо. Такая погода, что никуда не хочется идти.",
    "— А мне нравится, когда дождь стучит по крыше, — сказал он.",
    "Она улыбнулась и заказала какао с корицей, которое здесь готовили лучше всего.",
    "— Вы часто тут бываете?",
    "— Каждый вторник.",
};
const DialogueList kStoryDialogues = {
    {"Здесь свободно?", "Садитесь. Я всё равно скоро уйду.",
     "Спасибо. Такая погода, что никуда не хочется идти.",
     "А мне нравится, когда дождь стучит по крыше."},
    {"Вы часто тут бываете?", "Каждый вторник."},
};

// Paragraphs wrapped at `width` characters, each opened by `indent`, with `between` after
// each paragraph.
std::string Wrapped(const std::vector<std::string>& paragraphs, size_t width,
                    const std::string& indent, const std::string& between) {
  std::string text;
  for (const std::string& p : paragraphs) {
    std::string line = indent;
    size_t length = indent.size();
    bool empty = true;
    for (size_t at = 0; at < p.size();) {
      size_t end = p.find(' ', at);
      if (end == std::string::npos) end = p.size();
      const std::string word = p.substr(at, end - at);
      const size_t letters = As1251(word).size();
      if (!empty && length + 1 + letters > width) {
        text += line + "\n";
        line.clear();
        length = 0;
        empty = true;
      }
      if (!empty) {
        line += ' ';
        ++length;
      }
      line += word;
      length += letters;
      empty = false;
      at = end + 1;
    }
    text += line + "\n" + between;
  }
  return text;
}

TEST(PlainBook, OneParagraphPerLineOrWrapped) {
  std::string perLine;
  for (const std::string& p : kStory) perLine += p + "\n";
  struct Case {
    const char* name;
    std::string text;  // UTF-8 with LF line ends
  } cases[] = {
      {"one paragraph per line", perLine},
      {"one paragraph per line, empty lines between", Wrapped(kStory, 1000, "", "\n")},
      {"indented paragraphs, lines of 60", Wrapped(kStory, 60, "     ", "")},
      {"indented with a tab, lines of 72", Wrapped(kStory, 72, "\t", "")},
      {"empty lines between paragraphs, lines of 50", Wrapped(kStory, 50, "", "\n")},
  };
  for (const auto& c : cases) {
    for (const char* end : {"\n", "\r\n", "\r"}) {
      for (bool utf8 : {true, false}) {
        SCOPED_TRACE(std::string(c.name) + (utf8 ? ", UTF-8" : ", Windows-1251") +
                     ", line end of " + std::to_string(std::string(end).size()));
        const std::string text = test::WithLineEnds(c.text, end);
        Dialogues d;
        ASSERT_TRUE(ReadPlainBook(utf8 ? text : As1251(text), d).Ok());
        EXPECT_EQ(ListOf(d), kStoryDialogues);
      }
    }
  }
}

// Without empty lines or indentation, a paragraph ends at a line well short of the others, and
// a reply begins at a line that opens with a dash after the end of a sentence. (A paragraph
// whose last line happens to be full joins the next one unless that one opens with a dash.)
TEST(PlainBook, WrappedWithoutMarks) {
  const std::string text =
      "Старый трамвай медленно полз по мосту, и за мутным стеклом\n"
      "проплывали огни вечернего города.\n"
      "— Следующая остановка: вокзал, — объявил водитель, и несколько\n"
      "пассажиров поднялись с мест. — Не забывайте свои вещи.\n"
      "— Скажите, а до парка далеко?\n"
      "— Три остановки.\n"
      "Девушка кивнула и снова уткнулась в книгу, которую читала всю\n"
      "дорогу.\n"
      "— Спасибо, — сказала она, выходя, хотя водитель её уже не\n"
      "слышал.\n";
  Dialogues d;
  ASSERT_TRUE(ReadPlainBook(text, d).Ok());
  EXPECT_EQ(ListOf(d), DialogueList({
                           {"Следующая остановка: вокзал. Не забывайте свои вещи.",
                            "Скажите, а до парка далеко?", "Три остановки."},
                           {"Спасибо."},
                       }));
}

// A word broken at a line's end is joined; a hyphen that is the word's own stays, as the rest
// of the text or the habits of spelling tell.
TEST(PlainBook, WordsBrokenAtLineEnds) {
  const std::string text =
      "     — Вчера  я  видел  совершенно  замеча-\n"
      "тельный  закат, — сказал  Павел. — Такой,  что  кто-\n"
      "то  из  соседей  даже  вышел  на  крыльцо.\n"
      "     — А  я  весь  вечер  читал  и,  по-\n"
      "моему, зря:  погода  была  чудесная, а  по-\n"
      "года — это  главное  в  коротком  отпуске.\n"
      "     — В-третьих, ты  обещал  поехать  в  Санкт-\n"
      "Петербург, а  сам  сидишь  дома  и  кое-\n"
      "как  отговариваешься  делами.\n"
      "     — Там  серо-голубое  небо  и  дождь, а  серо-\n"
      "голубое  небо  я  вижу  и  здесь, из  окна.\n"
      "     — Ладно, ладно.\n";
  Dialogues d;
  ASSERT_TRUE(ReadPlainBook(text, d).Ok());
  EXPECT_EQ(ListOf(d),
            DialogueList({{
                "Вчера я видел совершенно замечательный закат. Такой, что кто-то из соседей даже "
                "вышел на крыльцо.",
                "А я весь вечер читал и, по-моему, зря: погода была чудесная, а погода — это "
                "главное в коротком отпуске.",
                "В-третьих, ты обещал поехать в Санкт-Петербург, а сам сидишь дома и кое-как "
                "отговариваешься делами.",
                "Там серо-голубое небо и дождь, а серо-голубое небо я вижу и здесь, из окна.",
                "Ладно, ладно.",
            }}));
}

TEST(PlainBook, WhichHyphensAreTheWordsOwn) {
  struct Case {
    const char* line;
    const char* next;
    const char* joined;
  } cases[] = {
      {"Над рекой стоял ту-", "ман.", "Над рекой стоял туман."},
      {"Тихая ре-", "ка", "Тихая река"},
      {"Ну-ка, дай-", "ка сюда", "Ну-ка, дай-ка сюда"},
      {"Ну-", "ка", "Ну-ка"},
      {"Он шёл еле-", "еле", "Он шёл еле-еле"},
      {"Пришли кое-", "как", "Пришли кое-как"},
      {"По-", "немецки", "По-немецки"},
      {"Во-", "вторых", "Во-вторых"},
      {"Из-", "под стола", "Из-под стола"},
      {"по-", "тому что", "потому что"},
      {"Хорошая по-", "года", "Хорошая погода"},
      {"Прошлым ле-", "том", "Прошлым летом"},
      {"Мягкое оде\u00AD", "яло", "Мягкое одеяло"},
      {"Два - ", "три", "Два -  три"},
      {"Раз -", "два", "Раз - два"},
      {"Слово-", "Другое", "Слово-Другое"},
      {"Ответ: 5-", "7", "Ответ: 5- 7"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    LineBreaks breaks;
    breaks.Note(W1251(c.line), W1251(c.next));
    breaks.Learn(W1251("Тёплое лето кончилось."));
    std::string text = W1251(c.line);
    breaks.Join(text, W1251(c.next));
    EXPECT_EQ(text, W1251(c.joined));
  }
  // What the rest of the text spells tells more than the habits of spelling: "пол-" before
  // "литра" keeps its hyphen where "пол-литра" is written, "что-" before "то" loses it where
  // the text speaks of a "чтото", and what is not noted is not looked for.
  LineBreaks breaks;
  breaks.Note(W1251("Купил пол-"), W1251("литра"));
  breaks.Note(W1251("И что-"), W1251("то"));
  breaks.Learn(W1251("Там пол-литра и чтото ещё; вдали серо-голубое небо."));
  for (const auto& [line, next, joined] : {std::tuple{"Купил пол-", "литра", "Купил пол-литра"},
                                           {"И что-", "то", "И чтото"},
                                           {"Небо серо-", "голубое", "Небо сероголубое"}}) {
    std::string text = W1251(line);
    breaks.Join(text, W1251(next));
    EXPECT_EQ(text, W1251(joined));
  }
}

TEST(PlainBook, WrappedFixture) {
  Dialogues d;
  ASSERT_TRUE(ReadPlainBook(test::FixtureBytes("book_wrapped.txt"), d).Ok());
  EXPECT_EQ(
      ListOf(d),
      DialogueList({
          {"Куда ты так рано? Рыба ещё спит.", "Не спит. Она просто хитрее нас.", "Это верно."},
          {"А ты слышал, что мост будут чинить?", "Слышал. Давно пора."},
          {"Ты вернулся!", "Вернулся."},
      }));
}

TEST(PlainBook, VerseAndHeadingsAreNotTakenForWrapping) {
  const std::string text =
      "Песня\n\nНад рекой туман,\nнад туманом лес,\nа над лесом свет\nдо самых небес.\n\n"
      "— Красиво поёшь, — сказал дед.\n— Спасибо!\n";
  Dialogues d;
  ASSERT_TRUE(ReadPlainBook(text, d).Ok());
  EXPECT_EQ(ListOf(d), DialogueList({{"Красиво поёшь.", "Спасибо!"}}));
}

TEST(PlainBook, BinaryIsNoText) {
  Dialogues d;
  const SourceOutcome outcome = ReadPlainBook(std::string("PNG\0\0\x01", 6), d);
  EXPECT_EQ(outcome.error, SourceError::CannotRead);
  EXPECT_EQ(outcome.fsError, FsError::NotText);
}

const DialogueList kFictionBookDialogues = {
    {"Будешь чай?", "Буду. С лимоном, если остался.",
     "Лимон кончился, зато есть малиновое варенье.", "Тогда с вареньем!"},
    {"Ты опять всё перепутал.", "Я? Ни за что."},
    {"Кто там стучит?", "Это ветер, спи."},
    {"Доброе утро.", "Доброе. Кофе на плите."},
    {"Спасибо."},
};

TEST(FictionBook, OnlyTheMainBodyInUtf8AndWindows1251) {
  const std::string utf8 = test::FixtureBytes("book.fb2");
  std::string cp1251 = As1251(utf8);
  const std::string declared = "encoding=\"utf-8\"";
  cp1251.replace(cp1251.find(declared), declared.size(), "encoding=\"windows-1251\"");
  for (const std::string& bytes : {utf8, cp1251, test::WithLineEnds(utf8, "\r\n")}) {
    Dialogues d;
    const SourceOutcome outcome = ReadFictionBook(bytes, d);
    ASSERT_TRUE(outcome.Ok()) << outcome.detail;
    EXPECT_EQ(ListOf(d), kFictionBookDialogues);
  }
}

TEST(FictionBook, DocumentsThatAreNoBookSayWhy) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* detail;
  } cases[] = {
      {"not XML", "Просто текст, а не книга.", "not well-formed XML"},
      {"cut short", "<?xml version=\"1.0\"?><FictionBook><body><p>— Да", "not well-formed XML"},
      {"another XML document", "<?xml version=\"1.0\"?><html><body/></html>", "no FictionBook"},
      {"a book without a body", "<FictionBook><description/></FictionBook>", "no body"},
      {"an encoding not read", "<?xml version=\"1.0\" encoding=\"koi8-r\"?><FictionBook/>",
       "koi8-r"},
      {"empty", "", "not well-formed XML"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Dialogues d;
    const SourceOutcome outcome = ReadFictionBook(c.bytes, d);
    EXPECT_EQ(outcome.error, SourceError::NotThatFormat);
    EXPECT_NE(outcome.detail.find(c.detail), std::string::npos) << outcome.detail;
  }
}

TEST(FictionBook, DeepNestingIsReadWithoutRecursion) {
  std::string book = "<FictionBook><body>";
  for (int i = 0; i < 100000; ++i) book += "<section>";
  book += "<p>— Глубоко, — сказал он.</p><p>— <emphasis>";
  for (int i = 0; i < 100000; ++i) book += "<strong>";
  book += "Очень";
  for (int i = 0; i < 100000; ++i) book += "</strong>";
  book += "</emphasis> глубоко.</p>";
  for (int i = 0; i < 100000; ++i) book += "</section>";
  book += "</body></FictionBook>";
  Dialogues d;
  ASSERT_TRUE(ReadFictionBook(book, d).Ok());
  EXPECT_EQ(ListOf(d), DialogueList({{"Глубоко.", "Очень глубоко."}}));
}

// Text is read wherever it stands in a paragraph: before, inside and after inline markup, in
// CDATA, and in a paragraph that opens with markup; a note's reference is left out.
TEST(FictionBook, TextAroundInlineMarkup) {
  const std::string book =
      "<FictionBook><body><section>"
      "<p><strong>— Кто</strong> <emphasis>там<a type=\"note\">[<emphasis>2</emphasis>]</a>"
      "</emphasis>?</p>"
      "<p>— <![CDATA[Это]]> я<a type=\"note\">[3]</a>, <emphasis><strong>открой</strong>"
      "</emphasis>.</p>"
      "</section></body></FictionBook>";
  Dialogues d;
  ASSERT_TRUE(ReadFictionBook(book, d).Ok());
  EXPECT_EQ(ListOf(d), DialogueList({{"Кто там?", "Это я, открой."}}));
}

// The distinct replies of a book, in the order they first come.
std::vector<std::string> DistinctReplies(const Dialogues& d) {
  std::vector<std::string> replies;
  for (size_t i = 0; i < d.ReplyCount(); ++i) {
    const std::string reply = Cp1251ToUtf8(d.Reply(i));
    if (std::find(replies.begin(), replies.end(), reply) == replies.end()) replies.push_back(reply);
  }
  return replies;
}

// A few pages in the manner of a novel, with speech of every usual shape, read as a reader
// reads them; the wrapped, hyphenated plain-text copy of the same pages teaches the same.
TEST(Books, NovelAsAReaderReadsIt) {
  std::vector<std::string> reading;
  const std::string readingText = test::FixtureBytes("novel_reading.txt");
  for (std::string_view line : AnyLines(readingText)) {
    if (std::find(reading.begin(), reading.end(), line) == reading.end()) {
      reading.emplace_back(line);
    }
  }
  // An exclamation or question set off by dashes inside the speech looks like speech before
  // the author's words, and is read so: the rule cannot tell it from "— Когда? — спросил он."
  const std::string missed =
      "Вы ведь, говорят, инженер? Так вот: у нас на ферме насос который день стоит. Из района "
      "обещали прислать мастера – когда?";
  std::replace(reading.begin(), reading.end(),
               std::string("Вы ведь, говорят, инженер? Так вот: у нас на ферме насос который "
                           "день стоит. Из района обещали прислать мастера – когда? – никто не "
                           "знает. А коровы, они ждать не будут."),
               missed);

  Dialogues fictionBook, plain;
  ASSERT_TRUE(ReadFictionBook(test::FixtureBytes("novel.fb2"), fictionBook).Ok());
  ASSERT_TRUE(ReadPlainBook(test::FixtureBytes("novel_wrapped.txt"), plain).Ok());
  EXPECT_EQ(DistinctReplies(fictionBook), reading);
  EXPECT_EQ(ListOf(plain), ListOf(fictionBook));
}

// A zip archive holding the given files, stored as they are (not compressed) unless
// `compressed`, each encrypted with `password` when one is given.
void WriteZip(const std::filesystem::path& path,
              const std::vector<std::pair<std::string, std::string>>& files,
              const char* password = nullptr, bool compressed = false) {
  int error = 0;
  zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  ASSERT_NE(zip, nullptr);
  for (const auto& [name, bytes] : files) {
    zip_source_t* source = zip_source_buffer(zip, bytes.data(), bytes.size(), 0);
    const zip_int64_t index = zip_file_add(zip, name.c_str(), source, ZIP_FL_ENC_UTF_8);
    ASSERT_GE(index, 0);
    ASSERT_EQ(zip_set_file_compression(zip, static_cast<zip_uint64_t>(index),
                                       compressed ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0),
              0);
    if (password) {
      ASSERT_EQ(
          zip_file_set_encryption(zip, static_cast<zip_uint64_t>(index), ZIP_EM_AES_256, password),
          0);
    }
  }
  ASSERT_EQ(zip_close(zip), 0);
}

// A zipped book is read, and one that cannot be is told by its cause: empty, damaged,
// encrypted, holding no book, or no zip archive at all.
TEST(FictionBook, ZippedBook) {
  test::TempFolder dir;
  const std::string book = test::FixtureBytes("book.fb2");
  WriteZip(dir / "book.fb2.zip", {{"cover.jpg", "not a book"}, {"Book.FB2", book}});
  WriteZip(dir / "none.zip", {{"readme.txt", "no book here"}});
  WriteZip(dir / "locked.zip", {{"book.fb2", book}}, "secret");
  dir.Write("broken.zip", "PK\x03\x04 and then nothing");
  dir.Write("empty.zip", std::string("PK\x05\x06", 4) + std::string(18, '\0'));
  // A stored book whose bytes changed after it was packed: its checksum no longer matches.
  std::string damaged = dir.Read("book.fb2.zip");
  const size_t inBook = damaged.find("<body>");
  ASSERT_NE(inBook, std::string::npos);
  damaged[inBook + 1] = 'B';
  dir.Write("damaged.zip", damaged);

  Dialogues d;
  const SourceOutcome outcome = ReadZippedFictionBook(dir.Read("book.fb2.zip"), d);
  ASSERT_TRUE(outcome.Ok()) << outcome.detail;
  EXPECT_EQ(ListOf(d), kFictionBookDialogues);

  struct Case {
    const char* file;
    SourceError error;
    const char* detail;
    std::string_view shown;
  } cases[] = {
      {"none.zip", SourceError::NotThatFormat, "holds no .fb2 book", text::kZipNoBook},
      {"empty.zip", SourceError::NotThatFormat, "the zip archive is empty", text::kZipEmpty},
      {"broken.zip", SourceError::NotThatFormat, "not a zip archive", text::kZipDamaged},
      {"damaged.zip", SourceError::Damaged, "the book Book.FB2 inside is damaged",
       text::kZipDamaged},
      {"locked.zip", SourceError::Damaged, "the book book.fb2 inside is encrypted",
       text::kZipEncrypted},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Dialogues nothing;
    const SourceOutcome wrong = ReadZippedFictionBook(dir.Read(c.file), nothing);
    EXPECT_EQ(wrong.error, c.error);
    EXPECT_NE(wrong.detail.find(c.detail), std::string::npos) << wrong.detail;
    EXPECT_EQ(wrong.shown, c.shown);
    EXPECT_EQ(nothing.ReplyCount(), 0u);
  }
}

// A small archive that unpacks to far more than text packs to is refused before it is
// unpacked; the limits themselves, at their edges.
TEST(FictionBook, ArchiveBombIsRefused) {
  test::TempFolder dir;
  const std::string filler =
      "<FictionBook><body><p>" + std::string(kBombFloor + 1, ' ') + "</p></body></FictionBook>";
  WriteZip(dir / "bomb.fb2.zip", {{"bomb.fb2", filler}}, nullptr, true);
  ASSERT_LT(std::filesystem::file_size(dir / "bomb.fb2.zip"), filler.size() / kBombRatio);
  Dialogues d;
  const SourceOutcome outcome = ReadZippedFictionBook(dir.Read("bomb.fb2.zip"), d);
  EXPECT_EQ(outcome.error, SourceError::NotThatFormat);
  EXPECT_NE(outcome.detail.find("archive bomb"), std::string::npos) << outcome.detail;

  constexpr uint64_t kLimit = uint64_t{1} << 30;
  EXPECT_EQ(ArchiveEntryRefusal(1000, 1000, kLimit), "");
  EXPECT_EQ(ArchiveEntryRefusal(kBombFloor / kBombRatio, kBombFloor, kLimit), "");
  EXPECT_EQ(ArchiveEntryRefusal(kBombFloor / 50, kBombFloor + 1, kLimit), "");
  EXPECT_NE(ArchiveEntryRefusal(kBombFloor / kBombRatio - 1, kBombFloor + 1, kLimit), "");
  EXPECT_NE(ArchiveEntryRefusal(2 << 20, 1000u << 20, kLimit), "");  // 2 MB holding 1,000 MB
  EXPECT_NE(ArchiveEntryRefusal(kLimit, kLimit + 1, kLimit).find("more than the 1024 MB"),
            std::string::npos);
}

}  // namespace
}  // namespace pvx
