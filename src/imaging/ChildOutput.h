#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace imaging {

// A child program's standard output and error, through pipes of our own that
// are read as the program writes and kept up to a limit each, the rest read
// and dropped: a program that prints without end costs a small buffer, however
// fast it prints (QProcess would keep all it read between two looks).
class ChildOutput {
public:
    explicit ChildOutput(qint64 keptBytes);
    ~ChildOutput();
    ChildOutput(const ChildOutput&) = delete;
    ChildOutput& operator=(const ChildOutput&) = delete;

    bool isValid() const { return valid_; }
    // Where the child's standard output and error go: put on 1 and 2 between
    // fork and exec (system calls only).
    void connectInChild() const;
    // Once the child has started: our copies of its ends are closed, so that
    // its end is the pipes' end.
    void closeChildEnds();

    // Reads what comes for at most `waitMs` (less once both pipes have ended).
    void readFor(int waitMs);
    // Reads what is left without waiting: the program has ended, though a
    // child of its may still hold the pipes.
    void readRest();
    bool ended() const { return ends_[0].read < 0 && ends_[1].read < 0; }

    const QByteArray& output() const { return kept_[0]; }
    const QByteArray& errors() const { return kept_[1]; }

private:
    struct Pipe {
        int read = -1, write = -1;
    };
    void readAvailable(int channel);

    qint64 keptBytes_;
    bool valid_ = false;
    Pipe ends_[2];
    QByteArray kept_[2];
};

}  // namespace imaging
