#pragma once

#include <QObject>

class ReadableErrorTests : public QObject {
    Q_OBJECT

private slots:
    void describesEachErrorByItsOwnText_data();
    void describesEachErrorByItsOwnText();
    void readsOneTypeOfError();
    void attemptKeepsTheFailureAndLeavesNoValue();
    void attemptKeepsTheValueOfASuccess();
};
