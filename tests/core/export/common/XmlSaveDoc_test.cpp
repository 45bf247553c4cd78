/*
 * Checks the XML writer of the link file: how the tree is built, how texts are escaped and
 * encoded, and how the bytes reach the disk. A document is written in one of two ways. It is
 * either kept as a tree and serialised by ToBytes or SaveToFile, or connected to an output with
 * StreamTo before building, after which StreamContent sends bulk content out at once and
 * FinishStream completes and commits it. Both ways must give identical bytes. The failure tests
 * share one rule: until a save has succeeded, the old target file stays as it is and nothing else
 * appears in its folder.
 */
#include "export/common/XmlSaveDoc.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <csignal>
#include <cstdio>
#include <filesystem>

#ifndef _WIN32
#include "ReadOnlyFolder.h"
#endif
#include "TestEnv.h"
#include "XmlLint.h"
#include "util/Cp932.h"
#include "util/SjisBytes.h"

namespace fs = std::filesystem;

namespace {

// Ends without a line break; the expected texts add the CR LF that the writer puts after the
// declaration.
const char* const kDeclaration = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>";

int RunCommand(const std::string& command, std::string* output = nullptr) {
    return xmllint::Run(command, output);
}

bool HaveXmllint() {
    return xmllint::Available();
}

// The string value of an XPath expression as xmllint reads the file (UTF-8).
std::string XPathString(const std::string& file, const std::string& xpath) {
    // The expression stands inside single quotes on the command line, so it must not contain a
    // single quote itself. A failing command is recorded as a test failure and the function still
    // returns whatever was printed.
    std::string out;
    EXPECT_EQ(RunCommand("xmllint --xpath 'string(" + xpath + ")' '" + file + "'", &out), 0) << out;
    // Only one line break is removed, so one that belongs to the text itself stays visible to the
    // caller.
    if (!out.empty() && out.back() == '\n') out.pop_back();  // added by xmllint
    return out;
}

std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // Directory iteration has no defined order, so the names are sorted before tests compare them
    // with a list.
    std::sort(names.begin(), names.end());
    return names;
}

// A document of the link file's shape with texts that need escaping.
struct SampleDoc {
    TXmlSaveDoc doc{"1.0", "Shift_JIS", ""};
    // The default holds all five characters that XML markup reserves, so each test using the
    // sample also exercises escaping.
    SampleDoc(const std::string& company = "A&B <x> \"q\" 'a'") {
        doc.CreateRoot("REPORT", "");
        TXmlNode* basic = doc.AddNode(nullptr, "BASIC");
        doc.AddTextNode(basic, "KOMONSAKINAME", company);
        TXmlNode* line = doc.AddNode(doc.AddNode(nullptr, "DATA"), "LINE", "line", "1 & <2>");
        doc.AddTextNode(line, "NAME", "ｱｲｳ 機械装置");
        // An empty text still has to produce an element, written with a start and an end tag.
        doc.AddTextNode(line, "EMPTY", "");
    }
};

}  // namespace

// The order matters because the replacements contain ampersands themselves. If & came after <, the
// text "<" would first become "&lt;" and then "&amp;lt;". The second case is the counterpart: a
// literal "&lt;" in the input must be escaped and not taken as already done.
TEST(XmlSaveDocTest, EscapeTextReplacesMarkupCharactersAmpersandFirst) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"A&B", "A&amp;B"},
        {"&lt;", "&amp;lt;"},
        {"<a href=\"x\">it's</a>", "&lt;a href=&quot;x&quot;&gt;it&apos;s&lt;/a&gt;"},
        {"", ""},
        {"㈱ゼノワ", "㈱ゼノワ"},
    };
    for (const auto& c : cases) EXPECT_EQ(TXmlSaveDoc::EscapeText(c.in), c.out) << c.in;
}

TEST(XmlSaveDocTest, WritesDeclarationAndTreeWithoutIndentation) {
    SampleDoc sample;
    // ToBytes returns code page 932 bytes, so they are decoded for comparison with the UTF-8
    // literals here.
    const std::string xml = cp932::Decode(sample.doc.ToBytes());
    EXPECT_EQ(
        xml, std::string(kDeclaration) + "\r\n" +
                 "<REPORT><BASIC><KOMONSAKINAME>A&amp;B &lt;x&gt; &quot;q&quot; &apos;a&apos;</KOMONSAKINAME>"
                 "</BASIC><DATA><LINE line=\"1 &amp; &lt;2&gt;\"><NAME>ｱｲｳ 機械装置</NAME><EMPTY></EMPTY>"
                 "</LINE></DATA></REPORT>\r\n");
}

// An empty standalone argument leaves the attribute out altogether; it is not written with an
// empty value.
TEST(XmlSaveDocTest, StandaloneOnlyWhenGiven) {
    TXmlSaveDoc with("1.0", "Shift_JIS", "yes");
    with.CreateRoot("R", "");
    EXPECT_EQ(with.ToBytes().rfind("<?xml version=\"1.0\" encoding=\"Shift_JIS\" standalone=\"yes\"?>", 0),
              0u);
    TXmlSaveDoc without("1.0", "Shift_JIS", "");
    without.CreateRoot("R", "");
    EXPECT_EQ(without.ToBytes().find("standalone"), std::string::npos);
}

// Walks through what the builder accepts and refuses. The refused calls stand between the accepted
// ones, so the final comparison also proves that they added nothing.
TEST(XmlSaveDocTest, TreeBuildingRules) {
    TXmlSaveDoc doc("1.0", "Shift_JIS");
    EXPECT_THROW(doc.AddNode(nullptr, "SYSTEM"), std::logic_error);  // no document element yet
    TXmlNode* root = doc.CreateRoot("REPORT", "");
    TXmlNode* system = doc.AddNode(nullptr, "SYSTEM");
    doc.AddTextNode(system, "A", "1");
    // A null parent appends to the document element, after its existing children.
    doc.AddNode(nullptr, "BASIC", "", "ignored");
    TXmlNode* data = doc.AddNode(root, "DATA", "kind", "x");
    // SYSTEM already has younger siblings here. In a document that is kept in memory an earlier
    // element can still grow.
    doc.AddTextNode(system, "B", "2", "attr", "v");
    // AddNode takes a null parent as the document element, but AddTextNode does not and refuses
    // it.
    EXPECT_THROW(doc.AddTextNode(nullptr, "C", "3"), std::logic_error);
    EXPECT_THROW(doc.CreateRoot("AGAIN", ""), std::logic_error);
    EXPECT_THROW(doc.AddNode(root, "bad name"), std::invalid_argument);

    TXmlSaveDoc other("1.0", "Shift_JIS");
    other.CreateRoot("OTHER", "");
    // data belongs to doc, so another document must refuse it as a parent, or its node would end
    // up in a foreign tree.
    EXPECT_THROW(other.AddNode(data, "X"), std::logic_error);

    ASSERT_EQ(doc.Root()->Children().size(), 3u);
    EXPECT_EQ(doc.Root()->Children()[0]->Name(), "SYSTEM");
    EXPECT_EQ(doc.Root()->Children()[1]->Name(), "BASIC");
    EXPECT_EQ(doc.Root()->Children()[1]->AttrName(), "");  // empty attribute name: no attribute
    EXPECT_EQ(doc.Root()->Children()[2].get(), data);      // handles stay valid while the tree grows
    EXPECT_EQ(cp932::Decode(doc.ToBytes()),
              std::string(kDeclaration) +
                  "\r\n<REPORT><SYSTEM><A>1</A><B attr=\"v\">2</B></SYSTEM><BASIC></BASIC>"
                  "<DATA kind=\"x\"></DATA></REPORT>\r\n");
}

// The second argument of CreateRoot becomes an xmlns attribute; the other tests pass an empty
// string and get none.
TEST(XmlSaveDocTest, NamespaceOfTheDocumentElement) {
    TXmlSaveDoc doc("1.0", "Shift_JIS");
    doc.CreateRoot("REPORT", "urn:x");
    EXPECT_NE(doc.ToBytes().find("<REPORT xmlns=\"urn:x\"></REPORT>"), std::string::npos);
}

TEST(XmlSaveDocTest, Cp932BytesInTheFile) {
    SampleDoc sample("機械～ｶﾌﾞ㈱①Ⅰ");
    // The references carry the decimal Unicode number: ㈱ is U+3231, which is 12849. The half-width
    // katakana stay single bytes and do not become references.
    const std::string bytes = sample.doc.ToBytes();
    // 機械 8B 40 8A 42, ～ 81 60, half-width ｶ B6, ﾌ CC, ﾞ DE; the NEC rows ㈱ ① Ⅰ as references.
    EXPECT_NE(
        bytes.find(
            "<KOMONSAKINAME>\x8B\x40\x8A\x42\x81\x60\xB6\xCC\xDE&#12849;&#9312;&#8544;</KOMONSAKINAME>"),
        std::string::npos);
}

TEST(XmlSaveDocTest, SavedFileIsAcceptedByXmllintAndReadsBackTheOriginalText) {
    if (!HaveXmllint()) GTEST_SKIP() << "xmllint not installed";
    ScopedTempDir dir;
    const std::string file = dir / "link.xml";
    // The literal "&lt;" inside the name tells missing and double escaping apart: unescaped it
    // would read back as "<", escaped twice as "&amp;lt;".
    const std::string company = "A&B <x> \"q\" 'a' &lt; 機械ｶﾌﾞ";
    SampleDoc sample(company);
    sample.doc.SaveToFile(file);

    std::string out;
    EXPECT_EQ(RunCommand("xmllint --noout '" + file + "'", &out), 0) << out;
    // Exit code 0 alone would let warnings pass, so the output has to be empty as well.
    EXPECT_EQ(out, "");
    // Escaped once: the reader gets the company name back exactly.
    EXPECT_EQ(XPathString(file, "/REPORT/BASIC/KOMONSAKINAME"), company);
    EXPECT_EQ(XPathString(file, "/REPORT/DATA/LINE/@line"), "1 & <2>");
    // The string value of an empty element and of a missing one are both empty, so the element is
    // counted instead.
    EXPECT_EQ(XPathString(file, "count(/REPORT/DATA/LINE/EMPTY)"), "1");
}

TEST(XmlSaveDocTest, NecCharactersReadBackThroughAPlainShiftJisReader) {
    // Plain Shift_JIS decoders (iconv's) lack the NEC and IBM rows of code page 932, where ㈱ and ①
    // live: written as references, the file stays readable to them.
    if (!HaveXmllint()) GTEST_SKIP() << "xmllint not installed";
    ScopedTempDir dir;
    const std::string file = dir / "link.xml";
    SampleDoc sample("㈱ゼノワ①");
    sample.doc.SaveToFile(file);
    std::string out;
    EXPECT_EQ(RunCommand("xmllint --noout '" + file + "'", &out), 0) << out;
    EXPECT_EQ(XPathString(file, "/REPORT/BASIC/KOMONSAKINAME"), "㈱ゼノワ①");
}

TEST(XmlSaveDocTest, LineBreaksInTextsSurviveReading) {
    if (!HaveXmllint()) GTEST_SKIP() << "xmllint not installed";
    ScopedTempDir dir;
    const std::string file = dir / "link.xml";
    TXmlSaveDoc doc("1.0", "Shift_JIS");
    TXmlNode* root = doc.CreateRoot("R", "");
    // An XML reader turns a raw CR LF into a single LF, which would give a length of 3. The
    // expected length of 4 (a, CR, LF, b) shows that the CR is written in a form that survives.
    doc.AddTextNode(root, "T", "a\r\nb");
    // In attribute values a reader replaces raw tabs and line breaks with blanks, so these have to
    // be written as character references.
    doc.AddNode(root, "A", "v", "x\ty\nz");
    doc.SaveToFile(file);
    EXPECT_EQ(XPathString(file, "string-length(/R/T)"), "4");
    EXPECT_EQ(XPathString(file, "/R/A/@v"), "x\ty\nz");
}

// Gives each test a folder that already holds an old link file, so that a failed save can be told
// from one that damaged or replaced it. Tests save to target or to a bad path near it, then call
// ExpectTargetUntouched, or compare the new contents after a success.
class XmlSaveFailureTest : public ::testing::Test {
  protected:
    // The members are initialised in the order they are declared, and folder and target each use
    // the one before, so this order must stay.
    ScopedTempDir dir;
    std::string folder = dir / "out";
    std::string target = folder + "/link.xml";
    const std::string oldBytes = "old content\r\n";

    void SetUp() override {
        fs::create_directories(folder);
        WriteFileBytes(target, oldBytes);
    }
    // Checks both halves of a failed save: the old bytes are intact and the folder holds no second
    // entry. The second half is what catches a forgotten temporary file.
    void ExpectTargetUntouched() {
        EXPECT_EQ(ReadFileBytes(target), oldBytes);
        EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{"link.xml"});  // no temporary file left
    }
};

TEST_F(XmlSaveFailureTest, SuccessfulSaveReplacesTheFileAndLeavesNothingElse) {
    SampleDoc sample;
    sample.doc.SaveToFile(target);
    EXPECT_EQ(ReadFileBytes(target), sample.doc.ToBytes());
    EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{"link.xml"});
}

TEST_F(XmlSaveFailureTest, TextsThatCannotBeWritten) {
    const struct {
        const char* what;
        // A std::string rather than a char pointer, so that a case can state its length
        // explicitly.
        std::string text;
    } cases[] = {
        {"outside code page 932", "A\xF0\x9F\x98\x80"},  // an emoji
        {"control character", std::string("A\x01", 2)},
        {"malformed UTF-8", "A\xFF"},
    };
    for (const auto& c : cases) {
        // Building accepts the bad text without complaint; the error comes only with the save, so
        // the tree alone does not show whether a document can be written.
        SampleDoc sample(c.text);
        try {
            sample.doc.SaveToFile(target);
            ADD_FAILURE() << c.what << ": saved";
        } catch (const EXmlSaveError& e) {
            // The message has to name the element, which is how a user can find the bad value in a
            // large file.
            EXPECT_NE(std::string(e.what()).find("KOMONSAKINAME"), std::string::npos) << e.what();
        }
        ExpectTargetUntouched();
    }
}

TEST_F(XmlSaveFailureTest, MissingFolder) {
    // SaveToFile does not create missing folders; it fails and leaves the path absent.
    SampleDoc sample;
    EXPECT_THROW(sample.doc.SaveToFile(dir / "missing/link.xml"), EXmlSaveError);
    EXPECT_FALSE(fs::exists(dir / "missing"));
}

TEST_F(XmlSaveFailureTest, TargetIsAFolder) {
    SampleDoc sample;
    // The path names the existing folder itself. Its old link.xml serves to show that the attempt
    // did not touch the contents either.
    EXPECT_THROW(sample.doc.SaveToFile(folder), EXmlSaveError);
    ExpectTargetUntouched();
}

#ifndef _WIN32
TEST_F(XmlSaveFailureTest, ReadOnlyFolder) {
    ReadOnlyFolder readOnly(folder);
    if (!readOnly.Effective()) GTEST_SKIP() << "cannot make a read-only folder here";
    SampleDoc sample;
    EXPECT_THROW(sample.doc.SaveToFile(target), EXmlSaveError);
    // Runs while the folder is still read-only, which is enough, because the check only lists and
    // reads.
    ExpectTargetUntouched();
}

#endif

// On POSIX systems, renaming over a file needs write permission on the folder, not on the file. A
// save that only replaced the target by renaming would succeed here, so the file's own permission
// has to be respected separately.
TEST_F(XmlSaveFailureTest, ReadOnlyFileIsNotReplaced) {
#ifndef _WIN32
    if (geteuid() == 0) GTEST_SKIP() << "root may write read-only files";
#endif
    fs::permissions(target, fs::perms::owner_read);
    SampleDoc sample;
    EXPECT_THROW(sample.doc.SaveToFile(target), EXmlSaveError);
    ExpectTargetUntouched();
}

TEST_F(XmlSaveFailureTest, DocumentWithoutRoot) {
    TXmlSaveDoc doc("1.0", "Shift_JIS");
    // Saving without a root raises the save error, whereas adding a node without one raises a
    // logic_error.
    EXPECT_THROW(doc.SaveToFile(target), EXmlSaveError);
    ExpectTargetUntouched();
}

namespace {

// Writes count lines of two elements each; the text of line `badLine` (from 1) is given separately.
class LinesFragment : public TXmlFragment {
  public:
    // Lines count from 1, so the default badLine of 0 matches no line and badText is not written.
    LinesFragment(std::size_t count, std::string badText = {}, std::size_t badLine = 0)
        : count_(count), badText_(std::move(badText)), badLine_(badLine) {}
    // Write is const and depends on the fields only, so the same fragment can be serialised
    // repeatedly. Tests rely on this when they save a document and then call ToBytes for
    // comparison.
    void Write(TXmlSink& out) const override {
        for (std::size_t i = 1; i <= count_; ++i) {
            out.Open(line_, attr_, std::to_string(i));
            out.TextElement(no_, std::to_string(i));
            // The ordinary text holds both an ampersand and ㈱, so each good line needs escaping as
            // well as a character reference.
            out.TextElement(name_, i == badLine_ ? badText_ : "機械 & 装置 ㈱");
            out.Close();
        }
    }

  private:
    std::size_t count_;
    std::string badText_;
    std::size_t badLine_;
    // The names are checked once when the fragment is created and not again for each of up to
    // 30000 lines.
    TXmlName line_{"LINE"}, attr_{"line"}, no_{"NO"}, name_{"NAME"};
};

// Breaks the element structure in one of the ways a fragment could.
class BrokenFragment : public TXmlFragment {
  public:
    enum Fault { LeavesOpen, ClosesTooMuch };
    explicit BrokenFragment(Fault fault) : fault_(fault) {}
    // LeavesOpen opens an element and returns without closing it. ClosesTooMuch closes an element
    // it never opened, which would be the one that contains the fragment.
    void Write(TXmlSink& out) const override {
        if (fault_ == LeavesOpen) out.Open(a_);
        if (fault_ == ClosesTooMuch) out.Close();
    }

  private:
    Fault fault_;
    TXmlName a_{"A"};
};

}  // namespace

// A name is checked in its constructor, so a TXmlName that exists can be written without another
// check. Besides the XML rules, such as no leading digit and no blank, it must have a code page
// 932 form; Japanese names like 資産_1 qualify.
TEST(XmlSaveDocFragmentTest, NamesAreCheckedOnce) {
    EXPECT_THROW(TXmlName("bad name"), std::invalid_argument);
    EXPECT_THROW(TXmlName(""), std::invalid_argument);
    EXPECT_THROW(TXmlName("1A"), std::invalid_argument);
    EXPECT_THROW(TXmlName("A\xF0\x9F\x98\x80"), std::invalid_argument);  // no code page 932 form
    EXPECT_EQ(TXmlName("資産_1").Text(), "資産_1");
}

TEST(XmlSaveDocFragmentTest, FragmentElementsStandInTheirPlace) {
    TXmlSaveDoc doc("1.0", "Shift_JIS");
    TXmlNode* root = doc.CreateRoot("R", "");
    TXmlNode* data = doc.AddNode(root, "DATA");
    doc.AddTextNode(data, "BEFORE", "b");
    // The fragment is a single child of DATA, however many elements it writes: the children are
    // BEFORE, the fragment and AFTER, which is why AFTER is found at index 2 below.
    doc.AddFragment(data, std::make_unique<LinesFragment>(2));
    doc.AddTextNode(data, "AFTER", "a");
    doc.AddFragment(nullptr, std::make_unique<LinesFragment>(0));  // writes nothing
    // Children() gives read access only, hence the cast. A fragment's place in the tree must
    // refuse children, since its content comes from Write alone.
    EXPECT_THROW(doc.AddNode(const_cast<TXmlNode*>(data->Children()[1].get()), "X"), std::logic_error);
    EXPECT_EQ(data->Child("AFTER"), data->Children()[2].get());
    EXPECT_EQ(cp932::Decode(doc.ToBytes()),
              std::string(kDeclaration) +
                  "\r\n<R><DATA><BEFORE>b</BEFORE>"
                  "<LINE line=\"1\"><NO>1</NO><NAME>機械 &amp; 装置 &#12849;</NAME></LINE>"
                  "<LINE line=\"2\"><NO>2</NO><NAME>機械 &amp; 装置 &#12849;</NAME></LINE>"
                  "<AFTER>a</AFTER></DATA></R>\r\n");
}

TEST_F(XmlSaveFailureTest, LargeDocumentIsStreamedWhole) {
    // Several chunks' worth: the file must equal the serialised document byte for byte.
    TXmlSaveDoc doc("1.0", "Shift_JIS");
    doc.CreateRoot("R", "");
    doc.AddFragment(nullptr, std::make_unique<LinesFragment>(30000));
    doc.SaveToFile(target);
    const std::string bytes = ReadFileBytes(target);
    // With five-digit numbers a line takes about 77 bytes, so 30000 lines give some 2.3 million,
    // above the limit of 2,097,152. Shortening the line text or lowering the count could make the
    // document too small for this test.
    EXPECT_GT(bytes.size(), 2u * 1024 * 1024);
    EXPECT_EQ(bytes, doc.ToBytes());
    EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{"link.xml"});
    // Only this extra check depends on xmllint; the byte comparison above has already run, so the
    // test is not skipped without it.
    if (HaveXmllint()) {
        EXPECT_EQ(XPathString(target, "/R/LINE[30000]/NO"), "30000");
    }
}

TEST_F(XmlSaveFailureTest, FailureAfterChunksWereWrittenLeavesTheOldFile) {
    // The bad text comes after megabytes of good ones have reached the temporary file.
    TXmlSaveDoc doc("1.0", "Shift_JIS");
    doc.CreateRoot("R", "");
    doc.AddFragment(nullptr, std::make_unique<LinesFragment>(30000, "\xF0\x9F\x98\x80", 29000));
    try {
        doc.SaveToFile(target);
        ADD_FAILURE() << "saved";
    } catch (const EXmlSaveError& e) {
        EXPECT_NE(std::string(e.what()).find("NAME"), std::string::npos) << e.what();
    }
    ExpectTargetUntouched();
}

TEST_F(XmlSaveFailureTest, BrokenFragments) {
    for (auto fault : {BrokenFragment::LeavesOpen, BrokenFragment::ClosesTooMuch}) {
        TXmlSaveDoc doc("1.0", "Shift_JIS");
        // Adding the fragment succeeds, as its Write has not run yet. The broken structure is
        // noticed only during the save.
        doc.AddFragment(doc.CreateRoot("R", ""), std::make_unique<BrokenFragment>(fault));
        EXPECT_THROW(doc.SaveToFile(target), EXmlSaveError) << fault;
        ExpectTargetUntouched();
    }
}

TEST(XmlSaveDocFragmentTest, RepeatedTextsKeepTheirFormInTextAndAttribute) {
    // Repeated values are converted once; a text and an attribute value still differ in form.
    TXmlSaveDoc doc("1.0", "Shift_JIS");
    TXmlNode* root = doc.CreateRoot("R", "");
    // The second round repeats both values after each has been converted once. If a stored form
    // were looked up by its text alone, the element could receive the attribute's &#10; or the
    // attribute a raw line break.
    for (int i = 0; i < 2; ++i) {
        doc.AddTextNode(root, "T", "機\n械");
        doc.AddNode(root, "A", "v", "機\n械");
    }
    EXPECT_EQ(cp932::Decode(doc.ToBytes()), std::string(kDeclaration) +
                                                "\r\n<R><T>機\n械</T><A v=\"機&#10;械\"></A>"
                                                "<T>機\n械</T><A v=\"機&#10;械\"></A></R>\r\n");
}

// ---- streaming while the document is built -------------------------------------------------------

namespace {

// Keeps what a streamed document writes; can fail the way a file can.
struct MemoryOutput : TXmlOutput {
    // Both pointers lead to variables of the test. The document owns this output, so results kept
    // inside it would be out of reach once it is destroyed.
    std::string* bytes;
    bool* committed;
    bool failBeforeFirstByte = false;
    // The default is the largest size_t value, so by default no write reaches the limit.
    std::size_t failAfterBytes = std::string::npos;
    MemoryOutput(std::string* b, bool* c) : bytes(b), committed(c) {}
    void Check() override {
        if (failBeforeFirstByte) throw EXmlSaveError("no file");
    }
    void Write(std::string_view chunk) override {
        // Throws before appending, so bytes never grows beyond failAfterBytes and holds only
        // complete chunks.
        if (bytes->size() + chunk.size() > failAfterBytes) throw EXmlSaveError("disk full");
        bytes->append(chunk);
    }
    // The flag is the only trace of a commit, so tests can tell a finished document from one whose
    // bytes merely arrived.
    void Commit() override { *committed = true; }
};

// The link file's shape: a header, then bulk content written straight through, then trailers.
void BuildStreamed(TXmlSaveDoc& doc, std::size_t lines, const std::function<void(TXmlSink&)>& more = {}) {
    // Builds the same document in either mode, so that tests can compare the bytes. The parameter
    // more runs only for a streamed document; content written there has no counterpart in a kept
    // one, so a test that compares the two must pass a function that writes nothing.
    TXmlNode* root = doc.CreateRoot("REPORT", "");
    doc.AddTextNode(doc.AddNode(root, "BASIC"), "KOMONSAKINAME", "A&B ㈱");
    TXmlNode* data = doc.AddNode(nullptr, "DATA");
    TXmlNode* form = doc.AddNode(data, "F1");
    doc.AddTextNode(form, "BEFORE", "b");
    const LinesFragment content(lines);
    // StreamContent is valid only after StreamTo. A kept document gets the same lines as a
    // fragment, to be written when it is saved.
    if (doc.Streaming())
        doc.StreamContent(form, [&](TXmlSink& out) { content.Write(out); });
    else
        doc.AddFragment(form, std::make_unique<LinesFragment>(lines));
    // Added after the bulk content on purpose: F1 is still open at this point and must accept
    // trailers behind what was streamed.
    doc.AddTextNode(doc.AddNode(form, "TRAILER"), "T", "t");
    TXmlNode* second = doc.AddNode(data, "F2", "a", "1");
    // An empty std::function counts as false, so callers that leave the argument out get F2
    // without content.
    if (doc.Streaming() && more) doc.StreamContent(second, more);
}

}  // namespace

TEST(XmlSaveDocStreamTest, StreamedBytesAreThoseOfTheSavedDocument) {
    // Covers empty content, content small enough to stay buffered until the end, and content of
    // about 2.3 million bytes that has to go out in chunks.
    for (std::size_t lines : {0u, 3u, 30000u}) {
        TXmlSaveDoc kept("1.0", "Shift_JIS");
        BuildStreamed(kept, lines);
        std::string bytes;
        bool committed = false;
        TXmlSaveDoc streamed("1.0", "Shift_JIS");
        streamed.StreamTo(std::make_unique<MemoryOutput>(&bytes, &committed));
        BuildStreamed(streamed, lines, [](TXmlSink&) {});
        if (lines == 30000u) {
            // Checked before FinishStream on purpose; afterwards the size would no longer show
            // that content left memory during building.
            EXPECT_GT(bytes.size(), 1000000u);  // gone out while the document was built
        }
        streamed.FinishStream();
        EXPECT_TRUE(committed);
        EXPECT_EQ(bytes, kept.ToBytes()) << lines;
    }
}

// A line's cells written in one call come out as written one by one, whatever the mix of plain
// values and texts to escape or encode, wherever they stand in the line.
TEST(XmlSaveDocStreamTest, CellsInOneCallAreThoseWrittenOneByOne) {
    std::vector<std::vector<std::string>> lines = {
        {"1", "2,000", "", "0.125"},
        {"A&B", "1", "資産", "2", "<x>", "a\tb", "3"},
        {"資産", "1"},
        {"1", "資産"},
        {"", ""},
        {},
    };
    std::vector<std::string> wide(300, "123456789");
    // One cell to be encoded in the middle of 299 plain ones, so that a run of plain values has to
    // be interrupted and taken up again.
    wide[150] = "建物";
    lines.push_back(wide);
    // A cell larger than a chunk, plain and to be escaped.
    const std::string huge(600000, '7');
    // At 600000 characters each, these cells test values that cannot be collected in one chunk,
    // once plain and once with a character to escape at the very end.
    lines.push_back({"1", huge, huge + "&"});
    // Writes one line of cells, with a single call or cell by cell, and returns the complete
    // document. The names C0, C1 and so on follow the cell positions, so a mix-up between names
    // and values would show in the bytes.
    const auto bytesOf = [](const std::vector<std::string>& cells, bool together) {
        std::vector<TXmlName> names;
        for (std::size_t i = 0; i < cells.size(); ++i) names.emplace_back("C" + std::to_string(i));
        std::string bytes;
        bool committed = false;
        TXmlSaveDoc doc("1.0", "Shift_JIS");
        doc.StreamTo(std::make_unique<MemoryOutput>(&bytes, &committed));
        doc.StreamContent(doc.CreateRoot("R", ""), [&](TXmlSink& out) {
            if (together) {
                // Names and cells are passed as two parallel arrays with one length; entry i of
                // one belongs to entry i of the other. The empty line makes this a call with
                // length 0.
                out.TextElements(names.data(), cells.data(), cells.size());
            } else {
                for (std::size_t i = 0; i < cells.size(); ++i) out.TextElement(names[i], cells[i]);
            }
        });
        doc.FinishStream();
        return bytes;
    };
    for (const auto& cells : lines) {
        const std::string together = bytesOf(cells, true);
        EXPECT_EQ(together, bytesOf(cells, false)) << cells.size() << " cells";
        // The size picks out a single case: only the mixed line has seven cells, and only the one
        // with the huge values has three. Their bytes are checked outright, since comparing the
        // two ways with each other would miss a mistake they share.
        if (cells.size() == 7) {
            EXPECT_NE(together.find("<C0>A&amp;B</C0><C1>1</C1>"), std::string::npos);
        }
        if (cells.size() == 3) {
            EXPECT_NE(together.find("<C0>1</C0><C1>" + huge + "</C1><C2>" + huge + "&amp;</C2>"),
                      std::string::npos);
        }
    }
}

// A text handed over as the database's code page 932 bytes comes out as its decoded text does: for
// every character code page 932 has, for markup, line breaks and the extension rows (whose second
// codes the file writes in their canonical form), and for texts that cannot be written at all.
TEST(XmlSaveDocStreamTest, TextGivenAsCp932BytesIsWrittenAsItsDecodedText) {
    std::vector<std::string> texts;
    for (int b = 0; b < 0x100; ++b) {
        // Lead bytes are no characters on their own, and control characters other than tab, LF and
        // CR cannot be written to XML; both are covered separately further down.
        if (IsLeadByte(static_cast<unsigned char>(b)) || (b < 0x20 && b != '\t' && b != '\n' && b != '\r'))
            continue;
        const std::string one(1, static_cast<char>(b));
        // DecodeLenient does not throw, so a byte without a character is recognised by the
        // replacement character U+FFFD, whose UTF-8 form is EF BF BD.
        if (cp932::IsEncodable(cp932::DecodeLenient(one)) && cp932::DecodeLenient(one) != "\xEF\xBF\xBD")
            texts.push_back(one);
    }
    std::size_t pairs = 0;
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        if (!IsLeadByte(static_cast<unsigned char>(lead))) continue;
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            const std::string pair{static_cast<char>(lead), static_cast<char>(trail)};
            try {
                // Called only to find out whether the pair is assigned: an unassigned one throws
                // and is skipped.
                cp932::Decode(pair);
            } catch (const cp932::CodecError&) {
                continue;
            }
            texts.push_back(pair);
            ++pairs;
        }
    }
    // Guards the loops above. If they collected almost nothing, the comparison would pass without
    // testing the character set.
    ASSERT_GT(pairs, 7000u);
    // ∵ and ¬ in the NEC row, 纊 in the NEC-selected IBM rows, ① and ㈱, markup, line breaks.
    texts.push_back(
        "\x87\x9A\xEE\xF9\xED\x40\x87\x40\x87\x8A"
        "A&B<\"'>\r\n\t\x8A\x94\xB6\xC5 1");
    texts.push_back("");
    texts.push_back("\x8A\x94\x7F");  // DEL beside other text

    // Returns either the document's bytes or the text of the failure, so that both ways of writing
    // can be compared for bad input too, including the wording of the error.
    const auto bytesOf = [](const std::vector<std::string>& cells, bool asCp932) {
        const TXmlName name("C");
        std::string bytes;
        bool committed = false;
        TXmlSaveDoc doc("1.0", "Shift_JIS");
        doc.StreamTo(std::make_unique<MemoryOutput>(&bytes, &committed));
        doc.StreamContent(doc.CreateRoot("R", ""), [&](TXmlSink& out) {
            for (const std::string& cell : cells) {
                if (asCp932)
                    out.TextElementCp932(name, cell);
                else
                    out.TextElement(name, cp932::Decode(cell));
            }
        });
        try {
            // A bad text does not stop the building; it is raised here, by FinishStream.
            doc.FinishStream();
        } catch (const EXmlSaveError& e) {
            return std::string("failed: ") + e.what();
        }
        return bytes;
    };
    const std::string all = bytesOf(texts, true);
    EXPECT_EQ(all, bytesOf(texts, false));
    // Spells out the expected bytes, since the comparison above would accept a mistake that both
    // ways share. The CR becomes &#13; because a reader would otherwise fold it into the LF after
    // it, while LF and tab stay raw in element text. 纊 is U+7E8A, hence &#32394;.
    EXPECT_NE(
        all.find("<C>\x81\xE6\x81\xCA&#32394;&#9312;&#12849;A&amp;B&lt;&quot;&apos;&gt;&#13;\n\t\x8A\x94"),
        std::string::npos);

    for (const std::string bad : {"\x01", "\x8A\x94\x1F", "A\x7F\x0B", "\x8A\x94\x1A", "\x8A\x94\x1C"}) {
        // A good cell comes first, so the failure has to be found after text that was already
        // accepted.
        const std::string failure = bytesOf({"\x8A\x94", bad}, true);
        EXPECT_EQ(failure.rfind("failed: element C: control character", 0), 0u) << failure;
        EXPECT_EQ(failure, bytesOf({"\x8A\x94", bad}, false));
    }
    // A lead byte without its second byte. Only the byte variant is tried, since the other one
    // would already fail in cp932::Decode before the writer sees the text.
    EXPECT_EQ(bytesOf({"\x8A"}, true).rfind("failed: element C: text cannot be written", 0), 0u);
}

// In a streamed document an element is finished as soon as content is streamed into a later
// sibling. HEAD and FIRST are therefore closed for good, while SECOND, the latest one, is still
// open.
TEST(XmlSaveDocStreamTest, WrittenElementsTakeNoMoreChildren) {
    std::string bytes;
    bool committed = false;
    TXmlSaveDoc doc("1.0", "Shift_JIS");
    doc.StreamTo(std::make_unique<MemoryOutput>(&bytes, &committed));
    TXmlNode* root = doc.CreateRoot("R", "");
    TXmlNode* head = doc.AddNode(root, "HEAD");
    TXmlNode* first = doc.AddNode(root, "FIRST");
    // Even a function that writes nothing moves the output forward, which is enough to close HEAD.
    doc.StreamContent(first, [](TXmlSink&) {});
    TXmlNode* second = doc.AddNode(root, "SECOND");
    doc.StreamContent(second, [](TXmlSink&) {});
    EXPECT_THROW(doc.AddNode(head, "X"), std::logic_error);
    EXPECT_THROW(doc.AddTextNode(first, "X", ""), std::logic_error);
    EXPECT_THROW(doc.StreamContent(first, [](TXmlSink&) {}), std::logic_error);
    doc.AddTextNode(second, "LAST", "");  // the open element still grows
    doc.FinishStream();
    EXPECT_EQ(bytes, std::string(kDeclaration) +
                         "\r\n<R><HEAD></HEAD><FIRST></FIRST><SECOND><LAST></LAST></SECOND></R>\r\n");

    TXmlSaveDoc notStreamed("1.0", "Shift_JIS");
    // Without a preceding StreamTo there is no output to send content to, so the call is refused
    // as misuse.
    EXPECT_THROW(notStreamed.StreamContent(notStreamed.CreateRoot("R", ""), [](TXmlSink&) {}),
                 std::logic_error);
}

// Building goes on after a failure (the run decides its own outcome first); the end raises the
// failure and commits nothing.
TEST(XmlSaveDocStreamTest, FailuresAreRaisedAtTheEnd) {
    const struct {
        const char* what;
        bool noFile;
        // npos stands for a disk that does not fill up.
        std::size_t diskFullAfter;
        std::string badText;
        const char* raised;
    } cases[] = {
        {"text outside code page 932", false, std::string::npos, "\xF0\x9F\x98\x80", "NAME"},
        {"disk full halfway", false, 500000, "", "disk full"},
        {"no file, and a bad text later", true, std::string::npos, "\xF0\x9F\x98\x80", "no file"},
    };
    for (const auto& c : cases) {
        std::string bytes;
        bool committed = false;
        auto out = std::make_unique<MemoryOutput>(&bytes, &committed);
        out->failBeforeFirstByte = c.noFile;
        out->failAfterBytes = c.diskFullAfter;
        TXmlSaveDoc doc("1.0", "Shift_JIS");
        doc.StreamTo(std::move(out));
        std::size_t laterLines = 0;
        TXmlNode* root = doc.CreateRoot("R", "");
        const LinesFragment lines(30000, c.badText, 100);
        // Neither the bad text nor the failing output makes this call throw; the failure is kept
        // for FinishStream.
        doc.StreamContent(doc.AddNode(root, "A"), [&](TXmlSink& sink) { lines.Write(sink); });
        // The function must still be called after the failure, because it may do work the run
        // depends on, such as finding errors of its own.
        doc.StreamContent(doc.AddNode(root, "B"), [&](TXmlSink&) { ++laterLines; });
        EXPECT_EQ(laterLines, 1u) << c.what;
        try {
            doc.FinishStream();
            ADD_FAILURE() << c.what << ": finished";
        } catch (const EXmlSaveError& e) {
            EXPECT_NE(std::string(e.what()).find(c.raised), std::string::npos) << c.what << ": " << e.what();
        }
        EXPECT_FALSE(committed) << c.what;
        EXPECT_LE(bytes.size(), 500000u) << c.what;  // nothing written after the failure
    }
}

TEST(XmlSaveDocStreamTest, ContentThatThrowsBreaksTheDocumentOff) {
    std::string bytes;
    bool committed = false;
    TXmlSaveDoc doc("1.0", "Shift_JIS");
    doc.StreamTo(std::make_unique<MemoryOutput>(&bytes, &committed));
    TXmlNode* root = doc.CreateRoot("R", "");
    const TXmlName a("A");
    // An exception from the content itself passes through unchanged, unlike writing failures,
    // which wait for the end. Element A is still open at that moment, so the document can no
    // longer be completed.
    EXPECT_THROW(doc.StreamContent(doc.AddNode(root, "F1"),
                                   [&](TXmlSink& out) {
                                       out.Open(a);
                                       throw std::runtime_error("bad asset");
                                   }),
                 std::runtime_error);
    // Later content is still produced, so that its own failures can be found, and balanced anew.
    int calls = 0;
    doc.StreamContent(doc.AddNode(root, "F2"), [&](TXmlSink& out) {
        ++calls;
        out.Open(a);
        out.Close();
    });
    EXPECT_EQ(calls, 1);
    // The runtime_error was already delivered above; the end raises a save error of its own, so a
    // caller that swallowed the first one still cannot commit the document.
    EXPECT_THROW(doc.FinishStream(), EXmlSaveError);
    EXPECT_FALSE(committed);
}

TEST_F(XmlSaveFailureTest, StreamedFileReplacesTheTargetOnlyWhenFinished) {
    {
        // The block limits the document's life. Destroying it without FinishStream must discard
        // what was written, although millions of bytes have already gone out.
        TXmlSaveDoc doc("1.0", "Shift_JIS");
        doc.StreamTo(MakeFileOutput(target));
        BuildStreamed(doc, 30000);
    }  // dropped unfinished: a failed run
    ExpectTargetUntouched();

    TXmlSaveDoc doc("1.0", "Shift_JIS");
    doc.StreamTo(MakeFileOutput(target));
    BuildStreamed(doc, 30000);
    doc.FinishStream();
    TXmlSaveDoc kept("1.0", "Shift_JIS");
    // A kept document of the same content provides the expected bytes, so the test also shows that
    // both ways agree when the output is a real file.
    BuildStreamed(kept, 30000);
    EXPECT_EQ(ReadFileBytes(target), kept.ToBytes());
    EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{"link.xml"});

    TXmlSaveDoc missing("1.0", "Shift_JIS");
    missing.StreamTo(MakeFileOutput(dir / "missing/link.xml"));  // raised at the end, not here
    BuildStreamed(missing, 3);
    EXPECT_THROW(missing.FinishStream(), EXmlSaveError);
}

// The new file has no name while it is written: a process killed at any point of a long run leaves
// the old file and nothing else.
#ifndef _WIN32
TEST_F(XmlSaveFailureTest, KilledWhileStreamingLeavesTheOldFileAndNoTemporary) {
    // The process has to die for real, because an exception would still run destructors that could
    // clean up. The fork lets the child be killed while the test goes on in the parent.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        TXmlSaveDoc doc("1.0", "Shift_JIS");
        doc.StreamTo(MakeFileOutput(target));
        const LinesFragment lines(30000);
        doc.StreamContent(doc.CreateRoot("R", ""), [&](TXmlSink& out) {
            lines.Write(out);  // megabytes on their way to the file
            // Raised inside the content function, so the output is in the middle of its work.
            // SIGKILL cannot be caught, so no cleanup code runs in the child.
            raise(SIGKILL);
        });
        // Reached only if the signal did not end the child. _exit skips destructors and exit
        // handlers, so the child does not delete the parent's temporary folder or go on running
        // tests; the parent then sees a normal exit and fails the check on status.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Makes sure that the child died from the signal; had it ended in another way, the untouched
    // target would say nothing about a kill.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    ExpectTargetUntouched();
}
#endif
