#pragma once
// The console of a program without windows (rendo-cli): the terminal, standard error, the checks of an
// output path before anything runs.
#include <string>
#include <string_view>

namespace platform {

// Standard error is a terminal (worth a progress line).
bool StandardErrorIsTerminal();
// Writes to standard error in one system call; safe where only such calls are (a stop's last words).
void WriteStandardError(std::string_view text);
// A reader that closes standard output early must not end the program while it holds a data set.
void IgnoreBrokenPipe();

// Reads one line from the terminal with echo off. False when there is no terminal or nothing came.
bool ReadSecretFromTerminal(const std::string& prompt, std::string& secret);
// Turns echo back on when a stop request ends the program while ReadSecretFromTerminal waits.
void RestoreTerminal();

// Why a file cannot be written to output, found before anything runs: the Japanese text the wizard
// would show, empty when it can be tried.
std::string OutputPathProblem(const std::string& output);

}  // namespace platform
