#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <atomic>
#include <string>

#include "document/PictureFiles.h"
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

// A reading asked to stop ends its child program and has nothing to tell: it
// neither runs on to the time limit nor reports dcraw's or Ghostscript's
// complaint. The same for the command line's file, whose reading had started
// ahead with Ghostscript running already.
TEST_F(PostScriptFiles, AStoppedReadEndsItsChildProgramWithoutAWord) {
    const QByteArray endless = "%!PS\n{ } loop\nshowpage\n";
    writeFile(path(QStringLiteral("endless.ps")), endless);
    writeFile(path(QStringLiteral("camera.nef")), QByteArray(5000, '\x42'));
    const struct {
        const char* name;
        bool readAhead;
    } cases[] = {{"endless.ps", false}, {"endless.ps", true}, {"camera.nef", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.readAhead ? ", read ahead" : ""));
        const QString file = path(QString::fromLatin1(c.name));
        if (c.readAhead) readPictureFileAhead(file);
        const std::atomic<bool> stop{true};
        const PictureFileOutcome out = takeOrReadPictureFile(file, stop);
        EXPECT_FALSE(out.ok);
        EXPECT_TRUE(out.message.isEmpty()) << out.message.toStdString();
    }
    EXPECT_EQ(readFile(path(QStringLiteral("endless.ps"))), endless);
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

}  // namespace
