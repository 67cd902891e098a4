#pragma once

#include <QObject>

class ChatWebPreviewTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void qualifyingLinks_data();
    void qualifyingLinks();
    void doiPattern_data();
    void doiPattern();
    void paperReplies_data();
    void paperReplies();
    void paperCardFromTheWorksEndpoint_data();
    void paperCardFromTheWorksEndpoint();
    void pageFailuresAndNavigation();
};
