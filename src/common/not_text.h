// Telling text from what is not text: a program, an archive, a compressed file, a picture, a
// PDF document or other data. Such a file is refused before anything of it is learned, so that
// no base fills up with its bytes.
#pragma once

#include <cstddef>
#include <string_view>

namespace pvx {

// How many of a file's first bytes IsNotText looks at for a signature.
inline constexpr size_t kSignatureBytes = 16;

// Whether a file whose first bytes are `head` (at least kSignatureBytes of them, or the whole
// file) and whose decoded text is `text` is not text: it begins with the signature of an
// executable, an archive, a compressed file, a picture or a PDF document, or its text holds a
// NUL byte. The NUL bytes of UTF-16 are gone from the decoded text, so only those that no text
// encoding explains are counted. With an empty `text`, the signature alone is looked at.
bool IsNotText(std::string_view head, std::string_view text);

}  // namespace pvx
