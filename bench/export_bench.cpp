// The export at full size. Two commands, run by bench/export.sh:
//   export_bench make ROOT N   builds an installation in ROOT with one data set of N assets (a mix of
//                              the six kinds), writes ROOT/env.sh (the installation's environment),
//                              ROOT/datafile.txt and ROOT/baseline.sql (the builder's six queries with
//                              the period as literals, for isql)
//   export_bench export DATAFILE OUT
//                              runs the export of the link file from that data set into OUT, as the
//                              finish step does, and prints its phases
//   export_bench fetch DATAFILE
//                              the floor of the export: runs the builder's six queries on the same
//                              connection kind and fetches every row, reading no column, and prints
//                              the number of rows
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "Fixture.h"
#include "app/AppInfo.h"
#include "app/SystemDef.h"
#include "db/fb/FbConnection.h"
#include "db/fb/FbStatement.h"
#include "db/fb/FbTransaction.h"
#include "export/ExportDriver.h"
#include "export/HojinZeiGenkaDataExport.h"
#include "export/depreciation/AssetQuery.h"

namespace {

const TDate kKishu = TDate::FromYmd(2023, 4, 1);
const TDate kKimatu = TDate::FromYmd(2024, 3, 31);

struct TAccount {
    const char* kcode;
    const char* kname;
};
const TAccount kAccounts[] = {{"1610", "建物"},         {"1620", "建物附属設備"}, {"1630", "構築物"},
                              {"1640", "機械装置"},     {"1650", "車両運搬具"},   {"1660", "工具器具備品"},
                              {"1670", "一括償却資産"}, {"1680", "リース資産"},   {"1710", "ソフトウェア"},
                              {"1810", "開業費"}};
const char* const kNames[] = {
    "ノートパソコン", "デスクトップパソコン", "複合機",         "営業車（軽）",   "応接セット",
    "エアコン",       "サーバー機器",         "スチール書庫",   "会議用テーブル", "看板（㈱ゾルメク）",
    "給湯設備",       "防犯カメラ",           "フォークリフト", "業務用冷蔵庫",   "会計ソフト",
    "ＬＥＤ照明工事", "駐車場舗装",           "電話設備①",      "プロジェクター", "事務所内装工事"};

// A deterministic generator, so that every run builds the same register.
struct TRandom {
    unsigned long long s = 88172645463325252ULL;
    unsigned Next(unsigned n) {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return static_cast<unsigned>(s % n);
    }
};

fixture::TFixtureAsset MakeAsset(TRandom& r, int i) {
    fixture::TFixtureAsset a;
    // Straight-line 45 %, declining-balance 25 %, lump-sum 10 %, small-amount 8 %, lease 7 %,
    // equal amortisation 5 %.
    const unsigned p = r.Next(100);
    a.GSHOUHOU = p < 45 ? 1 : p < 70 ? 2 : p < 80 ? 4 : p < 88 ? 5 : p < 95 ? 6 : 3;
    const TAccount& acc = a.GSHOUHOU == 4   ? kAccounts[6]
                          : a.GSHOUHOU == 6 ? kAccounts[7]
                          : a.GSHOUHOU == 3 ? kAccounts[9]
                                            : kAccounts[r.Next(6)];
    a.KCODE = acc.kcode;
    a.KNAME = acc.kname;
    a.MEISYOU = std::string(kNames[r.Next(20)]) + " " + std::to_string(i);
    if (a.GSHOUHOU == 5)
        a.SYUTODATE = kKishu.AddDays(static_cast<int>(r.Next(366)));  // mostly within the period
    else
        a.SYUTODATE = TDate::FromYmd(1995 + static_cast<int>(r.Next(29)), 1 + static_cast<int>(r.Next(12)),
                                     1 + static_cast<int>(r.Next(28)));
    a.TAIYOUYY = 2 + static_cast<int>(r.Next(38));
    a.SYOUKIKANSTR = 1;
    a.SYOUKIKANEND = 12;
    const long long cost = 100000LL + r.Next(50000) * 1000LL;
    a.SYUTOKIN = TCurrency::FromYen(cost);
    a.KISOKIN = a.SYUTOKIN;
    a.SYOURITU = 0.5 / (a.TAIYOUYY > 0 ? a.TAIYOUYY : 1);
    a.SYOUKINKEI = TCurrency::FromYen(cost / (a.TAIYOUYY + 1));
    a.FUTUSYOUKIN = a.SYOUKINKEI;
    a.MATUMISYOUKIN = TCurrency::FromYen(cost / 3);
    a.TEIRITU200 = a.GSHOUHOU == 2 && r.Next(2) == 0 ? 1 : 0;
    a.SYUTOKUKAGAKUCHOSEI = TCurrency::FromYen(cost / 2);
    a.ZANKAHOSYOUGAKU = a.GSHOUHOU == 6 ? TCurrency::FromYen(cost / 10) : TCurrency();
    return a;
}

std::string Literal(TDate d) {
    return "TIMESTAMP '" + d.Iso() + " 00:00:00'";
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t pos; (pos = text.find(from)) != std::string::npos;) text.replace(pos, from.size(), to);
    return text;
}

int Make(const std::string& root, int count) {
    fixture::TInstallationOptions opt;
    opt.DataSets.emplace_back();
    opt.DataSets[0].KISHU = kKishu;
    opt.DataSets[0].KIMATU = kKimatu;
    TRandom r;
    opt.DataSets[0].Assets.reserve(static_cast<std::size_t>(count));
    for (int i = 1; i <= count; ++i) opt.DataSets[0].Assets.push_back(MakeAsset(r, i));
    fixture::TInstallation inst = fixture::BuildInstallation(root, opt);

    std::ofstream(root + "/env.sh") << inst.ExportLines();
    std::ofstream(root + "/datafile.txt") << inst.DataSets[0].DataFile << "\n";
    std::ofstream sql(root + "/baseline.sql");
    for (int g = 1; g <= 6; ++g) {
        std::string text = genka_sql::ForGshouhou(g);
        text = Replace(Replace(text, ":KIKAN1", Literal(kKishu)), ":KIKAN2", Literal(kKimatu));
        sql << text << ";\n";
    }
    return 0;
}

int Export(const std::string& dataFile, const std::string& out) {
    using Clock = std::chrono::steady_clock;
    auto seconds = [](Clock::time_point a, Clock::time_point b) {
        return std::chrono::duration<double>(b - a).count();
    };
    SetAppInfoDefaults(AppInfo());
    const auto t0 = Clock::now();
    TFbConnectParams p;
    p.Path = dataFile;
    p.User = DefaultDbUserName();
    p.Password = DefaultDbPassword();
    auto conn = TFbConnection::Attach(p);
    THojinZeiGenkaDataExport exp("", 0);
    exp.OutputFile = out;
    exp.CompanyName = "株式会社ゾルメク商事";
    exp.PeriodStart = kKishu;
    exp.PeriodEnd = kKimatu;
    exp.SetDataConnection(conn.get());
    const auto t1 = Clock::now();
    const TExportOutcome outcome = RunExport(exp);
    const auto t2 = Clock::now();
    conn->Detach();
    std::printf("attach %.3f s, export %.3f s, outcome %d\n", seconds(t0, t1), seconds(t1, t2),
                static_cast<int>(outcome));
    return outcome == TExportOutcome::Written ? 0 : 1;
}

int Fetch(const std::string& dataFile) {
    SetAppInfoDefaults(AppInfo());
    TFbConnectParams p;
    p.Path = dataFile;
    p.User = DefaultDbUserName();
    p.Password = DefaultDbPassword();
    auto conn = TFbConnection::Attach(p);
    long long rows = 0;
    {
        TFbTransaction tr(*conn);
        tr.Start();
        for (int g = 1; g <= 6; ++g) {
            TFbStatement st(tr, genka_sql::ForGshouhou(g));
            if (st.HasParam("KIKAN1")) {
                st.SetTimestamp("KIKAN1", kKishu);
                st.SetTimestamp("KIKAN2", kKimatu);
            }
            st.Execute();
            while (st.Fetch()) ++rows;
        }
        tr.Commit();
    }
    conn->Detach();
    std::printf("%lld rows\n", rows);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const std::vector<std::string> args(argv + 1, argv + argc);
        if (args.size() == 3 && args[0] == "make") return Make(args[1], std::stoi(args[2]));
        // Messages of a failed run go to standard error (the default interface).
        if (args.size() == 3 && args[0] == "export") return Export(args[1], args[2]);
        if (args.size() == 2 && args[0] == "fetch") return Fetch(args[1]);
        std::cerr
            << "usage: export_bench make ROOT N | export_bench export DATAFILE OUT | export_bench fetch "
               "DATAFILE\n";
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "export_bench: " << e.what() << "\n";
        return 1;
    }
}
