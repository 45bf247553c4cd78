// What the file writers of both platforms share.
#include "platform/FileWriter.h"

#include <cstring>

#include "platform/Signals.h"

namespace platform {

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
