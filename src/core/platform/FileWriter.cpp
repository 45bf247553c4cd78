// What the file writers of both platforms share.
#include "platform/FileWriter.h"

#include <cstring>
#include <random>

#include "platform/Signals.h"

namespace platform {

std::string detail::TemporaryRandomChars() {
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::minstd_rand random(std::random_device{}());
    std::string out;
    for (std::size_t i = 0; i < kTemporaryRandomChars; ++i) out += kChars[random() % (sizeof kChars - 1)];
    return out;
}

EFileWriteError::EFileWriteError(std::string path, int error)
    : std::runtime_error(path + ": " + std::strerror(error)), path_(std::move(path)), error_(error) {}

TFileWriter::~TFileWriter() {
    Discard();
}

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

}  // namespace platform
