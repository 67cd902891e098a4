#pragma once

#include <QObject>

class ArtifactSelectionTests : public QObject {
    Q_OBJECT

private slots:
    void kindByExtension_data();
    void kindByExtension();
    void kindFromLabel_data();
    void kindFromLabel();
    void filterKeeps_data();
    void filterKeeps();
    void levels_data();
    void levels();
};
