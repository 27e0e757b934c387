/*
 * Each prompt is logged before its answer is taken, so a test can check what was asked even when
 * it queued no answer. Answers leave their queue oldest first. The scoped class swaps the fake in
 * and later swaps the earlier services back.
 */
#include "support/RecordingUi.h"

namespace {
template <class T>
T takeFront(std::deque<T>& queue, T fallback) {
    if (queue.empty()) return fallback;
    T value = queue.front();
    queue.pop_front();
    return value;
}
}  // namespace

bool RecordingUi::askYesNo(const QString& text) {
    questions << text;
    return takeFront(yesNoAnswers, false);
}

QString RecordingUi::chooseOpenFile(const QString& caption, const QString& filter) {
    openCaptions << caption;
    openFilters << filter;
    return takeFront(openAnswers, QString());
}

QString RecordingUi::chooseSaveFile(const QString& caption, const QString& suggestedPath,
                                    const QString& filter) {
    saveCaptions << caption;
    saveSuggestions << suggestedPath;
    saveFilters << filter;
    return takeFront(saveAnswers, QString());
}

QColor RecordingUi::chooseColor(const QColor& initial, const QString& title) {
    colorStarts << initial;
    colorTitles << title;
    return takeFront(colorAnswers, QColor());
}

int RecordingUi::runModal(QDialog& dialog) {
    modalDialogs << QString::fromLatin1(dialog.metaObject()->className());
    if (onModal) return onModal(dialog);
    dialog.reject();
    return QDialog::Rejected;
}

ScopedRecordingUi::ScopedRecordingUi() {
    auto fake = std::make_unique<RecordingUi>();
    // Taken before the move below empties the local pointer. fake_ owns nothing, so what it points
    // to must not be used after the destructor has put previous_ back.
    fake_ = fake.get();
    previous_ = setUiServices(std::move(fake));
}

ScopedRecordingUi::~ScopedRecordingUi() {
    setUiServices(std::move(previous_));
}
