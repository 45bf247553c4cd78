/*
 * Checks the DATA tree that the builder puts into a document, without any database: records are
 * made by hand, go through the Make methods and are written by WriteDataNode. The lines are held
 * in the document as fragments, so Expand replays them through a TreeSink into plain Elem trees
 * that a test can walk. WriteDataNode takes the rows out of the builder, so a test that wants to
 * compare them copies them before that call.
 */
#include <gtest/gtest.h>

#include "GenkaTestData.h"
#include "export/common/XmlSaveDoc.h"
#include "export/depreciation/HojinZeiGenka19DataMake.h"
#include "util/Cp932.h"

using namespace genka_test;

namespace {

// An element as a reader of the file sees it: fragments expanded into their elements.
struct Elem {
    std::string name, attrName, attrValue;
    // Tells an element with an empty text apart from one that has no text at all.
    bool hasText = false;
    std::string text;
    std::vector<Elem> children;

    // Returns the first child of that name, or null. A repeated name, such as the line elements,
    // has to be reached by index.
    const Elem* Child(const std::string& n) const {
        for (const auto& c : children)
            if (c.name == n) return &c;
        return nullptr;
    }
};

// Rebuilds elements from the calls of a fragment. The last entry of open_ is the element that
// receives children; it starts as the given parent, so the outermost elements of the fragment
// become children of that parent.
class TreeSink : public TXmlSink {
  public:
    explicit TreeSink(Elem& parent) { open_.push_back(&parent); }
    // The name goes in twice only to fill the parameter; with false as the last argument the
    // attribute is ignored.
    void Open(const TXmlName& name) override { Open(name, name, {}, false); }
    void Open(const TXmlName& name, const TXmlName& attrName, std::string_view attrValue) override {
        Open(name, attrName, attrValue, true);
    }
    void Close() override { open_.pop_back(); }
    void TextElement(const TXmlName& name, std::string_view text) override {
        // Not put on the stack: a text element takes no children and no Close follows it.
        Elem& e = open_.back()->children.emplace_back();
        e.name = name.Text(), e.hasText = true, e.text = text;
    }

  private:
    void Open(const TXmlName& name, const TXmlName& attrName, std::string_view attrValue, bool withAttr) {
        Elem& e = open_.back()->children.emplace_back();
        e.name = name.Text();
        if (withAttr) e.attrName = attrName.Text(), e.attrValue = attrValue;
        // The pointer refers into a vector that can move its elements when it grows. It stays
        // valid because a sibling is added only after Close has taken this entry off the stack.
        open_.push_back(&e);
    }
    std::vector<Elem*> open_;
};

Elem Expand(const TXmlNode& node) {
    Elem e{node.Name(), node.AttrName(), node.AttrValue(), node.HasText(), node.Text(), {}};
    for (const auto& c : node.Children()) {
        // A fragment has no element of its own. Its elements take its place among the siblings,
        // which keeps a trailer behind the lines.
        if (c->Fragment()) {
            TreeSink sink(e);
            c->Fragment()->Write(sink);
        } else {
            e.children.push_back(Expand(*c));
        }
    }
    return e;
}

struct Document {
    TXmlSaveDoc doc{"1.0", "Shift_JIS"};
    // SYSTEM and BASIC come first, so DATA becomes the third child of the root. Data() fetches it
    // by that position, and at() throws if nothing was written.
    Document() {
        TXmlNode* root = doc.CreateRoot("REPORT", "");
        doc.AddNode(root, "SYSTEM");
        doc.AddNode(root, "BASIC");
    }
    Elem Data() const { return Expand(*doc.Root()->Children().at(2)); }
};

// The date is set because a straight-line asset without one is refused.
TAssetRecord Asset(const char* name) {
    TAssetRecord a;
    a.KName = "備品";
    a.Meisyou = name;
    a.SyutoDate = D(2020, 1, 1);
    a.Kisokin = Yen(100000);
    a.SyoukinKei = Yen(33333);
    return a;
}

std::vector<std::string> ChildNames(const Elem& e) {
    std::vector<std::string> out;
    for (const auto& c : e.children) out.push_back(c.name);
    return out;
}

TEST(GenkaDataNode, SectionsLinesAndLumpSumTrailer) {
    THojinZeiGenka19DataMake b(Period2023());
    b.MakeTeigaku(From({Asset("机"), Asset("椅子")}));
    b.MakeIkkatu(From({Asset("パソコン")}));
    // Copied now, since WriteDataNode empties the builder's rows.
    std::vector<std::vector<std::string>> rows = {b.SectionRows(kGenkaTeigaku).Row(0),
                                                  b.SectionRows(kGenkaTeigaku).Row(1)};
    Document d;
    b.WriteDataNode(d.doc);
    // The rows now belong to the document.
    EXPECT_TRUE(b.SectionRows(kGenkaTeigaku).Empty());
    EXPECT_TRUE(b.SectionRows(kGenkaIkkatu).Empty());

    const Elem data = d.Data();
    EXPECT_EQ(data.name, "DATA");
    ASSERT_EQ(ChildNames(data), (std::vector<std::string>{"HJK160119", "HJK160819"}));

    const Elem& teigaku = data.children[0];
    ASSERT_EQ(teigaku.children.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        const Elem& line = teigaku.children[i];
        EXPECT_EQ(line.name, "TEIGAKU_MEISAI_19");
        EXPECT_EQ(line.attrName, "line");
        EXPECT_EQ(line.attrValue, std::to_string(i + 1));
        // Names and row columns share one order, so child j carries the text of column j. The loop
        // checks all 61 of them, empty texts included.
        ASSERT_EQ(ChildNames(line), THojinZeiGenka19DataMake::SectionNames(kGenkaTeigaku));
        for (std::size_t j = 0; j < 61; ++j) {
            EXPECT_TRUE(line.children[j].hasText);
            EXPECT_EQ(line.children[j].text, rows[i][j]) << j;
        }
    }
    EXPECT_EQ(teigaku.children[1].Child("TEIGAKU_MEISAI_19_0300")->text, "椅子            ");

    const Elem& ikkatu = data.children[1];
    ASSERT_EQ(ChildNames(ikkatu), (std::vector<std::string>{"IKKATU_MEISAI", "IKKATU_TOUKI"}));
    EXPECT_EQ(ikkatu.children[0].attrValue, "1");  // numbering restarts in every section
    EXPECT_EQ(ikkatu.children[0].children.size(), 15u);
    // The trailer stands once after the lines and has no line attribute.
    const Elem& touki = ikkatu.children[1];
    EXPECT_EQ(touki.attrName, "");
    std::vector<std::string> toukiNames(THojinZeiGenka19DataMake::ToukiNames().begin(),
                                        THojinZeiGenka19DataMake::ToukiNames().end());
    ASSERT_EQ(ChildNames(touki), toukiNames);
    // With a single asset the figure equals that asset's Kisokin of 100000.
    EXPECT_EQ(touki.Child("IKKATU_TOUKI_0200")->text, "100000");
    EXPECT_EQ(touki.Child("IKKATU_TOUKI_0300")->text, "12");
    EXPECT_EQ(touki.Child("IKKATU_TOUKI_0400")->text, "33333");
    EXPECT_TRUE(touki.Child("IKKATU_TOUKI_1000")->hasText);
}

TEST(GenkaDataNode, LeaseTrailerAndSectionOrder) {
    THojinZeiGenka19DataMake b(Period2023());
    // Built in the order of the run; written in the order of the forms.
    b.MakeTeiritu(From({Asset("a")}));
    b.MakeKintou(From({Asset("b")}));
    b.MakeShougaku(From({Asset("c"), Asset("d"), Asset("e")}));
    b.MakeLease(From({Asset("f"), Asset("g")}));
    Document d;
    b.WriteDataNode(d.doc);
    const Elem data = d.Data();
    ASSERT_EQ(ChildNames(data),
              (std::vector<std::string>{"HJK160219", "HJK160419", "HJK160619", "HJK160719"}));
    const Elem& lease = data.children[1];
    // LEASE_OTHER follows the two lines once, whatever their number is here.
    ASSERT_EQ(ChildNames(lease), (std::vector<std::string>{"LEASE_MEISAI", "LEASE_MEISAI", "LEASE_OTHER"}));
    const Elem& other = lease.children[2];
    ASSERT_EQ(ChildNames(other), (std::vector<std::string>{"LEASE_BIKOU_UP", "LEASE_BIKOU_DW"}));
    // Both remarks are written as elements with an empty text and are not left out.
    for (const auto& c : other.children) {
        EXPECT_TRUE(c.hasText);
        EXPECT_EQ(c.text, "");
    }
    const Elem& shougaku = data.children[3];
    EXPECT_EQ(shougaku.children[2].attrValue, "3");
    EXPECT_EQ(shougaku.children[2].Child("SHOUGAKU_MEISAI_0310")->text, "e");
}

// A Make call without records creates no form, yet DATA itself is written. Status 3 is the same
// that a run over an empty register gives.
TEST(GenkaDataNode, NoAssetStillWritesAnEmptyData) {
    THojinZeiGenka19DataMake b(Period2023());
    b.MakeTeigaku(From({}));
    b.MakeIkkatu(From({}));
    Document d;
    b.WriteDataNode(d.doc);
    EXPECT_EQ(d.Data().name, "DATA");
    EXPECT_TRUE(d.Data().children.empty());
    EXPECT_EQ(b.Status(), 3);
}

TEST(GenkaDataNode, RowsOutliveTheBuilderAndSerialiseLikeTheTree) {
    // The same lines built as ordinary nodes and as a fragment give the same bytes.
    std::vector<TAssetRecord> assets = {Asset("机"), Asset("A&B ㈱①"), Asset("椅子")};
    // One name holds an ampersand and characters beyond plain Shift_JIS, so escaping and encoding
    // are compared as well.
    Document viaFragment;
    std::vector<std::vector<std::string>> rows;
    {
        THojinZeiGenka19DataMake b(Period2023());
        b.MakeTeigaku(From(assets));
        for (std::size_t i = 0; i < 3; ++i) rows.push_back(b.SectionRows(kGenkaTeigaku).Row(i));
        b.WriteDataNode(viaFragment.doc);
    }  // builder freed before the save, as in the export

    Document viaNodes;
    // A null parent puts DATA directly under the root, the place WriteDataNode uses; otherwise the
    // bytes could not be equal.
    TXmlNode* form = viaNodes.doc.AddNode(viaNodes.doc.AddNode(nullptr, "DATA"), "HJK160119");
    const auto& names = THojinZeiGenka19DataMake::SectionNames(kGenkaTeigaku);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        TXmlNode* line = viaNodes.doc.AddNode(form, "TEIGAKU_MEISAI_19", "line", std::to_string(i + 1));
        for (std::size_t j = 0; j < names.size(); ++j) viaNodes.doc.AddTextNode(line, names[j], rows[i][j]);
    }
    EXPECT_EQ(viaFragment.doc.ToBytes(), viaNodes.doc.ToBytes());
    // Saving twice gives the same file: the fragment is not consumed.
    EXPECT_EQ(viaFragment.doc.ToBytes(), viaNodes.doc.ToBytes());
}

TEST(GenkaDataNode, MarkupInNamesReachesTheFileEscaped) {
    THojinZeiGenka19DataMake b(Period2023());
    TAssetRecord a = Asset("A&B<C>\"D'");
    a.KName = "科目&<>";
    b.MakeTeigaku(From({a}));
    Document d;
    b.WriteDataNode(d.doc);
    const std::string file = cp932::Decode(d.doc.ToBytes());
    // The padding is counted on the raw name, before escaping: A&B<C>"D' is 9 wide and gets 7
    // spaces to reach 16, although its escaped form is longer. The account name 科目&<> is 7 wide
    // and gets 9.
    EXPECT_NE(file.find("<TEIGAKU_MEISAI_19_0300>A&amp;B&lt;C&gt;&quot;D&apos;       <"), std::string::npos)
        << file;
    EXPECT_NE(file.find("<TEIGAKU_MEISAI_19_0100>科目&amp;&lt;&gt;         <"), std::string::npos) << file;
    EXPECT_EQ(file.find("A&B"), std::string::npos);
}

}  // namespace
