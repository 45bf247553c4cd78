#include "export/XmlSaveDoc.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>

#include "platform/FileWriter.h"
#include "util/Cp932.h"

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
    for (unsigned char c : name)
        if (!IsNameChar(c)) return false;
    return true;
}

bool IsAscii(std::string_view text) {
    for (unsigned char c : text)
        if (c >= 0x80) return false;
    return true;
}

// Printable ASCII without markup characters goes to the file as it is, which is what nearly every
// schedule value is (amounts, rates, month counts).
bool IsPlain(std::string_view text) {
    for (unsigned char c : text) {
        if (c < 0x20 || c >= 0x7F || c == '&' || c == '<' || c == '>' || c == '"' || c == '\'') return false;
    }
    return true;
}

// XML 1.0 allows no control characters other than tab, line feed and carriage return, not even as
// character references.
void CheckXmlChars(std::string_view text, std::string_view element) {
    for (unsigned char c : text) {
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
        bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
        if (lead && i + 1 < bytes.size()) {
            if (IsExtensionLead(c)) {
                std::string utf8 = cp932::Decode(bytes.substr(i, 2));
                char32_t cp = 0;
                unsigned char u0 = static_cast<unsigned char>(utf8[0]);
                if (u0 >= 0xE0 && utf8.size() == 3)
                    cp = ((u0 & 0x0Fu) << 12) | ((static_cast<unsigned char>(utf8[1]) & 0x3Fu) << 6) |
                         (static_cast<unsigned char>(utf8[2]) & 0x3Fu);
                else if (u0 >= 0xC0 && utf8.size() == 2)
                    cp = ((u0 & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[1]) & 0x3Fu);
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

void AppendEncoded(std::string_view utf8, std::string_view element, std::string& out) {
    std::string bytes;
    try {
        bytes = cp932::Encode(utf8);
    } catch (const cp932::CodecError& e) {
        throw EXmlSaveError("element " + std::string(element) +
                            ": text cannot be written in code page 932 (" + e.what() + ")");
    }
    AppendReferencingExtensionRows(bytes, out);
}

// The reason in the words of the people who read it; the system's own text stays beside it for support.
std::string ErrnoText(int err) {
    const char* plain = nullptr;
    switch (err) {
        case EACCES:
        case EPERM:
        case EROFS: plain = "保存先に書き込む権限がありません。"; break;
        case ENOENT:
        case ENOTDIR: plain = "保存先のフォルダが見つかりません。"; break;
        case ENOSPC:
        case EDQUOT: plain = "ディスクの空き容量が足りません。"; break;
        case ENAMETOOLONG: plain = "ファイル名が長すぎます。"; break;
        default: break;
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
    close_ = "</" + bytes_ + ">";
}

// Serialises into a buffer that is handed on in chunks. It is also the sink of the fragments, whose
// texts it escapes and encodes like those of the tree.
class TXmlSaveDoc::TWriter : public TXmlSink {
  public:
    using TFlush = std::function<void(std::string_view)>;
    explicit TWriter(TFlush flush) : flush_(std::move(flush)) { buf_.reserve(kChunkBytes + 4096); }

    void Open(const TXmlName& name) override {
        buf_ += '<';
        buf_ += name.bytes_;
        buf_ += '>';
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
        buf_ += '<';
        buf_ += name.bytes_;
        buf_ += '>';
        Text(name.name_, text, false);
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
        // Account and era names repeat on every line: their file form is remembered.
        TCached& slot =
            cache_[(std::hash<std::string_view>()(text) * 2 + (attribute ? 1 : 0)) % cache_.size()];
        if (slot.filled && slot.attribute == attribute && slot.text == text) {
            buf_ += slot.bytes;
            return;
        }
        CheckXmlChars(text, element);
        const std::size_t start = buf_.size();
        AppendEncoded(EscapeForFile(text, attribute), element, buf_);
        slot.filled = true;
        slot.attribute = attribute;
        slot.text.assign(text);
        slot.bytes.assign(buf_, start, std::string::npos);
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
        flush_(buf_);
        buf_.clear();
    }

  private:
    void Name(std::string_view name) {
        if (IsAscii(name))
            buf_ += name;
        else
            AppendEncoded(name, name, buf_);
    }

    struct TCached {
        bool filled = false;
        bool attribute = false;
        std::string text;
        std::string bytes;
    };

    TFlush flush_;
    std::string buf_;
    std::array<TCached, 256> cache_;
    std::vector<const TXmlName*> open_;
    std::size_t floor_ = 0;
};

TXmlNode::TXmlNode(const TXmlSaveDoc* owner, std::string name) : owner_(owner), name_(std::move(name)) {}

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
    root_.reset(new TXmlNode(this, name));
    namespaceUri_ = namespaceUri;
    return root_.get();
}

TXmlNode* TXmlSaveDoc::Append(TXmlNode* parent, const std::string& name, const char* operation) {
    if (!parent) throw std::logic_error(std::string(operation) + ": no parent element");
    if (parent->owner_ != this)
        throw std::logic_error(std::string(operation) + ": parent of another document");
    if (parent->hasText_) throw std::logic_error(std::string(operation) + ": parent holds text");
    if (parent->fragment_) throw std::logic_error(std::string(operation) + ": parent is a fragment");
    if (!name.empty()) CheckName(name, operation);
    parent->children_.emplace_back(new TXmlNode(this, name));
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
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            default:
                out += c;
        }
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
    out.StartTag(node.name_);
    if (&node == root_.get() && !namespaceUri_.empty()) {
        out.Raw(" xmlns=\"");
        out.Text(node.name_, namespaceUri_, true);
        out.Raw("\"");
    }
    if (!node.attrName_.empty()) out.Attribute(node.name_, node.attrName_, node.attrValue_);
    out.Raw(">");
    if (node.hasText_) out.Text(node.name_, node.text_, false);
    for (const auto& child : node.children_) Serialize(*child, out);
    out.EndTag(node.name_);
    out.Spill();
}

void TXmlSaveDoc::WriteDocument(TWriter& out) const {
    if (!root_) throw EXmlSaveError("the document has no document element");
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
    Serialize(*root_, out);
    out.Raw("\r\n");
    out.Flush();
}

std::string TXmlSaveDoc::ToBytes() const {
    std::string bytes;
    TWriter out([&bytes](std::string_view chunk) { bytes += chunk; });
    WriteDocument(out);
    return bytes;
}

void TXmlSaveDoc::SaveToFile(const std::string& fileName) const {
    if (!root_) FailSave(fileName, "the document has no document element");
    const fs::path target(fileName);
    if (target.filename().empty()) FailSave(fileName, "ファイル名が指定されていません。");
    std::error_code ec;
    const auto status = fs::status(target, ec);
    if (fs::is_directory(status)) FailSave(fileName, "同じ名前のフォルダがあります。");
    // An encoding error found halfway through drops the unfinished new file; the target is only
    // replaced by a complete one.
    try {
        platform::TFileWriter file(fileName);
        file.StopOnRequest();
        TWriter out([&file](std::string_view chunk) { file.Write(chunk); });
        WriteDocument(out);
        file.Commit();
    } catch (const platform::EFileWriteError& e) {
        FailSave(fileName, ErrnoText(e.Error()));
    }
}
