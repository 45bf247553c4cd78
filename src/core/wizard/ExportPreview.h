#pragma once
// A look at the link file before it is written: the lines the finish step would write, per form
// section, with their count and the totals of the main amounts. Built by the same export object and
// builder as the file, into memory only: nothing is saved and nothing the finish step uses changes.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "export/depreciation/RowStore.h"

class TComDataExport;

// A column of the section that the preview puts in front (names and amounts of a line).
struct TPreviewColumn {
    std::string Label;    // as a person calls it
    std::string Element;  // the element of the line it comes from
    bool Amount = false;  // whole yen, summed over the section
};

struct TPreviewSection {
    std::string FormId;       // HJK160119 ...
    std::string Title;        // 定額法 ...
    std::string LineElement;  // TEIGAKU_MEISAI_19 ...
    // The element names of a line, in the order of the file; each line has one value per name.
    std::vector<std::string> Names;
    TRowStore Lines{0};
    // The columns in front, present in Names.
    std::vector<TPreviewColumn> Columns;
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

// The title of a form section as a person calls it ("定額法" ...); the form id itself for one this
// build does not know.
std::string PreviewSectionTitle(const std::string& formId);

// Runs the export object as the finish step does (header, basic node, body) into memory and collects
// the body's lines. Raises what the export raises (EDataExportError when there is nothing to write or
// the builder failed, after the builder's own box), and writes no file.
TExportPreview BuildExportPreview(TComDataExport& exporter);

// The preview step of the confirmation page: the progress window, the data set of the data module
// handed to the export object for the run, the export's error boxes as the finish step shows them
// (an information box for codes 16 and 6, an error box otherwise) and the general error report for
// anything unexpected. True with the preview in out; false after a box. Changes neither the export
// object's output file nor anything the finish step reads.
bool RunPreviewStep(TComDataExport& exporter, TExportPreview& out);

inline constexpr const char* kMsgPreviewProgressCaption = "連動データの明細";
inline constexpr const char* kMsgPreviewProgressInfo = "連動データの明細を集計しています…";
