/*
 * Checks how depreciable assets are read from a Firebird register and turned into the sections of
 * the report's DATA node. The fixture builds a fresh database in a temporary directory, inserts
 * assets through an open transaction, and then either reads them back with TAssetQuery or runs
 * THojinZeiGenka19DataMake over them. The runs take two routes: MakeAll keeps rows that are
 * written afterwards, while StreamAll writes during the reading, on one thread or two. Later tests
 * hold both routes to the same bytes and the same errors. Open must come before the other fixture
 * helpers, because it creates the connection and starts the transaction they use.
 */
#include "export/depreciation/AssetQuery.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "GenkaTestData.h"
#include "ScriptedUI.h"
#include "TestEnv.h"
#include "db/fb/FbConnection.h"
#include "db/fb/FbError.h"
#include "db/fb/FbStatement.h"
#include "db/fb/FbTransaction.h"
#include "export/common/DataExportError.h"
#include "export/common/ExportProgress.h"
#include "export/common/XmlSaveDoc.h"

using namespace genka_test;

namespace {

// Builds the script for the account and asset tables, with two switches that leave columns out to
// imitate older or incomplete registers. The column order matters: ReadsEveryColumnExactly inserts
// its 23 values by position, so a column added or moved here has to be matched there.
std::string Ddl(bool electionColumns, bool residualColumn) {
    std::string ddl =
        "CREATE TABLE KAMOKUMST (KCODE VARCHAR(10) NOT NULL PRIMARY KEY, KNAME VARCHAR(40));"
        "CREATE TABLE KS_SISAN (REC INTEGER NOT NULL PRIMARY KEY, KANRI INTEGER, KCODE VARCHAR(10),"
        " GSHOUHOU INTEGER, MEISYOU VARCHAR(30), SYUTODATE DATE, TAIYOUYY INTEGER, SYOUKIKANSTR INTEGER,"
        " SYOUKIKANEND INTEGER, SYUTOKIN NUMERIC(18,4), MATUMISYOUKIN NUMERIC(18,4),"
        " SYOUKINKEI NUMERIC(18,4), FUTUSYOUKIN NUMERIC(18,4), WARISYOUKIN NUMERIC(18,4),"
        " KISOKIN NUMERIC(18,4), SYOURITU NUMERIC(9,5),";
    // This piece sits in the middle of the column list and so ends with a comma. The residual
    // column below comes last and brings its comma in front, which keeps the SQL valid for all
    // four combinations of the switches.
    if (electionColumns) ddl += " TEIRITU250 INTEGER, TEIRITU200 INTEGER,";
    ddl +=
        " SYUTOKUKAGAKUCHOSEI NUMERIC(18,4), KAITEISYUTOKUKAGAKU NUMERIC(18,4),"
        " KAITEISYUTOKUKAGAKU_INPUT NUMERIC(18,4), ISINPKAITEISYUTOKUKAGAKU INTEGER";
    if (residualColumn) ddl += ", ZANKAHOSYOUGAKU NUMERIC(18,4)";
    ddl += ");";
    return ddl;
}

class GenkaAssetQuery : public ::testing::Test {
  protected:
    // Called by the tests rather than from SetUp, so that a test can choose its schema. It leaves
    // the transaction active with accounts 100 and 200 in it, still uncommitted; a test that needs
    // an inactive transaction commits first.
    void Open(bool electionColumns = true, bool residualColumn = true) {
        TFbConnectParams p;
        p.Path = dir / "data.fdb";
        p.User = "SYSDBA";
        p.Password = "masterkey";
        conn = TFbConnection::Create(p);
        conn->ExecuteScript(Ddl(electionColumns, residualColumn));
        tx = std::make_unique<TFbTransaction>(*conn);
        tx->Start();
        Exec("INSERT INTO KAMOKUMST VALUES ('100', '建物')");
        Exec("INSERT INTO KAMOKUMST VALUES ('200', '工具&器具')");
    }
    // Runs inside the fixture's transaction, so it needs that to be active. Queries on the same
    // transaction see the change without a commit.
    void Exec(const std::string& sql) {
        TFbStatement st(*tx, sql);
        st.Execute();
    }
    // An asset with only the keys, the method, the name and the date set; every other column NULL.
    void Asset(int rec, int kanri, const char* kcode, int gshouhou, const char* name, const char* date) {
        // The quotes belong to the value: a date becomes '2020-01-01' with them, while a null
        // pointer becomes the bare keyword NULL.
        std::string d = date ? std::string("'") + date + "'" : "NULL";
        // The name goes into the SQL text unescaped, so a test name must not contain a single
        // quote.
        Exec("INSERT INTO KS_SISAN (REC, KANRI, KCODE, GSHOUHOU, MEISYOU, SYUTODATE) VALUES (" +
             std::to_string(rec) + ", " + std::to_string(kanri) + ", '" + kcode + "', " +
             std::to_string(gshouhou) + ", '" + name + "', " + d + ")");
    }
    // One record is refilled for each row and copied into the result, so a value left over from
    // the row before would show up in the copies.
    std::vector<TAssetRecord> ReadAll(int gshouhou) {
        std::vector<TAssetRecord> out;
        TAssetQuery q(*tx, gshouhou, Period2023());
        TAssetRecord a;
        while (q.Next(a)) out.push_back(a);
        return out;
    }

    // The order of these members matters: they are destroyed from the last to the first, so the
    // transaction goes before its connection, and the connection before the directory that holds
    // the database file.
    ScopedTempDir dir;
    std::unique_ptr<TFbConnection> conn;
    std::unique_ptr<TFbTransaction> tx;
};

// Compares the SQL texts alone, without a database. The line breaks and the order of the clauses
// are part of what is checked.
TEST(GenkaSql, QueryTexts) {
    const std::string head =
        "SELECT KS.*,K.KNAME FROM KS_SISAN KS\n"
        "INNER JOIN KAMOKUMST K ON (KS.KCODE=K.KCODE)\n";
    // Method 5 is left out of the loop because its query also limits the acquisition date, with
    // the two parameters KIKAN1 and KIKAN2, both ends included.
    for (int g : {1, 2, 3, 4, 6}) {
        EXPECT_EQ(genka_sql::ForGshouhou(g),
                  head + "WHERE KS.GSHOUHOU=" + std::to_string(g) + "\nORDER BY KS.KANRI,KS.REC");
    }
    EXPECT_EQ(genka_sql::ForGshouhou(5), head +
                                             "WHERE (KS.GSHOUHOU=5)\n"
                                             "AND (KS.SYUTODATE>=:KIKAN1 AND KS.SYUTODATE<=:KIKAN2)\n"
                                             "ORDER BY KS.KANRI,KS.REC");
    // 0 and 7 are the nearest values outside the accepted range 1 to 6.
    EXPECT_THROW(genka_sql::ForGshouhou(0), std::out_of_range);
    EXPECT_THROW(genka_sql::ForGshouhou(7), std::out_of_range);
}

TEST_F(GenkaAssetQuery, ReadsEveryColumnExactly) {
    Open();
    // There is no column list, so the values follow the order in Ddl with both optional parts
    // present. Neighbouring amounts differ, so that swapped columns are noticed, and several use
    // all four decimals of NUMERIC(18,4).
    Exec(
        "INSERT INTO KS_SISAN VALUES (1, 1, '200', 2, '旋盤㈱', '2013-01-10', 10, 4, 12, 1000000.5, "
        "240000.25,"
        " 60000.0001, 59000, 1000.9999, 300000, 0.125, 1, 0, 900000.5, 310000, 320000, 1, 12345.6789)");
    auto assets = ReadAll(2);
    ASSERT_EQ(assets.size(), 1u);
    const TAssetRecord& a = assets[0];
    EXPECT_EQ(a.KName, "工具&器具");
    EXPECT_EQ(a.Meisyou, "旋盤㈱");
    EXPECT_EQ(a.SyutoDate, D(2013, 1, 10));
    EXPECT_EQ(a.TaiyouYY, 10);
    EXPECT_EQ(a.SyouKikanStr, 4);
    EXPECT_EQ(a.SyouKikanEnd, 12);
    EXPECT_EQ(a.Syutokin, TCurrency::Parse("1000000.5"));
    EXPECT_EQ(a.MatumiSyoukin, TCurrency::Parse("240000.25"));
    EXPECT_EQ(a.SyoukinKei, TCurrency::Parse("60000.0001"));
    EXPECT_EQ(a.FutuSyoukin, Yen(59000));
    EXPECT_EQ(a.WariSyoukin, TCurrency::Parse("1000.9999"));
    EXPECT_EQ(a.Kisokin, Yen(300000));
    // An exact comparison works for this floating-point value because 0.125 is a power of two and
    // has an exact binary form.
    EXPECT_EQ(a.Syouritu, 0.125);
    EXPECT_EQ(a.Teiritu250, 1);
    EXPECT_EQ(a.Teiritu200, 0);
    EXPECT_EQ(a.SyutokuKagakuChosei, TCurrency::Parse("900000.5"));
    EXPECT_EQ(a.KaiteiSyutokuKagaku, Yen(310000));
    EXPECT_EQ(a.KaiteiSyutokuKagakuInput, Yen(320000));
    EXPECT_EQ(a.IsInpKaiteiSyutokuKagaku, 1);
    EXPECT_EQ(a.ZankaHosyougaku, TCurrency::Parse("12345.6789"));
}

TEST_F(GenkaAssetQuery, NullColumnsReadAsZeroOrEmpty) {
    Open();
    // The query joins the accounts with an inner join, so an account row has to exist even to test
    // a missing name; without it the asset would not be listed at all.
    Exec("INSERT INTO KAMOKUMST VALUES ('300', NULL)");
    Exec("INSERT INTO KS_SISAN (REC, KCODE, GSHOUHOU) VALUES (1, '300', 4)");
    auto assets = ReadAll(4);
    ASSERT_EQ(assets.size(), 1u);
    const TAssetRecord& a = assets[0];
    const TAssetRecord zero;
    EXPECT_EQ(a.KName, "");
    EXPECT_EQ(a.Meisyou, "");
    EXPECT_TRUE(a.SyutoDate.IsZero());
    EXPECT_EQ(a.TaiyouYY, 0);
    EXPECT_EQ(a.SyouKikanStr, 0);
    EXPECT_EQ(a.SyouKikanEnd, 0);
    for (TCurrency v :
         {a.Syutokin, a.MatumiSyoukin, a.SyoukinKei, a.FutuSyoukin, a.WariSyoukin, a.Kisokin,
          a.SyutokuKagakuChosei, a.KaiteiSyutokuKagaku, a.KaiteiSyutokuKagakuInput, a.ZankaHosyougaku})
        EXPECT_TRUE(v.IsZero());
    EXPECT_EQ(a.Syouritu, 0.0);
    EXPECT_EQ(a.Teiritu250, 0);
    EXPECT_EQ(a.Teiritu200, 0);
    EXPECT_EQ(a.IsInpKaiteiSyutokuKagaku, 0);

    // The lump-sum line accepts it; a straight-line asset with a NULL date stops the run.
    Exec("INSERT INTO KS_SISAN (REC, KCODE, GSHOUHOU, MEISYOU) VALUES (2, '100', 1, '机')");
    THojinZeiGenka19DataMake b(Period2023());
    try {
        b.MakeAll(*tx);
        ADD_FAILURE() << "a missing date was accepted";
    } catch (const EDataExportError& e) {
        // The detail carries the asset's name after a fixed label, so the user can tell which
        // asset has to be corrected.
        EXPECT_EQ(e.Code, 4);
        EXPECT_EQ(e.Detail, "資産名:机");
    }
}

TEST_F(GenkaAssetQuery, RunReadsEveryMethodInOrderWithinThePeriod) {
    Open();
    // Straight-line, inserted out of order: listed by KANRI, then REC.
    Asset(1, 2, "100", 1, "三番", "2020-01-01");
    Asset(3, 1, "100", 1, "二番", "2020-01-01");
    Asset(2, 1, "100", 1, "一番", "2020-01-01");
    // The highest REC so far but the lowest KANRI: it must come out first, which shows that KANRI
    // is compared before REC.
    Asset(3000, 0, "100", 1, "ゼロ", "2020-01-01");
    Asset(4, 1, "999", 1, "科目なし", "2020-01-01");  // no account: not listed
    Asset(10, 1, "100", 2, "定率", "2015-01-01");
    Asset(20, 1, "100", 3, "繰延", "2015-01-01");
    Asset(30, 1, "200", 4, "一括", nullptr);
    // Small-amount: only those acquired within 2023-04-01 .. 2024-03-31.
    Asset(40, 1, "200", 5, "期首", "2023-04-01");
    Asset(41, 2, "200", 5, "期末", "2024-03-31");
    Asset(42, 3, "200", 5, "期首前日", "2023-03-31");
    Asset(43, 4, "200", 5, "期末翌日", "2024-04-01");
    Asset(50, 1, "100", 6, "リース", "2022-10-01");
    // Method 7 matches none of the queries for methods 1 to 6, so this asset must not turn up in
    // any section.
    Asset(60, 1, "100", 7, "その他", "2022-10-01");

    THojinZeiGenka19DataMake b(Period2023());
    b.MakeAll(*tx);
    EXPECT_EQ(b.Status(), 1);
    // Collects one column of a section's rows in their stored order, so a comparison checks the
    // order as well as the content.
    auto names = [&](int kind, std::size_t column) {
        std::vector<std::string> out;
        const TRowStore& rows = b.SectionRows(kind);
        for (std::size_t i = 0; i < rows.Size(); ++i) out.push_back(rows.Value(i, column));
        return out;
    };
    // The sort keys (KANRI, REC) are (0,3000), (1,2), (1,3), (2,1). Names in this section are
    // padded to 16 columns, a full-width character counting as two: two characters take 4 and are
    // followed by 12 blanks. The small-amount section below shows its names unpadded.
    EXPECT_EQ(names(kGenkaTeigaku, 3), (std::vector<std::string>{"ゼロ            ", "一番            ",
                                                                 "二番            ", "三番            "}));
    EXPECT_EQ(names(kGenkaTeiritu, 3), std::vector<std::string>{"定率            "});
    EXPECT_EQ(names(kGenkaKintou, 3), std::vector<std::string>{"繰延            "});
    EXPECT_EQ(names(kGenkaShougaku, 6), (std::vector<std::string>{"期首", "期末"}));
    EXPECT_EQ(names(kGenkaShougaku, 0), (std::vector<std::string>{"工具&器具", "工具&器具"}));
    EXPECT_EQ(b.SectionRows(kGenkaIkkatu).Size(), 1u);
    EXPECT_EQ(names(kGenkaLease, 3), std::vector<std::string>{"リース          "});

    TXmlSaveDoc doc("1.0", "Shift_JIS");
    doc.CreateRoot("REPORT", "");
    b.WriteDataNode(doc);
    std::vector<std::string> forms;
    for (const auto& f : doc.Root()->Child("DATA")->Children()) forms.push_back(f->Name());
    EXPECT_EQ(forms, (std::vector<std::string>{"HJK160119", "HJK160219", "HJK160419", "HJK160619",
                                               "HJK160719", "HJK160819"}));
}

// The period filter belongs to the query, so a register whose one asset falls outside it gives the
// same status 3 as an empty register.
TEST_F(GenkaAssetQuery, SmallAmountOutsideThePeriodOnlyIsNoAsset) {
    Open();
    Asset(1, 1, "100", 5, "前期", "2022-06-01");
    THojinZeiGenka19DataMake b(Period2023());
    b.MakeAll(*tx);
    EXPECT_EQ(b.Status(), 3);
    for (int kind = 1; kind <= 6; ++kind) EXPECT_TRUE(b.SectionRows(kind).Empty()) << kind;
}

TEST_F(GenkaAssetQuery, OlderRegisterWithoutElectionColumns) {
    Open(false);
    Asset(1, 1, "100", 2, "定率", "2013-01-10");
    auto assets = ReadAll(2);
    ASSERT_EQ(assets.size(), 1u);
    EXPECT_EQ(assets[0].Teiritu250, 0);
    EXPECT_EQ(assets[0].Teiritu200, 0);
    THojinZeiGenka19DataMake b(Period2023());
    b.MakeAll(*tx);
    // The missing election columns reach the finished row as an ordinary "0", not as an empty
    // field.
    EXPECT_EQ(b.SectionRows(kGenkaTeiritu).Value(0, 8), "0");
}

TEST_F(GenkaAssetQuery, MissingRequiredColumnIsADatabaseErrorOnceAnAssetIsRead) {
    Open(true, false);
    // No asset at all: every step finds nothing, which is no error.
    {
        // The missing column goes unnoticed as long as no row is fetched, so this run ends with
        // status 3 instead of a database error.
        THojinZeiGenka19DataMake b(Period2023());
        EXPECT_NO_THROW(b.MakeAll(*tx));
        EXPECT_EQ(b.Status(), 3);
    }
    Asset(1, 1, "100", 6, "リース", "2022-10-01");
    try {
        auto assets = ReadAll(6);
        ADD_FAILURE() << "a register without ZANKAHOSYOUGAKU was read";
    } catch (const EFbError& e) {
        // The message must name the column, as that is what tells the user what the register
        // lacks.
        EXPECT_NE(std::string(e.what()).find("ZANKAHOSYOUGAKU"), std::string::npos);
    }
    THojinZeiGenka19DataMake b(Period2023());
    EXPECT_THROW(b.MakeAll(*tx), EFbError);
}

TEST_F(GenkaAssetQuery, ExecuteOwnsOnlyTheTransactionItStarted) {
    Open();
    Asset(1, 1, "100", 1, "机", "2020-01-01");
    // Makes the asset visible to later transactions and leaves this one inactive, which the first
    // pass of the loop needs.
    tx->Commit();
    for (bool activeBefore : {false, true}) {
        if (activeBefore) tx->Start();
        ScriptedUI ui;
        TXmlSaveDoc doc("1.0", "Shift_JIS");
        doc.CreateRoot("REPORT", "");
        THojinZeiGenka19DataMake b(Period2023());
        EXPECT_EQ(b.Execute(doc, *tx), 1);
        // Execute must leave the transaction as it found it: one it started itself is ended again,
        // one that was already active stays active for the caller.
        EXPECT_EQ(tx->Active(), activeBefore);
        EXPECT_TRUE(ui.messages.empty());
        ASSERT_NE(doc.Root()->Child("DATA"), nullptr);
        EXPECT_NE(doc.Root()->Child("DATA")->Child("HJK160119"), nullptr);
    }
}

TEST_F(GenkaAssetQuery, ExecuteReportsFailuresAndWritesNothing) {
    // One failure of each kind: a missing date is raised by the export itself, a missing column by
    // the database. Execute turns both into status 16 and one message box, each with its own
    // heading.
    struct Case {
        bool residualColumn;
        const char* date;
        const char* message;
    };
    const Case cases[] = {
        {true, nullptr, "例外エラー\r取得年月が設定されていません。\r\r"},
        {false, "2020-01-01", "ﾃﾞｰﾀﾍﾞｰｽ ｴﾗｰ\rColumn unknown\nZANKAHOSYOUGAKU\r\r"},
    };
    for (const Case& c : cases) {
        // Each case needs its own schema and therefore its own database; the fixture's connection
        // is not used here.
        ScopedTempDir caseDir;
        TFbConnectParams p;
        p.Path = caseDir / "data.fdb";
        p.User = "SYSDBA";
        p.Password = "masterkey";
        auto db = TFbConnection::Create(p);
        db->ExecuteScript(Ddl(true, c.residualColumn));
        db->ExecuteScript(
            "INSERT INTO KAMOKUMST VALUES ('100', '建物');"
            "INSERT INTO KS_SISAN (REC, KANRI, KCODE, GSHOUHOU, MEISYOU, SYUTODATE) VALUES (1, 1, '100', 1, "
            "'机', " +
            std::string(c.date ? std::string("'") + c.date + "'" : "NULL") + ");");
        // Not started here, so Execute has to start it and, although the run fails, also end it;
        // the check on Active below covers this.
        TFbTransaction t(*db);
        ScriptedUI ui;
        TXmlSaveDoc doc("1.0", "Shift_JIS");
        doc.CreateRoot("REPORT", "");
        THojinZeiGenka19DataMake b(Period2023());
        EXPECT_EQ(b.Execute(doc, t), 16);
        EXPECT_EQ(b.Status(), 16);
        EXPECT_FALSE(t.Active());
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].kind, TMsgKind::Error);
        EXPECT_EQ(ui.messages[0].buttons, TMsgButtons::Ok);
        EXPECT_EQ(ui.messages[0].text, c.message);
        // After a failure not even an empty DATA node may remain. A run that merely finds no
        // assets does write one, as the next test shows.
        EXPECT_TRUE(doc.Root()->Children().empty());
    }
}

TEST_F(GenkaAssetQuery, ExecuteWithoutAssetsWritesAnEmptyData) {
    Open();
    tx->Commit();
    ScriptedUI ui;
    TXmlSaveDoc doc("1.0", "Shift_JIS");
    doc.CreateRoot("REPORT", "");
    THojinZeiGenka19DataMake b(Period2023());
    EXPECT_EQ(b.Execute(doc, *tx), 3);
    ASSERT_NE(doc.Root()->Child("DATA"), nullptr);
    EXPECT_TRUE(doc.Root()->Child("DATA")->Children().empty());
}

}  // namespace

namespace {

// Collects the streamed bytes in a string it does not own. The string must outlive the document
// that holds this output, so the tests declare it before the document.
struct MemoryOutput : TXmlOutput {
    std::string* bytes;
    explicit MemoryOutput(std::string* b) : bytes(b) {}
    void Write(std::string_view chunk) override { bytes->append(chunk); }
    void Commit() override {}
};

// Stores a copy of each report, so the sequence can be checked once Execute has returned.
struct RecordedProgress : TExportProgress {
    std::vector<TExportProgressInfo> reports;
    void Report(const TExportProgressInfo& info) noexcept override { reports.push_back(info); }
};

}  // namespace

// Streamed, the sections are read in the order of the file, one asset at a time, and give the bytes
// of the rows that were kept.
// The streamed names go as the database's bytes, the kept ones as UTF-8: both give the same file, for
// markup, the extension rows, half-width kana and names cut at or inside a double-byte character.
TEST_F(GenkaAssetQuery, StreamedRunWritesWhatTheKeptRowsWrite) {
    Open();
    // Extension rows as the accounting product stores them (髙 in the NEC-selected row).
    const auto cp932Text = [](const char* hex) {
        return std::string("CAST(x'") + hex + "' AS VARCHAR(40) CHARACTER SET SJIS_0208)";
    };
    // ①㈱髙﨑ｶﾅ<勘定>科目の長い名前です
    Exec("INSERT INTO KAMOKUMST VALUES ('300', " +
         cp932Text("8740878AEEE0ED95B6C53C8AA892E83E89C896DA82CC92B782A296BC914F82C582B7") + ")");
    // With names held to 16 columns, fifteen wide characters (30 bytes) are cut cleanly after the
    // eighth. The leading A shifts the rest by one byte, so the eighth wide character occupies
    // bytes 16 and 17 and the cut falls inside it.
    const std::string names[] = {"資産&", "ｱｲ<x>\"", "あいうえおかきくけこさしすせそ",
                                 "Aあいうえおかきくけこ"};
    const char* const kcodes[] = {"100", "200", "300"};
    int rec = 0;
    // Methods 1 and 6 come twice and not in the order of the file, so a section has to gather its
    // assets from separate places. This gives 3000 assets for method 1, 8 for method 6 and 4 for
    // each of the others.
    for (int g : {6, 1, 2, 3, 5, 4, 1, 6})
        for (int i = 0; i < (g == 1 ? 1500 : 4); ++i) {
            ++rec;
            // KANRI is rec % 7, so the order of the query differs from that of insertion. The date
            // lies within the period, otherwise the method 5 assets would be missing.
            Asset(rec, rec % 7, kcodes[rec % 3], g, (names[rec % 4] + std::to_string(rec)).c_str(),
                  "2023-06-01");
        }
    // ∵ and ¬ in their second codes, which the file writes in their first; ㈱①髙 and markup.
    Exec("UPDATE KS_SISAN SET MEISYOU = " + cp932Text("879AEEF98740") + " WHERE REC = 3");
    // REC 3 belongs to the first batch of method 6 and REC 1503 to the first batch of method 1 (5
    // to 1504), so the special codes pass through two different sections.
    Exec("UPDATE KS_SISAN SET MEISYOU = " + cp932Text("878A8740EEE0B1B23C783E2722") + " WHERE REC = 1503");
    tx->Commit();

    // The reference run: this document has no stream, so its rows are kept and written at the end.
    // Both streamed runs are compared with its bytes.
    TXmlSaveDoc kept("1.0", "Shift_JIS");
    kept.CreateRoot("REPORT", "");
    THojinZeiGenka19DataMake b1(Period2023());
    ASSERT_EQ(b1.Execute(kept, *tx), 1);

    RecordedProgress progress;
    for (bool writerThread : {false, true}) {
        std::string bytes;
        TXmlSaveDoc streamed("1.0", "Shift_JIS");
        streamed.CreateRoot("REPORT", "");
        streamed.StreamTo(std::make_unique<MemoryOutput>(&bytes));
        THojinZeiGenka19DataMake b2(Period2023());
        b2.SetWriterThread(writerThread);
        // Cleared on each pass, so the checks after the loop see the reports of the last run, the
        // one with the writer thread.
        progress.reports.clear();
        b2.SetProgress(&progress);
        ASSERT_EQ(b2.Execute(streamed, *tx), 1);
        // The stream has to be finished before the comparison, as the document is not complete
        // until then.
        streamed.FinishStream();
        EXPECT_EQ(bytes, kept.ToBytes()) << writerThread;
        for (int kind = 1; kind <= 6; ++kind) EXPECT_TRUE(b2.SectionRows(kind).Empty());  // nothing kept
    }

    // Every section starts at 0 and ends with its count, in the order of the file; the long one
    // reports on the way.
    const std::size_t counts[] = {3000, 4, 8, 4, 4, 4};
    std::vector<std::string> seen;
    int section = 0;
    for (const auto& r : progress.reports) {
        EXPECT_EQ(r.Sections, 6);
        // A new section number marks a start. Comparing it with the previous number plus one
        // catches a section that was skipped or came out of order.
        if (r.Section != section) {
            EXPECT_EQ(r.Section, section + 1);
            EXPECT_EQ(r.AssetsDone, 0u);
            section = r.Section;
            seen.push_back(r.Name);
        }
        if (r.SectionDone) {
            EXPECT_EQ(r.AssetsDone, counts[r.Section - 1]) << r.Name;
        }
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"HJK160119", "HJK160219", "HJK160419", "HJK160619", "HJK160719",
                                              "HJK160819"}));
    // Six sections give a start and an end report each, which makes 12. The 3000 straight-line
    // assets stop short of 3072, so there are two reports on the way and not three.
    EXPECT_EQ(progress.reports.size(), 12u + 2u);  // and after 1024 and 2048 straight-line assets
}

// The lease section is the third of the file but its step is the last of the run: when it fails, a
// failure of an earlier step of the run is still the one raised.
TEST_F(GenkaAssetQuery, StreamedRunRaisesTheFailureTheRunMeetsFirst) {
    // The dates are pasted into the UPDATE statements below, so they carry their own quotes or are
    // the keyword NULL. In the first case both assets fail, and the one for equal amortisation
    // must be reported.
    const struct {
        const char* what;
        const char* leaseDate;
        const char* kintouDate;
        const char* detail;
    } cases[] = {
        {"lease and equal amortisation", "NULL", "NULL", "資産名:均等"},
        {"lease only", "NULL", "'2020-01-01'", "資産名:リース"},
        {"equal amortisation only", "'2020-01-01'", "NULL", "資産名:均等"},
    };
    Open();
    Asset(1, 1, "100", 1, "定額", "2020-01-01");
    Asset(2, 2, "100", 6, "リース", nullptr);
    Asset(3, 3, "100", 3, "均等", nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Exec(std::string("UPDATE KS_SISAN SET SYUTODATE=") + c.leaseDate + " WHERE REC=2");
        Exec(std::string("UPDATE KS_SISAN SET SYUTODATE=") + c.kintouDate + " WHERE REC=3");
        // All three modes read through the transaction that already holds the updates. Unlike
        // Execute, MakeAll and StreamAll let the exception reach the caller, so the error itself
        // can be compared.
        for (int mode : {0, 1, 2}) {  // rows kept; streamed on one thread; streamed on two
            const bool stream = mode > 0;
            std::string bytes;
            TXmlSaveDoc doc("1.0", "Shift_JIS");
            doc.CreateRoot("REPORT", "");
            doc.StreamTo(std::make_unique<MemoryOutput>(&bytes));
            THojinZeiGenka19DataMake b(Period2023());
            b.SetWriterThread(mode == 2);
            try {
                if (stream)
                    b.StreamAll(doc, *tx);
                else
                    b.MakeAll(*tx);
                ADD_FAILURE() << "no failure";
            } catch (const EDataExportError& e) {
                EXPECT_EQ(e.Detail, c.detail) << mode;
            }
            if (stream) {
                // A stream broken off by a failure must refuse to finish; otherwise a partly
                // written document could pass for a complete one.
                EXPECT_THROW(doc.FinishStream(), EXmlSaveError);
            }
        }
    }
}

// Within a section the first failure in the query's order is raised, also when the reading has gone
// ahead of the building on the second thread and met a failure of its own.
TEST_F(GenkaAssetQuery, StreamedSectionRaisesItsFirstFailure) {
    Open();
    for (int rec = 1; rec <= 2000; ++rec)
        Asset(rec, rec, "100", 1, "机", rec == 1000 ? nullptr : "2020-01-01");
    tx->Commit();
    // Adds a second failure behind the first: the query selects KS.*, so reading REC 1900 divides
    // by zero, 900 assets after the missing date at REC 1000. The commit above makes the rows
    // visible to this separate script.
    conn->ExecuteScript("ALTER TABLE KS_SISAN ADD BROKEN COMPUTED BY (1 / (REC - 1900));");
    for (bool writerThread : {false, true}) {
        tx->Start();
        std::string bytes;
        TXmlSaveDoc doc("1.0", "Shift_JIS");
        doc.CreateRoot("REPORT", "");
        doc.StreamTo(std::make_unique<MemoryOutput>(&bytes));
        THojinZeiGenka19DataMake b(Period2023());
        b.SetWriterThread(writerThread);
        try {
            b.StreamAll(doc, *tx);
            ADD_FAILURE() << "no failure";
        } catch (const EDataExportError& e) {
            EXPECT_EQ(e.Code, 4) << writerThread;
            EXPECT_EQ(e.Detail, "資産名:机") << writerThread;  // named also when read as bytes
        } catch (const std::exception& e) {
            // Reached, for example, when the reader's database error is raised in place of the
            // earlier missing date.
            ADD_FAILURE() << writerThread << ": " << e.what();
        }
        // Ends the transaction after the failed run, so that the next pass can start it again.
        tx->Rollback();
    }
    // Without the missing date the reading's own failure comes through.
    tx->Start();
    // With this date filled in, the division at REC 1900 is the one failure left. It must arrive
    // as EFbError, also when the reading and the building run on different threads.
    Exec("UPDATE KS_SISAN SET SYUTODATE='2020-01-01' WHERE REC=1000");
    tx->Commit();
    for (bool writerThread : {false, true}) {
        tx->Start();
        std::string bytes;
        TXmlSaveDoc doc("1.0", "Shift_JIS");
        doc.CreateRoot("REPORT", "");
        doc.StreamTo(std::make_unique<MemoryOutput>(&bytes));
        THojinZeiGenka19DataMake b(Period2023());
        b.SetWriterThread(writerThread);
        EXPECT_THROW(b.StreamAll(doc, *tx), EFbError) << writerThread;
        tx->Rollback();
    }
}
