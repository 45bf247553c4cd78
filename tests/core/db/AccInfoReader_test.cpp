// The basic settings' reader on its own: its column table against our schema, the record it returns,
// the derived periods.
#include "db/AccInfoReader.h"

#include <set>

#include "DMTestEnv.h"
#include "FixtureSchema.h"
#include "db/DbConnections.h"

namespace {

class AccInfoReaderTest : public DMTestBase {};

// Every column of the table exists in a current data set, and the optional ones are exactly those
// an older data set lacks: a column the table calls required but an older data set misses would stop
// every such data set from opening.
TEST_F(AccInfoReaderTest, ColumnTableMatchesTheSchema) {
    Build(OneDataSet());
    const auto columns = Column(Data().DataFile,
                                "SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS WHERE "
                                "RDB$RELATION_NAME='ACCDEF1'");
    const std::set<std::string> schema(columns.begin(), columns.end());
    std::set<std::string> optional;
    for (const TAccColumn& c : AccDef1Columns()) {
        EXPECT_EQ(schema.count(c.Name), 1u) << c.Name;
        if (c.Optional) optional.insert(c.Name);
    }
    std::set<std::string> older;
    for (const char* const* name = fixture::OptionalAccDef1Columns(); *name; ++name) older.insert(*name);
    EXPECT_EQ(optional, older);
}

// The reader gives the record and leaves the shared one alone; its own transaction is ended.
TEST_F(AccInfoReaderTest, ReadReturnsTheRecordWithoutTouchingTheSharedOne) {
    fixture::TDataSetOptions ds;
    ds.SITEN = 1;
    auto o = OneDataSet();
    o.DataSets[0] = ds;
    Build(o);
    TDbConnections connections;
    ASSERT_TRUE(connections.ConnectDat({}, Data().Folder));
    AccInf() = TACCINF{};
    TAccInfoReader reader(connections);
    const TACCINF on = reader.Read(1 << 3);  // Reserve4 bit 4: the facility selection
    EXPECT_EQ(on.SHOUGOU, "株式会社ゾルメク商事");
    EXPECT_EQ(on.SisetuSentaku, 1);
    EXPECT_EQ(reader.Read(0).SisetuSentaku, 0);
    EXPECT_TRUE(AccInf().SHOUGOU.empty());
    EXPECT_FALSE(connections.DatTransaction().Active());
    EXPECT_TRUE(ui().messages.empty());
}

// Without a connection the reader passes the error on; the reporting boundary shows it.
TEST_F(AccInfoReaderTest, ReadPassesErrorsOnAndLoadReportsThem) {
    Build({});
    TDbConnections connections;
    TAccInfoReader reader(connections);
    EXPECT_THROW(reader.Read(0), std::logic_error);
    EXPECT_TRUE(ui().messages.empty());
    EXPECT_FALSE(reader.Load(0));
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_EQ(ui().messages[0].text.rfind("基本情報の取得に失敗しました。", 0), 0u);
}

TEST(AccInfoReaderPeriods, PeriodNumbersAndPreviousPeriods) {
    struct Case {
        const char* name;
        int kaisino, sime;
        TDate kishu, kimatu, zKishu, zzKishu;
        int startNo, endNo;
        TDate prevKishu, prevPrevKishu;
    } cases[] = {
        {"twelve months, month end",
         1,
         99,
         TDate::FromYmd(2023, 4, 1),
         TDate::FromYmd(2024, 3, 31),
         {},
         {},
         0,
         15,
         TDate::FromYmd(2022, 4, 1),
         TDate::FromYmd(2021, 4, 1)},
        {"start in the fifth month",
         5,
         99,
         TDate::FromYmd(2023, 4, 1),
         TDate::FromYmd(2024, 3, 31),
         {},
         {},
         5,
         15,
         TDate::FromYmd(2022, 4, 1),
         TDate::FromYmd(2021, 4, 1)},
        {"short first year with stored previous periods", 1, 99, TDate::FromYmd(2023, 10, 1),
         TDate::FromYmd(2024, 3, 31), TDate::FromYmd(2023, 1, 1), TDate::FromYmd(2022, 1, 1), 0, 7,
         TDate::FromYmd(2023, 1, 1), TDate::FromYmd(2022, 1, 1)},
        {"closing on the 20th",
         12,
         20,
         TDate::FromYmd(2023, 3, 21),
         TDate::FromYmd(2024, 3, 20),
         {},
         {},
         14,
         15,
         TDate::FromYmd(2022, 3, 21),
         TDate::FromYmd(2021, 3, 21)},
        {"more than a year",
         13,
         99,
         TDate::FromYmd(2023, 1, 1),
         TDate::FromYmd(2024, 3, 31),
         {},
         {},
         0,
         -1,
         TDate::FromYmd(2022, 1, 1),
         TDate::FromYmd(2021, 1, 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TACCINF a;
        a.KAISINO = c.kaisino;
        a.SIME = c.sime;
        a.KISHU = c.kishu;
        a.KIMATU = c.kimatu;
        a.zKISHU = c.zKishu;
        a.zzKISHU = c.zzKishu;
        TAccInfoReader::DerivePeriods(a, 0);
        EXPECT_EQ(a.StartNo, c.startNo);
        EXPECT_EQ(a.EndNo, c.endNo);
        EXPECT_EQ(a.PrevKishu, c.prevKishu);
        EXPECT_EQ(a.PrevKimatu, c.kishu.AddDays(-1));
        EXPECT_EQ(a.PrevPrevKishu, c.prevPrevKishu);
        EXPECT_EQ(a.PrevPrevKimatu, c.prevKishu.AddDays(-1));
    }
}

}  // namespace
