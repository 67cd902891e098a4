#pragma once

#include <QObject>

class MessageHeaderTests : public QObject {
    Q_OBJECT

private slots:
    void status_data();
    void status();
    void quote_data();
    void quote();
    void spokenJoinsItsParts();
};
