#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QUrl>
#include <memory>

class QDialog;
class QWidget;

// Everything that would stop a headless test or reach outside the program goes
// through this one seam: message boxes, file choosers, modal dialogs, opening a
// URL and the clipboard. The program installs the real implementation at start;
// tests install a recording fake (tests/support/RecordingUi.h).
class UiServices {
public:
    virtual ~UiServices() = default;

    // A modal message box with one OK button. The text is always shown as plain
    // text, never as rich text, since it may carry file names or library output.
    virtual void showMessage(const QString& text) = 0;

    // A Yes/No question; true for Yes.
    virtual bool askYesNo(const QString& text) = 0;

    // File choosers; an empty string means the user cancelled.
    // `filter` uses Qt's "Name (*.a *.b);;Other (*)" form.
    virtual QString chooseOpenFile(const QString& caption, const QString& filter) = 0;
    virtual QString chooseSaveFile(const QString& caption, const QString& suggestedPath,
                                   const QString& filter) = 0;

    // The system's colour chooser titled `title`, starting at `initial`; an
    // invalid colour when the user cancels.
    virtual QColor chooseColor(const QColor& initial, const QString& title) = 0;

    // Runs a dialog modally and returns QDialog::exec()'s result.
    virtual int runModal(QDialog& dialog) = 0;

    // Hands a URL (web page or local file) to its default handler.
    virtual bool openUrl(const QUrl& url) = 0;

    // The system clipboard.
    virtual QImage clipboardImage() = 0;
    virtual void setClipboardImage(const QImage& image) = 0;
    virtual void setClipboardText(const QString& text) = 0;
};

// The services in force. Never null once the program or a test has started.
UiServices& ui();

// Installs new services and returns the previous ones.
std::unique_ptr<UiServices> setUiServices(std::unique_ptr<UiServices> services);

// The real services: Qt message boxes, file dialogs, QDesktopServices, QClipboard.
std::unique_ptr<UiServices> makeDesktopUiServices();
