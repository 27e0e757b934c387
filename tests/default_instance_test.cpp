/*
 * Checks that a window class has at most one registered default instance, which is built on the
 * first request, found while it lives and replaced after it closes. Probe windows count their
 * constructions and look themselves up while opening. Closing and destruction are separate steps
 * here: the tests look between them, then run Qt's deferred deletions by hand. The probes' state
 * is static, so the fixture resets it before and after each of its tests.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <stdexcept>

#include "app/DefaultInstance.h"
#include "app/winImageViewer.h"

namespace {

// Small windows that record what their default instance did to them.
template <class Base>
class Probe : public Base {
public:
    // Statics of a template belong to each instantiation, so the widget and dialog probes count
    // separately.
    static inline int built = 0;
    static inline bool shownByDesign = true;
    // What the window saw of its own default instance while it opened.
    static inline Probe* existingDuringOpening = nullptr;
    static inline Probe* getDuringOpening = nullptr;

    Probe() {
        ++built;
        this->setAttribute(Qt::WA_DeleteOnClose);
    }
    void Event_Opening() {
        existingDuringOpening = DefaultInstance<Probe>::existing();
        // Asking for the instance here works only if it was registered before opening; otherwise
        // each request would build another window and recurse.
        getDuringOpening = &DefaultInstance<Probe>::get();
    }
    bool designVisible() const { return shownByDesign; }

    static void reset() {
        // The window goes first, while the pointers cleared below may still refer to it.
        DefaultInstance<Probe>::destroy();
        built = 0;
        shownByDesign = true;
        existingDuringOpening = getDuringOpening = nullptr;
    }
};

using ProbeWindow = Probe<QWidget>;
using ProbeDialog = Probe<QDialog>;

void runDeferredDeletes() {
    // Deferred deletions normally wait for the event loop, which these tests do not run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class DefaultInstanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ProbeWindow::reset();
        ProbeDialog::reset();
    }
    void TearDown() override {
        ProbeWindow::reset();
        ProbeDialog::reset();
        runDeferredDeletes();
    }
};

// After `close` the window is found no more, the next request builds a fresh
// one, and the old window's late destruction does not unregister its successor.
template <class W>
void expectClosedWindowIsReplaced(const std::function<void(W&)>& close) {
    W& first = DefaultInstance<W>::get();
    QPointer<W> old(&first);
    close(first);
    EXPECT_EQ(DefaultInstance<W>::existing(), nullptr) << "found before Qt deleted it";

    W& second = DefaultInstance<W>::get();
    EXPECT_EQ(W::built, 2);
    // The old window is still allocated at this point, so the addresses must differ. After the
    // deferred deletes its memory could be reused and the comparison would prove nothing.
    EXPECT_NE(&second, old.data());

    runDeferredDeletes();
    EXPECT_TRUE(old.isNull()) << "a closed window is destroyed";
    // `first` is dangling from here on; only the QPointer may be asked about the old window.
    EXPECT_EQ(DefaultInstance<W>::existing(), &second);
    EXPECT_EQ(&DefaultInstance<W>::get(), &second);
}

}  // namespace

TEST_F(DefaultInstanceTest, SecondRequestReturnsTheLiveWindow) {
    ProbeWindow& a = DefaultInstance<ProbeWindow>::get();
    ProbeWindow& b = DefaultInstance<ProbeWindow>::get();
    EXPECT_EQ(&a, &b);
    EXPECT_EQ(ProbeWindow::built, 1);
    EXPECT_TRUE(a.isVisible());
}

TEST_F(DefaultInstanceTest, WindowIsFoundFromInsideItsOwnOpening) {
    ProbeWindow& w = DefaultInstance<ProbeWindow>::get();
    EXPECT_EQ(ProbeWindow::existingDuringOpening, &w);
    EXPECT_EQ(ProbeWindow::getDuringOpening, &w);
    EXPECT_EQ(ProbeWindow::built, 1);
}

TEST_F(DefaultInstanceTest, ClosedWindowIsReplacedByAFreshOne) {
    expectClosedWindowIsReplaced<ProbeWindow>([](ProbeWindow& w) { w.close(); });
}

TEST_F(DefaultInstanceTest, FinishedDialogIsReplacedByAFreshOne) {
    expectClosedWindowIsReplaced<ProbeDialog>([](ProbeDialog& d) { d.done(QDialog::Accepted); });
}

TEST_F(DefaultInstanceTest, RejectedDialogIsReplacedByAFreshOne) {
    expectClosedWindowIsReplaced<ProbeDialog>([](ProbeDialog& d) { d.reject(); });
}

TEST_F(DefaultInstanceTest, HiddenWindowStaysFoundAndDesignDecidesFirstShow) {
    ProbeWindow::shownByDesign = false;
    ProbeWindow& w = DefaultInstance<ProbeWindow>::get();
    EXPECT_FALSE(w.isVisible());
    w.show();
    w.hide();
    EXPECT_EQ(DefaultInstance<ProbeWindow>::existing(), &w);
    // Hiding is not closing: the same window is returned and nothing is rebuilt.
    EXPECT_EQ(&DefaultInstance<ProbeWindow>::get(), &w);
    EXPECT_EQ(ProbeWindow::built, 1);
}

TEST_F(DefaultInstanceTest, MainWindowIsItsClassesDefaultInstance) {
    // Removes any main window left by another test, so mainWindow() has to create and register one
    // itself.
    DefaultInstance<winImageViewer>::destroy();
    winImageViewer& w = mainWindow();
    EXPECT_EQ(&w, &DefaultInstance<winImageViewer>::get());
    EXPECT_EQ(&w, DefaultInstance<winImageViewer>::existing());
    DefaultInstance<winImageViewer>::destroy();
    EXPECT_EQ(DefaultInstance<winImageViewer>::existing(), nullptr);
}

namespace {
struct FailingOpeningWindow : QWidget {
    static inline int openings = 0;
    static inline bool fail = true;
    void Event_Opening() {
        ++openings;
        // The exception leaves after the window was constructed, so the half-opened window has to
        // be unregistered again.
        if (fail) throw std::runtime_error("no memory for the preview");
    }
};
}  // namespace

TEST(DefaultInstanceFailure, AWindowWhoseOpeningFailedIsNotReused) {
    EXPECT_THROW(DefaultInstance<FailingOpeningWindow>::get(), std::runtime_error);
    EXPECT_EQ(DefaultInstance<FailingOpeningWindow>::existing(), nullptr);
    FailingOpeningWindow::fail = false;
    DefaultInstance<FailingOpeningWindow>::get();
    EXPECT_EQ(FailingOpeningWindow::openings, 2);  // opened afresh
    // This test has no fixture to clean up after it, so it destroys its window itself.
    DefaultInstance<FailingOpeningWindow>::destroy();
}
