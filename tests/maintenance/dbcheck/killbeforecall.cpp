// A library preloaded into a helper process (LD_PRELOAD) that counts the
// calls which change files in one folder (creating and truncating opens,
// writes, renames, links, unlinks, truncations) and kills the process with
// SIGKILL right before a chosen one, as a power cut or a killed process
// would end it there. Calls outside the folder are not counted. Instead of
// dying, it can also let every call from a chosen one on fail with an error
// number, as a full disk (ENOSPC 28) or a share that became read-only (EROFS
// 30) refuses them.
//
//   QV_KILL_FOLDER  the folder (absolute)
//   QV_KILL_AT      the number of the call to die before; 0 counts only
//   QV_KILL_COUNT   file that receives the number of calls at a normal exit
//   QV_FAIL_FROM    the number of the first call that fails (instead of dying)
//   QV_FAIL_ERRNO   the error number those calls fail with (default ENOSPC)
//   QV_PAUSE_AT     the number of a call to stop before instead: the process
//                   creates QV_PAUSE_FILE (outside the folder) and waits there
//                   until it is killed, so that a test can act meanwhile;
//   QV_PAUSE_MATCH  when set, only the calls on files whose path holds it
//                   count for QV_PAUSE_AT (a point where the process holds no
//                   lock of the tables the test writes)
//
// Built without sanitizers: it sits in front of the sanitizer runtime.
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

std::atomic<long> gCalls{0};

const char *folder()
{
    static const char *value = std::getenv("QV_KILL_FOLDER");
    return value;
}

long killAt()
{
    static const long value = std::getenv("QV_KILL_AT") ? std::atol(std::getenv("QV_KILL_AT")) : 0;
    return value;
}

bool inFolder(const char *path)
{
    const char *root = folder();
    if (!root || !path)
        return false;
    char absolute[PATH_MAX];
    if (path[0] != '/') {
        if (!::getcwd(absolute, sizeof absolute))
            return false;
        std::strncat(absolute, "/", sizeof absolute - std::strlen(absolute) - 1);
        std::strncat(absolute, path, sizeof absolute - std::strlen(absolute) - 1);
        path = absolute;
    }
    const size_t length = std::strlen(root);
    return std::strncmp(path, root, length) == 0 && (path[length] == '/' || path[length] == '\0');
}

thread_local char gTarget[PATH_MAX];

// Whether fd's file lies in the folder; its path is then in gTarget.
bool fdInFolder(int fd)
{
    if (!folder())
        return false;
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = ::readlink(link, gTarget, sizeof gTarget - 1);
    if (n <= 0)
        return false;
    gTarget[n] = '\0';
    return inFolder(gTarget);
}

long pauseAt()
{
    static const long value = std::getenv("QV_PAUSE_AT") ? std::atol(std::getenv("QV_PAUSE_AT")) : 0;
    return value;
}

void pauseForEver()
{
    if (const char *file = std::getenv("QV_PAUSE_FILE")) {
        using OpenFn = int (*)(const char *, int, ...);
        const int fd = reinterpret_cast<OpenFn>(::dlsym(RTLD_NEXT, "open"))(file, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0)
            ::close(fd);
    }
    for (;;)
        ::pause();
}

std::atomic<long> gMatching{0};

long failFrom()
{
    static const long value = std::getenv("QV_FAIL_FROM") ? std::atol(std::getenv("QV_FAIL_FROM")) : 0;
    return value;
}

int failErrno()
{
    static const int value = std::getenv("QV_FAIL_ERRNO") ? std::atoi(std::getenv("QV_FAIL_ERRNO")) : ENOSPC;
    return value;
}

// What a call does to the folder: a full disk refuses only what needs room.
enum class Change { Space, Name };

// Counts a call on path (nullptr: the file of the last fdInFolder); true
// (errno set) when it is to fail instead of being made.
bool counted(Change change = Change::Space, const char *path = nullptr)
{
    const long call = ++gCalls;
    if (killAt() > 0 && call == killAt())
        ::kill(::getpid(), SIGKILL);
    if (pauseAt() > 0) {
        const char *match = std::getenv("QV_PAUSE_MATCH");
        if (!match ? call == pauseAt() : std::strstr(path ? path : gTarget, match) && ++gMatching == pauseAt())
            pauseForEver();
    }
    const bool full = failErrno() == ENOSPC || failErrno() == EDQUOT;
    if (failFrom() > 0 && call >= failFrom() && (change == Change::Space || !full)) {
        errno = failErrno();
        return true;
    }
    return false;
}

template <typename F>
F next(const char *name)
{
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

bool changes(int flags)
{
    return (flags & (O_CREAT | O_TRUNC)) != 0;
}

__attribute__((destructor)) void reportCount()
{
    if (const char *file = std::getenv("QV_KILL_COUNT")) {
        if (FILE *out = std::fopen(file, "w")) {
            std::fprintf(out, "%ld\n", gCalls.load());
            std::fclose(out);
        }
    }
}

} // namespace

extern "C" {

#define QV_OPEN_MODE(flags)                                                                                            \
    mode_t mode = 0;                                                                                                   \
    if ((flags) & (O_CREAT | O_TMPFILE)) {                                                                             \
        va_list args;                                                                                                  \
        va_start(args, flags);                                                                                         \
        mode = va_arg(args, mode_t);                                                                                   \
        va_end(args);                                                                                                  \
    }

int open(const char *path, int flags, ...)
{
    QV_OPEN_MODE(flags)
    if (changes(flags) && inFolder(path) && counted(Change::Space, path))
        return -1;
    return next<int (*)(const char *, int, ...)>("open")(path, flags, mode);
}

int open64(const char *path, int flags, ...)
{
    QV_OPEN_MODE(flags)
    if (changes(flags) && inFolder(path) && counted(Change::Space, path))
        return -1;
    return next<int (*)(const char *, int, ...)>("open64")(path, flags, mode);
}

int openat(int dirfd, const char *path, int flags, ...)
{
    QV_OPEN_MODE(flags)
    if (changes(flags) && (dirfd == AT_FDCWD || path[0] == '/') && inFolder(path) && counted(Change::Space, path))
        return -1;
    return next<int (*)(int, const char *, int, ...)>("openat")(dirfd, path, flags, mode);
}

int openat64(int dirfd, const char *path, int flags, ...)
{
    QV_OPEN_MODE(flags)
    if (changes(flags) && (dirfd == AT_FDCWD || path[0] == '/') && inFolder(path) && counted(Change::Space, path))
        return -1;
    return next<int (*)(int, const char *, int, ...)>("openat64")(dirfd, path, flags, mode);
}

int creat(const char *path, mode_t mode)
{
    if (inFolder(path) && counted(Change::Space, path))
        return -1;
    return next<int (*)(const char *, mode_t)>("creat")(path, mode);
}

int rename(const char *from, const char *to)
{
    if ((inFolder(from) || inFolder(to)) && counted(Change::Name, inFolder(to) ? to : from))
        return -1;
    return next<int (*)(const char *, const char *)>("rename")(from, to);
}

int renameat(int fromDir, const char *from, int toDir, const char *to)
{
    if ((inFolder(from) || inFolder(to)) && counted(Change::Name, inFolder(to) ? to : from))
        return -1;
    return next<int (*)(int, const char *, int, const char *)>("renameat")(fromDir, from, toDir, to);
}

int renameat2(int fromDir, const char *from, int toDir, const char *to, unsigned int flags)
{
    if ((inFolder(from) || inFolder(to)) && counted(Change::Name, inFolder(to) ? to : from))
        return -1;
    return next<int (*)(int, const char *, int, const char *, unsigned int)>("renameat2")(fromDir, from, toDir, to,
                                                                                          flags);
}

int link(const char *from, const char *to)
{
    if (inFolder(to) && counted(Change::Name, to))
        return -1;
    return next<int (*)(const char *, const char *)>("link")(from, to);
}

int unlink(const char *path)
{
    if (inFolder(path) && counted(Change::Name, path))
        return -1;
    return next<int (*)(const char *)>("unlink")(path);
}

int unlinkat(int dirfd, const char *path, int flags)
{
    if ((dirfd == AT_FDCWD || path[0] == '/') && inFolder(path) && counted(Change::Name, path))
        return -1;
    return next<int (*)(int, const char *, int)>("unlinkat")(dirfd, path, flags);
}

ssize_t write(int fd, const void *buffer, size_t size)
{
    if (fd > 2 && fdInFolder(fd) && counted())
        return -1;
    return next<ssize_t (*)(int, const void *, size_t)>("write")(fd, buffer, size);
}

ssize_t pwrite(int fd, const void *buffer, size_t size, off_t offset)
{
    if (fdInFolder(fd) && counted())
        return -1;
    return next<ssize_t (*)(int, const void *, size_t, off_t)>("pwrite")(fd, buffer, size, offset);
}

ssize_t pwrite64(int fd, const void *buffer, size_t size, off64_t offset)
{
    if (fdInFolder(fd) && counted())
        return -1;
    return next<ssize_t (*)(int, const void *, size_t, off64_t)>("pwrite64")(fd, buffer, size, offset);
}

ssize_t writev(int fd, const struct iovec *vector, int count)
{
    if (fd > 2 && fdInFolder(fd) && counted())
        return -1;
    return next<ssize_t (*)(int, const struct iovec *, int)>("writev")(fd, vector, count);
}

int ftruncate(int fd, off_t length)
{
    if (fdInFolder(fd) && counted())
        return -1;
    return next<int (*)(int, off_t)>("ftruncate")(fd, length);
}

int ftruncate64(int fd, off64_t length)
{
    if (fdInFolder(fd) && counted())
        return -1;
    return next<int (*)(int, off64_t)>("ftruncate64")(fd, length);
}

} // extern "C"
