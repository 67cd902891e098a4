#pragma once

#include "Conversation/Approval.h"
#include "Messages/DecisionCardViewModel.h"

#include <QtQml/qqmlregistration.h>

#include <optional>

//! The tool-approval card under an agent's request: what is asked and how risky it is, the
//! details on request, and allow once or reject after a confirmation. The status comes from the
//! store; the card only hands the decision over under the card's own transaction ids.
class ApprovalActionsViewModel : public DecisionCardViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString messageID READ messageID WRITE setMessageID NOTIFY inputsChanged)

    Q_PROPERTY(bool found READ found NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    //! Colour token of the status: "waiting" while pending, "muted" otherwise.
    Q_PROPERTY(QString statusColor READ statusColor NOTIFY changed)
    Q_PROPERTY(QString prompt READ prompt NOTIFY changed)
    Q_PROPERTY(QString riskDetails READ riskDetails NOTIFY changed)
    Q_PROPERTY(QString severityText READ severityText NOTIFY changed)
    Q_PROPERTY(bool mayDecide READ mayDecide NOTIFY changed)
    Q_PROPERTY(bool actionsEnabled READ actionsEnabled NOTIFY changed)
    Q_PROPERTY(bool expanded READ expanded NOTIFY changed)
    Q_PROPERTY(QString detailsTitle READ detailsTitle NOTIFY changed)
    Q_PROPERTY(QString detailsSymbol READ detailsSymbol NOTIFY changed)
    Q_PROPERTY(QString senderLine READ senderLine NOTIFY changed)
    Q_PROPERTY(QString requestLine READ requestLine NOTIFY changed)
    Q_PROPERTY(QString contextLine READ contextLine NOTIFY changed)
    //! The expanded details' lines that are present: sender and runtime, request, context.
    Q_PROPERTY(QStringList detailLines READ detailLines NOTIFY changed)
    Q_PROPERTY(QString parameters READ parameters NOTIFY changed)
    Q_PROPERTY(bool confirming READ confirming NOTIFY changed)
    Q_PROPERTY(QString dialogTitle READ dialogTitle NOTIFY changed)
    Q_PROPERTY(QString dialogMessage READ dialogMessage NOTIFY changed)
    Q_PROPERTY(QString dialogAction READ dialogAction NOTIFY changed)
    Q_PROPERTY(bool dialogDestructive READ dialogDestructive NOTIFY changed)

public:
    explicit ApprovalActionsViewModel(QObject* parent = nullptr);

    QString messageID() const { return m_messageID; }
    void setMessageID(const QString& message);

    bool found() const { return m_approval.has_value(); }
    const std::optional<Approval>& approval() const { return m_approval; }
    QString title() const;
    QString statusText() const;
    QString statusColor() const {
        return waiting() ? QStringLiteral("waiting") : QStringLiteral("muted");
    }
    QString prompt() const { return m_prompt.value_or(QString()); }
    QString riskDetails() const;
    QString severityText() const;
    bool mayDecide() const;
    bool actionsEnabled() const;
    bool expanded() const;
    QString detailsTitle() const;
    QString detailsSymbol() const;
    QString senderLine() const;
    QString requestLine() const;
    QString contextLine() const;
    QStringList detailLines() const;
    QString parameters() const { return m_approval ? m_approval->parameters : QString(); }
    bool confirming() const { return choice().has_value(); }
    QString dialogTitle() const;
    QString dialogMessage() const;
    QString dialogAction() const;
    bool dialogDestructive() const { return choice() == false; }

    //! The ids every allow and every reject of this card go out under.
    QString transaction(bool approve);

    Q_INVOKABLE void toggleExpanded();
    //! A decision button: asks for confirmation.
    Q_INVOKABLE void choose(bool approve);
    //! The dialog's action: hands the decision to the store and closes the dialog at once.
    Q_INVOKABLE void confirm();
    //! The dialog closed any other way.
    Q_INVOKABLE void dismiss();

private:
    void update() override;
    CardStates::ApprovalState* state() const;
    //! The decision awaiting its confirmation.
    std::optional<bool> choice() const;
    void setChoice(std::optional<bool> choice);

    QString m_messageID;
    std::optional<Approval> m_approval;
    std::optional<QString> m_prompt;
};
