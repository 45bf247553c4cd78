#include "export/HojinZeiGenkaDataExport.h"

void THojinZeiGenkaDataExport::SetDataNode(TXmlSaveDoc& /*doc*/) {
    // The depreciation schedule builder writes the body here.
}
