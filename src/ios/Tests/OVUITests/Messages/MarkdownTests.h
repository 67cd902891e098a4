#pragma once

#include <QObject>

class MarkdownTests : public QObject {
    Q_OBJECT

private slots:
    void blocks_data();
    void blocks();
    void longTextsKeepEveryBlock_data();
    void longTextsKeepEveryBlock();
    void wideTableStopsTakingShortRows();
    void inlineFormattingIsKept_data();
    void inlineFormattingIsKept();
    void columnWidths_data();
    void columnWidths();
    void markupEscapesEverySourceCharacter_data();
    void markupEscapesEverySourceCharacter();
    void spokenLabel_data();
    void spokenLabel();
    void mentionsBecomeLinksOutsideCode();
    void bareWebAddressesBecomeLinks_data();
    void bareWebAddressesBecomeLinks();
    void onlyWebAndMailLinksLeaveTheApp_data();
    void onlyWebAndMailLinksLeaveTheApp();
    void modelAnnouncesOnlyChangedBlocks();
    void longSourcesAreReadInPart_data();
    void longSourcesAreReadInPart();
    void theRestOfAHostileSourceIsShownNoLongerThanItsRead();
    void theRestIsDrawnAsPlainText();
    void longTextBlocksAreDrawnInPieces();
    void everyTextKindIsDrawnInPieces_data();
    void everyTextKindIsDrawnInPieces();
    void codeIsDrawnInPiecesAtLineEnds_data();
    void codeIsDrawnInPiecesAtLineEnds();
    void tablesAreDrawnInPiecesUnderTheirHeader();
    void whatIsDrawnOfALongSourceIsBounded_data();
    void whatIsDrawnOfALongSourceIsBounded();
    void longSourcesAreReadOffTheMainThread();
    void aLongSourceIsRenderedAgainOffTheMainThread();
    void mentionsAcrossStretches();
    void formattedJSON_data();
    void formattedJSON();
};
