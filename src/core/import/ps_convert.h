#pragma once

#include <string>
#include <string_view>

namespace quorlax {

// PostScript and EPS drawings are read as the PDF Ghostscript (gs, Debian's ghostscript) makes of
// them: gs runs as a child process without a shell (-dSAFER, -dEPSCrop, the pdfwrite device) on
// a copy of the bytes in a private temporary folder, for at most kPostScriptSeconds and writing
// at most kMaxConvertedPdfBytes; the folder goes afterwards.

// Whether the bytes open as PostScript ("%!PS") or as an EPS with a binary header (C5 D0 D3 C6).
bool LooksLikePostScript(std::string_view bytes);
// Whether PostScript bytes are an Illustrator file of its own format (without a PDF inside),
// told by its "%AI" comments.
bool LooksLikeIllustratorPostScript(std::string_view bytes);

inline constexpr int kPostScriptSeconds = 20;
inline constexpr long long kMaxConvertedPdfBytes = 32000000;

// Converts the PostScript (or the PostScript part of an EPS with a binary header) into pdf.
// Returns ReadOk, ReadBadFormat with reason set (no gs, a file gs cannot convert, a broken binary
// header) or ReadBadSize (too long a conversion, too large a PDF).
int ConvertPostScript(std::string_view bytes, std::string& pdf, std::string& reason);

}  // namespace quorlax
