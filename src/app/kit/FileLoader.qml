import QtQuick

// An item made from its file, given `properties` as it is made (values, or
// bindings made with Qt.binding): the file's types are loaded the first time
// one is asked for, not with the file that declares this. The item is given
// the focus as BoundLoader gives it. This file has no ComponentBehavior
// pragma: Qt 6.4's Loader refuses to be declared in a file that has it.
Loader {
    required property url file
    required property var properties

    focus: true
    onLoaded: {
        if ((item as FocusScope) !== null)
            item.focus = true
    }
    Component.onCompleted: setSource(file, properties)
}
