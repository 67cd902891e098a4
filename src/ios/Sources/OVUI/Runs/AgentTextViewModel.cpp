#include "Runs/AgentTextViewModel.h"

#include "Store/AppStore.h"
#include "Tasks/TaskRecord.h"
#include "Text/Graphemes.h"

AgentTextViewModel::AgentTextViewModel(QObject* parent) : QObject(parent) {
    m_reveal.setInterval(kTickMs);
    m_reveal.setTimerType(Qt::PreciseTimer);
    connect(&m_reveal, &QTimer::timeout, this, &AgentTextViewModel::advance);
}

void AgentTextViewModel::setStore(AppStore* store) {
    if (m_store == store)
        return;
    m_store = store;
    m_storeSignals.watch(store, {&AppStore::tasksChanged}, this, [this] {
        resolveLink();
        emit changed();
    });
    emit inputsChanged();
    update();
}

void AgentTextViewModel::setText(const QString& text) {
    if (m_text == text)
        return;
    m_text = text;
    emit inputsChanged();
    update();
}

void AgentTextViewModel::setStreaming(bool streaming) {
    if (m_streaming == streaming)
        return;
    m_streaming = streaming;
    emit inputsChanged();
    update();
}

void AgentTextViewModel::setProgressive(bool progressive) {
    if (m_progressive == progressive)
        return;
    m_progressive = progressive;
    emit inputsChanged();
    update();
}

void AgentTextViewModel::setReduceMotion(bool reduce) {
    if (m_reduceMotion == reduce)
        return;
    m_reduceMotion = reduce;
    emit inputsChanged();
    update();
}

void AgentTextViewModel::setState(RunViewState* state) {
    if (m_state == state)
        return;
    m_state = state;
    emit inputsChanged();
    update();
}

void AgentTextViewModel::setKey(const QString& key) {
    if (m_key == key)
        return;
    m_key = key;
    emit inputsChanged();
    update();
}

qsizetype AgentTextViewModel::chunk(qsizetype characters) {
    return std::max<qsizetype>(1, (characters + kTicks - 1) / kTicks);
}

std::optional<QString> AgentTextViewModel::kept() const {
    return m_state && !m_key.isEmpty() ? m_state->revealed(m_key) : m_ownReveal;
}

void AgentTextViewModel::keep(const QString& shown) {
    if (m_state && !m_key.isEmpty())
        m_state->setRevealed(m_key, shown);
    else
        m_ownReveal = shown;
}

void AgentTextViewModel::resolveLink() {
    m_taskID.clear();
    const auto link = TaskLink::read(m_text);
    if (!link || !m_store)
        return;
    if (const auto task = link->resolve(m_store->tasks()))
        m_taskID = task->id;
}

void AgentTextViewModel::update() {
    m_reveal.stop();
    const auto link = TaskLink::read(m_text);
    m_taskLink = link.has_value();
    resolveLink();
    if (link) {
        m_shown = link->text;
    } else if (m_reduceMotion || (!m_streaming && !m_progressive) || m_text.isEmpty()) {
        // An empty text has nothing to reveal, and keeping it would make the text that follows
        // start from nothing.
        m_shown = m_text;
    } else {
        m_chunk = chunk(graphemeCount(m_text));
        const auto before = kept();
        if (!before)
            m_shown = m_streaming ? m_text : graphemePrefix(m_text, m_chunk);
        else
            m_shown = m_text.startsWith(*before) ? *before : m_text;
        keep(m_shown);
        m_remaining = m_text.mid(m_shown.size());
        if (!m_remaining.isEmpty())
            m_reveal.start();
    }
    emit changed();
}

void AgentTextViewModel::advance() {
    if (m_remaining.isEmpty()) {
        m_reveal.stop();
        return;
    }
    const QString next = graphemePrefix(m_remaining, m_chunk);
    m_remaining.remove(0, next.size());
    m_shown += next;
    keep(m_shown);
    if (m_remaining.isEmpty())
        m_reveal.stop();
    emit changed();
}
