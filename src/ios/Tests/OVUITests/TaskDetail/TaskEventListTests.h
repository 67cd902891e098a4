/*
 * Timeline tests against a loopback server, two of them driven by tables.
 */
#pragma once

#include <QObject>

class TaskEventListTests : public QObject {
    Q_OBJECT

private slots:
    void rowTexts_data();
    void rowTexts();
    void failedLine_data();
    void failedLine();
    void nothingRecordedShowsTheEmptyText();
};
