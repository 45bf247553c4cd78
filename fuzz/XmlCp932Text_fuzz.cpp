// A text handed to the link file's writer as code page 932 bytes comes out exactly as the same text
// handed over decoded, UTF-8: the same bytes, or the same failure.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include "export/common/XmlSaveDoc.h"
#include "util/Cp932.h"

namespace {

class TextFragment : public TXmlFragment {
  public:
    TextFragment(std::string text, bool asCp932) : text_(std::move(text)), asCp932_(asCp932) {}
    void Write(TXmlSink& out) const override {
        static const TXmlName name("C");
        if (asCp932_)
            out.TextElementCp932(name, text_);
        else
            out.TextElement(name, cp932::Decode(text_));
        out.TextElement(name, "after");
    }

  private:
    std::string text_;
    bool asCp932_;
};

std::string Written(const std::string& text, bool asCp932) {
    TXmlSaveDoc doc("1.0", "Shift_JIS");
    doc.AddFragment(doc.CreateRoot("R", ""), std::make_unique<TextFragment>(text, asCp932));
    try {
        return doc.ToBytes();
    } catch (const EXmlSaveError& e) {
        return std::string("failed: ") + e.what();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (!cp932::IsDecodable(text)) return 0;  // the writer is given only what the reading checked
    if (Written(text, true) != Written(text, false)) std::abort();
    return 0;
}
