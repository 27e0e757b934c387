#include "dialogs/matrix/winMatrix.h"

#include <QApplication>
#include <QPushButton>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "app/ExceptionGuard.h"
#include "app/UiServices.h"

using imaging::operations::MatrixFilter;

namespace {

struct Example {
    const char* name;
    std::array<const char*, 25> cells;  // nullptr: an empty cell
    const char* displacement;           // nullptr: "0"
    const char* scale;                  // nullptr: "1"
};

const Example kExamples[] = {
    {"Sharpen",
     {nullptr, nullptr, nullptr, nullptr, nullptr,  //
      nullptr, nullptr, "-1",    nullptr, nullptr,  //
      nullptr, "-1",    "5",     "-1",    nullptr,  //
      nullptr, nullptr, "-1",    nullptr, nullptr,  //
      nullptr, nullptr, nullptr, nullptr, nullptr},
     nullptr,
     nullptr},
    {"Contour",
     {"-1", "-2", "-3", "-2", "-1",  //
      "-2", "2",  "5",  "2",  "-1",  //
      "-3", "5",  "5",  "5",  "-3",  //
      "-2", "2",  "5",  "2",  "-2",  //
      "-1", "-2", "-3", "-2", "-1"},
     nullptr,
     nullptr},
    {"Smooth",
     {nullptr, nullptr, nullptr, nullptr, nullptr,  //
      nullptr, "1",     "2",     "1",     nullptr,  //
      nullptr, "2",     "0",     "2",     nullptr,  //
      nullptr, "1",     "2",     "1",     nullptr,  //
      nullptr, nullptr, nullptr, nullptr, nullptr},
     nullptr,
     "0.084"},
    {"Relief",
     {nullptr, nullptr, nullptr, nullptr, nullptr,  //
      nullptr, "-5",    nullptr, "1",     nullptr,  //
      nullptr, "-3",    "1",     "3",     nullptr,  //
      nullptr, "-1",    nullptr, "5",     nullptr,  //
      nullptr, nullptr, nullptr, nullptr, nullptr},
     "900",
     "0.1"},
};

// The number a field's text starts with (a sign, digits, a point and digits);
// 0 when it spells none; beyond a double's range, the largest double.
double valueOf(const QString& text) {
    const QByteArray t = text.toLatin1();
    const char* begin = t.constData();
    const char* end = begin + t.size();
    const bool negative = begin != end && *begin == '-';
    if (begin != end && (*begin == '-' || *begin == '+')) ++begin;
    const char* stop = begin;
    while (stop != end && ((*stop >= '0' && *stop <= '9') || *stop == '.')) ++stop;
    double value = 0;
    const auto [rest, error] = std::from_chars(begin, stop, value, std::chars_format::fixed);
    if (error == std::errc::result_out_of_range) {
        // Too large when a digit other than 0 leads the point; else too small.
        const char* point = std::find(begin, stop, '.');
        const bool large = std::any_of(begin, point, [](char c) { return c >= '1' && c <= '9'; });
        value = large ? std::numeric_limits<double>::max() : 0;
    } else if (error != std::errc())
        value = 0;
    return negative ? -value : value;
}

// A value truncated toward zero to a whole number, held to 64 bits.
int64_t wholeOf(double value) {
    const double t = std::trunc(value);
    if (t >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
    if (t <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
    return int64_t(t);
}

QFont boldened(QFont font) {
    font.setBold(true);
    return font;
}

}  // namespace

const PreviewDialogDesign<MatrixFilter>& winMatrix::design() {
    static const PreviewDialogDesign<MatrixFilter> design = [] {
        PreviewDialogDesign<MatrixFilter> d;
        d.titleSuffix = QStringLiteral(" - Matrix Filter");
        d.size = {430, 249};
        // One canvas: the picture until the first Run, then the last result.
        d.before = {5, 5, 200, 200};
        d.after = {5, 5, 200, 200};
        d.cancelPlace = {294, 215, 60, 29};
        d.okPlace = {366, 214, 60, 29};
        return d;
    }();
    return design;
}

const QStringList& winMatrix::exampleNames() {
    static const QStringList names = [] {
        QStringList n;
        for (const Example& e : kExamples) n << QString::fromLatin1(e.name);
        return n;
    }();
    return names;
}

winMatrix::winMatrix() : ParameterDialog(design()) {
    Canvas1()->hide();
    Rectangle1_ = new QFrame(this);
    Rectangle1_->setObjectName(QStringLiteral("Rectangle1"));
    Rectangle1_->setGeometry(4, 4, 202, 202);
    Rectangle1_->setStyleSheet(
        QStringLiteral("QFrame { background-color: white; border: 1px solid black; }"));
    Rectangle1_->lower();  // under the preview canvas
    // The frame's white around a smaller result and under translucent pixels.
    scr()->setBackground(Qt::white);

    for (int i = 0; i < 25; ++i) {
        const int row = i / 5, column = i % 5;
        auto* cell = new int_only(this);
        cell->setObjectName(QStringLiteral("param%1").arg(i));
        // The lower three rows stand one pixel further right.
        cell->setGeometry((row < 2 ? 210 : 211) + 44 * column, 4 + 26 * row, 40, 22);
        cells_[size_t(i)] = cell;
    }
    auto label = [this](const char* name, const char* text, QRect place) {
        auto* l = new QLabel(QString::fromLatin1(text), this);
        l->setObjectName(QString::fromLatin1(name));
        l->setFont(boldened(l->font()));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setGeometry(place);
        // The system's bold font may be wider than the design's: a size smaller.
        QFont f = l->font();
        while (l->sizeHint().width() > place.width() && f.pointSizeF() > 6) {
            f.setPointSizeF(f.pointSizeF() - 0.5);
            l->setFont(f);
        }
        return l;
    };
    lblDisplacement_ = label("lblDisplacement", "Displacement:", {210, 135, 82, 20});
    lblScale_ = label("lblScale", "Scale:", {210, 161, 84, 20});
    ver_ = new int_only(this);
    ver_->setObjectName(QStringLiteral("ver"));
    ver_->setGeometry(299, 134, 40, 22);
    ska_ = new num_only(this);
    ska_->setObjectName(QStringLiteral("ska"));
    ska_->setGeometry(299, 160, 40, 22);
    lblExamples_ = label("lblExamples", "Examples:", {210, 185, 84, 20});
    demo_pop_ = new QComboBox(this);
    demo_pop_->setObjectName(QStringLiteral("demo_pop"));
    demo_pop_->setGeometry(299, 186, 126, 19);
    demo_pop_->addItems(exampleNames());
    btnRun_ = createButton(QStringLiteral("Run"), QColor(255, 255, 128), {146, 215, 60, 29});
    btnRun_->setObjectName(QStringLiteral("btnRun"));
    for (QPushButton* button : {btnOK(), btnCancel(), btnRun_})
        button->setFocusPolicy(Qt::ClickFocus);

    // The design's kernel is Sharpen's, with the scale written "1.0".
    set_pmx(0);
    ska_->setText(QStringLiteral("1.0"));
    // Bound after the design's selection, which therefore applies no example.
    connect(demo_pop_, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int row) { runGuarded([&] { set_pmx(row); }); });
    connect(btnRun_, &QPushButton::clicked, this,
            [this] { runGuarded([this] { btnRun_Pressed(); }); });
}

void winMatrix::set_pmx(int index) {
    for (int_only* cell : cells_) cell->clear();
    ver_->setText(QStringLiteral("0"));
    ska_->setText(QStringLiteral("1"));
    if (index < 0 || index >= int(std::size(kExamples))) return;
    const Example& e = kExamples[index];
    for (size_t i = 0; i < 25; ++i)
        if (e.cells[i]) cells_[i]->setText(QString::fromLatin1(e.cells[i]));
    if (e.displacement) ver_->setText(QString::fromLatin1(e.displacement));
    if (e.scale) ska_->setText(QString::fromLatin1(e.scale));
    // The preview keeps showing the last result until the next Run.
}

winMatrix::Params winMatrix::init_pmx() const {
    Params kernel;
    for (size_t i = 0; i < 25; ++i) {
        const QString text = cells_[i]->text().trimmed();
        kernel.Matrix[i] = text.isEmpty() ? Params::kNoWeight : wholeOf(valueOf(text));
    }
    kernel.ScaleFactor = valueOf(ska_->text());
    kernel.Displacement = wholeOf(valueOf(ver_->text()));
    return kernel;
}

void winMatrix::btnRun_Pressed() {
    const Params kernel = init_pmx();
    if (m_Picture.isNull()) {  // nothing to filter: no result
        previewFailed(nullptr);
        return;
    }
    runningKernel_ = kernel;
    // The whole picture, off the user-interface thread; a Run pressed again
    // before this one's result arrives takes its place.
    scheduleWholePicturePreview([kernel](const QImage& whole) { return apply(whole, kernel); });
}

void winMatrix::Modify() {
    // At the opening: the picture itself until the first Run.
    if (!lastRun_ && !failed_) showPreview(m_Picture);
}

void winMatrix::previewArrived(const QImage& preview) {
    lastRun_ = runningKernel_;
    failed_ = false;
    showPreview(preview);
}

void winMatrix::previewFailed(std::exception_ptr) {
    lastRun_.reset();
    failed_ = true;
    showPreview(QImage());
    QApplication::beep();
    ui().showMessage(QStringLiteral("Could not load the requested file"));
}

void winMatrix::writeParameters() {
    waitForPreview();  // a Run still on its way is the last Run
    parameterStore().get<std::optional<Params>>() = lastRun_;
}
