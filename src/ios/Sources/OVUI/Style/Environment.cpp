#include "Style/Environment.h"

#include <QGuiApplication>
#include <QPalette>

namespace {

//! Qt 6.4 reports no system colour scheme; a dark window palette is the platform's sign of one.
Environment::ColorScheme systemScheme() {
    if (!qGuiApp)
        return Environment::ColorScheme::Light;
    const auto window = QGuiApplication::palette().color(QPalette::Window);
    return window.lightness() < 128 ? Environment::ColorScheme::Dark
                                    : Environment::ColorScheme::Light;
}

} // namespace

Environment::Environment(QObject* parent) : QObject(parent), m_colorScheme(systemScheme()) {}

void Environment::setTextSize(TextSize size) {
    if (size == m_textSize)
        return;
    m_textSize = size;
    emit textSizeChanged();
}

void Environment::setReduceMotion(bool reduce) {
    if (reduce == m_reduceMotion)
        return;
    m_reduceMotion = reduce;
    emit reduceMotionChanged();
}

void Environment::setColorScheme(ColorScheme scheme) {
    if (scheme == m_colorScheme)
        return;
    m_colorScheme = scheme;
    emit colorSchemeChanged();
}

void Environment::setWindow(QWindow* window) {
    if (window == m_window)
        return;
    disconnect(m_visibility);
    m_window = window;
    if (window)
        m_visibility =
            connect(window, &QWindow::visibilityChanged, this, &Environment::updateScenePhase);
    updateScenePhase();
    emit windowChanged();
}

void Environment::updateScenePhase() {
    const bool onScreen = m_window && m_window->isVisible() &&
                          m_window->visibility() != QWindow::Minimized &&
                          m_window->visibility() != QWindow::Hidden;
    const auto phase = onScreen ? ScenePhase::Active : ScenePhase::Background;
    if (phase == m_scenePhase)
        return;
    m_scenePhase = phase;
    emit scenePhaseChanged();
}
