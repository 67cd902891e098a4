// Draws every slide of a presentation as the slide viewer shows it, offscreen, into one PNG
// file per slide (slide-1.png …) in a folder. Arguments: the package, the folder, and the
// slide's width and height in pixels: the view is larger by the inset the viewer leaves around
// the slide, and each shot is the slide alone.
#include "Files/SlidesPreviewViewModel.h"
#include "Shell/AppWindow.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QTextStream>
#include <QtQml/QQmlExtensionPlugin>

Q_IMPORT_QML_PLUGIN(Orvanta_UIPlugin)

namespace {

const char* const canvas = R"(
import QtQuick
import Orvanta.UI
Item {
    property alias model: model
    SlidesPreviewViewModel { id: model }
    SlideCanvas { anchors.fill: parent; model: model }
}
)";

//! Runs the event loop until `done` or for at most `limitMs`.
template <class Done> void runUntil(Done done, int limitMs) {
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

//! The web engine draws its last change a few frames later.
void settle() {
    runUntil([] { return false; }, 1'500);
}

} // namespace

int main(int argc, char** argv) {
    AppWindow::prepareProcess();
    QGuiApplication application(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 3)
        return 2;
    const QDir out(arguments[2]);
    if (!out.mkpath(QStringLiteral(".")))
        return 1;
    const int width = arguments.value(3, QStringLiteral("960")).toInt();
    const int height = arguments.value(4, QString::number(width * 9 / 16)).toInt();
    const int inset = SlidesPreviewViewModel::slideInset;
    QQuickView view;
    AppWindow::addModulePaths(view.engine());
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setColor(Qt::white);
    view.resize(width + 2 * inset, height + 2 * inset);
    QQmlComponent component(view.engine());
    component.setData(canvas, QUrl());
    QQuickItem* root = qobject_cast<QQuickItem*>(component.create());
    if (!root) {
        QTextStream(stderr) << component.errorString();
        return 1;
    }
    view.setContent(QUrl(), &component, root);
    view.show();
    QObject* model = root->property("model").value<QObject*>();
    model->setProperty("url", QUrl::fromLocalFile(QFileInfo(arguments[1]).absoluteFilePath()));
    runUntil([model] { return !model->property("loading").toBool(); }, 60'000);
    const int count = model->property("count").toInt();
    for (int slide = 0; slide < count; ++slide) {
        QMetaObject::invokeMethod(model, "move", Q_ARG(int, slide));
        runUntil([model, slide] { return model->property("page").toInt() == slide; }, 20'000);
        settle();
        if (!view.grabWindow()
                 .copy(inset, inset, width, height)
                 .save(out.filePath(QStringLiteral("slide-%1.png").arg(slide + 1))))
            return 1;
    }
    QTextStream(stdout) << count << '\n';
    return count > 0 ? 0 : 1;
}
