#pragma once

#include "CheckBoxFacts.h"

#include <QObject>
#include <QtQmlIntegration>

// Makes an item read to screen readers as a check box: QML attaches CheckBoxFacts to it
// (`ReadsAsCheckBox.name`, `.checked`, `.value`, `.onPressAction`), and the item's
// accessibility interface becomes a CheckBoxInterface over them. Qt Quick's Accessible
// properties have no value text, which a tick key needs.
class ReadsAsCheckBox : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("ReadsAsCheckBox is an attached property")
    QML_ATTACHED(CheckBoxFacts)

public:
    static CheckBoxFacts* qmlAttachedProperties(QObject* item);
};
