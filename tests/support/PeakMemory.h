#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <cstdint>

// The most memory this process has held since it was made, over what it held
// then (the kernel's high-water mark, set back to the present).
class PeakMemory {
public:
    PeakMemory() {
        QFile reset(QStringLiteral("/proc/self/clear_refs"));
        EXPECT_TRUE(reset.open(QIODevice::WriteOnly) && reset.write("5") == 1);
        reset.close();
        start_ = field("VmRSS:");
    }
    int64_t growth() const { return field("VmHWM:") - start_; }

private:
    static int64_t field(const QByteArray& name) {
        QFile status(QStringLiteral("/proc/self/status"));
        status.open(QIODevice::ReadOnly);
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith(name))
                return line.mid(name.size()).trimmed().split(' ')[0].toLongLong() * 1024;
        ADD_FAILURE() << "The kernel does not tell " << name.constData();
        return 0;
    }
    int64_t start_ = 0;
};

// What a piece of work that holds a picture may add to that memory: the
// picture and `besides`, and in the sanitizer build its shadow of the picture
// (an eighth) and its own bookkeeping.
inline int64_t allowedWithPicture(int64_t pictureBytes, int64_t besides) {
#ifdef __SANITIZE_ADDRESS__
    return pictureBytes + pictureBytes / 8 + besides + (8 << 20);
#else
    return pictureBytes + besides;
#endif
}
