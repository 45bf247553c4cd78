/*
 * Checks the two text steps that need no database: replacing :NAME parameters by ? while
 * collecting their names, and cutting a script into single statements.
 */
#include "db/fb/FbSqlText.h"

#include <gtest/gtest.h>

using fbsql::RewriteNamedParams;
using fbsql::SplitScript;

TEST(FbSqlText, RewritesNamesOutsideQuotesAndComments) {
    struct Case {
        const char* sql;
        const char* rewritten;
        std::vector<std::string> names;
    } cases[] = {
        {"SELECT * FROM T WHERE A=:a AND B = :B_2", "SELECT * FROM T WHERE A=? AND B = ?", {"A", "B_2"}},
        {"UPDATE T SET X=:X WHERE Y=:x", "UPDATE T SET X=? WHERE Y=?", {"X", "X"}},
        {"SELECT ':NOT' FROM T WHERE A=:A", "SELECT ':NOT' FROM T WHERE A=?", {"A"}},
        {"SELECT 'it''s :NOT' FROM T", "SELECT 'it''s :NOT' FROM T", {}},
        {"SELECT \"X:Y\" FROM T -- :NOT\nWHERE A=:A /* :NOT */",
         "SELECT \"X:Y\" FROM T -- :NOT\nWHERE A=? /* :NOT */",
         {"A"}},
        {"SELECT A FROM T WHERE B=:1X", "SELECT A FROM T WHERE B=:1X", {}},
    };
    // Names holds one entry per ? in order of use, in upper case, so :X and :x give {X, X}. A
    // colon followed by a digit, as in :1X, is not a parameter and stays in the text.
    for (const Case& c : cases) {
        auto r = RewriteNamedParams(c.sql);
        EXPECT_EQ(r.Sql, c.rewritten) << c.sql;
        EXPECT_EQ(r.Names, c.names) << c.sql;
    }
}

TEST(FbSqlText, SplitsScriptsWithSetTerm) {
    const char* script =
        "CREATE TABLE A (X INTEGER); -- one; two\n"
        "/* ; */ INSERT INTO A VALUES (1);\n"
        "INSERT INTO B VALUES ('a;b');\n"
        "COMMIT;\n"
        "SET TERM ^ ;\n"
        "CREATE PROCEDURE P RETURNS (Y INTEGER) AS BEGIN Y = 1; SUSPEND; END^\n"
        "SET TERM ; ^\n"
        "  ;  \n"
        "DROP TABLE C";
    auto parts = SplitScript(script);
    // The five are CREATE TABLE, two INSERTs, the procedure and DROP TABLE. COMMIT, both SET TERM
    // lines and the blank statement yield no part, and the last statement counts without a
    // terminator.
    ASSERT_EQ(parts.size(), 5u);
    EXPECT_EQ(parts[0], "CREATE TABLE A (X INTEGER)");
    EXPECT_NE(parts[1].find("INSERT INTO A VALUES (1)"), std::string::npos);
    EXPECT_NE(parts[2].find("'a;b'"), std::string::npos);
    EXPECT_NE(parts[3].find("Y = 1; SUSPEND; END"), std::string::npos);
    EXPECT_NE(parts[4].find("DROP TABLE C"), std::string::npos);
}
