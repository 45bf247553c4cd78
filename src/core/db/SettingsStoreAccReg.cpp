// The data set's settings store: ACCREG and its large-object companion ACCREG_BLOB_BINARY.
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "app/SystemDef.h"
#include "db/OwnedTransaction.h"
#include "db/SettingsStore.h"
#include "db/SettingsStoreRows.h"
#include "db/fb/FbStatement.h"
#include "platform/Platform.h"
#include "util/Cp932.h"

namespace {

// The ACCREG statements all use these two parameter names, so one binder serves the lookup, the
// insert, the update and the delete.
void BindKey(TFbStatement& q, const std::string& group, const std::string& name) {
    q.SetString("AGROUP", group);
    q.SetString("ACODE", name);
}

void BindBlobKey(TFbStatement& q, const std::string& group, const std::string& name) {
    q.SetString("FGROUP", group);
    q.SetString("FKEY", name);
}

// Decides only what is stored; AccRegBlobGet tests the stored names itself, since it also needs
// the file extension.
bool IsPictureType(const std::string& type) {
    return type == regtype::kPicture || type == "BMP" || type == "JPG";
}

// Lines split at CR LF, CR or LF, each ended with CR LF; no lines (an empty text) give "".
std::string CrLfLines(const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16 + 2);
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t end = text.find_first_of("\r\n", i);
        if (end == std::string::npos) {
            // The last line gets an ending even if the text had none. Text already in this form
            // passes through unchanged, so storing and reading a memo do not add lines.
            out.append(text, i, std::string::npos);
            out += "\r\n";
            break;
        }
        out.append(text, i, end - i);
        out += "\r\n";
        // CR LF counts as one break, so "a\r\nb" gives two lines, while "a\n\nb" keeps its empty
        // middle line. After a break at the very end, i equals the size and no further line is
        // added.
        i = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
    }
    return out;
}

std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A failed stream open need not set errno, hence the fallback to ENOENT.
    if (!in)
        throw std::system_error(errno ? errno : ENOENT, std::generic_category(),
                                "画像ファイルを読めません: " + path);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Reaching the end of the file is the normal outcome; only bad() tells of a read error that
    // cut the bytes short.
    if (in.bad()) throw std::system_error(EIO, std::generic_category(), "画像ファイルを読めません: " + path);
    return bytes;
}

std::string LocalStamp() {
    const std::time_t now = std::time(nullptr);
    const std::tm tm = platform::LocalTime(now);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d%H%M%S", &tm);
    return buf;
}

std::filesystem::path PictureFolder() {
    const std::string& dir = SystemDef().WinTempDir;
    // Without a TEMP folder the file would land at the root of the drive; the system's temporary
    // folder is the sound place for it.
    return dir.empty() ? std::filesystem::temp_directory_path() : std::filesystem::path(dir);
}

// Two reads within one second must not hand out the same file, so a taken name gets a number.
// The file is created exclusively: an existing file (or link) in a shared folder is never written.
std::string WritePictureFile(const std::string& bytes, const std::string& extension) {
    const std::filesystem::path folder = PictureFolder();
    const std::string stem = "accreg-" + LocalStamp();
    // The first try uses the bare stem, later ones add "-2" up to "-999"; after 999 taken names
    // the search gives up with EEXIST.
    for (int n = 1; n < 1000; ++n) {
        const std::string name = stem + (n == 1 ? std::string() : "-" + std::to_string(n)) + extension;
        const std::string path = (folder / name).string();
        // The "x" mode makes the open fail with EEXIST where "wb" alone would truncate the file.
        // Test and creation are one step, so two processes cannot both get the same name.
        std::FILE* f = std::fopen(path.c_str(), "wbx");
        if (!f) {
            if (errno == EEXIST) continue;
            throw std::system_error(errno, std::generic_category(), "一時ファイルを作成できません: " + path);
        }
        const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
        // Closing flushes buffered bytes, so a full disk may show up only here. It also runs after
        // a short write, so that the handle is released before the file is removed.
        const bool closed = std::fclose(f) == 0;
        if (!ok || !closed) {
            // Saved before std::remove, which may change errno.
            const int err = errno ? errno : EIO;
            std::remove(path.c_str());
            throw std::system_error(err, std::generic_category(), "一時ファイルに書き込めません: " + path);
        }
        return path;
    }
    throw std::system_error(EEXIST, std::generic_category(), "一時ファイルの名前が見つかりません");
}

}  // namespace

void AccRegGet(TFbTransaction& tx, const std::string& group, const std::string& name, const std::string& type,
               TRegValue& value, const std::string& defaultText) {
    // If a later step throws, the guard's destructor rolls back a transaction it started, and a
    // default inserted by this read does not stay.
    TOwnedTransaction own(tx, TTxOnFailure::Rollback);
    const std::string text = RegGetOrInsert(
        tx, "SELECT ATYPE,ATEXT FROM ACCREG WHERE AGROUP=:AGROUP AND ACODE=:ACODE ",
        "INSERT INTO ACCREG(AGROUP,ACODE,ATYPE,ATEXT) VALUES(:AGROUP,:ACODE,:ATYPE,:ATEXT)",
        [&](TFbStatement& q) { BindKey(q, group, name); }, "ATYPE", "ATEXT", type, defaultText);
    // The text is converted by the type the caller asks for; the ATYPE of an existing row plays no
    // part.
    TRegValue read = RegTextToValue(TRegStore::AccReg, type, text);
    own.Commit();
    // Assigned only after the commit, so a failed read leaves the caller's value as it was.
    value = std::move(read);
}

void AccRegPut(TFbTransaction& tx, const std::string& group, const std::string& name, const std::string& type,
               const TRegValue& value) {
    // Converted before the transaction is started, so a value of the wrong kind throws without
    // touching the database. No text, for an unknown type name, becomes NULL in the row.
    const std::optional<std::string> text = RegValueToText(TRegStore::AccReg, type, value);
    TOwnedTransaction own(tx, TTxOnFailure::Rollback);
    RegUpdateOrInsert(
        tx,
        "SELECT COUNT(AGROUP) AS RECCNT FROM ACCREG\n"
        "WHERE (AGROUP=:AGROUP) AND (ACODE=:ACODE)",
        "UPDATE ACCREG SET ATEXT=:ATEXT\n"
        "WHERE AGROUP=:AGROUP AND ACODE=:ACODE",
        "INSERT INTO ACCREG(AGROUP,ACODE,ATYPE,ATEXT)\n"
        "VALUES(:AGROUP,:ACODE,:ATYPE,:ATEXT)",
        [&](TFbStatement& q) { BindKey(q, group, name); },
        [&](TFbStatement& put, bool insert) {
            // Only the insert statement has an ATYPE parameter.
            if (insert) put.SetString("ATYPE", type);
            if (text)
                put.SetString("ATEXT", *text);
            else
                put.SetNull("ATEXT");
        });
    own.Commit();
}

void AccRegDelete(TFbTransaction& tx, const std::string& group, const std::string& name) {
    TOwnedTransaction own(tx, TTxOnFailure::Rollback);
    {
        // The inner block destroys the statement before the commit can end the transaction it runs
        // in.
        TFbStatement q(tx,
                       "DELETE FROM ACCREG\n"
                       "WHERE (AGROUP=:AGROUP) AND (ACODE=:ACODE)");
        BindKey(q, group, name);
        q.Execute();
    }
    own.Commit();
}

void AccRegBlobGet(TFbTransaction& tx, const std::string& group, const std::string& name, std::string& type,
                   std::string& value) {
    TOwnedTransaction own(tx, TTxOnFailure::Rollback);
    bool found = false;
    std::string storedType, bytes;
    {
        TFbStatement q(tx,
                       "SELECT FGROUP,FKEY,FTYPE,FVALUE FROM ACCREG_BLOB_BINARY\n"
                       "WHERE FGROUP=:FGROUP AND FKEY=:FKEY");
        BindBlobKey(q, group, name);
        q.Execute();
        if (q.Fetch()) {
            found = true;
            storedType = q.AsString("FTYPE");
            bytes = q.AsBlobBytes("FVALUE");
        }
    }
    // The work is done on copies, so that an exception from writing the file or from the commit
    // leaves both of the caller's strings unchanged.
    std::string newType = type, newValue = value;
    if (found) {
        newType = storedType;
        std::string extension = ".txt";
        // Both picture branches report "画像" to the caller, and the file extension is what still
        // tells a stored "JPG" from the others. A row stored as "画像" is written as .bmp.
        if (storedType == regtype::kPicture || storedType == "BMP") {
            extension = ".bmp";
            newType = regtype::kPicture;
        } else if (storedType == "JPG") {
            extension = ".jpg";
            newType = regtype::kPicture;
        }
        if (newType == regtype::kPicture)
            newValue = WritePictureFile(bytes, extension);
        else if (newType == regtype::kMemo)
            newValue = CrLfLines(cp932::DecodeLenient(bytes));
    }
    own.Commit();
    type = std::move(newType);
    value = std::move(newValue);
}

void AccRegBlobPut(TFbTransaction& tx, const std::string& group, const std::string& name,
                   const std::string& type, const std::string& value) {
    // Filled before the transaction starts, so an unreadable picture file throws before any row is
    // touched. Unset means NULL, which differs from an empty file or memo: those store a blob of
    // no bytes.
    std::optional<std::string> bytes;
    if (IsPictureType(type))
        bytes = ReadWholeFile(value);
    else if (type == regtype::kMemo)
        bytes = cp932::Encode(CrLfLines(value));

    TOwnedTransaction own(tx, TTxOnFailure::Rollback);
    RegUpdateOrInsert(
        tx,
        "SELECT COUNT(FGROUP) AS RECCNT FROM ACCREG_BLOB_BINARY\n"
        "WHERE (FGROUP=:FGROUP) AND (FKEY=:FKEY)",
        "UPDATE ACCREG_BLOB_BINARY SET FTYPE=:FTYPE,FVALUE=:FVALUE\n"
        "WHERE FGROUP=:FGROUP AND FKEY=:FKEY",
        "INSERT INTO ACCREG_BLOB_BINARY(FGROUP,FKEY,FTYPE,FVALUE)\n"
        "VALUES(:FGROUP,:FKEY,:FTYPE,:FVALUE)",
        [&](TFbStatement& q) { BindBlobKey(q, group, name); },
        [&](TFbStatement& put, bool) {
            // The update sets FTYPE as well, so both statements take the same values and the
            // insert flag is not needed. Unlike in AccRegPut, an existing row takes on the new
            // type.
            put.SetString("FTYPE", type);
            if (bytes)
                put.SetBlob("FVALUE", *bytes);
            else
                put.SetNull("FVALUE");
        });
    own.Commit();
}
