#pragma once
// The depreciation schedule builder: one row of element texts per asset in six sections (one per
// depreciation kind), written into the DATA element of the link file. Into a streamed document each
// row is written as soon as it is built and nothing of it is kept; otherwise the rows are kept packed
// and handed to the document.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "export/depreciation/AssetRecord.h"
#include "export/depreciation/RowStore.h"

class TXmlSaveDoc;
class TXmlNode;
class TFbTransaction;
class TExportProgress;

// Builder kinds, in the order of the sections of the link file.
enum TGenkaKind : int {
    kGenkaTeigaku = 1,   // straight-line, GSHOUHOU 1
    kGenkaTeiritu = 2,   // declining-balance, GSHOUHOU 2
    kGenkaLease = 3,     // lease-period straight-line, GSHOUHOU 6
    kGenkaKintou = 4,    // equal amortisation, GSHOUHOU 3
    kGenkaShougaku = 5,  // small-amount assets acquired in the period, GSHOUHOU 5
    kGenkaIkkatu = 6,    // lump-sum, GSHOUHOU 4
};

// Hands the next asset to a building step; false when there is none left.
using TAssetSource = std::function<bool(TAssetRecord&)>;

// The element after a section's last line (LEASE_OTHER, IKKATU_TOUKI) and its values.
struct TGenkaTrailer {
    std::string Element;  // empty: the section has none
    std::vector<std::pair<std::string, std::string>> Values;
};

// Receives the sections' lines as they are built, in the order of the file; what it keeps is its own
// business (the builder keeps nothing).
class TGenkaLineSink {
  public:
    virtual ~TGenkaLineSink() = default;
    // Before the first line of a section that has lines.
    virtual void BeginSection(int kind) = 0;
    // One line: a value per name of SectionNames(kind), in that order.
    virtual void Line(const std::vector<std::string>& values) = 0;
    // After the section's last line.
    virtual void EndSection(int kind, const TGenkaTrailer& trailer) = 0;
};

class THojinZeiGenka19DataMake {
  public:
    static constexpr int kKindCount = 6;
    static constexpr int kToukiCount = 9;

    explicit THojinZeiGenka19DataMake(TGenkaSettings settings);

    // Where a streamed run reports its counts; not owned, null for none.
    void SetProgress(TExportProgress* progress) { progress_ = progress; }
    // A streamed run formats and writes the lines on a second thread while this one reads and
    // builds them. On by default where there is a second core; RENDO_EXPORT_WRITER_THREAD=0 turns
    // it off (for comparison).
    void SetWriterThread(bool on) { writerThread_ = on; }
    static bool WriterThreadByDefault();

    // 3 before any row, 1 once a step produced a row.
    std::int32_t Status() const { return status_; }

    static std::string FormId(int kind);
    // which 0: the line element; which 1: the trailer (empty for kinds without one).
    static std::string LineElementName(int kind, int which);
    static const std::vector<std::string>& SectionNames(int kind);
    static int Gshouhou(int kind);
    static const std::array<std::string, kToukiCount>& ToukiNames();

    const TRowStore& SectionRows(int kind) const;
    const std::array<std::string, kToukiCount>& ToukiValues() const { return toukiValues_; }

    // The building steps. Each appends one row per asset in source order and raises EDataExportError
    // code 4 for an asset without acquisition date (all but the lump-sum step).
    void MakeTeigaku(const TAssetSource& source);
    void MakeTeiritu(const TAssetSource& source);
    void MakeLease(const TAssetSource& source);
    void MakeKintou(const TAssetSource& source);
    void MakeShougaku(const TAssetSource& source);
    void MakeIkkatu(const TAssetSource& source);

    // Reads every kind from the company database in the order of the run (straight-line,
    // declining-balance, equal amortisation, small-amount, lump-sum, lease). Database errors and the
    // missing-date error propagate; the transaction must be active.
    void MakeAll(TFbTransaction& tr);

    // The whole run: reads every kind (starting and committing the transaction only when it was not
    // active) and writes DATA. Returns 1 when a row was written, 3 when no asset was found (DATA is
    // written empty), 16 after a failure, which has been shown as an error box. A document that is
    // not streamed is then left untouched; a streamed one has received part of DATA and is to be
    // dropped. Streamed, each section is read and written in the order of the file, one asset at a
    // time; otherwise every kind is read first, in the order of the run, then DATA is written.
    std::int32_t Execute(TXmlSaveDoc& doc, TFbTransaction& tr);

    // Reads and writes the sections straight into a streamed document, DATA included. Raises what
    // MakeAll raises, the failure that MakeAll would meet first.
    void StreamAll(TXmlSaveDoc& doc, TFbTransaction& tr);

    // The streamed run without a document: every section's lines go to sink, in the order of the
    // file, one asset at a time. Results and the error box as Execute.
    std::int32_t ExecuteLines(TFbTransaction& tr, TGenkaLineSink& sink);

    // The trailer of a section as the file holds it (the lump-sum one after its lines were built).
    TGenkaTrailer Trailer(int kind) const;

    // Appends DATA to the document element and the sections that have rows below it. The rows are
    // handed to the document (one fragment per section, written when the file is saved): afterwards
    // this builder's sections are empty, and the rows live as long as the document.
    void WriteDataNode(TXmlSaveDoc& doc);

  private:
    using TFill = void (THojinZeiGenka19DataMake::*)(const TAssetRecord&);
    static TFill FillOf(int kind);
    void RunStep(int kind, const TAssetSource& source, TFill fill);
    // Reports only every so many assets: a display needs no more, and the call is not free.
    static constexpr std::size_t kReportEvery = 1024;
    // One section of a streamed run: its query, the progress, the lump-sum totals and the status
    // around lines(query, first), which hands on every asset and answers how many; end() after them.
    // Neither is called for a section without an asset.
    template <class Lines, class End>
    void WalkSection(TFbTransaction& tr, int kind, Lines&& lines, End&& end);
    // The line of an asset in the section's columns (valid until the next call). While namesAsBytes_
    // is set, the name columns (NameColumns) hold code page 932 bytes instead of UTF-8.
    const std::vector<std::string>& BuildRow(int kind, const TAssetRecord& asset);
    static const std::vector<std::size_t>& NameColumns(int kind);
    // A name cut or padded to its column's width n, or its pieces of at most n bytes.
    std::string NameCell(const std::string& utf8, const std::string& cp932, std::size_t n) const;
    std::vector<std::string> NamePieces(const std::string& utf8, const std::string& cp932, int n) const;
    void StreamSection(TXmlSaveDoc& doc, TXmlNode* data, TFbTransaction& tr, int kind);
    void LineSection(TFbTransaction& tr, int kind, TGenkaLineSink& sink);
    // Runs the sections in the order of the file; a failure of the lease step (the last of the run)
    // is raised only when the others passed.
    template <class Section>
    static void InFileOrder(Section&& section);
    // Runs body inside the data set's transaction; a failure is shown and gives 16.
    template <class Body>
    std::int32_t Reporting(TFbTransaction& tr, Body&& body);
    void WriteTrailer(TXmlSaveDoc& doc, TXmlNode* form, int kind);
    void MakeToukiValues();
    void Report(int kind, std::size_t done, bool finished) const;
    void FillTeigaku(const TAssetRecord& a);
    void FillTeiritu(const TAssetRecord& a);
    void FillLease(const TAssetRecord& a);
    void FillKintou(const TAssetRecord& a);
    void FillShougaku(const TAssetRecord& a);
    void FillIkkatu(const TAssetRecord& a);

    TGenkaSettings settings_;
    std::int32_t status_ = 3;
    std::vector<TRowStore> sections_;  // index kind - 1
    std::vector<std::string> row_;     // the row being built, reused
    TCurrency ikkatuTotal_;
    std::array<std::string, kToukiCount> toukiValues_;
    TExportProgress* progress_ = nullptr;
    bool writerThread_ = WriterThreadByDefault();
    // Streamed into the file: the names go as the bytes the file takes.
    bool namesAsBytes_ = false;
};
