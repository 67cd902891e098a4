#pragma once

#include <QObject>
#include <QTemporaryDir>

class SquadCatalogTests : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void readsTheIndex_data();
    void readsTheIndex();
    void checksManifests_data();
    void checksManifests();
    void buildsTemplates();
    void normalisesRepositories_data();
    void normalisesRepositories();
    void checksDeploymentInputs_data();
    void checksDeploymentInputs();
    void writesTheDevelopmentInstructions();
    void writesOtherInstructions();
    void loadsInIndexOrder();
    void dropsWhatMissesTheDeadline();
    void capsBodiesAndRefusesRedirects();
    void keepsToTheWholeBudget();

private:
    QTemporaryDir m_config;
};
