#pragma once
// Reading a saved link file back the way another program does: through xmllint.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/wait.h>
#endif

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace xmllint {

// Runs a command, returning its exit status and (standard output and error) text.
inline int Run(const std::string& command, std::string* output = nullptr) {
#ifdef _WIN32
    // No xmllint where the Windows build's tests run: every check through it is skipped.
    (void)command;
    if (output) output->clear();
    return -1;
#else
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return -1;
    std::string text;
    char buf[4096];
    for (std::size_t n; (n = fread(buf, 1, sizeof buf, pipe)) > 0;) text.append(buf, n);
    const int status = pclose(pipe);
    if (output) *output = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
}

inline bool Available() {
    return Run("command -v xmllint") == 0;
}

// Evaluates every XPath expression as a string against the file in one xmllint run and compares
// each with its expected value. Expressions must not contain the character '~' or '"'.
inline void ExpectValues(const std::string& file,
                         const std::vector<std::pair<std::string, std::string>>& cases) {
    std::string expr = "concat(''";
    for (const auto& c : cases) expr += ",string(" + c.first + "),'~'";
    expr += ")";
    std::string out;
    ASSERT_EQ(Run("xmllint --xpath \"" + expr + "\" '" + file + "'", &out), 0) << out;
    if (!out.empty() && out.back() == '\n') out.pop_back();
    std::size_t pos = 0;
    for (const auto& c : cases) {
        const std::size_t end = out.find('~', pos);
        ASSERT_NE(end, std::string::npos) << out;
        EXPECT_EQ(out.substr(pos, end - pos), c.second) << c.first;
        pos = end + 1;
    }
}

}  // namespace xmllint
