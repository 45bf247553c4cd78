/*
 * Reads and renames the rows of DATAPLACEMAN and looks places up in the list read. ReadDataPlaces
 * fills an empty table through Seed in the same transaction as its query, so the seeded rows and
 * the list returned belong together. Both database functions work in the data module's transaction
 * under a TOwnedTransaction, which is committed at the end or ended after an EFbError before the
 * error is reported. FindDataPlace works on the caller's vector alone.
 */
#include "selection/DataPlaces.h"

#include <cstdio>

#include "app/SystemDef.h"
#include "db/DM.h"
#include "db/DbError.h"
#include "db/OwnedTransaction.h"
#include "db/fb/FbError.h"
#include "db/fb/FbStatement.h"
#include "util/TextUtil.h"

namespace {

// Counts the bytes that are not UTF-8 continuation bytes (binary 10xxxxxx), so a three-byte kanji
// counts once: 標準の場所 is 15 bytes but 5 characters.
std::size_t Characters(const std::string& utf8) {
    std::size_t n = 0;
    for (unsigned char c : Bytes(utf8))
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

void Seed(TFbTransaction& tx) {
    const std::string& sysDir = SystemDef().SysDir;
    TFbStatement st(tx,
                    "INSERT INTO DATAPLACEMAN (REC,ORDERKBN,NAME,PATH) VALUES (:REC,:ORDERKBN,:NAME,:PATH)");
    for (int rec = 0; rec < 100; ++rec) {
        char number[8];
        std::snprintf(number, sizeof number, "%.2d", rec);
        st.SetInt("REC", rec);
        st.SetInt("ORDERKBN", rec + 1);
        st.SetString("NAME", rec != 0                                    ? std::string()
                             : Characters(sysDir) > kDataPlaceNameLength ? kStandardPlaceName
                                                                         : sysDir);
        // The number is appended directly, with no separator added: place 7 gets the system
        // folder's text followed by 07. Place 0 gets the folder itself.
        st.SetString("PATH", rec == 0 ? sysDir : sysDir + number);
        st.Execute();
    }
}

}  // namespace

std::vector<TDataPlace> ReadDataPlaces(bool all) {
    std::vector<TDataPlace> places;
    TFbTransaction& tx = DM().IBTransactionDEF();
    TOwnedTransaction own(tx, TTxOnFailure::Rollback);
    try {
        bool empty = true;
        {
            // The inner block ends the counting statement before Seed runs its inserts on the same
            // transaction.
            TFbStatement st(tx, "SELECT COUNT(*) AS N FROM DATAPLACEMAN");
            st.Execute();
            empty = !st.Fetch() || st.AsInt("N") == 0;
        }
        if (empty) Seed(tx);
        TFbStatement st(tx, std::string("SELECT REC,ORDERKBN,NAME,PATH FROM DATAPLACEMAN ") +
                                (all ? "" : "WHERE NAME<>'' ") + "ORDER BY ORDERKBN,REC");
        st.Execute();
        while (st.Fetch())
            places.push_back(
                {st.AsInt("REC"), st.AsInt("ORDERKBN"), st.AsString("NAME"), st.AsString("PATH")});
        own.Commit();
    } catch (const EFbError& e) {
        own.EndAfterFailure();
        ReportDbError(e, "TDataSentakuBox.DataManRead", "データの場所の参照に失敗しました。", true);
        // A failure in the middle of the fetch leaves rows already collected; they are dropped so
        // that the caller never gets a partial list.
        places.clear();
    }
    return places;
}

bool WriteDataPlaceNames(const std::vector<TDataPlace>& places) {
    TFbTransaction& tx = DM().IBTransactionDEF();
    TOwnedTransaction own(tx, TTxOnFailure::Rollback);
    try {
        TFbStatement st(tx, "UPDATE DATAPLACEMAN SET NAME=:NAME WHERE REC=:REC");
        for (const auto& p : places) {
            st.SetString("NAME", p.Name);
            st.SetInt("REC", p.Rec);
            st.Execute();
        }
        own.Commit();
        return true;
    } catch (const EFbError& e) {
        own.EndAfterFailure();
        ReportDbError(e, "TDataPlaceBox.btnOKClick", "データの場所の更新に失敗しました。", true);
        return false;
    }
}

const TDataPlace* FindDataPlace(const std::vector<TDataPlace>& places, std::int32_t rec) {
    for (const auto& p : places)
        if (p.Rec == rec) return &p;
    // Reached only when rec is not in the list. The pointer returned points into places and holds
    // only as long as that vector is unchanged.
    for (const auto& p : places)
        if (p.Rec == 0) return &p;
    return places.empty() ? nullptr : &places.front();
}
