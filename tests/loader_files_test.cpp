// The loaders on paths that are not small image files. Anything but a regular file (a FIFO, a
// device, a socket, a directory) is turned away at once: the loader returns 0, draws nothing and
// reads nothing, even from a FIFO that nobody writes to, whose open would otherwise wait for ever
// (the test programs run under a time limit, so such a wait fails). Files of 2 GiB and more load
// like small ones: they are made sparse, so that they cost no disk, and the loaders, which seek,
// read only the few blocks that hold the header, the pixels on the display and the palette.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "support/guarded_display.h"
#include "support/image_files.h"
#include "tavrine.h"
#include "tavrine_host.h"

using namespace tavrine_test;

namespace {

constexpr uint64_t k2GiB = uint64_t(1) << 31;
constexpr uint64_t k4GiB = uint64_t(1) << 32;

// A path in the test's temporary directory, removed (whatever it names) on destruction.
class TempPath {
  public:
    explicit TempPath(const std::string &name)
        : path_(testing::TempDir() + "tavrine_" + std::to_string(getpid()) + "_" + name) {
        ::unlink(path_.c_str());
        ::rmdir(path_.c_str());
    }
    ~TempPath() {
        ::unlink(path_.c_str());
        ::rmdir(path_.c_str());
    }
    TempPath(const TempPath &) = delete;
    TempPath &operator=(const TempPath &) = delete;

    const char *path() const { return path_.c_str(); }

  private:
    std::string path_;
};

// A file of `size` bytes that holds the given pieces at their offsets and zeros (holes, which
// take no disk) everywhere else.
class SparseFile {
  public:
    SparseFile(const std::string &name, uint64_t size,
               const std::vector<std::pair<uint64_t, Bytes>> &pieces)
        : path_(name) {
        const int fd = ::open(path_.path(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0) {
            ADD_FAILURE() << "cannot create " << path_.path() << ": " << std::strerror(errno);
            return;
        }
        ok_ = ::ftruncate(fd, off_t(size)) == 0;
        for (const auto &[offset, bytes] : pieces) {
            size_t done = 0;
            while (ok_ && done < bytes.size()) {
                const ssize_t n =
                    ::pwrite(fd, bytes.data() + done, bytes.size() - done, off_t(offset + done));
                ok_ = n > 0;
                done += ok_ ? size_t(n) : 0;
            }
        }
        if (!ok_) ADD_FAILURE() << "cannot write " << path_.path() << ": " << std::strerror(errno);
        ::close(fd);
    }

    bool ok() const { return ok_; }
    const char *path() const { return path_.path(); }

  private:
    TempPath path_;
    bool ok_ = false;
};

// Loads `path` with both loaders and expects 0, with no pixel changed in any mode.
void ExpectRefused(const char *path, const std::string &what) {
    for (const Loader load : {Tavrine_LoadBMP, Tavrine_LoadPCX}) {
        for (int32_t mode : kEveryMode) {
            GuardedDisplay d(8, 8);
            ASSERT_TRUE(d.Install());
            Tavrine_SetDrawMode(mode);
            d.Fill(0x1234);
            EXPECT_EQ(load(path, d.surface()), 0)
                << what << (load == Tavrine_LoadBMP ? ", BMP" : ", PCX") << ", mode " << mode;
            EXPECT_EQ(d.CountNot(0x1234), 0u) << what;
            EXPECT_TRUE(d.GuardsIntact()) << what;
        }
    }
}

TEST(LoaderFiles, FifosAreRefusedWithoutWaiting) {
    const Bytes bmp = BmpFile(RandomPicture(4, 4, 1));
    const size_t before = OpenFileCount();
    {
        // Nobody writes to it: a blocking open would wait for a writer for ever.
        const TempPath fifo("fifo");
        ASSERT_EQ(::mkfifo(fifo.path(), 0600), 0) << std::strerror(errno);
        ExpectRefused(fifo.path(), "a FIFO with no writer");

        // The same through a symbolic link.
        const TempPath link("fifo_link");
        ASSERT_EQ(::symlink(fifo.path(), link.path()), 0) << std::strerror(errno);
        ExpectRefused(link.path(), "a link to a FIFO");
    }
    {
        // A FIFO that holds a whole BMP file: it is not read, so every byte is still there.
        const TempPath fifo("fifo_full");
        ASSERT_EQ(::mkfifo(fifo.path(), 0600), 0) << std::strerror(errno);
        const int end = ::open(fifo.path(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(end, 0) << std::strerror(errno);
        ASSERT_EQ(::write(end, bmp.data(), bmp.size()), ssize_t(bmp.size()));
        ExpectRefused(fifo.path(), "a FIFO holding a BMP file");
        Bytes left(bmp.size() + 1);
        EXPECT_EQ(::read(end, left.data(), left.size()), ssize_t(bmp.size()));
        ::close(end);
    }
    EXPECT_EQ(OpenFileCount(), before);
}

TEST(LoaderFiles, DevicesSocketsAndDirectoriesAreRefused) {
    const size_t before = OpenFileCount();
    ExpectRefused("/dev/null", "/dev/null");
    ExpectRefused("/dev/zero", "/dev/zero");  // a read would never end
    ExpectRefused("/", "the root directory");
    const TempPath dir("directory");
    ASSERT_EQ(::mkdir(dir.path(), 0700), 0) << std::strerror(errno);
    ExpectRefused(dir.path(), "a directory");

    const TempPath socketPath("socket");
    const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(s, 0) << std::strerror(errno);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(std::strlen(socketPath.path()), sizeof address.sun_path);
    std::strcpy(address.sun_path, socketPath.path());
    ASSERT_EQ(::bind(s, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0)
        << std::strerror(errno);
    ASSERT_EQ(::listen(s, 1), 0);
    ExpectRefused(socketPath.path(), "a listening socket");
    ::close(s);

    // A block device, where the machine has one this process may see.
    for (const char *device : {"/dev/loop0", "/dev/vda", "/dev/sda", "/dev/mmcblk0", "/dev/ram0"}) {
        struct stat status;
        if (::stat(device, &status) == 0 && S_ISBLK(status.st_mode)) {
            ExpectRefused(device, device);
            break;
        }
    }
    EXPECT_EQ(OpenFileCount(), before);
}

// A regular file reached through a symbolic link is still a regular file.
TEST(LoaderFiles, LinksToImageFilesLoad) {
    const Picture p = RandomPicture(5, 3, 2);
    const TempFile file(BmpFile(p));
    const TempPath link("bmp_link");
    ASSERT_EQ(::symlink(file.path(), link.path()), 0) << std::strerror(errno);
    ExpectDrawsPicture(Tavrine_LoadBMP, link.path(), p);
}

// The data-offset field is believed when it lies inside the file, and here it lies past 2 GiB and
// past 4 GiB - 4096: everything before it is a hole of zeros, which would draw black.
TEST(LoaderFiles, BmpPixelsPast2GiBAreFound) {
    const Picture p = RandomPicture(9, 5, 3);
    const Bytes whole = BmpFile(p);
    const Bytes rows(whole.begin() + 54, whole.end());
    for (uint64_t offset : {k2GiB + 1000, k4GiB - 4096}) {
        SCOPED_TRACE("pixels at " + std::to_string(offset));
        const SparseFile file(
            "large.bmp", offset + rows.size() + 7,
            {{0, BmpHeader(p.width, p.height, uint32_t(offset))}, {offset, rows}});
        ASSERT_TRUE(file.ok());
        ExpectDrawsPicture(Tavrine_LoadBMP, file.path(), p);
    }
}

// A bottom-up BMP 100 million rows high, 4.8 GB: its rows below the display come first and are
// passed over, 4.47 GiB of them, and the rows on the display are the last ones in the file.
TEST(LoaderFiles, BmpRowsPast4GiBAreReached) {
    constexpr uint32_t kWidth = 16, kHeight = 100000000, kShown = 12;
    const uint64_t rowBytes = BmpRowBytes(kWidth);
    const uint64_t size = 54 + rowBytes * kHeight;
    ASSERT_GT(size - rowBytes * kShown, k4GiB);
    const Picture shown = RandomPicture(kWidth, kShown, 4);
    // Stored rows kShown - 1 down to 0, as the end of a bottom-up file holds them.
    Bytes last;
    for (uint32_t y = kShown; y-- > 0;) {
        for (uint32_t x = 0; x < kWidth; ++x) {
            const Rgb c = shown.at(x, y);
            last.insert(last.end(), {c.b, c.g, c.r});
        }
    }
    const SparseFile file("tall.bmp", size,
                          {{0, BmpHeader(kWidth, kHeight, 54)}, {size - last.size(), last}});
    ASSERT_TRUE(file.ok());
    for (const DisplayShape &shape : {DisplayShape{16, 12, 2, 40}, DisplayShape{10, 7, -2, 20}}) {
        for (int32_t mode : kEveryMode) {
            ExpectLoadDrawsAs(Tavrine_LoadBMP, file.path(), shape, TAVRINE_FORMAT_565, mode, 150, 6,
                              [&shown](uint16_t *surface) { DrawPicture(shown, surface); });
            Tavrine_SetAlpha(255);
        }
    }
}

// The palette is the file's last 768 bytes, here past 2 GiB and past 4 GiB; the hole between the
// pixel data and the palette is never read.
TEST(LoaderFiles, PcxPalettePast2GiBIsFound) {
    constexpr uint16_t kWidth = 9, kHeight = 7, kBytesPerLine = 10;
    std::mt19937 rng(5);
    Bytes stream(size_t(kBytesPerLine) * kHeight);
    for (uint8_t &index : stream)
        index = uint8_t(rng());
    const PcxPalette palette = TestPalette();
    Picture p{kWidth, kHeight, {}};
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x)
            p.pixels.push_back(palette[stream[y * kBytesPerLine + x]]);
    const Bytes whole = PcxFile({0, 0, kWidth - 1, kHeight - 1, kBytesPerLine},
                                PcxEncode(stream, kBytesPerLine), palette);
    const Bytes head(whole.begin(), whole.end() - 769), tail(whole.end() - 769, whole.end());
    for (uint64_t size : {k2GiB + 100, k4GiB + 12345}) {
        SCOPED_TRACE("file of " + std::to_string(size) + " bytes");
        const SparseFile file("large.pcx", size, {{0, head}, {size - tail.size(), tail}});
        ASSERT_TRUE(file.ok());
        ExpectDrawsPicture(Tavrine_LoadPCX, file.path(), p);
    }
}

}  // namespace
