/*
 * Lays out a task's nodes as a zoomable graph of cards and edges. Nodes, focus, agents, viewport,
 * text size, zoom and reported card heights are kept as members, and a setter that changes one
 * ends in relayout(). That method places the cards anew, rebuilds their rows for the card model
 * and emits changed(). The scale is not stored but derived from viewport, columns and text size on
 * request, so it cannot lag behind them. The zoom is either chosen by the user or left to the fit.
 */
#include "TaskDetail/TaskTopology.h"

#include "Style/TextStyle.h"
#include "TaskDetail/NodeLook.h"

#include <QPointF>
#include <QSet>

#include <cmath>

using namespace Qt::StringLiterals;

QVariant TopologyCardModel::data(const QModelIndex& index, int role) const {
    // Views may ask with an invalid index or a row past the end; both get an empty QVariant, as
    // does an unknown role.
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const TopologyCardRow& row = m_rows.at(index.row());
    switch (role) {
    case KeyRole:
        return row.key;
    case TaskIdRole:
        return row.taskId;
    case TitleRole:
        return row.title;
    case SymbolRole:
        return row.symbol;
    case SymbolToneRole:
        return row.symbolTone;
    case AccentRole:
        return row.accent;
    case NameRole:
        return row.name;
    case AvatarRole:
        return row.avatar;
    case AvatarUserRole:
        return row.avatarUser;
    case StageLabelRole:
        return row.stageLabel;
    case SelectedRole:
        return row.selected;
    case FrameRole:
        return row.frame;
    case AccessibleValueRole:
        return row.accessibleValue;
    default:
        return {};
    }
}

// These are the names QML delegates bind to. A new role needs an entry here as well as a case in
// data().
QHash<int, QByteArray> TopologyCardModel::roleNames() const {
    return {{KeyRole, "key"},
            {TaskIdRole, "taskId"},
            {TitleRole, "title"},
            {SymbolRole, "symbol"},
            {SymbolToneRole, "symbolTone"},
            {AccentRole, "accent"},
            {NameRole, "name"},
            {AvatarRole, "avatar"},
            {AvatarUserRole, "avatarUser"},
            {StageLabelRole, "stageLabel"},
            {SelectedRole, "selected"},
            {FrameRole, "frame"},
            {AccessibleValueRole, "accessibleValue"}};
}

TaskTopology::TaskTopology(QObject* parent) : QObject(parent) {}

void TaskTopology::setNodes(const QList<TaskNode>& nodes) {
    m_nodes = nodes;
    // The columns, and so the fit, rest on the layers alone; the card width follows the zoom.
    m_columns = TopologyLayout::widestRow(TaskNode::layers(nodes));
    relayout();
}

// Unlike setNodes() and setAgents(), this returns early on an equal value, which spares a full
// layout and a changed() signal.
void TaskTopology::setFocused(const QString& taskId) {
    if (m_focused == taskId)
        return;
    m_focused = taskId;
    relayout();
}

void TaskTopology::setAgents(const QList<Assistant>& agents) {
    m_agents = agents;
    relayout();
}

void TaskTopology::setViewport(double width) {
    if (m_viewport == width)
        return;
    m_viewport = width;
    relayout();
}

void TaskTopology::setTextSize(Environment::TextSize size) {
    if (m_textSize == size)
        return;
    m_textSize = size;
    relayout();
}

double TaskTopology::statusWidth() const {
    return scaledPointSize(54, TextStyle::Caption, m_textSize);
}

TaskGraphScale TaskTopology::scale() const {
    return TaskGraphScale(m_viewport, m_columns, statusWidth());
}

QString TaskTopology::percent() const {
    // Rounds instead of truncating: 0.29 * 100 is slightly below 29 in floating point and would
    // otherwise show as 28%.
    return QString::number(std::lround(zoom() * 100)) + u'%';
}

QVariantList TaskTopology::edges() const {
    QVariantList lines;
    // Wraps an edge as a list of its two end points, a form QML can read by index.
    for (const QLineF& edge : m_layout.edges)
        lines.append(QVariant(QVariantList{edge.p1(), edge.p2()}));
    return lines;
}

QList<LegendChip> TaskTopology::legend() const {
    QStringList statuses;
    // A node without a status counts as one with an empty status. Chips are made per raw status,
    // and sorting keeps their order independent of the node order: b, a, b gives a, b.
    for (const TaskNode& node : m_nodes)
        statuses.append(node.status.value_or(QString()));
    statuses.removeDuplicates();
    std::sort(statuses.begin(), statuses.end());
    QList<LegendChip> chips;
    for (const QString& status : statuses)
        chips.append({.label = TaskStage::label(status),
                      .tone = NodeLook::stageTone(status),
                      .status = status});
    return chips;
}

void TaskTopology::fit() {
    // Dropping the chosen zoom makes the fit the base again, which endPinch() also starts from.
    m_chosen.reset();
    relayout();
}

void TaskTopology::choose(double value) {
    // The value is clamped before it is stored, so a step or pinch past the limits ends at the
    // limit.
    m_chosen = scale().clamp(value);
    // The finished gesture is already part of the value, so its factor goes back to 1 before
    // relayout() reads the zoom.
    m_pinch = 1;
    relayout();
}

void TaskTopology::zoomOut() {
    if (zoomOutEnabled())
        choose(zoom() - 0.2);
}

void TaskTopology::zoomIn() {
    if (zoomInEnabled())
        choose(zoom() + 0.2);
}

void TaskTopology::pinch(double magnification) {
    if (m_pinch == magnification)
        return;
    // The factor replaces the previous one rather than multiplying it, so a gesture must report
    // its total magnification so far.
    m_pinch = magnification;
    relayout();
}

void TaskTopology::endPinch(double magnification) {
    // Starts from the stored zoom or the fit, not from zoom(), so the magnification is applied
    // once: 0.8 pinched by 1.5 asks for 1.2.
    choose(m_chosen.value_or(scale().fit) * magnification);
}

void TaskTopology::reportHeight(const QString& key, double height) {
    // A card not yet reported counts as cardHeight. Stopping on an equal height ends the cycle in
    // which a layout makes a card report its height again.
    if (m_heights.value(key, TopologyLayout::cardHeight) == height)
        return;
    m_heights.insert(key, height);
    relayout();
}

void TaskTopology::relayout() {
    // Cards shrink with a zoom below 1 but do not widen above it: a node width of 150 gives 120 at
    // 0.8 and 150 at 1.5.
    const double width = scale().nodeWidth * std::min(zoom(), 1.0);
    m_layout = TopologyLayout::place(m_nodes, width, m_heights);
    QList<TopologyCardRow> rows;
    for (const TopologyCard& card : std::as_const(m_layout.cards)) {
        const QString status = card.node.status.value_or(QString());
        const QString assignee = card.node.assignedTo.value_or(QString());
        const QString name = NodeLook::shownName(assignee, m_agents);
        const bool completed = TaskStage::fromStatus(status) == TaskStage::Completed;
        const Assistant* agent = NodeLook::agent(assignee, m_agents);
        const QString user = agent && agent->matrixUserID ? *agent->matrixUserID : assignee;
        QStringList value{TaskStage::label(status)};
        if (!name.isEmpty())
            value.append(name);
        // Removes an empty stage label, so the joined text does not begin with a separator.
        value.removeAll(QString());
        // The values follow the field order of TopologyCardRow. An unassigned card shows "待分配"
        // without an avatar; a completed card has a blank stage label, while its accessible value
        // still names the stage.
        rows.append({card.key, card.node.taskId, card.node.title.value_or(card.node.id),
                     NodeLook::symbol(status), NodeLook::stageTone(status),
                     NodeLook::accent(status), name.isEmpty() ? u"待分配"_s : name, !name.isEmpty(),
                     user, completed ? QString() : TaskStage::label(status),
                     m_focused == card.node.taskId, card.frame, value.join(u"，"_s)});
    }
    // The card model is updated before changed() goes out, so listeners find cards and edges from
    // the same layout.
    m_cards.apply(std::move(rows));
    emit changed();
}
