// Fuzz target for the DXF importer: any bytes as a drawing file, read through the add-file
// sequence's reader (format by content, so non-DXF bytes go to the HP-GL reader as they would)
// and built into pages.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/import/drawing_file.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    quorlax::fuzz::QuietMessages();
    // Fuzzed bytes that do not open like a DXF are made to, so that the importer is reached.
    std::string bytes(reinterpret_cast<const char*>(data), size);
    if (quorlax::DetectDrawingFormat(bytes) != quorlax::DrawingFormat::Dxf) {
        bytes.insert(0, "0\nSECTION\n");
    }
    quorlax::fuzz::ReadAsDrawing(bytes, ".dxf");
    return 0;
}
