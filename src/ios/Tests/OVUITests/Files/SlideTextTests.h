/*
 * Declares the Qt Test slots that check how slide text, lists, bullets and tables are converted.
 * Qt Test finds them through the meta-object and runs them in the order declared here, so that
 * order decides what has already run when the closing comparison starts. A slot whose name ends in
 * _data only fills a table of rows, and the slot of the same name without that ending then runs
 * once for each row.
 */
#pragma once

#include <QObject>

//! The page's text: paragraphs, list levels, bullets, runs, placeholders' and the presentation's
//! text styles, and tables with their styles.
class SlideTextTests : public QObject {
    Q_OBJECT

private slots:
    void tablesKeepTheirCellsText();
    void tablesKeepTheirColumnWidthsAndFills_data();
    void tablesKeepTheirColumnWidthsAndFills();
    void paragraphsTakeTheirListLevels_data();
    void paragraphsTakeTheirListLevels();
    void lineBreaksKeepTheirSize_data();
    void lineBreaksKeepTheirSize();
    void bulletsTakeTheirTextsLookUnlessTheyHaveTheirOwn_data();
    void bulletsTakeTheirTextsLookUnlessTheyHaveTheirOwn();
    void tableCellsInAPlaceholderTakeNoBullets();
    void runsKeepTheirTypefacesAndHighlight_data();
    void runsKeepTheirTypefacesAndHighlight();
    void tableCellsKeepTheirBordersAndMargins_data();
    void tableCellsKeepTheirBordersAndMargins();
    void tableRowsKeepTheirHeights();
    void tablesTakeTheStyleTheyName_data();
    void tablesTakeTheStyleTheyName();
    void shrunkTextKeepsItsScale_data();
    void shrunkTextKeepsItsScale();
    void numberingSchemes_data();
    void numberingSchemes();
    void symbolTypefacesBulletsAreUnicode_data();
    void symbolTypefacesBulletsAreUnicode();
    void aPlaceholderTakesItsLayoutsFrame();
    void placeholdersTakeTheirMastersTextSizes();
    void textTakesThePresentationsDefaultStyleLast_data();
    void textTakesThePresentationsDefaultStyleLast();
    // Last: it compares what the tests above converted.
    void pagesAreTheOnesRecorded();
};
