#include "TaskDetail/TaskTopology.h"

#include <benchmark/benchmark.h>

namespace {

// A 200-node workflow of 20 stages, ten nodes each, every node waiting on two of the stage
// before it; statuses and assignees vary as a live plan's do.
QList<TaskNode> workflow() {
    static const QStringList statuses{"completed", "in_progress", "pending", "revision", "blocked"};
    QList<TaskNode> nodes;
    for (int at = 0; at < 200; ++at) {
        TaskNode node;
        node.id = QStringLiteral("N-%1").arg(at);
        node.taskId = node.id;
        node.title = QStringLiteral("节点 %1 实现与验证").arg(at);
        node.status = statuses.at(at % statuses.size());
        node.assignedTo = QStringLiteral("@worker-%1:orvanta.local").arg(at % 7);
        const int stage = at / 10;
        if (stage > 0)
            node.dependsOn =
                QStringList{QStringLiteral("N-%1").arg((stage - 1) * 10 + at % 10),
                            QStringLiteral("N-%1").arg((stage - 1) * 10 + (at + 3) % 10)};
        nodes.append(node);
    }
    return nodes;
}

} // namespace

// The layers and card positions with their edges, as the topology places them.
static void BM_TopologyLayout(benchmark::State& state) {
    const QList<TaskNode> nodes = workflow();
    for (auto _ : state) {
        const TopologyLayout layout = TopologyLayout::place(nodes, 122.7);
        benchmark::DoNotOptimize(layout.edges.size());
    }
}
BENCHMARK(BM_TopologyLayout)->Unit(benchmark::kMillisecond);

// The whole drawing after a zoom step: placement plus the cards' looks and the model's update.
static void BM_TopologyZoomStep(benchmark::State& state) {
    TaskTopology topology;
    topology.setNodes(workflow());
    topology.setViewport(390);
    bool in = true;
    for (auto _ : state) {
        in ? topology.zoomIn() : topology.zoomOut();
        in = !in;
        benchmark::DoNotOptimize(topology.cards()->rowCount());
    }
}
BENCHMARK(BM_TopologyZoomStep)->Unit(benchmark::kMillisecond);
