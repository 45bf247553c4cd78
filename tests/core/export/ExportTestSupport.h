#pragma once
// Shared pieces of the export tests: an export class whose product and body a test chooses, and a
// fixture with every platform folder and the registry file in a temporary folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "TestEnv.h"
#include "app/AppInfo.h"
#include "export/ComDataExport.h"
#include "export/common/XmlSaveDoc.h"
#include "util/Cp932.h"

class TTestExport : public TComDataExport {
  public:
    using TComDataExport::SetProductIdentity;
    using TComDataExport::TComDataExport;
    void SetDataNode(TXmlSaveDoc& doc) override {
        if (onData) onData(doc);
    }
    std::function<void(TXmlSaveDoc&)> onData;
};

class ExportTestBase : public ::testing::Test {
  protected:
    ScopedPlatformRoot env;

    ExportTestBase() { SetAppInfoDefaults(AppInfo()); }

    std::string IniDir() const { return env.CommonAppData() + "/zormek/vorlinzaimu/ini"; }
    std::string ZenowanIni() const { return IniDir() + "/Zenowan.ini"; }
    // Both files are code page 932 on disk; text is UTF-8.
    void WriteRegistry(const std::string& text) const {
        WriteFileBytes(env.RegistryFile(), cp932::Encode(text));
    }
    void WriteZenowanIni(const std::string& text) const {
        std::filesystem::create_directories(IniDir());
        WriteFileBytes(ZenowanIni(), cp932::Encode(text));
    }
};

// Compact picture of a subtree: NAME=text for text elements, NAME(children) otherwise, with
// @attr=value after the name when set.
inline std::string Describe(const TXmlNode& node) {
    std::string out = node.Name();
    if (!node.AttrName().empty()) out += "@" + node.AttrName() + "=" + node.AttrValue();
    if (node.HasText()) return out + "=" + node.Text();
    out += "(";
    for (std::size_t i = 0; i < node.Children().size(); ++i)
        out += (i ? "," : "") + Describe(*node.Children()[i]);
    return out + ")";
}
