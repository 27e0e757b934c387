/*
 * Pins down the extension lists and file types that FileTypes1 offers for loading, saving and PDF.
 * The first test takes the two lists apart by count, uniqueness, order and difference; the second
 * checks the types' names and runs file names through their matching. Both only read, so neither
 * depends on the other having run.
 */
#include <gtest/gtest.h>

#include <QSet>

#include "document/FileTypes1.h"

TEST(FileTypes, ListsHaveTheirCountsOrderAndNoRepeats) {
    const QStringList load = FileTypes1::LoadAll().extensionList();
    const QStringList save = FileTypes1::SaveAll().extensionList();
    ASSERT_EQ(load.size(), 163);
    ASSERT_EQ(save.size(), 128);
    EXPECT_EQ(QSet<QString>(load.begin(), load.end()).size(), 163);
    EXPECT_EQ(QSet<QString>(save.begin(), save.end()).size(), 128);

    // Ascending character order, except .TIFF before .TIF; .PNG first when saving.
    auto ordered = [](QStringList list) {
        // The one exception is undone before comparing: .TIF is a prefix of .TIFF and sorts before
        // it, so swapping the pair lets a single strictly ascending check cover the list. value()
        // gives an empty string past the end, so a .TIFF in last place is harmless.
        const int tiff = list.indexOf(QStringLiteral(".TIFF"));
        if (tiff >= 0 && list.value(tiff + 1) == QLatin1String(".TIF"))
            list.swapItemsAt(tiff, tiff + 1);
        for (int i = 1; i < list.size(); ++i)
            if (!(list[i - 1] < list[i])) return list[i - 1] + QStringLiteral(" > ") + list[i];
        return QString();
    };
    EXPECT_EQ(ordered(load), QString());
    EXPECT_EQ(save.first(), ".PNG");
    EXPECT_EQ(save.count(QStringLiteral(".PNG")), 1);
    EXPECT_EQ(ordered(save.mid(1)), QString());
    EXPECT_LT(load.indexOf(".TIFF"), load.indexOf(".TIF"));

    // The 22 extensions expected here leave 106 of the 128 that can also be loaded, so 57 of the
    // 163 are for loading only.
    QStringList saveOnly;
    for (const QString& e : save)
        if (!load.contains(e)) saveOnly << e;
    EXPECT_EQ(saveOnly.join(' '),
              ".BMP2 .BMP3 .BRF .EPS2 .EPS3 .HISTOGRAM .HTML .INFO .ISOBRL .ISOBRL6 .M2V .MATTE "
              ".MPEG .MPG .PCL .PREVIEW .PS2 .PS3 .SHTML .UBRL .UBRL6 .UIL");
    for (const char* both : {".AVIF", ".JPG", ".JPEG", ".TIF", ".TIFF"}) {
        EXPECT_TRUE(load.contains(both)) << both;
        EXPECT_TRUE(save.contains(both)) << both;
    }
}

TEST(FileTypes, TypesCarryTheirNamesAndMatchIgnoringCase) {
    EXPECT_EQ(FileTypes1::LoadAll().Name, "Load/Images");
    EXPECT_EQ(FileTypes1::SaveAll().Name, "Save/Images");
    EXPECT_EQ(FileTypes1::AllFiles().Name, "All/*.*");
    EXPECT_EQ(FileTypes1::Pdf().Name, "PDF File/pdf");
    EXPECT_EQ(FileTypes1::Pdf().MacType, "PDF ");
    EXPECT_EQ(FileTypes1::Pdf().UTI, "com.adobe.pdf");
    EXPECT_EQ(FileTypes1::LoadAll().ConformsTo, ", public.data");
    EXPECT_EQ(&FileTypes1::LoadAll(), &FileTypes1::LoadAll());

    const FileType& load = FileTypes1::LoadAll();
    for (const char* name : {"photo.avif", "photo.Avif", "SCAN.TIF", "a.b.JpEg"})
        EXPECT_TRUE(load.matches(QString::fromLatin1(name))) << name;
    // The end of the name decides: .avif inside photo.avif.bak does not count, and .html is on the
    // saving list alone.
    for (const char* name : {"page.html", "noextension", "photo.avif.bak"})
        EXPECT_FALSE(load.matches(QString::fromLatin1(name))) << name;
    EXPECT_TRUE(FileTypes1::SaveAll().matches(QStringLiteral("page.HTML")));
    EXPECT_TRUE(FileTypes1::AllFiles().matches(QStringLiteral("anything")));
    EXPECT_EQ(FileTypes1::Pdf().dialogFilter(), "PDF File/pdf (*.pdf)");
}
