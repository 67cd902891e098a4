#pragma once

#include <QObject>
#include <QPointer>
#include <QWindow>
#include <QtQml/qqmlregistration.h>

//! The view environment every screen reads: text size, motion, colour scheme and scene phase.
//! One per QML engine; the entry hands it the window whose phase it reports.
class Environment : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(TextSize textSize READ textSize WRITE setTextSize NOTIFY textSizeChanged)
    Q_PROPERTY(bool accessibilitySize READ accessibilitySize NOTIFY textSizeChanged)
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY reduceMotionChanged)
    Q_PROPERTY(
        ColorScheme colorScheme READ colorScheme WRITE setColorScheme NOTIFY colorSchemeChanged)
    Q_PROPERTY(ScenePhase scenePhase READ scenePhase NOTIFY scenePhaseChanged)
    Q_PROPERTY(QWindow* window READ window WRITE setWindow NOTIFY windowChanged)

public:
    //! The phone platform's Dynamic Type sizes, smallest first; the last five are the
    //! accessibility sizes.
    enum class TextSize {
        XSmall,
        Small,
        Medium,
        Large,
        XLarge,
        XXLarge,
        XXXLarge,
        Accessibility1,
        Accessibility2,
        Accessibility3,
        Accessibility4,
        Accessibility5,
    };
    Q_ENUM(TextSize)

    enum class ColorScheme { Light, Dark };
    Q_ENUM(ColorScheme)

    //! A desktop window knows no "inactive": it is on screen or it is not.
    enum class ScenePhase { Active, Background };
    Q_ENUM(ScenePhase)

    explicit Environment(QObject* parent = nullptr);

    static bool isAccessibility(TextSize size) { return size >= TextSize::Accessibility1; }

    TextSize textSize() const { return m_textSize; }
    void setTextSize(TextSize size);
    bool accessibilitySize() const { return isAccessibility(m_textSize); }

    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool reduce);

    ColorScheme colorScheme() const { return m_colorScheme; }
    void setColorScheme(ColorScheme scheme);

    ScenePhase scenePhase() const { return m_scenePhase; }

    QWindow* window() const { return m_window; }
    //! Active while this window is visible and not minimised; losing focus alone keeps it active.
    void setWindow(QWindow* window);

signals:
    void textSizeChanged();
    void reduceMotionChanged();
    void colorSchemeChanged();
    void scenePhaseChanged();
    void windowChanged();

private:
    void updateScenePhase();

    TextSize m_textSize = TextSize::Large;
    bool m_reduceMotion = false;
    ColorScheme m_colorScheme;
    ScenePhase m_scenePhase = ScenePhase::Background;
    QPointer<QWindow> m_window;
    QMetaObject::Connection m_visibility;
};
