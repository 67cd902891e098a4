#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

//! The view state of the approval and question cards of one chat screen, by card identity (the
//! request's version), so a card that scrolls away and back keeps its choices and transaction
//! ids; a new version of a request starts afresh.
class CardStates : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A chat screen owns its card states.")

public:
    struct ApprovalState {
        bool expanded = false;
        //! Every "allow" of the card goes out under one id, every "reject" under the other.
        QString approveTransaction;
        QString rejectTransaction;
        //! The decision awaiting its confirmation: a card rebuilt meanwhile shows its dialog again.
        std::optional<bool> choice;
    };
    struct QuestionState {
        QHash<QString, QSet<QString>> selected;
        QHash<QString, QString> custom;
        //! Renewed on every change of the answer, and only then.
        QString transaction;
        //! Asked to confirm the answer: a card rebuilt meanwhile shows its dialog again.
        bool confirming = false;
    };

    using QObject::QObject;

    ApprovalState& approval(const QString& identity);
    //! Created with `initial` as its choices on first use.
    QuestionState& question(const QString& identity, const QHash<QString, QSet<QString>>& initial);

private:
    QHash<QString, ApprovalState> m_approvals;
    QHash<QString, QuestionState> m_questions;
};
