/*
 * Qt Test runs these slots in declaration order; a _data slot must keep its namesake's name plus
 * the suffix.
 */
#pragma once

#include <QObject>

class TeamTests : public QObject {
    Q_OBJECT

private slots:
    void decodesTheTeamList();
    void refusesATeamWithoutName();
    void includesHumans_data();
    void includesHumans();
    void collaborationKey();
    void decodesTheTaskIndex();
    void taskIndexIsStrict_data();
    void taskIndexIsStrict();
    void wholeValueMatches_data();
    void wholeValueMatches();
};
