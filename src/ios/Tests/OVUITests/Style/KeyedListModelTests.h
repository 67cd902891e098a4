#pragma once

#include <QObject>

class KeyedListModelTests : public QObject {
    Q_OBJECT

private slots:
    void firstFill_data();
    void firstFill();
    void appliesByKey_data();
    void appliesByKey();
};
