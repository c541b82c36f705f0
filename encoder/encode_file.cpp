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
#include <algorithm>
#include <deque>
#include <condition_variable>
#include <future>
#include <mutex>
#include <memory>
#include <string_view>
#include <thread>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

namespace tavik {

namespace {

// Turns one input file into a Morse file beside it, with the threads sharing a fixed set of slots.
// The calling thread reads a piece into an idle slot and starts its encoding, then takes the slots
// back in reading order, joins them and queues them. A writer thread empties the queue and returns
// each slot to the idle list, so a slow disk holds reading back. Once the writer runs, a failure
// or a cancel ends it first and then removes the temporary, which gets the output's name only
// after all is written and synced.
constexpr std::size_t chunkSize = 256 << 10;
constexpr std::size_t previewSize = 4096;

// The temporary output's name, for the signal handler.
char temporaryPath[PATH_MAX + 64];
volatile std::sig_atomic_t temporaryActive = 0;

void onSignal(int signal)
{
    if (temporaryActive)
        unlink(temporaryPath);
    // With the default action restored, raising the signal again ends the process by that signal,
    // so a parent process sees the true cause.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

std::string quoted(const std::string &path)
{
    return "\"" + path + "\"";
}

bool writeAll(int fd, const char *data, std::size_t size)
{
    // write may take only part: of 10 bytes it may accept 4, then data moves on by 4 and 6 remain.
    // A size of 0 succeeds without a call.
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

// Writes a separator and a piece's Morse, all of both.
bool writePiece(int fd, std::string_view separator, const char *data, std::size_t size)
{
    return writeAll(fd, separator.data(), separator.size()) && writeAll(fd, data, size);
}

// One piece of the input on its way: read, encoded on a thread of its own,
// then written in order.
struct Slot
{
    std::string input;
    EncodedPiece piece;
    std::size_t skip = 0; // bytes of the piece's Morse that the joiner replaced
    std::future<void> encoded;
};

// Owns one file descriptor and closes it when destroyed or reset; -1 means none. Copying is
// deleted because two owners would close the same number twice.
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
    // Made once, on the first call, and kept for the life of the process. If it cannot be made,
    // strerror answers in the current locale instead.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t{});
    return cLocale ? strerror_l(number, cLocale) : std::strerror(number);
}

std::string joinArguments(int argc, const char *const argv[])
{
    std::string name;
    // Starts after the program's name: "prog my file.txt" gives "my file.txt". With no arguments
    // the name is empty, which encodeFile refuses.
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

    // O_NOCTTY keeps a terminal named as input from becoming the process's controlling terminal.
    Descriptor input(open(inputPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (input.get() < 0)
        return fail("cannot read " + quoted(inputPath) + ": " + errorText(errno));
    struct stat info = {};
    if (fstat(input.get(), &info) != 0)
        return fail("cannot read " + quoted(inputPath) + ": " + errorText(errno));
    if (S_ISDIR(info.st_mode))
        return fail(quoted(inputPath) + " is a folder, not a text file");
    // Only a regular file has a size worth showing as the total; for a pipe or a device bytesTotal
    // is left as it was.
    if (S_ISREG(info.st_mode)) {
        posix_fadvise(input.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
        if (progress)
            progress->bytesTotal = static_cast<std::uint64_t>(info.st_size);
    }

    // The temporary output, hidden, in the output's own folder so that the
    // rename is atomic.
    const std::size_t slash = result.outputPath.rfind('/');
    // For "dir/a.txt" the output is "dir/a.txt.morse", so the folder is "dir/", the base
    // "a.txt.morse" and the temporary "dir/.a.txt.morse.XXXXXX". Without a slash the folder stays
    // empty, meaning the current directory.
    const std::string folder = slash == std::string::npos ? std::string() : result.outputPath.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? result.outputPath : result.outputPath.substr(slash + 1);
    std::string temporary = folder + "." + base + ".XXXXXX";
    if (temporary.size() >= sizeof temporaryPath)
        return fail("cannot write " + quoted(result.outputPath) + ": " + errorText(ENAMETOOLONG));
    // mkostemp replaces the X's in place, so from here on `temporary` holds the real name that
    // unlink and rename need.
    Descriptor output(mkostemp(temporary.data(), O_CLOEXEC));
    if (output.get() < 0)
        return fail("cannot write " + quoted(result.outputPath) + ": " + errorText(errno));
    // The whole path, with its closing null, is copied before the flag goes up, since the handler
    // unlinks whatever the buffer names once the flag is set.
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
    // The mask can only be read by setting it, so it is put back at once. A mask of 022 gives the
    // file mode 0644.
    umask(mask);
    fchmod(output.get(), 0666 & ~mask);

    // The input is read in pieces cut where no character is split; up to
    // `parallel` pieces are encoded at once, each on a thread of its own, and
    // joined in order, as one encoder reading the whole text would have
    // written them; a writer thread writes them out meanwhile. Memory holds
    // `parallel` + 2 pieces, whatever the file's size.
    const unsigned parallel = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    // hardware_concurrency may return 0, which the clamp turns into 1; 8 or more give 10 slots.
    // The vector must not be resized later, because the lists and the threads hold pointers into
    // it.
    std::vector<Slot> slots(parallel + 2);
    std::deque<Slot *> inFlight;

    // Guards idle, toWrite, inputDone and changes to writeError. A slot's contents need no lock,
    // as a slot belongs to one stage at a time and is handed on through its future or these lists.
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Slot *> idle;
    std::deque<std::pair<std::string_view, Slot *>> toWrite;
    bool inputDone = false;
    int writeError = 0;
    for (Slot &slot : slots)
        idle.push_back(&slot);
    std::thread writer([&] {
        std::unique_lock lock(mutex);
        for (;;) {
            // The end of input alone does not stop the writer: it returns only when the queue is
            // empty too, so everything queued before is still handled.
            changed.wait(lock, [&] { return !toWrite.empty() || inputDone; });
            if (toWrite.empty())
                return;
            auto [separator, slot] = toWrite.front();
            toWrite.pop_front();
            lock.unlock();
            // After a first error nothing more is written, but slots are still taken and given
            // back. writeError is read without the lock here because only this thread changes it.
            const bool ok = writeError == 0
                && writePiece(output.get(), separator, slot->piece.buffer.get() + slot->skip, slot->piece.size - slot->skip);
            const int error = ok ? 0 : errno;
            lock.lock();
            // Zero stands for no error, so a failure that left no error number is kept as EIO.
            if (!ok && writeError == 0)
                writeError = error ? error : EIO;
            idle.push_back(slot);
            changed.notify_all();
        }
    });
    // Ends the writer; its first error, or 0.
    auto stopWriter = [&] {
        // Encodings still running use their slots, so they must end before the function returns.
        // The writer can be joined only once, and each way out calls this once.
        for (Slot *slot : inFlight)
            slot->encoded.wait();
        {
            std::lock_guard lock(mutex);
            inputDone = true;
        }
        changed.notify_all();
        writer.join();
        return writeError;
    };
    auto takeIdle = [&](bool wait) -> Slot * {
        std::unique_lock lock(mutex);
        // An error also ends the wait, so null means either that no slot is idle or that writing
        // has failed.
        if (wait)
            changed.wait(lock, [&] { return !idle.empty() || writeError != 0; });
        if (idle.empty() || writeError != 0)
            return nullptr;
        Slot *slot = idle.back();
        idle.pop_back();
        return slot;
    };
    auto giveBack = [&](Slot *slot) {
        // No notification is needed: the thread that gives a slot back here is the only one that
        // takes idle slots.
        std::lock_guard lock(mutex);
        idle.push_back(slot);
    };

    std::string carry;
    PieceJoiner joiner;
    bool endOfInput = false;
    for (;;) {
        while (!endOfInput) {
            if (progress && progress->cancel) {
                stopWriter();
                return discard("cancelled");
            }
            // Waits only when nothing is in flight, for then the writer holds any missing slot and
            // will return it. With pieces in flight, waiting could last forever, as they reach the
            // writer only through the code below.
            Slot *slot = takeIdle(inFlight.empty());
            if (!slot)
                break;
            slot->input.swap(carry);
            carry.clear();
            const std::size_t have = slot->input.size();
            slot->input.resize(have + chunkSize);
            ssize_t n;
            do {
                n = read(input.get(), slot->input.data() + have, chunkSize);
            } while (n < 0 && errno == EINTR);
            if (n < 0) {
                // Saved first, since the calls that follow may change errno.
                const int error = errno;
                giveBack(slot);
                stopWriter();
                return discard("cannot read " + quoted(inputPath) + ": " + errorText(error));
            }
            slot->input.resize(have + static_cast<std::size_t>(n));
            result.bytesRead += static_cast<std::uint64_t>(n);
            if (progress)
                progress->bytesRead = result.bytesRead;
            endOfInput = n == 0;
            // With 2 bytes carried and 262144 read, a cut at 262145 leaves 1 byte for the next
            // piece. At the end nothing is held back, so an incomplete last character is encoded
            // as it stands, and an empty file still passes one empty piece on.
            const std::size_t cut = endOfInput ? slot->input.size() : cutPoint(slot->input);
            carry.assign(slot->input, cut, std::string::npos);
            slot->input.resize(cut);
            if (slot->input.empty() && !endOfInput) {
                giveBack(slot); // all of it carried: read on
                continue;
            }
            // Falls back to encoding on this thread if no thread can be started.
            slot->encoded = std::async(std::launch::async | std::launch::deferred, [slot] { encodePiece(slot->input, slot->piece); });
            inFlight.push_back(slot);
        }
        if (inFlight.empty()) {
            if (endOfInput)
                break;
            // Nothing in flight before the end of input means that takeIdle gave up on a write
            // error.
            if (const int error = stopWriter())
                return discard("cannot write " + quoted(result.outputPath) + ": " + errorText(error));
            return discard("cannot write " + quoted(result.outputPath));
        }
        Slot *slot = inFlight.front();
        inFlight.pop_front();
        // Waits for the oldest piece, or encodes it here if it was deferred. Later pieces may be
        // ready sooner, but the joiner needs them in reading order.
        slot->encoded.get();
        const std::string_view separator = joiner.join(slot->piece, slot->skip);
        const char *data = slot->piece.buffer.get() + slot->skip;
        const std::size_t size = slot->piece.size - slot->skip;
        if (result.preview.size() < previewSize) {
            result.preview.append(separator);
            result.preview.append(data, std::min(size, previewSize));
            result.preview.resize(std::min(result.preview.size(), previewSize));
        }
        result.bytesWritten += separator.size() + size;
        {
            std::lock_guard lock(mutex);
            // The queue holds a view of the separator, not a copy, so its characters must outlast
            // the writing.
            toWrite.emplace_back(separator, slot);
        }
        changed.notify_all();
    }
    if (const int error = stopWriter())
        return discard("cannot write " + quoted(result.outputPath) + ": " + errorText(error));
    const EncodingStats stats = joiner.finish();

    // Synced before the rename, so that after a crash the final name does not stand for data that
    // never reached the disk.
    if (fsync(output.get()) != 0)
        return discard("cannot write " + quoted(result.outputPath) + ": " + errorText(errno));
    // release gives up the number before close, so discard does not close it again if close fails.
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
    result.stats = stats;
    return result;
}

} // namespace tavik
