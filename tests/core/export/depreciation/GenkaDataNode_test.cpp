#include <gtest/gtest.h>

#include "GenkaTestData.h"
#include "export/XmlSaveDoc.h"
#include "export/depreciation/HojinZeiGenka19DataMake.h"
#include "util/Cp932.h"

using namespace genka_test;

namespace {

struct Document {
    TXmlSaveDoc doc{"1.0", "Shift_JIS"};
    Document() {
        TXmlNode* root = doc.CreateRoot("REPORT", "");
        doc.AddNode(root, "SYSTEM");
        doc.AddNode(root, "BASIC");
    }
    const TXmlNode& Data() const { return *doc.Root()->Children().at(2); }
};

TAssetRecord Asset(const char* name) {
    TAssetRecord a;
    a.KName = "備品";
    a.Meisyou = name;
    a.SyutoDate = D(2020, 1, 1);
    a.Kisokin = Yen(100000);
    a.SyoukinKei = Yen(33333);
    return a;
}

std::vector<std::string> ChildNames(const TXmlNode& node) {
    std::vector<std::string> out;
    for (const auto& c : node.Children()) out.push_back(c->Name());
    return out;
}

TEST(GenkaDataNode, SectionsLinesAndLumpSumTrailer) {
    THojinZeiGenka19DataMake b(Period2023());
    b.MakeTeigaku(From({Asset("机"), Asset("椅子")}));
    b.MakeIkkatu(From({Asset("パソコン")}));
    Document d;
    b.WriteDataNode(d.doc);

    const TXmlNode& data = d.Data();
    EXPECT_EQ(data.Name(), "DATA");
    ASSERT_EQ(ChildNames(data), (std::vector<std::string>{"HJK160119", "HJK160819"}));

    const TXmlNode& teigaku = *data.Children()[0];
    ASSERT_EQ(teigaku.Children().size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        const TXmlNode& line = *teigaku.Children()[i];
        EXPECT_EQ(line.Name(), "TEIGAKU_MEISAI_19");
        EXPECT_EQ(line.AttrName(), "line");
        EXPECT_EQ(line.AttrValue(), std::to_string(i + 1));
        ASSERT_EQ(ChildNames(line), THojinZeiGenka19DataMake::SectionNames(kGenkaTeigaku));
        for (std::size_t j = 0; j < 61; ++j) {
            EXPECT_TRUE(line.Children()[j]->HasText());
            EXPECT_EQ(line.Children()[j]->Text(), b.SectionRows(kGenkaTeigaku).Value(i, j)) << j;
        }
    }
    EXPECT_EQ(teigaku.Children()[1]->Child("TEIGAKU_MEISAI_19_0300")->Text(), "椅子            ");

    const TXmlNode& ikkatu = *data.Children()[1];
    ASSERT_EQ(ChildNames(ikkatu), (std::vector<std::string>{"IKKATU_MEISAI", "IKKATU_TOUKI"}));
    EXPECT_EQ(ikkatu.Children()[0]->AttrValue(), "1");  // numbering restarts in every section
    EXPECT_EQ(ikkatu.Children()[0]->Children().size(), 15u);
    const TXmlNode& touki = *ikkatu.Children()[1];
    EXPECT_EQ(touki.AttrName(), "");
    std::vector<std::string> toukiNames(THojinZeiGenka19DataMake::ToukiNames().begin(),
                                        THojinZeiGenka19DataMake::ToukiNames().end());
    ASSERT_EQ(ChildNames(touki), toukiNames);
    EXPECT_EQ(touki.Child("IKKATU_TOUKI_0200")->Text(), "100000");
    EXPECT_EQ(touki.Child("IKKATU_TOUKI_0300")->Text(), "12");
    EXPECT_EQ(touki.Child("IKKATU_TOUKI_0400")->Text(), "33333");
    EXPECT_TRUE(touki.Child("IKKATU_TOUKI_1000")->HasText());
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
    const TXmlNode& data = d.Data();
    ASSERT_EQ(ChildNames(data),
              (std::vector<std::string>{"HJK160219", "HJK160419", "HJK160619", "HJK160719"}));
    const TXmlNode& lease = *data.Children()[1];
    ASSERT_EQ(ChildNames(lease), (std::vector<std::string>{"LEASE_MEISAI", "LEASE_MEISAI", "LEASE_OTHER"}));
    const TXmlNode& other = *lease.Children()[2];
    ASSERT_EQ(ChildNames(other), (std::vector<std::string>{"LEASE_BIKOU_UP", "LEASE_BIKOU_DW"}));
    for (const auto& c : other.Children()) {
        EXPECT_TRUE(c->HasText());
        EXPECT_EQ(c->Text(), "");
    }
    const TXmlNode& shougaku = *data.Children()[3];
    EXPECT_EQ(shougaku.Children()[2]->AttrValue(), "3");
    EXPECT_EQ(shougaku.Children()[2]->Child("SHOUGAKU_MEISAI_0310")->Text(), "e");
}

TEST(GenkaDataNode, NoAssetStillWritesAnEmptyData) {
    THojinZeiGenka19DataMake b(Period2023());
    b.MakeTeigaku(From({}));
    b.MakeIkkatu(From({}));
    Document d;
    b.WriteDataNode(d.doc);
    EXPECT_EQ(d.Data().Name(), "DATA");
    EXPECT_TRUE(d.Data().Children().empty());
    EXPECT_EQ(b.Status(), 3);
}

TEST(GenkaDataNode, MarkupInNamesReachesTheFileEscaped) {
    THojinZeiGenka19DataMake b(Period2023());
    TAssetRecord a = Asset("A&B<C>\"D'");
    a.KName = "科目&<>";
    b.MakeTeigaku(From({a}));
    Document d;
    b.WriteDataNode(d.doc);
    const std::string file = cp932::Decode(d.doc.ToBytes());
    EXPECT_NE(file.find("<TEIGAKU_MEISAI_19_0300>A&amp;B&lt;C&gt;&quot;D&apos;       <"), std::string::npos)
        << file;
    EXPECT_NE(file.find("<TEIGAKU_MEISAI_19_0100>科目&amp;&lt;&gt;         <"), std::string::npos) << file;
    EXPECT_EQ(file.find("A&B"), std::string::npos);
}

}  // namespace
