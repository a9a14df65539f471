// Safe replacement of files: the checks before a save, the temporary file beside the target,
// what a killed save left behind, and the lock that keeps two programs' settings writes apart.
//
// All of it is by hand, on the system calls, and the toolkit's save-file class (QSaveFile) is
// not used, not even for the plain case of a temporary file renamed over the target: it cannot
// give what a save here must keep, and two ways of saving would be worse than one.
// - Owner, group and extended attributes (access lists, labels): it keeps only the mode bits.
// - A file with other hard links: it replaces the name, so the other names keep the old content;
//   here such a file is rewritten in place.
// - A writable file in a folder the user may not write: its fallback writes straight into the
//   file, so a full disk leaves it cut short; here the space is taken first and the old content
//   kept until the new is on disk.
// - What a killed save left: its temporary file has no name on Linux (or one no later save can
//   tell from another program's), while ours are hidden names carrying host and process, so the
//   next save of the file removes exactly the dead ones.
// - Preview copies (BeginScratch) replace a link or another user's file at their name; it
//   follows links and refuses a file the user may not write.
// - The words of an error: the system's own reason for each failure, which the messages carry.
#include "platform/rtl/FileInternals.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace {

std::string DirOf(const std::string& Path)
{
    const std::size_t slash = Path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : Path.substr(0, slash);
}

std::string BaseOf(const std::string& Path)
{
    const std::size_t slash = Path.find_last_of('/');
    return slash == std::string::npos ? Path : Path.substr(slash + 1);
}

std::string Join(const std::string& Dir, const std::string& Name)
{
    return Dir == "/" ? "/" + Name : Dir + "/" + Name;
}

// What a name that is no regular file is, in the words of an error message.
std::string NotRegularText(mode_t Mode)
{
    if (S_ISDIR(Mode))
        return FileErrorText(EISDIR);
    if (S_ISFIFO(Mode))
        return "Is a named pipe, not a regular file";
    if (S_ISCHR(Mode) || S_ISBLK(Mode))
        return "Is a device, not a regular file";
    if (S_ISSOCK(Mode))
        return "Is a socket, not a regular file";
    return "Is not a regular file";
}

// errno for a name that is no regular file: EISDIR for a directory, else the system's own code
// for a special file that cannot be used this way.
int NotRegularErrno(mode_t Mode)
{
    return S_ISDIR(Mode) ? EISDIR : ENXIO;
}

bool Refuse(int Errno, const std::string& Text, std::string* Why)
{
    if (Why)
        *Why = Text;
    errno = Errno;
    return false;
}

const std::string& HostName()
{
    static const std::string host = [] {
        char buf[HOST_NAME_MAX + 1] = {};
        if (gethostname(buf, sizeof buf - 1) != 0 || !buf[0])
            return std::string("localhost");
        std::string h = buf;
        for (char& c : h)
            if (c == '/')
                c = '_';
        return h;
    }();
    return host;
}

// ".<name>.tmp-<host>-": every temporary file of one target on this host starts so; the writer's
// process id and a random part follow. Long names are cut so the whole stays a legal file name.
std::string TempPrefix(const std::string& Name)
{
    return "." + Name.substr(0, 120) + ".tmp-" + HostName() + "-";
}

bool ProcessGone(long Pid)
{
    if (Pid <= 0 || Pid > INT_MAX)
        return false;
    return kill(static_cast<pid_t>(Pid), 0) != 0 && errno == ESRCH;
}

// Removes the temporary files of Name in Dir that a process of this user on this host left when
// it died in the middle of a save. Anything of a live process, or of another user, stays.
void RemoveStaleTemporaries(const std::string& Dir, const std::string& Name)
{
    DIR* d = opendir(Dir.c_str());
    if (!d)
        return;
    const std::string prefix = TempPrefix(Name);
    const uid_t me = geteuid();
    while (dirent* e = readdir(d)) {
        const std::string entry = e->d_name;
        if (entry.size() <= prefix.size() || entry.compare(0, prefix.size(), prefix) != 0)
            continue;
        // "<pid>-XXXXXX"
        const std::string rest = entry.substr(prefix.size());
        const std::size_t dash = rest.find('-');
        if (dash == 0 || dash == std::string::npos || rest.size() - dash - 1 != 6 ||
            rest.find_first_not_of("0123456789") != dash || dash > 9)
            continue;
        if (!ProcessGone(std::stol(rest.substr(0, dash))))
            continue;
        const std::string path = Join(Dir, entry);
        struct stat st {};
        if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == me)
            unlink(path.c_str());
    }
    closedir(d);
}

// Copies Count bytes from the start of From to the start of To. False with errno on failure.
bool CopyBytes(int From, int To, off_t Count)
{
    char buf[65536];
    for (off_t at = 0; at < Count;) {
        const std::size_t want = static_cast<std::size_t>(std::min<off_t>(Count - at, sizeof buf));
        const ssize_t r = pread(From, buf, want, at);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0) {
            if (r == 0)
                errno = EIO; // the source is shorter than it was a moment ago
            return false;
        }
        for (ssize_t done = 0; done < r;) {
            const ssize_t w = pwrite(To, buf + done, static_cast<std::size_t>(r - done), at + done);
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0) {
                if (w == 0)
                    errno = ENOSPC;
                return false;
            }
            done += w;
        }
        at += r;
    }
    return true;
}

// Makes To hold Count bytes of From and nothing after them, on disk.
bool CopyWhole(int From, int To, off_t Count)
{
    return CopyBytes(From, To, Count) && ftruncate(To, Count) == 0 &&
           (fdatasync(To) == 0 || errno == EINVAL || errno == EROFS);
}

// An unnamed file in memory, for content that must not wait on the disk it is about to be written to.
int MemoryFile(const char* What)
{
    return memfd_create(What, MFD_CLOEXEC);
}

// The names of the extended attributes of the open file Fd (or of Path when Fd is -1); false when
// they cannot be listed. A file system without extended attributes has none.
bool AttributeNames(int Fd, const std::string& Path, std::vector<std::string>& Names)
{
    Names.clear();
    std::vector<char> list;
    while (true) {
        const ssize_t size = Fd >= 0 ? flistxattr(Fd, nullptr, 0) : llistxattr(Path.c_str(), nullptr, 0);
        if (size < 0)
            return errno == ENOTSUP;
        list.resize(static_cast<std::size_t>(size));
        const ssize_t got = Fd >= 0 ? flistxattr(Fd, list.data(), list.size())
                                    : llistxattr(Path.c_str(), list.data(), list.size());
        if (got < 0 && errno == ERANGE)
            continue; // grew meanwhile
        if (got < 0)
            return false;
        for (std::size_t at = 0; at < static_cast<std::size_t>(got);) {
            const std::string name = list.data() + at;
            at += name.size() + 1;
            if (!name.empty())
                Names.push_back(name);
        }
        return true;
    }
}

// The value of one extended attribute, as AttributeNames reads.
bool AttributeValue(int Fd, const std::string& Path, const std::string& Name, std::string& Value)
{
    while (true) {
        const ssize_t size = Fd >= 0 ? fgetxattr(Fd, Name.c_str(), nullptr, 0)
                                     : lgetxattr(Path.c_str(), Name.c_str(), nullptr, 0);
        if (size < 0)
            return false;
        Value.resize(static_cast<std::size_t>(size));
        const ssize_t got = Fd >= 0 ? fgetxattr(Fd, Name.c_str(), Value.data(), Value.size())
                                    : lgetxattr(Path.c_str(), Name.c_str(), Value.data(), Value.size());
        if (got < 0 && errno == ERANGE)
            continue;
        if (got < 0)
            return false;
        Value.resize(static_cast<std::size_t>(got));
        return true;
    }
}

// Gives the new file To exactly the extended attributes of the file at From (user attributes,
// access control lists, security labels): what the old file has is set, what only the new file
// got (an inherited default list, say) is removed. False when one of them cannot be made equal.
bool CopyAttributes(const std::string& From, int To)
{
    std::vector<std::string> old, mine;
    if (!AttributeNames(-1, From, old) || !AttributeNames(To, std::string(), mine))
        return false;
    for (const std::string& name : old) {
        std::string want, have;
        if (!AttributeValue(-1, From, name, want))
            return false;
        if (AttributeValue(To, std::string(), name, have) && have == want)
            continue;
        if (fsetxattr(To, name.c_str(), want.data(), want.size(), 0) != 0)
            return false;
    }
    for (const std::string& name : mine)
        if (std::find(old.begin(), old.end(), name) == old.end() && fremovexattr(To, name.c_str()) != 0 &&
            errno != ENODATA)
            return false;
    return true;
}

} // namespace

std::string FileErrorText(int Errno)
{
    return std::strerror(Errno);
}

int OpenRegularFile(const std::string& NativePath, int Flags, std::string* Why)
{
    struct stat st {};
    // A special file is refused before it is opened: opening some devices already does something.
    if (stat(NativePath.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        Refuse(NotRegularErrno(st.st_mode), NotRegularText(st.st_mode), Why);
        return -1;
    }
    const int fd = open(NativePath.c_str(), Flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
        const int e = errno;
        Refuse(e, FileErrorText(e), Why);
        return -1;
    }
    // The name may have changed between the look and the open.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        Refuse(NotRegularErrno(st.st_mode), NotRegularText(st.st_mode), Why);
        return -1;
    }
    const int fl = fcntl(fd, F_GETFL);
    if (fl >= 0)
        fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
    return fd;
}

bool ResolveWriteTarget(const std::string& NativePath, std::string& Target, std::string* Why,
                        struct stat* Existing, bool* Existed)
{
    std::string path = NativePath;
    for (int hop = 0;; ++hop) {
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0) {
            const int e = errno;
            if (e != ENOENT)
                return Refuse(e, FileErrorText(e), Why);
            // Missing (the end of a dangling link, too): the write creates it.
            Target = path;
            if (Existed)
                *Existed = false;
            return true;
        }
        if (S_ISLNK(st.st_mode)) {
            if (hop >= 40)
                return Refuse(ELOOP, FileErrorText(ELOOP), Why);
            std::string link(PATH_MAX, '\0');
            const ssize_t n = readlink(path.c_str(), link.data(), link.size());
            if (n < 0) {
                const int e = errno;
                return Refuse(e, FileErrorText(e), Why);
            }
            link.resize(static_cast<std::size_t>(n));
            path = (!link.empty() && link[0] == '/') ? link : Join(DirOf(path), link);
            continue;
        }
        if (!S_ISREG(st.st_mode))
            return Refuse(NotRegularErrno(st.st_mode), NotRegularText(st.st_mode), Why);
        Target = path;
        if (Existing)
            *Existing = st;
        if (Existed)
            *Existed = true;
        return true;
    }
}

bool CheckReplaceTarget(const std::string& NativePath, std::string& Target, std::string* Why,
                        struct stat* Existing, bool* Existed)
{
    struct stat st {};
    bool existed = false;
    if (!ResolveWriteTarget(NativePath, Target, Why, &st, &existed))
        return false;
    if (existed) {
        // A rename needs only the directory's permission; the file's own decides, as for any write.
        const int fd = open(Target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            const int e = errno;
            return Refuse(e, FileErrorText(e), Why);
        }
        close(fd);
    }
    if (Existing)
        *Existing = st;
    if (Existed)
        *Existed = existed;
    return true;
}

// ---------------------------------------------------------------------------------------------
// TReplacement

bool TReplacement::Fail(int Errno)
{
    if (FWhy.empty())
        FWhy = FileErrorText(Errno);
    errno = Errno;
    return false;
}

bool TReplacement::MakeTemporary(const std::string& Dir, const std::string& Name)
{
    RemoveStaleTemporaries(Dir, Name);
    std::string temp = Join(Dir, TempPrefix(Name) + std::to_string(getpid()) + "-XXXXXX");
    FHandle = mkostemp(temp.data(), O_CLOEXEC);
    if (FHandle < 0)
        return false;
    FTemp = temp;
    return true;
}

bool TReplacement::Begin(const std::string& NativePath)
{
    Abandon();
    FWhy.clear();
    if (NativePath.empty())
        return Fail(ENOENT);
    if (!CheckReplaceTarget(NativePath, FTarget, &FWhy, &FOld, &FExisted))
        return Fail(errno);
    if (MakeTemporary(DirOf(FTarget), BaseOf(FTarget)))
        return true;
    const int e = errno;
    // A file the user may write in a folder they may not: the new content waits in memory and
    // is then written into the file itself.
    if (FExisted && (e == EACCES || e == EPERM)) {
        FHandle = MemoryFile("new content");
        if (FHandle >= 0)
            return true;
    }
    return Fail(e);
}

bool TReplacement::BeginScratch(const std::string& NativePath)
{
    Abandon();
    FWhy.clear();
    FExisted = false;
    if (NativePath.empty())
        return Fail(ENOENT);
    // Whatever stands at the name is replaced, never followed or written into; only a
    // directory cannot be.
    struct stat st {};
    if (lstat(NativePath.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return Refuse(EISDIR, NotRegularText(st.st_mode), &FWhy);
    FTarget = NativePath;
    if (!MakeTemporary(DirOf(FTarget), BaseOf(FTarget)))
        return Fail(errno);
    return true;
}

void TReplacement::Abandon()
{
    if (FHandle >= 0) {
        close(FHandle);
        FHandle = -1;
    }
    if (!FTemp.empty()) {
        unlink(FTemp.c_str());
        FTemp.clear();
    }
}

bool TReplacement::KeepAttributes()
{
    struct stat mine {};
    fstat(FHandle, &mine);
    if ((mine.st_uid != FOld.st_uid || mine.st_gid != FOld.st_gid) &&
        fchown(FHandle, FOld.st_uid, FOld.st_gid) != 0)
        return false;
    // After the owner, whose change drops some of them; before the mode, which then sets an
    // access list's mask as the old file had it.
    if (!CopyAttributes(FTarget, FHandle))
        return false;
    // After the owner: a change of owner clears the set-id bits.
    fchmod(FHandle, FOld.st_mode & 07777);
    return true;
}

bool TReplacement::Commit()
{
    if (FHandle < 0)
        return Fail(EBADF);
    // The data must be on disk before the name points at it, or a crash could leave an empty file.
    if (fdatasync(FHandle) != 0 && errno != EINVAL && errno != EROFS) {
        const int e = errno;
        Abandon();
        return Fail(e);
    }
    // A file with other hard links, or whose owner or extended attributes a new copy could not
    // keep, is rewritten in place; so is one whose folder took no temporary file.
    if (FTemp.empty() || (FExisted && (FOld.st_nlink > 1 || !KeepAttributes())))
        return RewriteInPlace();
    if (!FExisted)
        // A new file, or the program's own scratch file, is a plain document of this user.
        fchmod(FHandle, static_cast<mode_t>(0666 & ~CurrentUmask()));
    const int fd = FHandle;
    FHandle = -1;
    if (close(fd) != 0) {
        const int e = errno;
        Abandon();
        return Fail(e);
    }
    if (rename(FTemp.c_str(), FTarget.c_str()) != 0) {
        const int e = errno;
        Abandon();
        return Fail(e);
    }
    FTemp.clear();
    return true;
}

bool TReplacement::RewriteInPlace()
{
    // Opened for reading too where the file allows it, so the old content can be put back.
    bool readable = true;
    int out = open(FTarget.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (out < 0 && errno == EACCES) {
        readable = false;
        out = open(FTarget.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    }
    struct stat old {};
    if (out >= 0 && (fstat(out, &old) != 0 || !S_ISREG(old.st_mode))) {
        close(out);
        out = -1;
        errno = ENXIO;
    }
    int kept = -1;
    auto fail = [&](int e, const char* Outcome) {
        if (out >= 0)
            close(out);
        if (kept >= 0)
            close(kept);
        Abandon();
        FWhy = FileErrorText(e) + Outcome;
        return Fail(e);
    };
    // Every failure but the last leaves the file as it was, and says so.
    const char* const unchanged = ". The file is unchanged.";
    struct stat fresh {};
    if (out < 0 || fstat(FHandle, &fresh) != 0)
        return fail(errno, unchanged);
    // The space the new content needs is taken before a byte of the old is overwritten, so a
    // full disk stops the save here. What was taken is given back, and the file keeps its times.
    if (fresh.st_size > old.st_size && fallocate(out, FALLOC_FL_KEEP_SIZE, 0, fresh.st_size) != 0 &&
        errno != EOPNOTSUPP && errno != ENOSYS) {
        const int e = errno;
        const timespec times[2] = {old.st_atim, old.st_mtim};
        if (ftruncate(out, old.st_size) != 0 || futimens(out, times) != 0) {
            // Nothing more can be done; the content is whole all the same.
        }
        return fail(e, unchanged);
    }
    // Where the space cannot be taken ahead (or overwriting needs more, as on file systems that
    // copy on write), a copy of the old content in memory puts it back when the write fails.
    if (readable) {
        kept = MemoryFile("old content");
        if (kept < 0 || !CopyBytes(out, kept, old.st_size))
            return fail(errno, unchanged);
    }
    if (!CopyWhole(FHandle, out, fresh.st_size)) {
        const int e = errno;
        const bool restored = kept >= 0 && CopyWhole(kept, out, old.st_size);
        return fail(e, restored ? unchanged : ". The file could not be put back as it was.");
    }
    if (kept >= 0)
        close(kept);
    if (close(out) != 0) {
        const int e = errno;
        Abandon();
        return Fail(e);
    }
    Abandon();
    return true;
}

// ---------------------------------------------------------------------------------------------
// TFileLock

TFileLock::TFileLock(const std::string& NativePath)
{
    // A writer that replaced the file between our open and our lock holds a lock on another
    // file: look again until the lock is on what the name names now. Each new look means another
    // writer has finished, so this ends; the bound only guards against a file replaced forever.
    for (int attempt = 0; attempt < 100000; ++attempt) {
        std::string target;
        struct stat st {};
        bool existed = false;
        if (!ResolveWriteTarget(NativePath, target, nullptr, &st, &existed))
            return; // the write will be refused anyway
        int fd = -1;
        if (existed) {
            fd = open(target.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
            if (fd < 0 && errno != ENOENT)
                return;
            if (fd >= 0 && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
                close(fd);
                return;
            }
        }
        const bool onFile = fd >= 0;
        if (!onFile) {
            fd = open(DirOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (fd < 0)
                return;
        }
        while (flock(fd, LOCK_EX) != 0) {
            if (errno != EINTR) {
                close(fd);
                return;
            }
        }
        struct stat now {};
        const bool there = stat(target.c_str(), &now) == 0;
        if (onFile ? (there && now.st_ino == st.st_ino && now.st_dev == st.st_dev) : !there) {
            FHandle = fd;
            return;
        }
        close(fd);
    }
}

TFileLock::~TFileLock()
{
    if (FHandle >= 0)
        close(FHandle); // closing the last descriptor releases the lock
}
