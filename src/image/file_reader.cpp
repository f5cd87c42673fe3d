// The loaders' file reader: block reads through an unbuffered stream.
#include "image/file_reader.h"

#include <algorithm>
#include <cstring>

namespace tavrine {
namespace {
constexpr char kReadBinary[] = "rb";
}  // namespace

FileReader::FileReader(const char *path) {
    if (path == nullptr) return;
    file_ = std::fopen(path, kReadBinary);
    if (file_ == nullptr) return;
    // Unbuffered: fread of a whole block goes straight into our buffer, and the stream never
    // allocates one of its own.
    std::setvbuf(file_, nullptr, _IONBF, 0);
    // The length is taken once, here. Everything the loaders do is bounded by it, so a file that
    // grows while it is read, or a device with no end, cannot keep them going.
    if (std::fseek(file_, 0, SEEK_END) == 0) {
        const long end = std::ftell(file_);
        if (end > 0 && std::fseek(file_, 0, SEEK_SET) == 0) size_ = uint64_t(end);
    }
}

FileReader::~FileReader() {
    if (file_ != nullptr) std::fclose(file_);
}

void FileReader::DropBuffer(uint64_t filePos) {
    next_ = end_ = buffer_;
    filePos_ = filePos;
}

const uint8_t *FileReader::Refill(size_t count) {
    size_t have = size_t(end_ - next_);
    if (count <= kBlockBytes) {
        std::memmove(buffer_, next_, have);
        if (have < count && filePos_ < size_) {
            const size_t want = size_t(std::min<uint64_t>(kBlockBytes - have, size_ - filePos_));
            const size_t got = std::fread(buffer_ + have, 1, want, file_);
            filePos_ += got;
            have += got;
            // The file is shorter than it was, or cannot be read: its data ends here.
            if (got < want) size_ = filePos_;
        }
        next_ = buffer_;
        end_ = buffer_ + have;
        if (have >= count) {
            next_ += count;
            return buffer_;
        }
    }
    DropBuffer(size_);
    return nullptr;
}

void FileReader::SeekTo(uint64_t offset) {
    // A position inside the buffer (a header read again, a small file read in one block) needs
    // no call to the stream.
    const uint64_t bufferStart = filePos_ - uint64_t(end_ - buffer_);
    if (offset >= bufferStart && offset <= filePos_) {
        next_ = buffer_ + (offset - bufferStart);
        return;
    }
    if (offset >= size_) {
        DropBuffer(size_);
        return;
    }
    // offset < size_, and size_ came from ftell, so it fits a long.
    if (std::fseek(file_, long(offset), SEEK_SET) != 0) {
        DropBuffer(size_);
        return;
    }
    DropBuffer(offset);
}

void FileReader::Skip(uint64_t count) {
    const size_t buffered = size_t(end_ - next_);
    if (count <= buffered) {
        next_ += count;
        return;
    }
    const uint64_t beyond = count - buffered;
    if (beyond >= size_ - filePos_) {
        DropBuffer(size_);
        return;
    }
    SeekTo(filePos_ + beyond);
}

}  // namespace tavrine
