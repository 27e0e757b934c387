#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include "imaging/ChildOutput.h"
#include "support/PictureFixtures.h"

namespace {

QByteArray numbered(int size, int seed) {
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i) bytes[i] = char((i * 31 + seed) % 251);
    return bytes;
}

// What a program wrote just before it ended can still be in its pipes when
// its end is noticed (dcraw's picture, the last part of it): it is all read
// then. Here the program ends before anything was read.
TEST(ChildOutput, WhatAnEndedProgramLeftInItsPipesIsReadWhole) {
    QTemporaryDir dir;
    // Less than a pipe holds, so that the program ends without a reader.
    const QByteArray output = numbered(40'000, 1), errors = numbered(20'000, 2);
    fixtures::writeFile(dir.filePath(QStringLiteral("output")), output);
    fixtures::writeFile(dir.filePath(QStringLiteral("errors")), errors);
    imaging::ChildOutput pipes(1 << 20);
    ASSERT_TRUE(pipes.isValid());
    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.setWorkingDirectory(dir.path());
    program.setChildProcessModifier([&pipes] { pipes.connectInChild(); });
    program.start(QStringLiteral("/bin/sh"),
                  {QStringLiteral("-c"), QStringLiteral("cat output; cat errors >&2")});
    const bool started = program.waitForStarted(60'000);
    pipes.closeChildEnds();
    ASSERT_TRUE(started) << "sh did not start within a minute";
    ASSERT_TRUE(program.waitForFinished(60'000)) << "sh did not end within a minute";
    ASSERT_EQ(program.exitCode(), 0);

    pipes.readRest();
    EXPECT_EQ(pipes.output(), output);
    EXPECT_EQ(pipes.errors(), errors);
    EXPECT_TRUE(pipes.ended());
}

}  // namespace
