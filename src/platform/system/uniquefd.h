// A file descriptor owned by one object and closed when it goes: the
// engine's lock and journal files and the encryption's files are opened with
// open(2), since their locks belong to the open file description.
#pragma once

#include <unistd.h>

#include <utility>

class UniqueFd {
public:
    explicit UniqueFd(int fd = -1) : mFd(fd) {}
    ~UniqueFd() { reset(); }
    UniqueFd(const UniqueFd &) = delete;
    UniqueFd &operator=(const UniqueFd &) = delete;
    UniqueFd(UniqueFd &&other) noexcept : mFd(std::exchange(other.mFd, -1)) {}
    UniqueFd &operator=(UniqueFd &&other) noexcept
    {
        if (this != &other)
            reset(std::exchange(other.mFd, -1));
        return *this;
    }
    int get() const { return mFd; }
    bool valid() const { return mFd >= 0; }
    // Hands the descriptor over; this object no longer closes it.
    int release() { return std::exchange(mFd, -1); }
    // Closes the descriptor held and takes fd.
    void reset(int fd = -1)
    {
        if (mFd >= 0)
            ::close(mFd);
        mFd = fd;
    }

private:
    int mFd;
};
