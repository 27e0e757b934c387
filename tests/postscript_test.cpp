#include <gtest/gtest.h>

#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <future>
#include <string>

#include "document/PictureFiles.h"
#include "imaging/GhostscriptPage.h"
#include "imaging/MagickFileCodec.h"
#include "support/ChildProcesses.h"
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
        // Time enough on any machine to write past the limit: the message
        // tells which limit ended it.
        try {
            imaging::renderFirstPage("%!PS\n" + program + "showpage\n",
                                     imaging::PageLanguage::PostScript, {60'000, 64 << 20});
            ADD_FAILURE() << "not stopped";
        } catch (const imaging::CodecError& error) {
            EXPECT_EQ(error.message(),
                      QStringLiteral("The picture could not be read: the PostScript program wrote "
                                     "more than 64 MB of temporary files, so Ghostscript was "
                                     "stopped."));
        }
    }
}

// A camera RAW picture as dcraw reads it: an uncompressed DNG of 16-bit
// samples under a red-green / green-blue colour filter, a gradient.
QByteArray cameraRaw(int width, int height) {
    constexpr quint16 kByte = 1, kText = 2, kShort = 3, kLong = 4;
    const QByteArray names("Vexlo\0Test\0", 12);  // make and model
    struct Entry {
        quint16 tag, type;
        quint32 count, value;
    };
    constexpr int kEntries = 15;
    const quint32 namesAt = 8 + 2 + kEntries * 12 + 4;
    const quint32 samplesAt = namesAt + quint32(names.size());
    const Entry entries[kEntries] = {
        {256, kLong, 1, quint32(width)},
        {257, kLong, 1, quint32(height)},
        {258, kShort, 1, 16},
        {259, kShort, 1, 1},      // uncompressed
        {262, kShort, 1, 32803},  // a colour filter array
        {271, kText, 6, namesAt},
        {272, kText, 5, namesAt + 6},
        {273, kLong, 1, samplesAt},
        {277, kShort, 1, 1},
        {278, kLong, 1, quint32(height)},
        {279, kLong, 1, quint32(width * height * 2)},
        {33421, kShort, 2, 2 | 2 << 16},  // the filter repeats every 2 x 2
        {33422, kByte, 4, 0x02010100},    // red, green / green, blue
        {50706, kByte, 4, 0x00000101},    // DNG 1.1
        {50717, kLong, 1, 4095},          // white level
    };
    QByteArray raw;
    QDataStream out(&raw, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("II*\0", 4);
    out << quint32(8) << quint16(kEntries);
    for (const Entry& e : entries) out << e.tag << e.type << e.count << e.value;
    out << quint32(0);
    out.writeRawData(names.constData(), int(names.size()));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) out << quint16((x * 4 + y * 2) % 4096);
    return raw;
}

// dcraw's picture comes whole through its standard output, its last rows too.
TEST_F(PostScriptFiles, ACameraRawIsDevelopedWhole) {
    writeFile(path(QStringLiteral("camera.dng")), cameraRaw(600, 400));
    const PictureFileOutcome out = readPictureFile(path(QStringLiteral("camera.dng")));
    ASSERT_TRUE(out.ok) << out.message.toStdString();
    ASSERT_EQ(out.picture.size(), QSize(600, 400));
    int lit = 0;
    for (int x = 0; x < 600; ++x) lit += qGray(out.picture.pixel(x, 399)) > 0 ? 1 : 0;
    EXPECT_GT(lit, 500);
}

// A reading asked to stop while its child program runs ends that program and
// has nothing to tell: it neither runs on to the time limit nor reports
// dcraw's or Ghostscript's complaint. The same for the command line's file,
// whose reading had started ahead. The child is held still once it runs, so
// that nothing but the stop ends it before its limit, however quick it is.
TEST_F(PostScriptFiles, AStoppedReadEndsItsChildProgramWithoutAWord) {
    const QByteArray endless = "%!PS\n{ } loop\nshowpage\n";
    writeFile(path(QStringLiteral("endless.ps")), endless);
    // 12 million pixels: dcraw works on them long enough to be seen running.
    const QByteArray raw = cameraRaw(4000, 3000);
    writeFile(path(QStringLiteral("camera.dng")), raw);
    const struct {
        const char* name;
        const char* program;
        bool readAhead;
    } cases[] = {
        {"endless.ps", "gs", false}, {"endless.ps", "gs", true}, {"camera.dng", "dcraw", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.readAhead ? ", read ahead" : ""));
        const QString file = path(QString::fromLatin1(c.name));
        if (c.readAhead) readPictureFileAhead(file);
        std::atomic<bool> stop{false};
        auto reading =
            std::async(std::launch::async, [&] { return takeOrReadPictureFile(file, stop); });
        const pid_t child = fixtures::awaitRunningChild(c.program, [&reading] {
            return reading.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
        });
        if (child != 0)
            ::kill(child, SIGSTOP);
        else
            ADD_FAILURE() << c.program << " was not seen running while the file was read";
        stop = true;
        const PictureFileOutcome out = reading.get();
        EXPECT_FALSE(out.ok);
        EXPECT_TRUE(out.message.isEmpty()) << out.message.toStdString();
        EXPECT_TRUE(child == 0 || fixtures::processGone(child)) << c.program << " still runs";
    }
    EXPECT_EQ(readFile(path(QStringLiteral("endless.ps"))), endless);
    EXPECT_EQ(readFile(path(QStringLiteral("camera.dng"))), raw);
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
