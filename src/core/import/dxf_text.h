#pragma once

#include <string>
#include <vector>

namespace quorlax {

// The text of a DXF TEXT or MTEXT entity as the stroke fonts take it: special codes (%%d, %%p,
// %%c, \U+XXXX) resolved, MTEXT formatting removed and cut into lines at \P, then converted from
// the drawing's encoding (UTF-8 from AutoCAD 2007 on, else the code page of $DWGCODEPAGE) to
// the fonts' ASCII and GB2312. Characters the fonts cannot hold become '?'.
class DxfTextDecoder {
  public:
    // acadVersion: the header's $ACADVER (e.g. "AC1021"); codePage: its $DWGCODEPAGE; unicode:
    // the file's byte-order mark says its text is UTF-8 (or UTF-16, converted) whatever these say.
    void SetEncoding(const std::string& acadVersion, const std::string& codePage,
                     bool unicode = false);

    std::string Text(const std::string& raw) const;
    std::vector<std::string> MTextLines(const std::string& raw) const;

  private:
    std::string ToUtf8(const std::string& raw) const;
    std::string ToFontBytes(const std::string& utf8) const;

    bool utf8_ = false;
    std::string codePage_ = "CP1252";
};

}  // namespace quorlax
