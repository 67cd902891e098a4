#include "Runs/ToolCopyButtonViewModel.h"

#include <QClipboard>
#include <QGuiApplication>

using namespace Qt::StringLiterals;

ToolCopyButtonViewModel::ToolCopyButtonViewModel(QObject* parent) : QObject(parent) {
    m_confirmation.setSingleShot(true);
    m_confirmation.setTimerType(Qt::PreciseTimer);
    m_confirmation.setInterval(kConfirmationMs);
    connect(&m_confirmation, &QTimer::timeout, this, [this] { setCopied(false); });
}

void ToolCopyButtonViewModel::setTitle(const QString& title) {
    if (m_title == title)
        return;
    m_title = title;
    emit changed();
}

void ToolCopyButtonViewModel::setText(const QString& text) {
    if (m_text == text)
        return;
    m_text = text;
    setCopied(false);
    emit changed();
}

QString ToolCopyButtonViewModel::label() const {
    return m_copied ? u"已复制"_s : m_title;
}

QString ToolCopyButtonViewModel::accessibilityValue() const {
    return m_copied ? u"已复制"_s : QString();
}

void ToolCopyButtonViewModel::copy() {
    QGuiApplication::clipboard()->setText(m_text);
    setCopied(true);
}

void ToolCopyButtonViewModel::setCopied(bool copied) {
    if (m_copied == copied)
        return;
    m_copied = copied;
    if (copied)
        m_confirmation.start();
    else
        m_confirmation.stop();
    emit changed();
}
