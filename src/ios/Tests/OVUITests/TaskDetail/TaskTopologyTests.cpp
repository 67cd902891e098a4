/*
 * Checks how a task's nodes become a drawn dependency graph. The static TopologyLayout::place
 * turns nodes into rows of cards and edges, and TaskGraphScale derives the card width and zoom
 * limits from the viewport, the column count and the text size. TaskTopology combines the two,
 * keeps the chosen zoom and feeds a card model. The layout tests call place directly with a card
 * width of 100 to keep the geometry easy to compute, while the zoom and model tests go through
 * TaskTopology.
 */
#include "TaskTopologyTests.h"

#include "TaskDetail/NodeLook.h"
#include "TaskDetail/TaskTopology.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Uses the id as task id too, so dependencies can be written as plain ids. An empty status leaves
// the field at its default instead of storing an empty string, which the legend test needs for its
// node without a status.
TaskNode node(const QString& id, QStringList dependsOn = {}, const QString& status = {}) {
    TaskNode made;
    made.id = id;
    made.taskId = id;
    made.title = u"节点 "_s + id;
    if (!status.isEmpty())
        made.status = status;
    made.dependsOn = std::move(dependsOn);
    return made;
}

//! The rows of a layout as lists of card keys.
QList<QStringList> rows(const TopologyLayout& layout) {
    QList<QStringList> result;
    for (const TopologyCard& card : layout.cards) {
        // Grows the result until the card's row exists. A row number that the layout skipped would
        // therefore show up as an empty list and fail the comparison.
        while (result.size() <= card.row)
            result.append(QStringList());
        result[card.row].append(card.key);
    }
    return result;
}

} // namespace

void TaskTopologyTests::graphScale_data() {
    QTest::addColumn<double>("viewport");
    QTest::addColumn<int>("columns");
    QTest::addColumn<double>("statusWidth");
    QTest::addColumn<double>("nodeWidth");
    QTest::addColumn<double>("minimum");
    QTest::addColumn<double>("fit");
    // The 32 is the padding of 8 on both sides plus two gaps of 8 between three cards, and 426 is
    // three cards of 142. The scale that fits is thus 368 / 426, about 0.864.
    QTest::newRow("three columns") << 400.0 << 3 << 54.0 << 142.0 << 0.6 << (400.0 - 32) / 426;
    // A viewport of zero means no width is known yet. The result is then 1.0, not the minimum that
    // the formula would be clamped to.
    QTest::newRow("first layout") << 0.0 << 3 << 54.0 << 142.0 << 0.6 << 1.0;
    // Eight columns would need (200 - 72) / 1136, about 0.11, so the minimum of 0.6 applies.
    QTest::newRow("narrow") << 200.0 << 8 << 54.0 << 142.0 << 0.6 << 0.6;
    // The formula gives (1000 - 24) / 284, about 3.4, but fitting does not enlarge beyond 1.0.
    QTest::newRow("wide") << 1000.0 << 2 << 54.0 << 142.0 << 0.6 << 1.0;
    // A wider status text widens the card to 150 and lifts the minimum to 1.0. The fit would be
    // 368 / 450, about 0.82, and is raised to that minimum.
    QTest::newRow("large text") << 400.0 << 3 << 130.0 << 150.0 << 1.0 << 1.0;
    // Zero columns count as one, which avoids a division by zero: 134 / 142 is about 0.94.
    QTest::newRow("no columns") << 150.0 << 0 << 54.0 << 142.0 << 0.6 << (150.0 - 16) / 142;
}

void TaskTopologyTests::graphScale() {
    QFETCH(double, viewport);
    QFETCH(int, columns);
    QFETCH(double, statusWidth);
    QFETCH(double, nodeWidth);
    QFETCH(double, minimum);
    QFETCH(double, fit);
    const TaskGraphScale scale(viewport, columns, statusWidth);
    QCOMPARE(scale.nodeWidth, nodeWidth);
    QCOMPARE(scale.minimum, minimum);
    QCOMPARE(scale.fit, fit);
}

// Walks through one session in order, each step starting from the zoom the previous one left.
void TaskTopologyTests::zoomSteps() {
    TaskTopology topology;
    topology.setNodes({node(u"a"_s), node(u"b"_s), node(u"c"_s)});
    topology.setViewport(400);
    QCOMPARE(topology.percent(), u"86%"_s);
    // Below 100 % the cards narrow: 142 at 86.4 %.
    QCOMPARE(topology.layout().cards.first().frame.width(), 142 * (368.0 / 426));
    // While the cards themselves narrow, the drawing is not scaled as well, otherwise the
    // reduction would apply twice. Above 100 % it is the other way round and magnify equals the
    // zoom.
    QCOMPARE(topology.magnify(), 1.0);
    topology.zoomIn();
    topology.zoomIn();
    // A step adds 0.2 to the current value without rounding: 0.864 + 0.4 is 1.264.
    QCOMPARE(topology.percent(), u"126%"_s);
    QCOMPARE(topology.magnify(), topology.zoom());
    // Four steps already reach the limit of 200 %, and the fifth shows that the zoom stays there.
    for (int step = 0; step < 5; ++step)
        topology.zoomIn();
    QCOMPARE(topology.percent(), u"200%"_s);
    QVERIFY(!topology.zoomInEnabled());
    // Seven steps lead from 2.0 to 0.6, and the other three must change nothing.
    for (int step = 0; step < 10; ++step)
        topology.zoomOut();
    QCOMPARE(topology.percent(), u"60%"_s);
    QVERIFY(!topology.zoomOutEnabled());
    QVERIFY(topology.zoomInEnabled());
    // Drops the chosen zoom and returns to the fitted one.
    topology.fit();
    QCOMPARE(topology.percent(), u"86%"_s);
    // At a large text size the zoom never goes below 100 %.
    topology.setTextSize(Environment::TextSize::Accessibility3);
    // The status width grows with the text, here from 54 to 144 in the ratio 32 to 12.
    QCOMPARE(topology.statusWidth(), 54.0 * 32 / 12);
    QCOMPARE(topology.scale().minimum, 1.0);
    QCOMPARE(topology.percent(), u"100%"_s);
    QVERIFY(!topology.zoomOutEnabled());
}

void TaskTopologyTests::pinchStaysWithinBounds() {
    TaskTopology topology;
    topology.setNodes({node(u"a"_s)});
    topology.setViewport(400);
    // One card would fit at 384 / 142, about 2.7, which is capped at 100 %. This is the value the
    // first pinch starts from.
    QCOMPARE(topology.percent(), u"100%"_s);
    // The factor of a pinch is measured from its start, not from the previous call, so the zoom is
    // the starting value times the factor, kept within 60 and 200 %.
    topology.pinch(1.5);
    QCOMPARE(topology.percent(), u"150%"_s);
    topology.pinch(3);
    QCOMPARE(topology.percent(), u"200%"_s);
    topology.endPinch(3);
    QCOMPARE(topology.percent(), u"200%"_s);
    // The pinch is over: a new one starts from the chosen 200 %.
    topology.pinch(0.5);
    QCOMPARE(topology.percent(), u"100%"_s);
    // Ends the pinch with its last factor: 2.0 times 0.1 is 0.2, which is raised to the minimum.
    topology.endPinch(0.1);
    QCOMPARE(topology.percent(), u"60%"_s);
}

void TaskTopologyTests::fitFollowsTheViewportOnlyUntilChosen() {
    TaskTopology topology;
    topology.setNodes({node(u"a"_s), node(u"b"_s), node(u"c"_s)});
    QCOMPARE(topology.percent(), u"100%"_s);
    // At 300 the fit is 268 / 426, about 63 %, so the zoom has to rise again when the viewport
    // widens to 400.
    topology.setViewport(300);
    const QString narrow = topology.percent();
    topology.setViewport(400);
    QCOMPARE(topology.percent(), u"86%"_s);
    QVERIFY(narrow != topology.percent());
    // From here on the zoom counts as chosen: 0.864 + 0.2 gives 106 %, and the narrower viewport
    // no longer changes it.
    topology.zoomIn();
    topology.setViewport(300);
    QCOMPARE(topology.percent(), u"106%"_s);
}

void TaskTopologyTests::placement_data() {
    QTest::addColumn<QList<TaskNode>>("nodes");
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::addColumn<int>("edges");
    QTest::newRow("chain") << QList<TaskNode>{node(u"a"_s), node(u"b"_s, {u"a"_s}),
                                              node(u"c"_s, {u"b"_s})}
                           << QList<QStringList>{{u"a"_s}, {u"b"_s}, {u"c"_s}} << 2;
    // The node d waits for both branches and so lands in the row after them. Each of its two
    // dependencies draws an edge of its own, as do those of b and c.
    QTest::newRow("diamond") << QList<TaskNode>{node(u"a"_s), node(u"b"_s, {u"a"_s}),
                                                node(u"c"_s, {u"a"_s}),
                                                node(u"d"_s, {u"b"_s, u"c"_s})}
                             << QList<QStringList>{{u"a"_s}, {u"b"_s, u"c"_s}, {u"d"_s}} << 4;
    // The id ghost belongs to no node. It neither pushes a down a row nor draws an edge, leaving
    // the one from a to b.
    QTest::newRow("unknown dependency draws nothing")
        << QList<TaskNode>{node(u"a"_s, {u"ghost"_s}), node(u"b"_s, {u"a"_s})}
        << QList<QStringList>{{u"a"_s}, {u"b"_s}} << 1;
    // Nodes that depend on each other or on themselves can never be placed by their dependencies,
    // so they share a row after the others. Their edges are still drawn: c to b, b to c and d to
    // itself.
    QTest::newRow("cycle in the last row")
        << QList<TaskNode>{node(u"a"_s), node(u"b"_s, {u"c"_s}), node(u"c"_s, {u"b"_s}),
                           node(u"d"_s, {u"d"_s})}
        << QList<QStringList>{{u"a"_s}, {u"b"_s, u"c"_s, u"d"_s}} << 3;
}

void TaskTopologyTests::placement() {
    QFETCH(QList<TaskNode>, nodes);
    QFETCH(QList<QStringList>, rows);
    QFETCH(int, edges);
    const TopologyLayout layout = TopologyLayout::place(nodes, 100);
    // The fetched variable hides the helper of the same name, hence the global qualifier.
    QCOMPARE(::rows(layout), rows);
    QCOMPARE(layout.edges.size(), edges);
    qsizetype widest = 0;
    for (const QStringList& row : rows)
        widest = std::max(widest, row.size());
    QCOMPARE(layout.columns, int(widest));
    // Padding 8, cards 100 wide 8 apart, rows 54 high 18 apart.
    QCOMPARE(layout.size, QSizeF(16 + widest * 100 + (widest - 1) * 8,
                                 16 + rows.size() * 54 + (rows.size() - 1) * 18));
    for (const TopologyCard& card : layout.cards) {
        QCOMPARE(card.frame.top(), 8.0 + card.row * 72);
        // Each row is centred in the drawing.
        const qsizetype count = rows.at(card.row).size();
        // A row with fewer cards is indented by half the width of the missing ones. In the
        // diamond, a stands alone in a drawing two columns wide and starts at 8 + 54 = 62.
        const double rowLeft = 8 + (widest - count) * 108 / 2.0;
        QCOMPARE(card.frame.left(), rowLeft + rows.at(card.row).indexOf(card.key) * 108);
    }
    // The first edge runs from the middle of the first upstream card's bottom to the middle of
    // its dependant's top.
    QHash<QString, QRectF> frames;
    for (const TopologyCard& card : layout.cards)
        frames.insert(card.node.taskId, card.frame);
    // Edges come in the order of the dependants, so the first edge belongs to the first node with
    // a dependency that exists. Unknown ids before it are skipped, and the loop ends after this
    // one comparison.
    for (const TaskNode& dependant : nodes) {
        const QStringList upstream = dependant.dependsOn.value_or(QStringList());
        const auto known = std::find_if(upstream.cbegin(), upstream.cend(),
                                        [&](const QString& id) { return frames.contains(id); });
        if (known == upstream.cend())
            continue;
        const QRectF from = frames.value(*known);
        const QRectF to = frames.value(dependant.taskId);
        QCOMPARE(layout.edges.first(),
                 QLineF(from.center().x(), from.bottom(), to.center().x(), to.top()));
        break;
    }
}

// A dependency names a task id, and two cards may share one. The edge then starts at the card
// placed later.
void TaskTopologyTests::sharedTaskIdAnchorsTheLaterCard() {
    TaskNode first = node(u"a"_s);
    TaskNode twin = node(u"a2"_s);
    twin.taskId = u"a"_s;
    const TaskNode child = node(u"c"_s, {u"a"_s});
    // The height is given for the child only. The other cards keep the default of 54.
    QHash<QString, double> heights{{u"c"_s, 80}};
    const TopologyLayout layout = TopologyLayout::place({first, twin, child}, 100, heights);
    QCOMPARE(::rows(layout), (QList<QStringList>{{u"a"_s, u"a2"_s}, {u"c"_s}}));
    QCOMPARE(layout.edges.size(), 1);
    // The second card starts at 8 + 108 and its middle is 50 further on. The edge leaves at the
    // bottom of the first row, 8 + 54.
    QCOMPARE(layout.edges.first().p1(), QPointF(8 + 108 + 50, 8 + 54));
    // The reported height makes its row taller.
    QCOMPARE(layout.cards.last().frame.height(), 80.0);
    QCOMPARE(layout.size.height(), 16 + 54 + 18 + 80.0);
    // Repeated ids still get cards of their own.
    const TopologyLayout repeated = TopologyLayout::place({node(u"x"_s), node(u"x"_s)}, 100);
    // Keys must be unique for the cards to be told apart, so the second x gets a suffix.
    QCOMPARE(::rows(repeated), (QList<QStringList>{{u"x"_s, u"x#1"_s}}));
}

void TaskTopologyTests::cardLooks_data() {
    QTest::addColumn<QString>("status");
    QTest::addColumn<QColor>("accent");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QString>("tone");
    QTest::addColumn<QString>("capsule");
    // A finished node has no capsule, unlike the other stages in this table.
    QTest::newRow("success") << u"success"_s << QColor(7, 193, 96) << u"checkmark.circle"_s
                             << u"success"_s << QString();
    // The status is spelled with a hyphen here and is still recognised as running.
    QTest::newRow("running") << u"in-progress"_s << QColor(244, 189, 43) << u"arrow.clockwise"_s
                             << u"running"_s << u"进行中"_s;
    QTest::newRow("revision") << u"revision"_s << QColor(238, 125, 137)
                              << u"arrow.counterclockwise"_s << u"running"_s << u"需修订"_s;
    QTest::newRow("error") << u"error"_s << QColor(238, 125, 137) << u"exclamationmark.circle"_s
                           << u"danger"_s << u"失败"_s;
    QTest::newRow("cancelled") << u"cancelled"_s << QColor(148, 163, 184) << u"clock"_s
                               << u"muted"_s << u"已取消"_s;
    QTest::newRow("submitted") << u"submitted"_s << QColor(148, 163, 184) << u"clock"_s
                               << u"waiting"_s << u"待验收"_s;
}

void TaskTopologyTests::cardLooks() {
    QFETCH(QString, status);
    QFETCH(QColor, accent);
    QFETCH(QString, symbol);
    QFETCH(QString, tone);
    QFETCH(QString, capsule);
    TaskTopology topology;
    topology.setNodes({node(u"a"_s, {}, status)});
    const QModelIndex card = topology.cards()->index(0);
    QCOMPARE(card.data(TopologyCardModel::AccentRole).value<QColor>(), accent);
    QCOMPARE(card.data(TopologyCardModel::SymbolRole).toString(), symbol);
    QCOMPARE(card.data(TopologyCardModel::SymbolToneRole).toString(), tone);
    QCOMPARE(card.data(TopologyCardModel::StageLabelRole).toString(), capsule);
    // Without an assignee: "待分配", and the value names only the stage.
    QCOMPARE(card.data(TopologyCardModel::NameRole).toString(), u"待分配"_s);
    QVERIFY(!card.data(TopologyCardModel::AvatarRole).toBool());
    QCOMPARE(card.data(TopologyCardModel::AccessibleValueRole).toString(),
             TaskStage::label(status));
}

void TaskTopologyTests::shownNames_data() {
    QTest::addColumn<QString>("assignee");
    QTest::addColumn<QString>("shown");
    // The lookup among the agents comes before any shortening. Otherwise this id would show as
    // dev-leader.
    QTest::newRow("agent by user id") << u"@dev-leader:h"_s << u"开发组长"_s;
    QTest::newRow("agent by name") << u"开发组长"_s << u"开发组长"_s;
    // An id that belongs to no known agent is reduced to the part between the @ and the colon.
    QTest::newRow("matrix id") << u"@wang:orvanta.local"_s << u"wang"_s;
    // An empty part before the first colon is skipped rather than shown as an empty name, and the
    // later colon is kept.
    QTest::newRow("leading colon") << u":x:y"_s << u"x:y"_s;
    QTest::newRow("plain") << u"leader-dev"_s << u"leader-dev"_s;
    QTest::newRow("empty") << QString() << QString();
}

void TaskTopologyTests::shownNames() {
    QFETCH(QString, assignee);
    QFETCH(QString, shown);
    Assistant leader;
    leader.name = u"开发组长"_s;
    leader.matrixUserID = u"@dev-leader:h"_s;
    QCOMPARE(NodeLook::shownName(assignee, {leader}), shown);
}

void TaskTopologyTests::legendHasOneChipPerStatus() {
    TaskTopology topology;
    TaskNode bare = node(u"c"_s);
    topology.setNodes({node(u"a"_s, {}, u"pending"_s), node(u"b"_s, {}, u"pending"_s), bare,
                       node(u"d"_s, {}, u"completed"_s)});
    const QList<LegendChip> legend = topology.legend();
    // Four nodes give three chips, since the two pending ones share theirs. The chips do not
    // follow the order of the nodes: completed comes before pending although its node is last.
    QCOMPARE(legend.size(), 3);
    QCOMPARE(legend.at(0).label, u"未知状态"_s);
    QCOMPARE(legend.at(1).status, u"completed"_s);
    QCOMPARE(legend.at(2).status, u"pending"_s);
}

void TaskTopologyTests::cardModelKeepsItsRows() {
    TaskTopology topology;
    // Attached before the nodes are set, so the tester also watches the model being filled.
    QAbstractItemModelTester tester(topology.cards());
    topology.setNodes({node(u"a"_s), node(u"b"_s, {u"a"_s})});
    // The spies are created after the first fill, so that they count only what the later changes
    // emit.
    QSignalSpy resets(topology.cards(), &QAbstractItemModel::modelReset);
    QSignalSpy inserts(topology.cards(), &QAbstractItemModel::rowsInserted);
    QSignalSpy changes(topology.cards(), &QAbstractItemModel::dataChanged);
    // A focused card and a measured height change rows in place.
    topology.setFocused(u"b"_s);
    QCOMPARE(changes.size(), 1);
    QVERIFY(topology.cards()->index(1).data(TopologyCardModel::SelectedRole).toBool());
    topology.reportHeight(u"a"_s, 70);
    // The taller card pushes the next row down: the padding of 8, its height of 70 and the gap of
    // 18 give 96.
    QCOMPARE(topology.cards()->index(1).data(TopologyCardModel::FrameRole).toRectF().top(),
             8.0 + 70 + 18);
    topology.reportHeight(u"a"_s, 70);
    // The count is taken after the height was repeated once. Reporting the same value again must
    // then emit nothing, or a view that measures on each change could keep triggering itself.
    const qsizetype settled = changes.size();
    topology.reportHeight(u"a"_s, 70);
    QCOMPARE(changes.size(), settled);
    // A reset or an insertion would make a view build its cards anew and lose their state.
    QCOMPARE(resets.size(), 0);
    QCOMPARE(inserts.size(), 0);
}

QTEST_GUILESS_MAIN(TaskTopologyTests)
