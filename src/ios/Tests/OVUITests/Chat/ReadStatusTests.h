/*
 * Declares the table-driven read-status tests; each _data slot supplies the rows for the slot
 * after it.
 */
#pragma once

#include <QObject>

class ReadStatusTests : public QObject {
    Q_OBJECT

private slots:
    void summaries_data();
    void summaries();
    void supplementSummary_data();
    void supplementSummary();
    void receiptDetail_data();
    void receiptDetail();
    void linesListEachMemberOnce_data();
    void linesListEachMemberOnce();
};
