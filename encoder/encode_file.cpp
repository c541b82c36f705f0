// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#include "encode_file.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <locale.h>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>

namespace tavik {

namespace {

constexpr std::size_t chunkSize = 1 << 20;
constexpr std::size_t previewSize = 4096;

// The temporary output's name, for the signal handler.
char temporaryPath[PATH_MAX + 64];
volatile std::sig_atomic_t temporaryActive = 0;

void onSignal(int signal)
{
    if (temporaryActive)
        unlink(temporaryPath);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

std::string quoted(const std::string &path)
{
    return "\"" + path + "\"";
}

bool writeAll(int fd, const char *data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Writes filled buffers on a thread of its own, so that writing one piece
// overlaps encoding the next. Two buffers: one being filled, one being written.
class BackgroundWriter
{
public:
    BackgroundWriter(int fd, std::size_t bufferSize)
        : fd_(fd)
    {
        for (auto &buffer : buffers_)
            buffer.reset(new char[bufferSize]);
        thread_ = std::thread([this] { run(); });
    }

    ~BackgroundWriter() { finish(); }

    // A buffer to fill; waits while it is still being written.
    char *acquire()
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return !full_[fill_]; });
        return buffers_[fill_].get();
    }

    // Hands the acquired buffer over for writing; false once a write failed.
    bool submit(std::size_t size)
    {
        std::unique_lock lock(mutex_);
        full_[fill_] = true;
        size_[fill_] = size;
        fill_ ^= 1;
        changed_.notify_all();
        return error_ == 0;
    }

    // Waits for everything handed over to be written; returns the first
    // error number, or 0.
    int finish()
    {
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return !full_[0] && !full_[1]; });
            stopping_ = true;
            changed_.notify_all();
        }
        if (thread_.joinable())
            thread_.join();
        return error_;
    }

private:
    void run()
    {
        std::unique_lock lock(mutex_);
        for (int index = 0;; index ^= 1) {
            changed_.wait(lock, [&] { return full_[index] || stopping_; });
            if (!full_[index])
                return;
            const char *data = buffers_[index].get();
            const std::size_t size = size_[index];
            const bool failed = error_ != 0;
            lock.unlock();
            const int error = failed || writeAll(fd_, data, size) ? 0 : errno;
            lock.lock();
            if (error && !error_)
                error_ = error;
            full_[index] = false;
            changed_.notify_all();
        }
    }

    int fd_;
    std::unique_ptr<char[]> buffers_[2];
    bool full_[2] = {false, false};
    std::size_t size_[2] = {0, 0};
    int fill_ = 0;
    bool stopping_ = false;
    int error_ = 0;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::thread thread_;
};

class Descriptor
{
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return fd_; }
    void reset(int fd = -1)
    {
        if (fd_ >= 0)
            close(fd_);
        fd_ = fd;
    }
    int release()
    {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

} // namespace

std::string errorText(int number)
{
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t{});
    return cLocale ? strerror_l(number, cLocale) : std::strerror(number);
}

std::string joinArguments(int argc, const char *const argv[])
{
    std::string name;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            name += ' ';
        name += argv[i];
    }
    return name;
}

void removeTemporaryOnSignal()
{
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        std::signal(signal, onSignal);
}

FileResult encodeFile(const std::string &inputPath, Progress *progress)
{
    FileResult result;
    result.inputPath = inputPath;
    result.outputPath = inputPath + ".morse";
    auto fail = [&](const std::string &why) {
        result.ok = false;
        result.error = why;
        return result;
    };

    if (inputPath.empty())
        return fail("no file name was given");

    Descriptor input(open(inputPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (input.get() < 0)
        return fail("cannot read " + quoted(inputPath) + ": " + errorText(errno));
    struct stat info = {};
    if (fstat(input.get(), &info) != 0)
        return fail("cannot read " + quoted(inputPath) + ": " + errorText(errno));
    if (S_ISDIR(info.st_mode))
        return fail(quoted(inputPath) + " is a folder, not a text file");
    if (S_ISREG(info.st_mode)) {
        posix_fadvise(input.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
        if (progress)
            progress->bytesTotal = static_cast<std::uint64_t>(info.st_size);
    }

    // The temporary output, hidden, in the output's own folder so that the
    // rename is atomic.
    const std::size_t slash = result.outputPath.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : result.outputPath.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? result.outputPath : result.outputPath.substr(slash + 1);
    std::string temporary = folder + "." + base + ".XXXXXX";
    if (temporary.size() >= sizeof temporaryPath)
        return fail("cannot write " + quoted(result.outputPath) + ": " + errorText(ENAMETOOLONG));
    Descriptor output(mkostemp(temporary.data(), O_CLOEXEC));
    if (output.get() < 0)
        return fail("cannot write " + quoted(result.outputPath) + ": " + errorText(errno));
    std::memcpy(temporaryPath, temporary.c_str(), temporary.size() + 1);
    temporaryActive = 1;
    auto discard = [&](const std::string &why) {
        output.reset();
        unlink(temporary.c_str());
        temporaryActive = 0;
        return fail(why);
    };

    // mkstemp makes the file private; give it the mode a new file gets.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(output.get(), 0666 & ~mask);

    const std::unique_ptr<char[]> in(new char[chunkSize]);
    auto writer = std::make_unique<BackgroundWriter>(output.get(), chunkSize * MorseEncoder::maxOutputPerByte + 64);
    auto writeFailed = [&] {
        const int error = writer->finish();
        return discard("cannot write " + quoted(result.outputPath) + ": " + errorText(error));
    };
    MorseEncoder encoder;
    for (;;) {
        if (progress && progress->cancel) {
            writer->finish();
            return discard("cancelled");
        }
        const ssize_t n = read(input.get(), in.get(), chunkSize);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int error = errno;
            writer->finish();
            return discard("cannot read " + quoted(inputPath) + ": " + errorText(error));
        }
        char *out = writer->acquire();
        std::size_t produced = 0;
        if (n == 0)
            produced = encoder.finish(out);
        else
            produced = encoder.encode({in.get(), static_cast<std::size_t>(n)}, out);
        if (result.preview.size() < previewSize)
            result.preview.append(out, std::min(produced, previewSize - result.preview.size()));
        if (!writer->submit(produced))
            return writeFailed();
        result.bytesWritten += produced;
        if (n == 0)
            break;
        result.bytesRead += static_cast<std::uint64_t>(n);
        if (progress)
            progress->bytesRead = result.bytesRead;
    }

    if (writer->finish() != 0)
        return writeFailed();
    writer.reset();
    if (fsync(output.get()) != 0)
        return discard("cannot write " + quoted(result.outputPath) + ": " + errorText(errno));
    if (close(output.release()) != 0)
        return discard("cannot write " + quoted(result.outputPath) + ": " + errorText(errno));
    if (rename(temporary.c_str(), result.outputPath.c_str()) != 0)
        return discard("cannot write " + quoted(result.outputPath) + ": " + errorText(errno));
    temporaryActive = 0;

    // Shown to the user: say exactly where it is.
    if (char *absolute = realpath(result.outputPath.c_str(), nullptr)) {
        result.outputPath = absolute;
        std::free(absolute);
    }
    result.ok = true;
    result.stats = encoder.stats();
    return result;
}

} // namespace tavik
