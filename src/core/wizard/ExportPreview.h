#pragma once
// A look at the link file before it is written: the lines the finish step would write, per form
// section, with their count and the totals of the main amounts. Built by the same export object and
// builder as the file: nothing is saved and nothing the finish step uses changes.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TComDataExport;

// A column of the section that the preview puts in front (names and amounts of a line).
struct TPreviewColumn {
    std::string Label;    // as a person calls it
    std::string Element;  // the element of the line it comes from
    bool Amount = false;  // whole yen, summed over the section
};

class TPreviewSpool;

// The lines of one section. They are not held in memory: they wait in a scratch file and are read
// back a block at a time when they are looked at.
class TPreviewLines {
  public:
    std::size_t Size() const { return count_; }
    // Line i's values in the order of the section's names. The reference is good until the next
    // line is read.
    const std::vector<std::string>& Row(std::size_t i) const;
    std::string Value(std::size_t i, std::size_t column) const;
    // Calls f(column, value) for every value of line i in column order.
    template <class F>
    void ForEachValue(std::size_t i, F&& f) const {
        const std::vector<std::string>& row = Row(i);
        for (std::size_t j = 0; j < row.size(); ++j) f(j, std::string_view(row[j]));
    }

  private:
    friend class TExportPreviewBuilder;
    std::shared_ptr<TPreviewSpool> spool_;
    std::size_t section_ = 0;
    std::size_t count_ = 0;
};

struct TPreviewSection {
    std::string FormId;       // HJK160119 ...
    std::string Title;        // 定額法 ...
    std::string LineElement;  // TEIGAKU_MEISAI_19 ...
    // The element names of a line, in the order of the file; each line has one value per name.
    std::vector<std::string> Names;
    TPreviewLines Lines;
    // The columns in front, present in Names, and the sums of the amount columns (0 for the others).
    std::vector<TPreviewColumn> Columns;
    std::vector<std::int64_t> Totals;
    // The element after the last line (LEASE_OTHER, IKKATU_TOUKI) with its values; empty for none.
    std::string TrailerElement;
    std::vector<std::pair<std::string, std::string>> Trailer;

    std::size_t LineCount() const { return Lines.Size(); }
    // Index of an element in Names, or Names.size().
    std::size_t IndexOf(const std::string& element) const;
    // The sum of a column's values over all lines (whole yen; an empty value counts 0).
    std::int64_t Total(const TPreviewColumn& column) const;
};

struct TExportPreview {
    std::vector<TPreviewSection> Sections;  // in the order of the file, only those written
    std::size_t LineCount() const;
};

// Collects the sections as they are built, line by line: the lines go to the scratch file, the
// counts and totals are summed on the way.
class TExportPreviewBuilder {
  public:
    // folder: where the scratch file goes; empty: the temporary folder.
    explicit TExportPreviewBuilder(const std::string& folder = {});
    ~TExportPreviewBuilder();

    // A section with the title and front columns this build gives its form (none for a form it does
    // not know).
    void BeginSection(const std::string& formId, const std::string& lineElement,
                      std::vector<std::string> names);
    void BeginSection(const std::string& formId, const std::string& title, const std::string& lineElement,
                      std::vector<std::string> names, std::vector<TPreviewColumn> columns);
    // One line of the open section: a value per name (std::logic_error otherwise).
    void Line(const std::vector<std::string>& values);
    void EndSection(const std::string& trailerElement = {},
                    std::vector<std::pair<std::string, std::string>> trailer = {});
    TExportPreview Finish();

  private:
    std::shared_ptr<TPreviewSpool> spool_;
    TExportPreview preview_;
    std::vector<std::size_t> amountAt_;  // per column: index in Names of an amount, or npos
    std::string encoded_;
    bool open_ = false;
};

// The title of a form section as a person calls it ("定額法" ...); the form id itself for one this
// build does not know.
std::string PreviewSectionTitle(const std::string& formId);

// Runs the export object as the finish step does (header, basic node, body) and collects the body's
// lines; this build's export hands them over one at a time, without a document. Raises what the export raises
// (EDataExportError when there is nothing to write or the builder failed, after the builder's own box), and
// writes no file.
TExportPreview BuildExportPreview(TComDataExport& exporter);

// The preview step of the confirmation page: the progress window, the data set of the data module
// handed to the export object for the run, the export's error boxes as the finish step shows them
// (an information box for codes 16 and 6, an error box otherwise) and the general error report for
// anything unexpected. True with the preview in out; false after a box. Changes neither the export
// object's output file nor anything the finish step reads.
bool RunPreviewStep(TComDataExport& exporter, TExportPreview& out);

inline constexpr const char* kMsgPreviewProgressCaption = "連動データの明細";
inline constexpr const char* kMsgPreviewProgressInfo = "連動データの明細を集計しています…";
