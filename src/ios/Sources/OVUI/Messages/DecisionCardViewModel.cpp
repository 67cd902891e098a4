/*
 * Holds the inputs shared by decision cards. Each setter ignores an unchanged value, otherwise
 * announces it and calls the derived card's update(), which the deadline timer calls as well.
 */
#include "Messages/DecisionCardViewModel.h"

#include "Store/AppStore.h"

#include <algorithm>
#include <cmath>
#include <limits>

DecisionCardViewModel::DecisionCardViewModel(std::initializer_list<StoreSignals::Signal> watched,
                                             QObject* parent)
    : QObject(parent), m_watched(watched) {
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, &DecisionCardViewModel::update);
}

void DecisionCardViewModel::setStore(AppStore* store) {
    if (m_store == store)
        return;
    m_store = store;
    m_storeSignals.watch(store, m_watched, this, &DecisionCardViewModel::update);
    emit inputsChanged();
    update();
}

void DecisionCardViewModel::setRoomID(const QString& room) {
    if (m_roomID == room)
        return;
    m_roomID = room;
    emit inputsChanged();
    update();
}

void DecisionCardViewModel::setStates(CardStates* states) {
    if (m_states == states)
        return;
    m_states = states;
    emit inputsChanged();
    update();
}

void DecisionCardViewModel::redrawAfter(std::optional<double> deadline) {
    // Stopped first, so an answered request or a missing deadline leaves no earlier timer running.
    m_deadline.stop();
    if (!deadline || !m_store || m_status != DecisionStatus::Pending)
        return;
    const double left = *deadline - double(m_store->clock().now());
    // Rounding up and adding a millisecond puts the redraw past the deadline: 1500 left waits
    // 1501. The cap keeps the conversion to int in range.
    if (left > 0)
        m_deadline.start(
            int(std::min(std::ceil(left) + 1, double(std::numeric_limits<int>::max()))));
}
