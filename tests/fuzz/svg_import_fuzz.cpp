// Fuzz target for the SVG importer: any bytes as a drawing file, read through the add-file
// sequence's reader and built into pages. Bytes that do not open like an SVG document are put
// inside one, so that the importer is reached.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/import/drawing_file.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    quorlax::fuzz::QuietMessages();
    std::string bytes(reinterpret_cast<const char*>(data), size);
    if (quorlax::DetectDrawingFormat(bytes) != quorlax::DrawingFormat::Svg) {
        bytes =
            "<svg xmlns='http://www.w3.org/2000/svg' "
            "xmlns:xlink='http://www.w3.org/1999/xlink'>" +
            bytes + "</svg>";
    }
    quorlax::fuzz::ReadAsDrawing(bytes, ".svg");
    return 0;
}
