// The module's plugin, loaded with the first view that imports it: it registers the private
// scheme before any of the module's profiles can be made.
#include "Web/WebContent.h"

#include <QtQml/QQmlEngineExtensionPlugin>

extern void qml_register_types_Orvanta_Web();

class OrvantaWebPlugin : public QQmlEngineExtensionPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QQmlEngineExtensionInterface_iid)

public:
    explicit OrvantaWebPlugin(QObject* parent = nullptr) : QQmlEngineExtensionPlugin(parent) {
        // Keeps the generated registrations in the library.
        volatile auto registration = &qml_register_types_Orvanta_Web;
        Q_UNUSED(registration);
        WebContent::registerScheme();
    }
};

#include "WebPlugin.moc"
