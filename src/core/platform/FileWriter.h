#pragma once
// Files replaced all at once. New content goes into a temporary file in the target's folder and takes
// the target's place only when it is complete and on disk: a writer that is dropped, a failed write
// and a killed process leave the old file as it was, and no temporary file behind.
//
// On Linux the temporary file has no name (O_TMPFILE) and vanishes with its process. Where the file
// system refuses that, it is a named file ".rendo-save-XXXXXX", locked while its writer lives; every
// new writer removes those in its folder whose writer is gone.
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace platform {

// A write that could not be completed; the target is as it was.
class EFileWriteError : public std::runtime_error {
  public:
    EFileWriteError(std::string path, int error);
    const std::string& Path() const { return path_; }
    // The errno value of the failure.
    int Error() const { return error_; }

  private:
    std::string path_;
    int error_;
};

enum class TFileModeRule {
    // An existing target keeps its permissions; a new one gets the given mode less the umask.
    KeepExisting,
    // For files holding secrets: never wider than the given mode; an existing target's stricter
    // permissions are kept.
    NoWiderThan,
};

class TFileWriter {
  public:
    // Creates the temporary file in the target's folder. Throws EFileWriteError when the folder is
    // missing or not writable, the target is a folder, or an existing target is read-only.
    explicit TFileWriter(std::string target, unsigned mode = 0666,
                         TFileModeRule rule = TFileModeRule::KeepExisting);
    // Discards unless committed.
    ~TFileWriter();
    TFileWriter(const TFileWriter&) = delete;
    TFileWriter& operator=(const TFileWriter&) = delete;

    // Appends to the new content. Throws EFileWriteError (full disk, ...); the writer can then only
    // be discarded.
    void Write(std::string_view bytes);
    // Flushes the new content to disk and puts it in the target's place in one step. Throws
    // EFileWriteError and leaves the target untouched when that fails.
    void Commit();
    // Drops the new content; the target stays as it was. Safe to call more than once.
    void Discard() noexcept;

    const std::string& Target() const { return target_; }

    // From now on Write and Commit discard the new content and throw EStopRequested (Signals.h)
    // once the program has been asked to stop: a long file is not finished under a stop request.
    void StopOnRequest() { stopOnRequest_ = true; }

    // For large files, before the first Write: the content goes to the disk past the system's file
    // cache, in large blocks written on a thread of its own while the caller produces the next ones.
    // Where the file system does not allow it, the file is written as any other. Commit is the same.
    void DirectToDisk();

    // For tests: use the named temporary file even where the unnamed one would work.
    static void ForceNamedTemporary(bool force);

  private:
    [[noreturn]] void Fail(int error);
    void CheckStop();
    bool LinkUnnamed(const std::string& name);
    void CopyToNamed();
    void ApplyMode();

    std::string target_;
    std::string folder_;
    unsigned mode_;
    TFileModeRule rule_;
    int fd_ = -1;
    unsigned long long written_ = 0;      // bytes written so far
    unsigned long long writtenBack_ = 0;  // up to where the disk write was started
    std::string tempPath_;                // empty while the temporary file has no name
    bool unnamed_ = false;
    bool stopOnRequest_ = false;

    struct TDirect;
    struct TDirectDelete {
        void operator()(TDirect* direct) const noexcept;
    };
    std::unique_ptr<TDirect, TDirectDelete> direct_;  // set by DirectToDisk where it works
};

// The whole content in one go.
void WriteFileAtomically(const std::string& target, std::string_view bytes, unsigned mode = 0666,
                         TFileModeRule rule = TFileModeRule::KeepExisting);

// WriteFileAtomically, except that a file already holding exactly these bytes is left in place when
// it could be replaced (a replacement costs two disk flushes and would change nothing); what a killed
// writer left in the folder is removed either way, and a file that cannot be written still reports
// it. True when the file was written.
bool WriteFileIfChanged(const std::string& target, std::string_view bytes, unsigned mode = 0666,
                        TFileModeRule rule = TFileModeRule::KeepExisting);

// True when target exists and a writer may replace it now: neither the file nor its folder refuses it.
bool CanReplaceFile(const std::string& target);

// Prefix of the named temporary files.
inline constexpr const char* kTemporaryPrefix = ".rendo-save-";

namespace detail {
// The random part of a temporary file's name (the XXXXXX of mkostemp): its length, and letters and
// digits of that length.
inline constexpr std::size_t kTemporaryRandomChars = 6;
std::string TemporaryRandomChars();
}  // namespace detail

// Removes the named temporary files in folder whose writer is gone; returns how many.
int RemoveStaleTemporaries(const std::string& folder);

}  // namespace platform
