#pragma once
// The row steps both settings stores share; each store gives its own statements and key.
#include <functional>
#include <string>

class TFbStatement;
class TFbTransaction;

using TRegKeyBinder = std::function<void(TFbStatement&)>;

// The text of the row with the key (select names it textParam); a missing row is inserted first with
// the type and the default text, which is then what it reads. An empty text reads as a single space.
std::string RegGetOrInsert(TFbTransaction& tx, const char* selectSql, const char* insertSql,
                           const TRegKeyBinder& bindKey, const char* typeParam, const char* textParam,
                           const std::string& type, const std::string& defaultText);

// Whether a row has the key (countSql gives RECCNT) chooses the update or the insert; setValues binds
// all but the key and is told which one runs.
void RegUpdateOrInsert(TFbTransaction& tx, const char* countSql, const char* updateSql, const char* insertSql,
                       const TRegKeyBinder& bindKey,
                       const std::function<void(TFbStatement&, bool insert)>& setValues);
