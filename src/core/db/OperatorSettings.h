#pragma once
// The operator's settings and the system settings read with them at the logon: the operator's SYSDEF
// row, the SYSTEMINI rows, the system common variables, the era table; and the logon record.
#include <cstdint>
#include <map>
#include <string>

class TDbConnections;
class TFbStatement;
class TFbTransaction;

// The integer columns of SYSDEF that are read and written back one to one.
// clang-format off
#define RENDO_SYSDEF_INT_COLUMNS(X) \
    X(MFTop) X(MFLeft) X(MFWidth) X(MFHeight) X(LastMenu) X(FontSize) X(FontStyle) X(FontCharSet) \
    X(FontHeight) X(GridResize) X(ShowHint) X(GridMaxRow) X(GridRsiz) X(ClientColor) X(ClientColor1) \
    X(ClientColor2) X(ClientColor3) X(ForeColor) X(BorderColor) X(ActiveColor) X(ThruBorderColor) \
    X(ColHeaderColor) X(FixedTopColor) X(RowHeaderColor) X(FixedLeftColor) X(TotalColor) X(NetColor1) \
    X(NetColor2) X(PLineColor1) X(PLineColor2) X(PanelColor) X(PanelBackColor) X(ColHeaderGradColor1) \
    X(ColHeaderGradColor2) X(PreviewZOOM) X(MenuPrintSw) X(HojWait) X(DicSwitch) X(DicTekAuto) \
    X(DicTorAuto) X(DicUsednt) X(DicType) X(DicNum1) X(DicNum2) X(DicSortType) X(ShowDataSentaku) \
    X(UserPrint) X(SwkTotal) X(SwkLine) X(KingakuPlus) X(ZeroPrint) X(SankakuPlus) X(TEK_AUTOUP) \
    X(TOR_AUTOUP) X(Reserve1) X(Reserve3) X(Reserve5)
// clang-format on

// The operator's settings: the operator's SYSDEF row.
struct TSysDefRec {
    std::string DataDir;
    std::string PrinterName;
    std::string FontName;
    std::string ZenkaiDrive;
    std::string SSTR;
#define RENDO_SYSDEF_FIELD(name) std::int32_t name = 0;
    RENDO_SYSDEF_INT_COLUMNS(RENDO_SYSDEF_FIELD)
#undef RENDO_SYSDEF_FIELD
    // Reserve2 and Reserve4 are bit sets (bit n counted from 1); they are kept as their switches and
    // rebuilt from them when written.
    bool Reserve2Bit[3] = {};   // [1], [2]
    bool Reserve4Bit[12] = {};  // [1]..[4], [7]..[11]
    int Reserve4Choice = 0;     // bit 5 gives 1, else bit 6 gives 2, else 0

    std::int32_t Reserve2() const;
    std::int32_t Reserve4() const;
    void SetReserve2(std::int32_t word);
    void SetReserve4(std::int32_t word);
};

// System-wide values read with the operator's settings.
struct TSysShared {
    // SYSTEMINI row 10.
    bool HasSystemIni10 = false;
    std::string OfficeName, OfficeAddress, OfficeTel;
    std::int32_t SysIniReserve1 = 0, SysIniReserve2 = 0, SysIniReserve3 = 0;
    std::int32_t AllSisetu = 0;        // SYSTEMINI row 20, RESERVE1: every operator may use every facility
    std::int32_t DataBrokenCheck = 1;  // データ破損チェック区
    std::int32_t ServerDataPlace = 0;  // サーバのデータの場所
    std::int32_t SysVerMajor = 0, SysVerMinor1 = 0, SysVerMinor2 = 0;
    // The operator's system common variables read at start-up (name -> text as stored).
    std::map<std::string, std::string> Variables;
};

class TOperatorSettings {
  public:
    // Reads through the system database's module transaction of connections.
    explicit TOperatorSettings(TDbConnections& connections) : conns_(connections) {}

    // The operator's row (inserted with the first start's defaults when missing, with the default
    // variables), SystemDef().DataPath from it, the system rows and variables. Read passes errors on
    // and leaves nothing of a failed first start; Load reports them ("TDM.fnGetSysDef") and answers false.
    void Read();
    bool Load();
    // SysDef and the dictionary variables written back, SysDef.DataDir from SystemDef().DataPath.
    // Write passes errors on; Store reports them ("TDM.fnPutSysDef") and answers false.
    void Write();
    bool Store();
    // The operator's logon record removed (by its group's key in the group settings modes); a failure
    // is reported. Nothing without a system database connection.
    void DeleteLogonRecord();
    // The era table into the era list (the built-in eras when it is empty or unreadable), and the era
    // display of the opened data set.
    void LoadEras();

    TSysDefRec SysDef;
    TSysShared Shared;

  private:
    void ReadSysDefRow(TFbStatement& st);
    void ReadSystemIni(TFbTransaction& tx);
    void ReadSystemVariables(TFbTransaction& tx);
    void ReadSystemVersion(TFbTransaction& tx);
    void WriteDefaultVariables(TFbTransaction& tx);

    TDbConnections& conns_;
};
