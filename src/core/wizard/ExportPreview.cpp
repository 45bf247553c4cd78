#include "wizard/ExportPreview.h"

#include <charconv>
#include <exception>
#include <stdexcept>

#include "app/UserInterface.h"
#include "db/DM.h"
#include "export/ComDataExport.h"
#include "export/ExportDriver.h"
#include "export/HojinZeiGenkaDataExport.h"
#include "export/XmlSaveDoc.h"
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

const TSectionLayout* LayoutOf(const std::string& formId) {
    for (const auto& layout : Layouts())
        if (formId == layout.FormId) return &layout;
    return nullptr;
}

// Collects the elements of one form section as the file would hold them: line elements (those with
// their "line" attribute) with one text element per value, and the trailer after them.
class TSectionSink final : public TXmlSink {
  public:
    explicit TSectionSink(TPreviewSection& section) : section_(section) {}

    void Open(const TXmlName& name) override { OpenElement(name.Text(), false); }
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
        if (depth_ != 1) throw std::logic_error("preview: a value outside a line of " + section_.FormId);
        if (inLine_) {
            names_.push_back(name.Text());
            values_.emplace_back(text);
        } else {
            section_.Trailer.emplace_back(name.Text(), std::string(text));
        }
    }

  private:
    void OpenElement(const std::string& name, bool line) {
        if (depth_++ > 0) throw std::logic_error("preview: an unexpected element inside " + name);
        inLine_ = line;
        if (line) {
            if (section_.LineElement.empty()) section_.LineElement = name;
            names_.clear();
            values_.clear();
        } else {
            section_.TrailerElement = name;
        }
    }
    void EndLine() {
        if (section_.Names.empty() && section_.LineCount() == 0) {
            section_.Names = names_;
            section_.Lines = TRowStore(names_.size());
        } else if (names_ != section_.Names) {
            throw std::logic_error("preview: the lines of " + section_.FormId + " differ in their elements");
        }
        section_.Lines.Append(values_);
    }

    TPreviewSection& section_;
    int depth_ = 0;
    bool inLine_ = false;
    std::vector<std::string> names_;
    std::vector<std::string> values_;
};

// Hands a node of the tree to a sink the way saving the document writes it.
void Feed(const TXmlNode& node, TXmlSink& out) {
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
    for (const auto& child : node.Children()) Feed(*child, out);
    out.Close();
}

}  // namespace

std::size_t TPreviewSection::IndexOf(const std::string& element) const {
    for (std::size_t i = 0; i < Names.size(); ++i)
        if (Names[i] == element) return i;
    return Names.size();
}

std::int64_t TPreviewSection::Total(const TPreviewColumn& column) const {
    const std::size_t index = IndexOf(column.Element);
    if (index >= Names.size()) return 0;
    std::int64_t total = 0;
    for (std::size_t row = 0; row < Lines.Size(); ++row) {
        Lines.ForEachValue(row, [&](std::size_t j, std::string_view value) {
            if (j != index || value.empty()) return;
            std::int64_t n = 0;
            const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), n);
            if (error == std::errc() && end == value.data() + value.size()) total += n;
        });
    }
    return total;
}

std::size_t TExportPreview::LineCount() const {
    std::size_t n = 0;
    for (const auto& section : Sections) n += section.LineCount();
    return n;
}

std::string PreviewSectionTitle(const std::string& formId) {
    const TSectionLayout* layout = LayoutOf(formId);
    return layout ? layout->Title : formId;
}

TExportPreview BuildExportPreview(TComDataExport& exporter) {
    // Built as the finish step builds it, but kept: the document is never saved.
    TXmlSaveDoc doc("1.0", "Shift_JIS", "");
    exporter.SetSystemNode(doc);
    exporter.SetBasicNode(doc);
    exporter.SetDataNode(doc);

    TExportPreview preview;
    const TXmlNode* data = doc.Root() ? doc.Root()->Child("DATA") : nullptr;
    if (!data) return preview;
    for (const auto& form : data->Children()) {
        TPreviewSection& section = preview.Sections.emplace_back();
        section.FormId = form->Name();
        section.Title = PreviewSectionTitle(section.FormId);
        TSectionSink sink(section);
        for (const auto& child : form->Children()) Feed(*child, sink);
        if (const TSectionLayout* layout = LayoutOf(section.FormId)) {
            for (const auto& column : layout->Columns)
                if (section.IndexOf(column.Element) < section.Names.size()) section.Columns.push_back(column);
        }
    }
    return preview;
}

bool RunPreviewStep(TComDataExport& exporter, TExportPreview& out) {
    UI().ProgressShow(kMsgPreviewProgressCaption, kMsgPreviewProgressInfo);
    auto* genka = dynamic_cast<THojinZeiGenkaDataExport*>(&exporter);
    std::string exportError;
    bool informational = false;
    std::string unexpected;
    bool ok = false;
    try {
        if (genka && DMExists() && DM().DatConnected())
            genka->SetDataConnection(&DM().IBDatabaseDAT(), &DM().IBTransactionDAT());
        const TExportCountsScope counts(exporter);
        out = BuildExportPreview(exporter);
        ok = true;
    } catch (const EDataExportError& e) {
        exportError = ExportErrorText(e);
        informational = IsInformationalExportCode(e.Code);
    } catch (const std::exception& e) {
        unexpected = e.what();
    } catch (...) {
        unexpected = "不明なエラーが発生しました。";
    }
    if (genka) genka->SetDataConnection(nullptr);
    UI().ProgressHide();
    if (!exportError.empty()) {
        UI().ShowMessage(informational ? TMsgKind::Information : TMsgKind::Error, TMsgButtons::Ok,
                         exportError);
    } else if (!ok) {
        ReportUnexpectedError(std::runtime_error(unexpected));
    }
    return ok;
}
