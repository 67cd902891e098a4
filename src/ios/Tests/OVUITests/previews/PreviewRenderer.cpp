#include "Shell/AppWindow.h"
#include "Style/Environment.h"
#include "Style/Style.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QTextStream>
#include <QtQml/QQmlExtensionPlugin>

#include <algorithm>

Q_IMPORT_QML_PLUGIN(Orvanta_UIPlugin)
Q_IMPORT_QML_PLUGIN(Orvanta_FixturesPlugin)

namespace {

constexpr QSize kPhone{390, 844};

struct Variant {
    QString name;
    Environment::ColorScheme scheme;
    Environment::TextSize size;
};

const QList<Variant>& variants() {
    static const QList<Variant> list{
        {QStringLiteral("light"), Environment::ColorScheme::Light, Environment::TextSize::Large},
        {QStringLiteral("dark"), Environment::ColorScheme::Dark, Environment::TextSize::Large},
        {QStringLiteral("light-ax3"), Environment::ColorScheme::Light,
         Environment::TextSize::Accessibility3},
        {QStringLiteral("dark-ax3"), Environment::ColorScheme::Dark,
         Environment::TextSize::Accessibility3},
    };
    return list;
}

//! An image of the scene still being read: a frame taken now would show it blank. Images are
//! read off the main thread, so a frame can come before them.
bool imageLoading(const QQuickItem* item) {
    constexpr int kLoading = 2; // QQuickImageBase::Loading, the status of every image item
    if (item->inherits("QQuickImageBase") && item->property("status").toInt() == kLoading)
        return true;
    const QList<QQuickItem*> children = item->childItems();
    return std::any_of(children.begin(), children.end(), imageLoading);
}

//! Runs the event loop until `done` or for at most `limitMs`.
template <class Done> void runUntil(Done done, int limitMs) {
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

//! Draws one preview file in one variant; false when the file does not load.
bool render(const QFileInfo& preview, const Variant& variant, const QDir& out) {
    QQuickView view;
    AppWindow::addModulePaths(view.engine());
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(kPhone);
    view.setSource(QUrl::fromLocalFile(preview.absoluteFilePath()));
    if (view.status() != QQuickView::Ready) {
        for (const auto& error : view.errors())
            QTextStream(stderr) << error.toString() << '\n';
        return false;
    }
    const int environmentType = qmlTypeId("Orvanta.UI", 1, 0, "Environment");
    auto* environment = view.engine()->singletonInstance<Environment*>(environmentType);
    environment->setColorScheme(variant.scheme);
    environment->setTextSize(variant.size);
    environment->setWindow(&view);
    view.show();
    // A preview with a "ready" property (data from the test deployment, a web page, a
    // conversion) is given time to get there.
    QObject* root = view.rootObject();
    if (root->property("ready").isValid()) {
        runUntil([root] { return root->property("ready").toBool(); }, 20'000);
        // The web engine draws its last change a few frames later.
        runUntil([] { return false; }, 1'500);
    }
    // Let popups open and layouts settle before the frame is taken.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // Every image shown, the popups' too, is read before the frame.
    runUntil([&view] { return !imageLoading(view.contentItem()); }, 20'000);
    const QString file = preview.completeBaseName() + '-' + variant.name + QStringLiteral(".png");
    return view.grabWindow().save(out.filePath(file));
}

} // namespace

int main(int argc, char** argv) {
    AppWindow::prepareProcess();
    QGuiApplication application(argc, argv);
    QGuiApplication::setFont(QFont(StyleFonts::kSystemFamily));
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    const QStringList arguments = QCoreApplication::arguments();
    const QDir out(arguments.value(1, QStringLiteral("previews")));
    if (!out.mkpath(QStringLiteral(".")))
        return 1;
    const QDir previews(QStringLiteral(OV_PREVIEWS_DIR));
    bool ok = true;
    // A second argument draws only the previews whose names match it ("tools-*").
    const QString pattern = arguments.value(2, QStringLiteral("*")) + QStringLiteral(".qml");
    for (const QFileInfo& preview : previews.entryInfoList({pattern}, QDir::Files)) {
        for (const Variant& variant : variants())
            ok = render(preview, variant, out) && ok;
    }
    QTextStream(stdout) << out.absolutePath() << '\n';
    return ok ? 0 : 1;
}
