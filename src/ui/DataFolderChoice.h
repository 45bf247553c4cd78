#pragma once
// A plain folder choice standing in for the data selection window while that window is not part of
// the program: it asks for the data set's folder and leaves it in SystemDef().DataPath.
#include "selection/ProcessingRegistry.h"

class TDataFolderChoice final : public TProcessingUnitBase {
  protected:
    std::string Caption() const override { return "データ選択"; }
    void ShowModeless() override { ShowModal(); }
    int ShowModal() override;
};
