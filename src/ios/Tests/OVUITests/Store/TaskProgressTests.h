#pragma once

#include <QObject>

class TaskProgressTests : public QObject {
    Q_OBJECT

private slots:
    void fromNodes_data();
    void fromNodes();
    void step_data();
    void step();
    void index_data();
    void index();
};
