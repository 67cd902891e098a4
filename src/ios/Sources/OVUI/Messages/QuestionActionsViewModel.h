#pragma once

#include "Conversation/QuestionRequest.h"
#include "Messages/AskedQuestion.h"
#include "Messages/DecisionCardViewModel.h"

#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

//! The question card under an agent's ask-user request: the questions with their options and a
//! free answer each, for a person who may answer; submitted after a confirmation. Every change
//! of the answer renews its transaction id, so an unchanged answer sent again keeps its id.
class QuestionActionsViewModel : public DecisionCardViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString eventID READ eventID WRITE setEventID NOTIFY inputsChanged)
    //! The run block that carries the request.
    Q_PROPERTY(int segment READ segment WRITE setSegment NOTIFY inputsChanged)

    Q_PROPERTY(bool found READ found NOTIFY changed)
    //! The whole card takes no input while its answer is being sent.
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString requestedOfText READ requestedOfText NOTIFY changed)
    Q_PROPERTY(bool canAnswer READ canAnswer NOTIFY changed)
    //! Changes only with the request, so the fields being typed into stay.
    Q_PROPERTY(QList<AskedQuestion> questions READ questions NOTIFY questionsChanged)
    //! Question id to the list of chosen option ids.
    Q_PROPERTY(QVariantMap selection READ selection NOTIFY changed)
    //! Question id to its free answer.
    Q_PROPERTY(QVariantMap custom READ customTexts NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    Q_PROPERTY(QString submitTitle READ submitTitle NOTIFY changed)
    Q_PROPERTY(bool submitEnabled READ submitEnabled NOTIFY changed)
    Q_PROPERTY(bool confirming READ confirming NOTIFY changed)
    Q_PROPERTY(QString dialogMessage READ dialogMessage NOTIFY changed)

public:
    explicit QuestionActionsViewModel(QObject* parent = nullptr);

    QString eventID() const { return m_eventID; }
    void setEventID(const QString& event);
    int segment() const { return m_segment; }
    void setSegment(int segment);

    bool found() const { return m_request.has_value(); }
    const std::optional<QuestionRequest>& request() const { return m_request; }
    bool busy() const;
    QString requestedOfText() const;
    bool canAnswer() const;
    QList<AskedQuestion> questions() const { return m_questions; }
    QVariantMap selection() const;
    QVariantMap customTexts() const;
    QString statusText() const;
    QString submitTitle() const;
    bool submitEnabled() const;
    bool confirming() const;
    QString dialogMessage() const;
    //! The id the current answer goes out under.
    QString transaction() const;

    //! An option row: deselects a chosen option, else adds it (several choices) or makes it the
    //! only one.
    Q_INVOKABLE void toggle(const QString& question, const QString& option);
    Q_INVOKABLE void setCustom(const QString& question, const QString& text);
    Q_INVOKABLE void submit();
    Q_INVOKABLE void confirm();
    Q_INVOKABLE void dismiss();

signals:
    void questionsChanged();

private:
    void update() override;
    CardStates::QuestionState* state() const;
    void setConfirming(bool confirming);
    std::optional<QuestionRequest::Response> response() const;
    //! The answer changed: a new transaction.
    void answerChanged();

    QString m_eventID;
    int m_segment = -1;
    std::optional<QuestionRequest> m_request;
    QList<AskedQuestion> m_questions;
};
