/*
 * Declares the archive list tests; teamFilter() takes its rows from teamFilter_data().
 */
#pragma once

#include <QObject>

class ArchiveListViewModelTests : public QObject {
    Q_OBJECT

private slots:
    void teamFilter_data();
    void teamFilter();
    void labelsAndShortcuts();
    void placeholders();
    void deletionNotice();
};
