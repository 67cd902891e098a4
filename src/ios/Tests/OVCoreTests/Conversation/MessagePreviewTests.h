/*
 * Slots for the message preview tests, run by Qt Test in the order declared, with _data slots
 * filling their namesakes' tables.
 */
#pragma once

#include "Conversation/MessagePreview.h"

#include <QObject>

class MessagePreviewTests : public QObject {
    Q_OBJECT

private slots:
    void summaryLine_data();
    void summaryLine();
    void summaryLineCountsUserPerceivedCharacters();
    void excerpt_data();
    void excerpt();
    void listSummary_data();
    void listSummary();
    void markdownPlainText_data();
    void markdownPlainText();
};
