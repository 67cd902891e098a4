/*
 * Derives a button's colour names from three flags. The setters share update(), which emits the
 * one change signal only on a real change, so bindings are not evaluated again for nothing.
 */
#include "Style/ActionStyle.h"

void ActionStyle::update(bool& field, bool value) {
    if (field == value)
        return;
    field = value;
    emit changed();
}

void ActionStyle::setPrimary(bool primary) {
    update(m_primary, primary);
}

void ActionStyle::setEnabled(bool enabled) {
    update(m_enabled, enabled);
}

void ActionStyle::setPressed(bool pressed) {
    update(m_pressed, pressed);
}

QString ActionStyle::fill() const {
    if (!m_primary)
        return QStringLiteral("surface");
    // Disabled is tested before pressed, so a button disabled while held down loses its pressed
    // colour.
    if (!m_enabled)
        return QStringLiteral("selected");
    return m_pressed ? QStringLiteral("actionPrimaryPressed") : QStringLiteral("actionPrimary");
}

QString ActionStyle::label() const {
    if (!m_enabled)
        return QStringLiteral("muted");
    return m_primary ? QStringLiteral("actionPrimaryInk") : QStringLiteral("ink");
}
