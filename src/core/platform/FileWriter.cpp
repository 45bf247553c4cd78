// What the file writers of both platforms share.
#include "platform/FileWriter.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include "platform/Signals.h"

namespace platform {

std::string detail::TemporaryRandomChars() {
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // Each thread seeds its own generator, so concurrent writers need no lock here.
    thread_local std::minstd_rand random(std::random_device{}());
    std::string out;
    // The array's size counts the closing NUL; less one, the index runs from 0 to 61.
    for (std::size_t i = 0; i < kTemporaryRandomChars; ++i) out += kChars[random() % (sizeof kChars - 1)];
    return out;
}

// The base is initialised before path_, so the message is built before path is moved from.
EFileWriteError::EFileWriteError(std::string path, int error)
    : std::runtime_error(path + ": " + std::strerror(error)), path_(std::move(path)), error_(error) {}

TFileWriter::~TFileWriter() {
    Discard();
}

// Constructors call this too, and no destructor runs when they throw, so the cleanup must happen
// here. Afterwards fd_ is -1 and a further Write or Commit fails with EBADF.
void TFileWriter::Fail(int error) {
    Discard();
    throw EFileWriteError(target_, error);
}

void TFileWriter::CheckStop() {
    if (!stopOnRequest_) return;
    try {
        ThrowIfStopRequested();
    } catch (...) {
        Discard();
        throw;
    }
}

void WriteFileAtomically(const std::string& target, std::string_view bytes, unsigned mode,
                         TFileModeRule rule) {
    TFileWriter writer(target, mode, rule);
    writer.Write(bytes);
    writer.Commit();
}

namespace {

bool SameBytesOnDisk(const std::string& path, std::string_view bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    // One spare byte exposes a longer file: for 10 bytes against a 12-byte file, gcount is 11 and
    // the comparison fails.
    std::string current(bytes.size() + 1, '\0');
    in.read(current.data(), static_cast<std::streamsize>(current.size()));
    return static_cast<std::size_t>(in.gcount()) == bytes.size() &&
           current.compare(0, bytes.size(), bytes) == 0;
}

}  // namespace

bool WriteFileIfChanged(const std::string& target, std::string_view bytes, unsigned mode,
                        TFileModeRule rule) {
    // An unreplaceable file goes on to the writer even with equal bytes, so its constructor can
    // throw.
    if (CanReplaceFile(target) && SameBytesOnDisk(target, bytes)) {
        const std::string folder = std::filesystem::path(target).parent_path().string();
        RemoveStaleTemporaries(folder.empty() ? "." : folder);
        return false;
    }
    WriteFileAtomically(target, bytes, mode, rule);
    return true;
}

}  // namespace platform
