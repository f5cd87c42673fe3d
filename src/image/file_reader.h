// Reading an image file that nobody vouches for: in blocks, into a fixed buffer that lives with
// the reader on the loader's stack, never past the end of the file as it was when it was opened.
// Only a regular file is read: a FIFO, a device, a socket or a directory is refused at once.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tavrine {

class FileReader {
  public:
    static constexpr size_t kBlockBytes = 4096;

    // Opens `path` for reading, without waiting for anything, and keeps it only if it is a
    // regular file. Reads go from the descriptor straight into the block buffer below, which is
    // the only buffer: nothing is allocated.
    explicit FileReader(const char *path);
    ~FileReader();
    FileReader(const FileReader &) = delete;
    FileReader &operator=(const FileReader &) = delete;

    bool IsOpen() const { return fd_ >= 0; }

    // Bytes the reader will deliver in all: the file's length when it was opened, or less once a
    // read has come up short.
    uint64_t Size() const { return size_; }

    // Bytes left to deliver from the current position.
    uint64_t Remaining() const { return uint64_t(end_ - next_) + (size_ - filePos_); }

    // Moves to `offset` from the start of the file. At or past the end there is nothing left.
    void SeekTo(uint64_t offset);

    // Moves forward by `count` bytes, or to the end when fewer remain.
    void Skip(uint64_t count);

    // The next `count` contiguous bytes (at most kBlockBytes), valid until the next call on the
    // reader, and moves past them. When fewer remain, returns null and the reader is at the end.
    const uint8_t *Take(size_t count) {
        if (size_t(end_ - next_) >= count) {
            const uint8_t *bytes = next_;
            next_ += count;
            return bytes;
        }
        return Refill(count);
    }

  private:
    const uint8_t *Refill(size_t count);
    void DropBuffer(uint64_t filePos);

    int fd_ = -1;
    uint64_t size_ = 0;
    uint64_t filePos_ = 0;  // file offset of the byte after the buffered ones
    uint8_t *next_ = buffer_;
    uint8_t *end_ = buffer_;
    uint8_t buffer_[kBlockBytes];
};

inline uint16_t LoadLe16(const uint8_t *p) {
    return uint16_t(p[0] | p[1] << 8);
}

inline uint32_t LoadLe32(const uint8_t *p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace tavrine
