/*
 * Reads a secret, writes to standard error and checks output paths through POSIX calls. The secret
 * is read from the controlling terminal itself, so redirected standard input or output does not
 * matter. While echo is off, the saved settings and the descriptor are shared through two globals,
 * from which RestoreTerminal can undo the change. The path check only queries the file system and
 * creates nothing.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <filesystem>

#include "platform/Console.h"

namespace platform {
namespace {

// The terminal's settings while ReadSecretFromTerminal has echo off, for RestoreTerminal.
std::atomic<int> g_quietTerminal{-1};
termios g_terminalBefore{};

bool IsFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

bool StandardErrorIsTerminal() {
    return isatty(STDERR_FILENO) != 0;
}

void WriteStandardError(std::string_view text) {
    (void)!::write(STDERR_FILENO, text.data(), text.size());
}

void IgnoreBrokenPipe() {
    std::signal(SIGPIPE, SIG_IGN);
}

bool ReadSecretFromTerminal(const std::string& prompt, std::string& secret) {
    int fd = ::open("/dev/tty", O_RDWR | O_CLOEXEC);
    if (fd < 0) return false;
    termios old{};
    bool restore = ::tcgetattr(fd, &old) == 0;
    if (restore) {
        termios quiet = old;
        quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
        // ECHONL still echoes the newline, so the cursor leaves the prompt line although the typed
        // text stays hidden.
        quiet.c_lflag |= ECHONL;
        // Stored before the descriptor is published: RestoreTerminal uses these settings as soon
        // as it finds a descriptor other than -1.
        g_terminalBefore = old;
        g_quietTerminal = fd;
        ::tcsetattr(fd, TCSAFLUSH, &quiet);
    }
    std::string shown = prompt + ": ";
    (void)!::write(fd, shown.data(), shown.size());
    std::string line;
    char c;
    bool got = false;
    while (::read(fd, &c, 1) == 1) {
        got = true;
        if (c == '\n' || c == '\r') break;
        line += c;
    }
    if (restore) {
        // Withdrawn before the close below, so that a later RestoreTerminal cannot act on a reused
        // descriptor number.
        g_quietTerminal = -1;
        ::tcsetattr(fd, TCSAFLUSH, &old);
    }
    ::close(fd);
    if (!got) return false;
    secret = line;
    return true;
}

void RestoreTerminal() {
    // The exchange lets one caller claim the descriptor; a second call finds -1 and does nothing.
    const int fd = g_quietTerminal.exchange(-1);
    if (fd >= 0) {
        ::tcsetattr(fd, TCSANOW, &g_terminalBefore);
        (void)!::write(fd, "\n", 1);
    }
}

std::string OutputPathProblem(const std::string& output) {
    const std::filesystem::path path(output);
    const std::string folder = path.has_parent_path() ? path.parent_path().string() : std::string(".");
    const std::string name = path.filename().string();
    errno = 0;
    const long nameMax = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    // pathconf gives -1 for a folder it cannot query; NAME_MAX then stands in, and the stat below
    // reports the folder.
    if (name.size() > static_cast<std::size_t>(nameMax > 0 ? nameMax : NAME_MAX) || output.size() >= PATH_MAX)
        return "ファイル名が長すぎます。";
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) return "保存先のフォルダが見つかりません。";
        if (errno == EACCES) return "保存先のフォルダに入る権限がありません。";
        return std::string("保存先のフォルダを確認できません: ") + std::strerror(errno);
    }
    if (!S_ISDIR(st.st_mode)) return "保存先のフォルダが見つかりません。";
    if (::access(folder.c_str(), W_OK | X_OK) != 0) return "保存先に書き込む権限がありません。";
    if (IsFolder(output)) return "同じ名前のフォルダがあります。";
    if (::access(output.c_str(), F_OK) == 0 && ::access(output.c_str(), W_OK) != 0)
        return "保存先に書き込む権限がありません。";
    return {};
}

}  // namespace platform
