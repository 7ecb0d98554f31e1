// Fuzz target for the HP-GL reader: any bytes as a plot file, read, built into pages and written
// back as text. A first byte with the high bit set shifts the rest behind up to 1000 spaces,
// so that its commands cross the reader's chunk boundary.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/message.h"
#include "plotfile/hpgl_file.h"
#include "plotfile/plt_writer.h"

namespace {

const std::string& ScratchPath() {
    static const std::string path = [] {
        const char* tmp = std::getenv("TMPDIR");
        return std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/quorlax-fuzz-" +
               std::to_string(::getpid()) + ".plt";
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        quorlax::SetMessageHandler(
            [](const quorlax::MessageRequest& r) { return quorlax::DefaultButton(r.buttons); });
        return true;
    }();
    (void)quiet;

    std::string bytes;
    if (size > 0 && (data[0] & 0x80) != 0) {
        bytes.assign(936 + (data[0] & 0x3F), ' ');
        bytes.append(reinterpret_cast<const char*>(data) + 1, size - 1);
    } else {
        bytes.assign(reinterpret_cast<const char*>(data), size);
    }
    std::FILE* f = std::fopen(ScratchPath().c_str(), "wb");
    if (f == nullptr) {
        return 0;
    }
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);

    quorlax::CHpglFile file;
    if (file.Read(ScratchPath()) == quorlax::ReadOk) {
        std::vector<std::unique_ptr<quorlax::COnePage>> pages;
        file.BuildPages(pages);
        for (const auto& page : pages) {
            (void)quorlax::PltPageText(*page);
        }
    }
    ::unlink(ScratchPath().c_str());
    return 0;
}
