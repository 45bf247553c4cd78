#pragma once
// The expected failure of an export step, caught only by the finish step. Codes 16 and 6 are shown
// as information (the wizard stays open), every other code as an error.
#include <cstdint>
#include <stdexcept>
#include <string>

class EDataExportError : public std::runtime_error {
  public:
    EDataExportError(const std::string& message, std::string detail, std::int32_t code)
        : std::runtime_error(message), Detail(std::move(detail)), Code(code) {}

    std::string Detail;
    std::int32_t Code;
};
