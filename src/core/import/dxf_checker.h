#pragma once

#include <cstdint>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

namespace quorlax::dxf {

// A broken or over-large drawing stops the reading where it is found.
struct DxfError {
    int status;
    std::string reason;
};

// "line N: " in the display language.
std::string AtLine(uint32_t line);
// Throws DxfError with ReadBadFormat and the line.
[[noreturn]] void Fail(uint32_t line, const std::string& what);

// The text of a DXF file as the checker reads it: bytes after a UTF-8 byte-order mark; UTF-16
// (told by its byte-order mark, either byte order) converted to UTF-8 in storage; line ends of a
// carriage return alone made line feeds. unicode: a byte-order mark says the text is Unicode.
// head: bytes are only the start of the file, to tell its format by: UTF-16 is converted as far
// as it can be. Else returns false for UTF-16 that cannot be converted, storage holding the text
// before the fault.
bool PlainDxfText(std::string_view bytes, bool head, std::string& storage, std::string_view& text,
                  bool& unicode);

// Checks the file's groups before dxflib sees them, for what dxflib leaves unchecked: every
// group code a number and every numeric value a number, a line number for each complaint,
// vertex, knot and point counts no larger than the rest of the file can hold (dxflib sizes
// arrays by them), the file ending with EOF. The groups that pass are written out again for
// dxflib, which reads them from that text as from a file; entities the import has no use for
// pass only as their type, so that their data is never interpreted.
class DxfChecker {
  public:
    explicit DxfChecker(std::string_view bytes);

    // Throws DxfError at the first fault.
    void Run();

    const std::string& Text() const { return text_; }
    // The line of every group 0 and 9 passed on, in order: dxflib ends an entity at the next
    // of them.
    const std::vector<uint32_t>& Marks() const { return marks_; }
    size_t Groups() const { return groups_; }
    // LWPOLYLINE vertices that dxflib leaves out: beyond their polyline's count, or before it.
    size_t LostVertices() const { return lostVertices_; }

  private:
    bool NextLine(std::string_view& out);
    size_t BytesLeft() const { return bytes_.size() - pos_; }
    void Group(int code, std::string_view rawValue, uint32_t lineNo);
    void CheckCounts(int code, long long n, uint32_t lineNo);
    void Write(int code, std::string_view value, uint32_t lineNo);
    void EndEntity();

    std::string_view bytes_;
    std::string text_;
    std::vector<uint32_t> marks_;
    size_t groups_ = 0;
    size_t pos_ = 0;
    uint32_t line_ = 0;
    std::string type_;
    bool wanted_ = false;
    bool lwPolyline_ = false;
    bool spline_ = false;
    bool inHeaderVariable_ = false;
    bool vertexSeen_ = false;
    size_t lwVertices_ = 0;
    size_t lwDeclared_ = 0;
    size_t lostVertices_ = 0;
};

// Lets dxflib read the checked text in place.
class TextBuffer : public std::streambuf {
  public:
    explicit TextBuffer(const std::string& text) {
        char* begin = const_cast<char*>(text.data());
        setg(begin, begin, begin + text.size());
    }
};

}  // namespace quorlax::dxf
