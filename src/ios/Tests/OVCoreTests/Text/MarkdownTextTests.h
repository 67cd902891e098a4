/*
 * Declares the Markdown tests; the slots ending in _data supply rows to their namesakes.
 */
#pragma once

#include <QObject>

class MarkdownTextTests : public QObject {
    Q_OBJECT

private slots:
    void plainText_data();
    void plainText();
    void aHostileSourceIsReadAsMarkdownOnlyWithinTheBound();
    void theReadEndsAtALineBreakOrAWholeCharacter_data();
    void theReadEndsAtALineBreakOrAWholeCharacter();
};
