// Fuzz target for the HP-GL reader: any bytes as a plot file, read (by the program's own reading
// and by the complete HP-GL/2 one), built into pages and written back as text. A first byte with
// the high bit set shifts the rest behind up to 1000 spaces, so that its commands cross the
// reader's chunk boundary.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/app/settings.h"
#include "core/plotfile/hpgl_file.h"
#include "core/plotfile/page_builder.h"
#include "core/plotfile/plt_writer.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    quorlax::fuzz::QuietMessages();
    std::string bytes;
    if (size > 0 && (data[0] & 0x80) != 0) {
        bytes.assign(936 + (data[0] & 0x3F), ' ');
        bytes.append(reinterpret_cast<const char*>(data) + 1, size - 1);
    } else {
        bytes.assign(reinterpret_cast<const char*>(data), size);
    }
    const std::string path = quorlax::fuzz::ScratchPath(".plt");
    quorlax::fuzz::WriteScratch(path, bytes);

    for (const bool full : {false, true}) {
        quorlax::PlotReadOptions options;
        options.fullReading = full;
        quorlax::CHpglFile file(options);
        if (file.Read(path).Ok()) {
            std::vector<std::unique_ptr<quorlax::COnePage>> pages;
            quorlax::BuildPagesFromRecords(file.Records(), "fuzz.plt",
                                           quorlax::ToolPensOf(quorlax::Settings()), pages);
            for (const auto& page : pages) {
                (void)quorlax::PltPageText(*page, quorlax::PltWriteOptionsOf(quorlax::Settings()));
            }
        }
    }
    ::unlink(path.c_str());
    return 0;
}
