#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <chrono>
#include <future>

#include "document/PictureFiles.h"
#include "imaging/ChildProgram.h"
#include "imaging/GhostscriptPage.h"
#include "imaging/MagickFileCodec.h"
#include "support/PictureFixtures.h"

using fixtures::readFile;
using fixtures::writeFile;

namespace {

// PostScript is a programming language: a file may try to write, delete or read
// other files, or never end. Ghostscript must do none of that to the system.
class PostScriptFiles : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir.filePath(name); }
    PictureFileOutcome openProgram(const QString& name, const QByteArray& body) {
        writeFile(path(name), "%!PS-Adobe-3.0\n%%BoundingBox: 0 0 300 40\n" + body +
                                  "\n/Helvetica findfont 20 scalefont setfont 5 10 moveto "
                                  "(drawn) show showpage\n");
        return readPictureFile(path(name));
    }
    QTemporaryDir dir;  // in the temporary folder, where Ghostscript used to be free
};

TEST_F(PostScriptFiles, ProgramsCannotWriteDeleteOrReadOtherFiles) {
    writeFile(path(QStringLiteral("victim.txt")), "keep me");
    writeFile(path(QStringLiteral("secret.txt")), "SECRET");
    const QByteArray target = path(QStringLiteral("written.txt")).toUtf8();
    const QByteArray victim = path(QStringLiteral("victim.txt")).toUtf8();
    const QByteArray secret = path(QStringLiteral("secret.txt")).toUtf8();

    const PictureFileOutcome write =
        openProgram(QStringLiteral("write.ps"),
                    "/f (" + target + ") (w) file def f (hello) writestring f closefile");
    const PictureFileOutcome remove =
        openProgram(QStringLiteral("delete.ps"), "(" + victim + ") deletefile");
    const PictureFileOutcome read =
        openProgram(QStringLiteral("read.ps"), "/f (" + secret +
                                                   ") (r) file def /s 6 string def f s readstring "
                                                   "pop pop");

    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("written.txt"))));
    EXPECT_EQ(readFile(path(QStringLiteral("victim.txt"))), QByteArray("keep me"));
    for (const PictureFileOutcome* out : {&write, &remove, &read}) {
        EXPECT_FALSE(out->ok);
        EXPECT_EQ(out->message,
                  QStringLiteral("Failed to load image: The picture could not be read: the "
                                 "PostScript program tried to use a file outside the picture, "
                                 "which is not allowed."));
    }
    // Nothing was left behind in the temporary folder either.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size(), 5);
}

TEST_F(PostScriptFiles, AWellBehavedProgramStillDrawsItsPage) {
    const PictureFileOutcome out = openProgram(QStringLiteral("fine.eps"), "");
    ASSERT_TRUE(out.ok) << out.message.toStdString();
    EXPECT_EQ(out.picture.size(), QSize(300, 40));
}

TEST_F(PostScriptFiles, PdfPagesAreDrawnTheSameWay) {
    QImage picture(40, 30, QImage::Format_ARGB32);
    picture.fill(qRgb(0, 0, 255));
    ASSERT_TRUE(writePictureFile(picture, path(QStringLiteral("page.pdf"))).ok);
    const PictureFileOutcome out = readPictureFile(path(QStringLiteral("page.pdf")));
    ASSERT_TRUE(out.ok) << out.message.toStdString();
    EXPECT_EQ(out.picture.size(), QSize(40, 30));
    EXPECT_EQ(qBlue(out.picture.pixel(20, 15)), 255);
}

// A page larger than any picture the program opens is said to be so, not
// told in Ghostscript's words.
TEST_F(PostScriptFiles, AHugePdfPageIsToldAsTooLarge) {
    const QByteArray page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 1000000 1000000] >>";
    const QByteArray objects[] = {"<< /Type /Catalog /Pages 2 0 R >>",
                                  "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", page};
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (int i = 0; i < 3; ++i) {
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype table = pdf.size();
    pdf += "xref\n0 4\n0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf +=
        "trailer\n<< /Size 4 /Root 1 0 R >>\nstartxref\n" + QByteArray::number(table) + "\n%%EOF\n";
    writeFile(path(QStringLiteral("huge.pdf")), pdf);
    const PictureFileOutcome out = readPictureFile(path(QStringLiteral("huge.pdf")));
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.message, QStringLiteral("Failed to load image: The picture is larger than this "
                                          "program opens (200 million pixels)."));
}

TEST(PostScriptTimeLimit, AnEndlessProgramIsStoppedWithAMessage) {
    // The real limit is 20 seconds; a short one takes the same path. The second
    // program also prints without end, which must not fill the viewer's memory.
    for (const QByteArray& program :
         {QByteArray("%!PS\n{ } loop\nshowpage\n"),
          QByteArray("%!PS\n{ (0123456789abcdef0123456789abcdef) print } loop\n")}) {
        try {
            imaging::renderFirstPage(program, imaging::PageLanguage::PostScript, {1500});
            ADD_FAILURE() << "not stopped: " << program.toStdString();
        } catch (const imaging::CodecError& error) {
            EXPECT_EQ(error.message(),
                      QStringLiteral("The picture could not be read: the PostScript program did "
                                     "not finish in time."));
        }
    }
}

// Each file stays under the size any one file may have; together they pass the
// folder's limit (small here, so the test writes little), kept or deleted while open.
TEST(PostScriptFolderLimit, AProgramWritingFilesWithoutEndIsStoppedAtTheLimit) {
    const QByteArray buffer = "/buffer 65536 string def\n";
    const QByteArray programs[] = {
        buffer +
            "{ (w) (w) .tempfile /f exch def pop\n"
            "  256 { f buffer writestring } repeat f closefile } loop\n",
        buffer + "(w) (w) .tempfile /f exch def deletefile { f buffer writestring } loop\n",
    };
    for (const QByteArray& program : programs) {
        SCOPED_TRACE(program.constData());
        QElapsedTimer clock;
        clock.start();
        try {
            imaging::renderFirstPage("%!PS\n" + program + "showpage\n",
                                     imaging::PageLanguage::PostScript, {20'000, 64 << 20});
            ADD_FAILURE() << "not stopped";
        } catch (const imaging::CodecError& error) {
            EXPECT_EQ(error.message(),
                      QStringLiteral("The picture could not be read: the PostScript program wrote "
                                     "more than 64 MB of temporary files, so Ghostscript was "
                                     "stopped."));
        }
        EXPECT_LT(clock.elapsed(), 10'000);  // at the limit, not at the end of its time
    }
}

TEST(PostScriptErrors, ErrorsAreToldInWords) {
    EXPECT_EQ(imaging::postScriptErrorText(QStringLiteral("undefined")),
              QStringLiteral("the PostScript program stopped with the error \"undefined\"."));
    EXPECT_EQ(imaging::postScriptErrorText(QStringLiteral("VMerror")),
              QStringLiteral("the PostScript program ran out of memory."));
    try {
        imaging::renderFirstPage("%!PS\nshowpage\n", imaging::PageLanguage::PostScript);
    } catch (const imaging::CodecError& error) {
        ADD_FAILURE() << "a blank page is a page: " << error.message().toStdString();
    }
    try {
        imaging::renderFirstPage("%!PS\n1 0 moveto\n", imaging::PageLanguage::PostScript);
        ADD_FAILURE() << "no page was drawn";
    } catch (const imaging::CodecError& error) {
        EXPECT_EQ(error.message(),
                  QStringLiteral("The picture could not be read: the PostScript program drew no "
                                 "page."));
    }
}

TEST(PrivateFolder, OnlyItsOwnerMayEnterAndItGoesAway) {
    QString where;
    {
        const imaging::PrivateFolder folder;
        ASSERT_TRUE(folder.isValid());
        where = folder.path();
        writeFile(folder.filePath(QStringLiteral("inside")), "x");
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(where).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u);
    }
    EXPECT_FALSE(QFileInfo::exists(where));
}

// What a killed program leaves: its folder, with an in-use file no process
// holds locked any more (the work folder beside it, or, from earlier versions,
// the pages themselves). Only such folders go; a live one (of an earlier
// version too), another user's kind of folder, one still being made and a
// link stay as they are.
TEST(PrivateFolder, FoldersLeftByAKilledProgramAreRemovedAtTheNextStart) {
    QTemporaryDir parent;
    const QDir top(parent.path());
    const auto makeFolder = [&top](const QString& name, bool inUseFile,
                                   const QString& page = QStringLiteral("page-1.ppm")) {
        top.mkpath(name + QLatin1Char('/') + QFileInfo(page).path());
        writeFile(top.filePath(name + QLatin1Char('/') + page), "P6 left behind");
        if (inUseFile) writeFile(top.filePath(name + QStringLiteral("/.in-use")), "");
    };
    makeFolder(QStringLiteral("vexlo-Ab3dE9"), true);  // abandoned by an earlier version
    // Abandoned, its child program's files in the work folder.
    makeFolder(QStringLiteral("vexlo-Zz9yX8"), true, QStringLiteral("work/deeper/page-1.ppm"));
    makeFolder(QStringLiteral("vexlo-new123"), false);   // being made, or not ours
    makeFolder(QStringLiteral("vexlo-toolong1"), true);  // not our name
    makeFolder(QStringLiteral("vexlo-0ldRun"), true);    // an earlier version's, in use
    const int olderRunLock =
        ::open(QFile::encodeName(top.filePath(QStringLiteral("vexlo-0ldRun/.in-use"))).constData(),
               O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(olderRunLock, LOCK_EX), 0);
    makeFolder(QStringLiteral("kept"), true);
    ASSERT_TRUE(QFile::link(top.filePath(QStringLiteral("kept")),
                            top.filePath(QStringLiteral("vexlo-link01"))));
    const imaging::PrivateFolder live(parent.path());
    ASSERT_TRUE(live.isValid());

    EXPECT_EQ(imaging::removeAbandonedPrivateFolders(parent.path()), 2);
    QStringList left = top.entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System);
    left.removeOne(top.relativeFilePath(live.path()).section(QLatin1Char('/'), 0, 0));
    EXPECT_EQ(left, (QStringList{"kept", "vexlo-0ldRun", "vexlo-link01", "vexlo-new123",
                                 "vexlo-toolong1"}));
    EXPECT_TRUE(QFileInfo::exists(top.filePath(QStringLiteral("kept/page-1.ppm"))));
    EXPECT_TRUE(QFileInfo::exists(top.filePath(QStringLiteral("vexlo-0ldRun/page-1.ppm"))));
    EXPECT_TRUE(QFileInfo::exists(live.path()));
    ::close(olderRunLock);
}

// Ghostscript may delete and make files where it works. A PostScript program
// that finds its folder and puts a fresh, unlocked in-use file there and in
// the folder above must not make its folder look abandoned to a viewer that
// starts while it runs.
TEST(PrivateFolder, AChildCannotMakeItsLiveFolderLookAbandoned) {
    const QString gs = QStandardPaths::findExecutable(QStringLiteral("gs"));
    ASSERT_FALSE(gs.isEmpty());
    QTemporaryDir parent;
    const imaging::PrivateFolder live(parent.path());
    ASSERT_TRUE(live.isValid());
    const QString input = live.filePath(QStringLiteral("takeover.ps"));
    // The folder it works in, learnt from a temporary file's name.
    writeFile(input, R"(%!PS
(w) (w) .tempfile closefile /name exch def
/folder name length 7 sub name exch 0 exch getinterval def
/replace { /mark exch def { mark deletefile } stopped pop { mark (w) file closefile } stopped pop } def
/join { exch dup length 2 index length add string dup dup 4 2 roll copy length 4 -1 roll putinterval } def
folder (.in-use) join replace
folder (../.in-use) join replace
)");
    const imaging::ChildOutcome run = imaging::runChildProgram(
        gs,
        {QStringLiteral("-q"), QStringLiteral("-dSAFER"), QStringLiteral("-dBATCH"),
         QStringLiteral("-dNODISPLAY"), QStringLiteral("--permit-file-read=") + input, input},
        live, {});
    ASSERT_TRUE(run.started);
    ASSERT_TRUE(QFileInfo::exists(live.filePath(QStringLiteral(".in-use"))))
        << "the program made no in-use file: " << run.errors.constData();

    EXPECT_EQ(imaging::removeAbandonedPrivateFolders(parent.path()), 0);
    EXPECT_TRUE(QFileInfo::exists(input));
}

// A FIFO in place of the in-use file would make an opening wait for a writer,
// before the viewer shows any window. No lock of ours is held on a FIFO: the
// folder is abandoned, and goes without waiting.
TEST(PrivateFolder, AFifoForAnInUseFileHoldsNothingUp) {
    QTemporaryDir parent;
    const QString stale = parent.filePath(QStringLiteral("vexlo-F1f0aa"));
    ASSERT_TRUE(QDir().mkdir(stale));
    writeFile(stale + QStringLiteral("/page-1.ppm"), "P6 left behind");
    const QByteArray fifo = QFile::encodeName(stale + QStringLiteral("/.in-use"));
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);

    auto cleanUp = std::async(std::launch::async, [&parent] {
        return imaging::removeAbandonedPrivateFolders(parent.path());
    });
    if (cleanUp.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        ADD_FAILURE() << "the clean-up waits for a writer to the FIFO";
        ::close(::open(fifo.constData(), O_WRONLY | O_NONBLOCK));  // lets it go on
    }
    EXPECT_EQ(cleanUp.get(), 1);
    EXPECT_FALSE(QFileInfo::exists(stale));
}

// A child program that held the lock would keep a killed viewer's folder
// marked as in use for as long as it lives on.
TEST(PrivateFolder, AChildProgramDoesNotInheritTheLock) {
    const QString ls = QStandardPaths::findExecutable(QStringLiteral("ls"));
    ASSERT_FALSE(ls.isEmpty());
    const imaging::PrivateFolder folder;
    ASSERT_TRUE(folder.isValid());
    const imaging::ChildOutcome run = imaging::runChildProgram(
        ls, {QStringLiteral("-l"), QStringLiteral("/proc/self/fd/")}, folder, {});
    ASSERT_TRUE(run.started);
    ASSERT_TRUE(run.output.contains("->")) << run.errors.constData();
    EXPECT_FALSE(run.output.contains(".in-use")) << run.output.constData();
}

}  // namespace
