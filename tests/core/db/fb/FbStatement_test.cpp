/*
 * Exercises prepared statements end to end on a real database: values are bound by parameter name,
 * the statement runs, and the rows are read back by column name and compared with what went in. A
 * test starts a transaction, builds a TFbStatement on it, sets values, calls Execute and then
 * Fetch, which gives false after the last row. Together the tests pin down type conversion and
 * rounding, the code page 932 bytes of stored text, which exception answers which mistake, and
 * rows copied out of a statement.
 */
#include "db/fb/FbStatement.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "FbTestDb.h"
#include "db/fb/FbError.h"
#include "db/fb/FbTransaction.h"
#include "util/Cp932.h"

namespace {

// AMT has four decimals and AMT2 two, so amounts are tested at two different scales. CH is padded
// by the engine while VC is not, and the two blobs separate text from plain bytes.
const char* kTypesDdl =
    "CREATE TABLE ALLTYPES ("
    " ID INTEGER NOT NULL PRIMARY KEY, S_INT SMALLINT, I_INT INTEGER, B_INT BIGINT,"
    " AMT NUMERIC(15,4), AMT2 NUMERIC(15,2), DBL DOUBLE PRECISION, D DATE, TS TIMESTAMP,"
    " VC VARCHAR(40), CH CHAR(10), BT BLOB SUB_TYPE TEXT, BB BLOB SUB_TYPE BINARY);";

// GoogleTest builds a new fixture object for each test, so each starts with an empty ALLTYPES and
// can use ID 1 again. As a fixture member, db also outlives the transactions and statements that
// are locals of a test body.
class FbStatementTest : public ::testing::Test {
  protected:
    void SetUp() override { db.conn->ExecuteScript(kTypesDdl); }
    FbTestDb db;
};

}  // namespace

TEST_F(FbStatementTest, EveryTypeRoundTripsIncludingNulls) {
    // The length is given because the data begins with a zero byte, at which a plain C string
    // would end. The six bytes are 00, 01, FF, 80, a blank and x.
    std::string binary("\x00\x01\xff\x80 x", 6);
    // 70000 bytes exceed the 65535 that one blob segment can hold, so the text cannot be written
    // or read back as a single segment.
    std::string longText(70000, 'a');
    {
        TFbTransaction tx(*db.conn);
        tx.Start();
        TFbStatement ins(
            tx,
            "INSERT INTO ALLTYPES (ID, S_INT, I_INT, B_INT, AMT, AMT2, DBL, D, TS, VC, CH, BT, BB) "
            "VALUES (:ID, :S, :I, :B, :AMT, :AMT2, :DBL, :D, :TS, :VC, :CH, :BT, :BB)");
        ins.SetInt("ID", 1);
        // The statement calls this parameter :S; setting it as "s" shows that parameter names are
        // matched without regard to case.
        ins.SetInt("s", -7);
        ins.SetInt("I", 2147483647);
        // This is 2^53 + 1, the first whole number a double cannot hold. A detour through double
        // on the way in or out would turn it into 9007199254740992.
        ins.SetInt64("B", 9007199254740993LL);
        ins.SetCurrency("AMT", TCurrency::Parse("-1234.5678"));
        ins.SetCurrency("AMT2", TCurrency::Parse("10.5"));
        ins.SetDouble("DBL", 0.125);
        ins.SetDate("D", TDate::FromYmd(2024, 2, 29));
        // The day is the one for which TDate::IsZero is true, so only the time of day carries
        // information: 13:05:09.250 is 47109 seconds, or 47109250 milliseconds.
        ins.SetTimestamp("TS", TDate::FromYmd(1899, 12, 30), ((13 * 60 + 5) * 60 + 9) * 1000 + 250);
        ins.SetString("VC", "  padded  ");
        ins.SetString("CH", "ab");
        ins.SetString("BT", longText);
        ins.SetBlob("BB", binary);
        ins.Execute();
        EXPECT_EQ(ins.RowsAffected(), 1);

        ins.SetInt("ID", 2);  // everything else NULL
        // Bound values stay in place for the next run, so each one has to be set to NULL by name;
        // otherwise row 2 would repeat the values of row 1.
        for (const char* n : {"S", "I", "B", "AMT", "AMT2", "DBL", "D", "TS", "VC", "CH", "BT", "BB"})
            ins.SetNull(n);
        ins.Execute();
        tx.Commit();
    }
    TFbTransaction tx(*db.conn);
    tx.Start();
    TFbStatement q(tx, "SELECT * FROM ALLTYPES ORDER BY ID");
    q.Execute();
    ASSERT_TRUE(q.Fetch());
    EXPECT_EQ(q.AsInt("s_int"), -7);
    EXPECT_EQ(q.AsInt("I_INT"), 2147483647);
    EXPECT_EQ(q.AsInt64("B_INT"), 9007199254740993LL);
    EXPECT_EQ(q.AsCurrency("AMT"), TCurrency::Parse("-1234.5678"));
    EXPECT_EQ(q.AsString("AMT"), "-1234.5678");
    // Reading an amount as a whole number rounds instead of cutting off: -1234.5678 becomes -1235,
    // not -1234.
    EXPECT_EQ(q.AsInt("AMT"), -1235);
    EXPECT_EQ(q.AsCurrency("AMT2"), TCurrency::Parse("10.5"));
    // Text drops trailing zeros of the column's scale: the stored 10.50 reads as 10.5.
    EXPECT_EQ(q.AsString("AMT2"), "10.5");
    EXPECT_DOUBLE_EQ(q.AsDouble("DBL"), 0.125);
    EXPECT_EQ(q.AsCurrency("DBL"), TCurrency::Parse("0.125"));
    EXPECT_EQ(q.AsDate("D"), TDate::FromYmd(2024, 2, 29));
    EXPECT_EQ(q.AsString("D"), "2024/02/29");
    EXPECT_TRUE(q.AsDate("TS").IsZero());
    EXPECT_EQ(q.AsMsecOfDay("TS"), ((13 * 60 + 5) * 60 + 9) * 1000 + 250);
    // The text form stops at whole seconds. The 250 milliseconds are still in the column, as
    // AsMsecOfDay shows, but they are not printed.
    EXPECT_EQ(q.AsString("TS"), "1899/12/30 13:05:09");
    EXPECT_EQ(q.AsString("VC"), "  padded  ");  // VARCHAR keeps its blanks
    EXPECT_EQ(q.AsString("CH"), "ab");          // CHAR loses its padding
    EXPECT_EQ(q.AsBlobText("BT"), longText);
    EXPECT_EQ(q.AsBlobBytes("BB"), binary);
    for (const char* n : {"S_INT", "AMT", "D", "VC", "CH", "BT", "BB"}) EXPECT_FALSE(q.IsNull(n)) << n;

    ASSERT_TRUE(q.Fetch());
    // Reading a NULL does not throw. It gives an empty text, a zero number or the zero date, so a
    // caller that must tell NULL from such a value has to ask IsNull.
    for (const char* n :
         {"S_INT", "I_INT", "B_INT", "AMT", "AMT2", "DBL", "D", "TS", "VC", "CH", "BT", "BB"}) {
        EXPECT_TRUE(q.IsNull(n)) << n;
        EXPECT_EQ(q.AsString(n), "") << n;
    }
    EXPECT_EQ(q.AsInt("I_INT"), 0);
    EXPECT_EQ(q.AsCurrency("AMT"), TCurrency());
    EXPECT_TRUE(q.AsDate("D").IsZero());
    EXPECT_EQ(q.AsBlobBytes("BB"), "");
    EXPECT_FALSE(q.Fetch());
}

TEST_F(FbStatementTest, AmountsAreExact) {
    const char* amounts[] = {"12345678901.2345", "-12345678901.2345", "0.0001", "-0.0001", "0",
                             "99999999999.9999"};
    TFbTransaction tx(*db.conn);
    tx.Start();
    int id = 0;
    // Each amount is stored twice, as a TCurrency under IDs 1 to 6 and as text under 101 to 106.
    // If the binding of TCurrency lost a digit, the two rows would disagree. The last amount,
    // 99999999999.9999, uses all 15 digits that AMT declares.
    for (const char* a : amounts) {
        TFbStatement ins(tx, "INSERT INTO ALLTYPES (ID, AMT) VALUES (:ID, :AMT)");
        ins.SetInt("ID", ++id);
        ins.SetCurrency("AMT", TCurrency::Parse(a));
        ins.Execute();
        // Text goes through the engine's own exact conversion.
        ins.SetInt("ID", 100 + id);
        ins.SetString("AMT", a);
        ins.Execute();
    }
    TFbStatement q(
        tx,
        "SELECT ID, AMT, AMT * 2 AS TWICE, CAST(AMT AS NUMERIC(18,6)) AS WIDE FROM ALLTYPES WHERE ID = :ID");
    for (int i = 1; i <= id; ++i) {
        for (int base : {0, 100}) {
            q.SetInt("ID", base + i);
            // The statement is run again after a single Fetch, without a Close in between, so
            // Execute has to cope with a cursor left open by the previous round.
            q.Execute();
            ASSERT_TRUE(q.Fetch());
            TCurrency expected = TCurrency::Parse(amounts[i - 1]);
            EXPECT_EQ(q.AsCurrency("AMT"), expected) << amounts[i - 1];
            EXPECT_EQ(q.AsString("AMT"), expected.ToString()) << amounts[i - 1];
            // TWICE is computed by the engine, and WIDE carries six decimals that must shrink to
            // four again without changing the amount.
            EXPECT_EQ(q.AsCurrency("TWICE"), expected + expected) << amounts[i - 1];
            EXPECT_EQ(q.AsCurrency("WIDE"), expected) << amounts[i - 1];
        }
    }
}

// Rates kept as scaled numbers must read as the double nearest their decimal, or a product that
// lands on a half rounds the wrong way.
TEST_F(FbStatementTest, ScaledNumbersReadAsTheNearestDouble) {
    TFbTransaction tx(*db.conn);
    tx.Start();
    TFbStatement q(
        tx,
        "SELECT CAST(0.143 AS NUMERIC(6,3)) AS R3, CAST(0.1 AS NUMERIC(4,1)) AS R1, "
        "CAST(12.3456 AS NUMERIC(15,4)) AS R4, CAST(-0.167 AS NUMERIC(9,3)) AS RN FROM RDB$DATABASE");
    q.Execute();
    ASSERT_TRUE(q.Fetch());
    // EXPECT_EQ is used on purpose, since EXPECT_DOUBLE_EQ tolerates a difference of a few last
    // bits. Dividing 143 by 1000 rounds once and gives the double nearest 0.143; multiplying by
    // 0.001 starts from a factor that is itself already rounded and can miss it.
    EXPECT_EQ(q.AsDouble("R3"), 0.143);
    EXPECT_EQ(q.AsDouble("R1"), 0.1);
    EXPECT_EQ(q.AsDouble("R4"), 12.3456);
    EXPECT_EQ(q.AsDouble("RN"), -0.167);
}

TEST_F(FbStatementTest, WiderScalesRoundHalfToEven) {
    struct Case {
        const char* value;
        const char* amount;
        int whole;
    } cases[] = {
        {"0.00015", "0.0002", 0},    {"0.00025", "0.0002", 0}, {"-0.00015", "-0.0002", 0},
        {"1.23456789", "1.2346", 1}, {"2.5", "2.5", 2},        {"-3.5", "-3.5", -4},
    };
    TFbTransaction tx(*db.conn);
    tx.Start();
    TFbStatement q(tx, "SELECT CAST(:V AS NUMERIC(18,8)) AS V FROM RDB$DATABASE");
    // In units of 0.0001, 0.00015 is 1.5 and goes to 2, while 0.00025 is 2.5 and also goes to 2.
    // Whole numbers follow the same rule: 2.5 gives 2 and -3.5 gives -4. The text form is not
    // rounded to four decimals, so 1.23456789 comes back complete.
    for (const Case& c : cases) {
        q.SetString("V", c.value);
        q.Execute();
        ASSERT_TRUE(q.Fetch());
        EXPECT_EQ(q.AsCurrency("V"), TCurrency::Parse(c.amount)) << c.value;
        EXPECT_EQ(q.AsInt("V"), c.whole) << c.value;
        EXPECT_EQ(q.AsString("V"), c.value) << c.value;
    }
}

TEST_F(FbStatementTest, JapaneseTextRoundTripsAsCodePage932) {
    // The 13 characters include ～, － and ＼, which converters for Shift JIS and code page 932 are
    // known to map differently, besides ㈱, ① and half-width katakana, where each character takes
    // one byte.
    const std::string text = "㈱ゼノワ①～ｱｲｳﾊﾟ－＼";
    TFbTransaction tx(*db.conn);
    tx.Start();
    TFbStatement ins(tx, "INSERT INTO ALLTYPES (ID, VC, CH, BT) VALUES (1, :T, :T, :T)");
    ins.SetString("T", text);
    ASSERT_THROW(ins.Execute(), EFbError);  // too long for CHAR(10)
    // The refused insert left no row behind and the transaction is still usable, so ID 1 is free.
    // One SetString fills both uses of :T, a VARCHAR and a text blob.
    TFbStatement ins2(tx, "INSERT INTO ALLTYPES (ID, VC, BT) VALUES (1, :T, :T)");
    ins2.SetString("T", text);
    ins2.Execute();
    // The cast to OCTETS makes RAW come back as stored bytes with no decoding, which lets the test
    // check the encoding itself and not just the round trip.
    TFbStatement q(tx,
                   "SELECT VC, BT, CAST(VC AS VARCHAR(40) CHARACTER SET OCTETS) AS RAW FROM ALLTYPES "
                   "WHERE VC = :T");
    q.SetString("T", text);
    q.Execute();
    ASSERT_TRUE(q.Fetch());
    EXPECT_EQ(q.AsString("VC"), text);
    EXPECT_EQ(q.AsBlobText("BT"), text);
    // The stored bytes are exactly code page 932: ㈱ 87 8A, ① 87 40, ～ 81 60, ｱ B1.
    EXPECT_EQ(q.AsString("RAW"), cp932::Encode(text));
    EXPECT_EQ(q.AsString("RAW").substr(0, 2), "\x87\x8A");

    TFbStatement bad(tx, "INSERT INTO ALLTYPES (ID, VC) VALUES (2, :T)");
    // The text is refused by SetString itself, before any run, and as a CodecError rather than an
    // EFbError.
    EXPECT_THROW(bad.SetString("T", "\xF0\x9F\x98\x80"), cp932::CodecError);  // not in code page 932
}

// Text of every row group of code page 932 goes in as a parameter, is found again by every kind of
// comparison, and comes back unchanged. The bytes stored are the codec's: the IBM rows (lead bytes
// FA..FC) rather than their NEC-selected duplicates (ED, EE).
TEST_F(FbStatementTest, TextOfEveryRowGroupIsStoredFoundAndReadBack) {
    struct Case {
        const char* group;
        const char* text;
        const char* bytes;
    } cases[] = {
        {"JIS X 0208", "漢字ー～", "\x8A\xBF\x8E\x9A\x81\x5B\x81\x60"},
        {"NEC row 13", "㈱①№", "\x87\x8A\x87\x40\x87\x82"},
        {"IBM rows", "髙﨑ⅰ纊", "\xFB\xFC\xFA\xB1\xFA\x40\xFA\x5C"},
        {"half-width katakana", "ｱｲｳﾊﾟ", "\xB1\xB2\xB3\xCA\xDF"},
        {"letters", "ＡＢｃx", "\x82\x60\x82\x61\x82\x83x"},
    };
    TFbTransaction tx(*db.conn);
    tx.Start();
    int id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.group);
        TFbStatement ins(tx, "INSERT INTO ALLTYPES (ID, VC, BT) VALUES (:ID, :T, :T)");
        ins.SetInt("ID", ++id);
        ins.SetString("T", c.text);
        ASSERT_NO_THROW(ins.Execute());

        // The engine's character functions (UPPER, TRIM, LIKE, STARTING WITH, CONTAINING, reading
        // a padded CHAR) go through its own table of the character set, which lacks NEC row 13 and
        // the IBM rows, and fail on any row that holds them. Comparing bytes does not, and
        // CHARACTER SET NONE gives a byte-wise upper case.
        TFbStatement q(tx,
                       "SELECT ID, VC, BT, CAST(VC AS VARCHAR(40) CHARACTER SET OCTETS) AS RAW "
                       "FROM ALLTYPES WHERE VC = :T AND VC || 'x' > :T AND "
                       "UPPER(CAST(VC AS VARCHAR(40) CHARACTER SET NONE)) = "
                       "UPPER(CAST(:T AS VARCHAR(40) CHARACTER SET NONE))");
        // This one call fills all three uses of :T: the equality, the greater-than test, which
        // holds because VC with an x appended sorts after VC alone, and the upper-case comparison.
        q.SetString("T", c.text);
        ASSERT_NO_THROW(q.Execute());
        ASSERT_TRUE(q.Fetch());
        EXPECT_EQ(q.AsInt("ID"), id);
        EXPECT_EQ(q.AsString("VC"), c.text);
        EXPECT_EQ(q.AsBlobText("BT"), c.text);
        EXPECT_EQ(q.AsString("RAW"), c.bytes);
        // Rows from earlier rounds are still in the table, but the update below has doubled their
        // text, so exactly one row may match.
        EXPECT_FALSE(q.Fetch());

        // Two uses of one parameter are joined by the engine. Besides testing an expression made
        // of parameters, this changes the row so that it no longer equals the text of its group.
        TFbStatement upd(tx, "UPDATE ALLTYPES SET VC = :T || :T WHERE ID = :ID");
        upd.SetString("T", c.text);
        upd.SetInt("ID", id);
        ASSERT_NO_THROW(upd.Execute());
        EXPECT_EQ(upd.RowsAffected(), 1);
    }
}

// 髙 stored by another program in its NEC-selected form (EE E0) reads as U+9AD9 and is written
// back in the codec's form (FB FC).
TEST_F(FbStatementTest, NecSelectedFormReadsAndWritesBack) {
    TFbTransaction tx(*db.conn);
    tx.Start();
    // SetBlob passes the bytes on without encoding, and the OCTETS cast keeps the engine from
    // translating them. SetString could not produce this row, since the codec writes 髙 as FB FC.
    TFbStatement raw(
        tx, "INSERT INTO ALLTYPES (ID, VC) VALUES (1, CAST(:B AS VARCHAR(40) CHARACTER SET OCTETS))");
    raw.SetBlob("B", "\xEE\xE0\x8B\xB4");
    raw.Execute();
    TFbStatement q(
        tx, "SELECT VC, CAST(VC AS VARCHAR(40) CHARACTER SET OCTETS) AS RAW FROM ALLTYPES WHERE ID = 1");
    q.Execute();
    ASSERT_TRUE(q.Fetch());
    ASSERT_EQ(q.AsString("RAW"), "\xEE\xE0\x8B\xB4");
    const std::string name = q.AsString("VC");
    EXPECT_EQ(name, "髙橋");
    // The first run is closed before the row is changed. The same prepared q then runs again and
    // must show the new bytes, not those it fetched earlier.
    q.Close();

    TFbStatement upd(tx, "UPDATE ALLTYPES SET VC = :T WHERE ID = 1");
    upd.SetString("T", name);
    ASSERT_NO_THROW(upd.Execute());
    q.Execute();
    ASSERT_TRUE(q.Fetch());
    EXPECT_EQ(q.AsString("VC"), "髙橋");
    // The decoded name is the same as before, yet its bytes went from EE E0 to FB FC; 橋 keeps 8B
    // B4. Reading and saving a row can thus change what a bytewise comparison sees.
    EXPECT_EQ(q.AsString("RAW"), "\xFB\xFC\x8B\xB4");
}

TEST_F(FbStatementTest, NamedParametersInsideQuotesAndCommentsStayText) {
    TFbTransaction tx(*db.conn);
    tx.Start();
    // With ID 4 the row gets I_INT 40 from the second use of the name, while the quoted ':ID' is
    // stored as those three characters.
    TFbStatement ins(tx, "INSERT INTO ALLTYPES (ID, I_INT, VC) VALUES (:ID, :ID * 10, ':ID')");
    ins.SetInt("id", 4);
    ins.Execute();
    TFbStatement q(tx,
                   "SELECT ID, I_INT, VC, ':X' AS LIT FROM ALLTYPES /* :NOPE */ "
                   "WHERE ID = :ID OR I_INT = :ID -- :ALSO_NOPE\n");
    EXPECT_TRUE(q.HasParam("ID"));
    EXPECT_FALSE(q.HasParam("NOPE"));
    // A name the statement does not have is a mistake of the caller and raises
    // std::invalid_argument, not an EFbError; the same holds for the unknown column below.
    EXPECT_THROW(q.SetInt("NOPE", 1), std::invalid_argument);
    q.SetInt("ID", 40);  // matches through the second use of the name
    q.Execute();
    ASSERT_TRUE(q.Fetch());
    EXPECT_EQ(q.AsInt("ID"), 4);
    EXPECT_EQ(q.AsString("VC"), ":ID");
    EXPECT_EQ(q.AsString("lit"), ":X");
    EXPECT_TRUE(q.HasColumn("i_int"));
    EXPECT_FALSE(q.HasColumn("NOPE"));
    EXPECT_THROW(q.AsString("NOPE"), std::invalid_argument);
    EXPECT_FALSE(q.Fetch());

    // A value that looks like SQL stays a value.
    TFbStatement inj(tx, "SELECT COUNT(*) AS N FROM ALLTYPES WHERE VC = :V");
    inj.SetString("V", "' OR 1=1 --");
    inj.Execute();
    ASSERT_TRUE(inj.Fetch());
    EXPECT_EQ(inj.AsInt("N"), 0);
}

TEST_F(FbStatementTest, ConversionsBetweenTextAndNumbers) {
    TFbTransaction tx(*db.conn);
    tx.Start();
    TFbStatement ins(tx, "INSERT INTO ALLTYPES (ID, I_INT, VC, D) VALUES (:ID, :I, :VC, :D)");
    // Values need not have the type of their column: text goes into INTEGER and DATE, blanks
    // around a number are accepted, and a number goes into VARCHAR as its digits.
    ins.SetString("ID", "5");
    ins.SetString("I", " 42 ");
    ins.SetInt("VC", 17);
    ins.SetString("D", "2025-03-31");
    ins.Execute();
    // DT is text, not a date, so AsDate has to parse it, whereas D is a real DATE. BAD supplies
    // text that is neither a number nor a date.
    TFbStatement q(tx,
                   "SELECT I_INT, VC, D, CAST('2020/01/02' AS VARCHAR(10)) AS DT, 'x' AS BAD FROM ALLTYPES");
    q.Execute();
    ASSERT_TRUE(q.Fetch());
    EXPECT_EQ(q.AsString("I_INT"), "42");
    EXPECT_EQ(q.AsInt("VC"), 17);
    EXPECT_EQ(q.AsCurrency("VC"), TCurrency::FromYen(17));
    EXPECT_EQ(q.AsDate("D"), TDate::FromYmd(2025, 3, 31));
    EXPECT_EQ(q.AsDate("DT"), TDate::FromYmd(2020, 1, 2));
    // Unlike a NULL, which reads as zero, text that cannot be converted throws, so bad data is not
    // mistaken for 0 or an empty date.
    EXPECT_THROW(q.AsInt("BAD"), std::runtime_error);
    EXPECT_THROW(q.AsDate("BAD"), std::runtime_error);

    TFbStatement badValue(tx, "INSERT INTO ALLTYPES (ID) VALUES (:ID)");
    // Setting the value raises nothing; the text is refused when the statement runs, which is why
    // Execute alone stands inside the try block.
    badValue.SetString("ID", "abc");
    try {
        badValue.Execute();
        FAIL() << "text that is no number was accepted";
    } catch (const EFbError& e) {
        EXPECT_NE(e.EngineCode(), 0);
    }
}

TEST_F(FbStatementTest, ProcedureFromScriptGivesRows) {
    // The procedure bodies contain semicolons, so the script switches its terminator to ^ and
    // back; otherwise each body would be cut at its first semicolon.
    db.conn->ExecuteScript(
        "SET TERM ^ ;\n"
        "CREATE PROCEDURE TWICE_ROWS (N INTEGER) RETURNS (I INTEGER, TXT VARCHAR(10)) AS\n"
        "BEGIN\n"
        "  I = 0;\n"
        "  WHILE (I < N) DO BEGIN I = I + 1; TXT = '①' || I; SUSPEND; END\n"
        "END^\n"
        "CREATE PROCEDURE ADD_ONE (N INTEGER) RETURNS (R INTEGER) AS BEGIN R = N + 1; END^\n"
        "SET TERM ; ^\n");
    TFbTransaction tx(*db.conn);
    tx.Start();
    // Each SUSPEND hands out one row, so N = 3 gives three. The circled digit also takes text from
    // a script literal through the procedure and back.
    TFbStatement q(tx, "SELECT I, TXT FROM TWICE_ROWS(:N)");
    q.SetInt("N", 3);
    q.Execute();
    std::vector<std::string> got;
    while (q.Fetch()) got.push_back(std::to_string(q.AsInt("I")) + q.AsString("TXT"));
    EXPECT_EQ(got, (std::vector<std::string>{"1①1", "2①2", "3①3"}));

    // ADD_ONE has no SUSPEND and is run with EXECUTE PROCEDURE, yet its output is read like a
    // query result: one Fetch gives the row and the next gives false.
    TFbStatement p(tx, "EXECUTE PROCEDURE ADD_ONE :N");
    p.SetInt("N", 41);
    p.Execute();
    ASSERT_TRUE(p.Fetch());
    EXPECT_EQ(p.AsInt("R"), 42);
    EXPECT_FALSE(p.Fetch());
}

TEST_F(FbStatementTest, BadSqlRaisesEngineCodes) {
    TFbTransaction tx(*db.conn);
    tx.Start();
    struct Case {
        const char* sql;
        int sqlCode;
        const char* text;
    } cases[] = {
        {"SELECT NOPE FROM ALLTYPES", -206, "NOPE"},
        {"SELECT * FROM NO_SUCH_TABLE", -204, "NO_SUCH_TABLE"},
        {"SELEKT 1 FROM RDB$DATABASE", -104, "SELEKT"},
    };
    for (const Case& c : cases) {
        // The constructor stands outside the try block, so building a statement on bad SQL must
        // not throw; the engine's refusal is expected from Execute.
        TFbStatement q(tx, c.sql);
        try {
            q.Execute();
            ADD_FAILURE() << c.sql;
        } catch (const EFbError& e) {
            // The three mistakes share one engine code, so the SQL code and the message text are
            // what tell an unknown column, an unknown table and a syntax error apart.
            EXPECT_EQ(e.EngineCode(), fbcode::kDsqlError) << c.sql;
            EXPECT_EQ(e.SqlCode(), c.sqlCode) << c.sql;
            EXPECT_NE(e.EngineMessage().find(c.text), std::string::npos) << e.EngineMessage();
            EXPECT_EQ(std::string(e.what()), e.EngineMessage());
        }
    }
    TFbStatement dup(tx, "INSERT INTO ALLTYPES (ID) VALUES (1)");
    dup.Execute();
    try {
        // The second run fails although nothing has been committed, because the key check also
        // sees the row this same transaction has just inserted.
        dup.Execute();
        FAIL() << "duplicate key accepted";
    } catch (const EFbError& e) {
        EXPECT_EQ(e.EngineCode(), 335544665);  // unique key violation
        EXPECT_EQ(e.SqlCode(), -803);
    }
}

TEST_F(FbStatementTest, ColumnExists) {
    TFbTransaction tx(*db.conn);
    tx.Start();
    EXPECT_TRUE(ColumnExists(tx, "ALLTYPES", "AMT"));
    EXPECT_TRUE(ColumnExists(tx, "alltypes", "amt"));
    EXPECT_FALSE(ColumnExists(tx, "ALLTYPES", "AMT3"));
    // A missing table gives false just like a missing column, so a caller need not check for the
    // table first.
    EXPECT_FALSE(ColumnExists(tx, "NO_TABLE", "AMT"));
    // Pasted into SQL text, this name would close the quote and add a condition that is true for
    // each row. Handled as a value, it is just a column name that does not exist.
    EXPECT_FALSE(ColumnExists(tx, "ALLTYPES", "AMT' OR 'A'='A"));
}

// A refused text is named in the error, so a log shows which statement failed; values are bound
// parameters and never part of it.
TEST_F(FbStatementTest, RefusedTextTravelsWithTheError) {
    TFbTransaction tx(*db.conn);
    struct Case {
        const char* what;
        bool started;
        bool describeFirst;
    } cases[] = {{"at Execute", true, false}, {"describing before a transaction", false, true}};
    for (const Case& c : cases) {
        if (c.started && !tx.Active()) tx.Start();
        // NOPE makes the engine refuse the text. The Japanese literal checks that Sql() returns
        // the text as it was passed in, not in the code page the engine receives.
        const std::string sql = "SELECT NOPE, '資産' AS T FROM ALLTYPES WHERE ID = :ID";
        TFbStatement q(tx, sql);
        // The value can be set although the engine will refuse the statement, so parameter names
        // are known without a successful prepare.
        q.SetString("ID", "secret-value");
        try {
            // Asking for a column needs the column list from the engine, so HasColumn can raise
            // the same error as Execute, with the same text attached.
            if (c.describeFirst)
                (void)q.HasColumn("T");
            else
                q.Execute();
            ADD_FAILURE() << c.what;
        } catch (const EFbError& e) {
            EXPECT_EQ(e.Sql(), sql) << c.what;
            EXPECT_EQ(e.Sql().find("secret-value"), std::string::npos) << c.what;
            EXPECT_EQ(e.EngineCode(), fbcode::kDsqlError) << c.what;
            EXPECT_EQ(std::string(e.what()), e.EngineMessage()) << c.what;
        }
    }
    // An error of a prepared statement's run is the engine's alone, as before.
    TFbStatement dup(tx, "INSERT INTO ALLTYPES (ID) VALUES (:ID)");
    dup.SetInt("ID", 9);
    dup.Execute();
    try {
        // ID is not set again: the value 9 is still bound from the first run, which is what makes
        // this a duplicate.
        dup.Execute();
        FAIL() << "duplicate key accepted";
    } catch (const EFbError& e) {
        EXPECT_EQ(e.SqlCode(), -803);
    }
}

TEST_F(FbStatementTest, ColumnsAreFoundByNameInAnyCase) {
    TFbTransaction tx(*db.conn);
    tx.Start();
    TFbStatement ins(tx, "INSERT INTO ALLTYPES (ID, VC, I_INT) VALUES (1, 'v', 7)");
    ins.Execute();
    // A name given twice reads its first column, as the statement lists them.
    TFbStatement q(tx,
                   "SELECT ID, VC AS Label, I_INT, I_INT + 1 AS I_INT, \"MixedCase\" FROM ALLTYPES, "
                   "(SELECT 'm' AS \"MixedCase\" FROM RDB$DATABASE)");
    // The column list is available before Execute. Names come out in upper case, even the quoted
    // MixedCase, and a repeated name is listed twice.
    EXPECT_EQ(q.ColumnNames(), (std::vector<std::string>{"ID", "LABEL", "I_INT", "I_INT", "MIXEDCASE"}));
    q.Execute();
    ASSERT_TRUE(q.Fetch());
    struct Case {
        const char* name;
        const char* value;
    } cases[] = {{"ID", "1"},    {"id", "1"},    {"Id", "1"},        {"LABEL", "v"},    {"label", "v"},
                 {"i_int", "7"}, {"I_INT", "7"}, {"mixedcase", "m"}, {"MIXEDCASE", "m"}};
    // Both spellings of I_INT must give 7, the first column of that name, and not 8 from the
    // expression I_INT + 1 that follows it.
    for (const Case& c : cases) {
        EXPECT_TRUE(q.HasColumn(c.name)) << c.name;
        EXPECT_EQ(q.AsString(c.name), c.value) << c.name;
    }
    // These are near misses: VC is hidden by its alias Label, I_IN and I_INTX are one letter too
    // short or too long, and "ID " has a trailing blank. A lookup by prefix or with trimming would
    // wrongly find some of them.
    for (const char* missing : {"VC", "NOPE", "", "I_IN", "I_INTX", "ID "}) {
        EXPECT_FALSE(q.HasColumn(missing)) << missing;
        try {
            (void)q.AsString(missing);
            ADD_FAILURE() << missing;
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(missing), std::string::npos) << e.what();
        }
        EXPECT_THROW((void)q.IsNull(missing), std::invalid_argument) << missing;
        EXPECT_THROW((void)q.AsInt(missing), std::invalid_argument) << missing;
    }
    // Before it runs, a statement has no row to read from.
    TFbStatement notRun(tx, "SELECT ID FROM ALLTYPES");
    EXPECT_THROW((void)notRun.AsInt("ID"), std::logic_error);
}

// A copied row reads as the statement read it, on another thread too, while the statement has gone on
// to the rows after it; a row never copied into has no values.
TEST_F(FbStatementTest, CopiedRowReadsAsTheStatementDidWhileItFetchesOn) {
    {
        TFbTransaction tx(*db.conn);
        tx.Start();
        TFbStatement ins(
            tx,
            "INSERT INTO ALLTYPES (ID, I_INT, AMT, AMT2, D, VC, CH) VALUES (:ID, :I, :A, :A2, :D, :VC, :CH)");
        for (int id = 1; id <= 300; ++id) {
            ins.SetInt("ID", id);
            ins.SetInt("I", id * 7);
            ins.SetCurrency("A", TCurrency::Parse(std::to_string(id) + ".1234"));
            ins.SetCurrency("A2", TCurrency::Parse(std::to_string(id) + ".5"));
            // The day runs from 1 to 28, so each date is valid in January: ID 28 gives day 1 and
            // ID 27 gives day 28.
            ins.SetDate("D", TDate::FromYmd(2024, 1, 1 + id % 28));
            ins.SetString("VC", "資産" + std::to_string(id));
            if (id % 3 == 0)
                ins.SetNull("CH");
            else
                ins.SetString("CH", "ab");
            ins.Execute();
        }
        tx.Commit();
    }
    TFbTransaction tx(*db.conn);
    tx.Start();
    TFbStatement q(tx, "SELECT * FROM ALLTYPES ORDER BY ID");
    // Columns are looked up by name once, before the run. The resulting TFbColumn values then
    // serve both the statement and the copied rows, so the loop needs no search by name.
    const TFbColumn id = q.Column("ID"), i = q.Column("I_INT"), amt = q.Column("AMT"),
                    amt2 = q.Column("AMT2"), d = q.Column("D"), vc = q.Column("VC"), ch = q.Column("CH");
    TFbRow never;
    EXPECT_THROW(never.Int(id), std::logic_error);

    struct TSeen {
        std::int32_t id, i;
        TCurrency amt;
        double amt2;
        TDate d;
        std::string vc;
        bool chNull;
    };
    std::vector<TSeen> byStatement;
    std::vector<TFbRow> rows;
    q.Execute();
    while (q.Fetch()) {
        // AsTextBytes gives the text still encoded, and the std::string keeps a copy of its own,
        // so this record does not depend on what the next Fetch does to the current row.
        byStatement.push_back({q.AsInt(id), q.AsInt(i), q.AsCurrency(amt), q.AsDouble(amt2), q.AsDate(d),
                               std::string(q.AsTextBytes(vc)), q.IsNull(ch)});
        // The vector grows while it already holds filled rows, so a TFbRow must keep its values
        // when it is moved or copied to new storage.
        rows.emplace_back();
        q.CopyRow(rows.back());
    }
    ASSERT_EQ(rows.size(), 300u);
    std::vector<TSeen> byRow;
    // The rows are first read here, after the loop has fetched past all of them. A row that merely
    // pointed at the statement's current data would not give back its own values now.
    std::thread reader([&] {
        for (const TFbRow& r : rows)
            byRow.push_back({r.Int(id), r.Int(i), r.Currency(amt), r.Double(amt2), r.Date(d),
                             std::string(r.TextBytes(vc)), r.IsNull(ch)});
    });
    // The thread fills byRow through a reference and there is no lock, so it must be joined before
    // byRow is used again.
    reader.join();
    ASSERT_EQ(byRow.size(), byStatement.size());
    for (std::size_t k = 0; k < byRow.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(byRow[k].id, byStatement[k].id);
        EXPECT_EQ(byRow[k].i, byStatement[k].i);
        EXPECT_EQ(byRow[k].amt, byStatement[k].amt);
        EXPECT_EQ(byRow[k].amt2, byStatement[k].amt2);
        EXPECT_EQ(byRow[k].d, byStatement[k].d);
        EXPECT_EQ(byRow[k].vc, byStatement[k].vc);
        EXPECT_EQ(byRow[k].chNull, byStatement[k].chNull);
    }
    // The loop above only shows that both ways of reading agree. These fixed values also catch an
    // error common to both: index 299 is ID 300, and index 2 is ID 3, the first one stored with a
    // NULL CH.
    EXPECT_EQ(byRow[0].id, 1);
    EXPECT_EQ(cp932::Decode(byRow[299].vc), "資産300");
    EXPECT_TRUE(byRow[2].chNull);
    EXPECT_THROW(q.CopyRow(rows[0]), std::logic_error);  // past the last row
}
