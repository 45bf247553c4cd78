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

}  // namespace fbsql
