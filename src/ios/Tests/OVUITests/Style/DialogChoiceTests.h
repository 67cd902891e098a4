#pragma once

#include <QObject>

class DialogChoiceTests : public QObject {
    Q_OBJECT

private slots:
    void cancelIndexIsTheFirstCancelAction_data();
    void cancelIndexIsTheFirstCancelAction();
    void answers_data();
    void answers();
};
