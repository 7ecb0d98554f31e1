// Fuzz target for the stroke font files and the glyph interpreter: the input up to its first
// ETX (3) is plot text (labels draw with the font), the rest is the font file, read both as
// "fon_en.bin" and as "fon_hz.bin".
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/settings.h"
#include "platform/message.h"
#include "plotfile/hpgl_file.h"

namespace {

std::string ScratchPath(const char* what) {
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/quorlax-fuzz-" +
           std::to_string(::getpid()) + what;
}

void Write(const std::string& path, const std::string& bytes) {
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        quorlax::SetMessageHandler(
            [](const quorlax::MessageRequest& r) { return quorlax::DefaultButton(r.buttons); });
        return true;
    }();
    (void)quiet;

    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t etx = input.find('\x03');
    const std::string plot =
        "PU100,100;LB" + (etx == std::string::npos ? input : input.substr(0, etx + 1));
    const std::string font = etx == std::string::npos ? std::string() : input.substr(etx + 1);

    const std::string plotPath = ScratchPath(".plt");
    const std::string fontPath = ScratchPath(".fon");
    Write(plotPath, plot);
    Write(fontPath, font);
    quorlax::Settings().EnFontPath = fontPath;
    quorlax::Settings().HzFontPath = fontPath;
    quorlax::CHpglFile file;
    file.Read(plotPath);
    ::unlink(plotPath.c_str());
    ::unlink(fontPath.c_str());
    return 0;
}
