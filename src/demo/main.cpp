// rendo-demo-setup <folder>: builds a demo installation of the accounting product in <folder> and
// prints the environment that points the programs at it, for a shell's eval:
//   eval "$(rendo-demo-setup /tmp/demo)"
#include <cstdio>
#include <exception>
#include <string>

#include "DemoInstallation.h"
#include "db/fb/FbConnection.h"

namespace {

// Gives the word that the summary prints for one asset kind. Each result is a string literal, so
// the caller has nothing to free, and a number outside the six cases falls through to "?".
const char* KindName(int kind) {
    switch (kind) {
        case fixture::kStraightLine:
            return "straight-line";
        case fixture::kDecliningBalance:
            return "declining-balance";
        case fixture::kEqualAmortisation:
            return "equal amortisation";
        case fixture::kLumpSum:
            return "lump-sum";
        case fixture::kSmallAmount:
            return "small-amount";
        case fixture::kLeasePeriod:
            return "lease";
    }
    return "?";
}

// Returns 2 for wrong usage, 1 when an exception ended the build and 0 on success. The export
// lines alone go to stdout; usage, summary and errors go to stderr, because the shell's eval would
// run whatever it reads from stdout.
int Build(int argc, char** argv) {
    // The count is tested first, so argv[1] is not read when it is absent. A leading dash gets the
    // usage text too, so an option such as --help does not become a folder name.
    if (argc != 2 || std::string(argv[1]).empty() || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: %s <folder>\n", argc > 0 ? argv[0] : "rendo-demo-setup");
        std::fprintf(stderr, "Builds a demo installation in <folder> and prints its environment:\n");
        std::fprintf(stderr, "  eval \"$(%s /tmp/demo)\"\n", argc > 0 ? argv[0] : "rendo-demo-setup");
        return 2;
    }
    try {
        fixture::TInstallationOptions options = fixture::DemoInstallationOptions();
        fixture::TInstallation inst = fixture::BuildInstallation(argv[1], options);
        std::fputs(inst.ExportLines().c_str(), stdout);

        std::fprintf(stderr, "Demo installation in %s\n", inst.Root.c_str());
        for (const auto& op : options.Operators)
            std::fprintf(
                stderr, "  operator %d %s%s\n", op.Code, op.Name.c_str(),
                op.Password.empty() ? " (no password)" : (" (password " + op.Password + ")").c_str());
        // Built sets and options are read with the same index, so this relies on both lists having
        // the same order.
        for (std::size_t i = 0; i < inst.DataSets.size(); ++i) {
            const auto& built = inst.DataSets[i];
            const auto& ds = options.DataSets[i];
            // Index 0 stays unused so that a kind number is its own index; numbers outside 1 to 6
            // are not counted.
            int counts[7] = {};
            for (const auto& a : ds.Assets)
                if (a.GSHOUHOU >= 1 && a.GSHOUHOU <= 6) ++counts[a.GSHOUHOU];
            std::string kinds;
            for (int k = 1; k <= 6; ++k)
                if (counts[k])
                    kinds += (kinds.empty() ? "" : ", ") + std::to_string(counts[k]) + " " + KindName(k);
            if (!built.Members.empty())
                kinds +=
                    (kinds.empty() ? "" : ", ") + std::to_string(built.Members.size()) + " member data sets";
            std::fprintf(stderr, "  %04d %s, version %s%s: %s\n    %s\n", built.Rec, built.ListName.c_str(),
                         ds.Version.c_str(), built.Shared ? ", shared" : "", kinds.c_str(),
                         built.Folder.c_str());
        }
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "rendo-demo-setup: %s\n", e.what());
        return 1;
    }
}

}  // namespace

int main(int argc, char** argv) {
    // The engine is shut down after Build has returned, when its local objects are gone. Build
    // turns standard exceptions into a code, so the shutdown follows a failed build too.
    const int code = Build(argc, argv);
    FbShutdownEngine();
    return code;
}
