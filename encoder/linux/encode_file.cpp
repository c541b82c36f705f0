// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#include "encode_file.h"

#include "pipeline.h"
#include "process_basics.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace tavik {

namespace {

// The temporary output, for the signal and exit handlers: the slot is free,
// being filled, names a file that is (or is about to be) there, or is closed
// because the process is ending, when no temporary file may be made.
enum SlotState : int { SlotFree, SlotFilling, SlotActive, SlotClosed };
std::atomic<int> temporaryState{SlotFree};
int temporaryFolder = -1;
std::string temporaryName; // read by the handlers only while the slot is active
std::atomic<TemporaryChanged> temporaryChanged{nullptr};
std::atomic<bool> unnamedTemporaries{true};
std::atomic<BeforeRead> beforeRead{nullptr};

void reportChange(int fd)
{
    if (const TemporaryChanged hook = temporaryChanged.load())
        hook(fd);
}

void onEndingSignal(int number)
{
    removeTemporaryNow();
    // The handler was reset to the default on entry (SA_RESETHAND), and the
    // signal is not blocked in it (SA_NODEFER): raised again, it ends the
    // process as it would have without us.
    std::raise(number);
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

class Descriptor
{
public:
    explicit Descriptor(int fd = -1)
        : fd_(fd)
    {
    }
    ~Descriptor()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return fd_; }
    void reset(int fd)
    {
        if (fd_ >= 0)
            close(fd_);
        fd_ = fd;
    }

private:
    int fd_;
};

// The process's umask, read where the system tells it without a change: set
// and set back, it would be 022 for a moment to a file another thread makes.
mode_t currentUmask()
{
    const Descriptor status(open("/proc/self/status", O_RDONLY | O_CLOEXEC));
    std::string text;
    char buffer[4096];
    ssize_t n = 0;
    while (status.get() >= 0 && (n = read(status.get(), buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(n));
    if (const std::size_t at = text.find("\nUmask:\t"); at != std::string::npos)
        return static_cast<mode_t>(std::strtoul(text.c_str() + at + 8, nullptr, 8)) & 0777;
    const mode_t mask = umask(022);
    umask(mask);
    return mask;
}

// A file's access ACL as Linux keeps it in this attribute: a 4-byte version
// (2), then 8-byte entries of a 2-byte tag, 2-byte permissions and a 4-byte
// id, little-endian.
constexpr char aclAttribute[] = "system.posix_acl_access";
enum AclTag : unsigned { AclUserObj = 0x01, AclGroupObj = 0x04, AclMask = 0x10, AclOther = 0x20 };

// The ACL of the file open as `fd`; empty when it has none beyond its mode, or
// its file system none at all. Returns 0 or an error number.
int readAcl(int fd, std::string &acl)
{
    for (;;) {
        acl.clear();
        const ssize_t size = fgetxattr(fd, aclAttribute, nullptr, 0);
        if (size < 0)
            return errno == ENODATA || errno == ENOTSUP ? 0 : errno;
        acl.resize(static_cast<std::size_t>(size));
        const ssize_t got = fgetxattr(fd, aclAttribute, acl.data(), acl.size());
        if (got >= 0) {
            acl.resize(static_cast<std::size_t>(got));
            if (acl.size() < 4 || (acl.size() - 4) % 8 != 0 || acl[0] != 2)
                acl.clear(); // not a form this code knows: the mode alone
            return 0;
        }
        if (errno != ERANGE)
            return errno == ENODATA || errno == ENOTSUP ? 0 : errno;
        // It grew meanwhile: ask again.
    }
}

// Who may read and write the output once it is done: no one the input does
// not admit, nor more than the input admits them, less the umask.
struct Access
{
    mode_t mode = 0; // its permission bits where it has no ACL
    std::string acl; // the input's ACL so limited, or empty for none
};

Access outputAccess(const struct stat &input, const std::string &inputAcl, mode_t mask, bool sameGroup)
{
    const mode_t keep = 0666 & ~mask;
    Access access;
    if (inputAcl.empty()) {
        // Its group's bits mean the input's only where it has the input's group.
        access.mode = input.st_mode & keep & (sameGroup ? 0777 : 0707);
        return access;
    }
    // With an ACL, the mode's group bits are its mask, which limits the
    // owning group's entry and those of named users and groups. The entries
    // of the owner, the owning group (none where the output has another
    // group), the mask and others are cut to the bits kept; named users and
    // groups keep theirs, which the mask then limits.
    access.acl = inputAcl;
    unsigned user = 0, group = 0, maskEntry = 7, other = 0;
    for (std::size_t at = 4; at + 8 <= access.acl.size(); at += 8) {
        auto *entry = reinterpret_cast<unsigned char *>(access.acl.data() + at);
        const unsigned tag = entry[0] | unsigned(entry[1]) << 8;
        unsigned perm = entry[2] | unsigned(entry[3]) << 8;
        if (tag == AclUserObj)
            user = perm &= (keep >> 6) & 7;
        else if (tag == AclGroupObj)
            group = perm &= (keep >> 3) & (sameGroup ? 7 : 0);
        else if (tag == AclMask)
            maskEntry = perm &= (keep >> 3) & 7;
        else if (tag == AclOther)
            other = perm &= keep & 7;
        entry[2] = static_cast<unsigned char>(perm);
        entry[3] = static_cast<unsigned char>(perm >> 8);
    }
    // Where the output cannot have an ACL: its mode alone, with the owning
    // group's bits as the mask lets them be.
    access.mode = static_cast<mode_t>(user << 6 | (group & maskEntry) << 3 | other);
    return access;
}

// The output while it is written: a file with no name in its folder, or a
// hidden file beside it, removed when this goes out of scope unless it was
// committed; while it has a name, known to the signal and exit handlers.
class TemporaryOutput
{
public:
    TemporaryOutput() = default;
    TemporaryOutput(const TemporaryOutput &) = delete;
    TemporaryOutput &operator=(const TemporaryOutput &) = delete;
    ~TemporaryOutput() { discard(); }

    // Creates it in the folder `folder`, open to its owner alone, whatever
    // the folder would give others: a group by its setgid bit, readers by
    // its default ACL. Where the file system can, it has no name until it is
    // committed (O_TMPFILE), so that a process killed meanwhile (SIGKILL,
    // which no handler sees) leaves nothing; elsewhere it is a hidden file
    // beside the output. Returns 0 or an error number.
    int create(int folder, const std::string &outputName)
    {
        folder_ = folder;
        stem_ = temporaryStem(outputName);
        if (const int fd = openUnnamed(folder); fd >= 0) {
            fd_ = fd;
            unnamed_ = true;
            reportChange(fd_);
            return 0;
        }
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string name = hiddenName(stem_);
            // Announced before it is made: the process may end on another
            // thread at any moment, and must then find it, or make none.
            if (!announce(folder, name))
                return ECANCELED;
            // With no group or other bits, an ACL from the folder's default
            // has a mask of nothing: its entries admit no one.
            const int fd = openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0600);
            if (fd < 0) {
                const int error = errno;
                withdraw();
                if (error == EEXIST)
                    continue;
                return error;
            }
            folder_ = folder;
            fd_ = fd;
            name_ = std::move(name);
            reportChange(fd_);
            return 0;
        }
        return EEXIST;
    }

    int fd() const { return fd_; }

    // Gives it the access the input gives (`input` its status, `inputAcl`
    // its ACL), less the umask: the input's group, so that its group
    // permissions mean what the input's do, or where the user may not give it
    // that group, no group permissions; then the input's ACL or none, then
    // the permissions. Each step opens it to no one the input does not
    // admit. Returns 0 or an error number.
    int takeAccess(const struct stat &input, const std::string &inputAcl)
    {
        struct stat made = {};
        if (fstat(fd_, &made) != 0)
            return errno;
        bool sameGroup = made.st_gid == input.st_gid;
        if (!sameGroup && fchown(fd_, static_cast<uid_t>(-1), input.st_gid) == 0) {
            sameGroup = true;
            reportChange(fd_);
        }
        const Access access = outputAccess(input, inputAcl, currentUmask(), sameGroup);
        if (!access.acl.empty()) {
            if (fsetxattr(fd_, aclAttribute, access.acl.data(), access.acl.size(), 0) == 0) {
                reportChange(fd_);
                return 0; // which set the permission bits too
            }
            if (errno != ENOTSUP)
                return errno;
        }
        // An ACL from the folder's default is taken away before the mode
        // gives its mask any bits.
        if (fremovexattr(fd_, aclAttribute) == 0)
            reportChange(fd_);
        else if (errno != ENODATA && errno != ENOTSUP)
            return errno;
        if (fchmod(fd_, access.mode) != 0)
            return errno;
        reportChange(fd_);
        return 0;
    }

    // Writes it to the disk and renames it to `outputName`, replacing any
    // file of that name. Returns 0 or an error number.
    int commit(const std::string &outputName)
    {
        if (fsync(fd_) != 0)
            return errno;
        if (unnamed_)
            return commitUnnamed(outputName);
        const int fd = fd_;
        fd_ = -1;
        if (close(fd) != 0)
            return errno;
        if (renameat(folder_, name_.c_str(), folder_, outputName.c_str()) != 0)
            return errno;
        name_.clear();
        withdraw();
        return 0;
    }

private:
    // Named after the output, cut so that the name is legal whenever the
    // output's own is: "." + name + "." + 6 random letters.
    static std::string temporaryStem(const std::string &outputName)
    {
        return "." + outputName.substr(0, std::min<std::size_t>(outputName.size(), NAME_MAX - 8)) + ".";
    }

    static std::string hiddenName(const std::string &stem)
    {
        static constexpr char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
        std::random_device random;
        std::uniform_int_distribution<std::size_t> pick(0, sizeof letters - 2);
        std::string name = stem;
        for (int i = 0; i < 6; ++i)
            name += letters[pick(random)];
        return name;
    }

    // A file with no name in the folder, or -1 where there can be none: the
    // file system or the kernel has no O_TMPFILE (EOPNOTSUPP, EISDIR), or
    // /proc, through which an unprivileged process names it, is not there.
    // Any other failure is met again, and reported, by the named temporary.
    static int openUnnamed(int folder)
    {
        if (!unnamedTemporaries.load())
            return -1;
        const int fd = openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC | O_NOCTTY, 0600);
        if (fd < 0)
            return -1;
        struct stat link = {};
        if (fstatat(AT_FDCWD, descriptorPath(fd).c_str(), &link, AT_SYMLINK_NOFOLLOW) != 0) {
            close(fd);
            return -1;
        }
        return fd;
    }

    static std::string descriptorPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

    // Gives the unnamed file the name `name` in the folder. Returns 0 or an
    // error number (EEXIST where the name is taken).
    int giveName(const std::string &name) const
    {
        if (linkat(AT_FDCWD, descriptorPath(fd_).c_str(), folder_, name.c_str(), AT_SYMLINK_FOLLOW) != 0)
            return errno;
        return 0;
    }

    // Names the unnamed file `outputName`: at once where no file has that
    // name, and otherwise (a link cannot replace a file) through a hidden
    // name, known to the signal and exit handlers, renamed over the output.
    // Only a SIGKILL between that link and the rename leaves the hidden file.
    int commitUnnamed(const std::string &outputName)
    {
        int error = giveName(outputName);
        for (int attempt = 0; error == EEXIST && attempt < 100; ++attempt) {
            std::string name = hiddenName(stem_);
            if (!announce(folder_, name))
                return ECANCELED;
            error = giveName(name);
            if (error == 0) {
                name_ = std::move(name);
                if (renameat(folder_, name_.c_str(), folder_, outputName.c_str()) != 0)
                    return errno; // the hidden name is removed with the rest
                name_.clear();
            }
            withdraw();
        }
        if (error != 0)
            return error;
        // Written and on the disk: a failure to close changes nothing now.
        close(fd_);
        fd_ = -1;
        return 0;
    }

    // False once the process is ending.
    bool announce(int folder, const std::string &name)
    {
        // One temporary file per process is known to the handlers; a second
        // encoding at the same time (only tests do that) is still removed by
        // its owner.
        int expected = SlotFree;
        if (!temporaryState.compare_exchange_strong(expected, SlotFilling))
            return expected != SlotClosed;
        temporaryFolder = folder;
        temporaryName = name;
        expected = SlotFilling;
        if (!temporaryState.compare_exchange_strong(expected, SlotActive))
            return false; // closed meanwhile
        announced_ = true;
        return true;
    }

    void withdraw()
    {
        if (announced_) {
            int expected = SlotActive;
            temporaryState.compare_exchange_strong(expected, SlotFree);
            announced_ = false;
        }
    }

    void discard()
    {
        if (fd_ >= 0)
            close(fd_);
        fd_ = -1;
        if (!name_.empty())
            unlinkat(folder_, name_.c_str(), 0);
        name_.clear();
        withdraw();
    }

    int folder_ = -1;
    int fd_ = -1;
    std::string name_;
    std::string stem_;
    bool unnamed_ = false;
    bool announced_ = false;
};

bool isDevice(const struct stat &info)
{
    return S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode);
}

// The file layer on Linux: descriptors, the output's folder opened and named
// relative to, so that a path near the system's length limit works wherever
// the output's own does, and the rename in it is atomic.
class LinuxFiles final : public FileLayer
{
public:
    explicit LinuxFiles(Progress *progress)
        : progress_(progress)
    {
    }

    Step openInput(FileResult &result) override
    {
        // A device is no text file, and is refused before it is opened:
        // opening one may act (a tape rewinds, a watchdog starts) or wait for ever.
        const std::string &path = result.inputPath;
        if (stat(path.c_str(), &info_) == 0 && isDevice(info_))
            return {Step::Device};
        // A FIFO's open waits for a writer, which may never come.
        if (!enterWait())
            return {Step::Cancelled};
        input_.reset(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
        const int openError = errno;
        if (!leaveWait())
            return {Step::Cancelled};
        errno = openError;
        if (input_.get() < 0 || fstat(input_.get(), &info_) != 0)
            return {Step::CannotRead, errno};
        if (S_ISDIR(info_.st_mode))
            return {Step::Folder};
        if (isDevice(info_)) // put in the name's place meanwhile
            return {Step::Device};
        if (S_ISREG(info_.st_mode)) {
            posix_fadvise(input_.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
            if (progress_)
                progress_->bytesTotal = static_cast<std::uint64_t>(info_.st_size);
        }
        outputPath_ = result.outputPath;
        return {};
    }

    Step createTemporary() override
    {
        const std::size_t slash = outputPath_.rfind('/');
        const std::string folderPath = slash == std::string::npos ? std::string(".")
            : slash == 0                                          ? std::string("/")
                                                                  : outputPath_.substr(0, slash);
        outputName_ = slash == std::string::npos ? outputPath_ : outputPath_.substr(slash + 1);
        if (outputName_.size() > NAME_MAX)
            return {Step::CannotWrite, ENAMETOOLONG};
        folder_.reset(open(folderPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (folder_.get() < 0)
            return {Step::CannotWrite, errno};
        std::string inputAcl;
        if (const int error = readAcl(input_.get(), inputAcl))
            return {Step::CannotRead, error};
        if (const int error = output_.create(folder_.get(), outputName_))
            return {Step::CannotWrite, error};
        if (const int error = output_.takeAccess(info_, inputAcl))
            return {Step::CannotWrite, error};
        return {};
    }

    Step read(char *data, std::size_t size, std::size_t &got) override
    {
        if (!enterWait())
            return {Step::Cancelled};
        if (const BeforeRead hook = beforeRead.load())
            hook(bytesRead_);
        ssize_t n;
        do {
            n = ::read(input_.get(), data, size);
        } while (n < 0 && errno == EINTR);
        const int readError = errno;
        if (!leaveWait())
            return {Step::Cancelled};
        errno = readError;
        if (n < 0)
            return {Step::CannotRead, errno};
        got = static_cast<std::size_t>(n);
        bytesRead_ += got;
        return {};
    }

    Step write(const char *data, std::size_t size) override
    {
        if (!writeAll(output_.fd(), data, size))
            return {Step::CannotWrite, errno != 0 ? errno : EIO};
        return {};
    }

    Step commit() override
    {
        if (const int error = output_.commit(outputName_))
            return {Step::CannotWrite, error};
        return {};
    }

    std::string finalOutputPath() override
    {
        std::string path;
        if (char *absolute = realpath(outputPath_.c_str(), nullptr)) {
            path = absolute;
            std::free(absolute);
        }
        return path;
    }

    std::string errorText(int error, const std::string &) const override { return zelvane::errorTextInCLocale(error); }
    int outOfMemory() const override { return ENOMEM; }

private:
    // Around a wait on the input (an open or a read), which a pipe may never
    // answer: while Progress::reading is set, a window closed takes the flag
    // and ends the program without waiting for the work. False where it was
    // cancelled before the wait, or where the window took the flag during it:
    // the program is ending, and nothing may be put in place. The flag is set
    // before cancel is looked at, and the window sets cancel before it looks
    // at the flag, so that one of the two always sees the other.
    bool enterWait()
    {
        if (!progress_)
            return true;
        progress_->reading = true;
        if (progress_->cancel) {
            progress_->reading = false;
            return false;
        }
        return true;
    }

    bool leaveWait() { return !progress_ || progress_->reading.exchange(false); }

    Progress *progress_;
    std::uint64_t bytesRead_ = 0;
    struct stat info_ = {};
    Descriptor input_;
    std::string outputPath_;
    std::string outputName_;
    Descriptor folder_;
    TemporaryOutput output_; // after the folder, which it is made in
};

} // namespace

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

void removeTemporaryNow()
{
    if (temporaryState.exchange(SlotClosed) == SlotActive)
        unlinkat(temporaryFolder, temporaryName.c_str(), 0);
}

void setTemporaryChangedHook(TemporaryChanged hook)
{
    temporaryChanged = hook;
}

void setUnnamedTemporaries(bool allowed)
{
    unnamedTemporaries = allowed;
}

void setBeforeReadHook(BeforeRead hook)
{
    beforeRead = hook;
}

void removeTemporaryOnExit()
{
    std::atexit(removeTemporaryNow);
    std::vector<int> ending = {SIGHUP,  SIGINT,  SIGQUIT, SIGTERM,   SIGUSR1, SIGUSR2, SIGALRM,
                               SIGPIPE, SIGPOLL, SIGPROF, SIGVTALRM, SIGXCPU, SIGSYS,  SIGTRAP,
                               SIGABRT, SIGBUS,  SIGFPE,  SIGILL,    SIGSEGV};
#ifdef SIGPWR
    ending.push_back(SIGPWR);
#endif
#ifdef SIGSTKFLT
    ending.push_back(SIGSTKFLT);
#endif
    for (int number = SIGRTMIN; number <= SIGRTMAX; ++number)
        ending.push_back(number);
    for (const int number : ending) {
        // Only a default disposition is replaced: a signal ignored at start
        // (nohup, a script's trap) stays ignored, and a sanitizer's handler stays.
        struct sigaction current = {};
        if (sigaction(number, nullptr, &current) != 0 || (current.sa_flags & SA_SIGINFO) != 0
            || current.sa_handler != SIG_DFL) {
            continue;
        }
        struct sigaction action = {};
        action.sa_handler = onEndingSignal;
        action.sa_flags = SA_RESETHAND | SA_NODEFER;
        sigemptyset(&action.sa_mask);
        sigaction(number, &action, nullptr);
    }
    // Past the file size limit a write then fails with EFBIG, which is
    // reported, instead of ending the process.
    struct sigaction current = {};
    if (sigaction(SIGXFSZ, nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) == 0
        && current.sa_handler == SIG_DFL) {
        struct sigaction ignore = {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGXFSZ, &ignore, nullptr);
    }
}

FileResult encodeFile(const std::string &inputPath, Progress *progress, std::size_t pieceSize)
{
    LinuxFiles files(progress);
    return encodeThrough(files, inputPath, progress, {pieceSize, encodingThreads()});
}

} // namespace tavik
