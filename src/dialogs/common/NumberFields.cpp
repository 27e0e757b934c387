/*
 * Filters two line edits from inside their own textChanged signal, so typing, pasting and setText
 * from code are all treated alike. Each change notes the caret, computes the filtered text and
 * writes it back only if it differs. That write re-enters the handler before the outer call
 * restores the caret.
 */
#include "dialogs/common/NumberFields.h"

#include <algorithm>

#include "app/ExceptionGuard.h"

namespace {

QString keepOnly(const QString& text, QStringView allowed) {
    QString kept;
    for (QChar c : text)
        if (allowed.contains(c)) kept += c;
    return kept;
}

// Sets the filtered text; the change this makes comes back once more, to
// find the text already filtered, and ends there.
void putBack(QLineEdit& field, const QString& text, int caret) {
    if (field.text() == text) return;
    field.setText(text);
    // setText leaves the caret at the end; clamping covers text that shrank: "12x" with caret 3
    // becomes "12", caret 2.
    field.setCursorPosition(std::clamp(caret, 0, int(text.size())));
}

}  // namespace

int_only::int_only(QWidget* parent) : QLineEdit(parent) {
    connect(this, &QLineEdit::textChanged, this,
            [this] { runGuarded([this] { Event_TextChanged(); }); });
}

QString int_only::filtered(const QString& text) {
    // One minus at most: the first character stays, every later "-" goes.
    QString oneMinus = text.left(1) + QString(text.mid(1)).remove(u'-');
    // Runs after the minus removal, so "x-5" gives "5", not "-5".
    return keepOnly(oneMinus, u"0123456789-");
}

void int_only::Event_TextChanged() {
    sel_pos = cursorPosition();
    // Passed by value: the nested change overwrites sel_pos during setText.
    putBack(*this, filtered(text()), sel_pos);
}

num_only::num_only(QWidget* parent) : QLineEdit(parent) {
    connect(this, &QLineEdit::textChanged, this,
            [this] { runGuarded([this] { Event_TextChanged(); }); });
}

QString num_only::filtered(const QString& text, int* caret) {
    QString t = text;
    t.replace(u',', u'.');
    int moved = 0;
    if (t.contains(u'.')) {
        const QStringList parts = t.split(u'.');
        QString whole = parts[0];
        if (whole.isEmpty()) {
            // ",5" with caret 2 becomes "0.5" with caret 3.
            whole = QStringLiteral("0");
            moved += 1;
        }
        QString fraction = parts[1];
        // "1..2" keeps its digits as "1.2".
        if (fraction.isEmpty() && parts.size() > 2) {
            fraction = parts[2];
            moved += int(fraction.size());
        }
        t = whole + u'.' + fraction;
    }
    if (caret) *caret += moved;
    return keepOnly(t, u"0123456789.");
}

void num_only::Event_TextChanged() {
    sel_pos = cursorPosition();
    int caret = sel_pos;
    putBack(*this, filtered(text(), &caret), caret);
}
