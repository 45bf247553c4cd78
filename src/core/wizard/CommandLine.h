#pragma once
// The wizard's command line: nothing when it runs alone, or exactly one argument of four comma
// fields when a calling program starts it (calling window, message number, the caller's value, the
// output file).
#include <cstdint>
#include <string>
#include <vector>

struct TLaunchArgs {
    std::int64_t ParentWnd = 0;    // calling window; 0 when started alone
    std::uint32_t NotifyMsg = 0;   // message number of the end notification
    std::int32_t NotifyParam = 0;  // the caller's value, posted back and handed to the export object
    std::string CmdOutputFile;     // output file of the argument
    bool Child = false;            // started with the argument
};

inline constexpr const char* kMsgBadArguments =
    "不正な引数が渡されました。\r\rアプリケーションを強制終了します。";

enum class TCommandLineResult { Alone, Child, Invalid };

// args are the arguments after the program name. More than one argument, or a field 1 to 3 that is
// not a decimal integer, is Invalid (a malformed handle or number would post the result to a
// window nobody asked for).
TCommandLineResult ParseCommandLine(const std::vector<std::string>& args, TLaunchArgs& out);
