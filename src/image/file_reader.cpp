// The loaders' file reader: block reads at explicit offsets from a descriptor.
#include "image/file_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

// Files of 2 GiB and more have offsets past 2^31, which a 32-bit off_t cannot hold: the build
// defines _FILE_OFFSET_BITS=64, which makes off_t 64 bits on 32-bit targets as well.
static_assert(sizeof(off_t) >= 8, "image files need 64-bit file offsets");

namespace tavrine {
namespace {

// Reads up to `count` bytes at `offset`, fewer only where the file ends or cannot be read.
size_t ReadAt(int fd, uint8_t *out, size_t count, uint64_t offset) {
    size_t done = 0;
    while (done < count) {
        const ssize_t n = ::pread(fd, out + done, count - done, off_t(offset + done));
        if (n > 0) {
            done += size_t(n);
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    return done;
}

}  // namespace

FileReader::FileReader(const char *path) {
    if (path == nullptr) return;
    // O_NONBLOCK: opening a FIFO waits for a writer, and some devices wait for a line; no open
    // may wait, and the check below turns such files away. On a regular file the flag changes
    // nothing. O_NOCTTY: a terminal named by the path must not become the process's own.
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return;
    // Only a regular file has a length, taken once here, that bounds everything the loaders do,
    // and data that a read never waits for: a file that grows while it is read cannot keep them
    // going, and a pipe, a device or a directory is not read at all.
    struct stat status;
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size < 0) {
        ::close(fd);
        return;
    }
    fd_ = fd;
    size_ = uint64_t(status.st_size);
}

FileReader::~FileReader() {
    if (fd_ >= 0) ::close(fd_);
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
            const size_t got = ReadAt(fd_, buffer_ + have, want, filePos_);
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
    // A position inside the buffer (a header read again, a small file read in one block) keeps
    // the buffer; anywhere else the next read starts there, as reads name their offset.
    const uint64_t bufferStart = filePos_ - uint64_t(end_ - buffer_);
    if (offset >= bufferStart && offset <= filePos_) {
        next_ = buffer_ + (offset - bufferStart);
        return;
    }
    DropBuffer(std::min(offset, size_));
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
