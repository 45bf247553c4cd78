/*
 * Prepares SQL text before it reaches the engine: it swaps named parameters for question marks,
 * cuts scripts into statements and builds comparisons that fold ASCII letters only. Both scanners
 * walk the text one character at a time and let SkipQuoted jump over strings, quoted names and
 * comments, so a colon or terminator inside them is never acted on. Nothing is kept between calls.
 */
#include "db/fb/FbSqlText.h"

#include <cctype>
#include <cstddef>
#include <string_view>

namespace fbsql {
namespace {

bool IsNameStart(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}
bool IsNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$';
}

std::string Upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Length of a quoted string or comment starting at i, or 0 when none starts there.
std::size_t SkipQuoted(const std::string& s, std::size_t i) {
    char c = s[i];
    if (c == '\'' || c == '"') {
        std::size_t j = i + 1;
        while (j < s.size()) {
            if (s[j] == c) {
                // 'it''s' is one string of 7 characters: the pair in the middle is stepped over,
                // and the next single quote ends it.
                if (j + 1 < s.size() && s[j + 1] == c) {  // doubled quote inside
                    j += 2;
                    continue;
                }
                return j + 1 - i;
            }
            ++j;
        }
        // An unclosed quote takes in the rest of the text, as an unclosed block comment does
        // below.
        return s.size() - i;
    }
    if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
        std::size_t j = s.find('\n', i);
        return (j == std::string::npos ? s.size() : j + 1) - i;
    }
    if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
        // The search starts past the opening mark, so its asterisk cannot serve as the closing one
        // too.
        std::size_t j = s.find("*/", i + 2);
        return (j == std::string::npos ? s.size() : j + 2) - i;
    }
    return 0;
}

// The statement's words with comments removed and blanks collapsed, upper case.
std::string Words(const std::string& stmt) {
    std::string out;
    for (std::size_t i = 0; i < stmt.size();) {
        std::size_t q = SkipQuoted(stmt, i);
        if (q && stmt[i] != '\'' && stmt[i] != '"') {
            // A space stands in for the comment, so words on either side of it stay apart.
            out += ' ';
            i += q;
            continue;
        }
        if (q) {
            out += stmt.substr(i, q);
            i += q;
            continue;
        }
        char c = stmt[i++];
        if (std::isspace(static_cast<unsigned char>(c))) c = ' ';
        if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
        out += c;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return Upper(out);
}

// The prefix must end at a word boundary: COMMIT matches "COMMIT WORK" but not "COMMITTEE".
bool StartsWith(const std::string& s, std::string_view prefix) {
    return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0 &&
           (s.size() == prefix.size() || !IsNameChar(s[prefix.size()]));
}

}  // namespace

TNamedSql RewriteNamedParams(const std::string& sql) {
    TNamedSql out;
    out.Sql.reserve(sql.size());
    for (std::size_t i = 0; i < sql.size();) {
        if (std::size_t q = SkipQuoted(sql, i)) {
            out.Sql.append(sql, i, q);
            i += q;
            continue;
        }
        // A colon not followed by a letter or underscore is copied as it is. "A=:id" becomes "A=?"
        // with the name ID.
        if (sql[i] == ':' && i + 1 < sql.size() && IsNameStart(sql[i + 1])) {
            std::size_t j = i + 1;
            while (j < sql.size() && IsNameChar(sql[j])) ++j;
            out.Names.push_back(Upper(std::string_view(sql).substr(i + 1, j - i - 1)));
            out.Sql += '?';
            i = j;
            continue;
        }
        out.Sql += sql[i++];
    }
    return out;
}

std::vector<std::string> SplitScript(const std::string& script) {
    std::vector<std::string> out;
    std::string term = ";";
    std::size_t start = 0;
    // Takes the text from start up to end and either changes the terminator, drops the piece or
    // keeps it. Words serves only to recognise the statement; the text kept is the original,
    // comments included.
    auto finish = [&](std::size_t end) {
        std::string stmt = script.substr(start, end - start);
        std::string words = Words(stmt);
        if (StartsWith(words, "SET TERM")) {
            std::string rest = words.substr(8);
            while (!rest.empty() && rest.front() == ' ') rest.erase(0, 1);
            // SET TERM's own argument may end in the old terminator ("SET TERM ^ ;").
            std::size_t sp = rest.find(' ');
            term = rest.substr(0, sp);
            return;
        }
        if (words.empty() || StartsWith(words, "COMMIT") || StartsWith(words, "SET SQL DIALECT") ||
            StartsWith(words, "SET NAMES") || StartsWith(words, "SET AUTODDL"))
            return;
        out.push_back(stmt);
    };
    for (std::size_t i = 0; i < script.size();) {
        if (std::size_t q = SkipQuoted(script, i)) {
            i += q;
            continue;
        }
        if (script.compare(i, term.size(), term) == 0) {
            finish(i);
            i += term.size();
            start = i;
            continue;
        }
        ++i;
    }
    // The last statement may lack a terminator; a blank remainder is dropped.
    finish(script.size());
    return out;
}

std::string UpperBytes(const std::string& expression) {
    // NONE is one byte a character: the width holds the longest text a parameter may bring.
    return "UPPER(CAST(" + expression + " AS VARCHAR(8191) CHARACTER SET NONE))";
}

// The colon makes param a named parameter, so the result must still pass through
// RewriteNamedParams.
std::string UpperBytesEqual(const std::string& column, const std::string& param) {
    return "(" + UpperBytes(column) + "=" + UpperBytes(":" + param) + ")";
}

}  // namespace fbsql
