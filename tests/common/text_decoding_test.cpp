// Deciding the encoding of a text file and turning it into Windows-1251.
#include "common/text_decoding.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "support/temp_folder.h"

namespace pvx {
namespace {

using test::W1251;

// UTF-16 bytes of a text, in either byte order.
std::string Utf16(std::u16string_view text, bool bigEndian) {
  // Each 16-bit unit is split into its high and low byte; little-endian puts the low byte first,
  // so U+041F ('П') gives 1F 04, and big-endian gives 04 1F.
  std::string out;
  for (const char16_t unit : text) {
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    out += bigEndian ? high : low;
    out += bigEndian ? low : high;
  }
  return out;
}

// Put in front of the cases whose expected encoding is UTF-8 with the mark flag set.
const std::string kUtf8Mark = "\xEF\xBB\xBF";

// text is the expected Windows-1251 result; badBytes and unmappable are the two loss counts, and
// guessed marks a decision the bytes did not settle.
struct DecodingCase {
  const char* name;
  std::string bytes;
  std::string text;  // Windows-1251
  TextEncoding encoding;
  bool mark;
  bool guessed;
  size_t badBytes;
  size_t unmappable;
};

TEST(TextDecoding, TableOfFiles) {
  using enum TextEncoding;
  const std::string russian = "Привет, как дела?\r\nХорошо, спасибо.\r\n";
  const std::string r1251 = W1251(russian);
  // Each lost character becomes one '?', yet the counts differ: a lone 0xFF adds one bad byte, the
  // unpaired surrogate's two bytes add two, an odd last byte adds one, and each character missing
  // from the code page adds one to unmappable.
  const DecodingCase cases[] = {
      // Files that were read right before are read byte for byte the same, without a word.
      {"empty", "", "", Windows1251, false, false, 0, 0},
      {"ASCII", "hello\r\n0\r\n-----\r\n", "hello\r\n0\r\n-----\r\n", Windows1251, false, false, 0,
       0},
      {"Windows-1251", r1251, r1251, Windows1251, false, false, 0, 0},
      {"Windows-1251 with the undefined byte 0x98 and NUL", r1251 + std::string("\x98\0", 2),
       r1251 + std::string("\x98\0", 2), Windows1251, false, false, 0, 0},
      {"UTF-8", russian, r1251, Utf8, false, false, 0, 0},
      {"UTF-8 with its mark", kUtf8Mark + russian, r1251, Utf8, true, false, 0, 0},
      {"mark before ASCII", kUtf8Mark + "hello", "hello", Utf8, true, false, 0, 0},
      // Evidence against the first reading.
      {"mark before Windows-1251 text", kUtf8Mark + r1251, r1251, Windows1251, true, true, 0, 0},
      {"mark before a lone byte", kUtf8Mark + "\xD0", "\xD0", Windows1251, true, true, 0, 0},
      {"UTF-8 but for one stray byte",
       "Привет, как \xFF"
       "дела?",
       W1251("Привет, как ?дела?"), Utf8, false, false, 1, 0},
      {"UTF-8 with a Windows-1251 word in it", russian + W1251("да") + "\r\n", r1251 + "??\r\n",
       Utf8, false, false, 2, 0},
      {"marked UTF-8 cut inside its last letter", kUtf8Mark + "Привет\xD0", W1251("Привет") + "?",
       Utf8, true, false, 1, 0},
      {"UTF-8 with characters the code page lacks", "Да 中 😀", W1251("Да") + " ? ?", Utf8, false,
       false, 0, 2},
      {"Windows-1251 with a few pairs that read as UTF-8", W1251("ВЁЖ"), W1251("ВЁЖ"), Windows1251,
       false, true, 0, 0},
      {"long Windows-1251 text with one pair that reads as UTF-8", W1251("ВСЁ ") + r1251,
       W1251("ВСЁ ") + r1251, Windows1251, false, false, 0, 0},
      // UTF-16.
      {"UTF-16LE with its mark", "\xFF\xFE" + Utf16(u"Привет, мир!\r\n", false),
       W1251("Привет, мир!\r\n"), Utf16Le, true, false, 0, 0},
      {"UTF-16BE with its mark", "\xFE\xFF" + Utf16(u"Привет, мир!\r\n", true),
       W1251("Привет, мир!\r\n"), Utf16Be, true, false, 0, 0},
      {"UTF-16LE without a mark", Utf16(u"Привет, мир!\r\n", false), W1251("Привет, мир!\r\n"),
       Utf16Le, false, true, 0, 0},
      {"UTF-16BE of Latin text without a mark", Utf16(u"Hello\r\n", true), "Hello\r\n", Utf16Be,
       false, true, 0, 0},
      {"UTF-16 with an unpaired surrogate", "\xFF\xFE" + Utf16(u"да\xD800нет", false),
       W1251("да?нет"), Utf16Le, true, false, 2, 0},
      {"UTF-16 with an odd last byte", "\xFF\xFE" + Utf16(u"да", false) + "x", W1251("да?"),
       Utf16Le, true, false, 1, 0},
      {"UTF-16 with a character the code page lacks", "\xFF\xFE" + Utf16(u"да 😀", false),
       W1251("да ?"), Utf16Le, true, false, 0, 1},
  };
  // Encodings are compared through EncodingName so that a failure prints names instead of numbers.
  for (const DecodingCase& c : cases) {
    SCOPED_TRACE(c.name);
    const DecodedText decoded = DecodeText(c.bytes);
    EXPECT_EQ(decoded.text, c.text);
    EXPECT_EQ(EncodingName(decoded.decision.encoding), EncodingName(c.encoding));
    EXPECT_EQ(decoded.decision.byteOrderMark, c.mark);
    EXPECT_EQ(decoded.decision.guessed, c.guessed);
    EXPECT_EQ(decoded.decision.loss.badBytes, c.badBytes);
    EXPECT_EQ(decoded.decision.loss.unmappable, c.unmappable);
    // Notable must be true exactly when the decision was guessed or anything was lost.
    EXPECT_EQ(decoded.decision.Notable(), c.guessed || c.badBytes > 0 || c.unmappable > 0);
  }
}

// Windows-1251 text of every letter, digit and sign, as a dialogue of several hundred lines
// holds them, is never mistaken for anything else.
TEST(TextDecoding, EveryWindows1251CharacterStaysAsItIs) {
  // Three rounds of bytes 0x20 to 0xFF, with 0x98 left out, and a CR LF after each multiple of 16
  // (0x20 up to 0xF0, 14 line ends a round).
  std::string text;
  for (int round = 0; round < 3; ++round) {
    for (int b = 0x20; b < 0x100; ++b) {
      if (b == 0x98) continue;
      text += static_cast<char>(b);
      if (b % 16 == 0) text += "\r\n";
    }
  }
  const DecodedText decoded = DecodeText(text);
  EXPECT_EQ(decoded.text, text);
  EXPECT_EQ(decoded.decision.encoding, TextEncoding::Windows1251);
  EXPECT_FALSE(decoded.decision.Notable());
}

// Long texts, whose beginning is validated on its own and whose UTF-16 evidence stops early,
// are decided as the whole of them says.
TEST(TextDecoding, LongTextsAreDecidedByAllOfThem) {
  std::string utf8, cp1251;
  while (utf8.size() < 200000) utf8 += "Привет, как дела? Хорошо.\r\n";
  cp1251 = W1251(utf8);
  struct Case {
    const char* name;
    std::string bytes;
    TextEncoding encoding;
    bool guessed;
    size_t badBytes;
  } cases[] = {
      {"UTF-8", utf8, TextEncoding::Utf8, false, 0},
      {"UTF-8 with a stray byte at its end", utf8 + "\xFF", TextEncoding::Utf8, false, 1},
      {"UTF-8 with a letter across the end of the first part", std::string(65535, 'a') + utf8,
       TextEncoding::Utf8, false, 0},
      {"Windows-1251", cp1251, TextEncoding::Windows1251, false, 0},
      {"Windows-1251 with UTF-8 text at its end", cp1251 + utf8.substr(0, cp1251.size() / 4),
       TextEncoding::Windows1251, true, 0},
      {"UTF-16 that is Latin text for most of its length",
       Utf16(std::u16string(100000, u'a') + u"Привет", false), TextEncoding::Utf16Le, true, 0},
  };
  // The 65535 ASCII bytes put the first two-byte letter at offsets 65535 and 65536; the mixed case
  // appends a quarter as many bytes of UTF-8 as the Windows-1251 text has, and the decision must
  // stay Windows-1251 but be marked guessed.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DecodedText decoded = DecodeText(c.bytes);
    EXPECT_EQ(EncodingName(decoded.decision.encoding), EncodingName(c.encoding));
    EXPECT_EQ(decoded.decision.guessed, c.guessed);
    EXPECT_EQ(decoded.decision.loss.badBytes, c.badBytes);
  }
}

}  // namespace
}  // namespace pvx
