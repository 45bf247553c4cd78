#pragma once
// The opened data set's basic settings: the single row of ACCDEF1 and the values the data module
// derives from it and from the tables around it. Filled by TDM::fnGetAccInfo.
#include <cstdint>
#include <map>
#include <string>

#include "util/Currency.h"
#include "util/DateTime.h"

// Account code and user code of one system account (looked up by its name in ACCDEF2).
struct TSysAccountCode {
    std::string KCODE;
    std::string USERCODE;
};

struct TACCINF {
    // ACCDEF1, in reading order.
    std::int32_t GROUPID = 0;
    std::string ENTTEXT;
    std::string SERIAL;
    std::int32_t TANTOU = 0;
    std::int32_t GYOUSHU = 0;
    std::int32_t DATATYPE = 0;  // 1 法人, 2 個人, 3 医療法人
    std::int32_t CODETYPE = 0;
    std::string SCODE1, SCODE2;
    std::string SKANA, SHOUGOU;
    std::string POST, ADD1, ADD2, TEL;
    std::string AO_ADD1, AO_ADD2, AO_KANA, AO_SIMEI, AO_GYOUSHU, AO_YAGO;
    std::string AO_KANYU;
    std::string AO_TEL, AO_SHOKUGYO1, AO_SHOKUGYO2, MAIL;
    TDate zzKISHU, zKISHU;
    std::int32_t NENDO = 0;
    TDate KISHU, KIMATU;
    TDate KAISI;
    std::int32_t SIME = 0;  // a value above 27 is kept as 99 (month end)
    std::int32_t KAISINO = 0;
    std::int32_t GENGOU_FLG = 0, GENGOU_HOSEI = 0;
    std::string GENGOU_NAME, YAKUMEI1, YAKUMEI2, YAKUMEI3;
    TCurrency OLD_TAX_RATE[5];
    TCurrency NEW_TAX_RATE[5];
    TDate CHG_DAYS[5];
    TDate KANSA_FIXDATE, KANSA_DATE;
    std::int32_t CALCU = 0, TAXU_HASUU = 0, TAXH_HASUU = 0, TAXDEFUH = 0, TAXKANNI = 0, TAXJIGYOU = 0;
    std::int32_t GENKAPRINT = 0, KANSA_LOCK = 0, TEGATADICSW = 0;
    std::int32_t KESSAN_KIKAN = 0, CASHFLOW_KIKAN1 = 0, CASHFLOW_KIKAN2 = 0;  // optional columns
    std::int32_t CASHFLOWSW = 0, SDAI_HASUU1 = 0, SDAI_HASUU2 = 0;
    std::int32_t SDAI_HASUU3 = 0;  // optional
    std::int32_t CONVERT = 0, SHOUHYOU = 0;
    std::int32_t SITEN = 0, BUMON = 0, DATALOCK = 0;
    std::string FUMEI_KCODE;
    std::int32_t GENKA_USE = 0;
    std::string GENKA_HWORD[6];  // the sixth is optional
    std::string PASWORD;
    std::string WEB_HOLDER;       // optional
    std::int32_t CLOUD_LINE = 0;  // optional, with CLOUD_TIME
    TDate CLOUD_TIME;
    std::int32_t READ_ONLY = 0;                 // optional
    std::int32_t KURIKOSI1 = 0, KURIKOSI2 = 0;  // optional; TAXDEFUH when missing

    // Derived values.
    std::string DataTypeName;
    std::string CodeTypeName;
    // ACCTOTALNAME.PLUSNAME of the KGROUP keys 5880, 5580, 5680, 5780, 5688 and 5790.
    std::string TotalName5880, TotalName5580, TotalName5680, TotalName5780, TotalName5688, TotalName5790;
    bool IryouHoujin = false;  // DATATYPE 3 with CODETYPE 1
    // System accounts by name (現金, 仮払消費税, ...); only the names found are present.
    std::map<std::string, TSysAccountCode> SystemCodes;
    // The carry-forward account: 繰越利益剰余金, or 前期繰越利益 for medical-corporation data.
    TSysAccountCode KurikosiCode;
    std::string FumeiUserCode;  // user code of FUMEI_KCODE
    std::int32_t BumonCount = 0;
    std::int32_t VerMajor = 0, VerMinor1 = 0, VerMinor2 = 0;  // highest row of ACCVERSION

    // Settings store values (group 基本設定 unless noted).
    std::int32_t KakoMeisaiTorikomi = 0;  // 過去明細取り込み
    std::int32_t GassanKbn = 0;           // 合算データ区分
    std::int32_t GassanCount = 0;         // 合算データ数
    std::int32_t IkkatuZeinuki = 0;       // 一括税抜処理: always off
    std::int32_t KamokuKeta = 0, HojoKeta = 0, BumonKeta = 0;
    std::int32_t PrintKikanKbn = 0;  // 印刷用期間使用区分
    TDate PrintKikanStart, PrintKikanEnd;
    std::int32_t KobetuGenkaKbn = 0;  // 個別原価使用区分
    std::string KobetuGenkaName;      // 個別原価別名
    std::int32_t KobetuGenkaKeta = 0;
    std::int32_t MyNumberUse = 0;  // ＃USE
    std::string MyNumberKey;       // ＃KEY, decoded
    std::string MyNumberValue;     // ＃VALUE, decoded
    std::int32_t CloudKbn = 0;     // 通信設定 / クラウド区分
    bool TaxRate3 = false, TaxRate5 = false, TaxRate8 = true;

    // The data set password (blank-trimmed, unscrambled for the second form); empty: none. Never logged.
    std::string DataPassword;

    std::int32_t SisetuSentaku = 0;       // facility selection in force
    std::int32_t StartNo = 0;             // start period number of the fiscal year
    std::int32_t EndNo = 0;               // end period number
    TDate PrevKishu, PrevKimatu;          // the previous period
    TDate PrevPrevKishu, PrevPrevKimatu;  // the period before it
};

// The one shared record.
TACCINF& AccInf();
