import QtQuick
import Orvanta.UI

RootView {}
