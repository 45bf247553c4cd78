/*
 * Looks up a settings row by key and then inserts or updates it, with the SQL and the key binding
 * supplied by the caller. Everything runs in the caller's transaction, which is neither started
 * nor ended here. Lookup and write are separate statements, so the key is bound once for each.
 */
#include "db/SettingsStoreRows.h"

#include "db/fb/FbStatement.h"

std::string RegGetOrInsert(TFbTransaction& tx, const char* selectSql, const char* insertSql,
                           const TRegKeyBinder& bindKey, const char* typeParam, const char* textParam,
                           const std::string& type, const std::string& defaultText) {
    std::string text;
    bool found = false;
    {
        TFbStatement q(tx, selectSql);
        bindKey(q);
        q.Execute();
        if (q.Fetch()) {
            found = true;
            text = q.AsString(textParam);
        }
    }
    if (!found) {
        text = defaultText;
        TFbStatement ins(tx, insertSql);
        bindKey(ins);
        ins.SetString(typeParam, type);
        ins.SetString(textParam, defaultText);
        ins.Execute();
    }
    // Applied after the insert, so an empty default is bound as empty while the caller still
    // receives one space.
    if (text.empty()) text.assign(1, ' ');  // assign: GCC 12 warns falsely (-Wrestrict) on = " "
    return text;
}

void RegUpdateOrInsert(TFbTransaction& tx, const char* countSql, const char* updateSql, const char* insertSql,
                       const TRegKeyBinder& bindKey,
                       const std::function<void(TFbStatement&, bool insert)>& setValues) {
    bool exists = false;
    {
        TFbStatement q(tx, countSql);
        bindKey(q);
        q.Execute();
        exists = q.Fetch() && q.AsInt("RECCNT") != 0;
    }
    TFbStatement put(tx, exists ? updateSql : insertSql);
    bindKey(put);
    setValues(put, !exists);
    put.Execute();
}
