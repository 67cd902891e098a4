#include "ProcessFigures.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

constexpr qsizetype kHostileLength = 10 * 1024 * 1024;

//! `unit` repeated to about 10 MB.
QString filled(const QString& unit) {
    return unit.repeated(kHostileLength / unit.size());
}

//! Indented list items, deeper on each line and back out every 64.
QString deepList() {
    QString source;
    source.reserve(kHostileLength + 256);
    for (int line = 0; source.size() < kHostileLength; ++line)
        source += QString((line % 64) * 2, u' ') + QStringLiteral("- 项\n");
    return source;
}

//! The hostile 10 MB bodies, by shape.
QString hostileBody(int shape) {
    switch (shape) {
    case 0:
        return filled(QStringLiteral("`a` "));
    case 1:
        return filled(QStringLiteral("`a` `bc`\n"));
    case 2:
        return filled(QStringLiteral("一段很长的话 "));
    case 3:
        return QStringLiteral("| # | 名称 |\n|---|---|\n") +
               filled(QStringLiteral("| 1 | 部署 |\n"));
    case 4:
        return deepList();
    case 5:
        return filled(QStringLiteral("# 标题\n"));
    default:
        return QStringLiteral("```\n") + filled(QStringLiteral("let x = 1;\n"));
    }
}

const char* const kShapeNames[] = {"backtick runs", "code spans", "one paragraph", "table",
                                   "deep lists",    "headings",   "code block"};

//! A phone-sized scrolling page holding the message view, drawn offscreen.
struct MarkdownPage {
    MarkdownPage() {
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&engine);
        component.setData(R"(
            import QtQuick
            import QtQuick.Window
            import Orvanta.UI
            Window {
                width: 390; height: 844; visible: true
                property alias text: content.text
                property alias content: content
                Flickable {
                    anchors.fill: parent
                    contentHeight: content.height
                    MarkdownContent { id: content; width: 360; x: 15 }
                }
            })",
                          QUrl());
        window.reset(qobject_cast<QQuickWindow*>(component.create()));
        if (!window)
            throw std::runtime_error(component.errorString().toStdString());
        waitForFrame([] { return true; });
    }

    //! Processes events until a frame drawn after `shows` held is swapped; false after 120 s.
    bool waitForFrame(const std::function<bool()>& shows) {
        bool ready = false, drawn = false;
        QEventLoop loop;
        auto prepare = QObject::connect(window.get(), &QQuickWindow::afterAnimating, [&] {
            ready = shows();
            if (!ready)
                window->update();
        });
        auto swap = QObject::connect(window.get(), &QQuickWindow::frameSwapped, [&] {
            if (ready) {
                drawn = true;
                loop.quit();
            }
        });
        QTimer::singleShot(120000, &loop, &QEventLoop::quit);
        window->update();
        loop.exec();
        QObject::disconnect(prepare);
        QObject::disconnect(swap);
        return drawn;
    }

    //! The view has drawn its first block.
    bool showsBlocks() const {
        auto* content = window->property("content").value<QQuickItem*>();
        const QList<QQuickItem*> blocks = content ? content->childItems() : QList<QQuickItem*>();
        return std::any_of(blocks.begin(), blocks.end(), [](QQuickItem* block) {
            // A view that draws every block at once has no "shown" of its own.
            const QVariant shown = block->property("shown");
            return block->objectName() == QStringLiteral("markdown.block.0") &&
                   block->height() > 0 && (!shown.isValid() || shown.toBool());
        });
    }

    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;
};

} // namespace

//! One message view of a 10 MB body of each hostile shape, from setting its text to the first
//! frame drawn with its blocks laid out. `main_ms` is the main thread's processor time for that,
//! `rss_mib` the resident memory then. Aim: well under a second of the main thread.
void BM_MarkdownHostileView(benchmark::State& state) {
    const QString body = hostileBody(int(state.range(0)));
    state.SetLabel(kShapeNames[state.range(0)]);
    MarkdownPage page;
    double mainMilliseconds = 0, resident = 0;
    for (auto _ : state) {
        returnFreedPages();
        const double before = threadMilliseconds();
        page.window->setProperty("text", body);
        if (!page.waitForFrame([&page] { return page.showsBlocks(); })) {
            state.SkipWithError("the view was not laid out within 120 s");
            break;
        }
        mainMilliseconds = threadMilliseconds() - before;
        resident = residentMiB();
        state.PauseTiming();
        page.window->setProperty("text", QString());
        page.waitForFrame([] { return true; });
        state.ResumeTiming();
    }
    state.counters["main_ms"] = mainMilliseconds;
    state.counters["rss_mib"] = resident;
}
BENCHMARK(BM_MarkdownHostileView)
    ->DenseRange(0, 6)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
