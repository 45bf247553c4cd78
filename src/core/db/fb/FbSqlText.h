#pragma once
// SQL text handling done on our side: named parameters and scripts.
#include <string>
#include <vector>

namespace fbsql {

struct TNamedSql {
    std::string Sql;                 // ":NAME" replaced by "?"
    std::vector<std::string> Names;  // upper case, one per "?", in order; a name may repeat
};

// Rewrites ":NAME" outside quotes, quoted identifiers and comments. Names are matched without
// regard to case, so they are kept in upper case.
TNamedSql RewriteNamedParams(const std::string& sql);

// Splits a script at its terminator (";" until SET TERM changes it), outside quotes and comments.
// SET TERM, SET SQL DIALECT, SET NAMES, SET AUTODDL, COMMIT and blank statements are dropped:
// every statement is committed on its own anyway.
std::vector<std::string> SplitScript(const std::string& script);

// UPPER of a text expression taken byte by byte: ASCII letters upper-cased, every other byte as it
// is. The engine's own UPPER (like TRIM, LIKE and CONTAINING) reads SJIS_0208 text through a table
// without code page 932's NEC row 13 and IBM rows, and fails on every row that holds one of them.
std::string UpperBytes(const std::string& expression);
// "(UpperBytes(column)=UpperBytes(:param))": the column equal to the parameter without regard to
// ASCII letter case.
std::string UpperBytesEqual(const std::string& column, const std::string& param);

}  // namespace fbsql
