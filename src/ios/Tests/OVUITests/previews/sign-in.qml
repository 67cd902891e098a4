import QtQuick
import Orvanta.UI

SignInView {}
