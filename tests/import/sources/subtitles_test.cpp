// Subtitles: each cue's words are a reply, without markup, sound descriptions or speakers'
// labels; sentences carried over cues are joined, and a long pause ends the dialogue.
#include "import/sources/subtitles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "import/sources/dialogue_lists.h"

namespace pvx {
namespace {

using test::As1251;
using test::DialogueList;
using test::ListOf;

// A cue at `second` lasting one second.
std::string Cue(int number, int second, const std::string& text) {
  char timing[64];
  // The hours, minutes and seconds come from second / 3600, second / 60 % 60 and second % 60. For
  // example, Cue(3, 75, "x") gives "3\n00:01:15,000 --> 00:01:15,500\nx\n\n", so each cue ends
  // half a second after it starts.
  std::snprintf(timing, sizeof timing, "%02d:%02d:%02d,000 --> %02d:%02d:%02d,500", second / 3600,
                second / 60 % 60, second % 60, second / 3600, second / 60 % 60, second % 60);
  return std::to_string(number) + "\n" + timing + "\n" + text + "\n\n";
}

TEST(Subtitles, TableOfCues) {
  struct Case {
    const char* name;
    std::string srt;  // UTF-8, LF
    DialogueList expected;
  } cases[] = {
      {"each cue is a reply",
       Cue(1, 1, "Привет.") + Cue(2, 2, "Привет, как дела?"),
       {{"Привет.", "Привет, как дела?"}}},
      {"the lines of a cue are one reply",
       Cue(1, 1, "Я долго думал\nи решил остаться."),
       {{"Я долго думал и решил остаться."}}},
      {"lines opened by dashes are one reply each",
       Cue(1, 1, "- Ты идёшь?\n-Иду!") + Cue(2, 2, "– Быстрее.\n— Бегу."),
       {{"Ты идёшь?", "Иду!", "Быстрее.", "Бегу."}}},
      {"a second speaker marked only on the second line",
       Cue(1, 1, "Ты идёшь?\n- Иду."),
       {{"Ты идёшь?", "Иду."}}},
      {"markup",
       Cue(1, 1, "<i>Тихо</i>, <b>очень</b> <font color=\"#fff\">тихо</font>.") +
           Cue(2, 2, "{\\an8}<u>Слышу</u>. <3"),
       {{"Тихо, очень тихо.", "Слышу. <3"}}},
      {"sound descriptions are dropped, alone or in speech",
       Cue(1, 1, "[музыка]") + Cue(2, 2, "(смеётся) Ну ты даёшь!") + Cue(3, 3, "(ВЗДЫХАЕТ)") +
           Cue(4, 4, "- [стук]\n- Кто там?"),
       {{"Ну ты даёшь!", "Кто там?"}}},
      {"speakers' labels in capitals are dropped",
       Cue(1, 1, "ВЕРА: Пора.") + Cue(2, 2, "ПАВЕЛ 2: Уже?\nМАША: Да.") +
           Cue(3, 3, "В 10:30 встреча. Ок: понял."),
       {{"Пора.", "Уже?", "Да.", "В 10:30 встреча. Ок: понял."}}},
      {"a sentence carried over cues is joined",
       Cue(1, 1, "Я хотел позвонить,") + Cue(2, 2, "но телефон сел") + Cue(3, 3, "совсем.") +
           Cue(4, 4, "Бывает...") + Cue(5, 5, "...да, бывает.") + Cue(6, 6, "Ну что ж") +
           Cue(7, 7, "Пока"),
       {{"Я хотел позвонить, но телефон сел совсем.", "Бывает да, бывает.", "Ну что ж", "Пока"}}},
      {"a sentence carried over with dots is one reply, without the dots at the join",
       Cue(1, 1, "Там, небось, берут 3 рубля за первую партию...") +
           Cue(2, 2, "...и по 20 копеек за каждую следующую") + Cue(3, 3, "Дорого…") +
           Cue(4, 4, "…но честно.") + Cue(5, 5, "- Я думал...\n- Нет.") +
           Cue(6, 6, "...что ты уйдёшь.") + Cue(7, 7, "Ну и...") + Cue(8, 20, "...ладно."),
       {{"Там, небось, берут 3 рубля за первую партию и по 20 копеек за каждую следующую",
         "Дорого но честно.", "Я думал...", "Нет.", "...что ты уйдёшь.", "Ну и..."},
        {"...ладно."}}},
      {"a second speaker's dash after a sentence's end in one line",
       Cue(1, 1, "- Я принесу! - Нет, я принесу!") + Cue(2, 2, "- Неправда! - Правда!") +
           Cue(3, 3, "Ты где?.. – Тут. — А ты?") + Cue(4, 4, "Жаль… - Ничего.\nпереживём."),
       {{"Я принесу!", "Нет, я принесу!", "Неправда!", "Правда!", "Ты где?..", "Тут.", "А ты?",
         "Жаль…", "Ничего. переживём."}}},
      {"a dash inside one speaker's words stays",
       Cue(1, 1, "Пять - это много.") + Cue(2, 2, "- Да - или нет?") + Cue(3, 3, "Ну, -  ладно."),
       {{"Пять - это много.", "Да - или нет?", "Ну, - ладно."}}},
      {"a dash does not carry a sentence over",
       Cue(1, 1, "Я думаю") + Cue(2, 2, "- что нет."),
       {{"Я думаю", "что нет."}}},
      {"a pause of more than five seconds ends the dialogue",
       Cue(1, 1, "Раз.") + Cue(2, 6, "Два.") + Cue(3, 12, "Три.") + Cue(4, 17, "Четыре,") +
           Cue(5, 30, "пять."),
       {{"Раз.", "Два."}, {"Три.", "Четыре,"}, {"пять."}}},
      {"a cue of sounds is no speech, so the pause is counted past it",
       Cue(1, 1, "Раз.") + Cue(2, 5, "[гром]") + Cue(3, 9, "Два."),
       {{"Раз."}, {"Два."}}},
      {"no blank lines between cues, a position after the timing",
       "1\n00:00:01,000 --> 00:00:02,000 X1:10 X2:20\nПервая.\n2\n00:00:02,500 --> "
       "00:00:03,000\nВторая.\n",
       {{"Первая.", "Вторая."}}},
      {"a number inside a cue's text stays",
       Cue(1, 1, "Сколько?\n42") + Cue(2, 2, "Много."),
       {{"Сколько? 42", "Много."}}},
      {"milliseconds after a period, hours of three digits",
       "1\n100:00:01.5 --> 100:00:02.000\nДа.\n\n2\n100:00:09.000 --> 100:00:10.000\nНет.\n",
       {{"Да."}, {"Нет."}}},
      {"pictographs", Cue(1, 1, "♪ Ла-ла-ла ♪") + Cue(2, 2, "😀"), {{"Ла-ла-ла"}}},
  };
  // Each case is read into its own Dialogues, so no dialogue runs on from the previous case.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Dialogues d;
    const SourceOutcome outcome = ReadSubtitles(c.srt, d);
    ASSERT_TRUE(outcome.Ok()) << outcome.detail;
    EXPECT_EQ(ListOf(d), c.expected);
  }
}

// Every input is tried in UTF-8 with and without its three-byte mark, in Windows-1251 from the
// unmarked text, and with CR LF or LF. The marked bytes are only tried as UTF-8, which makes six
// runs, and all must give the same two dialogues.
TEST(Subtitles, FixtureInEveryEncodingAndLineEnd) {
  const DialogueList expected = {
      {"Ты опять опоздал.", "Автобус сломался, а следующий шёл через час.", "Я тебе не верю.",
       "Честное слово!", "Я хотел позвонить, но телефон сел.", "Ладно, садись."},
      {"Через неделю экзамен.", "Я помню."},
  };
  const std::string withMark = test::FixtureBytes("film.srt");  // UTF-8 with a mark, CR LF
  const std::string unmarked = withMark.substr(3);
  for (const std::string& utf8 : {withMark, unmarked}) {
    for (bool cp1251 : {false, true}) {
      for (const char* end : {"\r\n", "\n"}) {
        if (cp1251 && utf8 == withMark) continue;
        const std::string bytes = test::WithLineEnds(cp1251 ? As1251(utf8) : utf8, end);
        Dialogues d;
        ASSERT_TRUE(ReadSubtitles(bytes, d).Ok());
        EXPECT_EQ(ListOf(d), expected);
      }
    }
  }
  // A longer pause allowed keeps the two parts in one dialogue.
  Dialogues joined;
  // The third argument raises the allowed pause to 10 s, and then the fixture's gap no longer
  // splits it.
  ASSERT_TRUE(ReadSubtitles(withMark, joined, 10).Ok());
  EXPECT_EQ(joined.DialogueCount(), 1u);
}

TEST(Subtitles, TextWithoutTimingIsNoSubtitles) {
  // The third text has an arrow of "->" and timings without milliseconds, so it fails like plain
  // prose. Each failure's detail must mention the timing.
  for (const char* text : {"", "Просто текст.\nЕщё строка.", "1\n00:00:01 -> 00:00:02\nДа\n"}) {
    SCOPED_TRACE(text);
    Dialogues d;
    const SourceOutcome outcome = ReadSubtitles(text, d);
    EXPECT_EQ(outcome.error, SourceError::NotThatFormat);
    EXPECT_NE(outcome.detail.find("timing"), std::string::npos);
  }
}

}  // namespace
}  // namespace pvx
