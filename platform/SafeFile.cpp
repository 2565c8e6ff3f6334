// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/SafeFile.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/FileTarget.h"
#include "platform/ReplaceSeam.h"

namespace platform {
namespace {

// Temporary files are named ".NAME.brovik-tmp-PID-NUMBER" beside the target,
// so that one whose process is gone is known for a leftover of a killed run.
constexpr std::string_view kTemporaryMark = ".brovik-tmp-";

// Gives "what path: reason", where the reason is the standard text for err, so every message names
// the file it concerns.
std::string Describe(const std::string& what, const std::string& path, int err)
{
    return what + " " + path + ": " + std::strerror(err);
}

// Any mode other than folder, FIFO, device or socket is worded as "a special file".
std::string KindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a FIFO (named pipe)";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "a special file";
}

std::string NotRegular(const std::string& path, mode_t mode)
{
    return path + " is " + KindOf(mode) + ", not a regular file; it is left as it is";
}

std::string ReadOnly(const std::string& path, mode_t mode)
{
    char octal[8];
    // The mask keeps the permission, set-id and sticky bits, and %04o prints them as four octal
    // digits, such as 0444 for a file readable by all.
    std::snprintf(octal, sizeof octal, "%04o", static_cast<unsigned>(mode & 07777));
    return path + " is read-only (mode " + octal + "); it is left as it is. Make it writable (chmod u+w) to have it replaced";
}

// For name "A.INI" this is ".A.INI.brovik-tmp-". CreateTemporary appends "PID-NUMBER", and
// RemoveLeftovers parses the PID back from that suffix.
std::string TemporaryPrefix(const std::string& name) { return "." + name + std::string(kTemporaryMark); }

// Signal 0 only asks whether the process exists. ESRCH alone counts as gone; EPERM, a process of
// another user, counts as alive. Zero, negative ids and this process are never gone.
bool ProcessIsGone(pid_t pid) { return pid > 0 && pid != ::getpid() && ::kill(pid, 0) != 0 && errno == ESRCH; }

std::function<void()>& BeforeReplaceHook()
{
    // A function-local static, so there is one hook for the process. It is empty until a test sets
    // it, and WriteThroughTemporary skips an empty one.
    static std::function<void()> hook;
    return hook;
}

// Only this user's own regular files: in a shared folder a name is no proof
// of who made it.
void RemoveLeftovers(const FileTarget& target)
{
    // The listing goes through the resolved folder's descriptor, so it is of the same folder that
    // the temporary file will go into.
    const int listFd = ::openat(target.folder.Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listFd < 0)
        return;
    // On success the DIR owns listFd and closedir closes it; only this failure path closes it
    // directly.
    DIR* dir = ::fdopendir(listFd);
    if (!dir) {
        ::close(listFd);
        return;
    }
    const std::string prefix = TemporaryPrefix(target.name);
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (!name.starts_with(prefix))
            continue;
        const std::string rest(name.substr(prefix.size()));
        char* end = nullptr;
        // For rest "4711-93" strtol reads 4711 and stops at the '-'. A name without digits there,
        // or without a '-' right after them, is skipped by the check below.
        const long pid = std::strtol(rest.c_str(), &end, 10);
        struct stat info {};
        // AT_SYMLINK_NOFOLLOW means a link or folder with a matching name is never removed. A file
        // also has to belong to the effective user and to a process that is gone.
        if (end != rest.c_str() && *end == '-' && ProcessIsGone(static_cast<pid_t>(pid)) &&
            ::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode) &&
            info.st_uid == ::geteuid())
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

// A new temporary file beside the target, created 0666 less the umask; -1
// with errno set when none could be made.
int CreateTemporary(const FileTarget& target, std::string& temp)
{
    // Shared by every call in the process; it is atomic so that concurrent calls still draw
    // different values.
    static std::atomic<unsigned> counter{0};
    const std::string stem = TemporaryPrefix(target.name) + std::to_string(::getpid()) + "-";
    for (int attempt = 0; attempt < 100; ++attempt) {
        const auto tick = std::chrono::steady_clock::now().time_since_epoch().count();
        // Mixes the clock tick with the counter and reduces the result modulo 1000000007, so two
        // names drawn in a row differ and are hard to foresee.
        temp = stem + std::to_string((static_cast<unsigned long long>(tick) ^ counter++) % 1000000007ULL);
        // O_EXCL with O_NOFOLLOW fails with EEXIST when anything already has the name, a link
        // included, instead of opening it.
        const int fd = ::openat(target.folder.Get(), temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                0666);
        // Only a name clash is retried. Any other error returns -1 at once with errno as open left
        // it.
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    // One hundred clashes in a row end the attempt as if the last name were taken.
    errno = EEXIST;
    return -1;
}

// The old file's owner, group and permission bits on the new one: first the
// owner and group (which clears set-id bits), as far as the process may set
// them, then the bits.
void TakeOverAttributes(int fd, const struct stat& old)
{
    // Nothing is changed when the old file already has the process's owner and group. Otherwise
    // owner and group are tried together, then the group alone (a uid of -1 keeps the owner). The
    // mode is set afterwards because a change of owner may clear set-id bits.
    if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
        if (::fchown(fd, old.st_uid, old.st_gid) != 0 && ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
            // Neither is allowed: the new file stays the user's own, which is
            // all an ordinary user can have.
        }
    }
    ::fchmod(fd, old.st_mode & 07777);
}

bool SyncFolder(const FileTarget& target, std::string* error)
{
    const int fd = ::openat(target.folder.Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        if (error)
            *error = Describe("cannot open the folder", target.folderPath, errno);
        return false;
    }
    // Some file systems cannot sync a folder; what they hold is then as safe
    // as they make it.
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL;
    // Saved before close, which may overwrite errno.
    const int syncErrno = errno;
    ::close(fd);
    if (!synced && error)
        *error = Describe("cannot sync the folder", target.folderPath, syncErrno);
    return synced;
}

std::string Changed(const std::string& path)
{
    return path + " was changed by someone else while it was being replaced; it is left as it is. Check what is "
                  "there now, and try again";
}

// True when the name holds what was checked: the same object, or still
// nothing. now is what it holds.
bool StillHolds(const FileTarget& target, std::optional<struct stat>& now)
{
    struct stat info {};
    // The link itself is examined, so a link put at the name is a different object from the file
    // that was checked.
    if (::fstatat(target.folder.Get(), target.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        now.reset();
        // A missing name is fine only when nothing was there at the check. A checked file that has
        // vanished means the target changed.
        return errno == ENOENT && !target.existing;
    }
    now = info;
    // There must still be a regular file with the same identity as the one checked.
    return target.existing && S_ISREG(info.st_mode) && SameObject(info, *target.existing);
}

// Into the name without replacing anything, where the file system can say so.
int RenameOverNothing(const FileTarget& target, const std::string& temp)
{
    // RENAME_NOREPLACE fails with EEXIST when something took the name after the check. The caller
    // reports that as a change by someone else.
    const int renamed = ::renameat2(target.folder.Get(), temp.c_str(), target.folder.Get(), target.name.c_str(),
                                    RENAME_NOREPLACE);
    // EINVAL or ENOSYS means the flag is unsupported. The plain rename used then replaces whatever
    // is there.
    if (renamed == 0 || (errno != EINVAL && errno != ENOSYS))
        return renamed;
    return ::renameat(target.folder.Get(), temp.c_str(), target.folder.Get(), target.name.c_str());
}

bool WriteThroughTemporary(const std::string& path, const FileTarget& target, std::string_view contents,
                           std::string* error)
{
    // Leftovers are cleared before a new temporary file is made, so they do not pile up beside the
    // target.
    RemoveLeftovers(target);
    std::string temp;
    const int fd = CreateTemporary(target, temp);
    if (fd < 0) {
        if (error)
            *error = Describe("cannot create a temporary file in the folder", target.folderPath, errno);
        return false;
    }
    // Captures temp by reference, so it removes the name CreateTemporary chose.
    const auto removeTemporary = [&] { ::unlinkat(target.folder.Get(), temp.c_str(), 0); };
    std::string writeError;
    bool written = WriteToStream(fd, contents, target.Beside(temp), &writeError);
    // Kept for the message in case the write failed; later calls may change errno.
    int writeErrno = errno;
    if (written) {
        // Runs between the write and the final look, the window in which a test swaps the target.
        if (const std::function<void()>& hook = BeforeReplaceHook())
            hook();
        std::optional<struct stat> now;
        // The last look before the rename. A swapped target ends the attempt with the temporary
        // file removed and nothing renamed.
        if (!StillHolds(target, now)) {
            ::close(fd);
            removeTemporary();
            if (error)
                *error = Changed(path);
            return false;
        }
        // The attributes of the object that is there now, which is the one
        // checked.
        if (now)
            TakeOverAttributes(fd, *now);
        // The contents reach the disk before the name points at them.
        written = ::fsync(fd) == 0;
        writeErrno = errno;
    }
    // Close is always called first, which releases the descriptor even after a failed write, and
    // an error it reports also fails the replace.
    if (::close(fd) != 0 || !written) {
        // WriteToStream's own message comes first. Otherwise the errno of the failed write or sync
        // is used, or the errno of close when only close failed.
        if (error)
            *error = !writeError.empty() ? writeError
                                         : Describe("cannot write", target.Beside(temp), written ? errno : writeErrno);
        removeTemporary();
        return false;
    }
    // An existing file is replaced by a plain rename. With nothing there, RenameOverNothing keeps
    // a file that someone else created meanwhile.
    const int renamed = target.existing ? ::renameat(target.folder.Get(), temp.c_str(), target.folder.Get(),
                                                     target.name.c_str())
                                        : RenameOverNothing(target, temp);
    if (renamed != 0) {
        // EEXIST can only come from RENAME_NOREPLACE: the name was taken after the check.
        if (error)
            *error = errno == EEXIST ? Changed(path) : Describe("cannot replace", path, errno);
        removeTemporary();
        return false;
    }
    // The folder sync writes the rename itself to disk; its result is the result of the whole
    // call.
    return SyncFolder(target, error);
}

// A device or FIFO, opened for writing as the object checked.
bool WriteIntoStream(const std::string& path, const FileTarget& target, std::string_view contents,
                     std::string* error)
{
    const int flags = O_WRONLY | O_NOCTTY | O_CLOEXEC;
    // When the target holds a descriptor of the object itself, it is reopened for writing through
    // /proc/self/fd, which reaches that object whatever the name holds now. Otherwise the name is
    // opened without following a final link.
    const int fd = target.unnamed.Valid()
                       ? ::open(("/proc/self/fd/" + std::to_string(target.unnamed.Get())).c_str(), flags)
                       : ::openat(target.folder.Get(), target.name.c_str(), flags | O_NOFOLLOW);
    if (fd < 0) {
        if (error)
            *error = Describe("cannot open", path, errno);
        return false;
    }
    struct stat opened {};
    bool written = false;
    // The object opened has to be the one checked; a name swapped since then fails as a change.
    if (::fstat(fd, &opened) != 0 || !SameObject(opened, *target.existing)) {
        if (error)
            *error = Changed(path);
    } else {
        // Streams get no temporary file or rename; the bytes go straight into the object.
        written = WriteToStream(fd, contents, path, error);
    }
    ::close(fd);
    return written;
}

} // namespace

void SetBeforeReplaceHook(std::function<void()> hook) { BeforeReplaceHook() = std::move(hook); }

bool WriteToStream(int fd, std::string_view contents, const std::string& name, std::string* error)
{
    // Repeats until every byte is taken, since write may accept only part. An interrupted call is
    // retried.
    while (!contents.empty()) {
        const ssize_t n = ::write(fd, contents.data(), contents.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (error)
                *error = Describe("cannot write to", name, errno);
            return false;
        }
        contents.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool ReplaceFile(const std::string& path, std::string_view contents, NonRegularFile nonRegular, std::string* error)
{
    std::string resolveError;
    // Refuse: missing folders make this call fail instead of being created.
    const std::optional<FileTarget> target = ResolveFileTarget(path, MissingFolders::Refuse, resolveError);
    if (!target) {
        if (error)
            *error = resolveError;
        return false;
    }
    // A name with nothing at it becomes a new file through a temporary one.
    if (!target->existing)
        return WriteThroughTemporary(path, *target, contents, error);
    const mode_t mode = target->existing->st_mode;
    if (!S_ISREG(mode)) {
        // Folders and sockets are refused whatever nonRegular says; devices and FIFOs only with
        // WriteAsStream.
        const bool stream = S_ISCHR(mode) || S_ISBLK(mode) || S_ISFIFO(mode);
        if (!stream || nonRegular == NonRegularFile::Refuse) {
            if (error)
                *error = NotRegular(path, mode);
            return false;
        }
        return WriteIntoStream(path, *target, contents, error);
    }
    // A rename needs only the folder's permission; the file's own is kept.
    if (::faccessat(target->folder.Get(), target->name.c_str(), W_OK, AT_EACCESS) != 0) {
        // The write-permission check uses the effective ids (AT_EACCESS). EACCES gives the
        // read-only message with the mode; any other error is described as is.
        if (error)
            *error = errno == EACCES ? ReadOnly(path, mode) : Describe("cannot write", path, errno);
        return false;
    }
    return WriteThroughTemporary(path, *target, contents, error);
}

ReadResult ReadRegularFile(const std::string& path, std::size_t maxSize, std::string& contents, std::string* error)
{
    // Emptied first, so that every failure path leaves it empty.
    contents.clear();
    // Without blocking: opening a FIFO would wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    // Only ENOENT is Missing. Any other failure to open, such as a denied permission, is Failed.
    if (fd < 0) {
        if (errno == ENOENT)
            return ReadResult::Missing;
        if (error)
            *error = Describe("cannot read", path, errno);
        return ReadResult::Failed;
    }
    struct stat info {};
    ReadResult result = ReadResult::Read;
    // The object actually opened is checked, not the name, which could change between calls.
    if (::fstat(fd, &info) != 0) {
        if (error)
            *error = Describe("cannot read", path, errno);
        result = ReadResult::Failed;
    } else if (!S_ISREG(info.st_mode)) {
        if (error)
            *error = NotRegular(path, info.st_mode);
        result = ReadResult::Failed;
    } else if (static_cast<std::size_t>(info.st_size) > maxSize) {
        // A file that is already too long fails before any byte is read: a 70000-byte file with a
        // maxSize of 65536 is refused here.
        if (error)
            *error = path + " is " + std::to_string(info.st_size) + " bytes long, more than the " +
                     std::to_string(maxSize) + " bytes it may hold";
        result = ReadResult::Failed;
    }
    char buffer[8192];
    // The loop is skipped when a check above already failed.
    while (result == ReadResult::Read) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            if (error)
                *error = Describe("cannot read", path, errno);
            result = ReadResult::Failed;
        } else if (n == 0) {
            break;
        } else if (contents.size() + static_cast<std::size_t>(n) > maxSize) {
            // This guards against a file that grows after the fstat: the read stops as soon as the
            // total would pass maxSize.
            if (error)
                *error = path + " grew beyond " + std::to_string(maxSize) + " bytes while it was read";
            result = ReadResult::Failed;
        } else {
            contents.append(buffer, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    // A partial read is never handed back.
    if (result != ReadResult::Read)
        contents.clear();
    return result;
}

bool MakeFoldersFor(const std::string& path, std::string* error)
{
    std::string resolveError;
    // Resolving with Create makes the folders on the way. The target found is not needed beyond
    // its existence.
    if (ResolveFileTarget(path, MissingFolders::Create, resolveError))
        return true;
    if (error)
        *error = resolveError;
    return false;
}

bool SameFile(const std::string& a, const std::string& b)
{
    struct stat firstFile {}, secondFile {};
    // stat follows links, so a link and the file it leads to compare as the same file.
    const bool firstThere = ::stat(a.c_str(), &firstFile) == 0;
    const bool secondThere = ::stat(b.c_str(), &secondFile) == 0;
    // When exactly one of the two exists, they are different.
    if (firstThere || secondThere)
        return firstThere && secondThere && SameObject(firstFile, secondFile);
    // Neither is there yet: the same name in the same folder.
    std::string ignored;
    // Neither exists: both names are resolved, their final names are compared byte for byte, and
    // their folders are compared by identity.
    const std::optional<FileTarget> first = ResolveFileTarget(a, MissingFolders::Refuse, ignored);
    const std::optional<FileTarget> second = ResolveFileTarget(b, MissingFolders::Refuse, ignored);
    struct stat firstFolder {}, secondFolder {};
    return first && second && first->folder.Valid() && second->folder.Valid() && first->name == second->name &&
           ::fstat(first->folder.Get(), &firstFolder) == 0 && ::fstat(second->folder.Get(), &secondFolder) == 0 &&
           SameObject(firstFolder, secondFolder);
}

} // namespace platform
