#pragma once
// Half-width characters to their full-width forms, as the name conditions of the data selection
// compare texts. Texts are UTF-8.
#include <string>
#include <string_view>

// ASCII letters, digits and signs to U+FF01..U+FF5E, the blank to the ideographic space U+3000 and
// half-width katakana to full-width katakana, a following voiced or semi-voiced sound mark joined
// with its letter where Japanese has the combined letter. Every other character is kept. Malformed
// UTF-8 bytes are kept as they are.
std::string ToFullWidth(std::string_view text);

// ToFullWidth, then full-width Latin small letters to capitals.
std::string ToFullWidthUpper(std::string_view text);
