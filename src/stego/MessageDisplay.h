#pragma once

#include <QString>

class QPlainTextEdit;

// How a read message is shown in a text area and taken back from it, byte for
// byte. A text area lays out each paragraph whole, and one paragraph of a
// million characters takes it a minute; and it turns a carriage return, alone
// or before a line feed, into a plain line break. So the message is shown as:
//   - a line feed as a paragraph break;
//   - a carriage return as the visible sign U+21B5, a lone one followed by a
//     soft break so the line still ends there;
//   - a line longer than kLongestParagraph cut by soft breaks (an invisible
//     U+2060 before a paragraph break), so no paragraph is ever long.
// Taken back, the signs become carriage returns again, soft breaks nothing and
// every other break a line feed: the user's own edits count.
namespace stego {

constexpr int kLongestParagraph = 2000;

// The text the area shows for `message`, and the message back from that text
// (paragraph breaks as U+2029, as the area holds them).
QString displayText(const QString& message);
QString messageOf(const QString& shown);

// Shows `message` in `area`, replacing what it held.
void showMessage(QPlainTextEdit& area, const QString& message);
// The message `area` holds now, the user's edits included.
QString shownMessage(const QPlainTextEdit& area);

}  // namespace stego
