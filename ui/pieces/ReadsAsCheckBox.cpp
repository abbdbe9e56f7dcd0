#include "ReadsAsCheckBox.h"

#include "CheckBoxInterface.h"

CheckBoxFacts* ReadsAsCheckBox::qmlAttachedProperties(QObject* item) {
    CheckBoxInterface::install();
    // The facts are the item's child, so the item outlives them.
    return new CheckBoxFacts(item, [item] { CheckBoxInterface::claim(item); });
}
