#include "export/common/XmlSaveDoc.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <utility>

#include "platform/FileWriter.h"
#include "util/Cp932.h"
#include "util/SjisBytes.h"
#include "util/TextUtil.h"

namespace fs = std::filesystem;

namespace {

// Bytes handed to the file per write; the serialised document is never held whole.
constexpr std::size_t kChunkBytes = 256 * 1024;

bool IsNameStart(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || c >= 0x80;
}

bool IsNameChar(unsigned char c) {
    return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

bool IsXmlName(std::string_view name) {
    if (name.empty() || !IsNameStart(static_cast<unsigned char>(name[0]))) return false;
    for (unsigned char c : Bytes(name))
        if (!IsNameChar(c)) return false;
    return true;
}

bool IsAscii(std::string_view text) {
    for (unsigned char c : Bytes(text))
        if (c >= 0x80) return false;
    return true;
}

// Printable ASCII without markup characters goes to the file as it is, which is what nearly every
// schedule value is (amounts, rates, month counts). Looked up: tens of millions of cells ask.
struct TPlainBytes {
    std::array<bool, 256> plain{};
    constexpr TPlainBytes() {
        for (std::size_t c = 0x20; c < 0x7F; ++c)
            plain[c] = c != '&' && c != '<' && c != '>' && c != '"' && c != '\'';
    }
};
constexpr TPlainBytes kPlainBytes;

bool IsPlain(std::string_view text) {
    for (unsigned char c : Bytes(text))
        if (!kPlainBytes.plain[c]) return false;
    return true;
}

// The entity reference of a markup character, null for any other.
const char* EntityOf(char c) {
    switch (c) {
        case '&':
            return "&amp;";
        case '<':
            return "&lt;";
        case '>':
            return "&gt;";
        case '"':
            return "&quot;";
        case '\'':
            return "&apos;";
        default:
            return nullptr;
    }
}

// XML 1.0 allows no control characters other than tab, line feed and carriage return, not even as
// character references.
void CheckXmlChars(std::string_view text, std::string_view element) {
    for (unsigned char c : Bytes(text)) {
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') {
            char code[8];
            std::snprintf(code, sizeof code, "%02X", c);
            throw EXmlSaveError("element " + std::string(element) + ": control character U+00" + code +
                                " cannot be written to an XML file");
        }
    }
}

// Double escaping is decided here: the tree keeps the caller's text as it is and the serializer
// escapes it exactly once (EscapeText). Escaping before insertion as well would put "A&amp;amp;B" in
// the file for the company "A&B", and the receiving application would read back "A&amp;B" - a wrong
// company name in a tax filing. Escaping once gives every reader the original text.
// Readers also turn a bare CR into LF and, inside attribute values, tab and line breaks into blanks,
// so those go out as character references to come back unchanged.
std::string EscapeForFile(std::string_view text, bool attribute) {
    std::string escaped = TXmlSaveDoc::EscapeText(std::string(text));
    std::string out;
    out.reserve(escaped.size());
    for (char c : escaped) {
        if (c == '\r')
            out += "&#13;";
        else if (attribute && c == '\n')
            out += "&#10;";
        else if (attribute && c == '\t')
            out += "&#9;";
        else
            out += c;
    }
    return out;
}

// Code page 932 adds NEC and IBM rows (㈱, ①, Ⅰ ...) that plain Shift_JIS readers reject, so one such
// character would make the whole file unreadable to them. Written as character references, every XML
// reader gets the same character back, the code page 932 readers included.
bool IsExtensionLead(unsigned char lead) {
    return lead == 0x87 || lead == 0xED || lead == 0xEE || lead >= 0xFA;
}

void AppendReferencingExtensionRows(const std::string& bytes, std::string& out) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (IsLeadByte(c) && i + 1 < bytes.size()) {
            if (IsExtensionLead(c)) {
                const char32_t cp = cp932::DecodeCodePoint(std::string_view(bytes).substr(i, 2));
                out += "&#" + std::to_string(static_cast<unsigned long>(cp)) + ";";
            } else {
                out.append(bytes, i, 2);
            }
            ++i;
        } else {
            out += bytes[i];
        }
    }
}

[[noreturn]] void FailEncoding(std::string_view element, std::string_view why) {
    throw EXmlSaveError("element " + std::string(element) + ": text cannot be written in code page 932 (" +
                        std::string(why) + ")");
}

void AppendEncoded(std::string_view utf8, std::string_view element, std::string& out) {
    std::string bytes;
    try {
        bytes = cp932::Encode(utf8);
    } catch (const cp932::CodecError& e) {
        FailEncoding(element, e.what());
    }
    AppendReferencingExtensionRows(bytes, out);
}

// The bytes of the chunk being filled. Appending is the writer's inner loop, tens of millions of
// pieces in a large file: a bounds check and a copy.
class TChunk {
  public:
    explicit TChunk(std::size_t capacity) : data_(new char[capacity]), capacity_(capacity) {}
    void append(const char* bytes, std::size_t n) {
        if (n > capacity_ - size_) Grow(size_ + n);
        std::memcpy(data_.get() + size_, bytes, n);
        size_ += n;
    }
    TChunk& operator+=(std::string_view bytes) {
        append(bytes.data(), bytes.size());
        return *this;
    }
    TChunk& operator+=(char c) {
        if (size_ == capacity_) Grow(size_ + 1);
        data_[size_++] = c;
        return *this;
    }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    void clear() { size_ = 0; }
    std::string_view View() const { return {data_.get(), size_}; }

  private:
    void Grow(std::size_t needed) {
        const std::size_t capacity = std::max(needed, capacity_ * 2);
        std::unique_ptr<char[]> grown(new char[capacity]);
        std::memcpy(grown.get(), data_.get(), size_);
        data_ = std::move(grown);
        capacity_ = capacity;
    }

    std::unique_ptr<char[]> data_;
    std::size_t size_ = 0;
    std::size_t capacity_;
};

// The reason in the words of the people who read it; the system's own text stays beside it for support.
std::string ErrnoText(int err) {
    const char* plain = nullptr;
    switch (err) {
        case EACCES:
        case EPERM:
        case EROFS:
            plain = "保存先に書き込む権限がありません。";
            break;
        case ENOENT:
        case ENOTDIR:
            plain = "保存先のフォルダが見つかりません。";
            break;
        case ENOSPC:
#ifdef EDQUOT
        case EDQUOT:
#endif
            plain = "ディスクの空き容量が足りません。";
            break;
        case ENAMETOOLONG:
            plain = "ファイル名が長すぎます。";
            break;
        default:
            break;
    }
    std::string system = std::strerror(err);
    return plain ? std::string(plain) + " (" + system + ")" : system;
}

[[noreturn]] void FailSave(const std::string& fileName, const std::string& why) {
    throw EXmlSaveError("ファイルを保存できません: " + fileName + "\r" + why);
}

}  // namespace

TXmlName::TXmlName(std::string_view name) : name_(name) {
    if (!IsXmlName(name)) throw std::invalid_argument("invalid XML name \"" + name_ + "\"");
    if (IsAscii(name)) {
        bytes_ = name_;
    } else {
        try {
            AppendEncoded(name, name, bytes_);
        } catch (const EXmlSaveError& e) {
            throw std::invalid_argument(e.what());
        }
    }
    open_ = "<" + bytes_ + ">";
    close_ = "</" + bytes_ + ">";
    empty_ = open_ + close_;
}

// Serialises into a buffer that is handed on in chunks. It is also the sink of the fragments, whose
// texts it escapes and encodes like those of the tree.
class TXmlSaveDoc::TWriter : public TXmlSink {
  public:
    using TFlush = std::function<void(std::string_view)>;
    explicit TWriter(TFlush flush) : flush_(std::move(flush)), buf_(kChunkBytes + 4096) {}

    void Open(const TXmlName& name) override {
        buf_ += name.open_;
        open_.push_back(&name);
        Spill();
    }
    void Open(const TXmlName& name, const TXmlName& attrName, std::string_view attrValue) override {
        buf_ += '<';
        buf_ += name.bytes_;
        buf_ += ' ';
        buf_ += attrName.bytes_;
        buf_ += "=\"";
        Text(name.name_, attrValue, true);
        buf_ += "\">";
        open_.push_back(&name);
        Spill();
    }
    void Close() override {
        if (open_.size() <= floor_) throw EXmlSaveError("a fragment closed an element it did not open");
        buf_ += open_.back()->close_;
        open_.pop_back();
        Spill();
    }
    void TextElement(const TXmlName& name, std::string_view text) override {
        buf_ += name.open_;
        Text(name.name_, text, false);
        buf_ += name.close_;
        Spill();
    }
    // A line's cells: millions of them in a large file.
    void TextElements(const TXmlName* names, const std::string* texts, std::size_t count) override {
        for (std::size_t i = 0; i < count; ++i) {
            if (texts[i].empty()) {
                buf_ += names[i].empty_;
                continue;
            }
            buf_ += names[i].open_;
            Text(names[i].name_, texts[i], false);
            buf_ += names[i].close_;
        }
        Spill();
    }

    void TextElementCp932(const TXmlName& name, std::string_view cp932) override {
        buf_ += name.open_;
        if (IsPlain(cp932))
            buf_ += cp932;
        else
            Latched([&] { EncodedBytes(name.name_, cp932); });
        buf_ += name.close_;
        Spill();
    }

    // The tree's names were checked when their nodes were added.
    void StartTag(std::string_view name) {
        buf_ += '<';
        Name(name);
    }
    void Attribute(std::string_view element, std::string_view name, std::string_view value) {
        buf_ += ' ';
        Name(name);
        buf_ += "=\"";
        Text(element, value, true);
        buf_ += '"';
    }
    void EndTag(std::string_view name) {
        buf_ += "</";
        Name(name);
        buf_ += '>';
    }
    // Text or an attribute value of element, escaped once.
    void Text(std::string_view element, std::string_view text, bool attribute) {
        if (IsPlain(text)) {
            buf_ += text;
            return;
        }
        Latched([&] { EncodedText(element, text, attribute); });
    }
    void EncodedText(std::string_view element, std::string_view text, bool attribute) {
        // Account and era names repeat on every line: their file form is remembered.
        TCached& slot =
            cache_[(std::hash<std::string_view>()(text) * 2 + (attribute ? 1 : 0)) % cache_.size()];
        if (slot.filled && slot.attribute == attribute && slot.text == text) {
            buf_ += slot.bytes;
            return;
        }
        CheckXmlChars(text, element);
        std::string bytes;
        AppendEncoded(EscapeForFile(text, attribute), element, bytes);
        buf_ += bytes;
        slot.filled = true;
        slot.attribute = attribute;
        slot.text.assign(text);
        slot.bytes = std::move(bytes);
    }
    // What EncodedText writes for the decoded text, from the bytes: markup and CR become references
    // (no trail byte is below 0x40, so every such byte is the character itself), and a character of
    // an extension row takes the path of the UTF-8 text, which writes its canonical code. Whatever
    // else there is goes out in runs as it stands.
    void EncodedBytes(std::string_view element, std::string_view bytes) {
        std::size_t run = 0;
        const auto endRun = [&](std::size_t at) { buf_.append(bytes.data() + run, at - run); };
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            const unsigned char c = static_cast<unsigned char>(bytes[i]);
            if (IsLeadByte(c)) {
                if (i + 1 == bytes.size()) FailEncoding(element, "lead byte without trail byte");
                if (!IsExtensionLead(c)) {
                    ++i;
                    continue;
                }
                endRun(i);
                std::string utf8;
                try {
                    utf8 = cp932::Decode(bytes.substr(i, 2));
                } catch (const cp932::CodecError& e) {
                    FailEncoding(element, e.what());
                }
                std::string encoded;
                AppendEncoded(utf8, element, encoded);
                buf_ += encoded;
                ++i;
                run = i + 1;
                continue;
            }
            const char* reference = c == '\r' ? "&#13;" : EntityOf(static_cast<char>(c));
            if (!reference && (c >= 0x20 || c == '\t' || c == '\n')) continue;
            if (!reference) CheckXmlChars(bytes.substr(i, 1), element);
            endRun(i);
            run = i + 1;
            buf_ += reference;
        }
        endRun(bytes.size());
    }
    void Raw(std::string_view bytes) { buf_ += bytes; }

    // Fragments run between these two: whatever they open they close.
    std::size_t BeginFragment() {
        const std::size_t saved = floor_;
        floor_ = open_.size();
        return saved;
    }
    void EndFragment(std::size_t saved) {
        if (open_.size() != floor_) throw EXmlSaveError("a fragment left an element open");
        floor_ = saved;
    }

    void Spill() {
        if (buf_.size() >= kChunkBytes) Flush();
    }
    void Flush() {
        if (buf_.empty()) return;
        Latched([&] { flush_(buf_.View()); });
        buf_.clear();
    }

    // Failures of encoding and writing go into slot instead of being raised; from the first one on
    // the output is dropped.
    void LatchInto(std::exception_ptr* slot) { latch_ = slot; }
    // After content that threw halfway: forget the elements it left open.
    void AbandonFragment(std::size_t saved) {
        open_.resize(floor_);
        floor_ = saved;
    }

  private:
    // Streaming: a text that cannot be written, or bytes that cannot be kept, are kept for the end,
    // not raised here; after the first failure nothing more is tried.
    template <class Work>
    void Latched(Work&& work) {
        if (!latch_) {
            work();
            return;
        }
        if (*latch_) return;
        try {
            work();
        } catch (const EXmlSaveError&) {
            *latch_ = std::current_exception();
        }
    }

    void Name(std::string_view name) {
        if (IsAscii(name)) {
            buf_ += name;
        } else {
            std::string encoded;
            AppendEncoded(name, name, encoded);
            buf_ += encoded;
        }
    }

    struct TCached {
        bool filled = false;
        bool attribute = false;
        std::string text;
        std::string bytes;
    };

    TFlush flush_;
    TChunk buf_;
    std::array<TCached, 256> cache_;
    std::vector<const TXmlName*> open_;
    std::size_t floor_ = 0;
    std::exception_ptr* latch_ = nullptr;
};

struct TXmlSaveDoc::TStream {
    explicit TStream(std::unique_ptr<TXmlOutput> output)
        : out(std::move(output)), writer([this](std::string_view chunk) { out->Write(chunk); }) {
        writer.LatchInto(&error);
    }
    // Elements whose start tag is written, outermost first, with the index of their next child
    // to write.
    struct TOpen {
        TXmlNode* node;
        std::size_t next;
    };
    std::unique_ptr<TXmlOutput> out;
    TWriter writer;
    std::vector<TOpen> path;
    std::exception_ptr error;  // the first failure to encode or write
};

void TXmlSink::TextElementCp932(const TXmlName& name, std::string_view cp932) {
    TextElement(name, cp932::Decode(cp932));
}

TXmlNode::TXmlNode(const TXmlSaveDoc* owner, TXmlNode* parent, std::string name)
    : owner_(owner), parent_(parent), name_(std::move(name)) {}

const TXmlNode* TXmlNode::Child(const std::string& name) const {
    for (const auto& child : children_)
        if (!child->fragment_ && child->name_ == name) return child.get();
    return nullptr;
}

TXmlSaveDoc::TXmlSaveDoc(std::string version, std::string encoding, std::string standAlone)
    : version_(std::move(version)), encoding_(std::move(encoding)), standAlone_(std::move(standAlone)) {}

TXmlSaveDoc::~TXmlSaveDoc() = default;

void TXmlSaveDoc::CheckName(const std::string& name, const char* operation) {
    if (!IsXmlName(name))
        throw std::invalid_argument(std::string(operation) + ": invalid XML name \"" + name + "\"");
}

TXmlNode* TXmlSaveDoc::CreateRoot(const std::string& name, const std::string& namespaceUri) {
    if (root_) throw std::logic_error("CreateRoot: the document element exists already");
    CheckName(name, "CreateRoot");
    root_.reset(new TXmlNode(this, nullptr, name));
    namespaceUri_ = namespaceUri;
    return root_.get();
}

TXmlNode* TXmlSaveDoc::Append(TXmlNode* parent, const std::string& name, const char* operation) {
    if (!parent) throw std::logic_error(std::string(operation) + ": no parent element");
    if (parent->owner_ != this)
        throw std::logic_error(std::string(operation) + ": parent of another document");
    if (parent->hasText_) throw std::logic_error(std::string(operation) + ": parent holds text");
    if (parent->fragment_) throw std::logic_error(std::string(operation) + ": parent is a fragment");
    for (const TXmlNode* n = parent; stream_ && n; n = n->parent_)
        if (n->written_) throw std::logic_error(std::string(operation) + ": parent was written already");
    if (!name.empty()) CheckName(name, operation);
    parent->children_.emplace_back(new TXmlNode(this, parent, name));
    return parent->children_.back().get();
}

TXmlNode* TXmlSaveDoc::AddNode(TXmlNode* parent, const std::string& name, const std::string& attrName,
                               const std::string& attrValue) {
    if (!parent && !root_) throw std::logic_error("AddNode: no document element yet");
    CheckName(name, "AddNode");
    if (!attrName.empty()) CheckName(attrName, "AddNode");
    TXmlNode* node = Append(parent ? parent : root_.get(), name, "AddNode");
    if (!attrName.empty()) {
        node->attrName_ = attrName;
        node->attrValue_ = attrValue;
    }
    return node;
}

void TXmlSaveDoc::AddTextNode(TXmlNode* parent, const std::string& name, const std::string& text,
                              const std::string& attrName, const std::string& attrValue) {
    CheckName(name, "AddTextNode");
    if (!attrName.empty()) CheckName(attrName, "AddTextNode");
    TXmlNode* node = Append(parent, name, "AddTextNode");
    node->hasText_ = true;
    node->text_ = text;
    if (!attrName.empty()) {
        node->attrName_ = attrName;
        node->attrValue_ = attrValue;
    }
}

void TXmlSaveDoc::AddFragment(TXmlNode* parent, std::unique_ptr<TXmlFragment> fragment) {
    if (!fragment) throw std::invalid_argument("AddFragment: no fragment");
    if (!parent && !root_) throw std::logic_error("AddFragment: no document element yet");
    TXmlNode* node = Append(parent ? parent : root_.get(), std::string(), "AddFragment");
    node->fragment_ = std::move(fragment);
}

std::string TXmlSaveDoc::EscapeText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (const char* entity = EntityOf(c))
            out += entity;
        else
            out += c;
    }
    return out;
}

void TXmlSaveDoc::Serialize(const TXmlNode& node, TWriter& out) const {
    if (node.fragment_) {
        const std::size_t saved = out.BeginFragment();
        node.fragment_->Write(out);
        out.EndFragment(saved);
        return;
    }
    WriteStartTag(node, out);
    if (node.hasText_) out.Text(node.name_, node.text_, false);
    for (const auto& child : node.children_) Serialize(*child, out);
    out.EndTag(node.name_);
    out.Spill();
}

void TXmlSaveDoc::WriteStartTag(const TXmlNode& node, TWriter& out) const {
    out.StartTag(node.name_);
    if (&node == root_.get() && !namespaceUri_.empty()) {
        out.Raw(" xmlns=\"");
        out.Text(node.name_, namespaceUri_, true);
        out.Raw("\"");
    }
    if (!node.attrName_.empty()) out.Attribute(node.name_, node.attrName_, node.attrValue_);
    out.Raw(">");
}

void TXmlSaveDoc::WriteDocument(TWriter& out) const {
    if (!root_) throw EXmlSaveError("the document has no document element");
    WriteDeclaration(out);
    Serialize(*root_, out);
    out.Raw("\r\n");
    out.Flush();
}

void TXmlSaveDoc::WriteDeclaration(TWriter& out) const {
    out.Raw("<?xml version=\"");
    out.Text("xml", version_, true);
    out.Raw("\" encoding=\"");
    out.Text("xml", encoding_, true);
    out.Raw("\"");
    if (!standAlone_.empty()) {
        out.Raw(" standalone=\"");
        out.Text("xml", standAlone_, true);
        out.Raw("\"");
    }
    out.Raw("?>\r\n");
}

std::string TXmlSaveDoc::ToBytes() const {
    std::string bytes;
    TWriter out([&bytes](std::string_view chunk) { bytes += chunk; });
    WriteDocument(out);
    return bytes;
}

namespace {

// The new file is created at once; a failure to create it is kept for Check, so that a run that
// fails for its own reasons reports those first, as when the file was written only at the end.
class TFileOutput : public TXmlOutput {
  public:
    explicit TFileOutput(std::string fileName) : fileName_(std::move(fileName)) {
        try {
            const fs::path target(fileName_);
            if (target.filename().empty()) FailSave(fileName_, "ファイル名が指定されていません。");
            std::error_code ec;
            if (fs::is_directory(fs::status(target, ec)))
                FailSave(fileName_, "同じ名前のフォルダがあります。");
            try {
                file_ = std::make_unique<platform::TFileWriter>(fileName_);
                file_->StopOnRequest();
                // Link files run to gigabytes.
                file_->DirectToDisk();
            } catch (const platform::EFileWriteError& e) {
                FailSave(fileName_, ErrnoText(e.Error()));
            }
        } catch (const EXmlSaveError&) {
            error_ = std::current_exception();
        }
    }

    void Check() override {
        if (error_) std::rethrow_exception(error_);
    }

    void Write(std::string_view chunk) override {
        if (error_) return;  // Check reports it
        try {
            file_->Write(chunk);
        } catch (const platform::EFileWriteError& e) {
            FailSave(fileName_, ErrnoText(e.Error()));
        }
    }

    void Commit() override {
        Check();
        try {
            file_->Commit();
        } catch (const platform::EFileWriteError& e) {
            FailSave(fileName_, ErrnoText(e.Error()));
        }
    }

  private:
    std::string fileName_;
    std::unique_ptr<platform::TFileWriter> file_;  // dropped uncommitted: the target stays as it was
    std::exception_ptr error_;
};

}  // namespace

std::unique_ptr<TXmlOutput> MakeFileOutput(const std::string& fileName) {
    return std::make_unique<TFileOutput>(fileName);
}

void TXmlSaveDoc::SaveToFile(const std::string& fileName) const {
    if (!root_) FailSave(fileName, "the document has no document element");
    TFileOutput file(fileName);
    file.Check();
    // An encoding error found halfway through drops the unfinished new file; the target is only
    // replaced by a complete one.
    TWriter out([&file](std::string_view chunk) { file.Write(chunk); });
    WriteDocument(out);
    file.Commit();
}

// ---- streaming ----------------------------------------------------------------------------------

void TXmlSaveDoc::StreamTo(std::unique_ptr<TXmlOutput> out) {
    if (stream_) throw std::logic_error("StreamTo: the document is streamed already");
    if (!out) throw std::invalid_argument("StreamTo: no output");
    stream_ = std::make_unique<TStream>(std::move(out));
    WriteDeclaration(stream_->writer);
}

// Writes the children of the innermost open element that come before index end.
void TXmlSaveDoc::StreamChildrenBefore(std::size_t end) {
    TStream::TOpen& top = stream_->path.back();
    const auto& children = top.node->children_;
    for (; top.next < end && top.next < children.size(); ++top.next) {
        TXmlNode& child = *children[top.next];
        Serialize(child, stream_->writer);
        child.written_ = true;
    }
}

void TXmlSaveDoc::StreamCloseTop() {
    StreamChildrenBefore(stream_->path.back().node->children_.size());
    TXmlNode* node = stream_->path.back().node;
    stream_->writer.EndTag(node->name_);
    node->written_ = true;
    stream_->path.pop_back();
    stream_->writer.Spill();
}

// Makes node the innermost open element: closes the open elements that do not contain it and writes
// everything between them and node.
void TXmlSaveDoc::StreamOpen(TXmlNode* node) {
    std::vector<TXmlNode*> chain;
    for (TXmlNode* n = node; n; n = n->parent_) {
        if (n->written_) throw std::logic_error("StreamContent: the element was written already");
        chain.push_back(n);
    }
    std::reverse(chain.begin(), chain.end());
    auto& path = stream_->path;
    std::size_t common = 0;
    while (common < path.size() && common < chain.size() && path[common].node == chain[common]) ++common;
    while (path.size() > common) StreamCloseTop();
    for (std::size_t i = common; i < chain.size(); ++i) {
        TXmlNode* n = chain[i];
        if (!path.empty()) {
            const auto& siblings = path.back().node->children_;
            std::size_t index = 0;
            while (siblings[index].get() != n) ++index;
            StreamChildrenBefore(index);
            path.back().next = index + 1;
        }
        WriteStartTag(*n, stream_->writer);
        path.push_back({n, 0});
    }
}

void TXmlSaveDoc::StreamContent(TXmlNode* parent, const std::function<void(TXmlSink&)>& write) {
    if (!stream_) throw std::logic_error("StreamContent: the document is not streamed");
    if (!parent || parent->owner_ != this)
        throw std::logic_error("StreamContent: no parent of this document");
    if (parent->hasText_ || parent->fragment_) throw std::logic_error("StreamContent: parent holds text");
    StreamOpen(parent);
    StreamChildrenBefore(parent->children_.size());
    TWriter& out = stream_->writer;
    const std::size_t saved = out.BeginFragment();
    try {
        write(out);
    } catch (...) {
        out.AbandonFragment(saved);
        if (!stream_->error)
            stream_->error = std::make_exception_ptr(EXmlSaveError("the content stopped halfway"));
        throw;
    }
    out.EndFragment(saved);
}

void TXmlSaveDoc::FinishStream() {
    if (!stream_) throw std::logic_error("FinishStream: the document is not streamed");
    if (!root_) throw EXmlSaveError("the document has no document element");
    if (stream_->path.empty() && !root_->written_) StreamOpen(root_.get());
    while (!stream_->path.empty()) StreamCloseTop();
    stream_->writer.Raw("\r\n");
    stream_->writer.Flush();
    stream_->out->Check();
    if (stream_->error) std::rethrow_exception(stream_->error);
    stream_->out->Commit();
}
