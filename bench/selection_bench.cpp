// The data selection window opened on a system database of N data sets (default 1000): the list read
// from the data list, sorted, filtered and shown. Builds an installation with one real data set and
// N - 1 further data list entries, then opens the window through the registry REPEAT times (first
// with the wizard's conditions, then without conditions, then sorted by name) and prints the times.
// Target: at most 0.2 s. Run by bench/selection.sh.
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "DataSentakuBox.h"
#include "Installation.h"
#include "app/AppInfo.h"
#include "app/SystemDef.h"
#include "db/DM.h"
#include "db/Logon.h"
#include "db/fb/FbStatement.h"
#include "db/fb/FbTransaction.h"

namespace {

// Runs one insert statement count times inside a single transaction, so the new entries are
// committed together; a count of 0 commits nothing. SystemDef().SysDir must be set beforehand,
// since each PASNAME is built from it.
void AddEntries(TDM& dm, int count) {
    TFbTransaction& tx = dm.IBTransactionDEF();
    tx.Start();
    TFbStatement st(
        tx,
        "INSERT INTO DATALIST (REC,GROUPID,ENTTEXT,SHOUGOU,PASNAME,NETDRIVE,DATATYPE,CODETYPE,NENDO,"
        "KISHU,KIMATU,VER_MAJOR,VER_MINOR1,VER_MINOR2,VER_TEXT,DATACODE) VALUES (:REC,10000,:ENTTEXT,"
        ":SHOUGOU,:PASNAME,0,:DATATYPE,1,:NENDO,:KISHU,:KIMATU,:VER_MAJOR,0,0,:VER_TEXT,:DATACODE)");
    for (int i = 0; i < count; ++i) {
        // Numbering starts at 2 and leaves 1 unused here, so count - 1 added entries end at REC
        // count.
        const int rec = 2 + i;
        char code[16], name[64];
        // Each multiplier shares no factor with its modulus, so values scatter without repeating
        // until the modulus is used up, and insertion order is neither code nor name order: REC 2
        // gives C15838 and 会社0758, REC 27 gives C13813 and 会社0233.
        std::snprintf(code, sizeof code, "C%05d", (rec * 7919) % 100000);
        std::snprintf(name, sizeof name, "会社%04d", (rec * 379) % 10000);
        st.SetInt("REC", rec);
        st.SetString("ENTTEXT", std::string(name));
        st.SetString("SHOUGOU", std::string(name) + "商事");
        st.SetString("PASNAME", SystemDef().SysDir + "/" + std::to_string(rec));
        st.SetInt("DATATYPE", 1 + rec % 3);
        st.SetInt("NENDO", 1 + rec % 30);
        st.SetDate("KISHU", TDate::FromYmd(2023, 4, 1));
        st.SetDate("KIMATU", TDate::FromYmd(2024, 3, 31));
        st.SetInt("VER_MAJOR", rec % 5 == 0 ? 11 : 12);
        st.SetString("VER_TEXT", rec % 5 == 0 ? "11.9" : "20版");
        st.SetString("DATACODE", code);
        st.Execute();
    }
    tx.Commit();
}

// Sorts its own copy, so the caller's times keep their order. An even count yields the upper
// middle value (index 2 of 4); the vector must not be empty, which the minimum of one repeat
// ensures.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    // Qt picks its platform when QApplication is constructed, so this has to come first. A value
    // already set by the caller is kept.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    // Text that is no number reads as 0 and is raised to 1, so there is at least one entry and one
    // opening.
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
    const int repeat = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    // Declared before the environment and the data module, so it is destroyed after them and the
    // files outlive their users.
    QTemporaryDir dir;
    fixture::TInstallationOptions o;
    o.DataSets.push_back({});
    const fixture::TInstallation inst = fixture::BuildInstallation(dir.filePath("inst").toStdString(), o);
    fixture::TScopedInstallationEnv env(inst);
    TSystemDef& def = SystemDef();
    def.GroupId = inst.GroupId;
    def.SysDir = inst.SysDir;
    def.DataRoot = inst.DataRoot;
    def.LocalIniFile = inst.LocalIniFile;
    def.DbUserName = DefaultDbUserName();
    def.DbPassword = DefaultDbPassword();
    // The same operator number keys the KENSAKUJYOKEN row written before each opening; group 3,
    // for example, would give 30099.
    def.OpCode = inst.GroupId * 10000 + 99;
    AppInfo() = fixture::DefaultAppInfo();
    TDM dm;
    if (!dm.fnAccDefConnected({}, true)) return 2;
    dm.Shared.SysVerMajor = 12;
    // The built installation already has one data set, hence one fewer here.
    AddEntries(dm, count - 1);
    TDataSentakuBox::Register();

    // The last two cases share their parameters and differ only in sort column, so their times
    // compare the sort alone.
    struct Case {
        const char* what;
        std::string params;
        int sortColumn;
    } cases[] = {
        {"wizard conditions, by number",
         "SyoriType=3\rJyokenSet=1\rDataType=-13\rCodeType=0\rDataVerMajor=12", 0},
        {"every entry, by number", "SyoriType=3", 0},
        {"every entry, by name", "SyoriType=3", 3},
    };
    std::printf("data list entries: %d, openings per case: %d\n", count, repeat);
    for (const auto& c : cases) {
        std::vector<double> times;
        int rows = 0;
        for (int i = 0; i < repeat; ++i) {
            {
                // Stores the case's sort column and commits before the clock starts. MATCHING
                // updates the row with the same OPCODE and LISTTYPE if there is one, so repeats do
                // not pile up rows.
                TFbTransaction& tx = dm.IBTransactionDEF();
                tx.Start();
                TFbStatement st(
                    tx,
                    "UPDATE OR INSERT INTO KENSAKUJYOKEN (OPCODE,LISTTYPE,SORTCOL,SORTTYPE) VALUES "
                    "(:OPCODE,1,:SORTCOL,0) MATCHING (OPCODE,LISTTYPE)");
                st.SetInt("OPCODE", def.OpCode);
                st.SetInt("SORTCOL", c.sortColumn);
                st.Execute();
                tx.Commit();
            }
            QElapsedTimer timer;
            double shownAt = 0;
            auto* poll = new QTimer;
            // LaunchProcessing returns only after the window closes, so the measuring and closing
            // are done from inside its event loop. Ticks before the window is visible do nothing;
            // the first one after takes the time, then stops the timer before closing so that it
            // cannot fire again.
            QObject::connect(poll, &QTimer::timeout, [&] {
                auto* box = qobject_cast<TDataSentakuBox*>(QApplication::activeModalWidget());
                if (!box || !box->isVisible()) return;
                shownAt = static_cast<double>(timer.nsecsElapsed()) / 1e9;
                rows = box->Model()->rowCount();
                poll->stop();
                box->EscapeKey();
            });
            // A timer fires only from an event loop, so no tick can come before the clock starts
            // below.
            poll->start(0);
            timer.start();
            LaunchProcessing(kDataSenkakuName, 1, c.params);
            delete poll;
            times.push_back(shownAt);
        }
        std::printf("%-32s rows shown %5d   median %.3f s   best %.3f s   (target <= 0.2 s)\n", c.what, rows,
                    Median(times), *std::min_element(times.begin(), times.end()));
    }
    return 0;
}
