/*
 * Checks typed settings kept in two Firebird tables, ACCREG in a data set database and SYSREG in
 * the system database, plus large objects in ACCREG_BLOB_BINARY. The fixture builds a temporary
 * installation and hands the store calls a transaction that is not started unless a test starts
 * it. Results are then read back through a separate connection, which sees committed rows only, so
 * finding a row also proves that the store committed. The two stores differ on purpose in the
 * checks: data set errors reach the caller as exceptions, while the system store shows a message
 * and returns false.
 */
#include "db/SettingsStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "Databases.h"
#include "Installation.h"
#include "ScriptedUI.h"
#include "TestEnv.h"
#include "app/SystemDef.h"
#include "db/fb/FbConnection.h"
#include "db/fb/FbError.h"
#include "db/fb/FbStatement.h"
#include "db/fb/FbTransaction.h"
#include "util/Cp932.h"

namespace fs = std::filesystem;

namespace {

// Two levels of absence meet here: an empty optional around the whole struct means that there is
// no row, while an empty text inside it means that the row exists with a NULL value.
struct StoredRow {
    std::string type;
    std::optional<std::string> text;  // nullopt: NULL
};

// A row as another connection sees it: only committed data.
std::optional<StoredRow> ReadRow(const std::string& dbPath, const std::string& sql,
                                 const std::vector<std::pair<std::string, std::string>>& textParams,
                                 std::optional<std::int32_t> key = std::nullopt) {
    // A new attachment for each call keeps the check independent of the transaction under test.
    // Reading through that transaction would also find rows it has not committed.
    auto conn = AttachDatabase(dbPath);
    TFbTransaction tx(*conn);
    tx.Start();
    std::optional<StoredRow> row;
    {
        // The block ends the life of the statement before the commit below.
        TFbStatement q(tx, sql);
        for (const auto& [n, v] : textParams) q.SetString(n, v);
        // The key is bound under the fixed name OPCODE, so the SQL has to contain :OPCODE when a
        // key is passed.
        if (key) q.SetInt("OPCODE", *key);
        q.Execute();
        if (q.Fetch()) {
            // Callers must alias their columns to T and X. NULL and empty text stay apart, because
            // several tests depend on the difference.
            row = StoredRow{q.AsString("T"), q.IsNull("X") ? std::nullopt : std::optional(q.AsString("X"))};
        }
    }
    tx.Commit();
    return row;
}

// Gives each test a new installation with one data set and one connection and transaction for each
// of the two databases.
class SettingsStoreTest : public testing::Test {
  protected:
    void SetUp() override {
        fixture::TInstallationOptions o;
        // One entry with default options is enough; it makes DataSets[0] available below.
        o.DataSets.push_back({});
        inst_ = fixture::BuildInstallation(dir_.str(), o);
        dataFile_ = inst_.DataSets[0].DataFile;
        dat_ = AttachDatabase(dataFile_);
        // The transaction is only constructed, not started. A store call that finds it inactive
        // runs and ends a transaction of its own, which the tests confirm through Active().
        datTx_ = std::make_unique<TFbTransaction>(*dat_);
        sys_ = AttachDatabase(inst_.SystemDatabase);
        sysTx_ = std::make_unique<TFbTransaction>(*sys_);
        // SystemDef() is shared state outside the fixture, so both folders are pointed into the
        // temporary directory before any test body runs.
        SystemDef().LogDir = dir_ / "log";
        fs::create_directories(SystemDef().LogDir);
        SystemDef().WinTempDir = dir_ / "wintemp";
        fs::create_directories(SystemDef().WinTempDir);
    }
    // The transactions refer to the connections they were built on, so they are released first.
    // Both connections are closed before the members, and with them the temporary directory, are
    // destroyed.
    void TearDown() override {
        datTx_.reset();
        sysTx_.reset();
        dat_.reset();
        sys_.reset();
    }

    std::optional<StoredRow> AccRegRow(const std::string& group, const std::string& name) {
        return ReadRow(dataFile_, "SELECT ATYPE AS T, ATEXT AS X FROM ACCREG WHERE AGROUP=:G AND ACODE=:C",
                       {{"G", group}, {"C", name}});
    }
    // A SYSREG row is found by its numeric key together with its name, where ACCREG uses a group
    // text and a name.
    std::optional<StoredRow> SysRegRow(std::int32_t key, const std::string& name) {
        return ReadRow(inst_.SystemDatabase,
                       "SELECT STYPE AS T, STEXT AS X FROM SYSREG WHERE OPCODE=:OPCODE AND SCODE=:C",
                       {{"C", name}}, key);
    }
    // Here text only tells NULL from a value: it is an empty string for whatever content is
    // stored. The content itself goes to bytes, which stays as it was when no row is found.
    std::optional<StoredRow> BlobRow(const std::string& group, const std::string& name,
                                     std::string* bytes = nullptr) {
        auto conn = AttachDatabase(dataFile_);
        TFbTransaction tx(*conn);
        tx.Start();
        std::optional<StoredRow> row;
        {
            TFbStatement q(tx, "SELECT FTYPE,FVALUE FROM ACCREG_BLOB_BINARY WHERE FGROUP=:G AND FKEY=:K");
            q.SetString("G", group);
            q.SetString("K", name);
            q.Execute();
            if (q.Fetch()) {
                row = StoredRow{q.AsString("FTYPE"),
                                q.IsNull("FVALUE") ? std::nullopt : std::optional<std::string>("")};
                if (bytes) *bytes = q.AsBlobBytes("FVALUE");
            }
        }
        tx.Commit();
        return row;
    }

    // Declared first and so destroyed last, after the members that use files inside it.
    ScopedTempDir dir_;
    fixture::TInstallation inst_;
    std::string dataFile_;
    std::unique_ptr<TFbConnection> dat_, sys_;
    std::unique_ptr<TFbTransaction> datTx_, sysTx_;
};

// Pairs a value with the exact text expected in the database column, so that both the writing and
// the reading direction are pinned down.
struct TypedCase {
    const char* type;
    TRegValue value;
    const char* stored;
    bool sysReg;  // the system store knows the type too
};

// Boundary values for each type. Currency is given in ten-thousandths: raw -12345678 is stored as
// -1234.5678, and raw 922337203685477580 as 92233720368547.758 with the final zero dropped. The
// time of day is in milliseconds, so 23:59:58 is 86398 * 1000. The smallest integer is written as
// a subtraction because 2147483648 does not fit a 32-bit int literal.
const std::vector<TypedCase>& TypedCases() {
    static const std::vector<TypedCase> cases = {
        {regtype::kText, std::string("㈱ゾルメク①　ﾃｽﾄ ～"), "㈱ゾルメク①　ﾃｽﾄ ～", true},
        {regtype::kText, std::string("  padded  "), "  padded  ", true},
        {regtype::kBool, true, "TRUE", true},
        {regtype::kBool, false, "FALSE", true},
        {regtype::kDate, TDate::FromYmd(2024, 2, 29), "2024/02/29", true},
        {regtype::kInt, std::int32_t{-2147483647 - 1}, "-2147483648", true},
        {regtype::kInt, std::int32_t{2147483647}, "2147483647", true},
        {regtype::kCurrency, TCurrency::FromRaw(-12345678), "-1234.5678", true},
        {regtype::kCurrency, TCurrency::FromRaw(922337203685477580LL), "92233720368547.758", true},
        {regtype::kFloat, 0.1, "0.1", false},
        {regtype::kFloat, -1.7976931348623157e308, "-1.7976931348623157e+308", false},
        {regtype::kDateTime, TRegDateTime{TDate::FromYmd(2023, 12, 31), (23 * 3600 + 59 * 60 + 58) * 1000},
         "2023/12/31 23:59:58", false},
    };
    return cases;
}

TEST_F(SettingsStoreTest, EveryTypeRoundTripsThroughTheDataSetStore) {
    int n = 0;
    for (const auto& c : TypedCases()) {
        SCOPED_TRACE(std::string(c.type) + " " + c.stored);
        // Each case needs a name of its own. A second write to the same entry would keep the type
        // name of the first and fail the type check.
        const std::string name = "値" + std::to_string(++n);
        AccRegPut(*datTx_, "テスト", name, c.type, c.value);
        // The call started its own transaction and ended it; the row found through the other
        // connection shows that it ended with a commit.
        EXPECT_FALSE(datTx_->Active());
        const auto row = AccRegRow("テスト", name);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->type, c.type);
        EXPECT_EQ(row->text, std::optional<std::string>(c.stored));
        // Starts with a text that no case expects, so a read that left the variable alone would
        // fail.
        TRegValue back = std::string("unset");
        AccRegGet(*datTx_, "テスト", name, c.type, back, "never used");
        EXPECT_EQ(back, c.value);
    }
}

// Runs the same cases against SYSREG. Text, boolean, date, integer and currency come back as
// written; floating point and date with time are the two types it does not handle.
TEST_F(SettingsStoreTest, TheSystemStoreKnowsFiveTypes) {
    const std::int32_t key = 100099;
    int n = 0;
    for (const auto& c : TypedCases()) {
        SCOPED_TRACE(std::string(c.type) + " " + c.stored);
        const std::string name = "値" + std::to_string(++n);
        // Even an unhandled type counts as a successful write: the row is made with its type name
        // but a NULL text.
        ASSERT_TRUE(funcPutSysReg(*sysTx_, name, c.type, key, c.value));
        EXPECT_FALSE(sysTx_->Active());
        const auto row = SysRegRow(key, name);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->type, c.type);
        TRegValue back;
        // Reading such a type also returns true. The failure shows only in the value, which
        // becomes the error text, so callers cannot rely on the return value alone.
        ASSERT_TRUE(funcGetSysReg(*sysTx_, name, c.type, back, key, "unused"));
        if (c.sysReg) {
            EXPECT_EQ(row->text, std::optional<std::string>(c.stored));
            EXPECT_EQ(back, c.value);
        } else {
            EXPECT_EQ(row->text, std::nullopt);
            EXPECT_EQ(back, TRegValue(std::string(kRegDataTypeError)));
        }
    }
}

// A read has a side effect: when the entry is missing, it inserts a row with the default and
// returns that default converted to the requested type.
TEST_F(SettingsStoreTest, MissingEntryIsCreatedWithTheDefaultAndReadOnce) {
    TRegValue v;
    AccRegGet(*datTx_, "基本設定", "合算データ数", regtype::kInt, v, "0");
    EXPECT_EQ(v, TRegValue(std::int32_t{0}));
    auto row = AccRegRow("基本設定", "合算データ数");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->type, "整数");
    EXPECT_EQ(row->text, std::optional<std::string>("0"));
    // The second read finds the row: its default plays no part and nothing is written.
    AccRegGet(*datTx_, "基本設定", "合算データ数", regtype::kInt, v, "7");
    // Were the default 7 used again, either this value or the stored text checked next would
    // change from 0.
    EXPECT_EQ(v, TRegValue(std::int32_t{0}));
    EXPECT_EQ(AccRegRow("基本設定", "合算データ数")->text, std::optional<std::string>("0"));

    const std::int32_t groupKey = SysRegGroupKey(10000);
    // The key is the group number followed by 9999: 10000 * 10000 + 9999 = 100009999.
    EXPECT_EQ(groupKey, 100009999);
    ASSERT_TRUE(funcGetSysReg(*sysTx_, "データ破損チェック区", regtype::kInt, v, groupKey, "1"));
    EXPECT_EQ(v, TRegValue(std::int32_t{1}));
    row = SysRegRow(groupKey, "データ破損チェック区");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->type, "整数");
    EXPECT_EQ(row->text, std::optional<std::string>("1"));

    // Date defaults: "0" is no date, the entry is made all the same.
    AccRegGet(*datTx_, "基本設定", "印刷用期間（期首）", regtype::kDate, v, "0");
    EXPECT_EQ(v, TRegValue(TDate()));
    // The default text is stored as passed. Writing an empty date through AccRegPut stores an
    // empty text instead, yet both read back as the empty date.
    EXPECT_EQ(AccRegRow("基本設定", "印刷用期間（期首）")->text, std::optional<std::string>("0"));
}

// The overloads without a key take it from SystemDef().OpCode at the time of the call.
TEST_F(SettingsStoreTest, OperatorFormsUseTheLoggedOnOperator) {
    // SetUp does not set the operator, so a test that uses these overloads has to do it.
    SystemDef().OpCode = 100042;
    TRegValue v;
    ASSERT_TRUE(funcPutSysReg(*sysTx_, "摘要＿辞書開く区分", regtype::kInt, std::int32_t{1}));
    ASSERT_TRUE(funcGetSysReg(*sysTx_, "摘要＿辞書開く区分", regtype::kInt, v, "0"));
    EXPECT_EQ(v, TRegValue(std::int32_t{1}));
    EXPECT_TRUE(SysRegRow(100042, "摘要＿辞書開く区分"));
    // The neighbouring key has no row, which shows that the entry belongs to operator 100042
    // alone.
    EXPECT_FALSE(SysRegRow(100043, "摘要＿辞書開く区分"));
}

// The column keeps the empty text; the single space appears only on reading. This holds for both
// stores and also when the empty text comes from the default of a missing entry.
TEST_F(SettingsStoreTest, EmptyTextReadsAsOneSpace) {
    TRegValue v;
    AccRegPut(*datTx_, "G", "空", regtype::kText, std::string());
    EXPECT_EQ(AccRegRow("G", "空")->text, std::optional<std::string>(""));
    // The row exists by now, so a result of x would mean that the empty text was mistaken for a
    // missing entry.
    AccRegGet(*datTx_, "G", "空", regtype::kText, v, "x");
    EXPECT_EQ(v, TRegValue(std::string(" ")));
    AccRegGet(*datTx_, "G", "既定も空", regtype::kText, v, "");
    EXPECT_EQ(v, TRegValue(std::string(" ")));
    ASSERT_TRUE(funcGetSysReg(*sysTx_, "空", regtype::kText, v, 1, ""));
    EXPECT_EQ(v, TRegValue(std::string(" ")));
}

TEST_F(SettingsStoreTest, LowerCaseTrueIsTrueOnlyInTheDataSetStore) {
    // Written as text, because a boolean write would store TRUE in capitals and hide the
    // difference between the stores.
    AccRegPut(*datTx_, "G", "論理", regtype::kText, std::string("true"));
    ASSERT_TRUE(funcPutSysReg(*sysTx_, "論理", regtype::kText, 1, std::string("true")));
    TRegValue v;
    AccRegGet(*datTx_, "G", "論理", regtype::kBool, v, "FALSE");
    EXPECT_EQ(v, TRegValue(true));
    // The system store accepts the row and reports success, but lower case does not count as true
    // there.
    ASSERT_TRUE(funcGetSysReg(*sysTx_, "論理", regtype::kBool, v, 1, "FALSE"));
    EXPECT_EQ(v, TRegValue(false));
}

TEST_F(SettingsStoreTest, ZeroDateIsStoredEmptyAndReadsBackAsZero) {
    AccRegPut(*datTx_, "G", "日付", regtype::kDate, TDate());
    EXPECT_EQ(AccRegRow("G", "日付")->text, std::optional<std::string>(""));
    // A real date beforehand, so that a read that left the variable untouched would be noticed.
    TRegValue v = TDate::FromYmd(2000, 1, 1);
    AccRegGet(*datTx_, "G", "日付", regtype::kDate, v, "");
    EXPECT_EQ(v, TRegValue(TDate()));
}

// A write to an existing entry updates the text only. The type column can therefore disagree with
// the text, as in an integer row that holds TRUE, and readers have to name the type they want.
TEST_F(SettingsStoreTest, RewritingWithAnotherTypeKeepsTheFirstTypeName) {
    AccRegPut(*datTx_, "G", "N", regtype::kInt, std::int32_t{5});
    AccRegPut(*datTx_, "G", "N", regtype::kBool, true);
    auto row = AccRegRow("G", "N");
    EXPECT_EQ(row->type, "整数");
    EXPECT_EQ(row->text, std::optional<std::string>("TRUE"));

    ASSERT_TRUE(funcPutSysReg(*sysTx_, "N", regtype::kInt, 7, std::int32_t{5}));
    ASSERT_TRUE(funcPutSysReg(*sysTx_, "N", regtype::kText, 7, std::string("abc")));
    row = SysRegRow(7, "N");
    EXPECT_EQ(row->type, "整数");
    EXPECT_EQ(row->text, std::optional<std::string>("abc"));
}

// An unknown type name raises no error on either path. The write makes a row with that name and a
// NULL text, and the value passed in is lost.
TEST_F(SettingsStoreTest, UnknownTypeReadsAsAnErrorTextAndStoresNoValue) {
    TRegValue v;
    AccRegPut(*datTx_, "G", "謎", "謎型", std::string("value"));
    const auto row = AccRegRow("G", "謎");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->type, "謎型");
    EXPECT_EQ(row->text, std::nullopt);
    AccRegGet(*datTx_, "G", "謎", "謎型", v, "x");
    EXPECT_EQ(v, TRegValue(std::string("Data Type Error")));
    // A read under a type the stored row does not have: the reader's type decides.
    AccRegPut(*datTx_, "G", "数", regtype::kInt, std::int32_t{12});
    AccRegGet(*datTx_, "G", "数", "BOGUS", v, "x");
    EXPECT_EQ(v, TRegValue(std::string("Data Type Error")));
    // Going the other way works too: the digits of the integer row are handed over as plain text.
    AccRegGet(*datTx_, "G", "数", regtype::kText, v, "x");
    EXPECT_EQ(v, TRegValue(std::string("12")));
}

TEST_F(SettingsStoreTest, DeleteRemovesOnlyTheNamedEntry) {
    AccRegPut(*datTx_, "G", "A", regtype::kInt, std::int32_t{1});
    AccRegPut(*datTx_, "G", "B", regtype::kInt, std::int32_t{2});
    AccRegDelete(*datTx_, "G", "A");
    EXPECT_FALSE(AccRegRow("G", "A"));
    EXPECT_TRUE(AccRegRow("G", "B"));
    AccRegDelete(*datTx_, "G", "A");  // deleting a missing entry is no error
    TRegValue v;
    // A read after the delete counts as a read of a missing entry, so the new default 9 appears
    // and not the deleted 1.
    AccRegGet(*datTx_, "G", "A", regtype::kInt, v, "9");
    EXPECT_EQ(v, TRegValue(std::int32_t{9}));
}

// When the transaction is already active, the stores work inside it and neither commit nor roll
// back.
TEST_F(SettingsStoreTest, CallersTransactionIsLeftToTheCaller) {
    datTx_->Start();
    AccRegPut(*datTx_, "G", "未確定", regtype::kInt, std::int32_t{3});
    TRegValue v;
    // The default is inserted inside the caller's transaction as well, so the rollback below takes
    // this row away along with the one that was put.
    AccRegGet(*datTx_, "G", "既定", regtype::kInt, v, "4");
    EXPECT_TRUE(datTx_->Active());
    EXPECT_FALSE(AccRegRow("G", "未確定"));  // not committed yet
    datTx_->Rollback();
    EXPECT_FALSE(AccRegRow("G", "未確定"));
    EXPECT_FALSE(AccRegRow("G", "既定"));

    sysTx_->Start();
    ASSERT_TRUE(funcPutSysReg(*sysTx_, "未確定", regtype::kInt, 1, std::int32_t{3}));
    EXPECT_TRUE(sysTx_->Active());
    sysTx_->Rollback();
    EXPECT_FALSE(SysRegRow(1, "未確定"));
}

TEST_F(SettingsStoreTest, DataSetStoreErrorsPassToTheCallerAfterItsRollback) {
    // The constraint makes the engine refuse one particular text, which gives a repeatable
    // database error. NULL and other texts still pass.
    dat_->ExecuteScript(
        "ALTER TABLE ACCREG ADD CONSTRAINT CK_ACCREG_TEST CHECK (ATEXT IS NULL OR ATEXT <> 'boom')");
    ScriptedUI ui;
    EXPECT_THROW(AccRegPut(*datTx_, "G", "N", regtype::kText, std::string("boom")), EFbError);
    EXPECT_FALSE(datTx_->Active());
    // The marker value 77 proves that a failed read leaves the caller's variable alone.
    TRegValue v = std::int32_t{77};
    // The entry is missing, so this read tries to insert its default, and that insert is what the
    // constraint rejects.
    EXPECT_THROW(AccRegGet(*datTx_, "G", "N2", regtype::kText, v, "boom"), EFbError);
    EXPECT_EQ(v, TRegValue(std::int32_t{77}));
    EXPECT_FALSE(datTx_->Active());
    EXPECT_FALSE(AccRegRow("G", "N2"));
    // The value does not match the type name: a text passed as an integer is refused, even though
    // 12 would parse.
    EXPECT_THROW(AccRegPut(*datTx_, "G", "N", regtype::kInt, std::string("12")), std::invalid_argument);
    EXPECT_TRUE(ui.messages.empty());  // the data-set store shows nothing itself

    // The caller's transaction stays active for the caller to decide.
    datTx_->Start();
    EXPECT_THROW(AccRegPut(*datTx_, "G", "N", regtype::kText, std::string("boom")), EFbError);
    EXPECT_TRUE(datTx_->Active());
    datTx_->Rollback();
}

// The system store catches its errors, shows one message for each and returns false. A transaction
// it started itself is ended first.
TEST_F(SettingsStoreTest, SystemStoreReportsItsOwnErrors) {
    sys_->ExecuteScript(
        "ALTER TABLE SYSREG ADD CONSTRAINT CK_SYSREG_TEST CHECK (STEXT IS NULL OR STEXT <> 'boom')");
    ScriptedUI ui;
    ASSERT_FALSE(funcPutSysReg(*sysTx_, "N", regtype::kText, 1, std::string("boom")));
    EXPECT_FALSE(sysTx_->Active());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].kind, TMsgKind::Error);
    // Finding the text at position 0 makes this a test for the beginning only; what follows the
    // error code is left open.
    EXPECT_EQ(ui.messages[0].text.rfind(
                  "システム共通変数の保存に失敗しました。\r\r[詳細情報]\rIBXエラーコード:", 0),
              0u)
        << ui.messages[0].text;
    // The engine error is also logged, in the folder that SetUp assigned to LogDir.
    EXPECT_TRUE(fs::exists(SystemDef().LogDir + "/ErrFbAccess.log"));

    TRegValue v = std::int32_t{77};
    ASSERT_FALSE(funcGetSysReg(*sysTx_, "N", regtype::kText, v, 1, "boom"));
    EXPECT_EQ(v, TRegValue(std::int32_t{77}));  // left unset
    EXPECT_FALSE(sysTx_->Active());
    // The messages are not cleared between the calls, so the count grows by one with each failure.
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[1].text.rfind("システム共通変数の取得に失敗しました。\r", 0), 0u);

    // Not an engine error: the same message with the error text.
    ASSERT_FALSE(funcPutSysReg(*sysTx_, "N", regtype::kInt, 1, std::string("12")));
    ASSERT_EQ(ui.messages.size(), 3u);
    EXPECT_EQ(ui.messages[2].text.rfind("システム共通変数の保存に失敗しました。\r\r[詳細情報]\r", 0), 0u);
    // None of the three failed calls left a row behind, including the read that tried to store its
    // default.
    EXPECT_FALSE(SysRegRow(1, "N"));
}

// Needs no database, since the conversion works on the text alone. Text that cannot be read gives
// the zero value of its type instead of an exception.
TEST(SettingsStoreText, UnreadableTextsReadAsZero) {
    struct Case {
        const char* type;
        const char* text;
        TRegValue expected;
    };
    // Leading blanks and a plus sign are accepted for integers, but 2147483648, one above the
    // maximum, gives 0 and is not clamped. Currency 12.5 becomes raw 125000. Dates need slashes
    // and a day that exists, so 2024/2/30 is empty. The time 9:05 is 545 minutes, or 32700000
    // milliseconds, while hour 24 empties the date as well. True is matched in any letter case,
    // but a trailing blank makes it false.
    const std::vector<Case> cases = {
        {regtype::kInt, "abc", std::int32_t{0}},
        {regtype::kInt, " ", std::int32_t{0}},
        {regtype::kInt, "  42", std::int32_t{42}},
        {regtype::kInt, "+7", std::int32_t{7}},
        {regtype::kInt, "2147483648", std::int32_t{0}},
        {regtype::kInt, "1.5", std::int32_t{0}},
        {regtype::kCurrency, "1,000", TCurrency()},
        {regtype::kCurrency, " 12.5 ", TCurrency::FromRaw(125000)},
        {regtype::kFloat, "1e3", 1000.0},
        {regtype::kFloat, "nan", 0.0},
        {regtype::kFloat, "inf", 0.0},
        {regtype::kFloat, "1.5x", 0.0},
        {regtype::kDate, "2024/2/30", TDate()},
        {regtype::kDate, "2024-04-01", TDate()},
        {regtype::kDate, "2024/4/1", TDate::FromYmd(2024, 4, 1)},
        {regtype::kDate, "0", TDate()},
        {regtype::kDateTime, "2024/04/01", TRegDateTime{TDate::FromYmd(2024, 4, 1), 0}},
        {regtype::kDateTime, "2024/04/01 9:05",
         TRegDateTime{TDate::FromYmd(2024, 4, 1), (9 * 60 + 5) * 60000}},
        {regtype::kDateTime, "2024/04/01 24:00:00", TRegDateTime{}},
        {regtype::kDateTime, "garbage", TRegDateTime{}},
        {regtype::kBool, "TRUE ", false},
        {regtype::kBool, "True", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " [" + c.text + "]");
        EXPECT_EQ(RegTextToValue(TRegStore::AccReg, c.type, c.text), c.expected);
    }
    // Two-digit years fall within fifty years of today.
    const TDate d = std::get<TDate>(RegTextToValue(TRegStore::AccReg, regtype::kDate, "24/4/1"));
    // Only the last two digits are compared, because the century depends on the day the test runs.
    EXPECT_EQ(d.Year() % 100, 24);
    EXPECT_GT(d.Year(), 1900);
}

// ---- Large objects ----

std::string AllByteValues() {
    // Holds each byte value once, including zero and the line break characters, so that any text
    // conversion or early end at a zero byte would change the result.
    std::string s;
    for (int i = 0; i < 256; ++i) s += static_cast<char>(i);
    return s;
}

std::string RandomBytes(std::size_t n) {
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 rng(12345);
    std::string s(n, '\0');
    for (auto& c : s) c = static_cast<char>(rng() & 0xFF);
    return s;
}

// For picture types AccRegBlobPut takes the path of a file and stores its content, and
// AccRegBlobGet writes the content to a new file and returns that path.
TEST_F(SettingsStoreTest, PicturesRoundTripByteForByte) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The large case has 3145745 bytes, an odd number, so reading or writing in blocks of a power
    // of two ends with a partial block. The empty case must still give a row and a file.
    const std::vector<Case> cases = {
        {"全バイト", AllByteValues()}, {"空", ""}, {"大", RandomBytes(3 * 1024 * 1024 + 17)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string source = dir_ / "source.bin";
        // The same source file is overwritten for each case, so what is stored has to be the
        // content and not a reference to the path.
        WriteFileBytes(source, c.bytes);
        AccRegBlobPut(*datTx_, "ゼノワ連動", c.name, regtype::kPicture, source);
        EXPECT_FALSE(datTx_->Active());
        std::string stored;
        ASSERT_TRUE(BlobRow("ゼノワ連動", c.name, &stored));
        EXPECT_EQ(stored, c.bytes);

        std::string type, value;
        AccRegBlobGet(*datTx_, "ゼノワ連動", c.name, type, value);
        EXPECT_EQ(type, "画像");
        const fs::path file(value);
        EXPECT_EQ(file.parent_path(), fs::path(SystemDef().WinTempDir));
        // The rest of the file name is left open; only the prefix, the folder and the extension
        // are fixed.
        EXPECT_EQ(file.filename().string().rfind("accreg-", 0), 0u);
        EXPECT_EQ(file.extension(), ".bmp");
        EXPECT_EQ(ReadFileBytes(value), c.bytes);
    }
}

// The stored type decides the extension of the file, but the type handed back is the general
// picture type in all three cases.
TEST_F(SettingsStoreTest, PictureKindsGiveTheirExtensionAndTypePicture) {
    const std::string source = dir_ / "p.jpg";
    WriteFileBytes(source, "\xFF\xD8\xFF\xE0");
    struct Case {
        const char* type;
        const char* extension;
    };
    for (const Case& c : {Case{"JPG", ".jpg"}, Case{"BMP", ".bmp"}, Case{"画像", ".bmp"}}) {
        SCOPED_TRACE(c.type);
        AccRegBlobPut(*datTx_, "G", c.type, c.type, source);
        EXPECT_EQ(BlobRow("G", c.type)->type, c.type);  // stored as passed
        std::string type = "before", value = "before";
        AccRegBlobGet(*datTx_, "G", c.type, type, value);
        EXPECT_EQ(type, "画像");
        EXPECT_EQ(fs::path(value).extension(), c.extension);
        EXPECT_EQ(ReadFileBytes(value), "\xFF\xD8\xFF\xE0");
    }
}

// Six quick reads of two entries must give six different paths, so a name built from the time in
// seconds would not be enough.
TEST_F(SettingsStoreTest, ReadsWithinOneSecondGetFilesOfTheirOwn) {
    const std::string a = dir_ / "a.bin", b = dir_ / "b.bin";
    WriteFileBytes(a, "first");
    WriteFileBytes(b, "second");
    AccRegBlobPut(*datTx_, "G", "A", "画像", a);
    AccRegBlobPut(*datTx_, "G", "B", "画像", b);
    std::vector<std::string> paths;
    for (int i = 0; i < 3; ++i) {
        for (const char* key : {"A", "B"}) {
            std::string type, value;
            AccRegBlobGet(*datTx_, "G", key, type, value);
            paths.push_back(value);
        }
    }
    // The contents are checked after all the reads, so a later read that overwrote an earlier file
    // would show. Even positions come from entry A and odd ones from B.
    for (std::size_t i = 0; i < paths.size(); ++i) {
        EXPECT_EQ(ReadFileBytes(paths[i]), i % 2 == 0 ? "first" : "second") << paths[i];
        for (std::size_t j = 0; j < i; ++j) EXPECT_NE(paths[i], paths[j]);
    }
}

// An empty WinTempDir is not an error: the file goes to the folder that TMPDIR names.
TEST_F(SettingsStoreTest, PictureGoesToTheSystemTemporaryFolderWithoutTemp) {
    const std::string sysTemp = dir_ / "systemp";
    fs::create_directories(sysTemp);
    ScopedEnv tmpdir("TMPDIR", sysTemp);
    SystemDef().WinTempDir.clear();
    const std::string source = dir_ / "p.bin";
    WriteFileBytes(source, "xyz");
    AccRegBlobPut(*datTx_, "G", "P", "画像", source);
    std::string type, value;
    AccRegBlobGet(*datTx_, "G", "P", type, value);
    EXPECT_EQ(fs::path(value).parent_path(), fs::path(sysTemp));
    EXPECT_EQ(ReadFileBytes(value), "xyz");
}

// For memos the argument is the text itself, not a path. Each of the three line break styles
// becomes CR LF, and a last line without a break gets one. Empty lines survive, and an empty text
// stays empty because it has no line to end.
TEST_F(SettingsStoreTest, MemoIsStoredInCodePage932WithCrLfAfterEveryLine) {
    struct Case {
        const char* name;
        std::string text;
        std::string read;
    };
    const std::vector<Case> cases = {
        {"改行混在", "一行目\n二行目\r三行目\r\n㈱①", "一行目\r\n二行目\r\n三行目\r\n㈱①\r\n"},
        {"末尾改行", "設定=1\r\n", "設定=1\r\n"},
        {"空行", "a\n\nb", "a\r\n\r\nb\r\n"},
        {"空", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AccRegBlobPut(*datTx_, "ゼノワ連動", c.name, regtype::kMemo, c.text);
        std::string stored;
        ASSERT_TRUE(BlobRow("ゼノワ連動", c.name, &stored));
        // The stored bytes already have the unified line breaks, so that change happens on writing
        // and not on reading.
        EXPECT_EQ(stored, cp932::Encode(c.read));
        // The marker matters for the empty memo, where the read must actively set an empty value.
        std::string type, value = "before";
        AccRegBlobGet(*datTx_, "ゼノワ連動", c.name, type, value);
        EXPECT_EQ(type, "メモ");
        EXPECT_EQ(value, c.read);
    }
}

// Unlike AccRegPut, a second write to a blob entry replaces the type too. That is needed because
// the type decides whether the bytes are read as a memo or a picture.
TEST_F(SettingsStoreTest, UpdatingABlobReplacesTypeAndValue) {
    AccRegBlobPut(*datTx_, "G", "K", regtype::kMemo, "memo");
    const std::string source = dir_ / "p.bin";
    WriteFileBytes(source, AllByteValues());
    AccRegBlobPut(*datTx_, "G", "K", "JPG", source);
    std::string stored;
    const auto row = BlobRow("G", "K", &stored);
    EXPECT_EQ(row->type, "JPG");
    EXPECT_EQ(stored, AllByteValues());
}

TEST_F(SettingsStoreTest, BlobReadLeavesValuesAloneWhenThereIsNothingToRead) {
    std::string type = "orig", value = "orig";
    // There is no default parameter here, so a missing entry is reported only by both variables
    // keeping their values.
    AccRegBlobGet(*datTx_, "G", "無い", type, value);
    EXPECT_EQ(type, "orig");
    EXPECT_EQ(value, "orig");
    EXPECT_FALSE(datTx_->Active());

    AccRegBlobPut(*datTx_, "G", "他", "OTHER", "ignored");
    EXPECT_EQ(BlobRow("G", "他")->text, std::nullopt);  // no value stored
    AccRegBlobGet(*datTx_, "G", "他", type, value);
    // The row exists, so its type is handed back, but the value stays as it was because this type
    // has none to read.
    EXPECT_EQ(type, "OTHER");
    EXPECT_EQ(value, "orig");
}

TEST_F(SettingsStoreTest, UnreadablePictureFileFailsWithoutWriting) {
    EXPECT_THROW(AccRegBlobPut(*datTx_, "G", "P", "画像", dir_ / "missing.bmp"), std::system_error);
    // The failure leaves neither an empty row nor an open transaction behind.
    EXPECT_FALSE(BlobRow("G", "P"));
    EXPECT_FALSE(datTx_->Active());

    // A temporary folder that cannot be written makes the read fail the same way.
    const std::string source = dir_ / "p.bin";
    WriteFileBytes(source, "x");
    AccRegBlobPut(*datTx_, "G", "P", "画像", source);
    // This folder is not created, so the picture cannot be written out although its row is
    // readable.
    SystemDef().WinTempDir = dir_ / "no-such-folder";
    std::string type, value;
    EXPECT_THROW(AccRegBlobGet(*datTx_, "G", "P", type, value), std::system_error);
    EXPECT_FALSE(datTx_->Active());
}

}  // namespace
