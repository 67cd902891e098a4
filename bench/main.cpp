#include "Shell/AppWindow.h"

#include <QGuiApplication>
#include <QQuickWindow>

#include <benchmark/benchmark.h>

// One application object for every benchmark: the caches and the store hand results back
// through its event loop, and the window benchmarks draw with it. Windows draw offscreen with
// the software scene graph unless the caller chose otherwise.
int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    AppWindow::prepareProcess();
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
