/*
 * Declares tests of the API client's requests, replies, limits, cancellation and progress as
 * private slots, which Qt Test finds through the meta-object and runs one after another.
 */
#pragma once

#include <QObject>

class APIClientTests : public QObject {
    Q_OBJECT

private slots:
    void sendsTheExactRequest();
    void noStoreModeAsksForNoCaching();
    void storesNoCookies();
    /* Qt Test calls a slot ending in _data before its namesake and repeats the namesake once per
       row, so both names must change together or the test loses its rows. */
    void mapsRefusedReplies_data();
    void mapsRefusedReplies();
    void requestTurnsRateLimitsIntoHTTP429();
    void doesNotFollowRedirects();
    void noStoreModeCapsTheBody_data();
    void noStoreModeCapsTheBody();
    void undecodableSuccessFailsWithTheDecoderError();
    void timesOutASilentServer();
    void cancellationAbortsTheReply();
    void stoppingAfterTheClientWentIsHarmless();
    void refusedConnectionIsATransportError();
    void rateLimitWait_data();
    void rateLimitWait();
    void errorTexts_data();
    void errorTexts();
    void uploadPercentages_data();
    void uploadPercentages();
    void reportsUploadProgress();
    void streamsTheBodyIntoASink();
    void cutShortRepliesAreTransportFailures_data();
    void cutShortRepliesAreTransportFailures();
    void repliesWithoutALengthMustEndTheirDocument_data();
    void repliesWithoutALengthMustEndTheirDocument();
    void repliesStopAtTheirCap_data();
    void repliesStopAtTheirCap();
    void largeCapComesFromTheSetting();
    void transportTextsAreOurOwn_data();
    void transportTextsAreOurOwn();
};
