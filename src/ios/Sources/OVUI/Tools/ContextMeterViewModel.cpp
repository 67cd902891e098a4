/*
 * Connects the store and a room to the context control and turns its state into the values a view
 * shows. Store signals and input changes all lead to update(), which decides which agents qualify
 * and builds a new control when the session, room or agent set differs. Otherwise it passes on the
 * scene phase and changed runs. User actions go to the control, whose callback emits changed so
 * that the derived values are read again. Without a control these values are empty or neutral and
 * the actions do nothing.
 */
#include "Tools/ContextMeterViewModel.h"
#include "Conversation/Execution.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

//! A free coroutine: the fetch lambda's captures would not outlive a suspension.
QCoro::Task<ChatContextUsage> fetchUsage(APIClient* api, AccountSession session, QString room,
                                         QString agent, std::optional<ContextAction> action,
                                         std::stop_token stop) {
    // The arguments live in the coroutine's frame, but api is a plain pointer, so its owner has to
    // outlive the request.
    co_return co_await api->chatContext(std::move(session), std::move(room), std::move(agent),
                                        action, std::move(stop));
}

} // namespace

ContextMeterViewModel::ContextMeterViewModel(QObject* parent) : QObject(parent) {}

ContextMeterViewModel::~ContextMeterViewModel() = default;

QStringList ContextMeterViewModel::meterAgents(const QSet<QString>& agents, const ChatRoom& room,
                                               const QString& user) {
    QStringList ids;
    for (const QString& agent : agents)
        if (agent != user && room.members.contains(agent))
            ids.append(agent);
    // A set has no fixed order. Sorting keeps the identity built from these ids stable, so the
    // same agents do not cause a new control.
    std::sort(ids.begin(), ids.end());
    // An empty list means no meter at all: no other agent in the room, an encrypted room, or a
    // user who is not among its members.
    if (ids.isEmpty() || room.encrypted || room.members.isEmpty() || !room.members.contains(user))
        return {};
    return ids;
}

std::optional<QColor>
ContextMeterViewModel::bandColor(const std::optional<ChatContextUsage>& usage) {
    // No usage and a usage without a band both give no colour, which rows() reports as not tinted.
    const std::optional<ContextBand> band = usage ? usage->band() : std::nullopt;
    if (!band)
        return std::nullopt;
    switch (*band) {
    case ContextBand::Green:
        return QColor::fromRgbF(0.2f, 0.51f, 0.37f);
    case ContextBand::Yellow:
        return QColor::fromRgbF(0.84f, 0.68f, 0.02f);
    case ContextBand::Orange:
        return QColor::fromRgbF(0.91f, 0.49f, 0.09f);
    case ContextBand::Red:
        return QColor::fromRgbF(0.83f, 0.24f, 0.24f);
    }
    return std::nullopt;
}

void ContextMeterViewModel::setStore(AppStore* store) {
    if (m_store == store)
        return;
    m_store = store;
    m_storeSignals.watch(store,
                         {&AppStore::sessionChanged, &AppStore::matrixChanged,
                          &AppStore::managersChanged, &AppStore::workersChanged,
                          &AppStore::readOnlyChanged, &AppStore::sceneActiveChanged},
                         this, &ContextMeterViewModel::update);
    emit inputsChanged();
    // This also handles a null store: no room is found, the identity becomes empty and an existing
    // control is dropped.
    update();
}

void ContextMeterViewModel::setRoomID(const QString& room) {
    if (m_room == room)
        return;
    m_room = room;
    emit inputsChanged();
    update();
}

void ContextMeterViewModel::update() {
    // room is set only when there is a session, and ids are filled only when there is a room. The
    // later uses of session() and room rely on this chain.
    const ChatRoom* room = nullptr;
    if (m_store && m_store->session()) {
        const auto found = m_store->matrix().rooms.constFind(m_room);
        if (found != m_store->matrix().rooms.constEnd())
            room = &*found;
    }
    QStringList ids;
    if (room && room->canPostMessage(m_store->session()->userID()) &&
        !m_store->readOnly().contains(m_room))
        ids = meterAgents(m_store->agentIDs(), *room, m_store->session()->userID());
    // Session, room and agents are joined into one key, such as "s|r|a\nb". Any difference means
    // the stored usage belongs to something else; an empty key means no meter.
    const QString identity =
        ids.isEmpty() ? QString()
                      : QStringList{m_store->session()->id().toString(QUuid::WithoutBraces), m_room,
                                    ids.join(u'\n')}
                            .join(u'|');
    const QList<Execution> runs = room ? m_store->active(m_room) : QList<Execution>();
    if (identity != m_identity) {
        m_identity = identity;
        // Destroying the old control stops its polls, so late replies for the previous room are
        // not shown under the new one.
        m_control.reset();
        if (!ids.isEmpty()) {
            const auto assistants = m_store->assistantRooms();
            const bool assistant =
                std::any_of(assistants.begin(), assistants.end(),
                            [&](const RoomDestination& room) { return room.id == m_room; });
            // Two or more agents always count as a group, so that the hint names the agent it
            // speaks of.
            const bool group =
                m_store->matrix().usesGroupReadStatus(m_room, assistant) || ids.size() >= 2;
            // Session and room are copied into the fetch, so a request keeps the ones its control
            // was built for. The lambda is no coroutine itself; it only passes the values on.
            ContextControl::Fetch fetch = [api = &m_store->api(), session = *m_store->session(),
                                           room = m_room](QString agent,
                                                          std::optional<ContextAction> action,
                                                          std::stop_token stop) {
                return fetchUsage(api, session, room, std::move(agent), action, std::move(stop));
            };
            // The callback may capture this because the control is owned here and its stopped
            // polls do not call it.
            m_control =
                std::make_unique<ContextControl>(ids, room->members, group, std::move(fetch),
                                                 m_store->clock(), [this] { emit changed(); });
            // A new control starts active, so passing true does nothing, while false stops it
            // before the first request.
            m_control->setActive(m_store->sceneActive());
            m_runs = runs;
            // Passing the same list twice takes the refresh branch, which makes the first request
            // for each agent. In an inactive scene nothing is sent until setActive(true)
            // refreshes.
            m_control->runsChanged(runs, runs);
        }
        // Emitted without a control too, so that the view drops the previous room's values.
        emit changed();
        return;
    }
    if (!m_control)
        return;
    m_control->setActive(m_store->sceneActive());
    // The comparison matters because runsChanged() treats equal lists as a full refresh; without
    // it, every store signal would ask all agents again.
    if (runs != m_runs) {
        const QList<Execution> old = std::exchange(m_runs, runs);
        m_control->runsChanged(old, runs);
    }
}

std::optional<ChatContextUsage> ContextMeterViewModel::firstUsage() const {
    if (!m_control)
        return std::nullopt;
    const QStringList order = m_control->ordered();
    // The ring follows the agent with the largest known share, the first in order, and shows
    // nothing while that agent has no stored usage.
    if (order.isEmpty() || !m_control->values().contains(order.first()))
        return std::nullopt;
    return m_control->values().value(order.first());
}

double ContextMeterViewModel::fraction() const {
    const auto usage = firstUsage();
    // -1 marks both a missing usage and a usage without a share, the same value the rows use.
    return usage ? usage->fraction().value_or(-1) : -1;
}

QColor ContextMeterViewModel::tint() const {
    return bandColor(firstUsage()).value_or(QColor());
}

QString ContextMeterViewModel::hint() const {
    return m_control ? m_control->hint() : QString();
}

QString ContextMeterViewModel::confirmTitle() const {
    // Title, notice and button all test the same condition: a busy target can only be queued until
    // its turn ends, so the wording changes together.
    return m_control && m_control->targetBusy() ? u"排队优化上下文？"_s : u"优化上下文？"_s;
}

QString ContextMeterViewModel::confirmNotice() const {
    return m_control && m_control->targetBusy() ? u"本轮结束后开始。"_s + ContextControl::estimate()
                                                : ContextControl::estimate();
}

QString ContextMeterViewModel::confirmButton() const {
    return m_control && m_control->targetBusy() ? u"确认排队"_s : u"确认优化"_s;
}

QString ContextMeterViewModel::targetID() const {
    return m_control && m_control->target() ? *m_control->target() : QString();
}

QString ContextMeterViewModel::targetName() const {
    return m_control && m_control->target() ? m_control->name(*m_control->target()) : QString();
}

QList<ContextMeterRow> ContextMeterViewModel::rows() const {
    QList<ContextMeterRow> rows;
    if (!m_control)
        return rows;
    // The entries follow the order of ContextControl::Action::Kind and are indexed by its value:
    // Optimize is 3 and gives "optimize". A change to the enum has to be made here as well.
    static const QStringList kinds{u"button"_s, u"progress"_s, u"label"_s, u"optimize"_s,
                                   u"none"_s};
    // Rows come in the control's order, fullest first, so a row may move when a new usage arrives.
    for (const QString& id : m_control->ordered()) {
        const auto found = m_control->values().constFind(id);
        const std::optional<ChatContextUsage> usage = found == m_control->values().constEnd()
                                                          ? std::nullopt
                                                          : std::optional<ChatContextUsage>(*found);
        const QString status = m_control->statusLine(id);
        const ContextControl::Action action = m_control->action(id);
        const std::optional<QColor> band = bandColor(usage);
        // The colour is chosen by comparing the text from statusLine(), so these literals must
        // match the ones there. An empty status also gets "success", with no text to colour.
        rows.append({.id = id,
                     .name = m_control->name(id),
                     .summary = usage ? usage->summary().value_or(QString()) : QString(),
                     .status = status,
                     .statusColor = status == u"优化失败"_s ? u"danger"_s
                                    : status == u"执行中"_s ? u"muted"_s
                                                            : u"success"_s,
                     .fraction = usage ? usage->fraction().value_or(-1) : -1.0,
                     .tint = band.value_or(QColor()),
                     .tinted = band.has_value(),
                     .actionKind = kinds.at(int(action.kind)),
                     .actionText = action.text,
                     .actionTooltip = action.tooltip,
                     .actionAccessible = action.accessible,
                     .actionTap = action.tap});
    }
    return rows;
}

void ContextMeterViewModel::tapRing() {
    if (m_control)
        m_control->openPanel();
}

void ContextMeterViewModel::closePanel() {
    if (m_control)
        m_control->closePanel();
}

void ContextMeterViewModel::refresh() {
    if (m_control)
        m_control->refresh();
}

void ContextMeterViewModel::act(const QString& id) {
    if (!m_control)
        return;
    // The action is worked out again at the tap, so what is sent follows the current state and not
    // the row as it was drawn. An empty tap, as for labels and progress, does nothing.
    const QString tap = m_control->action(id).tap;
    if (tap == u"retry"_s)
        m_control->request(id, std::nullopt, false);
    else if (tap == u"cancel"_s)
        m_control->request(id, ContextAction::Cancel, false);
    else if (tap == u"optimize"_s)
        m_control->setTarget(id);
}

void ContextMeterViewModel::cancelConfirmation() {
    // Clearing the target closes the confirmation and sends nothing.
    if (m_control)
        m_control->setTarget(std::nullopt);
}

void ContextMeterViewModel::confirm() {
    if (m_control)
        m_control->confirm();
}
