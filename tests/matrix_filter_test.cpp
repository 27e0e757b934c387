/*
 * Tests the 5 x 5 matrix filter from its arithmetic up to the menu command. The first tests call
 * apply with hand-made kernels and read single pixels, then the two number fields are checked on
 * typed text, and the rest drive the dialog, whose 25 cells, displacement and scale init_pmx reads
 * into a kernel. Run filters the placed picture for the preview, and OK hands back the kernel of
 * the last Run, which the window then applies to the picture.
 */
#include <QApplication>
#include <QPushButton>
#include <limits>

#include "commands/CommandFrame.h"
#include "dialogs/matrix/winMatrix.h"
#include "imaging/operations/MatrixFilter.h"
#include "support/MainWindowFixture.h"

namespace {

using imaging::operations::MatrixFilter;
// An entry with this value leaves its pixel out of the sum. It is also what an empty cell of the
// dialog reads as.
constexpr int64_t kNone = MatrixFilter::kNoWeight;

// A kernel from its 25 entries, row by row.
MatrixFilter kernel(std::initializer_list<int64_t> entries, int64_t displacement = 0,
                    double scale = 1.0) {
    MatrixFilter k;
    std::copy(entries.begin(), entries.end(), k.Matrix.begin());
    k.Displacement = displacement;
    k.ScaleFactor = scale;
    return k;
}

MatrixFilter sharpen(int64_t displacement = 0, double scale = 1.0) {
    return kernel({kNone, kNone, kNone, kNone, kNone,  //
                   kNone, kNone, -1,    kNone, kNone,  //
                   kNone, -1,    5,     -1,    kNone,  //
                   kNone, kNone, -1,    kNone, kNone,  //
                   kNone, kNone, kNone, kNone, kNone},
                  displacement, scale);
}

MatrixFilter only(int64_t centre, int64_t rest, int64_t displacement = 0, double scale = 1.0) {
    MatrixFilter k;
    k.Matrix.fill(rest);
    // Row 2, column 2 of the row-by-row array: 2 * 5 + 2 = 12.
    k.Matrix[12] = centre;
    k.Displacement = displacement;
    k.ScaleFactor = scale;
    return k;
}

// 5 x 5 with one value in the centre and another around it: one written pixel.
QImage spot(int centre, int around) {
    // The alpha of 90 tells pixels apart afterwards: a written pixel comes out with 255, one in
    // the two-pixel frame still has 90.
    QImage p(5, 5, QImage::Format_ARGB32);
    p.fill(qRgba(around, around, around, 90));
    p.setPixel(2, 2, qRgba(centre, centre, centre, 90));
    return p;
}

TEST(MatrixFilterOperation, EachWrittenChannelIsHeldToItsRangeNeverWrapped) {
    const int64_t big = std::numeric_limits<int64_t>::max();
    struct Case {
        const char* what;
        MatrixFilter k;
        int centre, around, expected;
    };
    // The result is (sum of weight * level + displacement) * scale, cut to a whole number and held
    // to 0..255. Sharpening 200 amid 0 gives 5 * 200 = 1000, thus 255; the truncated row gives 12
    // * 100 * 0.084 = 100.8, thus 100; displacement 900 with scale 0.1 gives (100 + 900) * 0.1 =
    // 100. Infinity times 0 is not a number and has to end as 0. The limit of 255 for a weight
    // works upwards only, so -big does weigh, and 255 * -big no longer fits 64 bits.
    const Case cases[] = {
        {"sharpen keeps a flat area", sharpen(), 100, 100, 100},
        {"sharpen above 255 is 255", sharpen(), 200, 0, 255},
        {"sharpen below 0 is 0", sharpen(), 0, 200, 0},
        {"no weight anywhere: the displacement", only(kNone, kNone, 90), 200, 7, 90},
        {"displacement beyond 255", only(kNone, kNone, 900), 0, 0, 255},
        {"255 and more weigh nothing", only(1, 255), 40, 200, 40},
        {"254 weighs", only(0, 254, 0, 0.0001), 0, 1, 0},
        {"a weight of 0 is no weight", only(0, 0, 17), 250, 250, 17},
        {"scale after the displacement", only(1, kNone, 900, 0.1), 100, 0, 100},
        {"scaled sums are truncated",
         kernel({kNone, kNone, kNone, kNone, kNone,  //
                 kNone, 1,     2,     1,     kNone,  //
                 kNone, 2,     0,     2,     kNone,  //
                 kNone, 1,     2,     1,     kNone,  //
                 kNone, kNone, kNone, kNone, kNone},
                0, 0.084),
         100, 100, 100},
        {"scale 0 is black", only(1, 1, 50, 0.0), 200, 200, 0},
        {"a huge scale on a positive sum", only(1, kNone, 0, 1e7), 3, 0, 255},
        {"an infinite scale times 0 is 0",
         only(1, kNone, 0, std::numeric_limits<double>::infinity()), 0, 0, 0},
        {"a weight of 255 or more is no weight, however large", only(big, kNone, 7), 1, 0, 7},
        {"huge weights and displacement without overflow", only(-big, -big, big), 0, 0, 255},
        {"huge negative weights", only(-big, -big), 255, 255, 0},
        {"huge displacement cancels exactly", only(-big, kNone, big, 1.0), 1, 9, 0},
        {"the lowest displacement", only(1, kNone, std::numeric_limits<int64_t>::min()), 255, 0, 0},
    };
    for (const Case& c : cases) {
        const QImage out = imaging::operations::apply(spot(c.centre, c.around), c.k);
        EXPECT_EQ(out.pixel(2, 2), qRgba(c.expected, c.expected, c.expected, 255)) << c.what;
        EXPECT_EQ(out.pixel(1, 1), qRgba(c.around, c.around, c.around, 90)) << c.what;
    }
}

TEST(MatrixFilterOperation, OrientationFrameAndSmallPictures) {
    // Entry (x, y) weighs the pixel x - 2 right and y - 2 below: (4, 0) is up right.
    QImage p(7, 6, QImage::Format_ARGB32);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 7; ++x) p.setPixel(x, y, qRgba(x * 30, y * 40, x + y, 200));
    MatrixFilter upRight;
    upRight.Matrix.fill(kNone);
    upRight.Matrix[4] = 1;
    const QImage out = imaging::operations::apply(p, upRight);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 7; ++x) {
            // A 5 x 5 kernel fits only 2 pixels or more from each edge, which leaves x 2..4 and y
            // 2..3 of the 7 x 6 picture. Pixel (2, 2), for instance, takes the colour of (4, 0),
            // red 120, green 0, blue 4, with alpha 255.
            const bool written = x >= 2 && x <= 4 && y >= 2 && y <= 3;
            const QRgb want =
                written ? qRgba(qRed(p.pixel(x + 2, y - 2)), qGreen(p.pixel(x + 2, y - 2)),
                                qBlue(p.pixel(x + 2, y - 2)), 255)
                        : p.pixel(x, y);
            EXPECT_EQ(out.pixel(x, y), want) << x << "," << y;
        }
    // Under 5 pixels wide or high: nothing is written.
    for (QSize size : {QSize(4, 9), QSize(9, 4), QSize(1, 1)}) {
        QImage small(size, QImage::Format_ARGB32);
        small.fill(qRgba(1, 2, 3, 4));
        EXPECT_EQ(imaging::operations::apply(small, only(9, 9)), small);
    }
    // A scale that is not a number is refused with an exception, while an infinite one is
    // accepted, as the table above shows.
    MatrixFilter notANumber;
    notANumber.ScaleFactor = std::numeric_limits<double>::quiet_NaN();
    EXPECT_THROW(imaging::operations::apply(p, notANumber), std::invalid_argument);
}

TEST(NumberFields, KeepWhatTheirFiltersAllow) {
    struct Case {
        const char *typed, *kept;
    };
    // A minus counts only as the very first character typed: x-9 gives 9, since the minus stood
    // second before the x was removed. A lone minus stays, or nobody could begin typing a negative
    // number.
    const Case whole[] = {{"12-3", "123"}, {"-5", "-5"}, {"--5", "-5"}, {"5-", "5"},
                          {"a1b2", "12"},  {"", ""},     {"-", "-"},    {"007", "007"},
                          {"1.5", "15"},   {" 4 ", "4"}, {"x-9", "9"}};
    for (const Case& c : whole) {
        EXPECT_EQ(int_only::filtered(c.typed), c.kept) << c.typed;
        int_only field;
        field.setText(c.typed);  // typing and pasting alike
        EXPECT_EQ(field.text(), c.kept) << c.typed;
    }
    // A comma counts as the point, a point with no digit before it gets a 0, and a doubled point
    // counts once. There is no minus in these fields: -1.5 becomes 1.5.
    const Case decimal[] = {{"1.2.3", "1.2"}, {",", "0."},       {"1,5", "1.5"}, {"1..5", "1.5"},
                            {".5", "0.5"},    {"-1.5", "1.5"},   {"1.0", "1.0"}, {"12", "12"},
                            {"a.5", "0.5"},   {"0.084", "0.084"}};
    for (const Case& c : decimal) {
        num_only field;
        field.setText(c.typed);
        EXPECT_EQ(field.text(), c.kept) << c.typed;
    }
    EXPECT_EQ(num_only::filtered("1.2.3"), "1.2");
    EXPECT_EQ(num_only::filtered(","), "0.");
}

class MatrixDialogTest : public MainWindowFixture {
protected:
    void TearDown() override {
        DefaultInstance<winMatrix>::destroy();
        MainWindowFixture::TearDown();
    }
    winMatrix& openWith(const QImage& picture) {
        // The order matters: an instance left from before is removed first, and the picture is in
        // place before get() provides the new dialog, which shows it as the opening preview.
        DefaultInstance<winMatrix>::destroy();
        placePicture(picture);
        return DefaultInstance<winMatrix>::get();
    }
    static QImage varied(int w, int h) {
        QImage p(w, h, QImage::Format_ARGB32);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                p.setPixel(x, y, qRgb((x * 9) % 256, (y * 5) % 256, (x ^ y) % 256));
        return p;
    }
    static QStringList cells(const winMatrix& m) {
        QStringList texts;
        for (int i = 0; i < 25; ++i) texts << m.param(i)->text();
        return texts;
    }
};

TEST_F(MatrixDialogTest, OpensWithTheSharpenKernelAndTheExamplesFillTheGrid) {
    winMatrix& m = openWith(varied(400, 300));
    EXPECT_EQ(m.windowTitle(), "Vexlo Image Viewer - Matrix Filter");
    EXPECT_EQ(m.size(), QSize(430, 249));
    EXPECT_EQ(m.param(12)->geometry(), QRect(299, 56, 40, 22));
    EXPECT_EQ(m.param(5)->geometry(), QRect(210, 30, 40, 22));
    EXPECT_EQ(m.ska()->text(), "1.0");
    EXPECT_EQ(m.ver()->text(), "0");
    EXPECT_EQ(m.demo_pop()->currentText(), "Sharpen");
    EXPECT_EQ(winMatrix::exampleNames(), (QStringList{"Sharpen", "Contour", "Smooth", "Relief"}));
    const QString _;
    EXPECT_EQ(cells(m), (QStringList{_,    _, _, _, _,    _, _, "-1", _, _, _, "-1", "5",
                                     "-1", _, _, _, "-1", _, _, _,    _, _, _, _}));
    // Before any Run the preview is the picture, reduced to fit.
    EXPECT_EQ(m.scr()->picture().size(), QSize(200, 150));

    // Filling the grid first shows that an example also empties the cells it has no weight for.
    for (int i = 0; i < 25; ++i) m.param(i)->setText("7");
    m.demo_pop()->setCurrentIndex(2);
    EXPECT_EQ(cells(m), (QStringList{_,   _, _, _,   _,   _,   "1", "2", "1", _, _, "2", "0",
                                     "2", _, _, "1", "2", "1", _,   _,   _,   _, _, _}));
    // The Smooth weights add up to 12, and 12 * 0.084 = 1.008 keeps brightness about the same.
    EXPECT_EQ(m.ska()->text(), "0.084");
    m.demo_pop()->setCurrentIndex(3);
    EXPECT_EQ(cells(m), (QStringList{_,   _, _, _,    _, _,   "-5", _, "1", _, _, "-3", "1",
                                     "3", _, _, "-1", _, "5", _,    _, _,   _, _, _}));
    // Relief's weights add up to 1, so an even area of 100 gives (100 + 900) * 0.1 = 100, and one
    // of 0 gives 90.
    EXPECT_EQ(m.ver()->text() + " " + m.ska()->text(), "900 0.1");
    m.demo_pop()->setCurrentIndex(1);
    EXPECT_EQ(cells(m).join(","),
              "-1,-2,-3,-2,-1,-2,2,5,2,-1,-3,5,5,5,-3,-2,2,5,2,-2,-1,-2,-3,-2,-1");
    EXPECT_EQ(m.ver()->text() + " " + m.ska()->text(), "0 1");
    // An index outside the four examples empties the grid.
    m.set_pmx(7);
    EXPECT_EQ(cells(m).join(""), "");
    EXPECT_EQ(m.scr()->picture().size(), QSize(200, 150));  // choosing runs nothing
}

TEST_F(MatrixDialogTest, TheGridReadsAsTheKernelWithEmptyCellsWeighingNothing) {
    winMatrix& m = openWith(varied(20, 20));
    m.param(0)->setText("-");
    m.param(1)->setText("99999999999999999999999");
    m.param(2)->setText("  ");
    m.ver()->setText("-99999999999999999999999");
    m.ska()->setText("");
    // Odd text has to read as something definite: a lone minus as 0, blanks as an empty cell,
    // numbers too long for 64 bits as the nearest limit, and an empty scale as 0. Cells 7 and 12
    // were not touched and still hold the sharpen kernel.
    const MatrixFilter k = m.init_pmx();
    EXPECT_EQ(k.Matrix[0], 0);
    EXPECT_EQ(k.Matrix[1], std::numeric_limits<int64_t>::max());
    EXPECT_EQ(k.Matrix[2], MatrixFilter::kNoWeight);
    EXPECT_EQ(k.Matrix[12], 5);
    EXPECT_EQ(k.Matrix[7], -1);
    EXPECT_EQ(k.Displacement, std::numeric_limits<int64_t>::min());
    EXPECT_EQ(k.ScaleFactor, 0.0);
    // Four hundred nines exceed the largest double, about 1.8e308, yet the scale must not come out
    // as infinity.
    m.ska()->setText(QString(400, u'9'));
    EXPECT_TRUE(std::isfinite(m.init_pmx().ScaleFactor));
}

TEST_F(MatrixDialogTest, RunPreviewsTheWholeResultAndOkMakesItThePicture) {
    const QImage start = varied(400, 300);
    MatrixFilter lastRun;
    ui->onModal = [&](QDialog& dialog) {
        auto& m = dynamic_cast<winMatrix&>(dialog);
        m.demo_pop()->setCurrentIndex(1);
        m.btnRun()->click();
        m.demo_pop()->setCurrentIndex(2);
        lastRun = m.init_pmx();
        m.btnRun()->click();  // from the picture, not from the first result
        m.waitForPreview();
        // The preview is the filtered full picture reduced afterwards, not the filter applied to a
        // reduced picture, which would look different.
        EXPECT_EQ(m.scr()->picture(),
                  PreviewDialogBase::reducedCopy(imaging::operations::apply(start, lastRun),
                                                 QSize(200, 150)));
        m.demo_pop()->setCurrentIndex(0);  // edited after the Run: not what OK hands back
        m.btnOK()->click();
        return dialog.result();
    };
    placePicture(start);
    window->chooseMenuItem("ImageMatrixFilter");
    EXPECT_EQ(window->picture(), imaging::operations::apply(start, lastRun));
    EXPECT_EQ(window->undoPicture(), start);
    EXPECT_TRUE(ui->messages.isEmpty());
}

TEST_F(MatrixDialogTest, OkWithoutARunCancelAndNoPictureKeepThePicture) {
    const QImage start = varied(30, 20);
    for (bool ok : {true, false}) {
        placePicture(start);
        // A change to the picture would fill the undo picture, so starting with an empty one shows
        // afterwards that nothing was written.
        placeUndoPicture(QImage());
        ui->onModal = [ok](QDialog& dialog) {
            auto& m = dynamic_cast<winMatrix&>(dialog);
            m.demo_pop()->setCurrentIndex(3);
            (ok ? m.btnOK() : m.btnCancel())->click();
            return dialog.result();
        };
        window->chooseMenuItem("ImageMatrixFilter");
        EXPECT_EQ(window->picture(), start) << ok;
        EXPECT_TRUE(window->undoPicture().isNull()) << ok;
        EXPECT_EQ(window->modalResult(), ok ? 1 : 0);
    }
    // Without a picture the command stops at a message and opens no dialog. The dialogs recorded
    // by the two rounds above are cleared first, or the check for none would fail.
    placePicture(QImage());
    ui->modalDialogs.clear();
    window->chooseMenuItem("ImageMatrixFilter");
    EXPECT_TRUE(ui->modalDialogs.isEmpty());
    EXPECT_EQ(ui->messages, QStringList{"No input image provided."});
}

// The canvas lies in the white frame: white shows around a smaller result and
// through its transparent pixels, not the window's colour.
TEST_F(MatrixDialogTest, ThePreviewShowsTheFramesWhiteAroundAndUnderThePicture) {
    // At 400 x 200 the picture is reduced to 200 x 100, which leaves the lower part of the canvas
    // uncovered: y 5 lies under the picture, y 150 below it.
    QImage clear(400, 200, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    winMatrix& m = openWith(clear);
    const QImage shown = m.grab(m.scr()->geometry()).toImage();
    for (const QPoint at : {QPoint(5, 5), QPoint(5, 150)})  // under the picture; below it
        EXPECT_EQ(shown.pixelColor(at), QColor(Qt::white)) << at.y();
}

TEST_F(MatrixDialogTest, ARunWithoutAResultSaysSoOnceAndOkThenHandsBackNoKernel) {
    winMatrix& m = openWith(QImage());  // nothing the filter could read
    // A kernel is put in beforehand, so finding none at the end shows that OK cleared it rather
    // than that nobody ever set it.
    stored<std::optional<MatrixFilter>>() = MatrixFilter{};
    m.btnRun()->click();
    EXPECT_EQ(ui->messages, QStringList{"Could not load the requested file"});
    EXPECT_TRUE(m.scr()->picture().isNull());
    // OK still closes with result 1; the missing kernel, not the result, says that there is
    // nothing to apply.
    m.btnOK()->click();
    EXPECT_EQ(window->modalResult(), 1);
    EXPECT_FALSE(stored<std::optional<MatrixFilter>>().has_value());
}

}  // namespace
