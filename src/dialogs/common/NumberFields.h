#pragma once

#include <QLineEdit>

// Two text fields that filter what is typed or pasted into them at every
// change of their text, putting the caret back where it stood.

// Digits with at most one minus sign, only in first place ("12-3" -> "123").
class int_only : public QLineEdit {
    Q_OBJECT
public:
    explicit int_only(QWidget* parent = nullptr);
    static QString filtered(const QString& text);

private:
    void Event_TextChanged();
    int sel_pos = 0;
};

// Digits with at most one point, never a sign: a comma counts as a point, a
// leading point gets a 0 before it, and whatever follows a second point is
// dropped once a digit stands between the two ("1.2.3" -> "1.2", "," -> "0.").
class num_only : public QLineEdit {
    Q_OBJECT
public:
    explicit num_only(QWidget* parent = nullptr);
    // `caret`, when given, moves with the text as the filter rebuilds it.
    static QString filtered(const QString& text, int* caret = nullptr);

private:
    void Event_TextChanged();
    int sel_pos = 0;
};
