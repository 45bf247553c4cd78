// A text handed to the link file's writer as code page 932 bytes comes out exactly as the same text
// handed over decoded, UTF-8: the same bytes, or the same failure.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "export/common/XmlSaveDoc.h"
#include "util/Cp932.h"

namespace {

struct MemoryOutput : TXmlOutput {
    std::string* bytes;
    explicit MemoryOutput(std::string* b) : bytes(b) {}
    void Write(std::string_view chunk) override { bytes->append(chunk); }
    void Commit() override {}
};

std::string Written(const std::string& text, bool asCp932) {
    static const TXmlName name("C");
    std::string bytes;
    TXmlSaveDoc doc("1.0", "Shift_JIS");
    doc.StreamTo(std::make_unique<MemoryOutput>(&bytes));
    doc.StreamContent(doc.CreateRoot("R", ""), [&](TXmlSink& out) {
        if (asCp932)
            out.TextElementCp932(name, text);
        else
            out.TextElement(name, cp932::Decode(text));
        out.TextElement(name, "after");
    });
    try {
        doc.FinishStream();
    } catch (const EXmlSaveError& e) {
        return std::string("failed: ") + e.what();
    }
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (!cp932::IsDecodable(text)) return 0;  // the writer is given only what the reading checked
    if (Written(text, true) != Written(text, false)) std::abort();
    return 0;
}
