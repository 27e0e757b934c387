#include "stego/MessageDisplay.h"

#include <QMimeData>
#include <QTextCursor>
#include <QTextDocument>

namespace stego {

namespace {

// The return arrow: fonts have it more often than the control picture U+240D.
constexpr char16_t kCarriageReturnSign = 0x21B5;
constexpr char16_t kSoftBreakMark = 0x2060;  // WORD JOINER: zero width, unseen
constexpr char16_t kParagraphBreak = 0x2029;
constexpr char16_t kLineBreak = 0x2028;

// Where to cut a line that is still too long at `start`: after the last blank
// of its final tenth when there is one, so the cut looks like a wrap.
qsizetype cutAt(const QString& message, qsizetype start) {
    const qsizetype end = start + kLongestParagraph;
    for (qsizetype i = end - 1; i > end - kLongestParagraph / 10; --i)
        if (message[i] == u' ') return i + 1;
    return end;
}

}  // namespace

QString displayText(const QString& message) {
    QString shown;
    shown.reserve(message.size() + message.size() / kLongestParagraph * 2 + 16);
    const auto softBreak = [&shown] {
        shown += QChar(kSoftBreakMark);
        shown += QChar(kParagraphBreak);
    };
    qsizetype pos = 0;
    while (pos < message.size()) {
        qsizetype end = pos;
        while (end < message.size() && message[end] != u'\n' && message[end] != u'\r') ++end;
        for (; end - pos > kLongestParagraph; softBreak()) {
            const qsizetype cut = cutAt(message, pos);
            shown += QStringView(message).mid(pos, cut - pos);
            pos = cut;
        }
        shown += QStringView(message).mid(pos, end - pos);
        pos = end + 1;
        if (end == message.size()) break;
        if (message[end] == u'\n') {
            shown += QChar(kParagraphBreak);
        } else {  // a carriage return: shown, and ending the line unless a line feed does
            shown += QChar(kCarriageReturnSign);
            if (pos == message.size() || message[pos] != u'\n') softBreak();
        }
    }
    return shown;
}

QString messageOf(const QString& shown) {
    QString message;
    message.reserve(shown.size());
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const char16_t c = shown[i].unicode();
        if (c == kCarriageReturnSign) {
            message += u'\r';
        } else if (c == kSoftBreakMark) {
            if (i + 1 < shown.size() && shown[i + 1] == QChar(kParagraphBreak)) ++i;
        } else if (c == kParagraphBreak || c == kLineBreak) {
            message += u'\n';
        } else {
            message += shown[i];
        }
    }
    return message;
}

QMimeData* MessageView::createMimeDataFromSelection() const {
    if (!showsReadMessage_) return QPlainTextEdit::createMimeDataFromSelection();
    const QTextCursor selection = textCursor();
    QString shown = selection.selectedText();
    // A selection that begins between a soft break's two characters would
    // otherwise keep the break's second half as a line feed.
    const int start = selection.selectionStart();
    if (start > 0 && document()->characterAt(start - 1) == QChar(kSoftBreakMark) &&
        shown.startsWith(QChar(kParagraphBreak)))
        shown.remove(0, 1);
    auto* data = new QMimeData;
    data->setText(messageOf(shown));
    return data;
}

void MessageView::insertFromMimeData(const QMimeData* source) {
    if (!showsReadMessage_ || !source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    QTextCursor cursor = textCursor();
    cursor.insertText(displayText(source->text()));
    setTextCursor(cursor);
    ensureCursorVisible();
}

void showMessage(MessageView& area, const QString& message) {
    area.showsReadMessage_ = true;
    area.setPlainText(displayText(message));
}

QString shownMessage(const QPlainTextEdit& area) {
    return messageOf(area.document()->toRawText());
}

}  // namespace stego
