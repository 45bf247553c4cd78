// What the scratch files of both platforms share: the buffer in front of the file.
#include "platform/ScratchFile.h"

namespace platform {

void TScratchFile::Append(std::string_view bytes) {
    if (buffer_.size() + bytes.size() > kBufferBytes) Flush();
    if (bytes.size() > kBufferBytes) {
        buffer_.assign(bytes);
        Flush();
    } else {
        buffer_.append(bytes);
    }
    size_ += bytes.size();
}

}  // namespace platform
