// The named codes of the data list and the connection, and the reporting boundary of the list's
// single-entry operations.
#include <gtest/gtest.h>

#include <stdexcept>

#include "ScriptedUI.h"
#include "app/SystemDef.h"
#include "db/DataInfomation.h"
#include "selection/DataListCtl.h"
#include "selection/DataListRec.h"

namespace {

// Mode 0 is local, modes 1 and 2 are server. For 3 and 255 both functions say false, so neither
// may be used as the negation of the other.
TEST(DataListCodes, ConnectionModesOutsideTheProductAreNeitherLocalNorServer) {
    struct Case {
        int mode;
        bool local, server;
    } cases[] = {
        {0, true, false}, {1, false, true}, {2, false, true}, {3, false, false}, {255, false, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(IsLocalConnection(c.mode), c.local) << c.mode;
        EXPECT_EQ(IsServerConnection(c.mode), c.server) << c.mode;
    }
}

// Kinds 1 and 2 are consolidated entries that stand at the top level, as the plain kind 0 does.
// Kind 10 marks a member row. Kind 3 belongs to none of the three groups, so a caller that tests
// only one of them must allow for the rest.
TEST(DataListCodes, ConsolidationKinds) {
    struct Case {
        int gassan;
        bool consolidated, topLevel, member;
    } cases[] = {{0, false, true, false},
                 {1, true, true, false},
                 {2, true, true, false},
                 {3, false, false, false},
                 {10, false, false, true}};
    for (const Case& c : cases) {
        TDataListRec e;
        e.GASSAN = static_cast<std::uint8_t>(c.gassan);
        EXPECT_EQ(IsConsolidated(e.GASSAN), c.consolidated) << c.gassan;
        EXPECT_EQ(IsTopLevelKind(e.GASSAN), c.topLevel) << c.gassan;
        EXPECT_EQ(IsMember(e), c.member) << c.gassan;
    }
}

// KYOYULOCK counts only when NETDRIVE is set: {0, 1} is neither shared nor taken. For a shared
// entry only the value 1 means taken, so {1, 2} is still free to take.
TEST(DataListCodes, SharedEntriesByTheirTake) {
    struct Case {
        int netDrive, kyoyuLock;
        bool shared, taken, notTaken;
    } cases[] = {{0, 0, false, false, false},
                 {0, 1, false, false, false},
                 {1, 0, true, false, true},
                 {1, 1, true, true, false},
                 {1, 2, true, false, true}};
    for (const Case& c : cases) {
        TDataListRec e;
        e.NETDRIVE = c.netDrive;
        e.KYOYULOCK = c.kyoyuLock;
        EXPECT_EQ(IsShared(e), c.shared) << c.netDrive << "/" << c.kyoyuLock;
        EXPECT_EQ(IsSharedTaken(e), c.taken) << c.netDrive << "/" << c.kyoyuLock;
        EXPECT_EQ(IsSharedNotTaken(e), c.notTaken) << c.netDrive << "/" << c.kyoyuLock;
    }
}

// An entry in use is refused in mode 0 and accepted in 1 and also in 3, which IsServerConnection
// does not count as a server. Locked, damaged and missing entries are refused in the modes tried
// here, and a free one passes.
TEST(DataListCodes, InUseIsUsableOnlyInTheServerModes) {
    struct Case {
        int status, mode;
        bool usable;
    } cases[] = {{kInfoStatusFree, 0, true},    {kInfoStatusInUse, 0, false},  {kInfoStatusInUse, 1, true},
                 {kInfoStatusInUse, 3, true},   {kInfoStatusLocked, 1, false}, {kInfoStatusDamaged, 2, false},
                 {kInfoStatusMissing, 0, false}};
    for (const Case& c : cases)
        EXPECT_EQ(IsUsableStatus(c.status, c.mode), c.usable) << c.status << "/" << c.mode;
}

// The reporting with the operation's message is shown by the data list's entry tests (a clash).
TEST(ReportListErrors, OnlyTheListsEngineErrorsEndThere) {
    ScriptedUI ui;
    EXPECT_TRUE(ReportListErrors([] { return true; }));
    // A refusal is the caller's to show; an engine error from elsewhere has no list message.
    EXPECT_THROW(ReportListErrors([]() -> bool { throw EDataListError("refused"); }), EDataListError);
    // The engine error passes through as well when the operation did not come from the list, and
    // no message has been shown on the way.
    EXPECT_THROW(
        ReportListErrors([]() -> bool { throw EFbError("lock conflict", -913, fbcode::kLockConflict); }),
        EFbError);
    EXPECT_TRUE(ui.messages.empty());
}

}  // namespace
