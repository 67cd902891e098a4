#pragma once

#include <QObject>

class MentionsTests : public QObject {
    Q_OBJECT

private slots:
    void wholeWordRule_data();
    void wholeWordRule();
    void queryAtTheCaret_data();
    void queryAtTheCaret();
    void insertingAMember_data();
    void insertingAMember();
    void tokensAndCandidates();
    void addressingANewMessage_data();
    void addressingANewMessage();
    void editsCarryTheirMentionsAndFallback();
    void beginningAnEditKeepsMembersOnlyInMentions();
    void mentionedUsersSkipNonStrings();
};
