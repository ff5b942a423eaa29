#include "common/not_text.h"

#include <string_view>

namespace pvx {

namespace {

using namespace std::string_view_literals;

// Signatures that no text begins with: each holds a control character or a byte sequence that
// Windows-1251, UTF-8 or UTF-16 text does not start with. Octal escapes, which end after three
// digits, keep a letter after them apart.
constexpr std::string_view kSignatures[] = {
    "\177ELF"sv,           // Linux and BSD programs and libraries
    "MZ\220\0"sv,          // Windows programs
    "MZP\0"sv,             // Windows programs of another linker
    "\376\355\372\316"sv,  // macOS programs, 32 bits
    "\376\355\372\317"sv,  // macOS programs, 64 bits
    "\316\372\355\376"sv,  // the same, little-endian
    "\317\372\355\376"sv,  // the same, little-endian
    "\312\376\272\276"sv,  // Java classes, universal macOS programs
    "\0asm"sv,             // WebAssembly
    "PK\3\4"sv,            // zip (also .docx, .epub, .jar)
    "PK\5\6"sv,            // an empty zip
    "PK\7\10"sv,           // a zip written as a stream
    "\37\213"sv,           // gzip
    "BZh"sv,               // bzip2 (with a digit and a block mark after it)
    "\3757zXZ\0"sv,        // xz
    "7z\274\257\47\34"sv,  // 7-Zip
    "Rar!\32\7"sv,         // RAR
    "\50\265\57\375"sv,    // Zstandard
    "\211PNG\r\n\32\n"sv,  // PNG
    "\377\330\377"sv,      // JPEG
    "GIF87a"sv,            // GIF
    "GIF89a"sv,            // GIF
    "II*\0"sv,             // TIFF, little-endian
    "MM\0*"sv,             // TIFF, big-endian
    "%PDF-"sv,             // PDF
    "\0\0\1\0"sv,          // icons
    "OggS\0"sv,            // Ogg audio and video
    "ID3"sv,               // MP3 with tags (followed by a version byte below 5)
    "\32\105\337\243"sv,   // Matroska and WebM
};

bool Signed(std::string_view head) {
  for (std::string_view signature : kSignatures) {
    if (!head.starts_with(signature)) continue;
    // Two signatures are letters a text could begin with; the bytes after them decide.
    if (signature == "BZh"sv) {
      return head.size() >= 10 && head[3] >= '1' && head[3] <= '9' &&
             head.substr(4, 6) == "1AY&SY"sv;
    }
    if (signature == "ID3"sv) return head.size() >= 4 && static_cast<unsigned char>(head[3]) < 5;
    return true;
  }
  // RIFF holds WAV, AVI and WebP; "RIFF" and a binary size after it.
  if (head.starts_with("RIFF") && head.size() >= 12 &&
      (head.substr(8, 4) == "WEBP" || head.substr(8, 4) == "WAVE" || head.substr(8, 4) == "AVI ")) {
    return true;
  }
  return false;
}

}  // namespace

bool IsNotText(std::string_view head, std::string_view text) {
  return Signed(head.substr(0, kSignatureBytes)) || text.find('\0') != std::string_view::npos;
}

}  // namespace pvx
