/*
 * Sets up a text widget as a bounded plain-text log and appends lines to it in batches.
 */
#include "configclient/windows/log/LogText.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

namespace dolvane::windows::log {

void setUpLogText(QTextEdit& text)
{
    text.setReadOnly(true);
    text.setAcceptRichText(false);
    text.document()->setMaximumBlockCount(MaxLogLines);
}

void appendLogLines(QTextEdit& text, const QStringList& lines)
{
    if (lines.isEmpty()) {
        return;
    }
    QScrollBar* bar = text.verticalScrollBar();
    // Read before inserting, because new lines raise the maximum and the old position would no
    // longer equal it.
    const bool atEnd = bar->value() == bar->maximum();
    QTextDocument* document = text.document();
    QTextCursor cursor(document);
    cursor.movePosition(QTextCursor::End);
    // Groups the insertions into one edit, so the layout is updated once per batch.
    cursor.beginEditBlock();
    // An empty document already has one block, which the first line fills; two lines then give two
    // blocks, without a blank one on top.
    bool empty = document->isEmpty();
    for (const QString& line : lines) {
        if (!empty) {
            cursor.insertBlock();
        }
        cursor.insertText(line);
        empty = false;
    }
    cursor.endEditBlock();
    if (atEnd) {
        bar->setValue(bar->maximum());
    }
}

} // namespace dolvane::windows::log
