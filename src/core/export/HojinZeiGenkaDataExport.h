#pragma once
// The export class of this build: the depreciation schedules for the consolidated-tax application.
#include "export/ComDataExport.h"

class THojinZeiGenkaDataExport : public TComDataExport {
  public:
    using TComDataExport::TComDataExport;

    // Writes the DATA element with the depreciation schedules.
    void SetDataNode(TXmlSaveDoc& doc) override;
};
