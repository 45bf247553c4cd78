#pragma once
// The start-up check of the export object against the installed accounting product.
class TComDataExport;

// A target name, and an installed accounting product at least as new as required. False (after the
// message): the program must stop.
bool CheckExportProduct(const TComDataExport& exporter);
