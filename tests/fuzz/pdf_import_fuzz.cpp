// Fuzz target for the PDF importer: any bytes as a drawing file, read through the add-file
// sequence's reader and built into pages. Bytes that do not open like a PDF get its header and
// end marker, so that the importer and the PDF library are reached.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/import/drawing_file.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    quorlax::fuzz::QuietMessages();
    std::string bytes(reinterpret_cast<const char*>(data), size);
    if (quorlax::DetectDrawingFormat(bytes) != quorlax::DrawingFormat::Pdf) {
        bytes = "%PDF-1.7\n" + bytes + "\n%%EOF\n";
    }
    quorlax::fuzz::ReadAsDrawing(bytes, ".pdf");
    return 0;
}
