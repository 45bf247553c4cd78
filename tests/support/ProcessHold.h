#pragma once
// Holding a child process still at a point of its work, to signal or kill it exactly there, and
// reading how it ended.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

// Whether process pid is writing a new file in folder: it has a file open there that has no name yet.
inline bool WritesInto(pid_t pid, const std::string& folder) {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
        std::error_code linkError;
        const std::string target = std::filesystem::read_symlink(e.path(), linkError).string();
        if (!linkError && target.rfind(folder + "/", 0) == 0 &&
            target.find(" (deleted)") != std::string::npos)
            return true;
    }
    return false;
}

// Samples the child stopped (SIGSTOP) until it stands at a point, and leaves it stopped there. The
// samples follow the child's own progress, however busy the machine is. False when it ended first.
inline bool HoldAt(pid_t pid, const std::function<bool()>& atPoint) {
    for (int i = 0; i < 20000; ++i) {
        if (kill(pid, SIGSTOP) != 0) return false;
        siginfo_t info{};
        if (waitid(P_PID, static_cast<id_t>(pid), &info, WSTOPPED | WEXITED | WNOWAIT) != 0 ||
            info.si_code != CLD_STOPPED)
            return false;
        if (atPoint()) return true;
        kill(pid, SIGCONT);
        usleep(500);
    }
    return false;
}

// Holds the child at a point, sends it signal there and lets it go on. False, with nothing sent, when
// it ended first.
inline bool SignalAt(pid_t pid, int signal, const std::function<bool()>& atPoint) {
    const bool held = HoldAt(pid, atPoint);
    if (held) kill(pid, signal);
    kill(pid, SIGCONT);
    return held;
}

// How a child ended, from waitpid's status: its exit code, or 1000 + the signal that killed it.
inline int ExitStatus(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 1000 + WTERMSIG(status) : -2;
}
