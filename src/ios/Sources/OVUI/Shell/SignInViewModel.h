#pragma once

#include "Store/RunningTasks.h"
#include "Store/StoreSignals.h"

#include "Network/LocalServerTrust.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

class AppStore;

//! The one-shot answer a waiting sign-in awaits. It lives apart from the form, so the answer
//! "no" given while the form goes away still arrives (queued) after the form is gone.
class TrustDecision : public QObject {
    Q_OBJECT
signals:
    void answered(bool trust);
};

//! The sign-in form's state and decisions: the address, account and password texts, what the
//! form may do with them, the failure line of the last attempt and the root-certificate trust
//! prompt. A waiting sign-in is answered exactly once, "no" when the form goes away.
class SignInViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppStore* store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(QString workspace READ workspace WRITE setWorkspace NOTIFY fieldsChanged)
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY fieldsChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY fieldsChanged)
    Q_PROPERTY(QString scannedFingerprint READ scannedFingerprintText NOTIFY fieldsChanged)
    Q_PROPERTY(QString addressMessage READ addressMessage NOTIFY fieldsChanged)
    Q_PROPERTY(bool httpWarningVisible READ httpWarningVisible NOTIFY fieldsChanged)
    Q_PROPERTY(bool signInEnabled READ signInEnabled NOTIFY stateChanged)
    Q_PROPERTY(bool authenticating READ authenticating NOTIFY stateChanged)
    Q_PROPERTY(QString buttonText READ buttonText NOTIFY stateChanged)
    Q_PROPERTY(QString controllerIssue READ controllerIssue NOTIFY stateChanged)
    Q_PROPERTY(QString matrixIssue READ matrixIssue NOTIFY stateChanged)
    Q_PROPERTY(QString credentialsIssue READ credentialsIssue NOTIFY stateChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)
    Q_PROPERTY(bool trustPromptVisible READ trustPromptVisible NOTIFY trustPromptChanged)
    Q_PROPERTY(QString trustTitle READ trustTitle NOTIFY trustPromptChanged)
    Q_PROPERTY(QString trustMessage READ trustMessage NOTIFY trustPromptChanged)

public:
    static constexpr const char* kAddressKey = "controllerAddress";

    //! The address starts from the last successful sign-in's controller address.
    explicit SignInViewModel(QObject* parent = nullptr);
    ~SignInViewModel() override;

    AppStore* store() const { return m_store; }
    void setStore(AppStore* store);

    QString workspace() const { return m_workspace; }
    //! A different address drops the fingerprint of an earlier scan.
    void setWorkspace(const QString& text);
    QString username() const { return m_username; }
    void setUsername(const QString& text);
    QString password() const { return m_password; }
    void setPassword(const QString& text);
    const std::optional<QString>& scannedFingerprint() const { return m_fingerprint; }
    QString scannedFingerprintText() const { return m_fingerprint.value_or(QString()); }

    bool addressValid() const;
    QString addressMessage() const;
    bool httpWarningVisible() const;
    bool signInEnabled() const;
    bool authenticating() const;
    QString buttonText() const;
    QString controllerIssue() const;
    QString matrixIssue() const;
    QString credentialsIssue() const;
    //! The store's error; the one a press of the button ended in says so, since it can be the
    //! very text that stood there before (a keychain that cannot be reached at all).
    QString errorText() const;

    bool trustPromptVisible() const { return m_trustPrompt.has_value(); }
    QString trustTitle() const;
    QString trustMessage() const;
    static QString trustMessage(const LocalTrustPrompt& prompt,
                                const std::optional<QString>& scannedFingerprint);

    //! Starts the store's sign-in; the task is not bound to the form.
    Q_INVOKABLE void signIn();
    //! Answers the waiting sign-in, once; later calls only clear the prompt.
    Q_INVOKABLE void resolveTrust(bool trust);
    //! Takes a scanned QR text: the error text when it names no local address, else "".
    Q_INVOKABLE QString applyScan(const QString& text);

    //! Parks the sign-in until the prompt is answered.
    QCoro::Task<bool> confirmTrust(LocalTrustPrompt prompt);

signals:
    void storeChanged();
    void fieldsChanged();
    void stateChanged();
    void trustPromptChanged();

private:
    void edited();
    QString issue(int field) const;
    static QCoro::Task<> runSignIn(QPointer<SignInViewModel> form, QPointer<AppStore> store,
                                   QString address, QString username, QString password,
                                   std::optional<QString> fingerprint);

    QPointer<AppStore> m_store;
    QString m_workspace;
    QString m_username;
    QString m_password;
    std::optional<QString> m_fingerprint;
    //! The store's error as the last sign-in from this form left it.
    std::optional<QString> m_pressError;
    std::optional<LocalTrustPrompt> m_trustPrompt;
    QPointer<TrustDecision> m_trustDecision;
    StoreSignals m_storeSignals;
    //! Coroutines started here, kept until they finish.
    RunningTasks m_running;
};
