/*
 * Puts a text on the clipboard and switches the button's label to a confirmation that ends by
 * itself. Every change of the copied state goes through setCopied, which stops the earlier sleep
 * and, when turning on, starts confirm with a fresh stop token.
 */
#include "Runs/ToolCopyButtonViewModel.h"

#include <QClipboard>
#include <QGuiApplication>

using namespace Qt::StringLiterals;

ToolCopyButtonViewModel::ToolCopyButtonViewModel(QObject* parent) : QObject(parent) {}

ToolCopyButtonViewModel::~ToolCopyButtonViewModel() {
    // confirm() uses this object once its sleep is over, so the sleep must be stopped before the
    // object goes.
    m_confirmation.request_stop();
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
    // A repeated copy returns here, which leaves the running sleep untouched.
    if (m_copied == copied)
        return;
    m_copied = copied;
    m_confirmation.request_stop();
    if (copied) {
        // A stop request cannot be withdrawn, so each confirmation needs a new source.
        m_confirmation = std::stop_source();
        confirm(m_confirmation.get_token());
    }
    emit changed();
}

QCoro::Task<> ToolCopyButtonViewModel::confirm(std::stop_token stop) {
    // The clock may outlive this view model; it ends the sleep when stopped.
    const std::shared_ptr<Clock> clock = m_clock;
    if (co_await clock->sleep(std::chrono::milliseconds(kConfirmationMs), stop))
        setCopied(false);
}
