/*
 * Puts the dialogs, the clipboard and URL opening behind one replaceable object. Callers reach it
 * through ui(), which reads the pointer held by current(); setUiServices swaps that pointer, so a
 * replacement takes effect from the next ui() call. The Qt implementation is built on first use,
 * whichever of the two is called first.
 */
#include "app/UiServices.h"

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>

namespace {

class DesktopUiServices : public UiServices {
public:
    void showMessage(const QString& text) override {
        QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(), text, QMessageBox::Ok,
                        QApplication::activeWindow());
        // The default, Qt::AutoText, would guess the format and could render text that looks like
        // HTML.
        box.setTextFormat(Qt::PlainText);
        box.exec();
    }

    bool askYesNo(const QString& text) override {
        QMessageBox box(QMessageBox::Question, QApplication::applicationName(), text,
                        QMessageBox::Yes | QMessageBox::No, QApplication::activeWindow());
        box.setTextFormat(Qt::PlainText);
        // Escape or closing the box gives false too, as Qt then takes the No button.
        return box.exec() == QMessageBox::Yes;
    }

    QString chooseOpenFile(const QString& caption, const QString& filter) override {
        return QFileDialog::getOpenFileName(QApplication::activeWindow(), caption, QString(),
                                            filter);
    }

    QString chooseSaveFile(const QString& caption, const QString& suggestedPath,
                           const QString& filter) override {
        return QFileDialog::getSaveFileName(QApplication::activeWindow(), caption, suggestedPath,
                                            filter);
    }

    QColor chooseColor(const QColor& initial, const QString& title) override {
        return QColorDialog::getColor(initial, QApplication::activeWindow(), title);
    }

    int runModal(QDialog& dialog) override { return dialog.exec(); }

    bool openUrl(const QUrl& url) override { return QDesktopServices::openUrl(url); }

    QImage clipboardImage() override { return QApplication::clipboard()->image(); }
    void setClipboardImage(const QImage& image) override {
        QApplication::clipboard()->setImage(image);
    }
    void setClipboardText(const QString& text) override {
        QApplication::clipboard()->setText(text);
    }
};

std::unique_ptr<UiServices>& current() {
    static std::unique_ptr<UiServices> services = makeDesktopUiServices();
    return services;
}

}  // namespace

UiServices& ui() {
    return *current();
}

std::unique_ptr<UiServices> setUiServices(std::unique_ptr<UiServices> services) {
    // After the swap the parameter holds the former services, and returning it hands them to the
    // caller. Dropping the result destroys them, so references taken earlier from ui() must not be
    // used after that. Passing null would leave ui() nothing to dereference.
    std::swap(current(), services);
    return services;
}

std::unique_ptr<UiServices> makeDesktopUiServices() {
    return std::make_unique<DesktopUiServices>();
}
