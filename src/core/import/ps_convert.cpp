/*
 * Recognises PostScript and EPS bytes and turns them into a PDF by running Ghostscript as a child
 * process. ConvertPostScript cuts the PostScript part out of a binary EPS, writes it to a
 * temporary folder, forks gs under resource limits, polls it until it ends or the time runs out,
 * and reads back either the PDF or gs's messages. The folder object lives for the whole
 * conversion, so its files stay until the result has been read. Failures of system calls reach the
 * user through errno, so each reason must be built before another call can change it.
 */
#include "core/import/ps_convert.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <system_error>
#include <thread>
#include <vector>

#include "core/platform/message.h"
#include "core/platform/text_escape.h"
#include "core/plotfile/read_status.h"

namespace quorlax {
namespace {

constexpr unsigned char kEpsBinary[4] = {0xC5, 0xD0, 0xD3, 0xC6};
// Also the smallest offset at which the PostScript part may start.
constexpr size_t kEpsBinaryHeader = 30;
// What of gs's messages makes a reason.
constexpr size_t kMaxMessage = 200;

// The caller must make sure that at + 4 bytes exist. Going through unsigned char keeps bytes of
// 0x80 and above from being sign-extended into the higher bits. Bytes 1E 00 00 00 give 30.
uint32_t LittleEndian32(std::string_view b, size_t at) {
    return static_cast<uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

bool IsEpsBinary(std::string_view bytes) {
    // The size is tested first, since the four-byte view would otherwise reach past the end of
    // short input.
    return bytes.size() >= 4 && std::string_view(bytes.data(), 4) ==
                                    std::string_view(reinterpret_cast<const char*>(kEpsBinary), 4);
}

// The executable gs on PATH; empty when there is none.
std::string FindGhostscript() {
    const char* path = std::getenv("PATH");
    std::string_view dirs = path != nullptr ? path : "";
    while (!dirs.empty()) {
        const size_t colon = dirs.find(':');
        const std::string_view dir = dirs.substr(0, colon);
        dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
        // An empty PATH entry traditionally means the current directory; it is skipped, so a gs
        // lying there is not picked up by way of it.
        if (dir.empty()) {
            continue;
        }
        const std::string candidate = std::string(dir) + "/gs";
        struct stat st {};
        // Directories can pass the X_OK test as well, hence the check for a regular file. stat
        // follows symbolic links, so a linked gs counts.
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            ::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return {};
}

bool WriteAll(const std::string& path, std::string_view bytes) {
    // O_EXCL makes the call fail if the name already exists, so nothing is overwritten.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        return false;
    }
    size_t done = 0;
    // write may take only part of the bytes; the loop goes on from done. Empty input skips it and
    // leaves an empty file.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            ::close(fd);
            return false;
        }
        done += static_cast<size_t>(n);
    }
    // Some write errors show up only at close, so its result counts too.
    return ::close(fd) == 0;
}

// At most limit bytes of the file at path; false when it is larger or cannot be read.
bool ReadAtMost(const std::string& path, size_t limit, std::string& out) {
    out.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        return false;
    }
    char chunk[65536];
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0) {
            break;
        }
        // out never holds more than limit, so the subtraction below cannot wrap. With limit 4096
        // and a first read of 5000 bytes, the first 4096 are kept and the result is false; a file
        // of exactly limit bytes passes.
        if (out.size() + static_cast<size_t>(n) > limit) {
            out.append(chunk, limit - out.size());
            ok = false;
            break;
        }
        out.append(chunk, static_cast<size_t>(n));
    }
    ::close(fd);
    return ok;
}

// The private temporary folder and the files in it, removed when it goes.
class TempFolder {
  public:
    TempFolder() {
        const char* base = std::getenv("TMPDIR");
        // A TMPDIR that is not an absolute path is ignored. mkdtemp replaces the X's in place, so
        // pattern then holds the real name.
        std::string pattern =
            std::string(base != nullptr && *base == '/' ? base : "/tmp") + "/quorlax-ps-XXXXXX";
        if (::mkdtemp(pattern.data()) != nullptr) {
            path_ = pattern;
        }
    }
    ~TempFolder() {
        if (path_.empty()) {
            return;
        }
        // rmdir removes only an empty folder, so each file ConvertPostScript places there must be
        // listed here.
        for (const char* name : {"in.ps", "out.pdf", "messages.txt"}) {
            ::unlink(File(name).c_str());
        }
        ::rmdir(path_.c_str());
    }
    // A copy would remove the same folder a second time, while the other object still uses it.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    bool Ok() const { return !path_.empty(); }
    std::string File(const char* name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

std::string SystemReason(const char* what) {
    return std::string(what) + ": " + std::generic_category().message(errno);
}

}  // namespace

bool LooksLikePostScript(std::string_view bytes) {
    return bytes.starts_with("%!PS") || IsEpsBinary(bytes);
}

bool LooksLikeIllustratorPostScript(std::string_view bytes) {
    // Only the head is searched, which bounds the cost on large files. "%AI" counts only right
    // after a line feed or carriage return.
    const std::string_view head = bytes.substr(0, 65536);
    return head.find("\n%AI") != std::string_view::npos ||
           head.find("\r%AI") != std::string_view::npos ||
           head.find("%%Creator: Adobe Illustrator") != std::string_view::npos;
}

int ConvertPostScript(std::string_view bytes, std::string& pdf, std::string& reason) {
    pdf.clear();
    std::string_view postScript = bytes;
    if (IsEpsBinary(bytes)) {
        // The header gives where the PostScript part lies; it must lie within the file.
        if (bytes.size() < kEpsBinaryHeader) {
            reason = PickText("EPS 文件头不完整", "the EPS header is cut short");
            return ReadBadFormat;
        }
        const uint64_t at = LittleEndian32(bytes, 4);
        const uint64_t length = LittleEndian32(bytes, 8);
        // The sum is taken in 64 bits, so two large 32-bit values cannot wrap round to a small
        // one. With at 30 and length 1000, a file of 1030 bytes passes and one of 1029 is refused.
        if (at < kEpsBinaryHeader || length == 0 || at + length > bytes.size()) {
            reason = PickText("EPS 文件头中的 PostScript 位置超出文件",
                              "the EPS header places its PostScript outside the file");
            return ReadBadFormat;
        }
        postScript = bytes.substr(static_cast<size_t>(at), static_cast<size_t>(length));
    }
    const std::string gs = FindGhostscript();
    if (gs.empty()) {
        reason = PickText(
            "读取 PostScript/EPS 需要 Ghostscript（gs）：请安装 Debian 软件包 "
            "ghostscript",
            "reading PostScript or EPS needs Ghostscript (gs): install the Debian "
            "package ghostscript");
        return ReadBadFormat;
    }
    TempFolder dir;
    if (!dir.Ok()) {
        reason = SystemReason(PickText("无法建立临时文件夹", "cannot make a temporary folder"));
        return ReadBadFormat;
    }
    const std::string in = dir.File("in.ps");
    const std::string out = dir.File("out.pdf");
    const std::string messages = dir.File("messages.txt");
    if (!WriteAll(in, postScript)) {
        reason = SystemReason(PickText("无法写入临时文件", "cannot write a temporary file"));
        return ReadBadFormat;
    }
    // Everything the child needs is made before it is forked: between fork and exec it only
    // makes calls that are safe there.
    const std::string outputArg = "-sOutputFile=" + out;
    std::vector<std::string> args = {gs,          "-dSAFER",           "-dBATCH", "-dNOPAUSE",
                                     "-dEPSCrop", "-sDEVICE=pdfwrite", outputArg, in};
    // These pointers lead into the strings of args, which must stay unchanged until the fork.
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    const int sink = ::open(messages.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    // As standard input this gives gs an immediate end of file instead of the caller's terminal.
    const int nothing = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (sink < 0 || nothing < 0) {
        // The reason is built before the closes, which could change errno.
        reason = SystemReason(PickText("无法写入临时文件", "cannot write a temporary file"));
        if (sink >= 0) {
            ::close(sink);
        }
        if (nothing >= 0) {
            ::close(nothing);
        }
        return ReadBadFormat;
    }
    const pid_t pid = ::fork();
    // The child leaves this branch only through execv or _exit. Returning would run the destructor
    // of dir and remove the folder under the parent.
    if (pid == 0) {
        ::setpgid(0, 0);
        // The limit holds for each file the child writes, messages.txt included; passing it raises
        // SIGXFSZ, which is looked for below.
        const rlimit size{static_cast<rlim_t>(kMaxConvertedPdfBytes),
                          static_cast<rlim_t>(kMaxConvertedPdfBytes)};
        ::setrlimit(RLIMIT_FSIZE, &size);
        // This counts processor time: SIGXCPU comes at the soft limit and SIGKILL a second later.
        // A child that merely sleeps uses none, so the parent keeps a clock of its own.
        const rlimit cpu{static_cast<rlim_t>(kPostScriptSeconds),
                         static_cast<rlim_t>(kPostScriptSeconds + 1)};
        ::setrlimit(RLIMIT_CPU, &cpu);
        const rlimit core{0, 0};
        ::setrlimit(RLIMIT_CORE, &core);
        ::dup2(nothing, 0);
        ::dup2(sink, 1);
        ::dup2(sink, 2);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(sink);
    ::close(nothing);
    if (pid < 0) {
        reason = SystemReason(PickText("无法启动 Ghostscript", "cannot start Ghostscript"));
        return ReadBadFormat;
    }
    // Waits for the child, no longer than the time limit; then it and what it started go.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(kPostScriptSeconds);
    int status = 0;
    bool timedOut = false;
    for (;;) {
        // With WNOHANG the call returns 0 while the child still runs.
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid || (done < 0 && errno != EINTR)) {
            break;
        }
        // Tested after waitpid, so a child that has already ended is not counted as late. The
        // second kill, by pid alone, covers a child that has not yet made its process group.
        if (std::chrono::steady_clock::now() >= deadline) {
            // The child and what it started in its process group go, before it is waited for.
            timedOut = true;
            ::kill(-pid, SIGKILL);
            ::kill(pid, SIGKILL);
            // The killed child must still be collected, or it would stay as a zombie.
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // timedOut must be tested before the general failure below: the child then ended by SIGKILL,
    // which would otherwise be reported as a file gs cannot convert.
    if (timedOut || (WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU)) {
        reason = PickText("PostScript 转换超过 ", "the PostScript conversion took more than ") +
                 std::to_string(kPostScriptSeconds) + PickText(" 秒", " s");
        return ReadBadSize;
    }
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) {
        reason = PickText("PostScript 转换得到的 PDF 超过 ",
                          "the PostScript converts to a PDF of more than ") +
                 std::to_string(kMaxConvertedPdfBytes) + PickText(" 字节", " bytes");
        return ReadBadSize;
    }
    // A failed execv ends here too, with exit status 127.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::string said;
        // The result is ignored on purpose: when the messages are longer, their first 4096 bytes
        // still serve.
        ReadAtMost(messages, 4096, said);
        // gs's error line ("Error: /undefined in ..."), else its last line that says something.
        std::string line;
        for (size_t pos = 0; pos < said.size();) {
            const size_t nl = said.find('\n', pos);
            std::string next =
                said.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
            pos = nl == std::string::npos ? said.size() : nl + 1;
            // On a blank line the search gives npos and erase empties the string; the next search
            // gives npos again, and adding 1 turns that into 0, which is valid for an empty
            // string.
            next.erase(0, next.find_first_not_of(" \t\r"));
            next.erase(next.find_last_not_of(" \t\r") + 1);
            if (next.starts_with("Error")) {
                line = next;
                break;
            }
            if (!next.empty()) {
                line = next;
            }
        }
        reason = PickText("Ghostscript 无法转换此 PostScript",
                          "Ghostscript cannot convert the PostScript");
        if (!line.empty()) {
            // Cut before escaping, so the limit counts bytes of gs's line and cannot split an
            // escape.
            reason += ": " + EscapeText(line.substr(0, kMaxMessage));
        }
        return ReadBadFormat;
    }
    // The file size limit lets out.pdf grow to exactly this many bytes, and ReadAtMost accepts
    // exactly as many. What a failed read left in pdf is cleared, so the caller never gets part of
    // a PDF.
    if (!ReadAtMost(out, static_cast<size_t>(kMaxConvertedPdfBytes), pdf)) {
        pdf.clear();
        reason = PickText("Ghostscript 没有写出 PDF", "Ghostscript wrote no PDF");
        return ReadBadFormat;
    }
    return ReadOk;
}

}  // namespace quorlax
