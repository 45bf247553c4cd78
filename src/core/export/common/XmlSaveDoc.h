#pragma once
// The writer of the link file: a small element tree, saved as XML in code page 932 with a Shift_JIS
// declaration and no indentation. Texts given to it are UTF-8.
//
// Bulk content (100,000 schedule lines are about seven million elements) does not enter the tree one
// node per element: a fragment owns it in its own compact form and writes it as elements while the
// file is saved. Saving streams the file out in chunks; the whole file is never held in memory.
//
// A document can also be streamed while it is built (StreamTo): what precedes the element being
// built goes out at once, and StreamContent writes bulk content straight through without keeping it,
// so a register of any size is written in constant memory.
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class TXmlSaveDoc;
class TXmlFragment;

// One element of the tree. Callers get handles (pointers) from CreateRoot and AddNode; a handle stays
// valid until its document is destroyed. The read accessors serve checks and tests.
class TXmlNode {
  public:
    TXmlNode(const TXmlNode&) = delete;
    TXmlNode& operator=(const TXmlNode&) = delete;

    // Empty for a fragment.
    const std::string& Name() const { return name_; }
    const std::string& AttrName() const { return attrName_; }
    const std::string& AttrValue() const { return attrValue_; }
    // True for elements made by AddTextNode (their text may be empty).
    bool HasText() const { return hasText_; }
    const std::string& Text() const { return text_; }
    const std::vector<std::unique_ptr<TXmlNode>>& Children() const { return children_; }
    // First child element with this name, or nullptr.
    const TXmlNode* Child(const std::string& name) const;
    // Non-null when this child is a fragment standing for the elements it writes at save time.
    const TXmlFragment* Fragment() const { return fragment_.get(); }

  private:
    friend class TXmlSaveDoc;
    TXmlNode(const TXmlSaveDoc* owner, TXmlNode* parent, std::string name);

    const TXmlSaveDoc* owner_;
    TXmlNode* parent_;
    bool written_ = false;  // streamed out whole: takes no more children
    std::string name_;
    std::string attrName_;
    std::string attrValue_;
    bool hasText_ = false;
    std::string text_;
    std::vector<std::unique_ptr<TXmlNode>> children_;
    std::unique_ptr<TXmlFragment> fragment_;
};

// An element or attribute name for fragments, checked and encoded once: a fragment writes the same
// few names millions of times.
class TXmlName {
  public:
    // Throws std::invalid_argument for a text that is no XML name or has no code page 932 form.
    explicit TXmlName(std::string_view name);
    const std::string& Text() const { return name_; }

  private:
    friend class TXmlSaveDoc;
    std::string name_;   // UTF-8
    std::string bytes_;  // as written to the file
    std::string open_;   // "<name>"
    std::string close_;  // "</name>"
    std::string empty_;  // "<name></name>": most cells of a schedule line are empty
};

// Receives the elements of a fragment in document order. Texts and values are UTF-8 and escaped by
// the receiver.
class TXmlSink {
  public:
    virtual ~TXmlSink() = default;
    virtual void Open(const TXmlName& name) = 0;
    // Opens an element with one attribute.
    virtual void Open(const TXmlName& name, const TXmlName& attrName, std::string_view attrValue) = 0;
    // Closes the innermost open element.
    virtual void Close() = 0;
    // A complete element holding text (empty text gives an element with empty content).
    virtual void TextElement(const TXmlName& name, std::string_view text) = 0;
    // count text elements one after the other, names[i] holding texts[i].
    virtual void TextElements(const TXmlName* names, const std::string* texts, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) TextElement(names[i], texts[i]);
    }
    // A complete element holding a text given as code page 932 bytes, as read from the database
    // (valid code page 932, no lead byte without its trail byte). The file gets what TextElement
    // gives for the decoded text; the file's own writer spares the two conversions.
    virtual void TextElementCp932(const TXmlName& name, std::string_view cp932);
};

// Content that writes itself when the document is saved. It must leave every element it opens
// closed, and write the same content every time (a document may be serialised more than once).
class TXmlFragment {
  public:
    virtual ~TXmlFragment() = default;
    virtual void Write(TXmlSink& out) const = 0;
};

// A save that could not be completed. The target file, if any, is left as it was.
class EXmlSaveError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Where a streamed document goes.
class TXmlOutput {
  public:
    virtual ~TXmlOutput() = default;
    // Raises a failure found before the first byte (the target cannot be written at all). It is
    // raised only when the document is finished, so that the outcome of building it comes first.
    virtual void Check() {}
    // Throws EXmlSaveError when the bytes cannot be kept.
    virtual void Write(std::string_view bytes) = 0;
    // Makes the bytes written the result; without it they are dropped when the output is destroyed.
    virtual void Commit() = 0;
};

// The output of SaveToFile: a new file in the target's folder that replaces the target only on
// Commit, after it is complete and on disk. Dropped uncommitted, it leaves the target as it was.
std::unique_ptr<TXmlOutput> MakeFileOutput(const std::string& fileName);

class TXmlSaveDoc {
  public:
    // Version and encoding go into the declaration; standalone only when non-empty. The bytes are
    // always code page 932, so the encoding should name it ("Shift_JIS").
    TXmlSaveDoc(std::string version, std::string encoding, std::string standAlone = {});
    ~TXmlSaveDoc();
    TXmlSaveDoc(const TXmlSaveDoc&) = delete;
    TXmlSaveDoc& operator=(const TXmlSaveDoc&) = delete;

    // Creates the document element; once per document. A non-empty namespace becomes its xmlns.
    TXmlNode* CreateRoot(const std::string& name, const std::string& namespaceUri);
    // Appends an element to parent, or to the document element when parent is null. The attribute is
    // set only when attrName is non-empty.
    TXmlNode* AddNode(TXmlNode* parent, const std::string& name, const std::string& attrName = {},
                      const std::string& attrValue = {});
    // Appends an element holding text (also when text is empty) to parent, which is required.
    void AddTextNode(TXmlNode* parent, const std::string& name, const std::string& text,
                     const std::string& attrName = {}, const std::string& attrValue = {});
    // Appends a fragment as the next child of parent (the document element when null). The document
    // takes ownership and keeps the fragment until it is destroyed.
    void AddFragment(TXmlNode* parent, std::unique_ptr<TXmlFragment> fragment);

    // Replaces & < > " ' by their entity references, "&" first; existing references are not
    // recognised, so "&lt;" becomes "&amp;lt;".
    static std::string EscapeText(const std::string& text);

    // The whole file as code page 932 bytes, for checks of small documents. Throws EXmlSaveError for
    // a text that code page 932 or XML 1.0 cannot carry, naming the element.
    std::string ToBytes() const;
    // Writes the file crash-safe: streamed into a temporary file in the target folder, flushed to
    // disk, then renamed over the target. On failure (the encoding errors of ToBytes included) throws
    // EXmlSaveError, leaves an existing target untouched and removes the temporary file.
    void SaveToFile(const std::string& fileName) const;

    // Streams the document to out while it is built. From now on the document must be built in
    // document order: an element once written takes no more children (std::logic_error). Failures
    // to encode or write do not interrupt the building: the output is dropped from the first one
    // on, and FinishStream raises it.
    void StreamTo(std::unique_ptr<TXmlOutput> out);
    bool Streaming() const { return stream_ != nullptr; }
    // Streaming only: writes everything before parent's content and its existing children, then
    // lets write() put elements into parent directly (nothing of them is kept); children added
    // afterwards follow them. When write() throws, the document is broken off (FinishStream then
    // fails) and the exception passes on; later content is still produced, and dropped.
    void StreamContent(TXmlNode* parent, const std::function<void(TXmlSink&)>& write);
    // Writes the rest and commits the output. Throws EXmlSaveError for the first failure (the
    // output's own first), which leaves the target as it was.
    void FinishStream();

    const TXmlNode* Root() const { return root_.get(); }
    const std::string& Version() const { return version_; }
    const std::string& Encoding() const { return encoding_; }
    const std::string& StandAlone() const { return standAlone_; }

  private:
    class TWriter;
    struct TStream;
    TXmlNode* Append(TXmlNode* parent, const std::string& name, const char* operation);
    static void CheckName(const std::string& name, const char* operation);
    void Serialize(const TXmlNode& node, TWriter& out) const;
    void WriteDocument(TWriter& out) const;
    void WriteDeclaration(TWriter& out) const;
    void WriteStartTag(const TXmlNode& node, TWriter& out) const;
    void StreamOpen(TXmlNode* node);
    void StreamCloseTop();
    void StreamChildrenBefore(std::size_t end);

    std::string version_;
    std::string encoding_;
    std::string standAlone_;
    std::string namespaceUri_;
    std::unique_ptr<TXmlNode> root_;
    std::unique_ptr<TStream> stream_;
};
