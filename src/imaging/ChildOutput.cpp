#include "imaging/ChildOutput.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace imaging {

namespace {

constexpr size_t kReadBlock = 64 * 1024;

void closeDescriptor(int& descriptor) {
    if (descriptor >= 0) ::close(descriptor);
    descriptor = -1;
}

}  // namespace

ChildOutput::ChildOutput(qint64 keptBytes) : keptBytes_(keptBytes) {
    valid_ = true;
    for (Pipe& pipe : ends_) {
        int both[2];
        if (::pipe2(both, O_CLOEXEC) != 0) {
            valid_ = false;
            return;
        }
        pipe = {both[0], both[1]};
        ::fcntl(pipe.read, F_SETFL, O_NONBLOCK);
    }
}

ChildOutput::~ChildOutput() {
    for (Pipe& pipe : ends_) {
        closeDescriptor(pipe.read);
        closeDescriptor(pipe.write);
    }
}

void ChildOutput::connectInChild() const {
    // dup2 leaves the copies on 1 and 2 open across exec.
    ::dup2(ends_[0].write, STDOUT_FILENO);
    ::dup2(ends_[1].write, STDERR_FILENO);
}

void ChildOutput::closeChildEnds() {
    for (Pipe& pipe : ends_) closeDescriptor(pipe.write);
}

void ChildOutput::readAvailable(int channel) {
    Pipe& pipe = ends_[channel];
    QByteArray& kept = kept_[channel];
    char block[kReadBlock];
    // At most 4 MB a call (more than a full pipe holds): the caller's limits
    // are looked at between.
    for (int i = 0; i < 64 && pipe.read >= 0; ++i) {
        const ssize_t got = ::read(pipe.read, block, sizeof block);
        if (got < 0) {
            if (errno == EINTR) continue;
            if (errno != EAGAIN) closeDescriptor(pipe.read);
            return;
        }
        if (got == 0) {
            closeDescriptor(pipe.read);
            return;
        }
        const qint64 room = keptBytes_ - kept.size();
        if (room > 0) kept.append(block, qsizetype(std::min<qint64>(room, got)));
    }
}

void ChildOutput::readFor(int waitMs) {
    pollfd watched[2];
    nfds_t count = 0;
    int channels[2];
    for (int channel = 0; channel < 2; ++channel)
        if (ends_[channel].read >= 0) {
            watched[count] = {ends_[channel].read, POLLIN, 0};
            channels[count++] = channel;
        }
    if (count == 0) {
        ::usleep(useconds_t(waitMs) * 1000);
        return;
    }
    if (::poll(watched, count, waitMs) <= 0) return;
    for (nfds_t i = 0; i < count; ++i)
        if (watched[i].revents != 0) readAvailable(channels[i]);
}

void ChildOutput::readRest() {
    // What an ended program wrote fits in its pipes; a child of its that still
    // writes is not waited for.
    for (int channel = 0; channel < 2; ++channel) readAvailable(channel);
}

}  // namespace imaging
