#include "core/app/font_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "core/app/settings.h"
#include "core/platform/paths.h"

// The font files are pulled in by the assembler so that half a megabyte of glyphs costs nothing
// at compile time; QUORLAX_FONT_DIR is set by src/core/resources.cmake.
#define QUORLAX_STR2(x) #x
#define QUORLAX_STR(x) QUORLAX_STR2(x)
#define QUORLAX_EMBED(sym, file)                                                 \
    __asm__(                                                                     \
        ".section .rodata\n"                                                     \
        ".balign 16\n"                                                           \
        ".global " #sym "_begin\n" #sym                                          \
        "_begin:\n"                                                              \
        ".incbin \"" QUORLAX_STR(QUORLAX_FONT_DIR) "/" file                      \
                                                   "\"\n"                        \
                                                   ".global " #sym "_end\n" #sym \
                                                   "_end:\n"                     \
                                                   ".byte 0\n"                   \
                                                   ".previous\n")

QUORLAX_EMBED(quorlax_fon_en, "fon_en.bin");
QUORLAX_EMBED(quorlax_fon_hz, "fon_hz.bin");

extern "C" {
extern const char quorlax_fon_en_begin[];
extern const char quorlax_fon_en_end[];
extern const char quorlax_fon_hz_begin[];
extern const char quorlax_fon_hz_end[];
}

namespace quorlax {

namespace {

// Creates the file only when nothing exists at the path (O_EXCL), so a file that appears in the
// meantime is never replaced. A partly written file is removed again.
void WriteIfMissing(const std::string& path, std::string_view bytes) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        return;
    }
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        done += static_cast<size_t>(n);
    }
    bool ok = ::close(fd) == 0 && done == bytes.size();
    if (!ok) {
        ::unlink(path.c_str());
    }
}

}  // namespace

std::string_view BuiltInEnFont() {
    return {quorlax_fon_en_begin, static_cast<size_t>(quorlax_fon_en_end - quorlax_fon_en_begin)};
}

std::string_view BuiltInHzFont() {
    return {quorlax_fon_hz_begin, static_cast<size_t>(quorlax_fon_hz_end - quorlax_fon_hz_begin)};
}

// An empty path leaves the reader with the built-in bytes: a font that could not be written
// (an application directory that cannot be created or written) must not make every plot file
// unreadable.
void RestoreFontFile(std::string& path, std::string_view bytes) {
    if (path.empty()) {
        return;
    }
    WriteIfMissing(path, bytes);
    if (!FileExists(path)) {
        path.clear();
    }
}

void RestoreFontFiles() {
    RestoreFontFile(Settings().EnFontPath, BuiltInEnFont());
    RestoreFontFile(Settings().HzFontPath, BuiltInHzFont());
}

}  // namespace quorlax
