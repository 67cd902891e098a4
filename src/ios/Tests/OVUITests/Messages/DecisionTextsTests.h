#pragma once

#include <QObject>

class DecisionTextsTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void statusTexts_data();
    void statusTexts();
    void zudarPrompt_data();
    void zudarPrompt();
};
