#include "export/XmlSaveDoc.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "util/Cp932.h"

namespace fs = std::filesystem;

namespace {

bool IsNameStart(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || c >= 0x80;
}

bool IsNameChar(unsigned char c) {
    return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// XML 1.0 allows no control characters other than tab, line feed and carriage return, not even as
// character references.
void CheckXmlChars(const std::string& text, const std::string& element) {
    for (unsigned char c : text) {
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') {
            char code[8];
            std::snprintf(code, sizeof code, "%02X", c);
            throw EXmlSaveError("element " + element + ": control character U+00" + code +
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
std::string EscapeForFile(const std::string& text, bool attribute) {
    std::string escaped = TXmlSaveDoc::EscapeText(text);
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
bool IsExtensionLead(unsigned char lead) { return lead == 0x87 || lead == 0xED || lead == 0xEE || lead >= 0xFA; }

std::string ReferenceExtensionRows(const std::string& bytes) {
    std::string out;
    out.reserve(bytes.size());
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
                out += bytes.substr(i, 2);
            }
            ++i;
        } else {
            out += bytes[i];
        }
    }
    return out;
}

std::string Encode(const std::string& utf8, const std::string& element) {
    try {
        return ReferenceExtensionRows(cp932::Encode(utf8));
    } catch (const cp932::CodecError& e) {
        throw EXmlSaveError("element " + element + ": text cannot be written in code page 932 (" + e.what() +
                            ")");
    }
}

std::string ErrnoText(int err) {
    return std::strerror(err);
}

[[noreturn]] void FailSave(const std::string& fileName, const std::string& why) {
    throw EXmlSaveError("cannot save " + fileName + ": " + why);
}

}  // namespace

const TXmlNode* TXmlNode::Child(const std::string& name) const {
    for (const auto& child : children_)
        if (child->name_ == name) return child.get();
    return nullptr;
}

TXmlSaveDoc::TXmlSaveDoc(std::string version, std::string encoding, std::string standAlone)
    : version_(std::move(version)), encoding_(std::move(encoding)), standAlone_(std::move(standAlone)) {}

TXmlSaveDoc::~TXmlSaveDoc() = default;

void TXmlSaveDoc::CheckName(const std::string& name, const char* operation) {
    bool ok = !name.empty() && IsNameStart(static_cast<unsigned char>(name[0]));
    for (unsigned char c : name) ok = ok && IsNameChar(c);
    if (!ok) throw std::invalid_argument(std::string(operation) + ": invalid XML name \"" + name + "\"");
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
    CheckName(name, operation);
    parent->children_.emplace_back(new TXmlNode(this, name));
    return parent->children_.back().get();
}

TXmlNode* TXmlSaveDoc::AddNode(TXmlNode* parent, const std::string& name, const std::string& attrName,
                               const std::string& attrValue) {
    if (!parent && !root_) throw std::logic_error("AddNode: no document element yet");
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
    if (!attrName.empty()) CheckName(attrName, "AddTextNode");
    TXmlNode* node = Append(parent, name, "AddTextNode");
    node->hasText_ = true;
    node->text_ = text;
    if (!attrName.empty()) {
        node->attrName_ = attrName;
        node->attrValue_ = attrValue;
    }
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

void TXmlSaveDoc::Serialize(const TXmlNode& node, std::string& out) const {
    const std::string name = Encode(node.name_, node.name_);
    out += '<';
    out += name;
    if (&node == root_.get() && !namespaceUri_.empty()) {
        CheckXmlChars(namespaceUri_, node.name_);
        out += " xmlns=\"" + Encode(EscapeForFile(namespaceUri_, true), node.name_) + '"';
    }
    if (!node.attrName_.empty()) {
        CheckXmlChars(node.attrValue_, node.name_);
        out += ' ' + Encode(node.attrName_, node.name_) + "=\"" +
               Encode(EscapeForFile(node.attrValue_, true), node.name_) + '"';
    }
    out += '>';
    if (node.hasText_) {
        CheckXmlChars(node.text_, node.name_);
        out += Encode(EscapeForFile(node.text_, false), node.name_);
    }
    for (const auto& child : node.children_) Serialize(*child, out);
    out += "</" + name + '>';
}

std::string TXmlSaveDoc::ToBytes() const {
    if (!root_) throw EXmlSaveError("the document has no document element");
    std::string out = "<?xml version=\"" + EscapeForFile(version_, true) + "\" encoding=\"" +
                      EscapeForFile(encoding_, true) + '"';
    if (!standAlone_.empty()) out += " standalone=\"" + EscapeForFile(standAlone_, true) + '"';
    out += "?>\r\n";
    out = Encode(out, "xml");
    Serialize(*root_, out);
    out += "\r\n";
    return out;
}

namespace {

// Removes the temporary file unless the rename has consumed it.
class TTempFile {
  public:
    explicit TTempFile(std::string pattern) : path_(std::move(pattern)) {
        fd_ = mkstemp(path_.data());
        if (fd_ < 0) path_.clear();
    }
    ~TTempFile() {
        if (fd_ >= 0) close(fd_);
        if (!path_.empty()) unlink(path_.c_str());
    }
    TTempFile(const TTempFile&) = delete;
    TTempFile& operator=(const TTempFile&) = delete;

    int fd() const { return fd_; }
    const std::string& path() const { return path_; }
    int Close() {
        const int rc = close(fd_);
        fd_ = -1;
        return rc;
    }
    void Release() { path_.clear(); }

  private:
    std::string path_;
    int fd_ = -1;
};

mode_t NewFileMode(const std::string& target) {
    struct stat st {};
    if (stat(target.c_str(), &st) == 0) return st.st_mode & 07777;
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

}  // namespace

void TXmlSaveDoc::SaveToFile(const std::string& fileName) const {
    // Every encoding problem surfaces before the disk is touched.
    const std::string bytes = ToBytes();

    const fs::path target(fileName);
    if (target.filename().empty()) FailSave(fileName, "no file name");
    std::error_code ec;
    const auto status = fs::status(target, ec);
    if (fs::is_directory(status)) FailSave(fileName, "it is a folder");
    // A read-only file is not replaced, as the rename alone would allow.
    if (fs::exists(status) && access(fileName.c_str(), W_OK) != 0) FailSave(fileName, ErrnoText(errno));

    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    TTempFile temp((folder / ".xmlsave-XXXXXX").string());
    if (temp.fd() < 0) FailSave(fileName, ErrnoText(errno));
    if (fchmod(temp.fd(), NewFileMode(fileName)) != 0) FailSave(fileName, ErrnoText(errno));

    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(temp.fd(), bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            FailSave(fileName, ErrnoText(errno));
        }
        done += static_cast<std::size_t>(n);
    }
    if (fsync(temp.fd()) != 0) FailSave(fileName, ErrnoText(errno));
    if (temp.Close() != 0) FailSave(fileName, ErrnoText(errno));
    if (rename(temp.path().c_str(), fileName.c_str()) != 0) FailSave(fileName, ErrnoText(errno));
    temp.Release();

    // Makes the rename itself durable; the file is complete either way, so a failure here is ignored.
    const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
}
