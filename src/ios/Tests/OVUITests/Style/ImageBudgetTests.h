#pragma once

#include <QObject>

class ImageBudgetTests : public QObject {
    Q_OBJECT

private slots:
    void boundedSizes_data();
    void boundedSizes();
    void decodedWithinTheBudget_data();
    void decodedWithinTheBudget();
};
