// Fuzz target for the stroke font files and the glyph interpreter: the input up to its first
// ETX (3) is label text, the rest is the font file, read both as "fon_en.bin" and as
// "fon_hz.bin".
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/plotfile/hpgl_file.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    quorlax::fuzz::QuietMessages();
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t etx = input.find('\x03');
    const std::string plot =
        "PU100,100;LB" + (etx == std::string::npos ? input : input.substr(0, etx + 1));
    const std::string font = etx == std::string::npos ? std::string() : input.substr(etx + 1);

    const std::string plotPath = quorlax::fuzz::ScratchPath(".plt");
    const std::string fontPath = quorlax::fuzz::ScratchPath(".fon");
    quorlax::fuzz::WriteScratch(plotPath, plot);
    quorlax::fuzz::WriteScratch(fontPath, font);
    quorlax::PlotReadOptions options;
    options.fonts = {fontPath, fontPath};
    quorlax::CHpglFile file(options);
    (void)file.Read(plotPath);
    ::unlink(plotPath.c_str());
    ::unlink(fontPath.c_str());
    return 0;
}
