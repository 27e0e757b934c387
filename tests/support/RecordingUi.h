#pragma once

#include <QDialog>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <deque>
#include <functional>
#include <memory>

#include "app/UiServices.h"

// A UiServices fake: records what the program shows and answers from queues set
// by the test. Installed for the lifetime of a ScopedRecordingUi.
class RecordingUi : public UiServices {
public:
    // What was shown.
    QStringList messages;
    QStringList questions;
    QStringList openCaptions, openFilters;
    QStringList saveCaptions, saveSuggestions, saveFilters;
    QList<QUrl> openedUrls;
    QStringList modalDialogs;  // class names of the dialogs run modally

    // Answers. Empty queues answer "cancel"/"no".
    std::deque<QString> openAnswers;
    std::deque<QString> saveAnswers;
    std::deque<bool> yesNoAnswers;
    // Colours the chooser confirms; an empty queue cancels it.
    std::deque<QColor> colorAnswers;
    QList<QColor> colorStarts;  // the colour each chooser opened at
    QStringList colorTitles;
    // Drives a modal dialog instead of exec(): press its buttons or call its
    // handlers, then return the dialog's result. Without it the dialog is rejected.
    std::function<int(QDialog&)> onModal;

    QImage clipboard;
    QString clipboardText;

    void showMessage(const QString& text) override { messages << text; }
    bool askYesNo(const QString& text) override;
    QString chooseOpenFile(const QString& caption, const QString& filter) override;
    QString chooseSaveFile(const QString& caption, const QString& suggestedPath,
                           const QString& filter) override;
    QColor chooseColor(const QColor& initial, const QString& title) override;
    int runModal(QDialog& dialog) override;
    bool openUrl(const QUrl& url) override {
        openedUrls << url;
        return openUrlSucceeds;
    }
    bool openUrlSucceeds = true;  // false: as on a system without a browser
    QImage clipboardImage() override { return clipboard; }
    void setClipboardImage(const QImage& image) override { clipboard = image; }
    void setClipboardText(const QString& text) override { clipboardText = text; }
};

// Installs a fresh RecordingUi and puts the previous services back on destruction.
class ScopedRecordingUi {
public:
    ScopedRecordingUi();
    ~ScopedRecordingUi();
    RecordingUi& operator*() { return *fake_; }
    RecordingUi* operator->() { return fake_; }

private:
    RecordingUi* fake_;
    std::unique_ptr<UiServices> previous_;
};
