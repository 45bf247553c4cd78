/*
 * Turns the calling program's single argument into launch values. The output is reset first and
 * filled only after all three numbers were read, so a rejected argument leaves the defaults.
 */
#include "wizard/CommandLine.h"

#include <charconv>

#include "util/TextUtil.h"

namespace {

// An empty or blank field counts as 0. Otherwise the whole trimmed field must be a number that
// fits T: "12x" fails, and so does "-1" for the unsigned message number.
template <class T>
bool ToInteger(const std::string& text, T& value) {
    const std::string t = TrimBlanks(text);
    if (t.empty()) {
        value = 0;
        return true;
    }
    const char* first = t.data();
    const char* last = t.data() + t.size();
    auto [end, ec] = std::from_chars(first, last, value);
    return ec == std::errc() && end == last;
}

}  // namespace

TCommandLineResult ParseCommandLine(const std::vector<std::string>& args, TLaunchArgs& out) {
    out = TLaunchArgs();
    if (args.empty()) return TCommandLineResult::Alone;
    if (args.size() > 1) return TCommandLineResult::Invalid;
    const std::string& a = args[0];
    std::int64_t wnd = 0;
    std::uint32_t msg = 0;
    std::int32_t param = 0;
    if (!ToInteger(GetDelimitedField(a, ",", 1), wnd) || !ToInteger(GetDelimitedField(a, ",", 2), msg) ||
        !ToInteger(GetDelimitedField(a, ",", 3), param))
        return TCommandLineResult::Invalid;
    out.ParentWnd = wnd;
    out.NotifyMsg = msg;
    out.NotifyParam = param;
    // Taken untrimmed and only up to the next comma; further fields are ignored.
    out.CmdOutputFile = GetDelimitedField(a, ",", 4);
    out.Child = true;
    return TCommandLineResult::Child;
}
