#pragma once

#include "Store/RunningTasks.h"
#include "Style/Environment.h"
#include "Voice/LanguageChoice.h"
#include "Voice/SignalGroup.h"
#include "Voice/SpeechInput.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

//! The composer's microphone button and its permission sheet: a tap records at once when
//! everything is in place, else opens the sheet; a long press chooses the language. The language
//! is kept in the user default "speech.language" and shared by every button.
class VoiceButtonViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(SpeechInput* voice READ voice WRITE setVoice NOTIFY voiceChanged)
    Q_PROPERTY(QString scope READ scope WRITE setScope NOTIFY voiceChanged)
    Q_PROPERTY(Environment::TextSize textSize MEMBER m_textSize WRITE setTextSize NOTIFY changed)
    Q_PROPERTY(Environment::ScenePhase scenePhase READ scenePhase WRITE setScenePhase NOTIFY
                   scenePhaseChanged)
    //! The raw value of the chosen language.
    Q_PROPERTY(QString language READ languageText NOTIFY changed)
    Q_PROPERTY(bool enabled READ enabled NOTIFY changed)
    Q_PROPERTY(QString accessibilityValue READ accessibilityValue NOTIFY changed)
    //! The long-press menu's rows; none while a dictation is under way.
    Q_PROPERTY(QList<LanguageChoice> menuLanguages READ menuLanguages NOTIFY changed)
    //! The sheet's picker: the three raw values and the chosen one's index.
    Q_PROPERTY(QStringList languageNames READ languageNames CONSTANT)
    Q_PROPERTY(int languageIndex READ languageIndex NOTIFY changed)
    Q_PROPERTY(bool sheetOpen READ sheetOpen NOTIFY changed)
    //! The sheet may not be swiped away while the permissions are asked for.
    Q_PROPERTY(bool sheetLocked READ sheetLocked NOTIFY changed)
    //! The sheet's height in points; 0 for half the window, -1 for the full sheet.
    Q_PROPERTY(double sheetHeight READ sheetHeight NOTIFY changed)
    Q_PROPERTY(QString failure READ failure NOTIFY changed)
    //! "requesting", "start", "unsupported" (the picker and the language's verdict alone) or
    //! "none": what the sheet shows below its header and failure.
    Q_PROPERTY(QString sheetContent READ sheetContent NOTIFY changed)
    Q_PROPERTY(QString notice READ notice NOTIFY changed)
    Q_PROPERTY(QString startLabel READ startLabel NOTIFY changed)

public:
    static constexpr auto languageKey = "speech.language";
    static constexpr double promptBase = 192;

    explicit VoiceButtonViewModel(QObject* parent = nullptr);

    SpeechInput* voice() const { return m_voice; }
    void setVoice(SpeechInput* voice);
    QString scope() const { return m_scope; }
    void setScope(const QString& scope);
    void setTextSize(Environment::TextSize size);
    Environment::ScenePhase scenePhase() const { return m_scene; }
    void setScenePhase(Environment::ScenePhase phase);

    //! The stored language; `chinese` when none or an unknown raw value is stored.
    static SpeechLanguage storedLanguage();
    QString languageText() const { return storedLanguage().rawValue(); }
    bool enabled() const;
    QString accessibilityValue() const;
    QList<LanguageChoice> menuLanguages() const;
    static QStringList languageNames();
    int languageIndex() const;
    bool sheetOpen() const { return m_voice && m_voice->presented(); }
    bool sheetLocked() const { return phase() == SpeechDraft::Phase::requesting; }
    double sheetHeight() const;
    QString failure() const { return m_voice ? m_voice->failure() : QString(); }
    QString sheetContent() const;
    QString notice() const;
    QString startLabel() const;
    double promptHeight() const;

    Q_INVOKABLE void tap();
    //! The long-press menu: only stores the language.
    Q_INVOKABLE void chooseLanguage(const QString& raw);
    //! The sheet's picker: a new choice is stored and prepared for at once.
    Q_INVOKABLE void pickLanguage(const QString& raw);
    Q_INVOKABLE void startFromSheet();
    Q_INVOKABLE void cancel();
    //! A swipe down closes the sheet, except while the permissions are asked for.
    Q_INVOKABLE void dismissSheet();
    //! The button left the screen: the dictation is abandoned.
    Q_INVOKABLE void disappear();

signals:
    void voiceChanged();
    void changed();
    void scenePhaseChanged();

private:
    SpeechDraft::Phase phase() const;
    bool permitted() const;
    //! No recogniser exists for the prepared language.
    bool unsupported() const;
    static bool store(const QString& raw);

    QPointer<SpeechInput> m_voice;
    QString m_scope;
    Environment::TextSize m_textSize = Environment::TextSize::Large;
    Environment::ScenePhase m_scene = Environment::ScenePhase::Active;
    bool m_sceneKnown = false;
    SignalGroup m_watching;
    //! Coroutines started here, kept until they finish.
    RunningTasks m_running;
};
