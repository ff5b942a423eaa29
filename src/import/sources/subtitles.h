// Subtitles in SubRip (.srt: UTF-8 or Windows-1251, with or without a byte order mark, CR LF or
// LF). Each cue's text is a reply, or one reply per line when every line opens with a dash;
// markup, sound descriptions in brackets or parentheses and speaker labels are left out; a cue
// that carries on a sentence is joined to the reply before it; a long pause ends the dialogue.
#pragma once

#include <string>

#include "import/sources/dialogues.h"
#include "import/sources/source_outcome.h"

namespace pvx {

// A pause between cues longer than this ends the dialogue.
inline constexpr double kSubtitleGapSeconds = 5;

// Reads the cues' replies into `out`. A text without a single timing line ("00:00:01,000 -->
// 00:00:02,500") is no subtitle file.
SourceOutcome ReadSubtitles(std::string bytes, Dialogues& out,
                            double gapSeconds = kSubtitleGapSeconds);

}  // namespace pvx
