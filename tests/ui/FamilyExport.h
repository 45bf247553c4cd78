#pragma once
// The wizard window with the export object of another product code of the family.
#include <cstdint>
#include <memory>
#include <string>

#include "Form1.h"
#include "export/HojinZeiGenkaDataExport.h"

class TFamilyExport final : public THojinZeiGenkaDataExport {
  public:
    TFamilyExport(const std::string& code, const std::string& output, std::int32_t launchValue)
        : THojinZeiGenkaDataExport(output, launchValue) {
        SetProductIdentity(code, "RC25");
    }
};

inline TForm1::TExportFactory FamilyFactory(const std::string& code) {
    return [code](const std::string& output, std::int32_t launchValue) -> std::unique_ptr<TComDataExport> {
        return std::make_unique<TFamilyExport>(code, output, launchValue);
    };
}
