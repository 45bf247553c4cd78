/*
 * Gathers the lines an export would write into sections with counts and totals, while the lines
 * themselves wait in a scratch file. They reach the builder by one of two ways: directly from the
 * export object through TGenkaPreviewSink, or, when it does not hand lines over, from a document
 * tree that Feed replays into TSectionSink. The builder checks each line, encodes it, appends it
 * to the spool and adds up its amounts. Each section shares ownership of the spool, so rows can
 * still be read after the builder is gone. All sections also share the spool's cache and read
 * buffer, which have no lock, so rows must be read by one thread at a time.
 */
#include "wizard/ExportPreview.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <stdexcept>

#include "app/UserInterface.h"
#include "db/DM.h"
#include "export/ComDataExport.h"
#include "export/ExportDriver.h"
#include "export/common/XmlSaveDoc.h"
#include "export/depreciation/HojinZeiGenka19DataMake.h"
#include "platform/ScratchFile.h"
#include "wizard/ExportCounts.h"

namespace {

struct TSectionLayout {
    const char* FormId;
    const char* Title;
    std::vector<TPreviewColumn> Columns;
};

TPreviewColumn Name(const char* label, const std::string& element) {
    return {label, element, false};
}
TPreviewColumn Amount(const char* label, const std::string& element) {
    return {label, element, true};
}

// Built once, on the first call, and unchanged afterwards, which is why LayoutOf may hand out
// pointers into it. An element is its prefix plus a number, such as "TEIGAKU_MEISAI_19_0100", and
// must match the export's spelling exactly: BeginSection drops a column whose element the line
// does not have.
const std::vector<TSectionLayout>& Layouts() {
    static const std::vector<TSectionLayout> layouts = [] {
        const std::string t = "TEIGAKU_MEISAI_19_", r = "TEIRITU_MEISAI_19_", l = "LEASE_MEISAI_",
                          k = "KINTOUSHOUKYAKU_MEISAI_", s = "SHOUGAKU_MEISAI_", i = "IKKATU_MEISAI_";
        return std::vector<TSectionLayout>{
            {"HJK160119",
             "定額法",
             {Name("科目", t + "0100"), Name("資産名", t + "0300"), Amount("取得価額", t + "0700"),
              Amount("期末帳簿価額", t + "1000"), Amount("当期償却額", t + "1400")}},
            {"HJK160219",
             "定率法",
             {Name("科目", r + "0100"), Name("資産名", r + "0300"), Amount("取得価額", r + "0700"),
              Amount("期末帳簿価額", r + "1000"), Amount("当期償却額", r + "1400")}},
            {"HJK160419",
             "リース期間定額法",
             {Name("科目", l + "0100"), Name("資産名", l + "0300"), Amount("取得価額", l + "1700"),
              Amount("当期償却額", l + "2600")}},
            {"HJK160619",
             "均等償却",
             {Name("科目", k + "0110"), Name("資産名", k + "0130"), Amount("償却基礎額", k + "0300"),
              Amount("当期償却額", k + "0600")}},
            {"HJK160719",
             "少額減価償却資産",
             {Name("科目", s + "0110"), Name("資産名", s + "0310"), Amount("取得価額", s + "0500")}},
            {"HJK160819", "一括償却資産", {Amount("取得価額", i + "0200"), Amount("当期償却額", i + "0400")}},
        };
    }();
    return layouts;
}

// Null for a form without a layout; callers then use the form id as title and show no front
// columns.
const TSectionLayout* LayoutOf(const std::string& formId) {
    for (const auto& layout : Layouts())
        if (formId == layout.FormId) return &layout;
    return nullptr;
}

}  // namespace

// Lines waiting on disk: each section's lines follow one another in one scratch file, every value
// behind its length; the offset of every kBlock-th line is kept, and a few blocks read back are kept
// decoded.
class TPreviewSpool {
  public:
    // Reading one row decodes its whole block of up to 64 lines, so neighbouring rows come from
    // memory. A larger block means fewer stored offsets but more bytes read for a single row.
    static constexpr std::size_t kBlock = 64;
    static constexpr std::size_t kCachedBlocks = 8;

    explicit TPreviewSpool(const std::string& folder) : file_(folder) {}

    // The index returned is what Row expects later. The width is fixed here because the file holds
    // no line ends: decoding relies on each line having exactly this many values.
    std::size_t AddSection(std::size_t width) {
        sections_.push_back({width, {}, 0, 0});
        return sections_.size() - 1;
    }

    // Appends one encoded line to the last section.
    void Append(const std::string& encoded) {
        // Only the last section may grow. Its bytes must stay together, since a block is read as
        // everything between two offsets.
        TSection& s = sections_.back();
        if (s.count % kBlock == 0) s.blockStarts.push_back(file_.Size());
        file_.Append(encoded);
        ++s.count;
        s.end = file_.Size();
    }

    const std::vector<std::string>& Row(std::size_t section, std::size_t i) {
        const TSection& s = sections_.at(section);
        if (i >= s.count) throw std::out_of_range("preview: no line " + std::to_string(i + 1));
        const std::size_t block = i / kBlock;
        return Block(section, block).at(i % kBlock);
    }

  private:
    struct TSection {
        std::size_t width;
        std::vector<std::uint64_t> blockStarts;
        std::uint64_t end;
        std::size_t count;
    };
    struct TCached {
        std::size_t section;
        std::size_t block;
        std::vector<std::vector<std::string>> rows;
    };

    // The cache is searched first; on a miss the block is read and decoded. Entries leave in the
    // order they were loaded, and a hit does not move an entry back in that order.
    const std::vector<std::vector<std::string>>& Block(std::size_t section, std::size_t block) {
        for (const auto& c : cache_)
            if (c.section == section && c.block == block) return c.rows;
        const TSection& s = sections_[section];
        const std::uint64_t from = s.blockStarts[block];
        // The last block ends at the section's own end and not at the end of the file, where later
        // sections may follow. With 130 lines, block 2 holds just the two lines from its start to
        // s.end.
        const std::uint64_t to = block + 1 < s.blockStarts.size() ? s.blockStarts[block + 1] : s.end;
        file_.Read(from, static_cast<std::size_t>(to - from), bytes_);
        if (cache_.size() == kCachedBlocks) cache_.erase(cache_.begin());
        TCached& c = cache_.emplace_back(TCached{section, block, {}});
        std::size_t pos = 0;
        while (pos < bytes_.size()) {
            std::vector<std::string>& row = c.rows.emplace_back();
            row.reserve(s.width);
            for (std::size_t j = 0; j < s.width; ++j) {
                const std::size_t len = ReadLength(pos);
                // Checked before the value is built: the string constructor would silently shorten
                // a value running past the end of the buffer.
                if (pos + len > bytes_.size())
                    throw std::runtime_error("preview: a line read back is cut off");
                row.emplace_back(bytes_, pos, len);
                pos += len;
            }
        }
        return c.rows;
    }

    // Reverses AppendLength: seven bits per byte, lowest first, with the high bit set while more
    // bytes follow. The bytes AC 02 give 44 + (2 << 7) = 300. pos is left on the value's first
    // byte.
    std::size_t ReadLength(std::size_t& pos) const {
        std::size_t len = 0;
        for (int shift = 0;; shift += 7) {
            if (pos >= bytes_.size()) throw std::runtime_error("preview: a line read back is cut off");
            const auto byte = static_cast<unsigned char>(bytes_[pos++]);
            len |= static_cast<std::size_t>(byte & 0x7F) << shift;
            if (!(byte & 0x80)) return len;
        }
    }

    platform::TScratchFile file_;
    std::vector<TSection> sections_;
    std::vector<TCached> cache_;
    std::string bytes_;
};

namespace {

// 300 is written as AC 02: its low seven bits are 44, marked with 0x80, and 300 >> 7 leaves 2. The
// last byte is pushed outside the loop so that a length of 0, an empty value, still takes one
// byte.
void AppendLength(std::string& out, std::size_t len) {
    while (len >= 0x80) {
        out.push_back(static_cast<char>((len & 0x7F) | 0x80));
        len >>= 7;
    }
    out.push_back(static_cast<char>(len));
}

// Collects the elements of one form section as the file would hold them: line elements (those with
// their "line" attribute) with one text element per value, and the trailer after them.
class TSectionSink final : public TXmlSink {
  public:
    TSectionSink(TExportPreviewBuilder& builder, std::string formId)
        : builder_(builder), formId_(std::move(formId)) {}

    void Open(const TXmlName& name) override { OpenElement(name.Text(), false); }
    // Only the attribute's name decides whether the element is a line; its value is not kept.
    void Open(const TXmlName& name, const TXmlName& attrName, std::string_view) override {
        OpenElement(name.Text(), attrName.Text() == "line");
    }
    void Close() override {
        if (depth_ == 0) throw std::logic_error("preview: an element closed twice");
        if (--depth_ > 0) return;
        if (inLine_) EndLine();
        inLine_ = false;
    }
    void TextElement(const TXmlName& name, std::string_view text) override {
        // Values must stand directly inside a line or trailer element, so the depth is exactly 1
        // here.
        if (depth_ != 1) throw std::logic_error("preview: a value outside a line of " + formId_);
        if (inLine_) {
            names_.push_back(name.Text());
            values_.emplace_back(text);
        } else {
            trailer_.emplace_back(name.Text(), std::string(text));
        }
    }

    // After the form's last element.
    void Finish() {
        // Opens the section only if no line has done so. A form with nothing but a trailer thus
        // still appears, with no names and no lines, and EndSection has an open section to close.
        Begin({}, {});
        builder_.EndSection(trailerElement_, std::move(trailer_));
    }

  private:
    void OpenElement(const std::string& name, bool line) {
        // Forms are flat: a line or trailer may hold text elements but no further element with
        // children.
        if (depth_++ > 0) throw std::logic_error("preview: an unexpected element inside " + name);
        inLine_ = line;
        if (line) {
            if (lineElement_.empty()) lineElement_ = name;
            // Names are collected anew for each line so that EndLine can compare them with those
            // of the first.
            names_.clear();
            values_.clear();
        } else {
            trailerElement_ = name;
        }
    }
    // Waits for the first complete line, because the builder wants the element names when a
    // section begins and the tree shows them only as the line is read. Later calls do nothing.
    void Begin(const std::string& lineElement, const std::vector<std::string>& names) {
        if (begun_) return;
        builder_.BeginSection(formId_, lineElement, names);
        firstNames_ = names;
        begun_ = true;
    }
    void EndLine() {
        Begin(lineElement_, names_);
        // Values are stored by position only, so a line with other names, or the same names in
        // another order, would land in the wrong columns.
        if (names_ != firstNames_)
            throw std::logic_error("preview: the lines of " + formId_ + " differ in their elements");
        builder_.Line(values_);
    }

    TExportPreviewBuilder& builder_;
    std::string formId_;
    std::string lineElement_;
    std::string trailerElement_;
    std::vector<std::pair<std::string, std::string>> trailer_;
    int depth_ = 0;
    bool inLine_ = false;
    bool begun_ = false;
    std::vector<std::string> firstNames_;
    std::vector<std::string> names_;
    std::vector<std::string> values_;
};

// Hands a node of the tree to a sink the way saving the document writes it.
void Feed(const TXmlNode& node, TXmlSink& out) {
    // A fragment writes its own elements to the sink, so the node's name, text and children are
    // not looked at.
    if (const TXmlFragment* fragment = node.Fragment()) {
        fragment->Write(out);
        return;
    }
    const TXmlName name(node.Name());
    if (node.HasText()) {
        out.TextElement(name, node.Text());
        return;
    }
    if (node.AttrName().empty())
        out.Open(name);
    else
        out.Open(name, TXmlName(node.AttrName()), node.AttrValue());
    // Depth first in document order, with Close after the children: the sink completes a line only
    // when its element closes.
    for (const auto& child : node.Children()) Feed(*child, out);
    out.Close();
}

// The builder's lines, one at a time, into the preview.
class TGenkaPreviewSink final : public TGenkaLineSink {
  public:
    explicit TGenkaPreviewSink(TExportPreviewBuilder& builder) : builder_(builder) {}
    void BeginSection(int kind) override {
        // The names given here set how many values each following Line call must bring; the
        // builder throws on any other number.
        builder_.BeginSection(THojinZeiGenka19DataMake::FormId(kind),
                              THojinZeiGenka19DataMake::LineElementName(kind, 0),
                              THojinZeiGenka19DataMake::SectionNames(kind));
    }
    void Line(const std::vector<std::string>& values) override { builder_.Line(values); }
    void EndSection(int, const TGenkaTrailer& trailer) override {
        builder_.EndSection(trailer.Element, trailer.Values);
    }

  private:
    TExportPreviewBuilder& builder_;
};

// True only if the whole text is a number that fits: "1200" passes, while "", "1,200" and "12.5"
// do not. n may already hold the leading digits when false comes back, so it must be used only on
// true.
bool ParseWholeYen(std::string_view value, std::int64_t& n) {
    if (value.empty()) return false;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), n);
    return error == std::errc() && end == value.data() + value.size();
}

}  // namespace

const std::vector<std::string>& TPreviewLines::Row(std::size_t i) const {
    // A default-constructed object has no spool; the builder gives it one when the section begins.
    if (!spool_) throw std::out_of_range("preview: no lines");
    return spool_->Row(section_, i);
}

std::string TPreviewLines::Value(std::size_t i, std::size_t column) const {
    return Row(i).at(column);
}

std::size_t TPreviewSection::IndexOf(const std::string& element) const {
    for (std::size_t i = 0; i < Names.size(); ++i)
        if (Names[i] == element) return i;
    return Names.size();
}

std::int64_t TPreviewSection::Total(const TPreviewColumn& column) const {
    for (std::size_t i = 0; i < Columns.size() && i < Totals.size(); ++i)
        if (Columns[i].Element == column.Element) return Totals[i];
    // Also the answer for a column that is not among the section's front columns.
    return 0;
}

std::size_t TExportPreview::LineCount() const {
    std::size_t n = 0;
    for (const auto& section : Sections) n += section.LineCount();
    return n;
}

TExportPreviewBuilder::TExportPreviewBuilder(const std::string& folder)
    : spool_(std::make_shared<TPreviewSpool>(folder)) {}

TExportPreviewBuilder::~TExportPreviewBuilder() = default;

void TExportPreviewBuilder::BeginSection(const std::string& formId, const std::string& lineElement,
                                         std::vector<std::string> names) {
    std::vector<TPreviewColumn> columns;
    if (const TSectionLayout* layout = LayoutOf(formId)) {
        // Keeps the layout's order but only the columns this line really has, so every front
        // column can be found in Names.
        for (const auto& column : layout->Columns)
            if (std::find(names.begin(), names.end(), column.Element) != names.end())
                columns.push_back(column);
    }
    BeginSection(formId, PreviewSectionTitle(formId), lineElement, std::move(names), std::move(columns));
}

void TExportPreviewBuilder::BeginSection(const std::string& formId, const std::string& title,
                                         const std::string& lineElement, std::vector<std::string> names,
                                         std::vector<TPreviewColumn> columns) {
    // A section left open is closed without a trailer, so a caller may begin the next one
    // directly.
    if (open_) EndSection();
    TPreviewSection& s = preview_.Sections.emplace_back();
    s.FormId = formId;
    s.Title = title;
    s.LineElement = lineElement;
    s.Names = std::move(names);
    s.Columns = std::move(columns);
    s.Totals.assign(s.Columns.size(), 0);
    s.Lines.spool_ = spool_;
    s.Lines.section_ = spool_->AddSection(s.Names.size());
    amountAt_.clear();
    // Positions are looked up once per section instead of once per line. Both npos and the
    // Names.size() of an element not found fail the range test in Line, so neither is summed.
    for (const auto& c : s.Columns) amountAt_.push_back(c.Amount ? s.IndexOf(c.Element) : std::string::npos);
    open_ = true;
}

void TExportPreviewBuilder::Line(const std::vector<std::string>& values) {
    if (!open_) throw std::logic_error("preview: a line outside a section");
    TPreviewSection& s = preview_.Sections.back();
    // The spool splits bytes into lines by the number of names alone; one value too many or too
    // few would shift every later line of the block.
    if (values.size() != s.Names.size())
        throw std::logic_error("preview: a line of " + s.FormId + " with " + std::to_string(values.size()) +
                               " values for " + std::to_string(s.Names.size()) + " elements");
    encoded_.clear();
    for (const auto& v : values) {
        AppendLength(encoded_, v.size());
        encoded_ += v;
    }
    spool_->Append(encoded_);
    // Counted after the append, so a line whose write throws is not offered to readers.
    ++s.Lines.count_;
    for (std::size_t c = 0; c < amountAt_.size(); ++c) {
        std::int64_t n = 0;
        // Empty or non-numeric values add nothing, but the line still counts.
        if (amountAt_[c] < values.size() && ParseWholeYen(values[amountAt_[c]], n)) s.Totals[c] += n;
    }
}

void TExportPreviewBuilder::EndSection(const std::string& trailerElement,
                                       std::vector<std::pair<std::string, std::string>> trailer) {
    if (!open_) throw std::logic_error("preview: no section to end");
    TPreviewSection& s = preview_.Sections.back();
    s.TrailerElement = trailerElement;
    s.Trailer = std::move(trailer);
    open_ = false;
}

TExportPreview TExportPreviewBuilder::Finish() {
    if (open_) EndSection();
    // Moves the sections out, so the builder is finished with after this call.
    return std::move(preview_);
}

std::string PreviewSectionTitle(const std::string& formId) {
    const TSectionLayout* layout = LayoutOf(formId);
    return layout ? layout->Title : formId;
}

TExportPreview BuildExportPreview(TComDataExport& exporter) {
    // Built as the finish step builds it, but the document is never saved.
    TXmlSaveDoc doc("1.0", "Shift_JIS", "");
    exporter.SetSystemNode(doc);
    exporter.SetBasicNode(doc);

    TExportPreviewBuilder builder;
    {
        TGenkaPreviewSink sink(builder);
        // True means the lines have already gone through the sink and no data node is needed.
        // Otherwise the body is built as a tree and replayed below.
        if (exporter.ReadDataLines(sink)) return builder.Finish();
    }
    exporter.SetDataNode(doc);
    const TXmlNode* data = doc.Root() ? doc.Root()->Child("DATA") : nullptr;
    if (!data) return builder.Finish();
    // Each child of DATA is one form section, named by its form id, and gets a sink of its own
    // because the sink's state covers a single form.
    for (const auto& form : data->Children()) {
        TSectionSink sink(builder, form->Name());
        for (const auto& child : form->Children()) Feed(*child, sink);
        sink.Finish();
    }
    return builder.Finish();
}

bool RunPreviewStep(TComDataExport& exporter, TExportPreview& out) {
    UI().ProgressShow(kMsgPreviewProgressCaption, kMsgPreviewProgressInfo);
    std::string exportError;
    bool informational = false;
    std::string unexpected;
    bool ok = false;
    try {
        if (DMExists() && DM().DatConnected())
            exporter.SetDataConnection(&DM().IBDatabaseDAT(), &DM().IBTransactionDAT());
        // Ends with the try block, on success or exception, so the detail line is cleared while
        // the progress window is still up.
        const TExportCountsScope counts(exporter);
        // Assigned only when the build succeeds; after an exception out keeps its former content.
        out = BuildExportPreview(exporter);
        ok = true;
    } catch (const EDataExportError& e) {
        // Only the text is kept here. The box is shown further down, once the progress window is
        // hidden.
        exportError = ExportErrorText(e);
        informational = IsInformationalExportCode(e.Code);
    } catch (const std::exception& e) {
        unexpected = e.what();
    } catch (...) {
        unexpected = "不明なエラーが発生しました。";
    }
    // Reached on every path, since the handlers above catch everything; the exporter does not keep
    // the data module's connection beyond this run.
    exporter.SetDataConnection(nullptr);
    UI().ProgressHide();
    if (!exportError.empty()) {
        UI().ShowMessage(informational ? TMsgKind::Information : TMsgKind::Error, TMsgButtons::Ok,
                         exportError);
    } else if (!ok) {
        ReportUnexpectedError(std::runtime_error(unexpected));
    }
    return ok;
}
