#include "export/depreciation/AssetQuery.h"

#include <stdexcept>

const std::string& genka_sql::ForGshouhou(int gshouhou) {
    switch (gshouhou) {
        case 1: return kGshouhou1;
        case 2: return kGshouhou2;
        case 3: return kGshouhou3;
        case 4: return kGshouhou4;
        case 5: return kGshouhou5;
        case 6: return kGshouhou6;
        default: throw std::out_of_range("no such depreciation method");
    }
}
