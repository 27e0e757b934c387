#pragma once

#include <QDialog>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <type_traits>

// One live instance per window class, found by class.
//
//   auto& about = DefaultInstance<winAbout>::get();
//
// get() returns the live window or builds a new one. The window is registered
// before its opening runs, so code called from inside the opening already finds
// it. A window that has been closed (close() or QDialog::done) is found no more,
// even before Qt has deleted it; windows that only hide stay found.
//
// A window class T needs a default constructor and may provide
//   void Event_Opening();      // run once, after registration
//   bool designVisible() const // shown right after opening when true
namespace default_instance_detail {

// Watches one window and tells its registry when it closes.
class CloseWatcher : public QObject {
    Q_OBJECT
public:
    CloseWatcher(QWidget* window, std::function<void()> onClosed);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> onClosed_;
};

template <class T, class = void>
struct HasOpening : std::false_type {};
template <class T>
struct HasOpening<T, std::void_t<decltype(std::declval<T&>().Event_Opening())>> : std::true_type {};

template <class T, class = void>
struct HasDesignVisible : std::false_type {};
template <class T>
struct HasDesignVisible<T, std::void_t<decltype(std::declval<const T&>().designVisible())>>
    : std::true_type {};

}  // namespace default_instance_detail

template <class T>
class DefaultInstance {
public:
    // The live window, or a new one built, registered, opened and (if its design
    // says so) shown.
    static T& get() {
        if (T* live = existing()) return *live;
        auto* window = new T();  // Qt owns top-level windows via WA_DeleteOnClose
        state().window = window;
        state().closed = false;
        // The notice may come from QObject's destructor, when the window is no
        // longer a T: only addresses are compared, never a T pointer to it.
        const QObject* address = window;
        new default_instance_detail::CloseWatcher(window, [address] {
            // A late notice from an older window must not mark its successor.
            if (state().window.data() == address) state().closed = true;
        });
        if constexpr (default_instance_detail::HasOpening<T>::value) {
            try {
                window->Event_Opening();
            } catch (...) {
                // A half-opened window must not be found and reused later.
                if (existing() == window) destroy();
                throw;
            }
        }
        if constexpr (default_instance_detail::HasDesignVisible<T>::value) {
            if (window->designVisible() && existing() == window) window->show();
        }
        return *window;
    }

    // The live window, or nullptr when there is none.
    static T* existing() {
        auto& s = state();
        if (s.window.isNull() || s.closed) return nullptr;
        return static_cast<T*>(s.window.data());  // alive and open, so a T
    }

    // Destroys the live window at once (tests start each case from a fresh one).
    static void destroy() {
        auto& s = state();
        if (!s.window.isNull()) delete s.window.data();
        s.window.clear();
        s.closed = false;
    }

private:
    struct State {
        QPointer<QObject> window;  // untyped: it is read while the window is destroyed
        bool closed = false;
    };
    static State& state() {
        static State s;
        return s;
    }
};
