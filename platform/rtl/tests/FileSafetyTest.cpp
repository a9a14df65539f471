// The save routes of the run-time never write a file other than the one named, refuse what they
// may not or should not replace, keep a file's owner, mode, links and extended attributes, never
// lose the old content when a save in place meets a full disk, clean up after a killed save, and
// let two programs write one settings file without losing each other's keys. The program's own
// files at fixed names replace whatever stands there.
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/Registry.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/TextFiles.h"
#include "platform/rtl/TextIO.h"

#include "platform/testing/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <iostream>
#include <linux/capability.h>
#include <ostream>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using testing_support::MakeTempDir;
using testing_support::ReadFileBytes;
using testing_support::WithPermissions;
using testing_support::WriteFileBytes;

namespace {

const std::string NewBytes = "new content\r\n";

// One way the programs save bytes to a named file. SaveBytes answers "" on success, else the error
// it reported (an exception's message or the reason WriteFileAtomic gave).
struct TRoute {
    const char* What;
    std::function<std::string(const std::string& File, const std::string& Bytes)> SaveBytes;
    // What the route reports when a save in place finds the disk full: the system's reason and
    // that the file is unchanged, as far as the route passes a reason on (a text file's close
    // raises the classic I/O error; a stream put in place by its destructor cannot report).
    const char* FullDisk;
    std::string Save(const std::string& File) const { return SaveBytes(File, NewBytes); }
};

std::string Caught(const std::function<void()>& Body)
{
    try {
        Body();
    } catch (const Exception& E) {
        return E.Message().empty() ? "(no message)" : E.Message();
    }
    return {};
}

const char* const DiskFullUnchanged = "No space left on device. The file is unchanged.";

const TRoute Routes[] = {
    {"WriteFileAtomic",
     [](const std::string& F, const std::string& B) {
         std::string Why;
         return WriteFileAtomic(F, B, &Why) ? std::string() : (Why.empty() ? "(no reason)" : Why);
     },
     DiskFullUnchanged},
    {"SaveTextFile",
     [](const std::string& F, const std::string& B) {
         return Caught([&] { SaveTextFile(F, B, TTextFormat{}); });
     },
     DiskFullUnchanged},
    {"TMemoryStream::SaveToFile",
     [](const std::string& F, const std::string& B) {
         return Caught([&] {
             TMemoryStream M;
             M.WriteString(B);
             M.SaveToFile(F);
         });
     },
     DiskFullUnchanged},
    {"TFileStream(fmCreate)",
     [](const std::string& F, const std::string& B) {
         return Caught([&] {
             TFileStream S(F, fmCreate);
             S.WriteString(B);
         });
     },
     ""},
    {"Rewrite/CloseFile",
     [](const std::string& F, const std::string& B) {
         return Caught([&] {
             TextFile T;
             AssignFile(T, F);
             Rewrite(T);
             Write(T, B);
             CloseFile(T);
         });
     },
     "Disk full"},
};

void PrintTo(const TRoute& R, std::ostream* Out)
{
    *Out << R.What;
}

std::string RouteName(const testing::TestParamInfo<TRoute>& Info)
{
    std::string N;
    for (const char* P = Info.param.What; *P; ++P)
        if (std::isalnum(static_cast<unsigned char>(*P)))
            N += *P;
    return N;
}

std::vector<std::string> Entries(const std::string& Dir)
{
    std::vector<std::string> Names;
    for (const auto& E : fs::directory_iterator(Dir))
        Names.push_back(E.path().filename().string());
    std::sort(Names.begin(), Names.end());
    return Names;
}

class SaveRoutes : public testing::TestWithParam<TRoute> {};

// The name the user typed is the file written, whatever other files differ from it only in case;
// reading still finds a file whose case differs.
TEST_P(SaveRoutes, WriteTheNameExactlyAsGiven)
{
    const TRoute& R = GetParam();
    const std::string Dir = MakeTempDir("case");
    WriteFileBytes(Dir + "/Notes.txt", "old\r\n");
    ASSERT_EQ(R.Save(Dir + "/notes.TXT"), "");
    EXPECT_EQ(ReadFileBytes(Dir + "/Notes.txt"), "old\r\n");
    EXPECT_EQ(ReadFileBytes(Dir + "/notes.TXT"), NewBytes);
    EXPECT_EQ(Entries(Dir), (std::vector<std::string>{"Notes.txt", "notes.TXT"}));
    // A directory named in another case is not taken for the one typed either.
    fs::create_directory(Dir + "/Sub");
    EXPECT_NE(R.Save(Dir + "/SUB/a.txt"), "");
    EXPECT_TRUE(fs::is_empty(Dir + "/Sub"));
}

// A read-only file is refused with the platform's error and left as it was; so is a file in a
// directory the user may not write, and the save does not leave anything behind.
TEST_P(SaveRoutes, RefuseAFileTheUserMayNotWrite)
{
    const TRoute& R = GetParam();
    chmod(testing_support::HomeDir().c_str(), 0711);
    const std::string Dir = MakeTempDir("ro");
    chmod(Dir.c_str(), 0777); // only the file's own mode stops the save
    const std::string File = Dir + "/locked.txt";
    WriteFileBytes(File, "old\r\n");
    chmod(File.c_str(), 0444);
    EXPECT_TRUE(WithPermissions([&] {
        const std::string Error = R.Save(File);
        if (Error.empty())
            std::cerr << R.What << ": a read-only file was replaced\n";
        return !Error.empty();
    }));
    EXPECT_EQ(ReadFileBytes(File), "old\r\n");
    struct stat St {};
    ASSERT_EQ(stat(File.c_str(), &St), 0);
    EXPECT_EQ(St.st_mode & 07777, 0444u);
    EXPECT_EQ(Entries(Dir), std::vector<std::string>{"locked.txt"});
}

// Root saving someone's file leaves it theirs, with its group and mode.
TEST_P(SaveRoutes, KeepTheOwnerGroupAndMode)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can make a file that belongs to another user";
    const TRoute& R = GetParam();
    const std::string Dir = MakeTempDir("own");
    const std::string File = Dir + "/theirs.txt";
    WriteFileBytes(File, "old\r\n");
    ASSERT_EQ(chown(File.c_str(), 65534, 65534), 0);
    chmod(File.c_str(), 0640);
    ASSERT_EQ(R.Save(File), "");
    struct stat St {};
    ASSERT_EQ(stat(File.c_str(), &St), 0);
    EXPECT_EQ(St.st_uid, 65534u);
    EXPECT_EQ(St.st_gid, 65534u);
    EXPECT_EQ(St.st_mode & 07777, 0640u);
    EXPECT_EQ(ReadFileBytes(File), NewBytes);
}

TEST_P(SaveRoutes, FollowLinksAndRefuseWhatIsNoFile)
{
    const TRoute& R = GetParam();
    const std::string Dir = MakeTempDir("links");

    // A dangling link: the file it names is created, the link stays.
    fs::create_symlink("made.txt", Dir + "/dangling");
    ASSERT_EQ(R.Save(Dir + "/dangling"), "");
    EXPECT_TRUE(fs::is_symlink(Dir + "/dangling"));
    EXPECT_EQ(ReadFileBytes(Dir + "/made.txt"), NewBytes);

    // Hard links stay one file: every name shows the new content.
    WriteFileBytes(Dir + "/one.txt", "old\r\n");
    fs::create_hard_link(Dir + "/one.txt", Dir + "/two.txt");
    ASSERT_EQ(R.Save(Dir + "/one.txt"), "");
    EXPECT_EQ(ReadFileBytes(Dir + "/two.txt"), NewBytes);
    EXPECT_EQ(fs::hard_link_count(Dir + "/one.txt"), 2u);

    // A loop of links, a directory and a pipe are errors that leave them as they were.
    fs::create_symlink("loop-b", Dir + "/loop-a");
    fs::create_symlink("loop-a", Dir + "/loop-b");
    EXPECT_NE(R.Save(Dir + "/loop-a"), "");
    EXPECT_TRUE(fs::is_symlink(Dir + "/loop-a"));
    fs::create_directory(Dir + "/folder");
    EXPECT_NE(R.Save(Dir + "/folder"), "");
    EXPECT_TRUE(fs::is_directory(Dir + "/folder"));
    ASSERT_EQ(mkfifo((Dir + "/pipe").c_str(), 0644), 0);
    EXPECT_NE(R.Save(Dir + "/pipe"), "");
    EXPECT_TRUE(fs::is_fifo(Dir + "/pipe"));
    // A device node of our own (the null device), so a faulty save cannot harm the real one.
    if (geteuid() == 0 && mknod((Dir + "/null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
        EXPECT_NE(R.Save(Dir + "/null"), "");
        EXPECT_TRUE(fs::is_character_file(Dir + "/null"));
    }
    for (const std::string& N : Entries(Dir))
        EXPECT_NE(N[0], '.') << "left behind: " << N;
}

// A file the user may write, in a folder they may not: the save rewrites the file itself.
TEST_P(SaveRoutes, SaveAWritableFileInAFolderTheUserMayNotWrite)
{
    const TRoute& R = GetParam();
    chmod(testing_support::HomeDir().c_str(), 0711);
    const std::string Dir = MakeTempDir("closed");
    const std::string File = Dir + "/open.txt";
    WriteFileBytes(File, "old\r\n");
    chmod(File.c_str(), 0666);
    chmod(Dir.c_str(), 0555);
    struct stat Before {};
    ASSERT_EQ(stat(File.c_str(), &Before), 0);
    EXPECT_TRUE(WithPermissions([&] {
        const std::string Error = R.Save(File);
        if (!Error.empty())
            std::cerr << R.What << ": " << Error << "\n";
        return Error.empty();
    }));
    EXPECT_EQ(ReadFileBytes(File), NewBytes);
    struct stat After {};
    ASSERT_EQ(stat(File.c_str(), &After), 0);
    EXPECT_EQ(After.st_ino, Before.st_ino);
    EXPECT_EQ(After.st_mode & 07777, 0666u);
    EXPECT_EQ(Entries(Dir), std::vector<std::string>{"open.txt"});
    chmod(Dir.c_str(), 0755);
}

// The extended attribute Name of Path, or "(none)".
std::string Attribute(const std::string& Path, const char* Name)
{
    std::string Value(4096, '\0');
    const ssize_t N = lgetxattr(Path.c_str(), Name, Value.data(), Value.size());
    if (N < 0)
        return "(none)";
    Value.resize(static_cast<std::size_t>(N));
    return Value;
}

// A POSIX access control list as the kernel stores it in an extended attribute: version 2, then
// entries of tag, permissions and id, in the order of their tags.
struct TAclEntry {
    std::uint16_t Tag, Perm;
    std::uint32_t Id;
};
std::string AclValue(std::initializer_list<TAclEntry> Entries)
{
    auto Put = [](std::string& Out, std::uint32_t V, int Bytes) {
        for (int I = 0; I < Bytes; ++I)
            Out += static_cast<char>((V >> (8 * I)) & 0xFF);
    };
    std::string Out;
    Put(Out, 2, 4);
    for (const TAclEntry& E : Entries) {
        Put(Out, E.Tag, 2);
        Put(Out, E.Perm, 2);
        Put(Out, E.Id, 4);
    }
    return Out;
}
constexpr std::uint16_t AclUserObj = 0x01, AclUser = 0x02, AclGroupObj = 0x04, AclMask = 0x10,
                        AclOther = 0x20;
constexpr std::uint32_t AclNoId = 0xFFFFFFFF;

// A replaced file keeps its extended attributes (the user's own and its access control list), and
// gets none the old file did not have.
TEST_P(SaveRoutes, KeepExtendedAttributes)
{
    const TRoute& R = GetParam();
    const std::string Dir = MakeTempDir("xattr");
    const std::string File = Dir + "/doc.txt";
    WriteFileBytes(File, "old\r\n");
    const std::string Acl = AclValue({{AclUserObj, 6, AclNoId},
                                      {AclUser, 4, 65534},
                                      {AclGroupObj, 4, AclNoId},
                                      {AclMask, 4, AclNoId},
                                      {AclOther, 0, AclNoId}});
    if (setxattr(File.c_str(), "user.note", "kept", 4, 0) != 0 ||
        setxattr(File.c_str(), "system.posix_acl_access", Acl.data(), Acl.size(), 0) != 0)
        GTEST_SKIP() << "the test folder's file system keeps no extended attributes: "
                     << std::strerror(errno);
    struct stat Before {
    }, After{};
    ASSERT_EQ(stat(File.c_str(), &Before), 0);
    ASSERT_EQ(R.Save(File), "");
    EXPECT_EQ(ReadFileBytes(File), NewBytes);
    ASSERT_EQ(stat(File.c_str(), &After), 0);
    EXPECT_NE(After.st_ino, Before.st_ino) << "replaced, not rewritten in place";
    EXPECT_EQ(Attribute(File, "user.note"), "kept");
    EXPECT_EQ(Attribute(File, "system.posix_acl_access"), Acl);
    EXPECT_EQ(After.st_mode & 07777, 0640u);

    // The folder's default list would give a new file an access list; the saved file has none,
    // as before.
    const std::string Plain = Dir + "/plain.txt";
    WriteFileBytes(Plain, "old\r\n");
    chmod(Plain.c_str(), 0644);
    const std::string Default = AclValue({{AclUserObj, 7, AclNoId},
                                          {AclUser, 7, 65534},
                                          {AclGroupObj, 5, AclNoId},
                                          {AclMask, 7, AclNoId},
                                          {AclOther, 5, AclNoId}});
    ASSERT_EQ(setxattr(Dir.c_str(), "system.posix_acl_default", Default.data(), Default.size(), 0), 0);
    ASSERT_EQ(R.Save(Plain), "");
    EXPECT_EQ(Attribute(Plain, "system.posix_acl_access"), "(none)");
    ASSERT_EQ(stat(Plain.c_str(), &After), 0);
    EXPECT_EQ(After.st_mode & 07777, 0644u);
}

INSTANTIATE_TEST_SUITE_P(Table, SaveRoutes, testing::ValuesIn(Routes), RouteName);

// ---------------------------------------------------------------------------------------------
// A really full disk

// Mounts a memory file system of Bytes at Dir for this process alone: in a mount namespace of its
// own, inside a user namespace of its own when not root, whose powers are then given up so file
// permissions bind as for any user. "" when done, else why not.
std::string MountSmallDisk(const std::string& Dir, std::size_t Bytes)
{
    const bool Root = geteuid() == 0;
    if (!Root) {
        const std::string Uid = std::to_string(geteuid()), Gid = std::to_string(getegid());
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return std::string("no user namespace: ") + std::strerror(errno);
        WriteFileBytes("/proc/self/setgroups", "deny");
        WriteFileBytes("/proc/self/uid_map", Uid + " " + Uid + " 1");
        WriteFileBytes("/proc/self/gid_map", Gid + " " + Gid + " 1");
    } else if (unshare(CLONE_NEWNS) != 0) {
        return std::string("no mount namespace: ") + std::strerror(errno);
    }
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tw-small-disk", Dir.c_str(), "tmpfs", MS_NOSUID | MS_NODEV,
              ("size=" + std::to_string(Bytes) + ",mode=0777").c_str()) != 0)
        return std::string("cannot mount a memory file system: ") + std::strerror(errno);
    if (!Root) {
        __user_cap_header_struct Header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct None[2] = {};
        if (syscall(SYS_capset, &Header, None) != 0)
            return std::string("cannot give up the namespace's powers: ") + std::strerror(errno);
    }
    return {};
}

// Runs Body in a child process with a small disk of its own mounted at Dir (gone with the child)
// and answers what Body answered; without Ran when no such disk could be had (Answer says why).
struct TOnSmallDisk {
    bool Ran = false;
    std::string Answer;
};
TOnSmallDisk OnSmallDisk(const std::string& Dir, std::size_t Bytes, const std::function<std::string()>& Body)
{
    int Pipe[2];
    if (pipe(Pipe) != 0)
        return {false, "no pipe"};
    const pid_t Child = fork();
    if (Child == 0) {
        close(Pipe[0]);
        const std::string Why = MountSmallDisk(Dir, Bytes);
        const std::string Said = Why.empty() ? "ran:" + Body() : "not:" + Why;
        for (std::size_t Done = 0; Done < Said.size();) {
            const ssize_t W = write(Pipe[1], Said.data() + Done, Said.size() - Done);
            if (W <= 0)
                break;
            Done += static_cast<std::size_t>(W);
        }
        _exit(0);
    }
    close(Pipe[1]);
    std::string Said;
    char Buf[4096];
    for (ssize_t N; (N = read(Pipe[0], Buf, sizeof Buf)) > 0;)
        Said.append(Buf, static_cast<std::size_t>(N));
    close(Pipe[0]);
    int Status = 0;
    waitpid(Child, &Status, 0);
    if (Said.rfind("ran:", 0) == 0)
        return {true, Said.substr(4)};
    return {false, Said.empty() ? std::string("the child process said nothing") : Said.substr(4)};
}

// Fills the disk holding Path with a file there, then gives back Pages pages of it.
void FillDiskBut(const std::string& Path, long Pages)
{
    const int Fd = open(Path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    const std::string Block(4096, 'f');
    while (write(Fd, Block.data(), Block.size()) > 0) {
    }
    const off_t Size = lseek(Fd, 0, SEEK_END);
    if (ftruncate(Fd, std::max<off_t>(0, Size / 4096 * 4096 - Pages * 4096)) != 0)
        std::cerr << "the filler stays whole\n";
    close(Fd);
}

// Why a save rewrites a file in place, and the free pages that leave room for the new content
// once (in the temporary file beside the file, where one is made) but not twice.
enum class TInPlaceWhy { HardLink, ClosedFolder, AnotherUsersFile };
struct TInPlaceCase {
    const char* What;
    TInPlaceWhy Why;
    long FreePages;
};
const TInPlaceCase InPlaceCases[] = {
    {"HardLink", TInPlaceWhy::HardLink, 20},
    {"ClosedFolder", TInPlaceWhy::ClosedFolder, 4},
    {"AnotherUsersFile", TInPlaceWhy::AnotherUsersFile, 20},
};

class InPlaceOnAFullDisk : public testing::TestWithParam<std::tuple<TRoute, TInPlaceCase>> {};

// A save that must rewrite the file in place, on a disk too full for the new content, leaves the
// old content (and says so); once there is room, the same save goes through.
TEST_P(InPlaceOnAFullDisk, LeavesTheOldContent)
{
    const TRoute& R = std::get<0>(GetParam());
    const TInPlaceCase& C = std::get<1>(GetParam());
    if (C.Why == TInPlaceWhy::AnotherUsersFile && geteuid() != 0)
        GTEST_SKIP() << "only root can make a file that belongs to another user";
    chmod(testing_support::HomeDir().c_str(), 0711);
    const std::string Mount = MakeTempDir("disk");
    const std::string Old = "old\r\n", New(64 << 10, 'n');
    const TOnSmallDisk Result = OnSmallDisk(Mount, 1 << 20, [&] {
        const std::string Dir = Mount + "/docs", File = Dir + "/doc.txt", Other = Dir + "/other-name.txt";
        mkdir(Dir.c_str(), 0777);
        chmod(Dir.c_str(), 0777);
        WriteFileBytes(File, Old);
        chmod(File.c_str(), 0666);
        if (C.Why == TInPlaceWhy::HardLink && link(File.c_str(), Other.c_str()) != 0)
            return std::string("no second name");
        FillDiskBut(Mount + "/filler", C.FreePages);
        if (C.Why == TInPlaceWhy::ClosedFolder)
            chmod(Dir.c_str(), 0555);
        if (C.Why != TInPlaceWhy::HardLink && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            return std::string("cannot become another user");
        auto Look = [&](const std::string& Error) {
            // The message ends with what the route passes on (before it: which file).
            const std::string End = R.FullDisk;
            const bool Ends = !End.empty() && Error.size() >= End.size() &&
                              Error.compare(Error.size() - End.size(), End.size(), End) == 0;
            const std::string Now = ReadFileBytes(File);
            std::string Seen = "error \"" + (Ends ? End : Error) + "\", content " +
                               (Now == Old   ? "old"
                                : Now == New ? "new"
                                             : std::to_string(Now.size()) + " other bytes");
            if (C.Why == TInPlaceWhy::HardLink)
                Seen += ReadFileBytes(Other) == Now ? ", one file" : ", two files";
            std::string Names;
            for (const std::string& N : Entries(Dir))
                Names += " " + N;
            return Seen + ", folder:" + Names;
        };
        const std::string Full = Look(R.SaveBytes(File, New));
        unlink((Mount + "/filler").c_str());
        return Full + " / " + Look(R.SaveBytes(File, New));
    });
    if (!Result.Ran)
        GTEST_SKIP() << "no small disk of its own for the test: " << Result.Answer;
    const std::string Names = C.Why == TInPlaceWhy::HardLink ? " doc.txt other-name.txt" : " doc.txt";
    const std::string Link = C.Why == TInPlaceWhy::HardLink ? ", one file" : "";
    EXPECT_EQ(Result.Answer, "error \"" + std::string(R.FullDisk) + "\", content old" + Link + ", folder:" +
                                 Names + " / error \"\", content new" + Link + ", folder:" + Names);
}

INSTANTIATE_TEST_SUITE_P(Table, InPlaceOnAFullDisk,
                         testing::Combine(testing::ValuesIn(Routes), testing::ValuesIn(InPlaceCases)),
                         [](const testing::TestParamInfo<std::tuple<TRoute, TInPlaceCase>>& Info) {
                             std::string N;
                             for (const char* P = std::get<0>(Info.param).What; *P; ++P)
                                 if (std::isalnum(static_cast<unsigned char>(*P)))
                                     N += *P;
                             return N + "_" + std::get<1>(Info.param).What;
                         });

// ---------------------------------------------------------------------------------------------
// The program's own files at fixed names

// Whatever stands at a preview file's name is replaced by a plain document of this user: a link
// is never followed (its target, or what another user meant it to reach, stays as it was), a
// second name of another file stops being one, and an execute permission is not kept.
TEST(ScratchFiles, ReplaceWhateverStandsAtTheName)
{
    const mode_t Mask = umask(022);
    umask(Mask);
    const std::string Bytes = "<p>preview</p>\r\n";
    struct TCase {
        const char* What;
        std::function<void(const std::string& Dir, const std::string& Name)> Place;
    } Cases[] = {
        {"nothing", [](const std::string&, const std::string&) {}},
        {"a link to another file of the user",
         [](const std::string& Dir, const std::string& Name) {
             fs::create_symlink(Dir + "/precious.txt", Name);
         }},
        {"a dangling link", [](const std::string& Dir,
                               const std::string& Name) { fs::create_symlink(Dir + "/made.txt", Name); }},
        {"a link to a folder",
         [](const std::string& Dir, const std::string& Name) { fs::create_symlink(Dir + "/folder", Name); }},
        {"a second name of another file",
         [](const std::string& Dir, const std::string& Name) {
             fs::create_hard_link(Dir + "/precious.txt", Name);
         }},
        {"an executable file",
         [](const std::string&, const std::string& Name) {
             WriteFileBytes(Name, "#!/bin/sh\necho ran\n");
             chmod(Name.c_str(), 0755);
         }},
        {"a named pipe", [](const std::string&, const std::string& Name) { mkfifo(Name.c_str(), 0644); }},
        {"a link another user left in a shared folder",
         [](const std::string& Dir, const std::string& Name) {
             chmod(Dir.c_str(), 01777);
             fs::create_symlink(Dir + "/precious.txt", Name);
             if (geteuid() == 0) {
                 EXPECT_EQ(lchown(Name.c_str(), 65534, 65534), 0);
             }
         }},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        const std::string Dir = MakeTempDir(std::string("scratch-") + std::to_string(&C - Cases));
        WriteFileBytes(Dir + "/precious.txt", "precious\r\n");
        fs::create_directory(Dir + "/folder");
        const std::string Name = Dir + "/temp.html";
        C.Place(Dir, Name);
        std::string Why;
        ASSERT_TRUE(WriteScratchFile(Name, Bytes, &Why)) << Why;
        struct stat St {};
        ASSERT_EQ(lstat(Name.c_str(), &St), 0);
        EXPECT_TRUE(S_ISREG(St.st_mode));
        EXPECT_EQ(St.st_nlink, 1u);
        EXPECT_EQ(St.st_uid, geteuid());
        EXPECT_EQ(St.st_mode & 07777, 0666u & ~Mask);
        EXPECT_EQ(ReadFileBytes(Name), Bytes);
        EXPECT_EQ(ReadFileBytes(Dir + "/precious.txt"), "precious\r\n");
        EXPECT_EQ(Entries(Dir), (std::vector<std::string>{"folder", "precious.txt", "temp.html"}));
        EXPECT_TRUE(fs::is_empty(Dir + "/folder"));
    }
    // Only a folder at the name is refused, and stays.
    const std::string Dir = MakeTempDir("scratch-folder");
    fs::create_directory(Dir + "/temp.html");
    std::string Why;
    EXPECT_FALSE(WriteScratchFile(Dir + "/temp.html", Bytes, &Why));
    EXPECT_EQ(Why, "Is a directory");
    EXPECT_TRUE(fs::is_directory(Dir + "/temp.html"));
}

// The program's own fixed names stand for a file system blind to case: they keep finding the
// file, for writing too.
TEST(FixedNames, KeepTheCaseFallbackForWrites)
{
    SetProgramName("tamsel");
    const std::string Settings = SettingsDir();
    WriteFileBytes(Settings + "/tqini.ini", "[Editor]\r\nMainFont=Arial\r\n");
    TIniFile("c:\\windows\\TQINI.INI").WriteString("Editor", "ToDoFont", "Courier New");
    EXPECT_EQ(ReadFileBytes(Settings + "/tqini.ini"),
              "[Editor]\r\nMainFont=Arial\r\nToDoFont=Courier New\r\n");
    ASSERT_TRUE(WriteFileAtomic("C:\\Windows\\TqIni.ini", "[E]\r\n"));
    EXPECT_EQ(ReadFileBytes(Settings + "/tqini.ini"), "[E]\r\n");
    EXPECT_EQ(Entries(Settings), std::vector<std::string>{"tqini.ini"});
}

// Opening reads only regular files: a pipe with no writer does not block, an endless device does
// not fill memory, a directory is no file, and each says why.
TEST(Opening, ReadsOnlyRegularFiles)
{
    const std::string Dir = MakeTempDir("open");
    const std::string Pipe = Dir + "/pipe";
    ASSERT_EQ(mkfifo(Pipe.c_str(), 0644), 0);
    struct {
        std::string Name, Reason;
    } Cases[] = {
        {Pipe, "Is a named pipe, not a regular file"},
        {"/dev/zero", "Is a device, not a regular file"},
        {Dir, "Is a directory"},
        {Dir + "/missing.txt", "No such file or directory"},
    };
    for (const auto& C : Cases) {
        std::string Bytes = "stale", Why;
        EXPECT_FALSE(ReadFileBytes(C.Name, Bytes, &Why)) << C.Name;
        EXPECT_EQ(Why, C.Reason) << C.Name;
        EXPECT_EQ(Bytes, "");
        try {
            LoadTextFile(C.Name);
            ADD_FAILURE() << C.Name << " loaded";
        } catch (const EFOpenError& E) {
            EXPECT_EQ(E.Message(), "Cannot open file \"" + C.Name + "\". " + C.Reason);
        }
        EXPECT_THROW({ TFileStream S(C.Name, fmOpenRead); }, EFOpenError) << C.Name;
        EXPECT_THROW(TMemoryStream().LoadFromFile(C.Name), EFOpenError) << C.Name;
        TextFile T;
        AssignFile(T, C.Name);
        EXPECT_THROW(Reset(T), EInOutError) << C.Name;
        EXPECT_EQ(FileOpen(C.Name, fmOpenRead), -1) << C.Name;
    }
}

TEST(Opening, RefusesFilesOverTheLimit)
{
    const std::string Dir = MakeTempDir("big");
    const std::string File = Dir + "/huge.log";
    WriteFileBytes(File, "");
    // Sparse: no disk space is used, and nothing is read before the refusal.
    fs::resize_file(File, static_cast<std::uintmax_t>(MaxReadFileBytes) + 1);
    std::string Bytes, Why;
    EXPECT_FALSE(ReadFileBytes(File, Bytes, &Why));
    EXPECT_EQ(Why, "File too large (the limit is 256 MB)");
    EXPECT_THROW(LoadTextFile(File), EFOpenError);
    // A stream reads a big file piecewise, so it still opens it.
    TFileStream S(File, fmOpenRead);
    EXPECT_EQ(S.Size(), MaxReadFileBytes + 1);
}

// Runs Body in a child process that ends without any clean-up, as a killed program does.
void RunAndDie(const std::function<void()>& Body)
{
    const pid_t Child = fork();
    if (Child == 0) {
        Body();
        _exit(0);
    }
    int Status = 0;
    ASSERT_EQ(waitpid(Child, &Status, 0), Child);
}

// A save killed midway leaves a hidden temporary file; the next save of that file removes it,
// while the temporary files of a save still running, and those of other files, stay.
TEST(CrashLeftovers, AreRemovedByTheNextSave)
{
    const std::string Dir = MakeTempDir("crash");
    const std::string File = Dir + "/doc.html";
    WriteFileBytes(File, "old");
    WriteFileBytes(Dir + "/other.html", "other");
    for (const std::string& Target : {File, Dir + "/other.html"})
        RunAndDie([&] {
            auto* S = new TFileStream(Target, fmCreate); // never freed: the process just ends
            S->WriteString(std::string(1 << 20, 'x'));
        });
    ASSERT_EQ(Entries(Dir).size(), 4u) << "the killed saves left no temporary files";

    TFileStream Running(File, fmCreate); // a save of this process, not finished yet
    Running.WriteString("running");
    ASSERT_TRUE(WriteFileAtomic(File, "new"));
    EXPECT_EQ(ReadFileBytes(File), "new");
    std::vector<std::string> Left = Entries(Dir);
    ASSERT_EQ(Left.size(), 4u); // doc.html, other.html, one temporary file of each
    int OfDoc = 0, OfOther = 0;
    for (const std::string& N : Left) {
        OfDoc += N.rfind(".doc.html.", 0) == 0;
        OfOther += N.rfind(".other.html.", 0) == 0;
    }
    EXPECT_EQ(OfDoc, 1);   // the running save's
    EXPECT_EQ(OfOther, 1); // another file's leftovers wait for a save of that file
}

// Refused settings writes keep the message the user sees and carry the system's reason.
TEST(SettingsErrors, CarryTheSystemsReason)
{
    chmod(testing_support::HomeDir().c_str(), 0711);
    const std::string Dir = MakeTempDir("reason");
    chmod(Dir.c_str(), 0777);
    const std::string Ini = Dir + "/lib.ini", Reg = Dir + "/registry.reg";
    WriteFileBytes(Ini, "[Lib]\r\nq1=a\r\n");
    WriteFileBytes(Reg, "[HKEY_CURRENT_USER\\Software\\Keep]\r\n\"v\"=\"old\"\r\n");
    chmod(Ini.c_str(), 0444);
    chmod(Reg.c_str(), 0444);
    EXPECT_TRUE(WithPermissions([&] {
        bool Ok = true;
        try {
            TIniFile(Ini).WriteString("Lib", "q2", "b");
            Ok = false;
        } catch (const EIniFileException& E) {
            Ok &= E.Message() == "Unable to write to " + Ini && E.Reason == "Permission denied";
            std::cerr << E.Message() << " / " << E.Reason << "\n";
        }
        SetRegistryFileName(Reg);
        try {
            TRegistry R;
            Ok &= R.OpenKey("Software\\Keep", false);
            R.WriteString("v", "new");
            Ok = false;
        } catch (const ERegistryException& E) {
            Ok &= E.Message() == "Failed to set data for 'v'.\r\nCannot write \"" + Reg + "\": Permission denied" &&
                  E.Reason == "Permission denied";
            std::cerr << E.Message() << " / " << E.Reason << "\n";
        }
        SetRegistryFileName("");
        return Ok;
    }));
    EXPECT_EQ(ReadFileBytes(Ini), "[Lib]\r\nq1=a\r\n");
}

// ---------------------------------------------------------------------------------------------
// Two running programs

// Starts Count child processes running Body(Index) at once; true when all of them succeeded.
bool InParallel(int Count, const std::function<bool(int)>& Body)
{
    std::vector<pid_t> Children;
    for (int I = 0; I < Count; ++I) {
        const pid_t Child = fork();
        if (Child == 0) {
            bool Ok = false;
            try {
                Ok = Body(I);
            } catch (const std::exception& E) {
                std::cerr << "child " << I << ": " << E.what() << "\n";
            }
            _exit(Ok ? 0 : 1);
        }
        Children.push_back(Child);
    }
    bool All = true;
    for (pid_t Child : Children) {
        int Status = 0;
        All &= waitpid(Child, &Status, 0) == Child && WIFEXITED(Status) && WEXITSTATUS(Status) == 0;
    }
    return All;
}

constexpr int KeysEach = 300;

// Two writers of 300 keys each, and a reader that must never see a torn file.
template <class TWrite, class TCount>
void TwoWritersAndAReader(const std::string& File, TWrite Write, TCount CountKeys)
{
    EXPECT_TRUE(InParallel(3, [&](int I) {
        if (I < 2) {
            for (int K = 0; K < KeysEach; ++K)
                Write(I, K);
            return true;
        }
        int Last = 0;
        for (int Look = 0; Look < 400; ++Look) {
            const std::string Bytes = ReadFileBytes(File);
            if (Bytes.empty())
                continue;
            // Every look sees a whole file: it ends with its last line's break, and never has
            // fewer keys than the look before.
            const int Keys = CountKeys();
            if (Bytes.size() < 2 || Bytes.compare(Bytes.size() - 2, 2, "\r\n") != 0 || Keys < Last) {
                std::cerr << "torn read after " << Last << " keys\n";
                return false;
            }
            Last = Keys;
        }
        return true;
    }));
}

TEST(TwoPrograms, KeepEachOthersIniKeys)
{
    const std::string File = MakeTempDir("two") + "/shared.ini";
    TwoWritersAndAReader(
        File,
        [&](int Writer, int K) {
            TIniFile(File).WriteInteger("Copy" + IntToStr(Writer), "Key" + IntToStr(K), K);
        },
        [&] {
            TIniFile Ini(File);
            return static_cast<int>(Ini.SectionKeys("Copy0").size() + Ini.SectionKeys("Copy1").size());
        });
    TIniFile Ini(File);
    for (int Writer = 0; Writer < 2; ++Writer) {
        const std::string Section = "Copy" + IntToStr(Writer);
        EXPECT_EQ(Ini.SectionKeys(Section).size(), static_cast<std::size_t>(KeysEach)) << Section;
        for (int K = 0; K < KeysEach; ++K)
            EXPECT_EQ(Ini.ReadInteger(Section, "Key" + IntToStr(K), -1), K) << Section << " Key" << K;
    }
}

TEST(TwoPrograms, KeepEachOthersRegistryKeys)
{
    const std::string File = MakeTempDir("two") + "/registry.reg";
    SetRegistryFileName(File);
    auto Count = [] {
        TRegistry R;
        int N = 0;
        for (const char* Key : {"\\Software\\Copy0", "\\Software\\Copy1"})
            if (R.OpenKeyReadOnly(Key))
                N += static_cast<int>(R.ValueNames().size());
        return N;
    };
    TwoWritersAndAReader(
        File,
        [&](int Writer, int K) {
            TRegistry R;
            if (!R.OpenKey("Software\\Copy" + IntToStr(Writer), true))
                throw Exception("cannot open the key");
            R.WriteInteger("Value" + IntToStr(K), K);
        },
        Count);
    EXPECT_EQ(Count(), 2 * KeysEach);
    TRegistry R;
    ASSERT_TRUE(R.OpenKey("Software\\Copy1", false));
    EXPECT_EQ(R.ReadInteger("Value299"), 299);
    SetRegistryFileName("");
}

} // namespace
