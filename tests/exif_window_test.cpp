/*
 * Drives the EXIF window from end to end and checks the helpers behind it. Most window tests build
 * a picture in memory, splice a handmade EXIF block into it, write it to the fixture's temporary
 * folder, name it as the main window's document and choose the EXIF menu item; the rows of the
 * resulting list, or the recorded messages, are then compared. The window is a shared default
 * instance, so an open one is handed back as it is, and it has to be destroyed between tests. The
 * plain tests at the end call the tag catalogue, the value formatter and the upward file search
 * without a document.
 */
#include <sys/stat.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtEndian>

#include "info/ExifTags.h"
#include "info/FindFile.h"
#include "info/winEXIF.h"
#include "support/MainWindowFixture.h"

namespace {

// One tag of an EXIF block: its number, TIFF type (2 ASCII, 7 UNDEFINED) and
// bytes (an ASCII value gets its terminating zero added).
struct ExifTag {
    quint16 tag;
    QByteArray value;
    // ASCII as the default lets a tag be written as just number and text; binary values pass 7 as
    // the third item.
    quint16 type = 2;
};

// An EXIF APP1 payload ("Exif\0\0" + little-endian TIFF) holding the tags in IFD0.
QByteArray exifPayload(const QList<ExifTag>& asciiTags) {
    // The header is the byte order mark, the number 42 and the offset 8, where IFD0 starts right
    // behind it. The length is given because the literal holds zero bytes, at which a plain C
    // string would end.
    QByteArray tiff("II*\0\x08\0\0\0", 8);
    const int count = int(asciiTags.size());
    // Offsets in TIFF count from the header, not from "Exif". Before the values come 8 header
    // bytes, a 2-byte count, 12 bytes an entry and the 4-byte link to the next IFD, so three tags
    // put the first value at 8 + 2 + 36 + 4 = 50.
    const int dataStart = 8 + 2 + count * 12 + 4;
    QByteArray entries, data;
    auto put16 = [](QByteArray& a, quint16 v) { a.append(char(v & 0xFF)).append(char(v >> 8)); };
    auto put32 = [&](QByteArray& a, quint32 v) {
        put16(a, quint16(v & 0xFFFF));
        put16(a, quint16(v >> 16));
    };
    put16(entries, quint16(count));
    for (const ExifTag& t : asciiTags) {
        // The terminating zero belongs to the stored count of an ASCII value: "Model 7" is written
        // with a count of 8.
        const QByteArray value = t.type == 2 ? t.value + '\0' : t.value;
        put16(entries, t.tag);
        put16(entries, t.type);
        put32(entries, quint32(value.size()));
        // A value of up to four bytes stands in the entry itself, padded with zeros, and takes no
        // offset. "Cam" with its zero fills the four exactly, as does the binary "0230".
        if (value.size() <= 4) {
            entries.append(value.leftJustified(4, '\0'));
        } else {
            // The offset must be taken before the value is appended. With three tags, "Vexlo Cam"
            // (10 bytes with its zero) lies at 50 and the next long value at 60.
            put32(entries, quint32(dataStart + data.size()));
            data.append(value);
            // Padding keeps the next value on an even offset. It is not part of the count written
            // above: a value of 23 bytes takes up 24 but still says 23.
            if (data.size() % 2) data.append('\0');
        }
    }
    put32(entries, 0);  // no further IFD
    return QByteArray("Exif\0\0", 6) + tiff + entries + data;
}

// A small JPEG with the given EXIF tags, built by hand after the SOI marker.
QByteArray jpegWithExif(const QList<ExifTag>& tags) {
    QImage picture(16, 12, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPEG");
    const QByteArray payload = exifPayload(tags);
    QByteArray app1("\xFF\xE1", 2);
    // The segment length includes its own two bytes but not the marker, and goes high byte first,
    // unlike the little-endian TIFF data inside.
    const int length = int(payload.size()) + 2;
    app1.append(char(length >> 8)).append(char(length & 0xFF)).append(payload);
    // The first two bytes are the SOI marker. The EXIF segment goes directly behind it, ahead of
    // the segments the JPEG writer made itself.
    return jpeg.left(2) + app1 + jpeg.mid(2);
}

}  // namespace

class ExifWindowTest : public MainWindowFixture {
protected:
    void TearDown() override {
        // The default instance outlives the test body. Left in place, it would be returned to the
        // next test still showing the rows of this one.
        DefaultInstance<winEXIF>::destroy();
        MainWindowFixture::TearDown();
    }
    // The file is closed, and so flushed, when the function returns; the path handed back names
    // the complete contents.
    QString writeFile(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    // Opens the window for `path` and returns it, or nullptr when none stays open.
    winEXIF* open(const QString& path) {
        // The path is set directly instead of through File > Open, so a test can also name a file
        // that is missing, is no picture, or is no file at all.
        window->setDocumentFile(path, false);
        EXPECT_TRUE(window->chooseMenuItem("ImageInfoViewEXIF"));
        // existing() does not create a window, so a request that opened none can be told from one
        // that did.
        return DefaultInstance<winEXIF>::existing();
    }
    static QList<QStringList> rows(winEXIF& exif) {
        QList<QStringList> out;
        QTreeWidget* list = exif.List();
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = list->topLevelItem(i);
            out << QStringList{item->text(0), item->text(1), item->text(2)};
        }
        return out;
    }

    QTemporaryDir dir;
};

TEST_F(ExifWindowTest, ListsTheTagsTheFileCarriesInCatalogueOrder) {
    // DateTime, Model, Make given out of order; the rows follow the catalogue.
    const QString path = writeFile("photo.jpg", jpegWithExif({{0x010F, "Vexlo Cam"},
                                                              {0x0110, "Model 7"},
                                                              {0x0132, "2024:01:02 03:04:05"}}));
    winEXIF* exif = open(path);
    ASSERT_NE(exif, nullptr);
    EXPECT_EQ(exif->windowTitle(), "Vexlo Image Viewer - EXIF Information - Image = photo.jpg");
    EXPECT_EQ(exif->size(), QSize(600, 400));
    QTreeWidget* list = exif->List();
    EXPECT_EQ(list->headerItem()->text(0), "Type");
    EXPECT_EQ(list->headerItem()->text(1), "Tag");
    EXPECT_EQ(list->headerItem()->text(2), "Value");
    EXPECT_EQ(rows(*exif), QList<QStringList>({{"Exif", "EXIF:Make", "Vexlo Cam"},
                                               {"Exif", "EXIF:Model", "Model 7"},
                                               {"Exif", "EXIF:DateTime", "2024:01:02 03:04:05"}}));
    EXPECT_TRUE(ui->messages.isEmpty());

    // Asked again while open: the same window, unchanged, although another file
    // is the document now.
    const QString other = writeFile("other.jpg", jpegWithExif({{0x010F, "Other"}}));
    // open() has already made other.jpg the document here, so the equal pointer shows that the
    // window was reused.
    EXPECT_EQ(open(other), exif);
    EXPECT_EQ(rows(*exif).size(), 3);

    // Closed and asked again: a new window reads the new file.
    exif->close();
    // Closing leaves the deletion to a posted event, and no event loop runs here to deliver it.
    // Without this call the old window could still be found by the next open().
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    winEXIF* fresh = open(other);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(rows(*fresh), QList<QStringList>({{"Exif", "EXIF:Make", "Other"}}));
}

// Having no EXIF data is no error: the window stays open with an empty list and nothing is said,
// in contrast to the unreadable files below.
TEST_F(ExifWindowTest, FileWithoutExifShowsNoRows) {
    QImage picture(5, 5, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    const QString png = dir.filePath("plain.png");
    ASSERT_TRUE(picture.save(png));
    winEXIF* exif = open(png);
    ASSERT_NE(exif, nullptr);
    EXPECT_EQ(exif->List()->topLevelItemCount(), 0);
    EXPECT_TRUE(ui->messages.isEmpty());
}

TEST_F(ExifWindowTest, UnreadableFilesGiveAMessage) {
    // A pipe with no writer would hang a plain read; a device would fill memory.
    const QString pipe = dir.filePath("pipe.jpg");
    // The name is encoded as the file system expects it, since mkfifo is a plain system call.
    // Nothing in the test ever opens the writing end.
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    struct Case {
        const char* name;
        QByteArray bytes;  // empty: the file is not written
        // Only the beginning is compared, as the system's own reason may follow the colon.
        const char* message;
        QString path;  // instead of a file in the test folder
    } cases[] = {
        {"missing.jpg", {}, "Unable to open the file \"missing.jpg\": ", {}},
        {"pipe.jpg", {}, "Unable to open the file \"pipe.jpg\": ", pipe},
        {"zero", {}, "Unable to open the file \"zero\": ", QStringLiteral("/dev/zero")},
        {"broken.jpg",
         QByteArray("\xFF\xD8\xFF\xE0garbage", 11),
         "Unable to read the EXIF information of \"broken.jpg\"",
         {}},
        // PostScript would run a program in the interpreter GraphicsMagick calls.
        {"page.jpg",
         "%!PS-Adobe-3.0\n(x) print\n",
         "No EXIF information can be read from the file \"page.jpg\".",
         {}},
    };
    for (const Case& c : cases) {
        ui->messages.clear();
        // An explicit path comes first. Without one, a case with no bytes names a file that was
        // never created, and the others are written now.
        const QString path = !c.path.isEmpty()   ? c.path
                             : c.bytes.isEmpty() ? dir.filePath(c.name)
                                                 : writeFile(c.name, c.bytes);
        winEXIF* exif = open(path);
        ASSERT_EQ(ui->messages.size(), 1) << c.name;
        EXPECT_TRUE(ui->messages[0].startsWith(c.message)) << ui->messages[0].toStdString();
        EXPECT_EQ(exif, nullptr) << c.name;  // the message, and no empty window
        // A window wrongly left open by one case would otherwise be returned for the next one as
        // well.
        DefaultInstance<winEXIF>::destroy();
    }
}

TEST_F(ExifWindowTest, NoDocumentFileOpensNoWindow) {
    EXPECT_EQ(open(QString()), nullptr);
    EXPECT_TRUE(ui->messages.isEmpty());
}

// "CFAPattern" stands at both 176 and 232, so a name does not identify a row of the catalogue; the
// position does.
TEST(ExifCatalogue, HoldsTheTagNamesInRowOrder) {
    const QStringList& names = info::exifTagCatalogue();
    ASSERT_EQ(names.size(), 246);
    EXPECT_EQ(names[35], "Make");
    EXPECT_EQ(names[36], "Model");
    EXPECT_EQ(names[59], "DateTime");
    EXPECT_EQ(names[176], "CFAPattern");
    EXPECT_EQ(names[232], "CFAPattern");
    EXPECT_EQ(names.last(), "ImageUniqueID");
}

TEST_F(ExifWindowTest, BinaryValuesShowTheirTextOrTheirSize) {
    // The length of 18 keeps the zero bytes inside the value, and it is the size the list is
    // expected to show.
    const QByteArray makerNote("\x01\x02\x00\xFFNikon\x00\x10\x11\x12\x13\x14\x15\x16\x17", 18);
    const QString path = writeFile(
        "binary.jpg", jpegWithExif({{0x010F, "Cam"},
                                    {0x927C, makerNote, 7},
                                    {0x9286, QByteArray("ASCII\0\0\0", 8) + "Taken at dawn  ", 7},
                                    {0x9000, "0230", 7}}));
    winEXIF* exif = open(path);
    ASSERT_NE(exif, nullptr);
    // The tags went in as Make, MakerNote, UserComment, ExifVersion and come out in catalogue
    // order. The comment loses its 8-byte character code and its trailing spaces.
    EXPECT_EQ(rows(*exif), QList<QStringList>({{"Exif", "EXIF:Make", "Cam"},
                                               {"Exif", "EXIF:ExifVersion", "0230"},
                                               {"Exif", "EXIF:MakerNote", "(18 bytes)"},
                                               {"Exif", "EXIF:UserComment", "Taken at dawn"}}));
}

TEST(ExifValues, EscapedBytesBecomeTextOrASize) {
    const struct {
        // The text as the library hands it over, each unprintable byte written as a backslash and
        // three octal digits. "JIS" with five escaped zeros and two more escapes therefore counts
        // as 3 + 5 + 2 = 10 bytes.
        const char* library;
        const char* shown;
    } cases[] = {
        {"Vexlo Cam", "Vexlo Cam"},  // no escapes: as it comes
        {"UNICODE\\000H\\000i\\000", "Hi"},
        {"\\000\\000\\000\\000\\000\\000\\000\\000Plain   ", "Plain"},
        {"\\000\\000\\000\\000\\000\\000\\000\\000\\000\\000", ""},  // an empty comment
        {"JIS\\000\\000\\000\\000\\000\\244\\242", "(10 bytes)"},
        {"\\001\\002\\377abc", "(6 bytes)"},
        {"MM\\000*\\000\\000\\000\\010", "(8 bytes)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(info::displayValue(QString::fromLatin1(c.library)), QString::fromLatin1(c.shown))
            << c.library;
}

TEST(ExifFindFile, TheNearestItemUpwardsWins) {
    QTemporaryDir root;
    QDir top(root.path());
    ASSERT_TRUE(top.mkpath("a/b/c"));
    const auto touch = [&top](const QString& relative) {
        QFile file(top.filePath(relative));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    };
    touch("a/b/c/near.txt");
    touch("a/near.txt");
    touch("a/twoUp.txt");
    ASSERT_TRUE(top.mkpath("a/b/Folder"));
    const QString start = top.filePath("a/b/c");
    // The last case names a file that does exist seen from a/b, so a search that simply joined
    // folder and name would find it one step up. In the same way ".." would match in the first
    // folder.
    const struct {
        const char* name;
        QString found;
    } cases[] = {
        {"near.txt", top.filePath("a/b/c/near.txt")},  // beside beats higher up
        {"twoUp.txt", top.filePath("a/twoUp.txt")},
        {"Folder", top.filePath("a/b/Folder")},  // a folder counts
        {"nowhere-vexlo-7f3a.txt", QString()},   // up to the top, then nothing
        {"", QString()},
        {"..", QString()},
        {"c/near.txt", QString()},  // a name, not a path
    };
    for (const auto& c : cases)
        EXPECT_EQ(info::findInFolderOrAbove(start, QString::fromLatin1(c.name)), c.found) << c.name;
    // The window's own search starts beside the program.
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    EXPECT_EQ(winEXIF::FindFile(program), QCoreApplication::applicationFilePath());
}

TEST_F(ExifWindowTest, OpensCentredOverTheMainWindow) {
    window->move(150, 90);
    const QString path = writeFile("place.jpg", jpegWithExif({{0x010F, "Cam"}}));
    winEXIF* exif = open(path);
    ASSERT_NE(exif, nullptr);
    // The frames are compared, not the contents, so title bars and borders count. The allowance of
    // 6 is for the horizontal and vertical distance added together.
    const QPoint offset = exif->frameGeometry().center() - window->frameGeometry().center();
    EXPECT_LE(offset.manhattanLength(), 6);  // rounding of odd sizes
}
